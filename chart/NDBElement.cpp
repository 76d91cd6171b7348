/*
 * Converts an NDB between its fields and the binary record, the INI form and the static-data
 * bytes, and combines two entries of the same station. equals decides whether two entries belong
 * together and merge fills the gaps of one from the other; merge does not ask equals itself, so
 * its caller has to. Writers and readers come in pairs that must agree on order, widths and keys.
 */
#include "chart/NDBElement.h"

#include <climits>

#include "chart/ElementForm.h"
#include "chart/ElementText.h"
#include "chart/RecordReader.h"
#include "common/IniFile.h"
#include "common/mathUtils.h"

// Changes this element and leaves the other as it is. Position and identifier are not taken over,
// and a value already present here wins. What counts as missing differs by field: 0 or -1 for the
// frequency, 0 for a usage flag, an empty name.
void NDBElement::merge(IChartElement* other) {
    if (other == nullptr || other->getType() != NDB) return;
    auto* o = static_cast<NDBElement*>(other);
    if (frequency == 0 || frequency == -1) frequency = o->frequency;
    // Differing remarks are joined, own text first: "Day only" and "H24" become "Day only H24".
    // Equal ones are not doubled.
    if (remarks != o->remarks) remarks += " " + o->remarks;
    if (name.empty()) name = o->name;
    if (highAltUsage == 0) highAltUsage = o->highAltUsage;
    if (lowAltUsage == 0) lowAltUsage = o->lowAltUsage;
    if (usedByAirways == 0) usedByAirways = o->usedByAirways;
    // Real variations lie within 180 degrees of zero, so this limit catches the -2000 of
    // setDefaults, while 0 counts as a known value.
    if (magneticVariation < -1000.0f) magneticVariation = o->magneticVariation;
}

bool NDBElement::equals(IChartElement* other) {
    if (other == nullptr || other->getType() != NDB) return false;
    auto* o = static_cast<NDBElement*>(other);
    // Identifiers are reused around the world, so equal ones count only for stations close
    // together. Name and frequency play no part.
    return calcDistance2(position, o->position) < 3000.0 && identifier == o->identifier;
}

void NDBElement::write(std::ofstream& out) {
    // readRecord does not read this type number; the offset it gets must already be past it.
    record::put<int32_t>(out, NDB);
    record::put<double>(out, position.latitude);
    record::put<double>(out, position.longitude);
    record::put<int32_t>(out, frequency);
    record::putString(out, identifier);
    record::putString(out, name);
    record::putString(out, remarks);
    record::put<uint8_t>(out, highAltUsage);
    record::put<uint8_t>(out, lowAltUsage);
    record::put<uint8_t>(out, usedByAirways);
    record::put<float>(out, magneticVariation);
}

void NDBElement::readFromBuffer(char* buffer, unsigned int& offset) {
    // Without a size to check against, the caller has to supply a complete record.
    readRecord(buffer, offset, UINT_MAX);
}

bool NDBElement::readRecord(const char* buffer, unsigned int& offset, unsigned int size) {
    RecordReader r(buffer, size, offset);
    // Order and widths mirror write: 32 bits for the frequency, one byte for each flag, a float
    // for the variation. After a false result the fields may already have changed.
    position.latitude = r.f64();
    position.longitude = r.f64();
    frequency = r.i32();
    identifier = r.str();
    name = r.str();
    remarks = r.str();
    highAltUsage = r.u8();
    lowAltUsage = r.u8();
    usedByAirways = r.u8();
    magneticVariation = r.f32();
    return r.ok();
}

void NDBElement::setFromIni(IniFile* ini) {
    auto text = [ini](const char* key) -> const std::string& { return ini->get("", key); };
    // Reduces a number to 0 or 1, so "2" is stored as 1.
    auto flag = [&](const char* key) -> uint8_t { return elementtext::parseInt(text(key)) != 0 ? 1 : 0; };
    position.longitude = elementtext::parseDouble(text("Long"));
    position.latitude = elementtext::parseDouble(text("Lat"));
    frequency = elementtext::parseInt(text("Freq"));
    identifier = text("Ident");
    name = text("Name");
    remarks = text("Rem");
    highAltUsage = flag("highAltUsage");
    lowAltUsage = flag("lowAltUsage");
    usedByAirways = flag("usedByAirways");
    magneticVariation = elementtext::parseFloat(text("magneticVariation"));
}

