/*
 * Keeps one aircraft profile in memory and moves it between its fields and a section of an
 * IniFile. Engine settings stay outside the profile's own section: the engine link leads to
 * sections of their own, and reading a section without a link creates them from the built-in set.
 * Profile values therefore travel through readFromIni and writeToIni, while the indications load
 * themselves from the linked sections. The indications must exist before a section is read,
 * because reading ends by loading them. The phrase lookup and the check of the speeds are static,
 * so the profile form can use them on text that is not stored yet.
 */
#include "aircraft/Aircraft.h"

#include <climits>
#include <memory>

#include "aircraft/EngineSensorIndication.h"
#include "common/ConstantLanguagePhrases.h"
#include "common/IniFile.h"
#include "common/IniIterator.h"
#include "common/LanguageManager.h"
#include "common/StringHelpers.h"
#include "common/timing.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/Logger.h"

namespace {

// The link counter: every profile's engine sections are named by a number taken from it.
int64_t& linkCounter() {
    // The clock is read once, on the first call. A later run therefore starts above the links of
    // earlier runs, provided the clock was not set back and fewer links were made than seconds
    // have passed.
    static int64_t uid = getEpochSecs();
    return uid;
}

// The range given to readInteger is exactly that of int, which is what lets the result be narrowed
// with a plain cast.
int readInt32(const std::string& text) { return static_cast<int>(readInteger(text, INT_MIN, INT_MAX)); }

}  // namespace

void copyEngineSections(const IniFile& from, IniFile* to, const std::string& link) {
    std::unique_ptr<IniIterator> it(from.createNewIterator());
    for (; it->isSectionAvail(); it->gotoNextSection()) {
        const std::string& sectionName = it->getCurrentSection();
        // With the link "1700000001" the section "ThcSensor0" is stored as
        // "1700000001.ThcSensor0". The source keeps its sections.
        to->setSection(link + "." + sectionName, from.getSection(sectionName));
    }
}

void logAircraftFileOnce(const std::string& text) {
    // Only the latest text is remembered, so the calls A, A, B, A log A, B, A. It suppresses
    // direct repeats, not every repeat.
    static std::string last;
    if (text == last) return;
    last = text;
    logLine("Aircraft file: " + text);
}

const char* Aircraft::standardEngineSensorConfigINI() {
    // A string literal lives as long as the program, so callers keep or pass the pointer without
    // freeing it. The section names must stay free of a link, since copyEngineSections puts one in
    // front.
    return "[AnalogSensor0]\nname = A1\\ \\0Ohm\\1\ntype = resistance\n\n"
           "[AnalogSensor1]\nname = A2\\ \\0Ohm\\1\ntype = resistance\n\n"
           "[AnalogSensor2]\nname = A3\\ \\0Ohm\\1\ntype = resistance\n\n"
           "[AnalogSensor3]\nname = A4\\ \\0Ohm\\1\ntype = resistance\n\n"
           "[AnalogSensor4]\nname = A5\\ \\0Ohm\\1\ntype = resistance\n\n"
           "[AnalogSensor5]\nname = A6\\ \\0Ohm\\1\ntype = resistance\n\n"
           "[AnalogSensor6]\nname = A7\\ \\0Ohm\\1\ntype = resistance\n\n"
           "[AnalogSensor7]\nC0.outputValue = 11.4\nC0.quantity = 1\nname = Voltage\\ \\0V\\1\n"
           "type = voltage\\ (fine)\n\n"
           "[AnalogSensor8]\nC0.outputValue = 0\nC0.quantity = 1.65\nC1.outputValue = -31\nC1.quantity = 0\n"
           "C2.outputValue = 31\nC2.quantity = 3.3\nname = BAT\\ Amps\ntype = voltage\\ (fine)\n\n"
           "[AnalogSensor9]\nname = Wideband\ntype = voltage\n\n"
           "[AnalogSensor10]\nname = A10\\ \\0V\\1\ntype = voltage\n\n"
           "[AnalogSensor11]\nname = A11\\ \\0V\\1\ntype = voltage\n\n"
           "[AnalogSensor12]\nname = A12\\ \\0Ohm\\1\ntype = resistance\n\n"
           "[CounterSensor0]\nname = RPM\nticksPerRevolution = 1\n\n"
           "[CounterSensor1]\nname = Fuel\\ Flow\\ \\0G/h\\1\nticksPerRevolution = 1\n\n"
           "[ThcSensor0]\nname = CHT1\n\n[ThcSensor1]\nname = CHT2\n\n[ThcSensor2]\nname = CHT3\n\n"
           "[ThcSensor3]\nname = CHT4\n\n[ThcSensor4]\nname = EGT1\n\n[ThcSensor5]\nname = EGT2\n\n"
           "[ThcSensor6]\nname = EGT3\n\n[ThcSensor7]\nname = EGT4\n";
}

