// VOR and NDB stations: frequencies, labels, details markup, equality and merging, and the
// settings forms.
#include <gtest/gtest.h>

#include <string>

#include "chart/ElementForm.h"
#include "chart/NDBElement.h"
#include "chart/VORElement.h"
#include "common/IniFile.h"
#include "common/mathUtils.h"
#include "ElementTestKit.h"

namespace vor_ndb_element_test {

namespace {
using Freqs = std::map<std::string, std::vector<std::pair<int, int>>>;
// Flattening to plain integer pairs lets whole maps be compared with == in one assertion. The
// entry is created inside the inner loop, so a label whose frequency list is empty leaves no key
// here, and such a label would not show up in a comparison.
Freqs plain(const std::map<std::string, std::vector<Frequency>>& m) {
    Freqs out;
    for (const auto& e : m)
        for (const Frequency& f : e.second) out[e.first].emplace_back(f.mhz, f.khz);
    return out;
}
IniFile iniFrom(const char* text) {
    IniFile ini;
    ini.setFromString(text);
    return ini;
}
// A point due north of from at the given distance by the program's own measure.
ChartPosition northOf(ChartPosition from, double metres) {
    // The probe stands 0.01 degree further north on the same meridian. Its measured distance gives
    // the metres per degree, and the wanted distance is scaled from that, so the result follows
    // calcDistance2 rather than a fixed constant. Near 111 km per degree, 2999 m comes to about
    // 0.027 degree.
    ChartPosition probe{from.longitude, from.latitude + 0.01};
    const double perDegree = calcDistance2(from, probe) / 0.01;
    return ChartPosition{from.longitude, from.latitude + metres / perDegree};
}
}  // namespace

TEST(VORElement, KindsGiveFrequenciesAndLabels) {
    auto v = elementkit::readAs<VORElement>(elementkit::golden("vor"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->vorType, 7);  // kept as read
    EXPECT_EQ(v->magneticVariation, 1.5f);
    EXPECT_EQ(v->highAltUsage, 1);
    EXPECT_EQ(v->lowAltUsage, 2);
    // The length is given because the last byte is zero: a string built from the literal alone
    // would end before it and hold two bytes.
    EXPECT_EQ(elementkit::staticBytes(*v), std::string("\x06\x03\x00", 3));
    EXPECT_EQ(v->getTrieInsertionNameCount(), 2);
    EXPECT_EQ(v->getTrieInsertionName(0), "FFM");
    // The index 3 lies beyond the two names counted above, and the station name is still the
    // answer.
    EXPECT_EQ(v->getTrieInsertionName(3), "Frankfurt \xC3\x84\xC3\x96");
    EXPECT_EQ(v->getIndicatedLabel(false, nullptr), "FFM");

    // The TACAN service carries its channel in the map key and a zero pair as its frequency. Kind
    // 2 lists the VOR frequency alone although the station has a channel. Kind 7, which matches
    // none of the four kinds, gives no frequencies, yet its label and its stored word fall back to
    // VOR.
    struct Case {
        int kind;
        const char* suffix;
        Freqs freqs;
        const char* iniWord;
    } cases[] = {
        {0, " - VOR", {{"VOR", {{114, 200}}}}, "VOR"},
        {1, " - VORTAC", {{"TACAN: 89X", {{0, 0}}}, {"VOR", {{114, 200}}}}, "VORTAC"},
        {2, " - VORDME", {{"VOR", {{114, 200}}}}, "VORDME"},
        {3, " - TACAN", {{"TACAN: 89X", {{0, 0}}}}, "TACAN"},
        {7, " - VOR", {}, "VOR"},
    };
    for (const Case& c : cases) {
        v->vorType = static_cast<VORElement::VORType>(c.kind);
        EXPECT_EQ(v->getIndicatedLabel(true, nullptr), std::string("FFM - Frankfurt \xC3\x84\xC3\x96") + c.suffix);
        EXPECT_EQ(plain(v->getNavFrequencies()), c.freqs) << c.kind;
        // A fresh file for each kind, so the word checked cannot be left over from the row before.
        IniFile ini;
        v->writeToIni(&ini);
        EXPECT_EQ(ini.get("", "VORType"), c.iniWord);
    }
    EXPECT_TRUE(v->getComFrequencies().empty());
}

TEST(VORElement, DetailsMarkup) {
    auto v = elementkit::readAs<VORElement>(elementkit::golden("vor"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->createAML(nullptr, " h"),
              "<text>Tacan channel: 89X</text><text h>FSS:</text><text>Langen</text><empty space=\"0.1\" />"
              "<text h>Remarks:</text><text>DME unusable</text><text>below 3000</text>");
    // With no texts at all the note comes first and the spacer after it; with remarks alone the
    // note goes but the spacer still leads. The NDB markup further down has no spacer in either
    // case.
    VORElement empty;
    EXPECT_EQ(empty.createAML(nullptr, ""), "<text>No description available.</text><empty space=\"0.1\" />");
    // The literal holds a backslash and the letter n, not a line break. The markup splits at that
    // pair into separate text elements.
    empty.remarks = "a\\nb";
    EXPECT_EQ(empty.createAML(nullptr, ""), "<empty space=\"0.1\" /><text>Remarks:</text><text>a</text><text>b</text>");
    empty.identifier = "";
    EXPECT_EQ(empty.getIndicatedLabel(false, nullptr), "");
}

TEST(VORElement, SettingsForm) {
    VORElement v;
    // A new station starts at -2000, while reading a file that lacks the key gives 0, as the loop
    // below shows. The two starting values differ, and merging replaces the first one.
    EXPECT_EQ(v.magneticVariation, -2000.0f);
    EXPECT_EQ(v.identifier, "0000");
    EXPECT_EQ(v.name, "unnamed");
    // The stored word is matched with its case: "vortac" is not recognised and reads as VOR, just
    // as a missing key does.
    for (const char* text : {"", "VORType = vortac\n", "VORType = VOR\n"}) {
        IniFile ini = iniFrom(text);
        v.setFromIni(&ini);
        EXPECT_EQ(v.vorType, VORElement::VOR) << text;
        EXPECT_EQ(v.magneticVariation, 0.0f);
    }
    // Positions and variations keep every digit; a variation beyond float range is the largest float.
    IniFile ini = iniFrom("Long = 8.1234567\nLat = 1e-7\nmagneticVariation = 1e300\nVORType = TACAN\nMHZ = 113\nKHZ = 850\n");
    v.setFromIni(&ini);
    EXPECT_EQ(v.vorType, VORElement::TACAN);
    EXPECT_EQ(v.frequency.khz, 850);
    EXPECT_EQ(v.magneticVariation, 3.40282347e38f);
    IniFile out;
    v.writeToIni(&out);
    EXPECT_EQ(out.get("", "Long"), "8.1234567");
    EXPECT_EQ(out.get("", "magneticVariation"), "3.4028235e+38");
    EXPECT_EQ(out.get("", "Type"), "VOR");
    // The description is the same text as the stored form, so out has to be written from the
    // present state of v before the two are compared.
    EXPECT_EQ(v.createDescriptionString(), out.toString());
    // 2.1 has no exact float; widened to double it would print as 2.0999999 and more digits. The
    // text written is the short one. Writing into the same file again replaces the earlier value
    // under the key.
    v.magneticVariation = 2.1f;
    v.writeToIni(&out);
    EXPECT_EQ(out.get("", "magneticVariation"), "2.1");

    const ElementForm form = VORElement::settingsForm();
    ASSERT_EQ(form.count, 15u);
    // The kinds are one string parted by semicolons, with VORTAC in front, whereas a file without
    // the key reads as VOR.
    EXPECT_STREQ(form.fields[10].defaultValue, "VORTAC;VOR;VORDME;TACAN");
    EXPECT_STREQ(form.fields[14].label, "Magnetic Variation [\xC2\xB0]:");
    EXPECT_STREQ(form.fields[14].defaultValue, "0");
    EXPECT_STREQ(form.fields[9].defaultValue, "");
    // Each row's key must be among those writeToIni writes, so a row added to the form needs its
    // counterpart there.
    for (const ElementFormField& f : form) EXPECT_TRUE(out.isAvailable("", f.key)) << f.key;
}

TEST(VORElement, EqualityAndMerge) {
    VORElement a, b;
    a.position = {8.6, 50.0};
    a.identifier = b.identifier = "FFM";
    // 2999 m and 3001 m bracket a limit of 3 km. The metre on each side leaves room for the small
    // error of scaling by degrees in northOf.
    b.position = northOf(a.position, 2999);
    EXPECT_TRUE(a.equals(&b));
    b.position = northOf(a.position, 3001);
    EXPECT_FALSE(a.equals(&b));
    b.position = a.position;
    b.identifier = "ffm";
    EXPECT_FALSE(a.equals(&b));
    // Same identifier and same position, but another element type, so not equal. This beacon is
    // used again at the end of the test for a merge across types.
    NDBElement n;
    n.identifier = "FFM";
    n.position = a.position;
    EXPECT_FALSE(a.equals(&n));

    // The merged kind offers both stations' services.
    const int table[4][4] = {{0, 1, 2, 1}, {1, 1, 1, 1}, {2, 1, 2, 1}, {1, 1, 1, 3}};
    // Rows are the own kind, columns the other's: 0 VOR, 1 VORTAC, 2 VORDME, 3 TACAN. A VOR merged
    // with a TACAN is table[0][3] = 1, a VORTAC. The table is symmetric, so the kind does not
    // depend on which station absorbs the other.
    for (int own = 0; own < 4; ++own)
        for (int other = 0; other < 4; ++other) {
            VORElement x, y;
            x.vorType = static_cast<VORElement::VORType>(own);
            y.vorType = static_cast<VORElement::VORType>(other);
            x.merge(&y);
            EXPECT_EQ(x.vorType, table[own][other]) << own << " " << other;
        }

    // Equal texts stay single; different ones are joined by a space, own text first. The space is
    // there even when one side is empty, hence "A " and " B".
    struct Texts {
        const char *own, *other, *result;
    } texts[] = {{"A", "", "A "}, {"", "B", " B"}, {"A", "A", "A"}, {"A", "B", "A B"}};
    for (const Texts& t : texts) {
        VORElement x, y;
        x.remarks = x.fss = t.own;
        y.remarks = y.fss = t.other;
        x.merge(&y);
        EXPECT_EQ(x.remarks, t.result);
        EXPECT_EQ(x.fss, t.result);
    }

    VORElement x, y;
    // Zero MHz marks the frequency as unset, and the pair is then taken as a whole: the 500 kHz
    // gives way to 200 instead of being combined with 114 MHz. The own identifier, position and
    // nonzero usage stay.
    x.frequency = {0, 500};
    x.name = "unnamed";
    x.identifier = "OWN";
    x.position = {1, 2};
    x.lowAltUsage = 2;
    y.frequency = {114, 200};
    y.name = "Other";
    y.tacanChannel = "59X";
    y.usedByAirways = 1;
    y.lowAltUsage = 0;
    y.magneticVariation = 3.5f;
    x.merge(&y);
    EXPECT_EQ(x.frequency.mhz, 114);
    EXPECT_EQ(x.frequency.khz, 200);
    EXPECT_EQ(x.name, "Other");
    EXPECT_EQ(x.tacanChannel, "59X");
    EXPECT_EQ(x.usedByAirways, 1);
    EXPECT_EQ(x.lowAltUsage, 2);
    EXPECT_EQ(x.magneticVariation, 3.5f);
    EXPECT_EQ(x.identifier, "OWN");
    EXPECT_EQ(x.position.latitude, 2);
    VORElement z;
    // The placeholder name is matched with its case, so the capitals count as a real name and
    // survive the merge.
    z.name = "UNNAMED";
    z.merge(&y);
    EXPECT_EQ(z.name, "UNNAMED");
    z.merge(&n);  // another type: nothing
    EXPECT_EQ(z.frequency.mhz, 114);
}

TEST(NDBElement, FrequenciesLabelsAndDetails) {
    auto n = elementkit::readAs<NDBElement>(elementkit::golden("ndb"));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->frequency, 350);
    EXPECT_EQ(n->magneticVariation, -3.25f);
    EXPECT_EQ(elementkit::staticBytes(*n), std::string("\x05\x06\x00", 3));
    // The kHz value is part of the key, and the pair stays zero. An unset frequency is listed in
    // the same way, as 0 khz.
    EXPECT_EQ(plain(n->getNavFrequencies()), (Freqs{{"NDB: 350 khz", {{0, 0}}}}));
    EXPECT_EQ(n->getIndicatedLabel(true, nullptr), "HAM - Hamburg \xC3\x96 - NDB");
    EXPECT_EQ(n->getIndicatedLabel(false, nullptr), "HAM");
    EXPECT_EQ(n->getTrieInsertionName(1), "Hamburg \xC3\x96");
    EXPECT_EQ(n->createAML(nullptr, " h"), "<text h>Remarks:</text><text>H24</text>");
    EXPECT_TRUE(n->getComFrequencies().empty());

    NDBElement e;
    EXPECT_EQ(plain(e.getNavFrequencies()), (Freqs{{"NDB: 0 khz", {{0, 0}}}}));
    EXPECT_EQ(e.createAML(nullptr, ""), "<text>No description available.</text>");
    struct Case {
        int khz;
        const char* text;
    } cases[] = {{7, "007"}, {10, "010"}, {45, "045"}, {99, "099"}, {100, "100"}, {350, "350"}, {1234, "1234"}};
    // The number is padded with zeros to at least three digits and never cut: 7 gives "007", 1234
    // stays as it is. The key in the frequency map is not padded.
    for (const Case& c : cases) {
        e.frequency = c.khz;
        EXPECT_EQ(e.getFormattedFrequency(), c.text);
    }
}

TEST(NDBElement, MergeAndSettingsForm) {
    struct Case {
        int ownFreq, otherFreq, freq;
        const char *ownName, *name;
        float ownVar, var;
    } cases[] = {
        {-1, 350, 350, "unnamed", "unnamed", 2.5f, 2.5f},
        {350, 400, 350, "", "Other", -2000.0f, 7.0f},
        {0, 400, 400, "Own", "Own", -1000.5f, 7.0f},
    };
    // A frequency of 0 or -1 gives way to the other's, and so do the variations -2000 and -1000.5,
    // while 350 and 2.5 are kept. Unlike a VOR, an NDB keeps the name "unnamed"; an empty name is
    // what takes the other's.
    for (const Case& c : cases) {
        NDBElement a, b;
        a.frequency = c.ownFreq;
        a.name = c.ownName;
        a.magneticVariation = c.ownVar;
        a.remarks = "";
        b.frequency = c.otherFreq;
        b.name = "Other";
        b.magneticVariation = 7.0f;
        b.remarks = "B";
        b.highAltUsage = 1;
        a.merge(&b);
        EXPECT_EQ(a.frequency, c.freq);
        EXPECT_EQ(a.name, c.name);
        EXPECT_EQ(a.magneticVariation, c.var);
        EXPECT_EQ(a.remarks, " B");
        EXPECT_EQ(a.highAltUsage, 1);
    }
    NDBElement a, b;
    a.identifier = b.identifier = "HAM";
    a.position = {10, 53.6};
    b.position = northOf(a.position, 2999);
    EXPECT_TRUE(a.equals(&b));
    b.position = northOf(a.position, 3001);
    EXPECT_FALSE(a.equals(&b));

    IniFile ini = iniFrom("Ident = X\n");
    a.setFromIni(&ini);
    EXPECT_EQ(a.frequency, 0);
    EXPECT_EQ(a.magneticVariation, 0.0f);
    // Reading the file left 0 for the missing variation; setDefaults puts -2000 back, and that
    // number is written out as it is. The last form row offers -2000 too, where the VOR form
    // offers 0.
    a.setDefaults();
    EXPECT_EQ(a.magneticVariation, -2000.0f);
    IniFile out;
    a.writeToIni(&out);
    EXPECT_EQ(out.get("", "magneticVariation"), "-2000");
    EXPECT_EQ(out.get("", "Type"), "NDB");

    const ElementForm form = NDBElement::settingsForm();
    ASSERT_EQ(form.count, 11u);
    EXPECT_STREQ(form.fields[5].label, "Frequency (kHz): ");
    EXPECT_STREQ(form.fields[10].defaultValue, "-2000");
    for (const ElementFormField& f : form) EXPECT_TRUE(out.isAvailable("", f.key)) << f.key;
}

}  // namespace vor_ndb_element_test