void NDBElement::writeToIni(IniFile* ini) {
    ini->set("", "Long", elementtext::numberText(position.longitude));
    ini->set("", "Lat", elementtext::numberText(position.latitude));
    ini->set("", "Freq", std::to_string(frequency));
    ini->set("", "Ident", identifier);
    ini->set("", "Name", name);
    ini->set("", "Rem", remarks);
    // to_string promotes the byte to int, so a set flag is written as the digit 1, not as a
    // character code.
    ini->set("", "highAltUsage", std::to_string(highAltUsage));
    ini->set("", "lowAltUsage", std::to_string(lowAltUsage));
    ini->set("", "usedByAirways", std::to_string(usedByAirways));
    ini->set("", "magneticVariation", elementtext::numberText(magneticVariation));
    ini->set("", "Type", "NDB");
}

void NDBElement::setDefaults() {
    position = ChartPosition();
    frequency = 0;
    identifier = "0000";
    name = "unnamed";
    remarks.clear();
    highAltUsage = lowAltUsage = usedByAirways = 0;
    // Below the limit in merge, so a new element counts as having no variation yet.
    magneticVariation = -2000.0f;
}

std::string NDBElement::createDescriptionString() {
    IniFile ini;
    writeToIni(&ini);
    return elementtext::iniText(ini);
}

std::string NDBElement::getIndicatedLabel(bool detailed, units::UnitConverter* /*converter*/) {
    if (!detailed) return identifier;
    // Identifier ABC with name Lake gives "ABC - Lake - NDB"; the short form is "ABC".
    return identifier + " - " + name + " - NDB";
}

std::map<std::string, std::vector<Frequency>> NDBElement::getNavFrequencies() {
    // The frequency is carried by the key, for example "NDB: 350 khz"; the single entry under it
    // is default-constructed.
    return {{"NDB: " + std::to_string(frequency) + " khz", {Frequency()}}};
}

// Pads with zeros to three digits: 7 gives "007", 75 gives "075" and 350 stays "350".
std::string NDBElement::getFormattedFrequency() const {
    if (frequency >= 100) return std::to_string(frequency);
    if (frequency >= 10) return "0" + std::to_string(frequency);
    return "00" + std::to_string(frequency);
}

std::string NDBElement::createAML(units::UnitConverter* /*converter*/, const std::string& headingAttributes) {
    if (remarks.empty()) return "<text>No description available.</text>";
    // As the attributes are joined straight to the tag name, they must bring their own leading
    // space.
    return "<text" + headingAttributes + ">Remarks:</text><text>" + elementtext::remarksToLines(remarks) + "</text>";
}

void NDBElement::writeStaticData(char* out) {
    out[0] = static_cast<char>(NDB & 0x3F);
    // One bit per flag, so that pre-filters can judge the usage without the element: high altitude
    // and airways together give 1 + 4 = 5.
    out[1] = static_cast<char>((highAltUsage ? 1 : 0) | (lowAltUsage ? 2 : 0) | (usedByAirways ? 4 : 0));
    out[2] = 0;
}

namespace {
using VT = CommonIniEditor::ValueType;
// The keys have to match setFromIni and writeToIni. The variation's default is the same -2000 that
// setDefaults uses for an unknown value.
const ElementFormField kNdbFormRows[] = {
    {"Type", "Type: ", "NDB", VT::NOT_EDITABLE},
    {"Long", "Longitude: ", "8", VT::DOUBLE},
    {"Lat", "Latitude: ", "49", VT::DOUBLE},
    {"Ident", "Identifier: ", "XXX", VT::STRING},
    {"Name", "Name: ", "NDB", VT::STRING},
    {"Freq", "Frequency (kHz): ", "0", VT::INT},
    {"Rem", "Remarks: ", "-", VT::STRING},
    {"highAltUsage", "Used for high ifr", "0", VT::BOOLEAN},
    {"lowAltUsage", "Used for low ifr", "0", VT::BOOLEAN},
    {"usedByAirways", "Used by airways", "0", VT::BOOLEAN},
    {"magneticVariation", "Magnetic Variation [\xC2\xB0]:", "-2000", VT::DOUBLE},
};
}  // namespace

ElementForm NDBElement::settingsForm() {
    return makeElementForm(kNdbFormRows);
}
