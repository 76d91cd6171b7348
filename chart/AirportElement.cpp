/*
 * Converts an airport between its fields and a binary record or settings-file sections, decides
 * whether two airports are the same one and merges them, and produces the label, search names and
 * details markup shown for it. Both ways of loading replace the runway list and end in
 * rebuildSketch, because the sketch points into that list. Search names are built lazily: changes
 * set a dirty flag, and the next query for a name or the name count rebuilds them. The key tables
 * at the end describe the editor forms and use the same keys as the settings-file code.
 */
#include "chart/AirportElement.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "chart/AirportSketch.h"
#include "chart/ElementForm.h"
#include "chart/ElementText.h"
#include "chart/RecordReader.h"
#include "chart/RemarkExtensions.h"
#include "chart/RunwayEnds.h"
#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "common/TextHelpers.h"
#include "common/UnitConverter.h"
#include "common/mathUtils.h"
#include "common/utf8.h"
#include "core/Logger.h"

namespace {

// Paired by index with the flag arrays in setFromIni and writeToIni, so a key can move only
// together with its flag in both.
const char* const flagKeys[6] = {"Clsd", "Heli", "Prv", "Gldr", "Towered", "Military"};

// Smallest frequency group: an empty name and a count of 0.
constexpr unsigned minGroupSize = 8;
// A stored frequency is two 32-bit integers, mhz then khz; this size has to follow write() if that
// layout changes.
constexpr unsigned frequencySize = 8;

// The record keeps accuracy in one byte, so values outside it are clamped instead of wrapping: 300
// is stored as 255, where a bare cast would give 44, and -1 is stored as 0.
uint8_t accuracyByte(int32_t accuracy) {
    return static_cast<uint8_t>(accuracy < 0 ? 0 : (accuracy > 255 ? 255 : accuracy));
}

// Compares the stored pair without carrying kilohertz into megahertz: 118 and 1000 differs from
// 119 and 0.
bool sameFrequency(const Frequency& a, const Frequency& b) {
    return a.mhz == b.mhz && a.khz == b.khz;
}

// Designators as the details and frequency labels show them: stored, or from the direction.
std::string endLabel(const Runway& r, bool end0) {
    if (end0) return r.designator0.empty() ? dir2Label(static_cast<float>(r.direction)) : r.designator0;
    // The second end faces the opposite way: a direction of 90 gives 270, while 270 gives 450,
    // which has to be brought back into the circle before it is labelled.
    return r.designator1.empty() ? dir2Label(static_cast<float>(Angle0to360(r.direction + 180.0))) : r.designator1;
}

// Halves go away from zero whatever the current rounding mode: 2.5 gives 3 and -2.5 gives -3.
long roundedHalfAway(double v) {
    return std::lround(v);
}

}  // namespace

AirportElement::AirportElement() {
    setDefaults();
}

// Defaulted here, where AirportSketch is a complete type, which a unique_ptr needs in order to
// delete it.
AirportElement::~AirportElement() = default;

// Has to run after every replacement of the runway list. It also marks the search names stale,
// since the loading methods that end here have changed the identifier, name and remarks as well.
void AirportElement::rebuildSketch() {
    sketch = std::make_unique<AirportSketch>(this);
    insertionNamesDirty = true;
}

// ---- record ----------------------------------------------------------------------------------

