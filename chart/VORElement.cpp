#include "chart/VORElement.h"

#include <climits>

#include "chart/ElementForm.h"
#include "chart/ElementText.h"
#include "chart/RecordReader.h"
#include "common/IniFile.h"
#include "common/mathUtils.h"

const std::wstring VORElement::vorTypeNames[4] = {L"VOR", L"VORTAC", L"VORDME", L"TACAN"};

namespace {
const char* kindWord(int32_t kind) {
    switch (kind) {
        case VORElement::VORTAC:
            return "VORTAC";
        case VORElement::VORDME:
            return "VORDME";
        case VORElement::TACAN:
            return "TACAN";
        default:
            return "VOR";
    }
}

// Both stations' services: a TACAN with any VOR is a VORTAC. Kinds outside the four count as VOR.
VORElement::VORType mergedKind(int32_t own, int32_t other) {
    auto known = [](int32_t k) { return k >= VORElement::VOR && k <= VORElement::TACAN ? k : VORElement::VOR; };
    own = known(own);
    other = known(other);
    if (own == VORElement::VORTAC || other == VORElement::VORTAC) return VORElement::VORTAC;
    if (own == VORElement::TACAN && other == VORElement::TACAN) return VORElement::TACAN;
    if (own == VORElement::TACAN || other == VORElement::TACAN) return VORElement::VORTAC;
    if (own == VORElement::VORDME || other == VORElement::VORDME) return VORElement::VORDME;
    return VORElement::VOR;
}

void joinText(std::string& own, const std::string& other) {
    if (own != other) own += " " + other;
}
}  // namespace

void VORElement::merge(IChartElement* other) {
    if (other == nullptr || other->getType() != IChartElement::VOR) return;
    auto* o = static_cast<VORElement*>(other);
    if (frequency.mhz == 0 || frequency.khz == -1) frequency = o->frequency;
    joinText(remarks, o->remarks);
    if (name.empty() || name == "unnamed") name = o->name;
    joinText(fss, o->fss);
    if (tacanChannel.empty()) tacanChannel = o->tacanChannel;
    if (highAltUsage == 0) highAltUsage = o->highAltUsage;
    if (lowAltUsage == 0) lowAltUsage = o->lowAltUsage;
    if (usedByAirways == 0) usedByAirways = o->usedByAirways;
    if (magneticVariation < -1000.0f) magneticVariation = o->magneticVariation;
    vorType = mergedKind(vorType, o->vorType);
}

bool VORElement::equals(IChartElement* other) {
    if (other == nullptr || other->getType() != IChartElement::VOR) return false;
    auto* o = static_cast<VORElement*>(other);
    return calcDistance2(position, o->position) < 3000.0 && identifier == o->identifier;
}

void VORElement::write(std::ofstream& out) {
    record::put<int32_t>(out, IChartElement::VOR);
    record::put<double>(out, position.latitude);
    record::put<double>(out, position.longitude);
    record::put<int32_t>(out, frequency.mhz);
    record::put<int32_t>(out, frequency.khz);
    record::putString(out, identifier);
    record::putString(out, name);
    record::putString(out, fss);
    record::putString(out, remarks);
    record::put<int32_t>(out, vorType);
    record::putString(out, tacanChannel);
    record::put<uint8_t>(out, highAltUsage);
    record::put<uint8_t>(out, lowAltUsage);
    record::put<uint8_t>(out, usedByAirways);
    record::put<float>(out, magneticVariation);
}

void VORElement::readFromBuffer(char* buffer, unsigned int& offset) {
    readRecord(buffer, offset, UINT_MAX);
}

bool VORElement::readRecord(const char* buffer, unsigned int& offset, unsigned int size) {
    RecordReader r(buffer, size, offset);
    position.latitude = r.f64();
    position.longitude = r.f64();
    frequency.mhz = r.i32();
    frequency.khz = r.i32();
    identifier = r.str();
    name = r.str();
    fss = r.str();
    remarks = r.str();
    vorType = static_cast<VORType>(r.i32());
    tacanChannel = r.str();
    highAltUsage = r.u8();
    lowAltUsage = r.u8();
    usedByAirways = r.u8();
    magneticVariation = r.f32();
    return r.ok();
}

void VORElement::setFromIni(IniFile* ini) {
    auto text = [ini](const char* key) -> const std::string& { return ini->get("", key); };
    auto flag = [&](const char* key) -> uint8_t { return elementtext::parseInt(text(key)) != 0 ? 1 : 0; };
    position.longitude = elementtext::parseDouble(text("Long"));
    position.latitude = elementtext::parseDouble(text("Lat"));
    frequency.mhz = elementtext::parseInt(text("MHZ"));
    frequency.khz = elementtext::parseInt(text("KHZ"));
    identifier = text("Ident");
    name = text("Name");
    fss = text("FSS");
    remarks = text("Rem");
    tacanChannel = text("Tacan");
    const std::string& kind = text("VORType");
    vorType = kind == "VORTAC" ? VORTAC : kind == "VORDME" ? VORDME : kind == "TACAN" ? TACAN : VOR;
    highAltUsage = flag("highAltUsage");
    lowAltUsage = flag("lowAltUsage");
    usedByAirways = flag("usedByAirways");
    magneticVariation = elementtext::parseFloat(text("magneticVariation"));
}