// The table is built on the first call and then stays, so phrase can hand out its address. The
// backslash before a comma in the form labels is needed: buildEditSpec puts labels unescaped
// between commas, and a bare comma would split the record.
const ConstantLanguagePhrases& Aircraft::defaultPhrases() {
    static const ConstantLanguagePhrases phrases{
        {L"Aircraft::CHECKLIST_NAME", L"Checklist Name: "},
        {L"Aircraft::CHECKLIST_TITLE", L"Checklist (each line corresponds to a checklist item):"},
        {L"OK", L"OK"},
        {L"HELP", L"Help"},
        {L"CANCEL", L"Cancel"},
        {L"Aircraft::NAME", L"Aircraft name:"},
        {L"Aircraft::VSO", L"Vso (stall speed in landing config\\, lower end of white arc) [knots]:"},
        {L"Aircraft::VS", L"Vs (normal stall speed\\, lower end of green arc) [knots]:"},
        {L"Aircraft::VFE", L"Vfe (max. flap extended speed\\, upper end of white arc) [knots]:"},
        {L"Aircraft::VNO", L"Vno (max. structural cruising speed\\, lower end of yellow arc) [knots]:"},
        {L"Aircraft::VNE", L"Vne (never exceed speed\\, red line) [knots]:"},
        {L"Aircraft::VSSE", L"Vsse (safe single engine speed\\, -1 if n/A\\, blue line) [knots]:"},
        {L"Aircraft::VBE", L"Vbe (minimum sink speed) [knots]:"},
        {L"Aircraft::VBG", L"Vbg (best glide speed) [knots]:"},
        {L"Aircraft::INV_GLIDE_RATIO", L"Inverse Glide Ratio (= 1/GlideRatio):"},
        {L"Aircraft::ICAO_ADDRESS", L"24-Bit ICAO Address (decimal\\, useful to filter traffic):"},
        {L"Aircraft::CALL_SIGN", L"Call Sign / Name (useful to filter traffic):"},
        {L"Aircraft::SPEEDS_OUT_OF_ORDER", L"Error: These speeds are out of order:"},
        {L"Aircraft::MUST_NOT_BE_ABOVE", L"must not be above"},
        {L"Aircraft::MUST_BE_BELOW", L"must be below"},
    };
    return phrases;
}

std::wstring Aircraft::phrase(const wchar_t* key) {
    // A missing language manager and a manager without a table both end at the built-in phrases,
    // so lookups also work before or without any language being loaded.
    const ILanguagePhrases* table = lmgr != nullptr ? lmgr->getPhrases() : nullptr;
    if (table == nullptr) table = &defaultPhrases();
    return table->getPhrase(key, &defaultPhrases());
}

