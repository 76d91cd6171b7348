// The airport's binary record against records packed independently by record_encoder.py, its
// static bytes, and its settings file with the mends for broken files.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "chart/AirportElement.h"
#include "chart/AirportSketch.h"
#include "chart/Runway.h"
#include "common/IniFile.h"
#include "TempDir.h"
#include "ElementTestKit.h"
#include "TestPaths.h"

namespace {

using elementkit::golden;
using elementkit::staticBytes;
using elementkit::written;

// Reads a payload (the record without its type tag); the whole payload must be used.
bool readPayload(AirportElement& a, const std::string& payload) {
    // readRecord starts at the offset and moves it past what it has used, so comparing it with the
    // size afterwards shows whether bytes were left over.
    unsigned offset = 0;
    const bool ok = a.readRecord(payload.data(), offset, static_cast<unsigned>(payload.size()));
    EXPECT_EQ(offset, payload.size());
    return ok;
}

// Stricter than ==, which takes 0.0 and -0.0 as equal and a NaN as different from itself.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST(AirportRecord, GoldenRecordsReadBackAndWriteByteForByte) {
    for (const char* name : {"airport_empty", "airport_full"}) {
        const std::string record = golden(name);
        // Checked before the four bytes of the type tag are cut off, because substr throws when
        // the record is shorter than that.
        ASSERT_GT(record.size(), 4u) << name;
        AirportElement a;
        ASSERT_TRUE(readPayload(a, record.substr(4))) << name;
        // Written output carries the type tag again, so it is compared with the whole record and
        // not with the payload.
        EXPECT_EQ(written(a), record) << name;
    }

    AirportElement empty;
    ASSERT_TRUE(readPayload(empty, golden("airport_empty").substr(4)));
    // The empty airport pins the minimum size: with no text, runways or frequencies, the payload
    // is exactly minRecordSize bytes.
    EXPECT_EQ(golden("airport_empty").size(), 4u + AirportElement::minRecordSize);
    EXPECT_EQ(empty.position.latitude, 49.5);
    EXPECT_EQ(empty.position.longitude, 8.25);
    EXPECT_EQ(empty.identifier, "");
    EXPECT_EQ(empty.name, "");
    EXPECT_EQ(empty.elevation, -6000);
    EXPECT_EQ(empty.patternAltitude, -1);
    EXPECT_TRUE(empty.runways.empty());
    EXPECT_TRUE(empty.frequencies.empty());
    // The length of 3 is passed explicitly, since the string would otherwise end before the zero
    // byte.
    EXPECT_EQ(staticBytes(empty), std::string("\x07\x40\x00", 3));  // no runways: bit 6
    // Reading builds the sketch even when there are no runways, so code that draws it finds an
    // object with a count of 0.
    ASSERT_NE(empty.sketch, nullptr);
    EXPECT_EQ(empty.sketch->getRunwaySketchCount(), 0);

