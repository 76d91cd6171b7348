/*
 * Moves an airway segment between its fields and its outward forms: the binary record, the keys of
 * an INI file, the AML text and three bytes of static data. The record carries no keys, so write
 * and readRecord must list the fields in the same order, whereas the INI side matches by key and
 * the form table at the end repeats those keys. The description string is made from the INI form,
 * so a key added to writeToIni appears there too. Altitudes are held in feet and converted only
 * for the AML text.
 */
#include "chart/AirwayElement.h"

#include <climits>

#include "chart/ElementForm.h"
#include "chart/ElementText.h"
#include "chart/ElementUnits.h"
#include "chart/RecordReader.h"
#include "common/IniFile.h"

// The leading type word is not read back by readRecord, whose offset must already stand behind it,
// at the start longitude. Widths matter as much as order: coordinates are doubles, altitudes four
// bytes and flags one, so a change here needs the same change in the reader.
void AirwayElement::write(std::ofstream& out) {
    record::put<int32_t>(out, AIRWAY_SEGMENT);
    record::put<double>(out, start.longitude);
    record::put<double>(out, start.latitude);
    record::put<double>(out, end.longitude);
    record::put<double>(out, end.latitude);
    record::put<uint8_t>(out, oneDirection);
    record::putString(out, name);
    record::putString(out, remarks);
    record::put<int32_t>(out, mea);
    record::put<uint8_t>(out, meaAvail);
    record::put<int32_t>(out, moca);
    record::put<uint8_t>(out, mocaAvail);
    record::put<int32_t>(out, maa);
    record::put<uint8_t>(out, maaAvail);
    record::put<uint8_t>(out, highAltUsage);
    record::put<uint8_t>(out, lowAltUsage);
}

void AirwayElement::readFromBuffer(char* buffer, unsigned int& offset) {
    readRecord(buffer, offset, UINT_MAX);
}

bool AirwayElement::readRecord(const char* buffer, unsigned int& offset, unsigned int size) {
    RecordReader r(buffer, size, offset);
    start.longitude = r.f64();
    start.latitude = r.f64();
    end.longitude = r.f64();
    end.latitude = r.f64();
    oneDirection = r.u8();
    name = r.str();
    remarks = r.str();
    mea = r.i32();
    meaAvail = r.u8();
    moca = r.i32();
    mocaAvail = r.u8();
    maa = r.i32();
    maaAvail = r.u8();
    highAltUsage = r.u8();
    lowAltUsage = r.u8();
    // The fields are assigned before this check, so a false result comes with a segment that has
    // already been overwritten.
    return r.ok();
}

void AirwayElement::setFromIni(IniFile* ini) {
    auto text = [ini](const char* key) -> const std::string& { return ini->get("", key); };
    // Any nonzero number counts as set and is stored as 1, so "2" becomes 1.
    auto flag = [&](const char* key) -> uint8_t { return elementtext::parseInt(text(key)) != 0 ? 1 : 0; };
    start.longitude = elementtext::parseDouble(text("startLong"));
    start.latitude = elementtext::parseDouble(text("startLat"));
    end.longitude = elementtext::parseDouble(text("endLong"));
    end.latitude = elementtext::parseDouble(text("endLat"));
    name = text("Name");
    remarks = text("Rem");
    oneDirection = flag("SD");
    mea = elementtext::parseInt(text("mea"));
    meaAvail = flag("meaAvail");
    maa = elementtext::parseInt(text("maa"));
    maaAvail = flag("maaAvail");
    moca = elementtext::parseInt(text("moca"));
    mocaAvail = flag("mocaAvail");
    highAltUsage = flag("highAltUsage");
    lowAltUsage = flag("lowAltUsage");
}

void AirwayElement::writeToIni(IniFile* ini) {
    // A flag read from a record can hold any byte; a 2, for example, goes out as "1".
    auto bit = [](uint8_t b) { return std::string(b != 0 ? "1" : "0"); };
    ini->set("", "startLong", elementtext::numberText(start.longitude));
    ini->set("", "startLat", elementtext::numberText(start.latitude));
    ini->set("", "endLong", elementtext::numberText(end.longitude));
    ini->set("", "endLat", elementtext::numberText(end.latitude));
    ini->set("", "Name", name);
    ini->set("", "Rem", remarks);
    ini->set("", "SD", bit(oneDirection));
    ini->set("", "mea", std::to_string(mea));
    ini->set("", "meaAvail", bit(meaAvail));
    ini->set("", "moca", std::to_string(moca));
    ini->set("", "mocaAvail", bit(mocaAvail));
    ini->set("", "maa", std::to_string(maa));
    ini->set("", "maaAvail", bit(maaAvail));
    ini->set("", "highAltUsage", bit(highAltUsage));
    ini->set("", "lowAltUsage", bit(lowAltUsage));
    // A constant that setFromIni does not read back; it is the same word as in the form's fixed
    // "Type" row.
    ini->set("", "Type", "AIRWAY_SEGMENT");
}