void AirportElement::write(std::ofstream& out) {
    // The order of these writes is the record format. readRecord takes the same fields in the same
    // order but begins at the latitude, so its caller must already have consumed this type tag.
    record::put<int32_t>(out, AIRPORT);
    record::put<double>(out, position.latitude);
    record::put<double>(out, position.longitude);
    record::putString(out, remarks);
    record::put<uint32_t>(out, static_cast<uint32_t>(runways.size()));
    for (const Runway& r : runways) r.write(out);
    record::put<int32_t>(out, elevation);
    record::putString(out, identifier);
    record::putString(out, name);
    record::putString(out, fuel);
    record::put<uint32_t>(out, static_cast<uint32_t>(frequencies.size()));
    for (const auto& group : frequencies) {
        record::putString(out, group.first);
        record::put<uint32_t>(out, static_cast<uint32_t>(group.second.size()));
        for (const Frequency& f : group.second) {
            record::put<int32_t>(out, f.mhz);
            record::put<int32_t>(out, f.khz);
        }
    }
    // The six flags take one byte each, in the order of the flags array in readRecord.
    for (uint8_t b : {isClosed, isHeliport, isPrivate, hasGliderActivity, isTowered, isMilitary})
        record::put<uint8_t>(out, b);
    record::put<int32_t>(out, patternAltitude);
    record::put<uint8_t>(out, accuracyByte(accuracy));
}

// No size comes with the buffer, so UINT_MAX stands for no limit and the record must be complete.
void AirportElement::readFromBuffer(char* buffer, unsigned int& offset) {
    readRecord(buffer, offset, UINT_MAX);
}

// Returns false when the reader ran past the record. The fields are then only partly filled, so
// the caller has to discard the element instead of showing it.
bool AirportElement::readRecord(const char* buffer, unsigned int& offset, unsigned int size) {
    RecordReader r(buffer, size, offset);
    position.latitude = r.f64();
    position.longitude = r.f64();
    remarks = r.str();
    runways.assign(r.count(Runway::minRecordSize), Runway());
    for (Runway& runway : runways) {
        // The list already has its full length here; after a failure the remaining runways keep
        // their default values.
        if (!r.ok()) break;
        runway.read(r);
    }
    elevation = r.i32();
    identifier = r.str();
    name = r.str();
    fuel = r.str();
    frequencies.clear();
    const uint32_t groups = r.count(minGroupSize);
    for (uint32_t g = 0; g < groups && r.ok(); ++g) {
        const std::string group = r.str();
        const uint32_t n = r.count(frequencySize);
        for (uint32_t j = 0; j < n && r.ok(); ++j) {
            Frequency f;
            f.mhz = r.i32();
            f.khz = r.i32();
            // Checked again after both reads so that a half-read frequency is not kept. The group
            // comes into being with its first push, so a stored group with a count of 0 does not
            // appear after loading.
            if (r.ok()) frequencies[group].push_back(f);
        }
    }
    uint8_t* flags[6] = {&isClosed, &isHeliport, &isPrivate, &hasGliderActivity, &isTowered, &isMilitary};
    for (uint8_t* flag : flags) *flag = r.u8();
    patternAltitude = r.i32();
    accuracy = r.u8();
    // Also after a failed read: the sketch must never point into a replaced runway list.
    rebuildSketch();
    if (!r.ok()) {
        // Static, so a chart with many short records logs the message once per run and not once
        // per airport.
        static bool logged = false;
        if (!logged) {
            logged = true;
            logLine("Airport record shorter than its counts and lengths say; airport dropped");
        }
    }
    return r.ok();
}

// ---- settings file ---------------------------------------------------------------------------