    AirportElement full;
    ASSERT_TRUE(readPayload(full, golden("airport_full").substr(4)));
    // The literal is split before the d because a hexadecimal escape takes every hex digit that
    // follows, and \xBC would swallow it.
    EXPECT_EQ(full.name, "Z\xC3\xBCrich-S\xC3\xBC" "d \xE2\x9C\x88 Field");
    EXPECT_EQ(full.identifier, "EDDB");
    EXPECT_EQ(full.fuel, "100LL, JET A1");
    EXPECT_EQ(full.elevation, 157);
    EXPECT_EQ(full.patternAltitude, 1000);
    EXPECT_EQ(full.getAccuracy(), 200);  // the unsigned byte, widened
    // The answer depends on the type the call goes through: the same object reports 200 as an
    // AirportElement and 0 as an IChartElement.
    EXPECT_EQ(static_cast<IChartElement&>(full).getAccuracy(), 0);  // the element slot ranks all alike
    EXPECT_EQ(full.isHeliport, 2);       // flag bytes are kept as stored
    EXPECT_EQ(full.isTowered, 255);
    ASSERT_EQ(full.runways.size(), 2u);
    const Runway& r = full.runways[0];
    EXPECT_EQ(r.surface, Runway::SOLID);
    EXPECT_EQ(r.length, 9843);
    EXPECT_EQ(r.width, 148);
    EXPECT_EQ(r.direction, 72);
    EXPECT_EQ(r.trafficPattern0, 1);
    EXPECT_EQ(r.lights, 2);
    EXPECT_EQ(r.threshold0.longitude, 13.4910125);  // thresholds are stored longitude first
    EXPECT_EQ(r.threshold0.latitude, 52.3623875);
    // Like the airport's flags, the threshold's flag comes back as the stored byte. Code that uses
    // it has to test for non-zero, not for 1.
    EXPECT_EQ(r.hasThreshold0, 2);
    EXPECT_EQ(r.thresholdElevation1, 161);
    EXPECT_EQ(r.glideSlope1, 2.75f);
    EXPECT_EQ(r.designator0, "07L");
    EXPECT_EQ(r.designator1, "25R");
    ASSERT_EQ(r.approaches0.size(), 2u);
    EXPECT_EQ(r.approaches0[1].name, "LOC/DME");
    EXPECT_EQ(r.approaches0[1].frequency.mhz, 109);
    EXPECT_EQ(r.approaches0[1].frequency.khz, 950);
    EXPECT_EQ(r.approaches1.size(), 1u);
    EXPECT_EQ(r.getAccuracy(), 3);
    EXPECT_EQ(full.runways[1].surface, Runway::UNKNOWN);
    EXPECT_TRUE(full.runways[1].designator0.empty());
    // Asserted before the lookups below, because operator[] adds a group that is missing and would
    // hide its absence.
    ASSERT_EQ(full.frequencies.size(), 3u);
    EXPECT_EQ(full.frequencies["TOWER"].size(), 2u);
    EXPECT_EQ(full.frequencies["TOWER"][1].khz, 5);
    EXPECT_EQ(full.frequencies["T\xC3\xBCrm"][0].mhz, 120);
    // 0x1A is 0x02 + 0x08 + 0x10. The stored 2 for the heliport and 255 for the tower set one bit
    // each.
    EXPECT_EQ(staticBytes(full), std::string("\x07\x1A\x00", 3));  // heliport, glider, towered
}

TEST(AirportRecord, RepeatedGroupsUniteAndEmptyGroupsVanish) {
    AirportElement a;
    ASSERT_TRUE(readPayload(a, golden("airport_groups").substr(4)));
    ASSERT_EQ(a.frequencies.size(), 1u);
    const std::vector<Frequency>& twr = a.frequencies["TWR"];
    // Groups of the same name are joined in the order of the record, so the frequencies of a later
    // group follow those of the first.
    ASSERT_EQ(twr.size(), 3u);
    EXPECT_EQ(twr[0].mhz, 120);
    EXPECT_EQ(twr[1].khz, 700);
    EXPECT_EQ(twr[2].khz, 500);
    EXPECT_EQ(staticBytes(a), std::string("\x07\x01\x00", 3));
    EXPECT_EQ(a.getComFrequencies().size(), 1u);
}

// A record cut anywhere is refused, never read past; a count beyond the bytes left is refused
// before anything is allocated; bytes after the last field are left unread.
TEST(AirportRecord, CutAndLyingRecordsAreRefused) {
    for (const char* name : {"airport_empty", "airport_full", "airport_groups"}) {
        const std::string payload = golden(name).substr(4);
        // The loop stops one short of the full size, as the whole payload is valid and would be
        // accepted.
        for (size_t cut = 0; cut < payload.size(); ++cut) {
            // A buffer of exactly the cut length, so the sanitizers see any read past it.
            std::unique_ptr<char[]> bytes(new char[cut == 0 ? 1 : cut]);
            std::memcpy(bytes.get(), payload.data(), cut);
            AirportElement a;
            unsigned offset = 0;
            EXPECT_FALSE(a.readRecord(bytes.get(), offset, static_cast<unsigned>(cut))) << name << " cut " << cut;
            // Even a refused read must leave the offset inside the buffer, because the caller may
            // use it to go on.
            EXPECT_LE(offset, cut);
            EXPECT_NE(a.sketch, nullptr);  // consistent with whatever runways were read
        }
    }
    std::string lying = golden("airport_empty").substr(4);
    const uint32_t huge = 0xFFFFFFFFu;
    // The count follows 20 bytes of fixed fields. With all bits set it is 4294967295 in either
    // byte order, far more runways than the few remaining bytes can hold.
    std::memcpy(&lying[8 + 8 + 4], &huge, 4);  // the runway count
    AirportElement a;
    unsigned offset = 0;
    EXPECT_FALSE(a.readRecord(lying.data(), offset, static_cast<unsigned>(lying.size())));

    const std::string longer = golden("airport_empty").substr(4) + "tail";
    // The offset is both input and output and still stands where the refused read stopped. Without
    // the reset the next read would start in the middle of the record.
    offset = 0;
    EXPECT_TRUE(a.readRecord(longer.data(), offset, static_cast<unsigned>(longer.size())));
    // The four bytes of the tail stay unread, and the offset marks where the airport ends.
    EXPECT_EQ(offset, longer.size() - 4);
}

