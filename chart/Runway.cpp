/*
 * Moves one runway and its approaches between the binary record and an INI section, and describes
 * the editor form for the same keys. The binary read and write list the same fields in the same
 * order, with no tags between them, so a change to one needs the same change in the other. The INI
 * side goes by key, writes an absent optional value as an empty text and turns that back into a
 * cleared flag on reading. In both forms an approach count is bounded before it sizes a vector.
 */
#include "chart/Runway.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ostream>

#include "chart/ElementForm.h"
#include "chart/ElementText.h"
#include "chart/RecordReader.h"
#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "core/Logger.h"

namespace airportini {

// The result sizes a vector, so the limit keeps a broken number from asking for huge memory. 10000
// passes, 10001 is logged and gives 0, -1 gives 0 without a log line.
int checkedCount(long value, const char* key) {
    constexpr long limit = 10000;
    if (value < 0) return 0;
    if (value > limit) {
        logLine(std::string("Airport settings: \"") + key + "\" = " + std::to_string(value) + " is beyond " +
                std::to_string(limit) + "; read as 0");
        return 0;
    }
    return static_cast<int>(value);
}

int32_t intValue(const std::string& text) {
    return static_cast<int32_t>(readInteger(text, INT32_MIN, INT32_MAX));
}

}  // namespace airportini

namespace {

// A decimal number of the form truncated to an int32; beyond the range it is clamped, not
// converted with undefined behaviour.
int32_t truncatedInt(const std::string& text) {
    // strtod gives 0 for text without a number, so an empty value reads as 0; "179.9" becomes 179
    // and "-0.5" becomes 0.
    const double v = std::strtod(text.c_str(), nullptr);
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// A nonzero whole number counts as set: "2" gives 1, while an empty text or a word gives 0.
uint8_t flagValue(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10) != 0 ? 1 : 0;
}

// Indexed by Surface, so the order must follow SOLID = 0 to WATER = 3; the form's Type row has to
// spell the same words.
const char* const surfaceWords[4] = {"SOLID", "CRACKED", "GRASS", "WATER"};

void readApproaches(RecordReader& r, std::vector<Approach>& out) {
    // count() refuses a number the remaining bytes cannot hold, before memory is taken: with 30
    // bytes left, 30 / 12 allows 2 approaches, so a stored 3 fails the reader and gives an empty
    // list.
    const uint32_t n = r.count(Approach::minRecordSize);
    out.assign(n, Approach());
    for (Approach& a : out) {
        if (!r.ok()) break;
        a.read(r);
    }
}

void writeApproaches(std::ostream& out, const std::vector<Approach>& list) {
    record::put<uint32_t>(out, static_cast<uint32_t>(list.size()));
    for (const Approach& a : list) a.write(out);
}

// The accuracy is stored in one unsigned byte; values beyond it keep their meaning at the edge.
uint8_t runwayAccuracyByte(int32_t accuracy) {
    // -1 is stored as 0 and 300 as 255, which still falls under "3 or more".
    return static_cast<uint8_t>(accuracy < 0 ? 0 : (accuracy > 255 ? 255 : accuracy));
}

}  // namespace

void Approach::read(RecordReader& r) {
    name = r.str();
    frequency.mhz = r.i32();
    frequency.khz = r.i32();
}

void Approach::write(std::ostream& out) const {
    record::putString(out, name);
    record::put<int32_t>(out, frequency.mhz);
    record::put<int32_t>(out, frequency.khz);
}

void Approach::setFromIni(const std::string& section, const std::string& prefix, IniFile* ini) {
    name = ini->get(section, prefix + ".Name");
    frequency.mhz = convertStringTo<int>(ini->get(section, prefix + ".MHZ"));
    frequency.khz = convertStringTo<int>(ini->get(section, prefix + ".KHZ"));
}

void Approach::writeToIni(const std::string& section, const std::string& prefix, IniFile* ini) const {
    ini->set(section, prefix + ".Name", name);
    ini->set(section, prefix + ".MHZ", std::to_string(frequency.mhz));
    ini->set(section, prefix + ".KHZ", std::to_string(frequency.khz));
}

// Assigns the fields even when the reader fails part way: those after the failure become 0 or
// empty, so the caller has to check ok() before using the runway.
void Runway::read(RecordReader& r) {
    // The enum has a fixed int32 base, so an unlisted number such as 9 survives the cast and is
    // written back unchanged by write().
    surface = static_cast<Surface>(r.i32());
    length = r.i32();
    width = r.i32();
    direction = r.i32();
    trafficPattern0 = r.i32();
    trafficPattern1 = r.i32();
    lights = r.u8();
    threshold0.longitude = r.f64();
    threshold0.latitude = r.f64();
    hasThreshold0 = r.u8();
    threshold1.longitude = r.f64();
    threshold1.latitude = r.f64();
    hasThreshold1 = r.u8();
    thresholdElevation0 = r.i32();
    hasThresholdElevation0 = r.u8();
    thresholdElevation1 = r.i32();
    hasThresholdElevation1 = r.u8();
    glideSlope0 = r.f32();
    hasGlideSlope0 = r.u8();
    glideSlope1 = r.f32();
    hasGlideSlope1 = r.u8();
    designator0 = r.str();
    designator1 = r.str();
    readApproaches(r, approaches0);
    readApproaches(r, approaches1);
    accuracy = r.u8();
}

