#pragma once
// The display unit the pilot chose for each quantity, and the fixed conversion tables every
// display of a value uses. Callers convert themselves: row = chosen unit, column = the unit the
// value is kept in.
#include <map>
#include <string>
#include <vector>

class IniFile;

namespace units {

// The names double as the settings keys. Distance and altitude use the length units, speed and
// vertical speed the speed units.
enum Quantity { DISTANCE = 0, ALTITUDE = 1, SPEED = 2, VERTICAL_SPEED = 3, PRESSURE = 4, TEMPERATURE = 5 };

// Map from each name to its position in the list.
template <typename Index, typename Name>
std::map<Name, Index> reverseMapping(const std::vector<Name>& names) {
    std::map<Name, Index> result;
    for (size_t i = 0; i < names.size(); ++i) result[names[i]] = static_cast<Index>(i);
    return result;
}

class UnitConverter {
public:
    // Length units: 0 m, 1 ft, 2 km, 3 NM, 4 SM. Speed units: 0 m/s, 1 ft/min, 2 knots, 3 km/h,
    // 4 mph. Pressure: 0 inHg, 1 mbar. Temperature: 0 Celsius, 1 Fahrenheit.
    // All tables are indexed [to][from].
    static const double lengthFactors[5][5];
    static const double speedFactors[5][5];
    static const double pressureFactors[2][2];
    static const double temperatureFactors[2][2];
    static const double temperatureOffsets[2][2];

    // true: NM, ft, knots, ft/min, inHg, Fahrenheit; false: km, m, km/h, m/s, mbar, Celsius.
    explicit UnitConverter(bool aviation);

    // Reads each quantity's key from the section; a missing key or an unknown unit name leaves
    // that quantity's unit as it is.
    void readDefaultUnitsFromIni(IniFile* ini, const std::string& section);

    const std::wstring& getDefaultUnitLabel(Quantity q) const;
    // The settings-editor description of the six unit choices (record text form).
    const std::wstring& getIniEditorCfg() const;

    // Unit index per quantity, in Quantity order.
    unsigned defaultUnits[6];
};

}  // namespace units