void VORElement::writeToIni(IniFile* ini) {
    ini->set("", "Long", elementtext::numberText(position.longitude));
    ini->set("", "Lat", elementtext::numberText(position.latitude));
    ini->set("", "MHZ", std::to_string(frequency.mhz));
    ini->set("", "KHZ", std::to_string(frequency.khz));
    ini->set("", "Ident", identifier);
    ini->set("", "Name", name);
    ini->set("", "FSS", fss);
    ini->set("", "Rem", remarks);
    ini->set("", "Tacan", tacanChannel);
    ini->set("", "VORType", kindWord(vorType));
    ini->set("", "highAltUsage", std::to_string(highAltUsage));
    ini->set("", "lowAltUsage", std::to_string(lowAltUsage));
    ini->set("", "usedByAirways", std::to_string(usedByAirways));
    ini->set("", "magneticVariation", elementtext::numberText(magneticVariation));
    ini->set("", "Type", "VOR");
}

void VORElement::setDefaults() {
    position = ChartPosition();
    frequency = Frequency();
    identifier = "0000";
    name = "unnamed";
    fss.clear();
    remarks.clear();
    vorType = VOR;
    tacanChannel.clear();
    highAltUsage = lowAltUsage = usedByAirways = 0;
    magneticVariation = -2000.0f;
}

std::string VORElement::createDescriptionString() {
    IniFile ini;
    writeToIni(&ini);
    return elementtext::iniText(ini);
}

std::string VORElement::getIndicatedLabel(bool detailed, units::UnitConverter* /*converter*/) {
    if (!detailed) return identifier;
    return identifier + " - " + name + " - " + kindWord(vorType);
}

std::map<std::string, std::vector<Frequency>> VORElement::getNavFrequencies() {
    std::map<std::string, std::vector<Frequency>> result;
    if (vorType == VOR || vorType == VORTAC || vorType == VORDME) result["VOR"] = {frequency};
    if (vorType == VORTAC || vorType == TACAN) result["TACAN: " + tacanChannel] = {Frequency()};
    return result;
}

std::string VORElement::createAML(units::UnitConverter* /*converter*/, const std::string& headingAttributes) {
    std::string aml;
    if (remarks.empty() && fss.empty() && tacanChannel.empty()) aml += "<text>No description available.</text>";
    if (!tacanChannel.empty()) aml += "<text>Tacan channel: " + tacanChannel + "</text>";
    if (!fss.empty())
        aml += "<text" + headingAttributes + ">FSS:</text><text>" + elementtext::remarksToLines(fss) + "</text>";
    aml += "<empty space=\"0.1\" />";
    if (!remarks.empty())
        aml += "<text" + headingAttributes + ">Remarks:</text><text>" + elementtext::remarksToLines(remarks) + "</text>";
    return aml;
}

void VORElement::writeStaticData(char* out) {
    out[0] = static_cast<char>(IChartElement::VOR & 0x3F);
    out[1] = static_cast<char>((highAltUsage ? 1 : 0) | (lowAltUsage ? 2 : 0) | (usedByAirways ? 4 : 0));
    out[2] = 0;
}

namespace {
using VT = CommonIniEditor::ValueType;
const ElementFormField kVorFormRows[] = {
    {"Type", "Type: ", "VOR", VT::NOT_EDITABLE},
    {"Long", "Longitude: ", "8", VT::DOUBLE},
    {"Lat", "Latitude: ", "49", VT::DOUBLE},
    {"MHZ", "Frequency (Megahertz): ", "0", VT::INT},
    {"KHZ", "Frequency (Kilohertz): ", "0", VT::INT},
    {"Ident", "Identifier: ", "XXX", VT::STRING},
    {"Name", "Name: ", "VOR", VT::STRING},
    {"FSS", "Flight Service Stations: ", "-", VT::STRING},
    {"Rem", "Remarks: ", "-", VT::STRING},
    {"Tacan", "Tacan channel: ", "", VT::STRING},
    {"VORType", "VOR-Type: ", "VORTAC;VOR;VORDME;TACAN", VT::ONE_OF},
    {"highAltUsage", "Used for high ifr", "0", VT::BOOLEAN},
    {"lowAltUsage", "Used for low ifr", "0", VT::BOOLEAN},
    {"usedByAirways", "Used by airways", "0", VT::BOOLEAN},
    {"magneticVariation", "Magnetic Variation [\xC2\xB0]:", "0", VT::DOUBLE},
};
}  // namespace

ElementForm VORElement::settingsForm() {
    return makeElementForm(kVorFormRows);
}