void Runway::write(std::ostream& out) const {
    // Fields go out one by one rather than as a struct, so no padding gets in: 24 + 1 + 2 * 17 + 2
    // * 5 + 2 * 5 bytes make up the 79 fixed ones in minRecordSize.
    record::put<int32_t>(out, surface);
    record::put<int32_t>(out, length);
    record::put<int32_t>(out, width);
    record::put<int32_t>(out, direction);
    record::put<int32_t>(out, trafficPattern0);
    record::put<int32_t>(out, trafficPattern1);
    record::put<uint8_t>(out, lights);
    record::put<double>(out, threshold0.longitude);
    record::put<double>(out, threshold0.latitude);
    record::put<uint8_t>(out, hasThreshold0);
    record::put<double>(out, threshold1.longitude);
    record::put<double>(out, threshold1.latitude);
    record::put<uint8_t>(out, hasThreshold1);
    record::put<int32_t>(out, thresholdElevation0);
    record::put<uint8_t>(out, hasThresholdElevation0);
    record::put<int32_t>(out, thresholdElevation1);
    record::put<uint8_t>(out, hasThresholdElevation1);
    record::put<float>(out, glideSlope0);
    record::put<uint8_t>(out, hasGlideSlope0);
    record::put<float>(out, glideSlope1);
    record::put<uint8_t>(out, hasGlideSlope1);
    record::putString(out, designator0);
    record::putString(out, designator1);
    writeApproaches(out, approaches0);
    writeApproaches(out, approaches1);
    record::put<uint8_t>(out, runwayAccuracyByte(accuracy));
}

void Runway::setFromIni(const std::string& section, IniFile* ini) {
    // The runway's section is found once, not once per key: an airport may have thousands.
    static const std::string none;
    const IniSectionMap& pairs = ini->getSection(section);
    // The lambda returns a reference, so the fallback handed in is a static string and not a
    // temporary that would die with the call.
    auto get = [&](const char* key) -> const std::string& { return getFromIniSection(pairs, key, none); };
    surface = UNKNOWN;
    for (int i = 0; i < 4; ++i)
        if (get("Type") == surfaceWords[i]) surface = static_cast<Surface>(i);
    length = airportini::intValue(get("Len"));
    width = airportini::intValue(get("Width"));
    direction = truncatedInt(get("Dir"));
    trafficPattern0 = airportini::intValue(get("TP0"));
    trafficPattern1 = airportini::intValue(get("TP1"));
    lights = flagValue(get("Light"));
    threshold0 = {elementtext::parseDouble(get("Long0")), elementtext::parseDouble(get("Lat0"))};
    // The flag comes from the text, not the number, because 0 is a valid longitude. Only the
    // longitude is tested; writeToIni leaves both texts empty together.
    hasThreshold0 = get("Long0").empty() ? 0 : 1;
    threshold1 = {elementtext::parseDouble(get("Long1")), elementtext::parseDouble(get("Lat1"))};
    hasThreshold1 = get("Long1").empty() ? 0 : 1;
    thresholdElevation0 = airportini::intValue(get("Ele0"));
    hasThresholdElevation0 = get("Ele0").empty() ? 0 : 1;
    thresholdElevation1 = airportini::intValue(get("Ele1"));
    hasThresholdElevation1 = get("Ele1").empty() ? 0 : 1;
    // Read as a float directly, so the shortest float text comes back as the same float.
    glideSlope0 = std::strtof(get("Slope0").c_str(), nullptr);
    hasGlideSlope0 = get("Slope0").empty() ? 0 : 1;
    glideSlope1 = std::strtof(get("Slope1").c_str(), nullptr);
    hasGlideSlope1 = get("Slope1").empty() ? 0 : 1;
    designator0 = get("Name0");
    designator1 = get("Name1");
    // The list is assigned afresh, so approaches of an earlier load vanish. The keys run from
    // App0[0] to App0[n0 - 1], each with .Name, .MHZ and .KHZ.
    const int n0 = airportini::checkedCount(convertStringTo<int>(get("App0Cnt")), "App0Cnt");
    approaches0.assign(static_cast<size_t>(n0), Approach());
    for (int j = 0; j < n0; ++j) approaches0[j].setFromIni(section, "App0[" + std::to_string(j) + "]", ini);
    const int n1 = airportini::checkedCount(convertStringTo<int>(get("App1Cnt")), "App1Cnt");
    approaches1.assign(static_cast<size_t>(n1), Approach());
    for (int j = 0; j < n1; ++j) approaches1[j].setFromIni(section, "App1[" + std::to_string(j) + "]", ini);
    accuracy = airportini::intValue(get("Accuracy"));
}

