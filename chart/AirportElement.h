#pragma once
// An airport or heliport with its runways, the approaches to the runway ends and named groups of
// radio frequencies. It builds its airport diagram (`sketch`) after every read.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chart/IChartElement.h"
#include "chart/Runway.h"

class AirportSketch;
class RecordReader;
struct ElementForm;

class AirportElement : public IChartElement {
public:
    AirportElement();
    ~AirportElement() override;
    AirportElement(const AirportElement&) = delete;
    AirportElement& operator=(const AirportElement&) = delete;

    // The element slot keeps answering 0 (callers through IChartElement rank every airport
    // alike); this accessor, which hides it on purpose, gives the airport's own accuracy.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
    int getAccuracy() const { return accuracy; }
#pragma GCC diagnostic pop
    void merge(IChartElement* other) override;
    bool equals(IChartElement* other) override;
    void write(std::ofstream& out) override;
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
    std::map<std::string, std::vector<Frequency>> getComFrequencies() override { return frequencies; }
    std::map<std::string, std::vector<Frequency>> getNavFrequencies() override;
    std::string createAML(units::UnitConverter* converter, const std::string& headingAttributes) override;
    void writeStaticData(char* out) override;

    // The editor's forms: the airport itself (root section) and one frequency group ("Freq" and
    // its index); the runway form is Runway::settingsForm.
    static ElementForm settingsForm();
    static ElementForm frequencyForm();

    // Feet above mean sea level; this value means unknown.
    static constexpr int unknownElevation = -6000;
    // Smallest payload: every string and list empty.
    static constexpr unsigned minRecordSize = 55;

    ChartPosition position;
    std::string remarks;  // may end in a remarks extension block (keys "i" IATA code, "g")
    std::vector<Runway> runways;
    int32_t elevation = unknownElevation;
    std::string identifier;
    std::string name;
    std::string fuel;
    std::map<std::string, std::vector<Frequency>> frequencies;  // by group name
    uint8_t isClosed = 0;
    uint8_t isHeliport = 0;
    uint8_t isPrivate = 0;
    uint8_t hasGliderActivity = 0;
    uint8_t isTowered = 0;
    uint8_t isMilitary = 0;
    int32_t patternAltitude = -1;  // feet above ground; negative: none given
    int32_t accuracy = 0;          // 0 unknown, 1 low, 2 medium, 3 or more accurate
    // Points into `runways`: rebuilt whenever that list is replaced.
    std::unique_ptr<AirportSketch> sketch;

private:
    void rebuildSketch();
    void recalculateInsertionNames();
    std::vector<std::string> insertionNames;
    bool insertionNamesDirty = true;
};