std::wstring Aircraft::speedOrderProblem(const std::function<std::string(const std::string& key)>& text) {
    std::wstring lines;
    // One rule: the lower speed below the higher one (or equal to it where allowed); a rule with
    // an unset speed holds.
    auto rule = [&](const char* lower, const char* higher, bool equalAllowed) {
        const int low = readInt32(text(lower));
        const int high = readInt32(text(higher));
        // Examples: Vso 58 with Vs 58 holds because equality is allowed there, Vno 200 with Vne
        // 200 is reported, and Vne -1 ends the rule at once since there is nothing to compare
        // with.
        if (low <= 0 || high <= 0 || low < high || (equalAllowed && low == high)) return;
        const std::wstring relation = phrase(equalAllowed ? L"Aircraft::MUST_NOT_BE_ABOVE" : L"Aircraft::MUST_BE_BELOW");
        lines += L"\n" + convertUtf8ToWString(lower) + L" (" + std::to_wstring(low) + L") " + relation + L" " +
                 convertUtf8ToWString(higher) + L" (" + std::to_wstring(high) + L").";
    };
    rule("Vso", "Vs", true);
    rule("Vno", "Vne", false);
    rule("Vfe", "Vne", true);
    // Each problem line begins with its own line break, so the heading can be put straight in
    // front. Without a problem the heading is left out too, because callers take an empty text as
    // a pass.
    return lines.empty() ? lines : phrase(L"Aircraft::SPEEDS_OUT_OF_ORDER") + lines;
}

std::string Aircraft::makeEngineSensorLink() {
    int64_t& uid = linkCounter();
    // The reference changes the shared counter itself. It is raised before use, so the starting
    // clock value is not handed out as a link.
    uid += 1;
    return std::to_string(uid);
}

// The fresh link exists in memory only. No engine sections are created here, as there is no file
// to put them in; the -1 values stand for "not set".
Aircraft::Aircraft(Context* context)
    : context(context),
      name("new aircraft"),
      Vso(55),
      Vs(58),
      Vfe(105),
      Vno(145),
      Vne(200),
      Vsse(-1),
      Vbe(-1),
      Vbg(-1),
      inverseGlideRatio(-1.0),
      icaoAddress(-1),
      engineSensorLink(makeEngineSensorLink()) {
    initIndications();
    initGUI();
}

// The file may be changed as well as read: when the section holds no engine link, the standard
// engine sections are added to it.
Aircraft::Aircraft(Context* context, IniFile* file, const std::string& section) : context(context) {
    initIndications();
    readFromIni(file, section);
    initGUI();
}

Aircraft::~Aircraft() {
    removeGUI();
    // The vector holds plain owning pointers, which is also why the class cannot be copied.
    for (IEngineSensorIndication* indication : indications) delete indication;
}

// The order fixes what an index means: 0 to 11 are analog channels 1 to 12, 12 to 19 thermocouples
// 0 to 7, and 20 and 21 the counters 0 and 1. Calling this twice would append a second set, so
// each constructor calls it once.
void Aircraft::initIndications() {
    indications.reserve(indicationCount);
    for (int channel = 1; channel <= 12; ++channel) indications.push_back(new AnalogSensorIndication(channel));
    for (int number = 0; number < 8; ++number) indications.push_back(new ThermocoupleSensorIndication(number));
    for (int number = 0; number < 2; ++number) indications.push_back(new CounterSensorIndication(number));
}

std::string Aircraft::getSectionForEngineSensorIndication(unsigned index) {
    // An index past the end gives the link and the dot without a name instead of reading outside
    // the vector.
    if (index >= indications.size()) return engineSensorLink + ".";
    return engineSensorLink + "." + indications[index]->getIniName();
}