namespace {
// An airport with values a settings file can hold exactly: flags 0 or 1, awkward doubles.
void fillAirport(AirportElement& a) {
    // 0.1 + 0.2 is 0.30000000000000004 and not 0.3, so a settings file that wrote too few digits
    // would change the position.
    a.position = {0.1 + 0.2, -33.946111111111108};
    // The first escape is a backslash followed by an n, two characters that must come back as they
    // are. The byte 2 separates the remarks from the key and value pairs behind them.
    a.remarks = "Line one\\nline two\x02i=SYD";
    a.identifier = "YSSY";
    a.name = "Sydney \xE2\x9C\x88";
    a.elevation = 21;
    a.fuel = "JET A1";
    a.isTowered = 1;
    a.isMilitary = 1;
    a.patternAltitude = 1500;
    a.accuracy = 3;
    a.frequencies["TWR"] = {{120, 500}, {124, 700}};
    a.frequencies["ATIS"] = {{126, 25}};
    Runway r;
    r.surface = Runway::GRASS;
    r.length = 8301;
    r.width = 148;
    r.direction = 161;
    r.trafficPattern0 = 0;
    r.trafficPattern1 = 1;
    r.lights = 1;
    r.threshold0 = {151.18055555555557, -33.92972222222222};
    r.hasThreshold0 = 1;
    // 5e-324 is the smallest positive double. It turns to 0 if the text loses its exponent or the
    // reader drops subnormal numbers.
    r.threshold1 = {1e-300, 5e-324};
    r.hasThreshold1 = 1;
    r.thresholdElevation0 = -17;
    r.hasThresholdElevation0 = 1;
    r.glideSlope0 = 3.1f;
    r.hasGlideSlope0 = 1;
    r.designator0 = "16R";
    r.approaches0 = {{"ILS", {109, 500}}, {"", {0, 0}}};
    r.approaches1 = {{"RNP Z", {0, 0}}};
    r.accuracy = 2;
    // The second runway keeps its defaults, so the round trip also covers values that are not
    // stored.
    a.runways = {r, Runway()};
}
}  // namespace

TEST(AirportRecord, RecordAndSettingsFileRoundTripExactly) {
    AirportElement a;
    fillAirport(a);
    // This record is the reference for the whole test. Comparing the bytes after each round trip
    // covers every field the record holds, without a list of them here.
    const std::string bytes = written(a);
    AirportElement fromRecord;
    ASSERT_TRUE(readPayload(fromRecord, bytes.substr(4)));
    EXPECT_EQ(written(fromRecord), bytes);

    IniFile ini;
    a.writeToIni(&ini);
    EXPECT_EQ(ini.get("", "Type"), "AIRPORT");
    EXPECT_EQ(ini.get("Run0", "Type"), "GRASS");
    EXPECT_EQ(ini.get("Run1", "Type"), "UNKNOWN");
    EXPECT_EQ(ini.get("Run1", "Long0"), "");  // no threshold: empty text
    EXPECT_EQ(ini.get("Run0", "App0[1].Name"), "");
    EXPECT_EQ(ini.get("Run0", "App1[0].Name"), "RNP Z");
    EXPECT_EQ(ini.get("Freq0", "Name"), "ATIS");  // groups in name order
    EXPECT_EQ(ini.get("Freq1", "KHZ1"), "700");
    AirportElement fromIni;
    fromIni.setFromIni(&ini);
    // The airport went through text and back before being written as a record, so a field missing
    // from either side of the settings file shows up as a difference in the bytes.
    EXPECT_EQ(written(fromIni), bytes);
    // The byte comparison covers this too, but a failure here names the double that lost its
    // digits.
    EXPECT_TRUE(sameBits(fromIni.position.longitude, 0.1 + 0.2));
    EXPECT_TRUE(sameBits(fromIni.runways[0].threshold1.latitude, 5e-324));
    EXPECT_EQ(fromIni.runways[0].glideSlope0, 3.1f);

    // The text of the description is the same file.
    IniFile again;
    again.setFromString(a.createDescriptionString().c_str());
    EXPECT_EQ(again.toString(), ini.toString());
}