void AirportElement::setFromIni(IniFile* ini) {
    auto get = [ini](const char* key) -> const std::string& { return ini->get("", key); };
    position.longitude = elementtext::parseDouble(get("Long"));
    position.latitude = elementtext::parseDouble(get("Lat"));
    identifier = get("Ident");
    name = get("Name");
    remarks = get("Rem");
    // strtol gives 0 for a missing or non-numeric value, so such text reaches the count check as
    // 0.
    const int runwayCount = airportini::checkedCount(std::strtol(get("RunCnt").c_str(), nullptr, 10), "RunCnt");
    runways.assign(static_cast<size_t>(runwayCount), Runway());
    for (int i = 0; i < runwayCount; ++i) runways[i].setFromIni("Run" + std::to_string(i), ini);
    elevation = airportini::intValue(get("Ele"));
    fuel = get("Fuel");
    frequencies.clear();
    const int groups = airportini::checkedCount(std::strtol(get("FreqCnt").c_str(), nullptr, 10), "FreqCnt");
    for (int i = 0; i < groups; ++i) {
        const std::string section = "Freq" + std::to_string(i);
        const int n = airportini::checkedCount(std::strtol(ini->get(section, "Count").c_str(), nullptr, 10), "Count");
        // Taking the reference creates the group even when its count is 0. Sections that share a
        // Name append to the same group: Freq0 and Freq1 both named TWR become one group, which
        // writeToIni then saves as a single section.
        std::vector<Frequency>& group = frequencies[ini->get(section, "Name")];
        for (int j = 0; j < n; ++j) {
            Frequency f;
            f.mhz = airportini::intValue(ini->get(section, "MHZ" + std::to_string(j)));
            f.khz = airportini::intValue(ini->get(section, "KHZ" + std::to_string(j)));
            group.push_back(f);
        }
    }
    uint8_t* flags[6] = {&isClosed, &isHeliport, &isPrivate, &hasGliderActivity, &isTowered, &isMilitary};
    // Only a number other than 0 sets a flag, and it is stored as 1: "2" gives 1, while "yes"
    // parses as 0 and clears it.
    for (int i = 0; i < 6; ++i) *flags[i] = std::strtol(get(flagKeys[i]).c_str(), nullptr, 10) != 0 ? 1 : 0;
    patternAltitude = airportini::intValue(get("TPAlt"));
    accuracy = airportini::intValue(get("Accuracy"));
    rebuildSketch();
}

void AirportElement::writeToIni(IniFile* ini) {
    // No section of an older version of the airport may survive.
    const int oldRunways = airportini::checkedCount(std::strtol(ini->get("", "RunCnt").c_str(), nullptr, 10), "RunCnt");
    // The old counts have to be read before RunCnt and FreqCnt are overwritten below. With a
    // stored RunCnt of 3 and two runways now, Run0 to Run2 are removed, then Run0 and Run1 are
    // written anew.
    for (int i = 0; i < oldRunways; ++i) ini->removeSection("Run" + std::to_string(i));
    const int oldGroups = airportini::checkedCount(std::strtol(ini->get("", "FreqCnt").c_str(), nullptr, 10), "FreqCnt");
    for (int i = 0; i < oldGroups; ++i) ini->removeSection("Freq" + std::to_string(i));

    ini->set("", "Long", elementtext::numberText(position.longitude));
    ini->set("", "Lat", elementtext::numberText(position.latitude));
    ini->set("", "Ident", identifier);
    ini->set("", "Name", name);
    ini->set("", "Rem", remarks);
    ini->set("", "RunCnt", std::to_string(runways.size()));
    for (size_t i = 0; i < runways.size(); ++i) runways[i].writeToIni("Run" + std::to_string(i), ini);
    ini->set("", "Ele", std::to_string(elevation));
    ini->set("", "Fuel", fuel);
    ini->set("", "FreqCnt", std::to_string(frequencies.size()));
    int index = 0;
    for (const auto& group : frequencies) {
        // Sections are numbered by position in the container, not by name, so a group may move to
        // another number when groups are added.
        const std::string section = "Freq" + std::to_string(index++);
        ini->set(section, "Name", group.first);
        ini->set(section, "Count", std::to_string(group.second.size()));
        for (size_t j = 0; j < group.second.size(); ++j) {
            ini->set(section, "MHZ" + std::to_string(j), std::to_string(group.second[j].mhz));
            ini->set(section, "KHZ" + std::to_string(j), std::to_string(group.second[j].khz));
        }
    }
    const uint8_t flags[6] = {isClosed, isHeliport, isPrivate, hasGliderActivity, isTowered, isMilitary};
    // to_string promotes the byte to int, so the file gets the digit 1 and not the character with
    // code 1.
    for (int i = 0; i < 6; ++i) ini->set("", flagKeys[i], std::to_string(flags[i]));
    ini->set("", "TPAlt", std::to_string(patternAltitude));
    ini->set("", "Type", "AIRPORT");
    ini->set("", "Accuracy", std::to_string(accuracy));
}

