/*
 * Holds one ground geometry element and converts it between the binary record, the ini
 * description, display text and the three static data bytes. The record reader and writer must
 * agree in field order and widths, the ini reader and writer in their keys. Reading the vertices
 * is followed by a new bounding box, because the static data depend on its area. The width count
 * has no field of its own: it is the low 16 bits of additionalData, and two form helpers copy it
 * to and from a separate form row.
 */
#include "chart/GroundGeometryElement.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <limits>
#include <sstream>

#include "chart/ElementForm.h"
#include "chart/ElementText.h"
#include "chart/RecordReader.h"
#include "common/IniFile.h"
#include "common/UnitConverter.h"
#include "common/mathUtils.h"
#include "core/Logger.h"

// The position is the kind stored in records, so reordering would relabel existing elements. The
// array size and the upper bound in kindLabel must change together with the list.
const std::string GroundGeometryElement::defaultLabel[21] = {"Taxiway (lighted)",
                                                             "Taxiway",
                                                             "Taxiway (closed)",
                                                             "Apron (lighted)",
                                                             "Apron",
                                                             "Apron (closed)",
                                                             "Terminal",
                                                             "Helipad",
                                                             "Hangar",
                                                             "Highway",
                                                             "Railway",
                                                             "River",
                                                             "Coastline",
                                                             "Lake",
                                                             "Country Border",
                                                             "Country Border/Highway",
                                                             "Country Border/Railway",
                                                             "Country Border/River",
                                                             "Country Border/Coastline",
                                                             "Runway",
                                                             ""};

