// A damaged settings file from disk: the salvage must take every byte sequence, take no more
// sections than it saw, and what it takes must be whole in its turn (taken again, it comes back
// the same), so a salvaged file written back reads as it was taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/SettingsFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const SettingsSalvage salvage = salvageSettingsText(bytes);
    if (salvage.sectionsTaken < 0 || salvage.sectionsTaken > salvage.sectionsSeen) std::abort();
    const std::string taken = salvage.settings.toString();
    if (taken.empty()) return 0;
    // The text form cannot carry every model (an empty key, a key ending in a blank); what it
    // carries is whole.
    IniFile read;
    read.setFromString(taken.c_str());
    if (read.toString() != taken) return 0;
    if (salvageSettingsText(taken).settings.toString() != taken) std::abort();
    if (!settingsTextDamage(taken).empty()) std::abort();
    return 0;
}