// Resets the scalar fields and texts only; runways, frequencies and the sketch stay as they are.
void AirportElement::setDefaults() {
    position = ChartPosition();
    remarks.clear();
    identifier = "0000";
    name = "unnamed";
    fuel.clear();
    elevation = unknownElevation;
    isClosed = isHeliport = isPrivate = hasGliderActivity = isTowered = isMilitary = 0;
    // A negative altitude means unknown: createAML prints the pattern altitude only from 0 up.
    patternAltitude = -1;
    accuracy = 0;
    insertionNamesDirty = true;
}

// Writes into an empty settings file and returns its text, so the description has the same keys
// and sections as a saved airport.
std::string AirportElement::createDescriptionString() {
    IniFile ini;
    writeToIni(&ini);
    return elementtext::iniText(ini);
}

// ---- same airport and merging ----------------------------------------------------------------

bool AirportElement::equals(IChartElement* other) {
    if (other == nullptr || other->getType() != AIRPORT) return false;
    auto* o = static_cast<AirportElement*>(other);
    const double d = calcDistance2(position, o->position);
    // Two heliports are settled here by distance and identifier alone, so their closed flags are
    // not compared. At a distance of 50 they match only with equal identifiers; below 5 they match
    // regardless.
    if (isHeliport && o->isHeliport) return d < 5.0 || (d < 100.0 && identifier == o->identifier);
    if (isClosed != o->isClosed || isHeliport != o->isHeliport) return false;
    // An equal identifier allows a wide gap between the positions. Two empty ones are equal too
    // but prove little, hence the tighter limit.
    if (identifier == o->identifier) return d < (identifier.empty() ? 1500.0 : 9000.0);
    if (d >= 1500.0) return false;
    // The identifiers differ from here on. If this one is empty, an equal name makes up for it up
    // to 1500; otherwise only a distance below 100 makes it the same airport.
    if (identifier.empty() && !name.empty() && name == o->name) return true;
    return d < 100.0;
}

// Fills the gaps of this airport from the other, which is left unchanged. Values already held here
// win, except that a more accurate runway list replaces this one as a whole.
void AirportElement::merge(IChartElement* other) {
    if (other == nullptr || other == this || other->getType() != AIRPORT) return;
    auto* o = static_cast<AirportElement*>(other);
    // Accuracy moves together with the elevation, so that it keeps describing the value it came
    // with.
    if (elevation == unknownElevation && o->elevation != unknownElevation) {
        elevation = o->elevation;
        accuracy = o->accuracy;
    }
    remarks = mergeRemarksWithExtensions(remarks, " ", o->remarks);
    if (name.empty()) name = o->name;
    if (fuel.empty()) fuel = o->fuel;

    if (frequencies.empty()) {
        frequencies = o->frequencies;
    } else {
        for (const auto& group : o->frequencies)
            for (const Frequency& f : group.second) {
                // Looks through all groups, including what this loop has added. A frequency held
                // under TWR is therefore not added again when the other airport lists it under
                // Tower.
                bool held = false;
                for (const auto& own : frequencies)
                    for (const Frequency& g : own.second) held = held || sameFrequency(f, g);
                if (!held) frequencies[group.first].push_back(f);
            }
    }

    bool replaced = false;
    if (runways.empty()) {
        replaced = !o->runways.empty();
        runways = o->runways;
    } else if (!o->runways.empty()) {
        // The other list wins only if its worst runway beats the best one here. Accuracies 2 and 3
        // against 1 and 1 give 2 > 1 and replace the list; 1 and 3 against 1 and 1 give 1 > 1 and
        // keep it. The starting values cap low at 3 and keep high from falling below 0.
        int low = 3, high = 0;
        for (const Runway& r : o->runways) low = std::min(low, r.accuracy);
        for (const Runway& r : runways) high = std::max(high, r.accuracy);
        if (low > high) {
            runways = o->runways;
            replaced = true;
        }
    }
    // The sketch points into the runway list it was built from.
    if (replaced) rebuildSketch();

    // A flag can only be switched on by merging, never off. The closed flag is not in the list, so
    // this airport's own state stands.
    uint8_t* own[] = {&isHeliport, &isPrivate, &hasGliderActivity, &isTowered, &isMilitary};
    const uint8_t theirs[] = {o->isHeliport, o->isPrivate, o->hasGliderActivity, o->isTowered, o->isMilitary};
    for (int i = 0; i < 5; ++i)
        if (*own[i] == 0) *own[i] = theirs[i];
    // Name, remarks and the heliport flag may have changed.
    insertionNamesDirty = true;
}

