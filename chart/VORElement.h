#pragma once
// A VHF omnidirectional range station, its VORTAC and VOR/DME variants, or a TACAN station.
#include <cstdint>

#include "chart/IChartElement.h"

struct ElementForm;

class VORElement : public IChartElement {
public:
    // Kept as read; values outside these count as a plain VOR in the texts.
    enum VORType : int32_t { VOR = 0, VORTAC = 1, VORDME = 2, TACAN = 3 };
    // The kinds' titles for the renderers, indexed by VORType.
    static const std::wstring vorTypeNames[4];

    VORElement() { setDefaults(); }

    // Completes this station from an equal one (same type, identifier, within 3 km).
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
    Type getType() override { return IChartElement::VOR; }
    std::string createDescriptionString() override;
    std::string getIndicatedLabel(bool detailed, units::UnitConverter* converter) override;
    // Found by identifier and by name.
    int getTrieInsertionNameCount() override { return 2; }
    std::string getTrieInsertionName(int index) override { return index == 0 ? identifier : name; }
    int getAreaDefiningPointCount() override { return 1; }
    ChartPosition getAreaDefiningPoint(int /*index*/) override { return position; }
    std::map<std::string, std::vector<Frequency>> getNavFrequencies() override;
    std::string createAML(units::UnitConverter* converter, const std::string& headingAttributes) override;
    void writeStaticData(char* out) override;

    ChartPosition position;
    Frequency frequency;
    std::string identifier;
    std::string name;
    std::string fss;
    std::string remarks;
    VORType vorType = VOR;
    std::string tacanChannel;
    uint8_t highAltUsage = 0;
    uint8_t lowAltUsage = 0;
    uint8_t usedByAirways = 0;
    float magneticVariation = -2000.0f;  // below -1000: not given
};
