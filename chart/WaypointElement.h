#pragma once
// A named navigation point without a radio station; with its flag set, a reporting point.
#include <cstdint>

#include "chart/IChartElement.h"

struct ElementForm;

class WaypointElement : public IChartElement {
public:
    WaypointElement() { setDefaults(); }

    void merge(IChartElement* other) override;
    bool equals(IChartElement* other) override;
    void write(std::ofstream& out) override;
    void readFromBuffer(char* buffer, unsigned int& offset) override;
    bool readRecord(const char* buffer, unsigned int& offset, unsigned int size) override;
    void setFromIni(IniFile* ini) override;
    void writeToIni(IniFile* ini) override;
    void setDefaults() override;
    // The editor's form: every key of the INI form with its label, default and kind.
    static ElementForm settingsForm();
    ChartPosition getPosition() override { return position; }
    std::string getRemarks() override { return remarks; }
    Type getType() override { return WAYPOINT; }
    std::string createDescriptionString() override;
    std::string getIndicatedLabel(bool detailed, units::UnitConverter* converter) override;
    // Only public points are found by name.
    int getTrieInsertionNameCount() override { return isPublic ? 1 : 0; }
    std::string getTrieInsertionName(int /*index*/) override { return identifier; }
    int getAreaDefiningPointCount() override { return 1; }
    ChartPosition getAreaDefiningPoint(int /*index*/) override { return position; }
    std::string createAML(units::UnitConverter* converter, const std::string& headingAttributes) override;
    void writeStaticData(char* out) override;

    ChartPosition position;
    std::string identifier;
    std::string remarks;
    uint8_t highAltUsage = 0;
    uint8_t lowAltUsage = 0;
    uint8_t usedByAirways = 0;
    uint8_t isPublic = 1;
    uint8_t isReportingPoint = 0;
};
