#include "chart/AirspaceElement.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <unordered_map>

#include "chart/ElementForm.h"
#include "chart/ElementText.h"
#include "chart/RecordReader.h"
#include "chart/RemarkExtensions.h"
#include "common/IniFile.h"
#include "common/TextHelpers.h"
#include "common/UnitConverter.h"
#include "common/utf8.h"
#include "common/mathUtils.h"
#include "core/Logger.h"

const std::string AirspaceElement::staticAirspaceClassNames[15] = {
    "", "AMA", "PROTECT", "FIR", "O", "DO", "OTHER", "UIR", "E", "G", "CTA", "TP", "RAS", "TRA", "TSA"};

namespace {

const std::string refLabels[3] = {"AGL", "MSL", "FL"};

// A user-made outline larger than this is a broken file, not an airspace.
constexpr long kMaxIniVertices = 1000000;

struct ClassDescription {
    const char* airspaceClass;
    const char* text;
};
const ClassDescription kClassDescriptions[] = {
    {"NAS", "National Airspace System"},
    {"FIR",
     "Flight information region. Airspace of defined dimensions within which flight information service and alerting "
     "service are provided."},
    {"UIR",
     "Upper flight information region. An upper airspace of defined dimensions within which flight information service "
     "and alerting service are provided."},
    {"CTA", "Control area. A controlled airspace extending upwards from a specified limit above the earth."},
    {"OCA", "Oceanic control area. A Control Area extending upwards in the upper airspace."},
    {"UTA", "Upper control area. A Control Area extending upwards in the upper airspace."},
    {"TMA",
     "Terminal control area. Control area normally established at the confluence of ATS routes in the vicinity of one "
     "or more major aerodromes."},
    {"CTR",
     "Control zone. A controlled airspace extending upwards from the surface of the earth to a specified upper limit"},
    {"OTA", "Oceanic transition area."},
    {"SECTOR",
     "Control sector. A subdivision of a designated control area within which responsibility is assigned to one "
     "controller or to a small group of controllers."},
    {"TSA",
     "Temporary segregated area (FUA). Airspace of pre-defined dimensions within which activities require the "
     "reservation of airspace for the exclusive use of specific users during a predetermined period of "
     "time.</text><text>(NATO) An area in which there are special restrictive measures employed to prevent or minimize "
     "interference between friendly forces.</text><text>An area under military jurisdiction in which special security "
     "measures are employed to prevent unauthorized entry."},
    {"CBA",
     "Cross border area (FUA). Airspace of defined dimensions, above the land areas or territorial waters of more than "
     "one state."},
    {"RCA",
     "Reduced co-ordination area (FUA). Portion of airspace of defined dimensions within which general aviation "
     "traffic is permitted ,,off-route'' without requiring general aviation traffic controllers to initiate "
     "co-ordination with OAT controllers."},
    {"RAS", "Regulated airspace (not otherwise covered)."},
    {"AWY", "Airway (corridor). A control area or portion thereof established in the form of a corridor."},
    {"MTR",
     "Military Training Route buffer. A control area or portion thereof, established in the form of a corridor around "
     "a military training route in order to protect it from other traffic."},
    {"PA",
     "Prohibited area. Airspace of defined dimensions, above the land areas or territorial waters of a State, within "
     "which the flight of aircraft is prohibited."},
    {"RA",
     "Restricted area. Airspace of defined dimensions, above the land areas or territorial waters of a State, within "
     "which the flight of aircraft is restricted in accordance with certain specified conditions."},
    {"DA",
     "Danger area. Airspace of defined dimensions within which activities dangerous to the flight of aircraft may "
     "exist at specified times."},
    {"ADIZ",
     "Air Defence Identification Zone. Special designated airspace of defined dimensions within which aircraft are "
     "required to comply with special identification and/or reporting procedures additional to those related to the "
     "provision of air traffic services (ATS)."},
    {"NO_FIR", "Airspace for which not even an FIR is defined."},
    {"POLITICAL", "Political/administrative area."},
    {"TRA",
     "Temporary reserved area (FUA). Airspace of pre-defined dimensions within which activities require the "
     "reservation of airspace during a predetermined period of time."},
    {"AA",
     "Alert area. Airspace which may contain a high volume of pilot training activities or unusual type of aerial "
     "activity, neither of which is hazardous to aircraft."},
    {"WA",
     "Warning area. A non-regulatory airspace of defined dimensions designated over international waters that contains "
     "activity which may be hazardous to aircraft not participating in the activity. The purpose of such warning areas "
     "is to warn non participating pilots of the potential danger."},
    {"PROTECT", "Airspace protected from specific air traffic."},
    {"AMA",
     "Minimum altitude area. The lowest altitude to be used under instrument meteorological conditions (IMC) which "
     "will provide a minimum vertical clearance of 300 m (1 000 ft) or in designated mountainous terrain 600 m (2 000 "
     "ft) above all obstacles located in the area specified."},
    {"ASR",
     "Altimeter setting region. Airspace of defined dimensions within which standardized altimeter setting procedures "
     "apply."},
    {"ADV", "Advisory Area. An area of defined dimensions within which air traffic advisory service is available."},
    {"UADV",
     "Upper Advisory Area. An area of defined dimensions in upper airspace within which air traffic advisory service "
     "is available."},
    {"ATZ",
     "Airport Traffic Zone. Airspace of defined dimensions established around an airport for the protection of airport "
     "traffic."},
    {"HTZ",
     "Helicopter traffic zone. Airspace of defined dimensions usually established around an heliport for the "
     "protection of heliport traffic."},
    {"MOA",
     "A military operations area (MOA) is airspace established outside Class A airspace to separate or segregate "
     "certain nonhazardous military activities from IFR traffic and to identify for VFR traffic where these activities "
     "are conducted."},
    {"NSA",
     "A National Security Area is a designated airspace through which flight is discouraged for reasons of national "
     "security. NSAs can be temporarily converted into restricted airspace by NOTAMs."},
};

const char* const kSafeUsageLine =
    "<text>Please check the applicable laws and official publications to get detailed informations for a safe and "
    "lawful airspace usage.</text>";

// A limit in feet as the whole number shown in the display unit of altitudes; feet when no
// converter (or no valid unit) is given.
long long displayAltitude(int32_t feet, units::UnitConverter* converter) {
    double factor = 1.0;
    if (converter != nullptr && converter->defaultUnits[units::ALTITUDE] < 5)
        factor = units::UnitConverter::lengthFactors[converter->defaultUnits[units::ALTITUDE]][1];
    return std::llround(static_cast<double>(feet) * factor);
}

// strtol semantics (leading number, 0 without one), clamped to the range of the field.
long clampedInt(const std::string& text, long low, long high) {
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v < low) v = low;
    if (v > high) v = high;
    return v;
}

}  // namespace

