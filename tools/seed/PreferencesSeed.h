#pragma once
// The preferences of an unattended start: a usage profile (the VFR one unless told otherwise; 0
// keeps every panel's own settings) in the dark chart style, the licence agreement accepted and
// the choice remembered, so that a start applies them and shows no preferences dialog. Written
// only when the folder has no preferences yet.
#include <cstdio>
#include <string>

#include "common/IniFile.h"

namespace seeding {

inline bool storeUnattendedPreferences(const std::string& base, const char* profile = "2") {
    const std::string path = base + "data/preferences.ini";
    if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
        std::fclose(probe);
        return true;
    }
    IniFile preferences;
    preferences.set("", "settings", profile);
    preferences.set("", "style", "0");
    preferences.set("", "acceptEULA", "1");
    preferences.set("", "remember", "1");
    return preferences.save(path);
}

}  // namespace seeding
