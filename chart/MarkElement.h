#pragma once
// A user's mark: a flag at one position with a name and remarks.
#include "chart/IChartElement.h"

struct ElementForm;

class MarkElement : public IChartElement {
public:
    MarkElement() { setDefaults(); }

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
    Type getType() override { return MARK; }
    std::string createDescriptionString() override;
    std::string getIndicatedLabel(bool detailed, units::UnitConverter* converter) override;
    // Marks are never entered in the name search.
    int getTrieInsertionNameCount() override { return 0; }
    std::string getTrieInsertionName(int /*index*/) override { return name; }
    int getAreaDefiningPointCount() override { return 1; }
    ChartPosition getAreaDefiningPoint(int /*index*/) override { return getPosition(); }
    std::string createAML(units::UnitConverter* converter, const std::string& headingAttributes) override;
    void writeStaticData(char* out) override;

    ChartPosition position;
    std::string name;
    std::string remarks;
};