void AirspaceElement::write(std::ofstream& out) {
    record::put<int32_t>(out, AIRSPACE);
    record::put<uint8_t>(out, excludes ? 1 : 0);
    record::put<uint8_t>(out, topReference);
    record::put<uint8_t>(out, bottomReference);
    record::put<int32_t>(out, top);
    record::put<int32_t>(out, bottom);
    record::putString(out, airspaceClass);
    record::putString(out, name);
    record::putString(out, remarks);
    record::put<int32_t>(out, static_cast<int32_t>(vertices.size()));
    for (const ChartPosition& v : vertices) {
        record::put<double>(out, v.longitude);
        record::put<double>(out, v.latitude);
    }
}

void AirspaceElement::readFromBuffer(char* buffer, unsigned int& offset) {
    readRecord(buffer, offset, UINT_MAX);
}

bool AirspaceElement::readRecord(const char* buffer, unsigned int& offset, unsigned int size) {
    RecordReader r(buffer, size, offset);
    excludes = r.u8() != 0;
    topReference = static_cast<AltitudeReference>(r.u8());
    bottomReference = static_cast<AltitudeReference>(r.u8());
    top = r.i32();
    bottom = r.i32();
    airspaceClass = r.str();
    name = r.str();
    remarks = r.str();
    const uint32_t n = r.count(16);
    if (!r.ok()) return false;
    vertices.resize(n);
    for (ChartPosition& v : vertices) {
        v.longitude = r.f64();
        v.latitude = r.f64();
    }
    recalculateBoundingBox();
    return r.ok();
}

void AirspaceElement::recalculateBoundingBox() {
    bbAvail = calculateBoundingBox(bbNorthWest, bbSouthEast, bbArea, vertices);
}

void AirspaceElement::setDefaults() {
    excludes = false;
    topReference = bottomReference = MSL;
    top = bottom = 0;
    airspaceClass.clear();
    name.clear();
    remarks.clear();
    bbAvail = false;
    bbArea = 0.0;
}

const std::string& AirspaceElement::getLabelForAltitudeReference(AltitudeReference reference) {
    static const std::string none;
    return reference <= FL ? refLabels[reference] : none;
}

