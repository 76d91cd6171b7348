#pragma once
// An airport or heliport. So far it carries what the search, the airports-only vicinity query
// and user-made airports need: position, identifier, name, elevation, remarks and the six
// flags; runways, frequencies and the binary record come with the full airport.
#include <cstdint>
#include <vector>

#include "chart/IChartElement.h"

class AirportElement : public IChartElement {
public:
    AirportElement() { setDefaults(); }

    void write(std::ofstream& out) override;
    // No record reader yet: an airport record of the chart data gives no element.
    void readFromBuffer(char* buffer, unsigned int& offset) override;
    bool readRecord(const char* buffer, unsigned int& offset, unsigned int size) override;
    void setFromIni(IniFile* ini) override;
    void writeToIni(IniFile* ini) override;
    void setDefaults() override;
    ChartPosition getPosition() override { return position; }
    std::string getRemarks() override { return remarks; }
    Type getType() override { return AIRPORT; }
    std::string createDescriptionString() override;
    std::string getIndicatedLabel(bool detailed, units::UnitConverter* converter) override;
    int getTrieInsertionNameCount() override;
    std::string getTrieInsertionName(int index) override;
    int getAreaDefiningPointCount() override { return 1; }
    ChartPosition getAreaDefiningPoint(int /*index*/) override { return getPosition(); }
    void writeStaticData(char* out) override;

    // Feet above mean sea level; this value means unknown.
    static constexpr int unknownElevation = -6000;

    ChartPosition position;
    std::string remarks;
    int elevation = unknownElevation;
    std::string identifier;
    std::string name;
    uint8_t isClosed = 0;
    uint8_t isHeliport = 0;
    uint8_t isPrivate = 0;
    uint8_t hasGliderActivity = 0;
    uint8_t isTowered = 0;
    uint8_t isMilitary = 0;
    // Set while the airport has no runways (static data byte 1 bit 6); always so until runways exist.
    bool hasNoRunways = true;

private:
    void recalculateInsertionNames();
    std::vector<std::string> insertionNames;
    bool insertionNamesDirty = true;
};