void Aircraft::readFromIni(IniFile* file, const std::string& section) {
    const IniSectionMap& s = file->getSection(section);
    auto value = [file, &section](const std::string& key) -> const std::string& { return file->get(section, key); };
    name = value("Name");
    Vso = readInt32(value("Vso"));
    Vs = readInt32(value("Vs"));
    Vfe = readInt32(value("Vfe"));
    Vno = readInt32(value("Vno"));
    Vne = readInt32(value("Vne"));
    Vsse = readInt32(value("Vsse"));
    Vbe = readInt32(value("Vbe"));
    Vbg = readInt32(value("Vbg"));
    inverseGlideRatio = convertStringTo<double>(value("inverseGlideRatio"));
    icaoAddress = readInt32(value("icaoAddress"));
    callsign = value("callsign");

    // A checklist counts as present when either its items or its name is stored. With a ListCount
    // of 5000 and the keys L0 and L1.Name but nothing for L2, the count becomes 2.
    const long count = readCount(value("ListCount"), ("[" + section + "] ListCount").c_str(), [&s](long j) {
        const std::string key = "L" + std::to_string(j);
        return s.count(key) != 0 || s.count(key + ".Name") != 0;
    });
    // All former checklists are replaced, so this can run again on a live profile, as edit does.
    // Pointers from getCheckList are invalid afterwards.
    checkLists.assign(static_cast<size_t>(count), CheckList());
    for (long j = 0; j < count; ++j) {
        const std::string key = "L" + std::to_string(j);
        CheckList& list = checkLists[static_cast<size_t>(j)];
        list.name = value(key + ".Name");
        const std::string& items = value(key);
        size_t start = 0;
        // Splits at every bar and keeps empty pieces: "a||b" gives "a", "" and "b", and an empty
        // value gives one empty item.
        for (;;) {
            const size_t bar = items.find('|', start);
            list.items.push_back(items.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
    }

    engineSensorLink = value("engineSensorLink");
    if (engineSensorLink.empty()) {
        // The new link is held in the profile; the section itself receives it when writeToIni
        // runs.
        engineSensorLink = makeEngineSensorLink();
        IniFile defaults;
        defaults.setFromString(standardEngineSensorConfigINI());
        copyEngineSections(defaults, file, engineSensorLink);
    }
    // This has to follow the choice of the link, because the section names are built from it.
    for (unsigned i = 0; i < indications.size(); ++i)
        indications[i]->loadFromIni(file, getSectionForEngineSensorIndication(i));
}

void Aircraft::writeToIni(IniFile* file, const std::string& section) {
    // Keys already in the section stay unless overwritten. saveAircrafts removes the old profile
    // sections first, so that entries of deleted checklists do not linger.
    IniSectionMap& s = file->sectionToWrite(section);
    s["Name"] = name;
    s["Vso"] = std::to_string(Vso);
    s["Vs"] = std::to_string(Vs);
    s["Vfe"] = std::to_string(Vfe);
    s["Vno"] = std::to_string(Vno);
    s["Vne"] = std::to_string(Vne);
    s["Vsse"] = std::to_string(Vsse);
    s["Vbe"] = std::to_string(Vbe);
    s["Vbg"] = std::to_string(Vbg);
    s["inverseGlideRatio"] = convertToString(inverseGlideRatio);
    s["icaoAddress"] = std::to_string(icaoAddress);
    s["callsign"] = callsign;
    s["ListCount"] = std::to_string(checkLists.size());
    for (size_t j = 0; j < checkLists.size(); ++j) {
        const std::string key = "L" + std::to_string(j);
        s[key + ".Name"] = checkLists[j].name;
        std::string items;
        for (size_t k = 0; k < checkLists[j].items.size(); ++k) {
            // The bar goes between items, not after the last one, since the reader would turn a
            // trailing bar into an extra empty item.
            if (k > 0) items += '|';
            items += checkLists[j].items[k];
        }
        s[key] = items;
    }
    s["engineSensorLink"] = engineSensorLink;
}

CheckList* Aircraft::getCheckList(int index) {
    if (index < 0 || index >= getCheckListCount()) return nullptr;
    // The pointer leads into the vector and is valid until a checklist is added or removed or the
    // profile is read again.
    return &checkLists[static_cast<size_t>(index)];
}

void Aircraft::removeCheckList(int index) {
    if (index < 0 || index >= getCheckListCount()) return;
    // Higher checklists move down by one, so indexes kept by a caller must be adjusted.
    checkLists.erase(checkLists.begin() + index);
}

int Aircraft::createCheckList() {
    checkLists.emplace_back();
    return getCheckListCount() - 1;
}
