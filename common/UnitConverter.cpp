/*
 * Holds the conversion tables, unit names and labels behind six display quantities, plus one
 * chosen unit index for each. The constructor fills the choices from one of two presets, and
 * reading the settings then overwrites those whose stored name is known. The unit index ties
 * everything together: the same number picks the table row, the stored name and the shown label,
 * so a unit added or moved in one list must change in the others too.
 */
#include "common/UnitConverter.h"

#include "common/IniFile.h"

namespace units {

// The feet row deliberately uses 3.2808 ft per metre (and the values derived from it) rather
// than the exact 1 / 0.3048: stored displays and user expectations were built on these numbers.
const double UnitConverter::lengthFactors[5][5] = {
    {1.0, 0.3048, 1000.0, 1852.0, 1609.344},
    {3.2808, 1.0, 3280.8, 6076.0416, 5279.9357952},
    {0.001, 0.0003048, 1.0, 1.852, 1.609344},
    {0.0005399568034557236, 0.0001645808349962581, 0.5399568034557235, 1.0, 0.8689762419006479},
    {0.0006213711922373339, 0.0001893962424522476, 0.621371192237334, 1.1507794480235425, 1.0},
};

// Multiply a value by the entry at [wanted unit][its own unit]. 100 knots shown in km/h use row 3,
// column 2: 100 * 1.852 = 185.2.
const double UnitConverter::speedFactors[5][5] = {
    {1.0, 0.00508, 0.5144444444444445, 0.2777777777777778, 0.44704},
    {196.85039370078738, 1.0, 101.268591426, 54.6806649169, 88.0},
    {1.9438444924406046, 0.00987473, 1.0, 0.5399568034557235, 0.8689762419006479},
    {3.6, 0.018288, 1.852, 1.0, 1.609344},
    {2.2369362920544025, 0.011363636363636364, 1.1507794480235425, 0.621371192237334, 1.0},
};

// 1013.25 mbar times the 0.02953 of row 0, column 1 gives about 29.92; the entry for the way back
// is its reciprocal.
const double UnitConverter::pressureFactors[2][2] = {{1.0, 0.02953}, {33.863867253640365, 1.0}};

// The offset from the same [to][from] cell is added after multiplying: 100 Celsius becomes 100 *
// 1.8 + 32 = 212 Fahrenheit.
const double UnitConverter::temperatureFactors[2][2] = {{1.0, 0.5555555555555556}, {1.8, 1.0}};

// Offsets are in degrees of the target unit, which is why they come after the factor: 212
// Fahrenheit gives 117.78 - 17.78 = 100 Celsius.
const double UnitConverter::temperatureOffsets[2][2] = {{0.0, -17.77777777777778}, {32.0, 0.0}};

namespace {

// "Celcius" is the spelling stored in existing settings files.
const std::vector<std::string> lengthNames = {"m", "ft", "km", "NM", "SM"};
const std::vector<std::string> speedNames = {"m/s", "ft/min", "knots", "km/h", "mph"};
const std::vector<std::string> pressureNames = {"Hg", "mbar"};
const std::vector<std::string> tempNames = {"Celcius", "Fahrenheit"};

// Objects in one source file are initialised in the order written, so the name lists must stay
// above the maps built from them.
const std::map<std::string, unsigned> name2Length = reverseMapping<unsigned, std::string>(lengthNames);
const std::map<std::string, unsigned> name2Speed = reverseMapping<unsigned, std::string>(speedNames);
const std::map<std::string, unsigned> name2Pressure = reverseMapping<unsigned, std::string>(pressureNames);
const std::map<std::string, unsigned> name2Temp = reverseMapping<unsigned, std::string>(tempNames);

const std::wstring lengthLabels[5] = {L"m", L"ft", L"km", L"NM", L"SM"};
// Shown to the user, not compared with settings: index 2 is stored as "knots" but displayed as
// "kts".
const std::wstring speedLabels[5] = {L"m/s", L"ft/min", L"kts", L"km/h", L"mph"};
const std::wstring pressureLabels[2] = {L"Hg", L"mbar"};
const std::wstring tempLabels[2] = {L"\u00B0C", L"\u00B0F"};

// The doubled backslash puts one backslash before ';', which keeps the choices together in one
// field instead of ending the record. Choices may be listed in another order than the indices
// because they are looked up by name, but each must be spelled as in the name lists.
const std::wstring cfg =
    L"DISTANCE,Distance Unit:,NM\\;m\\;ft\\;km\\;SM,ONE_OF;"
    L"ALTITUDE,Altitude Unit:,ft\\;m\\;km\\;NM\\;SM,ONE_OF;"
    L"SPEED,Speed Unit:,knots\\;m/s\\;ft/min\\;km/h\\;mph,ONE_OF;"
    L"VERTICAL_SPEED,Vertical Speed Unit:,ft/min\\;m/s\\;knots\\;km/h\\;mph,ONE_OF;"
    L"PRESSURE,Pressure Unit:,Hg\\;mbar,ONE_OF;"
    L"TEMPERATURE,Temperature Unit:,Celcius\\;Fahrenheit,ONE_OF;";

// Indexed by the Quantity value, so the order must follow that enum; the keys must also match
// those in the settings description above.
const char* const quantityKeys[6] = {"DISTANCE", "ALTITUDE", "SPEED", "VERTICAL_SPEED", "PRESSURE", "TEMPERATURE"};

const std::map<std::string, unsigned>& namesOf(unsigned quantity) {
    switch (quantity) {
        case DISTANCE:
        case ALTITUDE:
            return name2Length;
        case SPEED:
        case VERTICAL_SPEED:
            return name2Speed;
        case PRESSURE:
            return name2Pressure;
        default:
            return name2Temp;
    }
}

}  // namespace

UnitConverter::UnitConverter(bool aviation) {
    static const unsigned aviationUnits[6] = {3, 1, 2, 1, 0, 1};
    static const unsigned metricUnits[6] = {2, 0, 3, 0, 1, 0};
    const unsigned* chosen = aviation ? aviationUnits : metricUnits;
    for (unsigned q = 0; q < 6; ++q) defaultUnits[q] = chosen[q];
}

void UnitConverter::readDefaultUnitsFromIni(IniFile* ini, const std::string& section) {
    if (ini == nullptr) return;
    for (unsigned q = 0; q < 6; ++q) {
        const std::map<std::string, unsigned>& names = namesOf(q);
        // The match is exact, case included. SPEED set to "km/h" finds 3; a failed lookup keeps
        // the preset or an earlier reading.
        const auto found = names.find(ini->get(section, quantityKeys[q]));
        if (found != names.end()) defaultUnits[q] = found->second;
    }
}

const std::wstring& UnitConverter::getDefaultUnitLabel(Quantity q) const {
    // Indices come from the tables above or from assignment; an out-of-range one (only possible
    // through a bad assignment) falls back to the first unit instead of reading past the array.
    const unsigned u = (q >= DISTANCE && q <= TEMPERATURE) ? defaultUnits[q] : 0;
    switch (q) {
        case DISTANCE:
        case ALTITUDE:
            return lengthLabels[u < 5 ? u : 0];
        case SPEED:
        case VERTICAL_SPEED:
            return speedLabels[u < 5 ? u : 0];
        case PRESSURE:
            return pressureLabels[u < 2 ? u : 0];
        default:
            return tempLabels[u < 2 ? u : 0];
    }
}

const std::wstring& UnitConverter::getIniEditorCfg() const {
    return cfg;
}

}  // namespace units
