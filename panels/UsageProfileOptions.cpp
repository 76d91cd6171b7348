/*
 * Holds the map display options of the four usage profiles as two constant tables, looks single
 * values up in them and stores the chosen profile number in the preferences file. The lookup and
 * the storing are independent: saving a profile touches neither the tables nor a map panel.
 */
#include "panels/UsageProfileOptions.h"

#include "common/IniFile.h"
#include "core/Context.h"
#include "core/Logger.h"

namespace usageprofiles {

//                                        UL/Glider VFR   IFR    IFR high
const ProfileOption map2DOptions[24] = {
    {"terrainEnable", {true, true, true, true}},
    {"lowObstacles", {false, false, false, false}},
    {"chartElements", {true, true, true, true}},
    {"descriptions", {true, true, true, true}},
    {"privateAirports", {true, false, false, false}},
    {"heliports", {false, false, false, false}},
    {"glider", {true, false, false, false}},
    {"closed", {false, false, false, false}},
    {"succeedingProcedures", {true, true, true, true}},
    {"lowIFR", {false, false, true, false}},
    {"highIFR", {false, false, false, true}},
    {"airspaces", {true, true, false, false}},
    {"irrelevant", {false, false, false, false}},
    {"marks", {false, false, false, false}},
    {"airways", {false, false, true, true}},
    {"taxiways", {true, true, true, true}},
    {"highways", {true, true, false, false}},
    {"railways", {true, true, false, false}},
    {"water", {true, true, false, false}},
    {"coastlines", {false, false, false, false}},
    {"countryborders", {true, true, true, true}},
    {"pois", {true, true, false, false}},
    {"cities", {true, true, false, false}},
    {"peaks", {true, true, false, false}},
};

// The keys are not the same as in the 2D table: terrain is "terrain" here and "terrainEnable"
// there, so a lookup needs the table of its own map. The row count has to match the size given
// here and in the header, as a missing row would leave a null key that the lookup then compares.
const ProfileOption map3DOptions[10] = {
    {"terrain", {true, true, true, true}},
    {"lowObstacles", {false, false, false, false}},
    {"privateAirports", {true, false, false, false}},
    {"heliports", {false, false, false, false}},
    {"glider", {true, false, false, false}},
    {"closed", {false, false, false, false}},
    {"lowIFR", {false, false, true, false}},
    {"highIFR", {false, false, false, true}},
    {"standAlone", {false, false, false, false}},
    {"renderTunnel", {true, true, true, true}},
};

// Searches from the top and returns the first match: "lowIFR" with profile 3 reads value[2] and
// gives true, with profile 2 it reads value[1] and gives false. Since false also stands for an
// unknown key, a misspelt one looks like an option that is switched off.
bool profileOptionValue(const ProfileOption* table, int count, const std::string& key, int profile) {
    // Keeps profile - 1 inside the four columns. Profile 0 ends here as well, so callers must
    // handle it before they take the answer as a setting.
    if (profile < 1 || profile > 4) return false;
    for (int i = 0; i < count; ++i)
        if (key == table[i].key) return table[i].value[profile - 1];
    return false;
}

}  // namespace usageprofiles

bool setProfilePreference(Context* context, IPanel::OptimizedSettings profile) {
    const std::string path = context->getPath(usageprofiles::preferencesFile);
    // The file is read before the one key is changed, because save writes the whole set back.
    IniFile preferences(path);
    preferences.set("", "settings", std::to_string(static_cast<int>(profile)));
    if (preferences.save(path)) return true;
    logLine("Could not save " + path);
    return false;
}
