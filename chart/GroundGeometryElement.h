#pragma once
// One ground feature drawn as a line or an area: taxiway, apron, building, road, railway, river,
// coastline, lake, border, runway surface.
#include <cstdint>
#include <string>
#include <vector>

#include "chart/IChartElement.h"

struct ElementForm;

class GroundGeometryElement : public IChartElement {
public:
    // The labels of the kinds 0 to 20; kind 20 has none.
    static const std::string defaultLabel[21];

    GroundGeometryElement() { setDefaults(); }

    void write(std::ofstream& out) override;
    void readFromBuffer(char* buffer, unsigned int& offset) override;
    bool readRecord(const char* buffer, unsigned int& offset, unsigned int size) override;
    void setFromIni(IniFile* ini) override;
    void writeToIni(IniFile* ini) override;
    // Everything, the vertices included; the bounding box stays.
    void setDefaults() override;
    // The editor's forms: the main form on the root section and the form of one vertex section.
    static ElementForm settingsForm();
    static ElementForm vertexForm();
    // The main form's "width" is the width count, the low 16 bits of "additionalData" in the
    // edited file: shown from there before the forms open, stored back there (its other bits
    // kept, the count clamped to 0..65535) when the edit is committed.
    static void showWidthInForm(IniFile& file);
    static void storeWidthFromForm(IniFile& file);
    ChartPosition getPosition() override { return vertices.empty() ? ChartPosition() : vertices[0]; }
    std::string getRemarks() override { return description; }
    Type getType() override { return GROUNDGEOMETRY; }
    std::string createDescriptionString() override;
    std::string getIndicatedLabel(bool detailed, units::UnitConverter* converter) override;
    // Ground geometry is never found by name.
    int getTrieInsertionNameCount() override { return 0; }
    std::string getTrieInsertionName(int /*index*/) override { return name; }
    int getAreaDefiningPointCount() override { return static_cast<int>(vertices.size()); }
    ChartPosition getAreaDefiningPoint(int index) override { return vertices[static_cast<size_t>(index)]; }
    bool isLowAltitudeRelevant() override { return false; }
    bool isHighAltitudeRelevant() override { return false; }
    std::string createAML(units::UnitConverter* converter, const std::string& headingAttributes) override;
    void writeStaticData(char* out) override;

    void recalculateBoundingBox();

    int32_t kind = 20;            // index into defaultLabel
    int32_t geotype = 0;          // 1 a closed area, 0 a line
    int16_t altitude = 32767;     // feet MSL; 32767 unknown
    uint64_t additionalData = 0;  // low 16 bits: the width count (the map draws w / 10 metres)
    uint16_t maxWeight = 0;       // hundreds of kilograms; 0 none
    uint16_t maxWeightPerTire = 0;
    std::vector<ChartPosition> vertices;
    std::string name;
    std::string description;
    ChartPosition bbNorthWest;
    ChartPosition bbSouthEast;
    bool bbAvail = false;  // at least two vertices
    double bbArea = 0.0;   // square metres
};

// The static data's area code: ln(area / 15258 m^2) in steps of ln(65536) / 255, 0 to 255.
unsigned char ggeAreaToByte(double area);
// Square metres of an area code.
double ggeByteToArea(unsigned char code);