// ---- labels and names ------------------------------------------------------------------------

std::string AirportElement::getIndicatedLabel(bool detailed, units::UnitConverter* /*converter*/) {
    if (!detailed) return identifier.empty() ? name : identifier;
    const char* kind = isHeliport ? " - Heliport" : " - Airport";
    // With both texts present only a heliport is marked: X1 named Field reads "X1 - Field" for an
    // airport, while X1 without a name reads "X1 - Airport".
    if (!identifier.empty() && !name.empty()) return identifier + " - " + name + (isHeliport ? " - Heliport" : "");
    if (!identifier.empty()) return identifier + kind;
    return name + kind;
}

// Collects the full identifier and name first, then their single words, then two entries from the
// remarks. Duplicates are not filtered out.
void AirportElement::recalculateInsertionNames() {
    insertionNames.clear();
    if (!identifier.empty()) insertionNames.push_back(identifier);
    if (!name.empty()) insertionNames.push_back(name);
    static const char separators[] = "\t #&'()*+,-./:;<=>[\\]_{|}~";
    for (const std::string* text : {&identifier, &name}) {
        std::string word;
        bool sawSeparator = false;
        for (char c : *text) {
            // strchr also finds the terminating null, so the second test keeps a null character
            // inside the text from counting as a separator.
            if (std::strchr(separators, c) != nullptr && c != '\0') {
                // Consecutive separators leave an empty word, which this drops along with single
                // letters. "St. Moritz/A" yields St and Moritz here, and A after the loop, where
                // one letter is enough.
                if (word.size() >= 2) insertionNames.push_back(word);
                word.clear();
                sawSeparator = true;
            } else {
                word += c;
            }
        }
        // Without a separator the last word is the whole text, which is in the list already.
        if (sawSeparator && !word.empty()) insertionNames.push_back(word);
    }
    std::unordered_map<std::string, std::string> ext;
    parseRemarksExtension(remarks, nullptr, &ext);
    for (const char* key : {"i", "g"}) {
        auto it = ext.find(key);
        if (it != ext.end()) insertionNames.push_back(it->second);
    }
    insertionNamesDirty = false;
}

// The count and getTrieInsertionName share one cached list, so indices hold only until the airport
// changes; ask for the count again after a change.
int AirportElement::getTrieInsertionNameCount() {
    if (insertionNamesDirty) recalculateInsertionNames();
    return static_cast<int>(insertionNames.size());
}

std::string AirportElement::getTrieInsertionName(int index) {
    if (insertionNamesDirty) recalculateInsertionNames();
    if (index < 0 || index >= static_cast<int>(insertionNames.size())) return std::string();
    return insertionNames[static_cast<size_t>(index)];
}

// Keys combine the runway end and the approach name, so approaches with the same name at the same
// end share one list.
std::map<std::string, std::vector<Frequency>> AirportElement::getNavFrequencies() {
    std::map<std::string, std::vector<Frequency>> result;
    for (const Runway& r : runways) {
        for (const Approach& a : r.approaches0) result["RWY " + endLabel(r, true) + " " + a.name].push_back(a.frequency);
        for (const Approach& a : r.approaches1) result["RWY " + endLabel(r, false) + " " + a.name].push_back(a.frequency);
    }
    return result;
}

