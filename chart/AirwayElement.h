#pragma once
// One straight segment of an airway, with its altitude limits and the networks it belongs to.
#include <cstdint>

#include "chart/IChartElement.h"

struct ElementForm;

class AirwayElement : public IChartElement {
public:
    AirwayElement() { setDefaults(); }

    void write(std::ofstream& out) override;
    void readFromBuffer(char* buffer, unsigned int& offset) override;
    bool readRecord(const char* buffer, unsigned int& offset, unsigned int size) override;
    void setFromIni(IniFile* ini) override;
    void writeToIni(IniFile* ini) override;
    void setDefaults() override;
    // The editor's form: every key of the INI form with its label, default and kind.
    static ElementForm settingsForm();
    // The plain average of the two ends (also across the date line).
    ChartPosition getPosition() override;
    std::string getRemarks() override { return remarks; }
    Type getType() override { return AIRWAY_SEGMENT; }
    std::string createDescriptionString() override;
    std::string getIndicatedLabel(bool detailed, units::UnitConverter* converter) override;
    // Segments are never entered in the name search.
    int getTrieInsertionNameCount() override { return 0; }
    std::string getTrieInsertionName(int /*index*/) override { return std::string(); }
    int getAreaDefiningPointCount() override { return 2; }
    ChartPosition getAreaDefiningPoint(int index) override { return index == 0 ? start : end; }
    std::string createAML(units::UnitConverter* converter, const std::string& headingAttributes) override;
    void writeStaticData(char* out) override;

    uint8_t oneDirection = 0;
    std::string name;
    std::string remarks;
    int32_t mea = 0;  // feet above mean sea level, each valid while its flag is set
    uint8_t meaAvail = 0;
    int32_t moca = 0;
    uint8_t mocaAvail = 0;
    int32_t maa = 0;
    uint8_t maaAvail = 0;
    uint8_t highAltUsage = 0;
    uint8_t lowAltUsage = 0;
    ChartPosition start;
    ChartPosition end;
};
