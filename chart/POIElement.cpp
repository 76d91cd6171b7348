/*
 * Converts a point of interest between its binary record, its INI text, its label and its static
 * bytes. The kind is a number in the element and the record but a word in the INI text and the
 * label, and one name table serves both directions of that translation. Numbers without a name are
 * tolerated: they survive a record round trip, but the INI text turns them into NONE.
 */
#include "chart/POIElement.h"

#include <climits>
#include <limits>
#include <sstream>
#include <unordered_map>

#include "chart/ElementForm.h"
#include "chart/ElementText.h"
#include "chart/ElementUnits.h"
#include "chart/RecordReader.h"
#include "common/IniFile.h"

namespace {
// The position in this table is the kind's number, so the order must follow POIType and the
// spelling must match the form's choices. Entry 25, the empty one, belongs to NONE and also serves
// every number beyond it.
const std::string type2string[26] = {
    "country", "state", "region",      "province", "district", "county", "municipality", "city",   "borough",
    "suburb",  "town",  "village",     "hamlet",   "continent", "archipelago", "island", "islet", "sea",
    "ocean",   "peak",  "volcano",     "SMALL_LAKE", "LAKE_1", "LAKE_10", "LAKE_400",     ""};

// The reverse map is built from type2string on the first call and kept, so the two directions
// cannot drift apart. The loop stops before NONE, which leaves the empty text out of the map; a
// lookup of it still ends in NONE.
const std::unordered_map<std::string, POIElement::POIType>& string2type() {
    static const std::unordered_map<std::string, POIElement::POIType> map = [] {
        std::unordered_map<std::string, POIElement::POIType> m;
        for (int i = 0; i < POIElement::NONE; ++i) m.emplace(type2string[i], static_cast<POIElement::POIType>(i));
        return m;
    }();
    return map;
}

// Stream extraction into a value preset to 0: the leading number, 0 without one.
double streamDouble(const std::string& text) {
    // Leading blanks are skipped and reading stops after the number, so "12.5 m" gives 12.5.
    std::istringstream in(text);
    double v = 0;
    in >> v;
    return v;
}

// Out of range numbers read as the nearest int16, as stream extraction gives them.
int16_t streamInt16(const std::string& text) {
    // The limits are applied while the value is still an int, because narrowing first could wrap
    // it. 40000 becomes 32767, which equals noAltitude, and -40000 becomes -32768.
    const int v = elementtext::parseInt(text);
    if (v > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    if (v < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(v);
}
}  // namespace

POIElement::POIType POIElement::getTypeFromString(const std::string& name) {
    const auto it = string2type().find(name);
    return it == string2type().end() ? NONE : it->second;
}

const std::string& POIElement::getStringFromType(POIType type) {
    // The unsigned cast makes a negative number very large, so one upper test covers both ends: 7
    // gives "city", while 200 and -1 both give entry 25.
    const uint32_t index = static_cast<uint32_t>(type);
    return type2string[index > 25u ? 25u : index];
}

// The kind takes a single byte, and longitude goes before latitude. The leading type tag is not
// part of what readRecord reads.
void POIElement::write(std::ofstream& out) {
    record::put<int32_t>(out, POI);
    record::put<uint8_t>(out, static_cast<uint8_t>(poiType & 0xFF));
    record::putString(out, name);
    record::put<double>(out, position.longitude);
    record::put<double>(out, position.latitude);
    record::put<int16_t>(out, altitude);
}

void POIElement::readFromBuffer(char* buffer, unsigned int& offset) {
    readRecord(buffer, offset, UINT_MAX);
}

bool POIElement::readRecord(const char* buffer, unsigned int& offset, unsigned int size) {
    RecordReader r(buffer, size, offset);
    // The byte is taken without a range check, so a kind of 200 stays 200 and write puts out the
    // same byte again.
    poiType = static_cast<POIType>(r.u8());
    name = r.str();
    position.longitude = r.f64();
    position.latitude = r.f64();
    altitude = r.i16();
    return r.ok();
}

void POIElement::setFromIni(IniFile* ini) {
    poiType = getTypeFromString(ini->get("", "type"));
    name = ini->get("", "name");
    position.longitude = streamDouble(ini->get("", "Long"));
    position.latitude = streamDouble(ini->get("", "Lat"));
    altitude = streamInt16(ini->get("", "Alt"));
}

void POIElement::writeToIni(IniFile* ini) {
    ini->set("", "type", getStringFromType(poiType));
    ini->set("", "name", name);
    ini->set("", "Long", elementtext::numberText(position.longitude));
    ini->set("", "Lat", elementtext::numberText(position.latitude));
    ini->set("", "Alt", std::to_string(altitude));
}

// An altitude of 0 is a real elevation that the detailed label shows; only noAltitude suppresses
// it.
void POIElement::setDefaults() {
    name.clear();
    position = ChartPosition();
    altitude = 0;
    poiType = COUNTRY;
}

// A detailed label without elevation reads like "Springfield (city)"; a kind without a name leaves
// the brackets empty.
std::string POIElement::getIndicatedLabel(bool detailed, units::UnitConverter* converter) {
    if (!detailed) return name;
    std::string label = name + " ";
    if (altitude != noAltitude)
        label += std::to_string(elementunits::altitudeInUnit(altitude, converter)) + " " +
                 elementunits::altitudeUnitLabel(converter) + " MSL ";
    return label + "(" + getStringFromType(poiType) + ")";
}

// The last byte is set to 0 so that all three are defined; unlike an obstacle's, these bytes carry
// no altitude.
void POIElement::writeStaticData(char* out) {
    out[0] = static_cast<char>(POI & 0x3F);
    out[1] = static_cast<char>(poiType & 0xFF);
    out[2] = 0;
}

namespace {
using VT = CommonIniEditor::ValueType;
// The kind's choices, separated by ";" as the editors take them.
const ElementFormField kPoiFormRows[] = {
    {"type", "Type:",
     "country;state;region;province;district;county;municipality;city;borough;suburb;town;village;hamlet;"
     "continent;archipelago;island;islet;sea;ocean;peak;volcano;SMALL_LAKE;LAKE_1;LAKE_10;LAKE_400",
     VT::ONE_OF},
    {"name", "Name:", "", VT::STRING},
    {"Long", "Longitude:", "", VT::DOUBLE},
    {"Lat", "Latitude:", "", VT::DOUBLE},
    {"Alt", "Altitude [feet MSL]:", "32767", VT::INT},
};
}  // namespace

// The form's altitude default, 32767, is the text of noAltitude. A new kind needs its name in the
// form's choices as well as in type2string, as getTypeFromString gives NONE for a name it does not
// know.
ElementForm POIElement::settingsForm() {
    return makeElementForm(kPoiFormRows);
}
