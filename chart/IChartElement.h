#pragma once
// One element of the chart database: an airport, airspace, navaid, obstacle and so on. Elements
// come from a sub-chart's binary records or from a user-made element's settings file; the chart
// database owns them and hands them out by id.
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/ChartPosition.h"

class IniFile;
namespace units {
class UnitConverter;
}

// A radio frequency: 118.705 MHz is mhz 118, khz 705.
struct Frequency {
    int mhz = 0;
    int khz = 0;
};

class IChartElement {
public:
    // Indexes the factory and renderer tables of the Context; heads every record of the chart data.
    enum Type {
        AIRSPACE = 0,
        AIRWAY_SEGMENT = 1,
        OBSTRUCTION = 2,
        WAYPOINT = 3,
        MARK = 4,
        NDB = 5,
        VOR = 6,
        AIRPORT = 7,
        GROUNDGEOMETRY = 8,
        POI = 9,
        INVALID = 10
    };

    virtual int getAccuracy() { return 0; }
    // Folds a second description of the same object into this one.
    virtual void merge(IChartElement* /*other*/) {}
    // Whether other describes the same object.
    virtual bool equals(IChartElement* /*other*/) { return false; }
    // Appends the element's binary record, type tag first.
    virtual void write(std::ofstream& out) = 0;
    // Reads the element's record (without its type tag) at offset and advances offset past it.
    // The caller vouches for the buffer holding the whole record; readRecord is the checked form.
    virtual void readFromBuffer(char* buffer, unsigned int& offset) = 0;
    // Dumps the element's settings form to the console.
    virtual void print();
    virtual void setFromIni(IniFile* ini) = 0;
    virtual void writeToIni(IniFile* ini) = 0;
    virtual void setDefaults() = 0;
    // The reference position; all distances to the element are measured to it.
    virtual ChartPosition getPosition() = 0;
    virtual std::string getRemarks() = 0;
    virtual Type getType() = 0;
    virtual std::string createDescriptionString() = 0;
    // UTF-8 label: the short one of maps and lists, or the long one of details and search.
    virtual std::string getIndicatedLabel(bool detailed, units::UnitConverter* converter) = 0;
    // The names under which the element is found by name search.
    virtual int getTrieInsertionNameCount() = 0;
    virtual std::string getTrieInsertionName(int index) = 0;
    // The points that place the element in the area tree.
    virtual int getAreaDefiningPointCount() = 0;
    virtual ChartPosition getAreaDefiningPoint(int index) = 0;
    virtual bool isLowAltitudeRelevant() { return true; }
    virtual bool isHighAltitudeRelevant() { return true; }
    virtual std::map<std::string, std::vector<Frequency>> getComFrequencies() { return {}; }
    virtual std::map<std::string, std::vector<Frequency>> getNavFrequencies() { return {}; }
    // Markup of the element's details page.
    virtual std::string createAML(units::UnitConverter* /*converter*/, const std::string& /*headingAttributes*/) {
        return "<empty />";
    }
    virtual ~IChartElement() = default;
    // The three bytes that summarise the element in the area tree: byte 0 bits 0-5 the type.
    virtual void writeStaticData(char* out) = 0;

    // The checked reader: the record is the size bytes at buffer, read from offset. False when
    // the record does not fit (the element is then unusable and is dropped by the caller).
    virtual bool readRecord(const char* buffer, unsigned int& offset, unsigned int size) = 0;
};

// The names of the types, indexed by IChartElement::Type; entry 10 is "INVALID".
extern const char* const elementTypeName[11];