// ---- details ---------------------------------------------------------------------------------

std::string AirportElement::createAML(units::UnitConverter* converter, const std::string& headingAttributes) {
    // Used when the caller passes no converter; static, so it is built once and shared by later
    // calls.
    static const units::UnitConverter aviationUnits(true);
    const units::UnitConverter& units = converter != nullptr ? *converter : aviationUnits;
    const std::string heading = "<text" + headingAttributes + ">";
    std::string out = "<text>";
    if (isPrivate) out += "private ";
    out += isTowered ? "towered " : "uncontrolled (or no known tower) ";
    if (isMilitary) out += "military ";
    if (isClosed) out += "closed ";
    out += isHeliport ? "heliport" : "airport";
    if (hasGliderActivity) out += " (special e.g. glider/ultralight activities)";
    out += "</text>";

    // Accuracy 0, 1 and 2 read Unknown, Low and Medium; from 3 up there is no warning.
    if (accuracy <= 2)
        out += heading + "Warning: " + (accuracy == 1 ? "Low" : accuracy == 0 ? "Unknown" : "Medium") + " accuracy.</text>";

    out += heading + "Elevation: ";
    if (elevation == unknownElevation) {
        out += "-";
    } else {
        // An index out of range falls back to the first unit, as the unit label does.
        const unsigned altitudeUnit = units.defaultUnits[units::ALTITUDE] < 5 ? units.defaultUnits[units::ALTITUDE] : 0;
        out += std::to_string(roundedHalfAway(elevation * units::UnitConverter::lengthFactors[altitudeUnit][1])) + " " +
               convertWStringToUtf8String(units.getDefaultUnitLabel(units::ALTITUDE));
    }
    out += "</text>";

    const unsigned distanceUnit = units.defaultUnits[units::DISTANCE];
    // Distance units 0 and 2 show runway sizes in metres, the others in feet.
    const bool metric = distanceUnit == 0 || distanceUnit == 2;
    auto size = [metric](int32_t feet) -> std::string {
        // A size below 1 counts as not known. A length of 1000 feet gives 305 when metric, from
        // 304.8, and 1000 otherwise.
        if (feet < 1) return "unknown";
        return std::to_string(roundedHalfAway(metric ? feet * 0.3048 : feet));
    };
    auto side = [](int32_t pattern) -> const char* {
        return pattern == 0 ? "right" : pattern == 1 ? "left" : "unknown";
    };
    for (const Runway& r : runways) {
        const std::string d0 =
            r.designator0.empty() ? endLabel(r, true) : replaceString<std::string>(r.designator0, "\"", "'");
        const std::string d1 =
            r.designator1.empty() ? endLabel(r, false) : replaceString<std::string>(r.designator1, "\"", "'");
        out += heading + "RWY: " + d0 + "-" + d1 + "</text>";
        // Whatever matches none of the four named surfaces is shown as water.
        const char* surface = r.surface == Runway::SOLID     ? "solid"
                              : r.surface == Runway::CRACKED ? "cracked"
                              : r.surface == Runway::GRASS   ? "grass"
                              : r.surface == Runway::UNKNOWN ? "unknown surface"
                                                             : "water";
        out += "<text>" + size(r.length) + " x " + size(r.width) + (metric ? " m" : " ft") + " (" + surface + ")" +
               (r.lights ? "</text><text>Lights available" : "</text><text>No known lights available") + "</text>";
        // One known side is enough to print both: patterns 1 and 2 read left and unknown. The
        // altitude belongs to the airport, so it is repeated for each runway.
        const bool sideKnown = r.trafficPattern0 < 2 || r.trafficPattern1 < 2;
        if (patternAltitude >= 0 || sideKnown) {
            out += "<text>Traffic pattern: ";
            if (patternAltitude >= 0) out += std::to_string(patternAltitude) + " feet; ";
            if (sideKnown)
                out += "RWY " + d0 + ": " + side(r.trafficPattern0) + ", RWY " + d1 + ": " + side(r.trafficPattern1);
            out += "</text>";
        }
    }

    if (!fuel.empty()) out += heading + "Fuel: " + fuel + "</text>";

    if (!remarks.empty()) {
        std::string plain;
        std::unordered_map<std::string, std::string> ext;
        parseRemarksExtension(remarks, &plain, &ext);
        auto iata = ext.find("i");
        if (iata != ext.end()) plain += "\nIATA Code: " + iata->second;
        // Tested after parsing, because remarks that held nothing but extensions can leave no text
        // to show; the heading is then left out too.
        if (!plain.empty()) out += heading + "Remarks:</text><text>" + elementtext::remarksToLines(plain) + "</text>";
    }
    return out;
}

