#pragma once
// One runway of an airport, with the approaches to its two ends. End 0 is the threshold landed
// on when flying `direction`; end 1 the one landed on when flying the reverse course.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "chart/IChartElement.h"

class IniFile;
class RecordReader;
struct ElementForm;

// An approach to a runway end and its navigation frequency.
struct Approach {
    std::string name;
    Frequency frequency;

    // Smallest record: an empty name and the two frequency numbers.
    static constexpr unsigned minRecordSize = 12;
    void read(RecordReader& reader);
    void write(std::ostream& out) const;
    // The keys prefix + ".Name", ".MHZ" and ".KHZ" of the section.
    void setFromIni(const std::string& section, const std::string& prefix, IniFile* ini);
    void writeToIni(const std::string& section, const std::string& prefix, IniFile* ini) const;
};

class Runway {
public:
    // Any other stored value is kept and treated as unknown.
    enum Surface : int32_t { SOLID = 0, CRACKED = 1, GRASS = 2, WATER = 3, UNKNOWN = 4 };

    // 79 bytes of fixed fields, two empty designators, two empty approach lists, the accuracy.
    static constexpr unsigned minRecordSize = 96;
    // Reads the sub-record; a record too short leaves the reader failed.
    void read(RecordReader& reader);
    void write(std::ostream& out) const;
    // One runway from or into its section ("Run" and its index).
    void setFromIni(const std::string& section, IniFile* ini);
    void writeToIni(const std::string& section, IniFile* ini) const;
    // The editor's runway form.
    static ElementForm settingsForm();

    int getAccuracy() const { return accuracy; }

    Surface surface = UNKNOWN;
    int32_t direction = 0;  // degrees true, end 0 towards end 1
    int32_t length = 0;     // feet; 0 or less: unknown
    int32_t width = 0;      // feet; 0 or less: unknown
    int32_t trafficPattern0 = 2;  // 0 right-hand, 1 left-hand, 2 unknown
    int32_t trafficPattern1 = 2;
    uint8_t lights = 0;
    ChartPosition threshold0;
    uint8_t hasThreshold0 = 0;
    ChartPosition threshold1;
    uint8_t hasThreshold1 = 0;
    int32_t thresholdElevation0 = 0;  // feet
    uint8_t hasThresholdElevation0 = 0;
    int32_t thresholdElevation1 = 0;
    uint8_t hasThresholdElevation1 = 0;
    float glideSlope0 = 0;  // degrees
    uint8_t hasGlideSlope0 = 0;
    float glideSlope1 = 0;
    uint8_t hasGlideSlope1 = 0;
    std::string designator0;
    std::string designator1;
    std::vector<Approach> approaches0;
    std::vector<Approach> approaches1;
    int32_t accuracy = 0;  // 0 unknown, 1 low, 2 medium, 3 or more accurate
};

namespace airportini {
// A count of an airport's INI form: negative reads as 0; one beyond any real airport (a broken
// or hostile file) reads as 0 and is logged.
int checkedCount(long value, const char* key);
// A whole number of the form, clamped into an int32 (strtol rules, then clamped).
int32_t intValue(const std::string& text);
}  // namespace airportini
