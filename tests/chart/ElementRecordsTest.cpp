// The element records of the mark and the waypoint, their static bytes, labels and settings
// form, the airport's flags, and what the element base class does by itself.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "chart/AirportElement.h"
#include "chart/IChartElement.h"
#include "chart/MarkElement.h"
#include "chart/WaypointElement.h"
#include "common/IniFile.h"
#include "TempDir.h"
#include "TestShapeElement.h"

namespace element_records_test {

namespace {

// Copies the value's bytes as they lie in memory, so on a little-endian host 4 becomes 04 00 00
// 00.
std::string le32(uint32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}
std::string f64(double v) {
    return std::string(reinterpret_cast<const char*>(&v), 8);
}
// A string in a record is its byte count followed by the bytes, with no terminator; an empty
// string is therefore four zero bytes.
std::string str(const std::string& s) {
    return le32(static_cast<uint32_t>(s.size())) + s;
}

// The record an element writes (type tag included).
std::string written(IChartElement& e) {
    TempDir dir;
    const std::string path = dir / "r.dat";
    {
        // The inner scope closes the stream before the file is read back; otherwise buffered bytes
        // could still be missing from the result.
        std::ofstream out(path, std::ios::binary);
        e.write(out);
    }
    return TempDir::read(path);
}

std::string staticBytes(IChartElement& e) {
    // The buffer starts with nines so that a byte which writeStaticData leaves untouched shows up
    // as 9 instead of passing for a zero.
    char b[3] = {9, 9, 9};
    e.writeStaticData(b);
    return std::string(b, 3);
}

}  // namespace

TEST(ElementRecords, MarkRecordIsLatitudeFirstAndRoundTrips) {
    // The payload carries no type tag: readRecord starts behind it, while write puts it in front,
    // which is why the comparison below adds le32(4).
    const std::string payload = f64(48.5) + f64(11.25) + str("Home") + str("");
    MarkElement m;
    unsigned offset = 0;
    ASSERT_TRUE(m.readRecord(payload.data(), offset, static_cast<unsigned>(payload.size())));
    EXPECT_EQ(offset, payload.size());
    EXPECT_DOUBLE_EQ(m.getPosition().longitude, 11.25);
    EXPECT_DOUBLE_EQ(m.getPosition().latitude, 48.5);
    EXPECT_EQ(m.name, "Home");
    EXPECT_EQ(written(m), le32(4) + payload);
    // The explicit length 3 keeps the zero bytes; built from the literal alone, the string would
    // end after the first byte.
    EXPECT_EQ(staticBytes(m), std::string("\x04\0\0", 3));
    EXPECT_EQ(m.getIndicatedLabel(true, nullptr), "Home - Mark");
    EXPECT_EQ(m.getIndicatedLabel(false, nullptr), "Home");
    EXPECT_EQ(m.getTrieInsertionNameCount(), 0);
    EXPECT_EQ(m.createAML(nullptr, ""), "<text>No description available.</text>");
    // A mark has one position, and an index as far out as 7 still yields it.
    EXPECT_DOUBLE_EQ(m.getAreaDefiningPoint(7).latitude, 48.5);
}

TEST(ElementRecords, WaypointRecordFlagsAndStaticBits) {
    // The five flag bytes follow the two strings. Only the second is clear, and the static byte
    // 0x1D below shows the same pattern: bits 0, 2, 3 and 4 set, bit 1 clear. The 5 counts there
    // as one set bit but must survive unchanged in the written record.
    const std::string payload = f64(-33.5) + f64(151.25) + str("ABCDE") + str("r") + std::string("\x01\x00\x05\x01\x01", 5);
    WaypointElement w;
    unsigned offset = 0;
    ASSERT_TRUE(w.readRecord(payload.data(), offset, static_cast<unsigned>(payload.size())));
    EXPECT_EQ(offset, payload.size());
    EXPECT_EQ(w.identifier, "ABCDE");
    EXPECT_EQ(w.usedByAirways, 5);  // kept as stored, still a set bit
    EXPECT_EQ(staticBytes(w), std::string("\x03\x1D\x00", 3));
    EXPECT_EQ(written(w), le32(3) + payload);
    EXPECT_EQ(w.getIndicatedLabel(true, nullptr), "ABCDE - Waypoint");
    // A waypoint that is not public contributes no search names, and its long label hides the
    // identifier; the short label still shows it.
    w.isPublic = 0;
    EXPECT_EQ(w.getTrieInsertionNameCount(), 0);
    EXPECT_EQ(w.getIndicatedLabel(true, nullptr), "Waypoint (non public)");
    EXPECT_EQ(w.getIndicatedLabel(false, nullptr), "ABCDE");
}

// Every cut of a record must be refused without reading past it.
TEST(ElementRecords, TruncatedRecordsAreRefusedAtEveryLength) {
    WaypointElement w;
    w.identifier = "WPT";
    w.remarks = "some remark";
    // The tag is cut off because readRecord expects the offset to stand behind it.
    const std::string wr = written(w).substr(4);
    MarkElement m;
    m.name = "Mark";
    const std::string mr = written(m).substr(4);
    for (const std::string* r : {&wr, &mr}) {
        // The full length is left out, since only a complete record may be accepted. Cut 0 covers
        // an empty buffer.
        for (size_t cut = 0; cut < r->size(); ++cut) {
            std::string bytes = r->substr(0, cut);
            unsigned offset = 0;
            WaypointElement a;
            MarkElement b;
            const bool ok = r == &wr ? a.readRecord(bytes.data(), offset, static_cast<unsigned>(cut))
                                     : b.readRecord(bytes.data(), offset, static_cast<unsigned>(cut));
            EXPECT_FALSE(ok) << cut;
            EXPECT_LE(offset, cut);
        }
    }
    // A string count far beyond the record.
    const std::string huge = f64(1) + f64(2) + le32(0xFFFFFFF0u);
    unsigned offset = 0;
    // The count sits at bytes 16 to 19, so the text would start at 20. In 32 bits 20 + 0xFFFFFFF0
    // wraps round to 4, which looks as if it fits; the count has to be held against the bytes that
    // remain, not added to the offset first.
    EXPECT_FALSE(m.readRecord(huge.data(), offset, static_cast<unsigned>(huge.size())));
}

TEST(ElementRecords, SettingsFormsRoundTripWithExactPositions) {
    WaypointElement w;
    // The many digits matter: the comparisons below are exact, so the form must write enough of
    // them to parse back to the same double.
    w.position = {8.682123456789, 49.123456789012};
    w.identifier = "XYZ";
    w.remarks = "a;b";
    w.isReportingPoint = 1;
    IniFile ini;
    w.writeToIni(&ini);
    EXPECT_EQ(ini.get("", "Type"), "WAYPOINT");
    WaypointElement back;
    back.setFromIni(&ini);
    EXPECT_EQ(back.position.longitude, w.position.longitude);
    EXPECT_EQ(back.position.latitude, w.position.latitude);
    EXPECT_EQ(written(back), written(w));

    // A missing "pub" gives a point that is not public; an empty form an empty mark name.
    IniFile empty;
    back.setFromIni(&empty);
    EXPECT_EQ(back.isPublic, 0);
    MarkElement m;
    m.setFromIni(&empty);
    EXPECT_EQ(m.name, "");
    // The name "unnamed" comes from setDefaults alone; setFromIni does not fall back to it when
    // the key is missing.
    m.setDefaults();
    EXPECT_EQ(m.name, "unnamed");
}

TEST(ElementRecords, WaypointMergeAndEquality) {
    // An empty side adds nothing, equal remarks are not doubled, and differing ones are joined by
    // a line break with the element's own text first.
    struct Case {
        const char *own, *other, *result;
    } cases[] = {{"A", "", "A"}, {"", "B", "B"}, {"A", "B", "A\nB"}, {"A", "A", "A"}};
    for (const Case& c : cases) {
        WaypointElement a, b;
        a.remarks = c.own;
        b.remarks = c.other;
        // The flag is set only on the other waypoint, so finding it in the merged one shows that
        // merging takes over set flags.
        b.isReportingPoint = 1;
        a.merge(&b);
        EXPECT_EQ(a.remarks, c.result);
        EXPECT_EQ(a.isReportingPoint, 1);
    }
    WaypointElement a, b;
    a.identifier = b.identifier = "SAME";
    a.position = {11.0, 48.0};
    b.position = {11.0, 48.028};  // about 3100 m north
    EXPECT_FALSE(a.equals(&b));
    // 0.01 degrees of latitude is about 1100 m, near enough to count as the same waypoint. An
    // equal identifier alone does not suffice, as the 3100 m case shows.
    b.position = {11.0, 48.01};
    EXPECT_TRUE(a.equals(&b));
    // An element of another type must compare unequal rather than be read as a waypoint.
    MarkElement m;
    EXPECT_FALSE(a.equals(&m));
}

TEST(ElementRecords, RemarkLinesInTheDetails) {
    WaypointElement w;
    // Three separators occur here: a real line break, the two characters backslash and n, and a
    // semicolon followed by ten spaces.
    w.remarks = "one\ntwo\\nthree;          four";
    // The second argument is pasted into the first opening tag only, so it has to bring its own
    // leading space.
    EXPECT_EQ(w.createAML(nullptr, " c=\"1\""),
              "<text c=\"1\">Remarks:</text><text>one</text><text>two</text><text>three</text><text>four</text>");
}

TEST(ElementRecords, AirportFlagsInStaticDataAndForm) {
    AirportElement a;
    a.isHeliport = 1;
    a.isMilitary = 7;
    EXPECT_EQ(staticBytes(a), std::string("\x07\x62\x00", 3));
    IniFile ini;
    a.identifier = "";
    a.name = "A B";
    a.writeToIni(&ini);
    EXPECT_EQ(ini.get("", "Heli"), "1");
    EXPECT_EQ(ini.get("", "Military"), "7");  // the flag byte as stored
    AirportElement back;
    back.setFromIni(&ini);
    EXPECT_EQ(back.isHeliport, 1);
    EXPECT_EQ(back.getIndicatedLabel(true, nullptr), "A B - Heliport");
    // The whole name, then the one-byte word after the last separator.
    ASSERT_EQ(back.getTrieInsertionNameCount(), 2);
    EXPECT_EQ(back.getTrieInsertionName(1), "B");
    AirportElement fresh;
    fresh.identifier = "ABCD";
    fresh.name = "North-East Field";
    // Identifier and whole name make two entries; the hyphen and the space both split the name,
    // adding "North", "East" and "Field".
    ASSERT_EQ(fresh.getTrieInsertionNameCount(), 5);
    EXPECT_EQ(fresh.getTrieInsertionName(2), "North");
    EXPECT_EQ(fresh.getTrieInsertionName(4), "Field");
}

TEST(ElementRecords, TypeNamesAndBaseBehaviour) {
    const char* names[] = {"AIRSPACE", "AIRWAY_SEGMENT", "OBSTRUCTION", "WAYPOINT", "MARK", "NDB",
                           "VOR",      "AIRPORT",        "GROUNDGEOMETRY", "POI", "INVALID"};
    // The table is indexed by the type number that also opens a record: WAYPOINT is 3 and MARK is
    // 4, as in the tests above. Reordering it would attach wrong names to stored types.
    for (int i = 0; i < 11; ++i) EXPECT_STREQ(elementTypeName[i], names[i]);
    MarkElement m;
    IChartElement& e = m;
    EXPECT_EQ(e.getAccuracy(), 0);
    EXPECT_TRUE(e.isLowAltitudeRelevant());
    EXPECT_TRUE(e.isHighAltitudeRelevant());
    EXPECT_TRUE(e.getComFrequencies().empty());
    TestShapeElement shape(IChartElement::MARK, {});
    EXPECT_EQ(static_cast<IChartElement&>(shape).createAML(nullptr, ""), "<empty />");
}

}  // namespace element_records_test
