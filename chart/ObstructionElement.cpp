/*
 * Carries an obstacle between four forms: the binary chart record, the INI text, the labels and
 * markup shown to the user, and three bytes of static data. The record and INI methods come in
 * pairs that must handle the same fields, and the record also fixes their order and width.
 * Altitudes stay in whole feet inside the element; they become metres only for the 16-bit code,
 * and the user's unit only when text is made.
 */
#include "chart/ObstructionElement.h"

#include <climits>
#include <cmath>

#include "chart/ElementForm.h"
#include "chart/ElementText.h"
#include "chart/ElementUnits.h"
#include "chart/RecordReader.h"
#include "common/IniFile.h"

// The mapping is linear, one step being 9500 / 65535 or about 0.145 m. Sea level gives 500 / 9500
// * 65535 = 3449.2, stored as 3449, which decode16BitAltitude turns back into about -0.03 m. NaN
// passes both range tests, as every comparison with it is false, so it needs its own line before
// the cast, where converting it would be undefined.
unsigned short encode16BitObstacleAltitude(double metres) {
    if (metres < -500.0) return 0;
    if (metres > 9000.0) return 65535;
    if (!(metres == metres)) return 0;  // NaN
    return static_cast<unsigned short>(std::round((metres + 500.0) / 9500.0 * 65535.0));
}

double decode16BitAltitude(unsigned short code) {
    return code / 65535.0 * 9500.0 - 500.0;
}

// The type tag comes first, but readRecord starts at the latitude, so the tag must be consumed
// before it is called. Latitude precedes longitude here; a POI record has them the other way
// round.
void ObstructionElement::write(std::ofstream& out) {
    record::put<int32_t>(out, OBSTRUCTION);
    record::put<double>(out, position.latitude);
    record::put<double>(out, position.longitude);
    record::put<uint8_t>(out, group);
    record::put<int32_t>(out, altitudeAGL);
    record::put<int32_t>(out, altitudeMSL);
    record::put<uint8_t>(out, knownLighting);
    record::put<uint8_t>(out, accuratePosition);
    record::putString(out, remarks);
}

// UINT_MAX sets no useful limit, so the buffer must hold a whole record from offset on.
void ObstructionElement::readFromBuffer(char* buffer, unsigned int& offset) {
    readRecord(buffer, offset, UINT_MAX);
}

// The order and widths must mirror write, since a change on one side alone shifts every field
// after it. Success is known only after the last field, so on false the members have been assigned
// all the same.
bool ObstructionElement::readRecord(const char* buffer, unsigned int& offset, unsigned int size) {
    RecordReader r(buffer, size, offset);
    position.latitude = r.f64();
    position.longitude = r.f64();
    group = r.u8();
    altitudeAGL = r.i32();
    altitudeMSL = r.i32();
    knownLighting = r.u8();
    accuratePosition = r.u8();
    remarks = r.str();
    return r.ok();
}

void ObstructionElement::setFromIni(IniFile* ini) {
    auto text = [ini](const char* key) -> const std::string& { return ini->get("", key); };
    // Any non-zero number becomes 1, so a 2 in the text reads as 1, whereas readRecord keeps the
    // raw byte.
    auto flag = [&](const char* key) -> uint8_t { return elementtext::parseInt(text(key)) != 0 ? 1 : 0; };
    position.longitude = elementtext::parseDouble(text("Long"));
    position.latitude = elementtext::parseDouble(text("Lat"));
    group = flag("Group");
    altitudeAGL = elementtext::parseInt(text("AGL"));
    altitudeMSL = elementtext::parseInt(text("MSL"));
    knownLighting = flag("knownLighting");
    accuratePosition = flag("accuratePosition");
    remarks = text("Rem");
}

void ObstructionElement::writeToIni(IniFile* ini) {
    ini->set("", "Long", elementtext::numberText(position.longitude));
    ini->set("", "Lat", elementtext::numberText(position.latitude));
    ini->set("", "Group", std::to_string(group));
    ini->set("", "AGL", std::to_string(altitudeAGL));
    ini->set("", "MSL", std::to_string(altitudeMSL));
    ini->set("", "knownLighting", std::to_string(knownLighting));
    ini->set("", "accuratePosition", std::to_string(accuratePosition));
    ini->set("", "Rem", remarks);
    ini->set("", "Type", "OBSTRUCTION");
}

void ObstructionElement::setDefaults() {
    position = ChartPosition();
    group = 0;
    altitudeAGL = altitudeMSL = 0;
    knownLighting = accuratePosition = 0;
    remarks.clear();
}

// Going through a temporary INI means that a key added to writeToIni is passed on to the
// description too.
std::string ObstructionElement::createDescriptionString() {
    IniFile ini;
    writeToIni(&ini);
    return elementtext::iniText(ini);
}

std::string ObstructionElement::getIndicatedLabel(bool detailed, units::UnitConverter* converter) {
    if (!detailed) return "Obstruction";
    return std::to_string(elementunits::altitudeInUnit(altitudeMSL, converter)) + " MSL - Obstruction";
}

// The heading attributes go straight after the tag's name, so a non-empty value must begin with a
// space.
std::string ObstructionElement::createAML(units::UnitConverter* converter, const std::string& headingAttributes) {
    const std::string unit = elementunits::altitudeUnitLabel(converter);
    std::string aml = knownLighting ? "<text>Lights available" : "<text>No lights available";
    if (!accuratePosition) aml += ", position may be inaccurate";
    aml += "</text>";
    aml += "<text" + headingAttributes + ">Altitude MSL: " +
           std::to_string(elementunits::altitudeInUnit(altitudeMSL, converter)) + " " + unit + "</text>";
    aml += "<text" + headingAttributes + ">Altitude AGL: " +
           std::to_string(elementunits::altitudeInUnit(altitudeAGL, converter)) + " " + unit + "</text>";
    if (!remarks.empty())
        aml += "<text" + headingAttributes + ">Remarks:</text><text>" + elementtext::remarksToLines(remarks) + "</text>";
    return aml;
}

// Fills exactly three bytes, which out must have room for. A top of 1000 feet is 304.8 m, code
// 5552 or 0x15B0, so byte 1 gets 0xB0 and byte 2 gets 0x15.
void ObstructionElement::writeStaticData(char* out) {
    const unsigned short code = encode16BitObstacleAltitude(altitudeMSL * 0.3048);
    out[0] = static_cast<char>(OBSTRUCTION & 0x3F);
    out[1] = static_cast<char>(code & 0xFF);
    out[2] = static_cast<char>(code >> 8);
}

namespace {
using VT = CommonIniEditor::ValueType;
// The keys must match those of setFromIni and writeToIni, or a value entered in the form would not
// reach its field.
const ElementFormField kObstructionFormRows[] = {
    {"Type", "Type: ", "OBSTRUCTION", VT::NOT_EDITABLE},
    {"Long", "Longitude: ", "8", VT::DOUBLE},
    {"Lat", "Latitude: ", "49", VT::DOUBLE},
    {"Group", "Group of Obstacles?", "0", VT::BOOLEAN},
    {"AGL", "Altitude AGL: ", "0", VT::INT},
    {"MSL", "Altitude MSL: ", "0", VT::INT},
    {"Rem", "Remarks: ", "-", VT::STRING},
    {"knownLighting", "Lighting available", "0", VT::BOOLEAN},
    {"accuratePosition", "Accurate position", "0", VT::BOOLEAN},
};
}  // namespace

ElementForm ObstructionElement::settingsForm() {
    return makeElementForm(kObstructionFormRows);
}