TEST(AirportRecord, SettingsFileReadingRules) {
    struct SurfaceCase {
        const char* text;
        Runway::Surface surface;
    } surfaces[] = {{"SOLID", Runway::SOLID}, {"CRACKED", Runway::CRACKED}, {"GRASS", Runway::GRASS},
                    {"WATER", Runway::WATER}, {"solid", Runway::UNKNOWN},   {"UNKNOWN", Runway::UNKNOWN},
                    {"", Runway::UNKNOWN}};
    for (const SurfaceCase& c : surfaces) {
        IniFile ini;
        // The names of the surfaces are matched with their case, so "solid" is as unknown as an
        // empty text.
        ini.set("R", "Type", c.text);
        Runway r;
        r.setFromIni("R", &ini);
        EXPECT_EQ(r.surface, c.surface) << c.text;
    }

    IniFile ini;
    ini.set("R", "Slope0", "3.5");
    ini.set("R", "Lat0", "49.5");  // without "Long0": no threshold
    // A value of 0 is still a value: the presence of the text sets the flag, not the number in it.
    ini.set("R", "Ele1", "0");
    ini.set("R", "Light", "7");
    // The direction is cut and not rounded, which gives 271 here. The light above is reduced to 0
    // or 1.
    ini.set("R", "Dir", "271.9");
    Runway r;
    r.setFromIni("R", &ini);
    EXPECT_EQ(r.glideSlope0, 3.5f);
    EXPECT_EQ(r.hasGlideSlope0, 1);
    EXPECT_EQ(r.hasGlideSlope1, 0);
    EXPECT_EQ(r.hasThreshold0, 0);
    EXPECT_EQ(r.hasThresholdElevation1, 1);
    EXPECT_EQ(r.hasThresholdElevation0, 0);
    EXPECT_EQ(r.lights, 1);
    EXPECT_EQ(r.direction, 271);
    // A surface outside the enumeration must be written as UNKNOWN and must not be used unchecked
    // as an index into the names.
    r.surface = static_cast<Runway::Surface>(7);
    IniFile out;
    r.writeToIni("R", &out);
    EXPECT_EQ(out.get("R", "Type"), "UNKNOWN");

    // An empty file: what is missing reads as 0 or empty.
    IniFile empty;
    AirportElement a;
    // Missing keys overwrite the defaults of a new airport. The elevation becomes 0, which reads
    // as sea level, and not the mark for unknown.
    a.setFromIni(&empty);
    EXPECT_EQ(a.identifier, "");
    EXPECT_EQ(a.name, "");
    EXPECT_EQ(a.elevation, 0);
    EXPECT_EQ(a.patternAltitude, 0);
    EXPECT_TRUE(a.runways.empty());

    // A group without frequencies is kept by name and written back.
    IniFile groups;
    groups.set("", "FreqCnt", "1");
    groups.set("Freq0", "Name", "TWR");
    // The binary record drops such a group. The settings file has to keep it, so that its name
    // survives until a frequency is entered.
    groups.set("Freq0", "Count", "0");
    AirportElement g;
    g.setFromIni(&groups);
    ASSERT_EQ(g.frequencies.count("TWR"), 1u);
    EXPECT_TRUE(g.frequencies["TWR"].empty());
    IniFile back;
    g.writeToIni(&back);
    EXPECT_EQ(back.get("Freq0", "Name"), "TWR");
    EXPECT_EQ(back.get("Freq0", "Count"), "0");

    // Writing over an older version with more runways and groups leaves none of its sections.
    IniFile older;
    AirportElement five;
    five.runways.assign(5, Runway());
    five.frequencies["A"] = {{1, 1}};
    five.frequencies["B"] = {{2, 2}};
    five.writeToIni(&older);
    AirportElement two;
    two.runways.assign(2, Runway());
    // The file still holds Run0 to Run4 and both frequency groups. Writing has to remove the
    // surplus sections first, since it overwrites just Run0 and Run1 itself.
    two.writeToIni(&older);
    const std::string text = older.toString();
    for (const char* gone : {"[Run2]", "[Run3]", "[Run4]", "[Freq0]", "[Freq1]"})
        EXPECT_EQ(text.find(gone), std::string::npos) << gone;
    EXPECT_NE(text.find("[Run1]"), std::string::npos);
}

