#include "aircraft/EngineSensorIndication.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "common/timing.h"
#include "common/utf8.h"
#include "fusion/Engine_Data.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

const std::wstring& baseSpec() {
    static const std::wstring guiCode = L"name,Name,,STRING;";
    return guiCode;
}

}  // namespace

void IEngineSensorIndication::breakNameInTheMiddle(std::wstring& text) {
    const size_t middle = text.size() / 2;
    for (size_t distance = 0; distance < middle; ++distance) {
        for (const size_t at : {middle - distance, middle + distance}) {
            if (text[at] == L'_') {
                text[at] = L'\n';
                return;
            }
        }
    }
}

void IEngineSensorIndication::loadFromIni(IniFile* ini, const std::string& section) {
    name = convertUtf8ToWString(ini->get(section, "name"));
    breakNameInTheMiddle(name);
}

std::wstring IEngineSensorIndication::getIniEditorDefinition() { return baseSpec(); }

double IEngineSensorIndication::getFilteredValue(Engine_Data* record) {
    const double v = getValue(record);
    if (!std::isfinite(v)) {
        hasValue = false;
        filteredValue = v;
        return v;
    }
    const double t = getSecs();
    if (!hasValue) {
        hasValue = true;
        filteredValue = v;
        lastUpdate = t;
        return v;
    }
    if (t - lastUpdate > minimumInterval) {
        const double c = std::exp(-filterRate * (t - lastUpdate));
        lastUpdate = t;
        filteredValue = v * (1.0 - c) + filteredValue * c;
    }
    return filteredValue;
}

const char* const AnalogSensorIndication::string2type[5] = {"resistance", "voltage", "voltage (fine)", "current",
                                                             "raw"};

AnalogSensorIndication::AnalogSensorIndication(int channel)
    : slot(static_cast<uint8_t>(channel <= 9 ? channel - 1 : channel)),
      iniName("AnalogSensor" + std::to_string(static_cast<int>(slot))),
      interfaceName(L"A" + std::to_wstring(channel)) {}

void AnalogSensorIndication::loadFromIni(IniFile* ini, const std::string& section) {
    IEngineSensorIndication::loadFromIni(ini, section);
    type = VOLTAGE;
    const std::string& typeText = ini->get(section, "type");
    for (int i = 0; i < 5; ++i)
        if (typeText == string2type[i]) type = static_cast<AnalogType>(i);
    calibration.clear();
    for (int i = 0; i < maxCalibrationPoints; ++i) {
        const std::string prefix = "C" + std::to_string(i);
        const std::string& q = ini->get(section, prefix + ".quantity");
        const std::string& o = ini->get(section, prefix + ".outputValue");
        if (q.empty() || o.empty() || !isADouble(q) || !isADouble(o)) continue;
        calibration.push_back(CalibrationValue{convertStringTo<double>(q), convertStringTo<double>(o)});
    }
    // Equal quantities keep the order of their keys.
    std::stable_sort(calibration.begin(), calibration.end());
}

std::wstring AnalogSensorIndication::calcIniEditorDef() {
    std::wstring def = L"type,Quantity,resistance\\;voltage\\;voltage (fine)\\;current\\;raw,ONE_OF;";
    for (int i = 0; i < maxCalibrationPoints; ++i) {
        const std::wstring n = std::to_wstring(i);
        const std::wstring label = std::to_wstring(i + 1);
        def += L"C" + n + L".quantity,Input Value " + label + L":,,DOUBLE;";
        def += L"C" + n + L".outputValue,Output Value " + label + L":,,DOUBLE;";
    }
    return def;
}

std::wstring AnalogSensorIndication::getIniEditorDefinition() {
    static const std::wstring spec = baseSpec() + calcIniEditorDef();
    return spec;
}

double AnalogSensorIndication::convert(unsigned raw) const {
    double x;
    switch (type) {
        case RESISTANCE:
            // An open or shorted input: no reading.
            x = raw <= 1 ? kInfinity : (4095.0 / raw - 1.0) * 498.3187368501692;
            if (x > 100000.0) x = kInfinity;
            break;
        case VOLTAGE:
            x = raw / 4095.0 * 3.3 * 1365.0 / 365.0;
            break;
        case VOLTAGE_FINE:
            x = raw / 4095.0 * 3.3;
            break;
        case CURRENT:
            x = raw / 4095.0 * 3.3 / 498.8176483468681 * 1365.0 / 365.0;
            break;
        default:
            x = raw;
            break;
    }
    const size_t n = calibration.size();
    if (n == 0) return x;
    if (n == 1) {
        const CalibrationValue& p = calibration[0];
        if (std::fabs(p.quantity) < 0.0001) return x;
        return x * (p.outputValue / p.quantity);
    }
    if (std::isinf(x)) return kNaN;
    size_t i = n - 2;
    for (size_t k = 0; k + 1 < n; ++k) {
        if (x <= calibration[k + 1].quantity) {
            i = k;
            break;
        }
    }
    const CalibrationValue& a = calibration[i];
    const CalibrationValue& b = calibration[i + 1];
    const double d = (x - a.quantity) + (b.quantity - x);
    if (d < 0.0001) return a.outputValue;
    return ((b.quantity - x) * a.outputValue + (x - a.quantity) * b.outputValue) / d;
}

double AnalogSensorIndication::getValue(Engine_Data* record) {
    if (slot > 12) return kNaN;
    return convert(static_cast<uint16_t>(record->values[slot]));
}

ThermocoupleSensorIndication::ThermocoupleSensorIndication(int number)
    : number(static_cast<uint8_t>(number)),
      iniName("ThcSensor" + std::to_string(number)),
      interfaceName(L"T" + std::to_wstring(number + 1)) {}

double ThermocoupleSensorIndication::getValue(Engine_Data* record) {
    if (number > 7) return kNaN;
    return record->values[14 + number] / 10.0;
}

CounterSensorIndication::CounterSensorIndication(int number)
    : number(static_cast<uint8_t>(number)),
      iniName("CounterSensor" + std::to_string(number)),
      interfaceName(L"C" + std::to_wstring(number + 1)) {}

void CounterSensorIndication::loadFromIni(IniFile* ini, const std::string& section) {
    IEngineSensorIndication::loadFromIni(ini, section);
    ticksPerRevolution = convertStringTo<double>(ini->get(section, "ticksPerRevolution", "1"));
}

std::wstring CounterSensorIndication::getIniEditorDefinition() {
    static const std::wstring spec = baseSpec() + L"ticksPerRevolution,Ticks per Revolution:,1,DOUBLE;";
    return spec;
}

double CounterSensorIndication::getValue(Engine_Data* record) {
    if (number > 1) return 0.0;
    return record->counters[number].pulseCount / ticksPerRevolution * 6.0;
}