// The constructor calls this after the members' own initialisers, so a new segment is named
// "unnamed" rather than left without a name.
void AirwayElement::setDefaults() {
    oneDirection = 0;
    name = "unnamed";
    remarks.clear();
    mea = moca = maa = 0;
    meaAvail = mocaAvail = maaAvail = 0;
    highAltUsage = lowAltUsage = 0;
    start = ChartPosition();
    end = ChartPosition();
}

ChartPosition AirwayElement::getPosition() {
    ChartPosition p;
    p.longitude = (start.longitude + end.longitude) / 2;
    p.latitude = (start.latitude + end.latitude) / 2;
    return p;
}

std::string AirwayElement::createDescriptionString() {
    IniFile ini;
    writeToIni(&ini);
    return elementtext::iniText(ini);
}

std::string AirwayElement::getIndicatedLabel(bool detailed, units::UnitConverter* /*converter*/) {
    return detailed ? name + " - Airway" : name;
}

std::string AirwayElement::createAML(units::UnitConverter* converter, const std::string& headingAttributes) {
    // Ends the text element that each caller opens, so the lines using it add no closing tag of
    // their own.
    auto altitude = [converter](int32_t feet) {
        return std::to_string(elementunits::altitudeInUnit(feet, converter)) + " msl</text>";
    };
    std::string aml;
    if (meaAvail) aml += "<text>MEA (min. enroute altitude): " + altitude(mea);
    if (mocaAvail) aml += "<text>MOCA (min. obstruction clearence altitude): " + altitude(moca);
    if (maaAvail) aml += "<text>MAA (max. authorized altitude): " + altitude(maa);
    // "low" is what remains after the other two cases, so it also appears when neither flag is
    // set.
    const char* usage = highAltUsage && lowAltUsage ? "high and low" : highAltUsage ? "high" : "low";
    aml += std::string("<text>Airway is used for ") + usage + " altitudes.</text>";
    // headingAttributes is placed directly behind the tag name, so a text that is not empty must
    // bring its own leading blank.
    if (!remarks.empty())
        aml += "<text" + headingAttributes + ">Remarks:</text><text>" + elementtext::remarksToLines(remarks) + "</text>";
    return aml;
}

void AirwayElement::writeStaticData(char* out) {
    // The type takes the low six bits; the upper two bits of the byte stay zero.
    out[0] = static_cast<char>(AIRWAY_SEGMENT & 0x3F);
    // Bit 0 marks high and bit 1 low usage: a segment used for both gives 3, one for low altitudes
    // alone gives 2.
    out[1] = static_cast<char>((highAltUsage ? 1 : 0) | (lowAltUsage ? 2 : 0));
    out[2] = 0;
}

namespace {
using VT = CommonIniEditor::ValueType;
// Each key must match the one in setFromIni and writeToIni letter for letter, or a typed value
// would not reach the segment. The defaults are separate from setDefaults: the name is "Airway"
// here and "unnamed" there.
const ElementFormField kAirwayFormRows[] = {
    {"Type", "Type:", "AIRWAY_SEGMENT", VT::NOT_EDITABLE},
    {"startLong", "Start Longitude:", "0", VT::DOUBLE},
    {"startLat", "Start Latitude:", "0", VT::DOUBLE},
    {"endLong", "End Longitude:", "0", VT::DOUBLE},
    {"endLat", "End Latitude:", "0", VT::DOUBLE},
    {"Name", "Name:", "Airway", VT::STRING},
    {"Rem", "Remarks:", "-", VT::STRING},
    {"SD", "Only one direction", "0", VT::BOOLEAN},
    {"mea", "MEA:", "0", VT::INT},
    {"meaAvail", "MEA available", "0", VT::BOOLEAN},
    {"moca", "MOCA:", "0", VT::INT},
    {"mocaAvail", "MOCA available", "0", VT::BOOLEAN},
    {"maa", "MAA:", "0", VT::INT},
    {"maaAvail", "MAA available", "0", VT::BOOLEAN},
    {"highAltUsage", "High altitude usage", "0", VT::BOOLEAN},
    {"lowAltUsage", "Low altitude usage", "0", VT::BOOLEAN},
};
}  // namespace

ElementForm AirwayElement::settingsForm() {
    return makeElementForm(kAirwayFormRows);
}
