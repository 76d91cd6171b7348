// The airspace element against records packed independently (record_encoder.py), its static
// bytes, texts, details markup and settings form, and a sub-chart of airspaces and ground
// geometry written from their settings forms and loaded by the chart container.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "ChartTestContext.h"
#include "TempDir.h"
#include "ElementTestKit.h"
#include "TestPaths.h"
#include "chart/AirspaceElement.h"
#include "chart/ElementForm.h"
#include "chart/ExtendedChart.h"
#include "chart/GroundGeometryElement.h"
#include "common/IniFile.h"
#include "common/UnitConverter.h"
#include "tools/chartfixture/ChartFixture.h"

namespace {

using elementkit::golden;
using elementkit::staticBytes;
using elementkit::written;

// Golden records and written() carry four leading bytes that readRecord does not take, so they are
// cut off first. A read counts as good only if the offset lands exactly on the end; a reader that
// stops early fails here although readRecord returned true.
bool readPayload(AirspaceElement& a, const std::string& record) {
    const std::string payload = record.substr(4);
    unsigned offset = 0;
    const bool ok = a.readRecord(payload.data(), offset, static_cast<unsigned>(payload.size()));
    return ok && offset == payload.size();
}

// Takes the lower limit before the upper one, in the order a band is printed. Every field not
// named here keeps its constructor value, so the element has no outline and an empty name.
AirspaceElement band(const char* cls, int32_t bottom, AirspaceElement::AltitudeReference bottomRef, int32_t top,
                     AirspaceElement::AltitudeReference topRef) {
    AirspaceElement a;
    a.airspaceClass = cls;
    a.bottom = bottom;
    a.bottomReference = bottomRef;
    a.top = top;
    a.topReference = topRef;
    return a;
}

}  // namespace

TEST(AirspaceElement, GoldenRecordsReadAndWriteByteForByte) {
    const std::string empty = golden("airspace_empty"), filled = golden("airspace_filled");
    // Four leading bytes and 27 bytes of payload, the size of an airspace with empty texts and no
    // vertices.
    ASSERT_EQ(empty.size(), 4u + 27u);

    AirspaceElement a;
    a.vertices.resize(5);  // a record replaces what was there
    ASSERT_TRUE(readPayload(a, empty));
    EXPECT_TRUE(a.vertices.empty());
    EXPECT_FALSE(a.bbAvail);
    EXPECT_EQ(a.getPosition().longitude, 0.0);
    EXPECT_EQ(a.getPosition().latitude, 0.0);
    // Writing again must give the input back, which also covers fields without an expectation of
    // their own.
    EXPECT_EQ(written(a), empty);

    AirspaceElement b;
    ASSERT_TRUE(readPayload(b, filled));
    EXPECT_TRUE(b.excludes);
    EXPECT_EQ(b.topReference, AirspaceElement::FL);
    EXPECT_EQ(static_cast<int>(b.bottomReference), 7);  // kept, and labelled with nothing
    EXPECT_EQ(AirspaceElement::getLabelForAltitudeReference(b.bottomReference), "");
    EXPECT_EQ(b.top, 9500);
    // In a band label this value reads GND as a lower limit and UNL as an upper one.
    EXPECT_EQ(b.bottom, -999999);
    EXPECT_EQ(b.airspaceClass, "TSA");
    // The literal is split after the last escape because d is a hex digit and would otherwise be
    // read as part of it.
    EXPECT_EQ(b.name,
              "Z\xC3\xBCrich S\xC3\xBC"
              "d RAS");
    // getRemarks returns the raw text: the byte 2 and the extension block behind it stay in place
    // and are only taken apart by createAML.
    EXPECT_EQ(b.getRemarks(), "Nur mit Freigabe\x02t=7000;fr=123.450");
    ASSERT_EQ(b.getAreaDefiningPointCount(), 3);
    // Compared exactly, since a coordinate that passed through a float would lose its last digits.
    EXPECT_EQ(b.getAreaDefiningPoint(2).longitude, 8.123456789012345);
    // The box spans 49.0 to 49.5, so the position is not its middle, which would be 49.25.
    EXPECT_EQ(b.getPosition().latitude, 49.5);
    EXPECT_EQ(written(b), filled);

    // The bounding box: west and north, east and south, and the area of the box in metres.
    ASSERT_TRUE(b.bbAvail);
    EXPECT_EQ(b.bbNorthWest.longitude, 8.123456789012345);
    EXPECT_EQ(b.bbNorthWest.latitude, 49.5);
    EXPECT_EQ(b.bbSouthEast.longitude, 8.75);
    EXPECT_EQ(b.bbSouthEast.latitude, 49.0);
    const double north = 0.5 * 111194.940345393;
    // The width is taken at the north edge, about 45.2 km against a height of 55.6 km. At 49.0
    // degrees the box is 1.02 percent wider, so an area computed from the south edge would already
    // miss the one percent tolerance, while the middle latitude passes.
    const double east = (8.75 - 8.123456789012345) * 111194.940345393 * std::cos(49.5 * M_PI / 180.0);
    EXPECT_NEAR(b.bbArea, north * east, north * east * 0.01);
}

