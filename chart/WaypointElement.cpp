#include "chart/WaypointElement.h"

#include <climits>

#include "chart/ElementForm.h"
#include "chart/ElementText.h"
#include "chart/RecordReader.h"
#include "common/IniFile.h"
#include "common/mathUtils.h"

void WaypointElement::merge(IChartElement* other) {
    if (other == nullptr || other->getType() != WAYPOINT) return;
    auto* o = static_cast<WaypointElement*>(other);
    if (!o->remarks.empty()) {
        if (remarks.empty())
            remarks = o->remarks;
        else if (remarks != o->remarks)
            remarks += "\n" + o->remarks;
    }
    uint8_t* own[] = {&highAltUsage, &lowAltUsage, &usedByAirways, &isPublic, &isReportingPoint};
    const uint8_t theirs[] = {o->highAltUsage, o->lowAltUsage, o->usedByAirways, o->isPublic, o->isReportingPoint};
    for (int i = 0; i < 5; ++i)
        if (*own[i] == 0) *own[i] = theirs[i];
}

bool WaypointElement::equals(IChartElement* other) {
    if (other == nullptr || other->getType() != WAYPOINT) return false;
    auto* o = static_cast<WaypointElement*>(other);
    return calcDistance2(position, o->position) < 3000.0 && identifier == o->identifier;
}

void WaypointElement::write(std::ofstream& out) {
    record::put<int32_t>(out, WAYPOINT);
    record::put<double>(out, position.latitude);
    record::put<double>(out, position.longitude);
    record::putString(out, identifier);
    record::putString(out, remarks);
    for (uint8_t b : {highAltUsage, lowAltUsage, usedByAirways, isPublic, isReportingPoint}) record::put<uint8_t>(out, b);
}

void WaypointElement::readFromBuffer(char* buffer, unsigned int& offset) {
    readRecord(buffer, offset, UINT_MAX);
}

bool WaypointElement::readRecord(const char* buffer, unsigned int& offset, unsigned int size) {
    RecordReader r(buffer, size, offset);
    position.latitude = r.f64();
    position.longitude = r.f64();
    identifier = r.str();
    remarks = r.str();
    highAltUsage = r.u8();
    lowAltUsage = r.u8();
    usedByAirways = r.u8();
    isPublic = r.u8();
    isReportingPoint = r.u8();
    return r.ok();
}

void WaypointElement::setFromIni(IniFile* ini) {
    auto flag = [ini](const char* key) -> uint8_t { return elementtext::parseInt(ini->get("", key)) != 0 ? 1 : 0; };
    position.longitude = elementtext::parseDouble(ini->get("", "Long"));
    position.latitude = elementtext::parseDouble(ini->get("", "Lat"));
    identifier = ini->get("", "Ident");
    remarks = ini->get("", "Rem");
    highAltUsage = flag("highAltUsage");
    lowAltUsage = flag("lowAltUsage");
    usedByAirways = flag("usedByAirways");
    isPublic = flag("pub");
    isReportingPoint = flag("rp");
}

void WaypointElement::writeToIni(IniFile* ini) {
    ini->set("", "Long", elementtext::numberText(position.longitude));
    ini->set("", "Lat", elementtext::numberText(position.latitude));
    ini->set("", "Ident", identifier);
    ini->set("", "Rem", remarks);
    ini->set("", "highAltUsage", std::to_string(highAltUsage));
    ini->set("", "lowAltUsage", std::to_string(lowAltUsage));
    ini->set("", "usedByAirways", std::to_string(usedByAirways));
    ini->set("", "pub", std::to_string(isPublic));
    ini->set("", "rp", std::to_string(isReportingPoint));
    ini->set("", "Type", "WAYPOINT");
}

void WaypointElement::setDefaults() {
    position = ChartPosition();
    identifier = "0000";
    remarks.clear();
    highAltUsage = lowAltUsage = usedByAirways = isReportingPoint = 0;
    isPublic = 1;
}

std::string WaypointElement::createDescriptionString() {
    IniFile ini;
    writeToIni(&ini);
    return elementtext::iniText(ini);
}

std::string WaypointElement::getIndicatedLabel(bool detailed, units::UnitConverter* /*converter*/) {
    if (!detailed) return identifier;
    return isPublic ? identifier + " - Waypoint" : std::string("Waypoint (non public)");
}

std::string WaypointElement::createAML(units::UnitConverter* /*converter*/, const std::string& headingAttributes) {
    if (remarks.empty()) return "<text>No description available.</text>";
    return "<text" + headingAttributes + ">Remarks:</text><text>" + elementtext::remarksToLines(remarks) + "</text>";
}

void WaypointElement::writeStaticData(char* out) {
    out[0] = static_cast<char>(WAYPOINT & 0x3F);
    out[1] = static_cast<char>((highAltUsage ? 1 : 0) | (lowAltUsage ? 2 : 0) | (usedByAirways ? 4 : 0) |
                               (isPublic ? 8 : 0) | (isReportingPoint ? 16 : 0));
    out[2] = 0;
}

namespace {
using VT = CommonIniEditor::ValueType;
const ElementFormField kWaypointFormRows[] = {
    {"Type", "Type: ", "WAYPOINT", VT::NOT_EDITABLE},
    {"Long", "Longitude: ", "8", VT::DOUBLE},
    {"Lat", "Latitude: ", "49", VT::DOUBLE},
    {"Ident", "Identifier: ", "XXX", VT::STRING},
    {"Rem", "Remarks: ", "-", VT::STRING},
    {"highAltUsage", "Used for high ifr", "0", VT::BOOLEAN},
    {"lowAltUsage", "Used for low ifr", "0", VT::BOOLEAN},
    {"usedByAirways", "Used by airways", "0", VT::BOOLEAN},
    {"pub", "Public", "1", VT::BOOLEAN},
    {"rp", "Reporting Point", "0", VT::BOOLEAN},
};
}  // namespace

ElementForm WaypointElement::settingsForm() {
    return makeElementForm(kWaypointFormRows);
}
