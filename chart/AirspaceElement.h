#pragma once
// An airspace: a class or type word, an outline of vertices and a vertical band between two
// limits, each with its own altitude reference.
#include <cstdint>
#include <string>
#include <vector>

#include "chart/IChartElement.h"

struct ElementForm;

class AirspaceElement : public IChartElement {
public:
    // Chooses the label only: every limit is kept in feet, flight level 95 as 9500. A byte read
    // from a record or a form that is none of the three is kept as it is.
    enum AltitudeReference : uint8_t { AGL = 0, MSL = 1, FL = 2 };

    // The classes the static data can name; index 0 stands for the empty class and every class
    // not listed.
    static const std::string staticAirspaceClassNames[15];

    AirspaceElement() { setDefaults(); }

    void write(std::ofstream& out) override;
    void readFromBuffer(char* buffer, unsigned int& offset) override;
    bool readRecord(const char* buffer, unsigned int& offset, unsigned int size) override;
    void print() override;
    void setFromIni(IniFile* ini) override;
    void writeToIni(IniFile* ini) override;
    // Resets everything but the outline.
    void setDefaults() override;
    // The editor's forms: the main form on the root section and the form of one vertex section.
    static ElementForm settingsForm();
    static ElementForm vertexForm();
    ChartPosition getPosition() override { return vertices.empty() ? ChartPosition() : vertices[0]; }
    std::string getRemarks() override { return remarks; }
    Type getType() override { return AIRSPACE; }
    std::string createDescriptionString() override;
    std::string getIndicatedLabel(bool detailed, units::UnitConverter* converter) override;
    // Airspaces are never found by name.
    int getTrieInsertionNameCount() override { return 0; }
    std::string getTrieInsertionName(int /*index*/) override { return std::string(); }
    int getAreaDefiningPointCount() override { return static_cast<int>(vertices.size()); }
    ChartPosition getAreaDefiningPoint(int index) override { return vertices[static_cast<size_t>(index)]; }
    std::string createAML(units::UnitConverter* converter, const std::string& headingAttributes) override;
    void writeStaticData(char* out) override;

    void recalculateBoundingBox();
    // "[GND - 2500 ft MSL]", "[1500 ft MSL - FL 65]": both limits as createLimitLabel gives them.
    std::string createAltitudeLabel(units::UnitConverter* converter) const;
    // One limit as pilots read it: "GND" for the surface (a lower limit of 0 or -999999, any limit
    // of 0 AGL), "UNL" for an upper limit of -999999, "FL 65" for a flight level (stored as 6500 ft),
    // otherwise the height in the display unit of altitudes with that unit and the reference:
    // "1500 ft MSL", "305 m AGL". Every text that shows an airspace's limits takes it from here.
    static std::string createLimitLabel(int32_t feet, AltitudeReference reference, bool lower,
                                        units::UnitConverter* converter);
    // "AGL", "MSL" or "FL"; the empty text for any other byte.
    static const std::string& getLabelForAltitudeReference(AltitudeReference reference);

    bool excludes = false;
    AltitudeReference topReference = MSL;
    AltitudeReference bottomReference = MSL;
    int32_t top = 0;     // feet; -999999 unlimited
    int32_t bottom = 0;  // feet; 0 and -999999 the surface
    std::string airspaceClass;
    std::string name;  // a "RAS" airspace's local type is its last word
    std::string remarks;
    std::vector<ChartPosition> vertices;
    ChartPosition bbNorthWest;
    ChartPosition bbSouthEast;
    bool bbAvail = false;  // at least two vertices
    double bbArea = 0.0;   // square metres
};

// The lower limit in static data: -500 m to 9000 m in 4095 steps, clamped outside.
unsigned short encode12BitAltitude(double metres);
// Metres of a code; the class bits above the low twelve are ignored.
double decode12BitAltitude(unsigned short code);
// The class index (0 to 14) of an airspace's static bytes.
int readStaticAirspaceClass(char* staticData);
// The word after the last blank within the name's last 20 characters, or the empty text.
std::string extractRASLocalType(const std::string& name);
