#pragma once
// The preferences of an unattended start: usage profile 2 (VFR), chart style 0 (dark), licence
// agreement accepted and the choice remembered, so that the preferences dialog does not stop
// the start. Every seed and test fixture that starts the program unattended writes it.
#include <string>

#include "common/IniFile.h"

namespace seeding {

// Writes data/preferences.ini below the application folder base (ending in "/"); false when it
// could not be written.
inline bool storePreferences(const std::string& base) {
    IniFile preferences;
    preferences.set("", "settings", "2");
    preferences.set("", "style", "0");
    preferences.set("", "acceptEULA", "1");
    preferences.set("", "remember", "1");
    return preferences.save(base + "data/preferences.ini");
}

}  // namespace seeding