std::string AirspaceElement::createLimitLabel(int32_t feet, AltitudeReference reference, bool lower,
                                              units::UnitConverter* converter) {
    if (feet == -999999) return lower ? "GND" : "UNL";
    if (feet == 0 && (lower || reference == AGL)) return "GND";
    // A flight level is hundreds of feet on the standard setting, whatever unit altitudes are shown in.
    if (reference == FL) return "FL " + std::to_string(std::lround(static_cast<double>(feet) / 100.0));
    std::string unit = "ft";
    if (converter != nullptr && converter->defaultUnits[units::ALTITUDE] < 5)
        unit = convertWStringToUtf8String(converter->getDefaultUnitLabel(units::ALTITUDE));
    std::string text = std::to_string(displayAltitude(feet, converter)) + " " + unit;
    const std::string& referenceLabel = getLabelForAltitudeReference(reference);
    if (!referenceLabel.empty()) text += " " + referenceLabel;
    return text;
}

std::string AirspaceElement::createAltitudeLabel(units::UnitConverter* converter) const {
    return "[" + createLimitLabel(bottom, bottomReference, true, converter) + " - " +
           createLimitLabel(top, topReference, false, converter) + "]";
}

std::string AirspaceElement::getIndicatedLabel(bool detailed, units::UnitConverter* converter) {
    if (airspaceClass == "TP") {
        if (!detailed) return "TP";
        std::string label = "Traffic Pattern";
        if (top != 0) label += "\n" + createLimitLabel(top, topReference, false, converter);
        return label;
    }
    if (!detailed) return "Class " + airspaceClass;
    std::string label = excludes ? "EXCLUDED from " : "";
    label += airspaceClass + "\n" + createAltitudeLabel(converter);
    if (!name.empty()) label += "\n" + name;
    return label;
}

std::string AirspaceElement::createAML(units::UnitConverter* converter, const std::string& headingAttributes) {
    const bool trafficPattern = airspaceClass == "TP";
    std::string aml;
    if (trafficPattern) {
        aml = "<text>Traffic Pattern";
        if (top != 0) aml += ": " + createLimitLabel(top, topReference, false, converter);
        aml += "</text>";
    } else {
        aml = "<text>Airspace " +
              replaceString<std::string>(getIndicatedLabel(true, converter), "\n", "</text><text>") + "</text>";
    }

    std::string text;
    std::unordered_map<std::string, std::string> extensions;
    parseRemarksExtension(remarks, &text, &extensions);
    if (!text.empty())
        aml += "<text" + headingAttributes + ">Remarks:</text><text>" + elementtext::remarksToLines(text) + "</text>";
    auto value = [&extensions](const char* key) -> std::string {
        auto found = extensions.find(key);
        return found == extensions.end() ? std::string() : found->second;
    };
    if (!value("t").empty()) aml += "<text>Transponder Code: " + value("t") + "</text>";
    if (!value("m").empty()) aml += "<text>Monitor Frequency: " + value("m") + "</text>";
    if (!value("fr").empty()) {
        if (!value("fn").empty())
            aml += "<text>" + value("fn") + ": " + value("fr") + "</text>";
        else
            aml += "<text>Frequency: " + value("fr") + "</text>";
    }

    if (!trafficPattern) {
        std::string description = "Class " + airspaceClass + " airspace:";
        for (const ClassDescription& d : kClassDescriptions)
            if (airspaceClass == d.airspaceClass) {
                description = d.text;
                break;
            }
        aml += "<text" + headingAttributes + ">Class/Type description:</text><text>" + description + "</text>";
        aml += kSafeUsageLine;
    }
    return aml;
}

std::string AirspaceElement::createDescriptionString() {
    IniFile ini;
    writeToIni(&ini);
    std::ostringstream s;
    s << "Ini: " << elementtext::iniText(ini) << "\nClass: " << airspaceClass << "\nName: " << name
      << "\nRemarks: " << remarks << "\nTop: " << top << getLabelForAltitudeReference(topReference)
      << "\nBottom: " << bottom << getLabelForAltitudeReference(bottomReference) << "\n#Vertices: " << vertices.size()
      << "\n";
    return s.str();
}

void AirspaceElement::print() {
    IniFile ini;
    writeToIni(&ini);
    for (size_t i = 0; i < vertices.size(); ++i) ini.removeSection(std::to_string(i));
    ini.print();
    std::cout << "bbAvail: " << (bbAvail ? 1 : 0) << " bbArea: " << bbArea << "\n";
}

void AirspaceElement::writeToIni(IniFile* ini) {
    ini->set("", "excludes", excludes ? "1" : "0");
    ini->set("", "mslReferenceTop", std::to_string(static_cast<unsigned>(topReference)));
    ini->set("", "mslReferenceBottom", std::to_string(static_cast<unsigned>(bottomReference)));
    ini->set("", "Top", std::to_string(top));
    ini->set("", "Bot", std::to_string(bottom));
    ini->set("", "Class", airspaceClass);
    ini->set("", "name", name);
    ini->set("", "Rem", remarks);
    ini->set("", "VCount", std::to_string(vertices.size()));
    for (size_t i = 0; i < vertices.size(); ++i) {
        const std::string section = std::to_string(i);
        ini->set(section, "Lat", elementtext::numberText(vertices[i].latitude));
        ini->set(section, "Long", elementtext::numberText(vertices[i].longitude));
    }
    ini->set("", "Type", "AIRSPACE");
}