namespace {

// 255 steps multiply to a ratio of 65536, so neighbouring codes differ by about 4.4 percent in
// area.
constexpr double kAreaStep = 0.0434915877998397;  // ln(65536) / 255
constexpr uint64_t kWidthMask = 0xFFFF;           // the width count's bits of additionalData
constexpr double kAreaUnit = 15258.0;             // square metres of code 0, and of one width count
constexpr uint32_t kMaxIniVertices = 1000000;

// The result is a reference, so the empty fallback has to be static. A kind outside 0 to 20 can
// arrive from a record byte or a form and gets the empty label.
const std::string& kindLabel(int32_t kind) {
    static const std::string none;
    return kind >= 0 && kind <= 20 ? GroundGeometryElement::defaultLabel[kind] : none;
}

// The leading decimal number of a text (blanks skipped, a sign allowed, the rest ignored; none
// gives 0), clamped to the range of T: a form value never wraps into a field it does not fit.
template <typename T>
T clampedNumber(const std::string& text) {
    // For example "-12abc" gives -12 as int16_t, "70000" gives 65535 as uint16_t, and "-5" gives 0
    // as uint16_t.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    unsigned long long magnitude = 0;
    bool overflow = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        // Tested before multiplying, so magnitude itself never wraps. A later digit may fit again,
        // but the flag stays set and decides the result.
        if (magnitude > (ULLONG_MAX - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    using L = std::numeric_limits<T>;
    // "-0" takes the positive path below, so magnitude - 1 cannot wrap here.
    if (negative && magnitude != 0) {
        if constexpr (!L::is_signed) {
            return 0;
        } else {
            // The size of the minimum is one above the maximum. Adding 1 before the negation keeps
            // even a 64-bit minimum in range; for int16_t this is 32767 + 1 = 32768.
            const unsigned long long limit =
                static_cast<unsigned long long>(-(static_cast<long long>(L::min()) + 1)) + 1;
            if (overflow || magnitude > limit) return L::min();
            // Subtracting the last 1 after the negation reaches the minimum without overflow:
            // 32768 becomes -32767 - 1 = -32768.
            return static_cast<T>(-static_cast<long long>(magnitude - 1) - 1);
        }
    }
    if (overflow || magnitude > static_cast<unsigned long long>(L::max())) return L::max();
    return static_cast<T>(magnitude);
}

long long displayGeometryAltitude(int16_t feet, units::UnitConverter* converter) {
    double factor = 1.0;
    // Without a converter, or with a unit index of 5 or more, the factor stays 1 and the number
    // remains in feet.
    if (converter != nullptr && converter->defaultUnits[units::ALTITUDE] < 5)
        factor = units::UnitConverter::lengthFactors[converter->defaultUnits[units::ALTITUDE]][1];
    return std::llround(static_cast<double>(feet) * factor);
}

// Two fields the shared reader has no call for, from their bytes (little-endian).
int16_t readI16(RecordReader& r) {
    // Two declarators fix the order, low byte first; two calls inside one expression could run in
    // either order. The bytes 0xFF 0x7F give 32767, the unknown altitude.
    const unsigned lo = r.u8(), hi = r.u8();
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}
uint16_t readU16(RecordReader& r) {
    const unsigned lo = r.u8(), hi = r.u8();
    return static_cast<uint16_t>(lo | (hi << 8));
}
uint64_t readU64(RecordReader& r) {
    // Both halves are widened to 64 bits first, since shifting a 32-bit value by 32 is undefined.
    const uint64_t lo = r.u32(), hi = r.u32();
    return lo | (hi << 32);
}

}  // namespace

void GroundGeometryElement::write(std::ofstream& out) {
    record::put<int32_t>(out, GROUNDGEOMETRY);
    // Only the low byte of kind and geotype is stored: a kind of 300 taken from a form would be
    // read back as 44.
    record::put<uint8_t>(out, static_cast<uint8_t>(kind & 0xFF));
    record::put<uint8_t>(out, static_cast<uint8_t>(geotype & 0xFF));
    record::put<int16_t>(out, altitude);
    record::put<uint64_t>(out, additionalData);
    record::put<uint16_t>(out, maxWeight);
    record::put<uint16_t>(out, maxWeightPerTire);
    record::put<uint32_t>(out, static_cast<uint32_t>(vertices.size()));
    for (const ChartPosition& v : vertices) {
        record::put<double>(out, v.longitude);
        record::put<double>(out, v.latitude);
    }
    record::putString(out, name);
    record::putString(out, description);
}

void GroundGeometryElement::readFromBuffer(char* buffer, unsigned int& offset) {
    readRecord(buffer, offset, UINT_MAX);
}

bool GroundGeometryElement::readRecord(const char* buffer, unsigned int& offset, unsigned int size) {
    RecordReader r(buffer, size, offset);
    kind = r.u8();
    geotype = r.u8();
    altitude = readI16(r);
    additionalData = readU64(r);
    maxWeight = readU16(r);
    maxWeightPerTire = readU16(r);
    // 16 is the stored size of one vertex, two doubles.
    const uint32_t n = r.count(16);
    // Checked before the resize, so a failed count never sizes the vector. On this path the fields
    // above are already overwritten, while the vertices, texts and bounding box keep their old
    // values.
    if (!r.ok()) return false;
    vertices.resize(n);
    for (ChartPosition& v : vertices) {
        v.longitude = r.f64();
        v.latitude = r.f64();
    }
    name = r.str();
    description = r.str();
    recalculateBoundingBox();
    return r.ok();
}

// The corners and bbArea are derived from the vertices and kept, so code that changes the vertices
// directly must call this before writeStaticData.
void GroundGeometryElement::recalculateBoundingBox() {
    bbAvail = calculateBoundingBox(bbNorthWest, bbSouthEast, bbArea, vertices);
}

// The altitude 32767 keeps the elevation out of createAML, and kind 20 gives an empty label.
void GroundGeometryElement::setDefaults() {
    kind = 20;
    geotype = 0;
    altitude = 32767;
    additionalData = 0;
    maxWeight = maxWeightPerTire = 0;
    vertices.clear();
    name.clear();
    description.clear();
}

void GroundGeometryElement::setFromIni(IniFile* ini) {
    kind = clampedNumber<int32_t>(ini->get("", "type"));
    geotype = clampedNumber<int32_t>(ini->get("", "geotype"));
    // A larger entry such as 40000 is clamped to 32767, which is also the mark of an unknown
    // altitude.
    altitude = clampedNumber<int16_t>(ini->get("", "altitude"));
    additionalData = clampedNumber<uint64_t>(ini->get("", "additionalData"));
    maxWeight = clampedNumber<uint16_t>(ini->get("", "maxWeight"));
    maxWeightPerTire = clampedNumber<uint16_t>(ini->get("", "maxWeightPerTire"));
    uint32_t count = clampedNumber<uint32_t>(ini->get("", "posCount"));
    // The count comes from the text and sizes the vector before a single section is read, so it is
    // bounded first: 1000000 passes, 1000001 is logged and read as 0.
    if (count > kMaxIniVertices) {
        logLine("Ground geometry form with " + std::to_string(count) + " vertices read as one without vertices.");
        count = 0;
    }
    vertices.assign(count, ChartPosition());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const std::string section = "p" + std::to_string(i);
        vertices[i].longitude = elementtext::parseDouble(ini->get(section, "Long"));
        vertices[i].latitude = elementtext::parseDouble(ini->get(section, "Lat"));
    }
    name = ini->get("", "name");
    description = ini->get("", "description");
    recalculateBoundingBox();
}

void GroundGeometryElement::writeToIni(IniFile* ini) {
    ini->set("", "type", std::to_string(kind));
    ini->set("", "geotype", std::to_string(geotype));
    ini->set("", "altitude", std::to_string(altitude));
    ini->set("", "additionalData", std::to_string(additionalData));
    ini->set("", "maxWeight", std::to_string(maxWeight));
    ini->set("", "maxWeightPerTire", std::to_string(maxWeightPerTire));
    // setFromIni takes the number of vertex sections from this key, so they run from p0 to
    // posCount - 1. Higher sections already in the file are not removed here, but they are not
    // read either.
    ini->set("", "posCount", std::to_string(vertices.size()));
    for (size_t i = 0; i < vertices.size(); ++i) {
        const std::string section = "p" + std::to_string(i);
        ini->set(section, "Long", elementtext::numberText(vertices[i].longitude));
        ini->set(section, "Lat", elementtext::numberText(vertices[i].latitude));
    }
    ini->set("", "name", name);
    ini->set("", "description", description);
}

// With kind 1 and the name "A", the detailed label is "Taxiway: A" and the short one "A". Without
// a name both are "Taxiway"; without a kind label both are the name.
std::string GroundGeometryElement::getIndicatedLabel(bool detailed, units::UnitConverter* /*converter*/) {
    const std::string& label = kindLabel(kind);
    if (name.empty()) return label;
    if (!detailed || label.empty()) return name;
    return label + ": " + name;
}

std::string GroundGeometryElement::createAML(units::UnitConverter* converter,
                                             const std::string& /*headingAttributes*/) {
    // Each optional line brings its own spacer, so a line left out leaves no gap.
    static const std::string spacer = "<empty space=\"0.1\" />";
    std::string aml = "<text>" + getIndicatedLabel(true, converter) + "</text>";
    if (!description.empty()) aml += spacer + "<text>Remarks: " + description + "</text>";
    if (altitude != 32767)
        aml += spacer + "<text>Elevation: " + std::to_string(displayGeometryAltitude(altitude, converter)) + "</text>";
    // Weights are stored in hundreds of kilograms: 735 prints as 73500 kg. The product is computed
    // as int, so the largest value, 65535, fits as well.
    if (maxWeight != 0) aml += spacer + "<text>Max. weight: " + std::to_string(maxWeight * 100) + " kg</text>";
    if (maxWeightPerTire != 0)
        aml += spacer + "<text>Max. weight per tire: " + std::to_string(maxWeightPerTire * 100) + " kg</text>";
    return aml;
}

std::string GroundGeometryElement::createDescriptionString() {
    const uint64_t width = additionalData & kWidthMask;
    std::ostringstream s;
    s << "type: " << kind << "\ngeotype: " << geotype << "\naltitude (ft): " << altitude
      << "\nadditionalData: " << additionalData << "\nmaxWeight (kg): " << maxWeight * 100
      << "\nmaxWeightPerTire (kg): " << maxWeightPerTire * 100 << "\nname: " << name << "\ndescription: " << description
      << "\n#vertices: " << vertices.size() << "\nbbArea (m^2): " << bbArea
      << "\npolyArea (m^2): " << calcPolyLineArea(vertices) << "\nwidth as area (m^2): " << width * 15258u;
    return s.str();
}

void GroundGeometryElement::writeStaticData(char* out) {
    out[0] = out[1] = out[2] = 0;
    out[0] = static_cast<char>(GROUNDGEOMETRY & 0x3F);
    const unsigned width = static_cast<unsigned>(additionalData & kWidthMask);
    // Code 0 stands both for no area and for a width count of 1, because ln(1) is 0; bit 0x20 of
    // the third byte tells them apart. A count of 2 gives code 16.
    if (geotype == 1 && width != 0) out[1] = static_cast<char>(ggeAreaToByte(width * kAreaUnit));
    // Kinds 0 to 20 need the low five bits; the upper three are overwritten by the flags for no
    // width, geotype 0 and a small bounding box. Kind 7 with all three set gives 0xE7.
    unsigned b2 = static_cast<unsigned>(kind) & 0xFF;
    b2 = width == 0 ? (b2 | 0x20) : (b2 & ~0x20u);
    b2 = geotype == 0 ? (b2 | 0x40) : (b2 & ~0x40u);
    // bbArea must be current here; an element whose box was never calculated has area 0 and counts
    // as small.
    b2 = bbArea < 200000.0 ? (b2 | 0x80) : (b2 & ~0x80u);
    out[2] = static_cast<char>(b2);
}

unsigned char ggeAreaToByte(double area) {
    if (!(area >= 1e-8)) return 0;  // also a value that is not a number
    const double v = std::round(std::log(area / kAreaUnit) / kAreaStep);
    // Clamped before the cast, because converting a double outside the range of unsigned char is
    // undefined. Areas well below 15258 have a negative logarithm and end at 0.
    if (v > 255.0) return 255;
    if (v < 0.0) return 0;
    return static_cast<unsigned char>(v);
}

// The way back is approximate: 30516 square metres become code 16, which returns about 30599.
// Rounding costs up to about 2.2 percent within the code range, and code 0 returns 15258, not 0.
double ggeByteToArea(unsigned char code) {
    return std::exp(code * kAreaStep) * kAreaUnit;
}

namespace {
using VT = CommonIniEditor::ValueType;
// "width" is the form's own row: the element keeps the width in additionalData and reads no
// "width" key (see showWidthInForm).
const ElementFormField kGeometryFormRows[] = {
    {"type", "Type: ", "0", VT::INT},
    {"geotype", "Geo Type: ", "0", VT::INT},
    {"altitude", "Altitude (ft MSL): ", "32767", VT::INT},
    {"width", "Width (0.5m): ", "0", VT::INT},
    {"name", "Name: ", "T", VT::STRING},
    {"posCount", "#Vertices: ", "2", VT::INT},
};
// One vertex section, "p" followed by the vertex index in decimal.
const ElementFormField kGeometryVertexRows[] = {
    {"Long", "Longitude: ", "8.5", VT::DOUBLE},
    {"Lat", "Latitude: ", "49.5", VT::DOUBLE},
};
}  // namespace

// Apart from "width", the row keys are root keys that setFromIni reads. "width" takes effect only
// once storeWidthFromForm has moved it into additionalData.
ElementForm GroundGeometryElement::settingsForm() {
    return makeElementForm(kGeometryFormRows);
}

// The keys must match those setFromIni reads from each vertex section.
ElementForm GroundGeometryElement::vertexForm() {
    return makeElementForm(kGeometryVertexRows);
}

void GroundGeometryElement::showWidthInForm(IniFile& file) {
    if (!file.isAvailable("", "additionalData")) return;  // a new element: the form's default
    const uint64_t data = clampedNumber<uint64_t>(file.get("", "additionalData"));
    // An additionalData of 65546 is 65536 + 10, so the form shows 10.
    file.set("", "width", std::to_string(data & kWidthMask));
}

void GroundGeometryElement::storeWidthFromForm(IniFile& file) {
    // Clamping to 16 bits keeps a large entry from spilling into the other bits of additionalData.
    const uint64_t width = clampedNumber<uint16_t>(file.get("", "width"));
    const uint64_t data = clampedNumber<uint64_t>(file.get("", "additionalData"));
    // The old count is cleared before the new one is set: 65546 with a width of 20 becomes 65556.
    file.set("", "additionalData", std::to_string((data & ~kWidthMask) | width));
    // The row is written back so that it shows the stored count; an entry of 70000 turns into
    // 65535.
    file.set("", "width", std::to_string(width));
}