TEST(AirspaceElement, EveryCutOfARecordIsRefused) {
    for (const char* name : {"airspace_empty", "airspace_filled"}) {
        const std::string payload = golden(name).substr(4);
        // An empty payload would let the loop below run zero times and prove nothing.
        ASSERT_FALSE(payload.empty());
        for (size_t cut = 0; cut < payload.size(); ++cut) {
            const std::string bytes = payload.substr(0, cut);  // exactly cut bytes for the sanitizers
            unsigned offset = 0;
            AirspaceElement a;
            EXPECT_FALSE(a.readRecord(bytes.data(), offset, static_cast<unsigned>(cut))) << name << " " << cut;
            // A refused read may have moved the offset, but not beyond the bytes it was given.
            EXPECT_LE(offset, cut);
        }
    }
    // A vertex count far beyond the record is refused before anything is allocated.
    std::string payload = golden("airspace_empty").substr(4);
    // The vertex count is the last four bytes of an empty record. Little-endian, these bytes make
    // 0x0FFFFFFF, or 268435455 vertices. The number is positive, so a check for negative counts
    // alone would let it through.
    payload.replace(payload.size() - 4, 4, std::string("\xFF\xFF\xFF\x0F", 4));
    AirspaceElement a;
    unsigned offset = 0;
    EXPECT_FALSE(a.readRecord(payload.data(), offset, static_cast<unsigned>(payload.size())));
    EXPECT_TRUE(a.vertices.empty());
}

// The upper four bits of the 16-bit value are the class and the lower twelve the bottom altitude,
// spread over -500 to 9000 m. For TP at 0 ft, 500 / 9500 * 4095 = 215.5 rounds to 216 or 0xD8, and
// class 11 in front gives 0xB0D8. An unknown class leaves the upper bits 0 but still codes its
// altitude.
TEST(AirspaceElement, StaticBytesCarryClassAndLowerLimit) {
    struct Case {
        const char* cls;
        int32_t bottom;
        unsigned value;  // bytes 1 and 2, little-endian
    } cases[] = {
        {"TP", 0, 0xB0D8},                             // class 11, the surface stored as 0 codes as 216
        {"D", 0, 0x00D8},                              // not in the table
        {"TSA", 0, 0xE0D8},       {"tsa", 0, 0x00D8},  // exact, case-sensitive
        {"", 30000, 0x0FFF},                           // 9144 m, above the range
        {"CTA", -999999, 0xA000},                      // the other surface, below the range
        {"RAS", 1000, 0xC15B},                         // 304.8 m: (804.8 / 9500 * 4095) = 346.9
        {"OTHER", 0, 0x60D8},
    };
    for (const Case& c : cases) {
        AirspaceElement a = band(c.cls, c.bottom, AirspaceElement::MSL, 0, AirspaceElement::MSL);
        const std::string b = staticBytes(a);
        EXPECT_EQ(b[0], 0) << c.cls;
        // The casts keep a signed char from extending its sign: without them 0xD8 would set all
        // higher bits and hide the class.
        EXPECT_EQ(static_cast<unsigned char>(b[1]) | static_cast<unsigned char>(b[2]) << 8, c.value) << c.cls;
        char bytes[3] = {b[0], b[1], b[2]};
        EXPECT_EQ(readStaticAirspaceClass(bytes), static_cast<int>(c.value >> 12)) << c.cls;
    }
    // The upper four bits are 15 here, which reads back as 0, the same answer as for an unknown
    // class.
    char fifteen[3] = {0, 0x12, static_cast<char>(0xF3)};
    EXPECT_EQ(readStaticAirspaceClass(fifteen), 0);

    // Altitudes outside the range stick to its ends instead of wrapping into the class bits.
    EXPECT_EQ(encode12BitAltitude(-500.0), 0);
    EXPECT_EQ(encode12BitAltitude(-500.1), 0);
    EXPECT_EQ(encode12BitAltitude(9000.0), 4095);
    // Converting 1e300 or a NaN to an integer is undefined in C++, so both need an answer before
    // the conversion. NaN also fails every ordered comparison, so a plain range check does not
    // sort it to either end.
    EXPECT_EQ(encode12BitAltitude(1e300), 4095);
    EXPECT_EQ(encode12BitAltitude(std::nan("")), 0);
    EXPECT_EQ(decode12BitAltitude(0), -500.0);
    EXPECT_EQ(decode12BitAltitude(4095), 9000.0);
    EXPECT_EQ(decode12BitAltitude(0xB0D8), decode12BitAltitude(216));  // the class bits are ignored
    // One code step is 9500 / 4095 = 2.32 m. Rounding to the nearest code keeps the error within
    // half a step, 1.16 m; cutting off the fraction would exceed that. The 1e-9 only absorbs
    // floating-point noise.
    for (double m = -500.0; m <= 9000.0; m += 123.4)
        EXPECT_NEAR(decode12BitAltitude(encode12BitAltitude(m)), m, 9500.0 / 4095.0 / 2.0 + 1e-9) << m;
}