void AirspaceElement::setFromIni(IniFile* ini) {
    excludes = clampedInt(ini->get("", "excludes"), LONG_MIN, LONG_MAX) != 0;
    topReference = static_cast<AltitudeReference>(clampedInt(ini->get("", "mslReferenceTop"), 0, 255));
    bottomReference = static_cast<AltitudeReference>(clampedInt(ini->get("", "mslReferenceBottom"), 0, 255));
    top = static_cast<int32_t>(clampedInt(ini->get("", "Top"), INT32_MIN, INT32_MAX));
    bottom = static_cast<int32_t>(clampedInt(ini->get("", "Bot"), INT32_MIN, INT32_MAX));
    airspaceClass = ini->get("", "Class");
    name = ini->get("", "name");
    remarks = ini->get("", "Rem");
    long count = clampedInt(ini->get("", "VCount"), 0, LONG_MAX);
    if (count > kMaxIniVertices) {
        logLine("Airspace form with " + std::to_string(count) + " vertices read as one without vertices.");
        count = 0;
    }
    vertices.assign(static_cast<size_t>(count), ChartPosition());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const std::string section = std::to_string(i);
        vertices[i].latitude = elementtext::parseDouble(ini->get(section, "Lat"));
        vertices[i].longitude = elementtext::parseDouble(ini->get(section, "Long"));
    }
    recalculateBoundingBox();
}

void AirspaceElement::writeStaticData(char* out) {
    out[0] = out[1] = out[2] = 0;
    out[0] = static_cast<char>(AIRSPACE & 0x3F);
    const unsigned short code = encode12BitAltitude(static_cast<double>(bottom) * 0.3048);
    unsigned classIndex = 0;
    for (unsigned i = 0; i < 15; ++i)
        if (airspaceClass == staticAirspaceClassNames[i]) {
            classIndex = i;
            break;
        }
    const unsigned value = (classIndex << 12) | (code & 0xFFFu);
    out[1] = static_cast<char>(value & 0xFF);
    out[2] = static_cast<char>((value >> 8) & 0xFF);
}

unsigned short encode12BitAltitude(double metres) {
    if (!(metres >= -500.0)) return 0;  // below the range, or not a number
    if (metres > 9000.0) return 4095;
    return static_cast<unsigned short>(std::round((metres + 500.0) / 9500.0 * 4095.0));
}

double decode12BitAltitude(unsigned short code) {
    return static_cast<double>(code & 0xFFF) / 4095.0 * 9500.0 - 500.0;
}

int readStaticAirspaceClass(char* staticData) {
    const unsigned value = static_cast<unsigned char>(staticData[1]) | (static_cast<unsigned char>(staticData[2]) << 8);
    const int index = static_cast<int>(value >> 12);
    return index < 15 ? index : 0;
}

std::string extractRASLocalType(const std::string& name) {
    const long n = static_cast<long>(name.size());
    if (n < 2) return std::string();
    const long last = n - 20 > 0 ? n - 20 : 0;
    for (long i = n - 2; i >= last; --i)
        if (name[static_cast<size_t>(i)] == ' ') return name.substr(static_cast<size_t>(i) + 1);
    return std::string();
}

namespace {
using VT = CommonIniEditor::ValueType;
const ElementFormField kAirspaceFormRows[] = {
    {"Type", "Type: ", "AIRSPACE", VT::NOT_EDITABLE},
    {"Top", "Top (MSL): ", "0", VT::INT},
    {"Bot", "Bottom (MSL): ", "0", VT::INT},
    {"Class", "Class: ", "D", VT::STRING},
    {"Rem", "Remarks: ", "-", VT::STRING},
    {"VCount", "#Vertices: ", "4", VT::INT},
};
// One vertex section, named by the vertex index in decimal. "Arc" stays in the file; the element
// reads only the position.
const ElementFormField kVertexRows[] = {
    {"Long", "Longitude: ", "8.5", VT::DOUBLE},
    {"Lat", "Latitude: ", "49.5", VT::DOUBLE},
    {"Arc", "Create Arc with next two vertices", "0", VT::BOOLEAN},
};
}  // namespace

ElementForm AirspaceElement::settingsForm() {
    return makeElementForm(kAirspaceFormRows);
}

ElementForm AirspaceElement::vertexForm() {
    return makeElementForm(kVertexRows);
}
