/*
 * Converts a mark between its fields and the binary record, the INI form and the static-data
 * bytes, and builds its texts. The record is read by position and the INI form by key, so a new
 * field needs its writer and reader changed together, plus a row in the form table.
 */
#include "chart/MarkElement.h"

#include <climits>

#include "chart/ElementForm.h"
#include "chart/ElementText.h"
#include "chart/RecordReader.h"
#include "common/IniFile.h"

void MarkElement::write(std::ofstream& out) {
    // The type number leads the record, but readRecord starts at the latitude: whoever reads must
    // have consumed these four bytes to choose the class.
    record::put<int32_t>(out, MARK);
    record::put<double>(out, position.latitude);
    record::put<double>(out, position.longitude);
    record::putString(out, name);
    record::putString(out, remarks);
}

void MarkElement::readFromBuffer(char* buffer, unsigned int& offset) {
    // No size is given here, so the buffer must hold the complete record.
    readRecord(buffer, offset, UINT_MAX);
}

bool MarkElement::readRecord(const char* buffer, unsigned int& offset, unsigned int size) {
    RecordReader r(buffer, size, offset);
    // Same order as in write, latitude first. Fields are assigned as they are read, so a false
    // result does not bring the old values back.
    position.latitude = r.f64();
    position.longitude = r.f64();
    name = r.str();
    remarks = r.str();
    return r.ok();
}

void MarkElement::setFromIni(IniFile* ini) {
    position.longitude = elementtext::parseDouble(ini->get("", "Long"));
    position.latitude = elementtext::parseDouble(ini->get("", "Lat"));
    remarks = ini->get("", "Rem");
    name = ini->get("", "Name");
}

void MarkElement::writeToIni(IniFile* ini) {
    ini->set("", "Long", elementtext::numberText(position.longitude));
    ini->set("", "Lat", elementtext::numberText(position.latitude));
    ini->set("", "Rem", remarks);
    ini->set("", "Name", name);
    ini->set("", "Type", "MARK");
}

void MarkElement::setDefaults() {
    position = ChartPosition();
    name = "unnamed";
    remarks.clear();
}

std::string MarkElement::createDescriptionString() {
    IniFile ini;
    writeToIni(&ini);
    return elementtext::iniText(ini);
}

std::string MarkElement::getIndicatedLabel(bool detailed, units::UnitConverter* /*converter*/) {
    // A mark named Lake gives "Lake", or "Lake - Mark" when detailed.
    return detailed ? name + " - Mark" : name;
}

std::string MarkElement::createAML(units::UnitConverter* /*converter*/, const std::string& headingAttributes) {
    if (remarks.empty()) return "<text>No description available.</text>";
    // The attributes follow the tag name directly, so a non-empty value has to begin with a space.
    return "<text" + headingAttributes + ">Remarks:</text><text>" + elementtext::remarksToLines(remarks) + "</text>";
}

void MarkElement::writeStaticData(char* out) {
    // staticDataType reads these low six bits back.
    out[0] = static_cast<char>(MARK & 0x3F);
    out[1] = 0;
    out[2] = 0;
}

namespace {
using VT = CommonIniEditor::ValueType;
// The keys must match those in setFromIni and writeToIni.
const ElementFormField kMarkFormRows[] = {
    {"Type", "Type: ", "MARK", VT::NOT_EDITABLE},
    {"Long", "Longitude: ", "8", VT::DOUBLE},
    {"Lat", "Latitude: ", "49", VT::DOUBLE},
    {"Name", "Name: ", "Mark", VT::STRING},
    {"Rem", "Remarks: ", "-", VT::STRING},
};
}  // namespace

ElementForm MarkElement::settingsForm() {
    return makeElementForm(kMarkFormRows);
}
