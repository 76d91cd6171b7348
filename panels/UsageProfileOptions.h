#pragma once
// What each usage profile sets in the map panels (as data the panels read) and the record of the
// chosen profile in "data/preferences.ini". The main menu's profile dialog and the maps share it.
#include <string>

#include "panels/IPanel.h"

class Context;

namespace usageprofiles {

// The file the preferences dialog and setProfilePreference share, relative to the application.
constexpr const char* preferencesFile = "data/preferences.ini";

// One display option of a map panel and its value for profiles 1 to 4 (index profile - 1).
struct ProfileOption {
    const char* key;
    bool value[4];
};
// The 24 options of the 2D map and the 10 of the 3D view; profile 0 restores the panel's own
// configured values instead.
extern const ProfileOption map2DOptions[24];
extern const ProfileOption map3DOptions[10];
// The 2D map's background chart type that profiles other than 0 select under style 2.
constexpr int autoBackgroundType = 4;

// The value of an option for the profile; false for an unknown key or a profile outside 1..4.
bool profileOptionValue(const ProfileOption* table, int count, const std::string& key, int profile);

}  // namespace usageprofiles

// Records the profile as "settings" in data/preferences.ini, keeping the other keys; nothing is
// applied. False (and logged) when the file could not be saved.
bool setProfilePreference(Context* context, IPanel::OptimizedSettings profile);