// The caller provides room for at least three bytes: the type in the low six bits of the first, a
// bit set in the second, and a third that stays 0.
void AirportElement::writeStaticData(char* out) {
    out[0] = out[1] = out[2] = 0;
    out[0] = static_cast<char>(AIRPORT & 0x3F);
    // Each state has its own bit: a closed, towered airport with runways gives 1 + 16 = 17, and
    // without runways 81.
    out[1] = static_cast<char>((isClosed ? 1 : 0) | (isHeliport ? 2 : 0) | (isPrivate ? 4 : 0) |
                               (hasGliderActivity ? 8 : 0) | (isTowered ? 16 : 0) | (isMilitary ? 32 : 0) |
                               (runways.empty() ? 64 : 0));
}

// ---- editor forms ----------------------------------------------------------------------------

namespace {
using VT = CommonIniEditor::ValueType;
// The keys have to match those in setFromIni and writeToIni, or an edited value would not reach
// the airport. FreqCnt and RunCnt also decide how many further forms AirportEditor opens.
const ElementFormField kAirportRows[] = {
    {"Type", "Type: ", "AIRPORT", VT::NOT_EDITABLE},
    {"Long", "Longitude: ", "8", VT::DOUBLE},
    {"Lat", "Latitude: ", "49", VT::DOUBLE},
    {"Ident", "Identifier: ", "XXXX", VT::STRING},
    {"Name", "Name: ", "Airport", VT::STRING},
    {"Rem", "Remarks: ", "-", VT::STRING},
    {"Ele", "Elevation: ", "0", VT::INT},
    {"Fuel", "Fuel: ", "100LL, JETA1", VT::STRING},
    {"Clsd", "Closed", "0", VT::BOOLEAN},
    {"Heli", "Heliport", "0", VT::BOOLEAN},
    {"Prv", "Private", "0", VT::BOOLEAN},
    {"Gldr", "Glider activities", "0", VT::BOOLEAN},
    {"FreqCnt", "#Frequencies: ", "1", VT::INT},
    {"RunCnt", "#Runways: ", "1", VT::INT},
    {"Towered", "Towered Airport", "0", VT::BOOLEAN},
    {"Military", "Military Airport", "0", VT::BOOLEAN},
    {"TPAlt", "Traffic Pattern Altitude (AGL):", "1000", VT::INT},
};
// Index 0 in the keys is the group's first frequency, the only one this form edits; AirportEditor
// sets the group's Count to 1 to match.
const ElementFormField kFrequencyRows[] = {
    {"Name", "Frequency Name: ", "", VT::STRING},
    {"MHZ0", "Frequency (Megahertz): ", "", VT::INT},
    {"KHZ0", "Frequency (Kilohertz): ", "", VT::INT},
};
}  // namespace

ElementForm AirportElement::settingsForm() {
    return makeElementForm(kAirportRows);
}

ElementForm AirportElement::frequencyForm() {
    return makeElementForm(kFrequencyRows);
}