// Broken or hostile files: counts out of range read as 0, numbers beyond their field clamp.
TEST(AirportRecord, BrokenSettingsFilesAreReadSafely) {
    // Negative counts become 0 silently, while counts that are too large become 0 with a message.
    // 4294967296 is 2 to the power of 32 and would be 0 in 32 bits, so it has to be checked before
    // it is narrowed for the message to appear.
    struct CountCase {
        const char* runCount;
        const char* approachCount;
        const char* groupCount;
        const char* frequencyCount;
        size_t runways, approaches, groups, frequencies;
        bool logged;
    } cases[] = {
        {"2", "3", "1", "2", 2, 3, 1, 2, false},
        {"-3", "1", "-1", "1", 0, 0, 0, 0, false},
        {"1", "-5", "1", "-2", 1, 0, 1, 0, false},
        {"20000", "1", "1", "1", 0, 0, 1, 1, true},
        {"1", "99999999999", "1", "1", 1, 0, 1, 1, true},
        {"1", "1", "1", "10001", 1, 1, 1, 0, true},
        {"1", "1", "4294967296", "1", 1, 1, 0, 0, true},
    };
    for (const CountCase& c : cases) {
        IniFile ini;
        ini.set("", "RunCnt", c.runCount);
        // Run0 gets a count for end 0 and Run1 one for end 1. With two runways both counts are
        // read, which is why the sum below doubles for that case.
        ini.set("Run0", "App0Cnt", c.approachCount);
        ini.set("Run1", "App1Cnt", c.approachCount);
        ini.set("", "FreqCnt", c.groupCount);
        ini.set("Freq0", "Name", "TWR");
        ini.set("Freq0", "Count", c.frequencyCount);
        AirportElement a;
        // The message goes to standard output. Each capture has to be collected before the next
        // round starts a new one.
        testing::internal::CaptureStdout();
        a.setFromIni(&ini);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(a.runways.size(), c.runways) << c.runCount;
        size_t approaches = 0;
        for (const Runway& r : a.runways) approaches += r.approaches0.size() + r.approaches1.size();
        EXPECT_EQ(approaches, c.runways == 2 ? 2 * c.approaches : c.approaches) << c.approachCount;
        EXPECT_EQ(a.frequencies.size(), c.groups) << c.groupCount;
        // operator[] would add the group to an empty map, so it is used just when a group was
        // read.
        if (!a.frequencies.empty()) {
            EXPECT_EQ(a.frequencies["TWR"].size(), c.frequencies) << c.frequencyCount;
        }
        EXPECT_EQ(log.find("is beyond") != std::string::npos, c.logged) << log;
    }

    struct NumberCase {
        const char* key;
        const char* text;
        int32_t expected;
    } numbers[] = {
        {"Dir", "1e30", INT32_MAX},      {"Dir", "-1e30", INT32_MIN}, {"Dir", "nan", 0},
        {"Dir", "inf", INT32_MAX},       {"Len", "99999999999", INT32_MAX}, {"Width", "-99999999999", INT32_MIN},
        {"Ele0", "3000000000", INT32_MAX}, {"Accuracy", "12abc", 12},
    };
    // Infinity and numbers that are too large stop at the edge of the field, and NaN, which has no
    // nearest edge, becomes 0. Text after a number is ignored, so "12abc" gives 12.
    for (const NumberCase& c : numbers) {
        IniFile ini;
        ini.set("R", c.key, c.text);
        Runway r;
        r.setFromIni("R", &ini);
        const int32_t got = std::string(c.key) == "Dir"     ? r.direction
                            : std::string(c.key) == "Len"   ? r.length
                            : std::string(c.key) == "Width" ? r.width
                            : std::string(c.key) == "Ele0"  ? r.thresholdElevation0
                                                            : r.accuracy;
        EXPECT_EQ(got, c.expected) << c.key << " = " << c.text;
    }
    IniFile ini;
    // Cutting this to 32 bits would give -705032704, a wrong number that looks like a real one.
    // The clamped edge cannot be mistaken for an elevation.
    ini.set("", "Ele", "-5000000000");
    ini.set("", "TPAlt", "5000000000");
    AirportElement a;
    a.setFromIni(&ini);
    EXPECT_EQ(a.elevation, INT32_MIN);
    EXPECT_EQ(a.patternAltitude, INT32_MAX);

    // The clean-up before writing trusts no count of the old file either.
    IniFile old;
    // The old count says how many sections to remove, so it passes the same check as when reading,
    // and the message names the key.
    old.set("", "RunCnt", "2000000000");
    old.set("", "FreqCnt", "-4");
    testing::internal::CaptureStdout();
    a.writeToIni(&old);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("RunCnt"), std::string::npos);
    // The airport has no runways, so the doubtful count is replaced by the real one.
    EXPECT_EQ(old.get("", "RunCnt"), "0");
}

