#pragma once
// One obstacle, or a group of them: the altitude of its top and its height above ground.
#include <cstdint>

#include "chart/IChartElement.h"

struct ElementForm;

// The 16-bit code of an altitude in metres: -500 to 9000 m over 0 to 65535, clamped outside.
unsigned short encode16BitObstacleAltitude(double metres);
double decode16BitAltitude(unsigned short code);

class ObstructionElement : public IChartElement {
public:
    ObstructionElement() { setDefaults(); }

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
    Type getType() override { return OBSTRUCTION; }
    std::string createDescriptionString() override;
    std::string getIndicatedLabel(bool detailed, units::UnitConverter* converter) override;
    // Obstacles are not found by name.
    int getTrieInsertionNameCount() override { return 0; }
    std::string getTrieInsertionName(int /*index*/) override { return std::string(); }
    int getAreaDefiningPointCount() override { return 1; }
    ChartPosition getAreaDefiningPoint(int /*index*/) override { return getPosition(); }
    std::string createAML(units::UnitConverter* converter, const std::string& headingAttributes) override;
    // Bytes 1 (low) and 2 (high): the top's altitude code, so renderers filter without loading.
    void writeStaticData(char* out) override;

    ChartPosition position;
    uint8_t group = 0;
    int32_t altitudeAGL = 0;  // whole feet
    int32_t altitudeMSL = 0;  // whole feet
    uint8_t knownLighting = 0;
    uint8_t accuratePosition = 0;
    std::string remarks;
};