// The last blank decides, so "ED R 123 abc" gives "abc" and not "123 abc". It must lie within the
// last 20 characters, which limits a type to 19 characters; with no blank in that reach the result
// is empty.
TEST(AirspaceElement, RasLocalTypeIsTheLastWordNearTheEnd) {
    struct Case {
        const char *name, *type;
    } cases[] = {
        {"", ""},
        {"A", ""},
        {"X Y", "Y"},
        {"ED R 123 abc", "abc"},
        {"NAME ", ""},                                         // the last character is never the blank
        {"ABCDE FGHIJKLMNOPQRSTUVWX", "FGHIJKLMNOPQRSTUVWX"},  // the blank 20 from the end
        {"ABCD EFGHIJKLMNOPQRSTUVWX", ""},                     // the blank 21 from the end
        {"ABCDE FGHIJKLMNOPQRSTUVWXYZ0123", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(extractRASLocalType(c.name), c.type) << c.name;
}

TEST(AirspaceElement, AltitudeBandsAndLabels) {
    using A = AirspaceElement;
    units::UnitConverter feet(true), metres(true);
    // Switches only the altitude unit of this converter to metres; the other one keeps feet, its
    // default.
    metres.defaultUnits[units::ALTITUDE] = 0;
    // Zero reads GND as a lower limit, but as an upper one only with AGL; with MSL it stays "0 ft
    // MSL". Flight levels are the stored feet divided by 100, so 9500 gives FL 95. In metres 1500
    // ft is 457.2 and prints as 457, and 4500 ft is 1371.6 and prints as 1372. An unknown
    // reference such as 3 adds neither a word nor a trailing blank.
    struct Case {
        A element;
        // May be null, in which case the label falls back to feet.
        units::UnitConverter* unit;
        const char* bandText;
    } cases[] = {
        {band("D", 0, A::MSL, 2500, A::MSL), &feet, "[GND - 2500 ft MSL]"},
        {band("D", 1500, A::MSL, 4500, A::MSL), &feet, "[1500 ft MSL - 4500 ft MSL]"},
        {band("D", -999999, A::MSL, -999999, A::MSL), &feet, "[GND - UNL]"},
        {band("D", 1000, A::AGL, 9500, A::FL), &feet, "[1000 ft AGL - FL 95]"},
        {band("D", 6500, A::FL, 12500, A::FL), &feet, "[FL 65 - FL 125]"},
        {band("D", 0, A::AGL, 0, A::AGL), &feet, "[GND - GND]"},
        {band("D", 0, A::MSL, 0, A::MSL), &feet, "[GND - 0 ft MSL]"},
        {band("D", 1500, A::MSL, 4500, A::MSL), &metres, "[457 m MSL - 1372 m MSL]"},
        // A flight level is hundreds of feet whatever unit altitudes are shown in.
        {band("D", 1000, A::AGL, 6500, A::FL), &metres, "[305 m AGL - FL 65]"},
        {band("D", 1500, A::MSL, 4500, A::MSL), nullptr, "[1500 ft MSL - 4500 ft MSL]"},
        {band("D", -1500, A::MSL, 4500, static_cast<A::AltitudeReference>(3)), &metres, "[-457 m MSL - 1372 m]"},
    };
    for (Case& c : cases) EXPECT_EQ(c.element.createAltitudeLabel(c.unit), c.bandText);

    A d = band("D", 0, A::MSL, 2500, A::MSL);
    d.excludes = true;
    d.name = "X";
    EXPECT_EQ(d.getIndicatedLabel(true, &feet), "EXCLUDED from D\n[GND - 2500 ft MSL]\nX");
    // The short form ignores the exclusion, the band and the name.
    EXPECT_EQ(d.getIndicatedLabel(false, &feet), "Class D");
    d.excludes = false;
    // Without a name the label ends after the band, with no line break left hanging.
    d.name.clear();
    EXPECT_EQ(d.getIndicatedLabel(true, &feet), "D\n[GND - 2500 ft MSL]");
    A tp = band("TP", 0, A::MSL, 0, A::MSL);
    // With its upper limit at 0 a traffic pattern shows no altitude line at all. Once a top is
    // set, only that limit appears, without brackets and without the lower one.
    EXPECT_EQ(tp.getIndicatedLabel(true, &feet), "Traffic Pattern");
    EXPECT_EQ(tp.getIndicatedLabel(false, &feet), "TP");
    tp.top = 1000;
    tp.topReference = A::AGL;
    EXPECT_EQ(tp.getIndicatedLabel(true, &metres), "Traffic Pattern\n305 m AGL");
    EXPECT_EQ(A().getIndicatedLabel(false, &feet), "Class ");
    EXPECT_EQ(A().getTrieInsertionNameCount(), 0);
}

TEST(AirspaceElement, DetailsMarkup) {
    using A = AirspaceElement;
    units::UnitConverter feet(true);
    // This text goes verbatim into the opening tag of the headings and of nothing else, so it has
    // to bring its own leading blank.
    const std::string h = " color=\"1\"";
    const std::string safeUse =
        "<text>Please check the applicable laws and official publications to get detailed informations for a safe "
        "and lawful airspace usage.</text>";

    A d = band("D", 0, A::MSL, 2500, A::MSL);
    d.excludes = true;
    d.name = "X";
    EXPECT_EQ(d.createAML(&feet, h),
              "<text>Airspace EXCLUDED from D</text><text>[GND - 2500 ft MSL]</text><text>X</text>"
              "<text color=\"1\">Class/Type description:</text><text>Class D airspace:</text>" +
                  safeUse);

    // Traffic patterns get neither the class description nor the closing notice on safe use.
    A tp = band("TP", 0, A::MSL, 0, A::MSL);
    EXPECT_EQ(tp.createAML(&feet, h), "<text>Traffic Pattern</text>");
    tp.top = 1200;
    // The remark holds a backslash followed by the letter n, two characters and not a line break.
    // createAML splits there into separate text lines.
    tp.remarks = "one\\ntwo";
    EXPECT_EQ(
        tp.createAML(&feet, h),
        "<text>Traffic Pattern: 1200 ft MSL</text><text color=\"1\">Remarks:</text><text>one</text><text>two</text>");

    // Remarks made only of an extension block: no heading, the extension lines.
    struct Case {
        // Byte 2 starts the extension block, whose key=value pairs are separated by semicolons. A
        // value under fn replaces the label of the fr line, but gives no line without an fr; an
        // empty t gives none either. In the plain part a semicolon splits lines and the blanks
        // after it are dropped. The literals are broken after the escape where an f follows,
        // because f is a hex digit.
        const char* remarks;
        const char* lines;
    } cases[] = {
        {"\x02t=7000;m=121.500;fr=123.450;fn=Langen Info",
         "<text>Transponder Code: 7000</text><text>Monitor Frequency: 121.500</text><text>Langen Info: 123.450</text>"},
        {"\x02"
         "fr=119.000",
         "<text>Frequency: 119.000</text>"},
        {"\x02"
         "fn=Nobody;t=",
         ""},
        {"Active;          HX\x02"
         "fr=1",
         "<text color=\"1\">Remarks:</text><text>Active</text><text>HX</text><text>Frequency: 1</text>"},
    };
    for (const Case& c : cases) {
        A r = band("RA", 0, A::MSL, 2500, A::MSL);
        r.remarks = c.remarks;
        const std::string title = "<text>Airspace RA</text><text>[GND - 2500 ft MSL]</text>";
        const std::string tail = "<text color=\"1\">Class/Type description:</text><text>Restricted area.";
        const std::string aml = r.createAML(&feet, h);
        ASSERT_EQ(aml.compare(0, title.size(), title), 0) << aml;
        // Cuts out what stands between the band and the description heading. For the remark with
        // only fn and an empty t this must be nothing, so the two parts touch.
        EXPECT_EQ(aml.substr(title.size(), aml.find(tail) - title.size()), c.lines) << c.remarks;
    }

    // "TSA" brings two line breaks of its own; an empty class its generic line.
    const std::string tsa = band("TSA", 0, A::MSL, 0, A::MSL).createAML(&feet, "");
    EXPECT_NE(tsa.find("<text>Class/Type description:</text><text>Temporary segregated area (FUA). Airspace of "
                       "pre-defined dimensions"),
              std::string::npos);
    EXPECT_NE(tsa.find("exclusive use of specific users during a predetermined period of time.</text><text>(NATO) An "
                       "area"),
              std::string::npos);
    EXPECT_NE(tsa.find("friendly forces.</text><text>An area under military jurisdiction in which special security "
                       "measures are employed to prevent unauthorized entry.</text>" +
                       safeUse),
              std::string::npos);
    // The two blanks stand on either side of the empty class name.
    EXPECT_NE(A().createAML(&feet, "").find("<text>Class  airspace:</text>"), std::string::npos);
}

TEST(AirspaceElement, DescriptionAndConsoleDump) {
    AirspaceElement a = band("D", 0, AirspaceElement::MSL, 2500, AirspaceElement::FL);
    a.name = "X";
    a.remarks = "r";
    a.vertices = {{8.5, 49.5}, {8.75, 49.25}};
    // The outline was assigned directly, so the box is computed by hand here; the dump below
    // expects it to be available.
    a.recalculateBoundingBox();
    IniFile ini;
    a.writeToIni(&ini);
    // Limits appear as stored, with the reference attached: 2500FL here, where a band label would
    // print FL 25.
    EXPECT_EQ(a.createDescriptionString(),
              "Ini: " + ini.toString() + "\nClass: D\nName: X\nRemarks: r\nTop: 2500FL\nBottom: 0MSL\n#Vertices: 2\n");

    testing::internal::CaptureStdout();
    a.print();
    const std::string out = testing::internal::GetCapturedStdout();
    // The dump gives the number of vertices but does not list them one by one.
    EXPECT_EQ(out.find("[0]"), std::string::npos) << out;
    EXPECT_EQ(out.find("[1]"), std::string::npos) << out;
    EXPECT_NE(out.find("VCount = 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("bbAvail: 1 bbArea: "), std::string::npos) << out;

    // Google Test allows one stdout capture at a time, so the first has to be fetched before this
    // one starts.
    testing::internal::CaptureStdout();
    AirspaceElement().print();
    const std::string none = testing::internal::GetCapturedStdout();
    // The expected ending is 21 characters long, line break included. An element without a box
    // must still print both values.
    EXPECT_EQ(none.substr(none.size() - 21), "bbAvail: 0 bbArea: 0\n");
}

TEST(AirspaceElement, SettingsFormRoundTripsExactly) {
    AirspaceElement a;
    ASSERT_TRUE(readPayload(a, golden("airspace_filled")));
    IniFile ini;
    a.writeToIni(&ini);
    EXPECT_EQ(ini.get("", "Type"), "AIRSPACE");
    EXPECT_EQ(ini.get("", "mslReferenceBottom"), "7");
    AirspaceElement back;
    back.setFromIni(&ini);
    // Comparing the packed bytes checks all recorded fields at once, and demands that the decimal
    // text in the settings form restores each double bit for bit.
    EXPECT_EQ(written(back), written(a));  // doubles and the odd reference byte included
    EXPECT_EQ(back.bbArea, a.bbArea);

    // Writing a shorter outline leaves the old vertex sections in the file.
    back.vertices.resize(1);
    back.writeToIni(&ini);
    EXPECT_EQ(ini.get("", "VCount"), "1");
    // The section still holds the old third vertex, so a reader has to go by VCount and not by the
    // sections it finds.
    EXPECT_TRUE(ini.isSectionAvailable("2"));

    // setDefaults keeps the outline and resets everything else.
    back.setDefaults();
    AirspaceElement reference;
    // Only the outline is shared with the new element, so any other recorded field that
    // setDefaults missed would show up as a byte difference.
    reference.vertices = back.vertices;
    EXPECT_EQ(written(back), written(reference));
    // One vertex is left, yet the box counts as missing until it is computed again.
    EXPECT_FALSE(back.bbAvail);
    EXPECT_EQ(back.bbArea, 0.0);
    AirspaceElement fresh;
    EXPECT_EQ(fresh.topReference, AirspaceElement::MSL);
    EXPECT_EQ(fresh.bottomReference, AirspaceElement::MSL);
}

// Bad values are brought into range or dropped without an error. Numbers beyond 32 bits stick to
// the nearest limit, "2500ft" is read up to the first letter, and "x" gives 0. A negative or huge
// VCount yields no vertices at all instead of a shortened outline.
TEST(AirspaceElement, SettingsFormValuesThatDoNotFit) {
    struct Case {
        const char* text;
        size_t vertices;
        int32_t top, bottom;
        // References are limited to one byte by clamping, not wrapping: 300 becomes 255 rather
        // than 44, and -1 becomes 0 rather than 255. A missing key reads as 0, even though a new
        // element starts with MSL.
        int topRef, bottomRef;
        bool excludes;
    } cases[] = {
        // VCount 3 with the sections "0" and "2" only: the middle vertex stays at 0/0.
        {"VCount = 3\n[0]\nLong = 8\nLat = 49\n[2]\nLong = 9\nLat = 50\n", 3, 0, 0, 0, 0, false},
        {"VCount = -4\n[0]\nLong = 8\n", 0, 0, 0, 0, 0, false},
        {"VCount = 2000000\n", 0, 0, 0, 0, 0, false},
        {"Top = 99999999999\nBot = -99999999999\n", 0, INT32_MAX, INT32_MIN, 0, 0, false},
        {"Top = 2500ft\nBot = x\nexcludes = 2\n", 0, 2500, 0, 0, 0, true},
        {"mslReferenceTop = 7\nmslReferenceBottom = 300\n", 0, 0, 0, 7, 255, false},
        {"mslReferenceTop = -1\nmslReferenceBottom = 2\n", 0, 0, 0, 0, 2, false},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.setFromString(c.text);
        AirspaceElement a;
        // Starts out true so that rows without the key prove that loading resets the flag to
        // false.
        a.excludes = true;
        a.setFromIni(&ini);
        EXPECT_EQ(a.vertices.size(), c.vertices) << c.text;
        EXPECT_EQ(a.top, c.top) << c.text;
        EXPECT_EQ(a.bottom, c.bottom) << c.text;
        EXPECT_EQ(static_cast<int>(a.topReference), c.topRef) << c.text;
        EXPECT_EQ(static_cast<int>(a.bottomReference), c.bottomRef) << c.text;
        EXPECT_EQ(a.excludes, c.excludes) << c.text;
        // Only the first row has three vertices; in the others these indexes would lie outside the
        // vector.
        if (c.vertices == 3) {
            EXPECT_EQ(a.vertices[1].longitude, 0.0);
            EXPECT_EQ(a.vertices[1].latitude, 0.0);
            EXPECT_EQ(a.vertices[2].latitude, 50.0);
        }
    }
}

TEST(AirspaceElement, EditorForms) {
    using VT = CommonIniEditor::ValueType;
    struct Row {
        const char *key, *label, *value;
        VT kind;
    };
    // A failed ASSERT leaves only this lambda, so the remaining forms are still checked.
    auto expectRows = [](ElementForm form, std::initializer_list<Row> rows) {
        // The count comes first because the loop steps through the form by the number of expected
        // rows and would run past the end of a shorter one.
        ASSERT_EQ(form.count, rows.size());
        const ElementFormField* f = form.begin();
        for (const Row& r : rows) {
            // The texts are C strings, so they are compared by content; a plain comparison would
            // look at the pointers.
            EXPECT_STREQ(f->key, r.key);
            EXPECT_STREQ(f->label, r.label);
            EXPECT_STREQ(f->defaultValue, r.value);
            EXPECT_EQ(f->kind, r.kind) << r.key;
            ++f;
        }
    };
    // Row order is part of the check. The values are what the editor offers, not what a new
    // element holds: Class is "D" here but empty after construction. Keys such as excludes and
    // mslReferenceTop are read by setFromIni without having a row.
    expectRows(AirspaceElement::settingsForm(), {{"Type", "Type: ", "AIRSPACE", VT::NOT_EDITABLE},
                                                 {"Top", "Top (MSL): ", "0", VT::INT},
                                                 {"Bot", "Bottom (MSL): ", "0", VT::INT},
                                                 {"Class", "Class: ", "D", VT::STRING},
                                                 {"Rem", "Remarks: ", "-", VT::STRING},
                                                 {"VCount", "#Vertices: ", "4", VT::INT}});
    expectRows(AirspaceElement::vertexForm(), {{"Long", "Longitude: ", "8.5", VT::DOUBLE},
                                               {"Lat", "Latitude: ", "49.5", VT::DOUBLE},
                                               {"Arc", "Create Arc with next two vertices", "0", VT::BOOLEAN}});
    // The key type in lower case is a number of the element, distinct from Type, which names the
    // kind of element. The vertex count is posCount here and VCount for airspaces.
    expectRows(GroundGeometryElement::settingsForm(), {{"type", "Type: ", "0", VT::INT},
                                                       {"geotype", "Geo Type: ", "0", VT::INT},
                                                       {"altitude", "Altitude (ft MSL): ", "32767", VT::INT},
                                                       {"width", "Width (0.5m): ", "0", VT::INT},
                                                       {"name", "Name: ", "T", VT::STRING},
                                                       {"posCount", "#Vertices: ", "2", VT::INT}});
    expectRows(GroundGeometryElement::vertexForm(),
               {{"Long", "Longitude: ", "8.5", VT::DOUBLE}, {"Lat", "Latitude: ", "49.5", VT::DOUBLE}});
}

// Both kinds written from their settings forms (root keys, then one section per vertex) by the
// chart fixture and read back through the chart container.
TEST(AirspaceElement, ChartFixtureWritesBothKindsFromTheirForms) {
    // Declared before the chart so that it is destroyed after it, since the chart is given its
    // context.
    ChartTestApp app;
    // The first block describes the chart, and each line of dashes starts another element.
    // Airspace vertices sit in sections 0, 1, 2 and ground vertices in p0, p1. The upper reference
    // is written out because a missing one would load as 0, while 1 is what gives MSL in the label
    // below.
    const std::string description =
        "ChartVersion = 1\nVendor = A\nAreaName = g\nLocation = g\n"
        "---\nType = AIRSPACE\nClass = CTR\nname = Z\xC3\xBCrich\nTop = 2500\nBot = 0\nmslReferenceTop = 1\n"
        "VCount = 3\n[0]\nLong = 8.5\nLat = 47.5\n[1]\nLong = 8.625\nLat = 47.25\n[2]\nLong = 8.375\nLat = 47.125\n"
        "---\nType = GROUNDGEOMETRY\ntype = 12\ngeotype = 0\naltitude = 32767\nposCount = 2\nname = Rhein\n"
        "[p0]\nLong = 8.5\nLat = 47.5\n[p1]\nLong = 8.75\nLat = 47.625\n";
    const auto r = chartfixture::writeSubChart(description, app.dir / "ChartData", "g.sci", true);
    ASSERT_TRUE(r.ok) << r.error;
    ExtendedChart chart(app.context.get(), true, nullptr, 100000, 80);
    // Elements keep the order of the description, so the airspace is at 0 and the ground geometry
    // at 1. The cast gives null for any other kind, hence the check before use.
    auto* a = dynamic_cast<AirspaceElement*>(chart.getChartElement(0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getIndicatedLabel(true, nullptr), "CTR\n[GND - 2500 ft MSL]\nZ\xC3\xBCrich");
    ASSERT_EQ(a->vertices.size(), 3u);
    // The coordinates are multiples of one eighth and exact in binary, so equality without a
    // tolerance is fair.
    EXPECT_EQ(a->vertices[2].latitude, 47.125);
    auto* g = dynamic_cast<GroundGeometryElement*>(chart.getChartElement(1));
    ASSERT_NE(g, nullptr);
    // Type 12 supplies the word Coastline, and the name follows after a colon.
    EXPECT_EQ(g->getIndicatedLabel(true, nullptr), "Coastline: Rhein");
    ASSERT_EQ(g->vertices.size(), 2u);
    EXPECT_EQ(g->vertices[1].longitude, 8.75);
}