// The record keeps the accuracy in one unsigned byte; values outside it clamp to its edges.
TEST(AirportRecord, AccuracyBeyondItsByteClamps) {
    AirportElement a;
    // Keeping the low byte alone would turn 300 into 44 and the runway's -1 into 255, the worst
    // value into the best. Clamping keeps the order.
    a.accuracy = 300;
    a.runways.assign(1, Runway());
    a.runways[0].accuracy = -1;
    AirportElement back;
    ASSERT_TRUE(readPayload(back, written(a).substr(4)));
    EXPECT_EQ(back.accuracy, 255);
    EXPECT_EQ(back.runways[0].accuracy, 0);
}

TEST(AirportRecord, StaticBytes) {
    // One row for each bit of the second byte, then all of them together, which add up to 0x7F.
    // The flags 3, 9 and 128 show that any non-zero byte sets exactly its own bit; copying the
    // lowest bit would lose the 128.
    struct Case {
        uint8_t closed, heli, prv, glider, towered, military;
        bool runways;
        unsigned char byte1;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, true, 0x00},   {1, 0, 0, 0, 0, 0, true, 0x01},  {0, 3, 0, 0, 0, 0, true, 0x02},
        {0, 0, 9, 0, 0, 0, true, 0x04},   {0, 0, 0, 1, 0, 0, true, 0x08},  {0, 0, 0, 0, 128, 0, true, 0x10},
        {0, 0, 0, 0, 0, 1, true, 0x20},   {0, 0, 0, 0, 0, 0, false, 0x40}, {1, 1, 1, 1, 1, 1, false, 0x7F},
    };
    for (const Case& c : cases) {
        AirportElement a;
        a.isClosed = c.closed;
        a.isHeliport = c.heli;
        a.isPrivate = c.prv;
        a.hasGliderActivity = c.glider;
        a.isTowered = c.towered;
        a.isMilitary = c.military;
        // The bit for no runways is the one that is set by an absence, so the other rows need a
        // runway to keep 0x40 out of their result.
        if (c.runways) a.runways.assign(1, Runway());
        const std::string b = staticBytes(a);
        EXPECT_EQ(static_cast<unsigned char>(b[0]), 7u);
        EXPECT_EQ(static_cast<unsigned char>(b[1]), c.byte1);
        EXPECT_EQ(b[2], 0);
    }
}
