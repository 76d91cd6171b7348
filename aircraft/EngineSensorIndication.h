#pragma once
// One engine input of an aircraft profile: which part of an engine record it reads, how the raw
// number becomes a physical value, the smoothing for display, and the settings that describe it.
// A profile holds 22 of them (analog channels 1-12, thermocouples 0-7, counters 0 and 1).
#include <cstdint>
#include <string>
#include <vector>

class Engine_Data;
class IniFile;

class IEngineSensorIndication {
public:
    virtual ~IEngineSensorIndication() = default;

    // Reads the settings of the indication from its section.
    virtual void loadFromIni(IniFile* ini, const std::string& section);
    virtual const std::wstring& getName() { return name; }
    // The settings form's spec text of the class.
    virtual std::wstring getIniEditorDefinition();
    // The converted value of one record; NaN or infinity when there is none.
    virtual double getValue(Engine_Data* record) = 0;
    // The name the profile forms the settings section from.
    virtual std::string getIniName() = 0;
    // The smoothed value: the old value keeps the weight 0.15 after one second, at most ten steps a
    // second; a value that is not finite empties the filter.
    virtual double getFilteredValue(Engine_Data* record);
    // The short input name the engine gauge stores ("A1", "T3", "C2").
    virtual std::wstring getInterfaceName() = 0;

    // Turns the underscore nearest the middle of a name into a line break.
    static void breakNameInTheMiddle(std::wstring& name);

protected:
    std::wstring name;
    double filteredValue = 0.0;
    double lastUpdate = 0.0;
    bool hasValue = false;
    static constexpr double filterRate = 1.8971199848858813;  // -ln 0.15 per second
    static constexpr double minimumInterval = 0.1;
};

class AnalogSensorIndication : public IEngineSensorIndication {
public:
    enum AnalogType { RESISTANCE = 0, VOLTAGE = 1, VOLTAGE_FINE = 2, CURRENT = 3, RAW = 4 };
    struct CalibrationValue {
        double quantity = 0.0;     // in the channel's unit
        double outputValue = 0.0;  // shown for it
        bool operator<(const CalibrationValue& other) const { return quantity < other.quantity; }
    };
    static constexpr int maxCalibrationPoints = 10;

    // Channel 1 to 12.
    explicit AnalogSensorIndication(int channel);

    void loadFromIni(IniFile* ini, const std::string& section) override;
    std::wstring getIniEditorDefinition() override;
    double getValue(Engine_Data* record) override;
    std::string getIniName() override { return iniName; }
    std::wstring getInterfaceName() override { return interfaceName; }

    AnalogType getType() const { return type; }
    const std::vector<CalibrationValue>& getCalibration() const { return calibration; }
    // The settings text of each quantity, indexed by AnalogType.
    static const char* const string2type[5];

    // The converted value of a raw count through the quantity and the calibration points.
    double convert(unsigned raw) const;

private:
    static std::wstring calcIniEditorDef();

    uint8_t slot;
    AnalogType type = VOLTAGE;
    std::vector<CalibrationValue> calibration;
    std::string iniName;
    std::wstring interfaceName;
};

class ThermocoupleSensorIndication : public IEngineSensorIndication {
public:
    // Number 0 to 7.
    explicit ThermocoupleSensorIndication(int number);
    double getValue(Engine_Data* record) override;
    std::string getIniName() override { return iniName; }
    std::wstring getInterfaceName() override { return interfaceName; }

private:
    uint8_t number;
    std::string iniName;
    std::wstring interfaceName;
};

class CounterSensorIndication : public IEngineSensorIndication {
public:
    // Number 0 or 1.
    explicit CounterSensorIndication(int number);
    void loadFromIni(IniFile* ini, const std::string& section) override;
    std::wstring getIniEditorDefinition() override;
    double getValue(Engine_Data* record) override;
    std::string getIniName() override { return iniName; }
    std::wstring getInterfaceName() override { return interfaceName; }
    double getTicksPerRevolution() const { return ticksPerRevolution; }

private:
    uint8_t number;
    double ticksPerRevolution = 1.0;
    std::string iniName;
    std::wstring interfaceName;
};