void Runway::writeToIni(const std::string& section, IniFile* ini) const {
    // The runway's section is found once, not once per key: an airport may have thousands.
    IniSectionMap& pairs = ini->sectionToWrite(section);
    // Absent values are set to empty texts rather than skipped, so an old value in the section is
    // replaced and the flag reads back as 0. A surface outside 0 to 3 is written as UNKNOWN, so 9
    // comes back as 4.
    auto set = [&](const char* key, const std::string& value) { pairs[key] = value; };
    set("Type", surface >= SOLID && surface <= WATER ? surfaceWords[surface] : "UNKNOWN");
    set("Len", std::to_string(length));
    set("Width", std::to_string(width));
    set("Dir", std::to_string(direction));
    set("TP0", std::to_string(trafficPattern0));
    set("TP1", std::to_string(trafficPattern1));
    set("Light", std::to_string(lights));
    set("Long0", hasThreshold0 ? elementtext::numberText(threshold0.longitude) : std::string());
    set("Lat0", hasThreshold0 ? elementtext::numberText(threshold0.latitude) : std::string());
    set("Long1", hasThreshold1 ? elementtext::numberText(threshold1.longitude) : std::string());
    set("Lat1", hasThreshold1 ? elementtext::numberText(threshold1.latitude) : std::string());
    set("Ele0", hasThresholdElevation0 ? std::to_string(thresholdElevation0) : std::string());
    set("Ele1", hasThresholdElevation1 ? std::to_string(thresholdElevation1) : std::string());
    set("Slope0", hasGlideSlope0 ? roundTripNumberText(glideSlope0) : std::string());
    set("Slope1", hasGlideSlope1 ? roundTripNumberText(glideSlope1) : std::string());
    set("Name0", designator0);
    set("Name1", designator1);
    // pairs is used again after these loops, so ini->set() must leave the section's map in place.
    // The loops erase no keys of a longer earlier list; App0Cnt tells the reader how many entries
    // count.
    for (size_t j = 0; j < approaches0.size(); ++j)
        approaches0[j].writeToIni(section, "App0[" + std::to_string(j) + "]", ini);
    for (size_t j = 0; j < approaches1.size(); ++j)
        approaches1[j].writeToIni(section, "App1[" + std::to_string(j) + "]", ini);
    set("App0Cnt", std::to_string(approaches0.size()));
    set("App1Cnt", std::to_string(approaches1.size()));
    set("Accuracy", std::to_string(accuracy));
}

namespace {
using VT = CommonIniEditor::ValueType;
// The first column holds the INI keys that setFromIni reads, so a key renamed here must be renamed
// there and in writeToIni. For the ONE_OF row the third column lists the choices.
const ElementFormField kRunwayRows[] = {
    {"Type", "Type: ", "SOLID;CRACKED;GRASS;WATER", VT::ONE_OF},
    {"Len", "Length [feet]: ", "0", VT::INT},
    {"Width", "Width [feet]: ", "0", VT::INT},
    {"Dir", "Direction: ", "180", VT::INT},
    {"TP0", "Left traffic? (this side)", "1", VT::BOOLEAN},
    {"TP1", "Left traffic? (other side)", "1", VT::BOOLEAN},
    {"Light", "Light", "0", VT::BOOLEAN},
    {"Lat0", "Threshhold latitude if available (this side):", "", VT::DOUBLE},
    {"Long0", "Threshhold longitude if available (this side):", "", VT::DOUBLE},
    {"Lat1", "Threshhold latitude if available (other side):", "", VT::DOUBLE},
    {"Long1", "Threshhold longitude if available (other side):", "", VT::DOUBLE},
    {"Ele0", "Elevation if available (this side):", "", VT::DOUBLE},
    {"Ele1", "Elevation if available (other side):", "", VT::DOUBLE},
    {"Name0", "Name e.g. 36L (this side):", "", VT::STRING},
    {"Name1", "Name e.g. 18R (other side):", "", VT::STRING},
    {"Slope0", "Glide slope in degrees (this side):", "", VT::DOUBLE},
    {"Slope1", "Glide slope in degrees (other side):", "", VT::DOUBLE},
};
}  // namespace

// The table has no rows for approaches or accuracy, so this form does not cover them.
ElementForm Runway::settingsForm() {
    return makeElementForm(kRunwayRows);
}
