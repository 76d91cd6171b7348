// The aircraft profile: new and read profiles, writing back, engine sections and checklists.
#include "aircraft/Aircraft.h"

#include <gtest/gtest.h>

#include "gui/CommonIniEditor.h"

#include "aircraft/EngineSensorIndication.h"
#include "common/IniFile.h"

namespace {

IniFile iniOf(const std::string& text) {
    IniFile ini;
    ini.setFromString(text.c_str());
    return ini;
}

// Counts section headers by searching the text form for the opening bracket and the prefix,
// resuming one character after each hit. Callers end the prefix with a dot, so that link 12 does
// not also count the sections of link 123.
int sectionsStartingWith(const IniFile& ini, const std::string& prefix) {
    int n = 0;
    const std::string text = ini.toString();
    for (size_t at = text.find("[" + prefix); at != std::string::npos; at = text.find("[" + prefix, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(AircraftProfile, NewProfile) {
    Aircraft a;
    EXPECT_EQ(a.name, "new aircraft");
    // The last three speeds, Vsse, Vbe and Vbg, start at -1, as do the glide ratio and the ICAO
    // address. A profile read from an empty section has 0 in these places instead, so the two ways
    // of making a profile must not be mixed up.
    EXPECT_EQ((std::vector<int>{a.Vso, a.Vs, a.Vfe, a.Vno, a.Vne, a.Vsse, a.Vbe, a.Vbg}),
              (std::vector<int>{55, 58, 105, 145, 200, -1, -1, -1}));
    EXPECT_EQ(a.inverseGlideRatio, -1.0);
    EXPECT_EQ(a.icaoAddress, -1);
    EXPECT_EQ(a.callsign, "");
    EXPECT_EQ(a.getCheckListCount(), 0);
    ASSERT_EQ(a.indications.size(), 22u);
    // Each new profile takes its own link.
    Aircraft b;
    EXPECT_FALSE(a.engineSensorLink.empty());
    EXPECT_NE(a.engineSensorLink, b.engineSensorLink);
    // The link is the front part of the engine section names, as in "1234.AnalogSensor0", and
    // consists of digits alone.
    EXPECT_EQ(a.engineSensorLink.find_first_not_of("0123456789"), std::string::npos);
}

// Reading a section without engineSensorLink changes the file: the constructor picks a link and
// writes the built-in engine sections under it before it loads the indications.
TEST(AircraftProfile, EmptySectionGetsZerosAndTheBuiltInEngineSections) {
    IniFile file;
    Aircraft a(nullptr, &file, "A0");
    EXPECT_EQ(a.name, "");
    EXPECT_EQ((std::vector<int>{a.Vso, a.Vs, a.Vfe, a.Vno, a.Vne, a.Vsse, a.Vbe, a.Vbg, a.icaoAddress}),
              std::vector<int>(9, 0));
    EXPECT_EQ(a.inverseGlideRatio, 0.0);
    EXPECT_EQ(a.getCheckListCount(), 0);
    ASSERT_FALSE(a.engineSensorLink.empty());
    // One section more than the 22 indications: analog numbers 0 to 12 make 13, the thermocouples
    // 8 and the counters 2. AnalogSensor9, the wideband input, has a section but no indication.
    EXPECT_EQ(sectionsStartingWith(file, a.engineSensorLink + "."), 23);
    // The INI escaping: "A1\ \0Ohm\1" is A1 [Ohm].
    EXPECT_EQ(file.get(a.engineSensorLink + ".AnalogSensor0", "name"), "A1 [Ohm]");
    EXPECT_EQ(file.get(a.engineSensorLink + ".AnalogSensor8", "type"), "voltage (fine)");
    EXPECT_EQ(file.get(a.engineSensorLink + ".AnalogSensor9", "name"), "Wideband");
    EXPECT_EQ(file.get(a.engineSensorLink + ".CounterSensor1", "name"), "Fuel Flow [G/h]");
    // The indications were loaded from them.
    EXPECT_EQ(a.indications[0]->getName(), L"A1 [Ohm]");
    // The cast is unchecked and relies on the order of indications: places 0 to 11 hold analog
    // inputs, 12 to 19 thermocouples, 20 and 21 counters.
    EXPECT_EQ(static_cast<AnalogSensorIndication*>(a.indications[0])->getType(), AnalogSensorIndication::RESISTANCE);
    EXPECT_EQ(static_cast<AnalogSensorIndication*>(a.indications[8])->getCalibration().size(), 3u);
    EXPECT_EQ(a.indications[20]->getName(), L"RPM");
    // Written back through the text form, the escaping survives.
    IniFile again = iniOf(file.toString());
    EXPECT_EQ(again.get(a.engineSensorLink + ".AnalogSensor0", "name"), "A1 [Ohm]");
}

// Reading takes a leading sign and digits and stops at the first other character, so "55kt" is 55,
// while text without leading digits gives 0. Values outside the range of int are clamped to its
// ends instead of wrapping round.
TEST(AircraftProfile, NumbersAsTheReaderTakesThem) {
    struct Case {
        const char* text;
        int expected;
    };
    // The lowest int is written as a subtraction because 2147483648 does not fit an int literal,
    // and the minus sign would be applied only afterwards.
    for (const Case& c : {Case{"55kt", 55}, Case{"abc", 0}, Case{" -12", -12}, Case{"+7", 7}, Case{"", 0},
                          Case{"99999999999", 2147483647}, Case{"-99999999999", -2147483647 - 1}}) {
        IniFile file = iniOf(std::string("[A0]\nengineSensorLink = 1\nVso = ") + c.text + "\n");
        Aircraft a(nullptr, &file, "A0");
        EXPECT_EQ(a.Vso, c.expected) << c.text;
    }
    // The comma ends the number, so "10,5" gives 10 and loses its fraction. Hexadecimal is not
    // understood either: "0x4B" stops at the x and leaves 0.
    IniFile file = iniOf("[A0]\nengineSensorLink = 1\ninverseGlideRatio = 10,5\nicaoAddress = 0x4B\n");
    Aircraft a(nullptr, &file, "A0");
    EXPECT_EQ(a.inverseGlideRatio, 10.0);
    EXPECT_EQ(a.icaoAddress, 0);
}

TEST(AircraftProfile, WriteAndReadBackWithTheLossyCases) {
    IniFile file;
    Aircraft a;
    // The comma, the semicolon and the two-byte UTF-8 letter each have to come back unchanged from
    // the text form.
    a.name = "Cessna, 172; \xC3\xA4";
    a.Vso = 40;
    a.Vs = 48;
    a.Vfe = 85;
    a.Vno = 129;
    a.Vne = 163;
    a.Vsse = -1;
    a.Vbe = 62;
    a.Vbg = 68;
    // Ten decimals go in and six come out, so the value read back differs from the one in memory.
    a.inverseGlideRatio = 0.1111111111;
    a.icaoAddress = 4949232;
    a.callsign = "D-EABC";
    // Items are joined with a bar into one value per list. The four lists take the ordinary case,
    // no items, an item that contains the bar itself, and a blank first item, which must not be
    // dropped.
    a.checkLists = {{"Start", {"Fuel on", "Mags both"}}, {"Empty", {}}, {"Bar", {"a|b", "c"}}, {"Blank", {"", "x"}}};
    a.writeToIni(&file, "A3");
    EXPECT_EQ(file.get("A3", "inverseGlideRatio"), "0.111111");
    EXPECT_EQ(file.get("A3", "ListCount"), "4");
    EXPECT_EQ(file.get("A3", "L0"), "Fuel on|Mags both");
    EXPECT_EQ(file.get("A3", "L1"), "");
    EXPECT_EQ(file.get("A3", "engineSensorLink"), a.engineSensorLink);

    // Going through the text instead of reusing the IniFile object makes the escaping part of the
    // round trip, as it would be with a file on disk.
    IniFile disk = iniOf(file.toString());
    Aircraft b(nullptr, &disk, "A3");
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ((std::vector<int>{b.Vso, b.Vs, b.Vfe, b.Vno, b.Vne, b.Vsse, b.Vbe, b.Vbg, b.icaoAddress}),
              (std::vector<int>{40, 48, 85, 129, 163, -1, 62, 68, 4949232}));
    // Exact comparison works here because the stored text has the same digits as the literal.
    EXPECT_EQ(b.inverseGlideRatio, 0.111111);
    EXPECT_EQ(b.callsign, "D-EABC");
    EXPECT_EQ(b.engineSensorLink, a.engineSensorLink);
    ASSERT_EQ(b.getCheckListCount(), 4);
    EXPECT_EQ(b.getCheckList(0)->items, (std::vector<std::string>{"Fuel on", "Mags both"}));
    EXPECT_EQ(b.getCheckList(1)->items, (std::vector<std::string>{""}));  // no items: one empty item
    EXPECT_EQ(b.getCheckList(2)->items, (std::vector<std::string>{"a", "b", "c"}));  // a bar splits
    EXPECT_EQ(b.getCheckList(3)->items, (std::vector<std::string>{"", "x"}));
    // A profile read with its link takes no new engine sections.
    EXPECT_EQ(sectionsStartingWith(disk, b.engineSensorLink + "."), 0);
}

TEST(AircraftProfile, ChecklistCounts) {
    struct Case {
        const char* name;
        const char* keys;
        std::vector<std::string> names;
    };
    // A count within the limit is obeyed even where keys are missing, which gives lists with empty
    // names. A negative or huge count is replaced by counting lists from 0 up to the first gap:
    // with L0, L1 and L3 present the result is two lists, as L2 is missing. "many" reads as 0, so
    // even the existing L0 is ignored.
    const Case cases[] = {
        {"only list 0 has keys", "ListCount = 2\nL0.Name = A\nL0 = x\n", {"A", ""}},
        {"negative: the lists present", "ListCount = -1\nL0.Name = A\nL1 = y\nL3 = z\n", {"A", ""}},
        {"huge: the lists present", "ListCount = 4000000000\nL0.Name = A\n", {"A"}},
        {"just above the limit", "ListCount = 1001\n", {}},
        {"not a number", "ListCount = many\nL0.Name = A\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile file = iniOf(std::string("[A0]\nengineSensorLink = 5\n") + c.keys);
        Aircraft a(nullptr, &file, "A0");
        std::vector<std::string> names;
        for (const CheckList& l : a.checkLists) names.push_back(l.name);
        EXPECT_EQ(names, c.names);
    }
    IniFile file = iniOf("[A0]\nengineSensorLink = 5\nListCount = 2\nL0.Name = A\n");
    Aircraft a(nullptr, &file, "A0");
    // A list without an item key has one empty item, not none, just like a list that was written
    // with no items.
    EXPECT_EQ(a.getCheckList(1)->items, (std::vector<std::string>{""}));
}

TEST(AircraftProfile, EngineSectionNames) {
    IniFile file = iniOf("[A0]\nengineSensorLink = 1234\n");
    Aircraft a(nullptr, &file, "A0");
    struct Case {
        unsigned index;
        const char* section;
    };
    // Section numbers follow the index up to 8, then run one ahead because number 9 is left out:
    // index 9 is AnalogSensor10 and index 11 is AnalogSensor12. Thermocouples restart at 0 from
    // index 12 and counters from index 20.
    for (const Case& c : {Case{0, "1234.AnalogSensor0"}, Case{8, "1234.AnalogSensor8"}, Case{9, "1234.AnalogSensor10"},
                          Case{11, "1234.AnalogSensor12"}, Case{12, "1234.ThcSensor0"}, Case{19, "1234.ThcSensor7"},
                          Case{20, "1234.CounterSensor0"}, Case{21, "1234.CounterSensor1"}})
        EXPECT_EQ(a.getSectionForEngineSensorIndication(c.index), c.section) << c.index;
    // Interface names count on without the gap, so A9 belongs to section AnalogSensor8 and A10 to
    // AnalogSensor10.
    std::vector<std::wstring> interfaces;
    for (IEngineSensorIndication* i : a.indications) interfaces.push_back(i->getInterfaceName());
    EXPECT_EQ(interfaces, (std::vector<std::wstring>{L"A1", L"A2", L"A3", L"A4", L"A5", L"A6", L"A7", L"A8",
                                                     L"A9", L"A10", L"A11", L"A12", L"T1", L"T2", L"T3", L"T4",
                                                     L"T5", L"T6", L"T7", L"T8", L"C1", L"C2"}));
}

TEST(AircraftProfile, ChecklistOperations) {
    Aircraft a;
    for (int i = 0; i < 3; ++i) a.checkLists.push_back({"L" + std::to_string(i), {"x"}});
    // The return value is the index of the new list, which is appended at the end: three lists
    // exist, so it is 3.
    EXPECT_EQ(a.createCheckList(), 3);
    ASSERT_NE(a.getCheckList(3), nullptr);
    EXPECT_EQ(a.getCheckList(3)->name, "");
    EXPECT_TRUE(a.getCheckList(3)->items.empty());
    EXPECT_EQ(a.getCheckList(4), nullptr);
    EXPECT_EQ(a.getCheckList(-1), nullptr);
    // Later lists move down by one, so indices held from before a removal no longer fit.
    a.removeCheckList(0);
    EXPECT_EQ(a.getCheckList(0)->name, "L1");
    // Indices out of range are ignored, which leaves three of the four lists.
    a.removeCheckList(7);
    a.removeCheckList(-1);
    EXPECT_EQ(a.getCheckListCount(), 3);
}

TEST(AircraftProfile, FormSpecKeepsCommasAndSemicolonsOfTheName) {
    Aircraft a;
    // The C++ literal ends in one backslash and a 1. In the form spec a comma separates fields and
    // a semicolon ends a record, so both get a backslash in front, and the backslash itself is
    // doubled.
    a.name = "Piper, Cub; \\1";
    a.callsign = "X;Y";
    a.inverseGlideRatio = 9.35;
    const std::wstring spec = a.buildEditSpec();
    // rfind with start position 0 can match at the beginning alone, so this checks a prefix
    // without searching the rest.
    EXPECT_EQ(spec.rfind(L"Name,Aircraft name:,Piper\\, Cub\\; \\\\1,STRING;Vso,Vso (stall speed in landing config\\, "
                         L"lower end of white arc) [knots]:,55,INT;",
                         0),
              0u);
    EXPECT_NE(spec.find(L"inverseGlideRatio,Inverse Glide Ratio (= 1/GlideRatio):,9.35,DOUBLE;"), std::wstring::npos);
    // The ratio takes a decimal point as its default shows one: 9.5 stays 9.5, not 95.
    for (const CommonIniEditor::Record& record : CommonIniEditor::parseSpec(spec))
        if (record.key == "inverseGlideRatio") EXPECT_TRUE(CommonIniEditor::isValidText(L"9.5", record.type));
    EXPECT_NE(spec.find(L"icaoAddress,24-Bit ICAO Address (decimal\\, useful to filter traffic):,-1,INT;"),
              std::wstring::npos);
    const std::wstring last = L"callsign,Call Sign / Name (useful to filter traffic):,X\\;Y,STRING;";
    // Stops the test before the subtraction below could wrap round on a spec that is too short.
    ASSERT_GT(spec.size(), last.size());
    EXPECT_EQ(spec.substr(spec.size() - last.size()), last);
}
