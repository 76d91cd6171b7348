// The ground geometry element against records packed independently (record_encoder.py), its
// area code and static bytes, labels, details markup, description and settings form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "TempDir.h"
#include "ElementTestKit.h"
#include "TestPaths.h"
#include "chart/GroundGeometryElement.h"
#include "common/IniFile.h"
#include "common/UnitConverter.h"

namespace ground_geometry_element_test {

namespace {

using elementkit::golden;
using elementkit::staticBytes;
using elementkit::written;

// Drops the four-byte type tag and succeeds only if the reader also consumed the whole payload, so
// a field the reader forgets at the end counts as a failure.
bool readPayload(GroundGeometryElement& g, const std::string& record) {
    const std::string payload = record.substr(4);
    unsigned offset = 0;
    const bool ok = g.readRecord(payload.data(), offset, static_cast<unsigned>(payload.size()));
    return ok && offset == payload.size();
}

// Stands between two blocks of the details markup, never before the first or after the last.
const std::string spacer = "<empty space=\"0.1\" />";

}  // namespace

TEST(GroundGeometryElement, GoldenRecordsReadAndWriteByteForByte) {
    const std::string empty = golden("groundgeometry_empty"), filled = golden("groundgeometry_kind200");
    ASSERT_EQ(empty.size(), 4u + 28u);

    GroundGeometryElement e;
    // The element starts with four vertices so that reading a record without any has to remove
    // them.
    e.vertices.resize(4);
    ASSERT_TRUE(readPayload(e, empty));
    EXPECT_TRUE(e.vertices.empty());
    EXPECT_FALSE(e.bbAvail);
    EXPECT_EQ(e.getPosition().longitude, 0.0);
    EXPECT_EQ(e.getPosition().latitude, 0.0);
    // 0xF4 is 0x14, the kind 20, plus three flags: 0x20 for no width, 0x40 for a line and 0x80 for
    // a small bounding box.
    EXPECT_EQ(staticBytes(e), std::string("\x08\x00\xF4", 3));  // kind 20, no width, a line, small
    EXPECT_EQ(e.getIndicatedLabel(true, nullptr), "");
    EXPECT_EQ(written(e), empty);

    GroundGeometryElement g;
    ASSERT_TRUE(readPayload(g, filled));
    EXPECT_EQ(g.kind, 200);
    EXPECT_EQ(g.geotype, 1);
    EXPECT_EQ(g.altitude, -120);
    // Only the low 16 bits, here 0x000A, are the width; the upper bits must still come through
    // reading and writing intact.
    EXPECT_EQ(g.additionalData, 0x123456780000000AULL);
    EXPECT_EQ(g.maxWeight, 40000);
    EXPECT_EQ(g.maxWeightPerTire, 65535);
    ASSERT_EQ(g.getAreaDefiningPointCount(), 3);
    EXPECT_EQ(g.getAreaDefiningPoint(1).longitude, 179.999999999);
    EXPECT_EQ(g.getAreaDefiningPoint(1).latitude, -45.123456789012);
    EXPECT_EQ(g.getPosition().longitude, -0.125);
    EXPECT_EQ(g.name, "Rhein \xE2\x80\x93 Ufer");
    EXPECT_EQ(g.getRemarks(),
              "\xC3\x9C"
              "bergang");
    EXPECT_TRUE(g.bbAvail);
    // Width 10 as an area; the kind's low byte with the three flags cleared.
    EXPECT_EQ(staticBytes(g), std::string("\x08\x35\x08", 3));
    EXPECT_EQ(written(g), filled);

    units::UnitConverter feet(true);
    EXPECT_EQ(g.getIndicatedLabel(true, &feet), g.name);  // no label for kind 200
    // Weights are stored in units of 100 kg, so 65535 is shown as 6553500, more than the 16-bit
    // field itself could hold. The second argument leaves no trace in this markup, unlike that of
    // the waypoint.
    EXPECT_EQ(g.createAML(&feet, " c"), "<text>" + g.name + "</text>" + spacer + "<text>Remarks: " + g.description +
                                            "</text>" + spacer + "<text>Elevation: -120</text>" + spacer +
                                            "<text>Max. weight: 4000000 kg</text>" + spacer +
                                            "<text>Max. weight per tire: 6553500 kg</text>");
    EXPECT_FALSE(g.isLowAltitudeRelevant());
    EXPECT_FALSE(g.isHighAltitudeRelevant());
    EXPECT_EQ(g.getTrieInsertionNameCount(), 0);
}

TEST(GroundGeometryElement, EveryCutOfARecordIsRefused) {
    for (const char* name : {"groundgeometry_empty", "groundgeometry_kind200"}) {
        const std::string payload = golden(name).substr(4);
        ASSERT_FALSE(payload.empty());
        // Each shorter length is tried, so a cut inside a number, a string count or a vertex must
        // be noticed as well as one between fields.
        for (size_t cut = 0; cut < payload.size(); ++cut) {
            const std::string bytes = payload.substr(0, cut);
            unsigned offset = 0;
            GroundGeometryElement g;
            EXPECT_FALSE(g.readRecord(bytes.data(), offset, static_cast<unsigned>(cut))) << name << " " << cut;
            EXPECT_LE(offset, cut);
        }
    }
    std::string payload = golden("groundgeometry_empty").substr(4);
    // Bytes 16 to 19 of the payload hold the vertex count. Taken as unsigned, this one would ask
    // for 64 GiB of 16-byte points; the refusal must leave no vertices behind.
    payload.replace(16, 4, std::string("\xFF\xFF\xFF\xFF", 4));  // a vertex count no record can hold
    GroundGeometryElement g;
    unsigned offset = 0;
    EXPECT_FALSE(g.readRecord(payload.data(), offset, static_cast<unsigned>(payload.size())));
    EXPECT_TRUE(g.vertices.empty());
}

TEST(GroundGeometryElement, AreaCode) {
    // The code is logarithmic: 255 / 16 * log2(area / 15258), rounded and limited to 0 to 255. For
    // 20000 that is 6.2, hence 6. Zero, negative areas and NaN give 0, infinity gives 255.
    struct Case {
        double area;
        int code;
    } cases[] = {{0, 0},           {100, 0},          {15258, 0}, {20000, 6},        {1000000, 96},  {100000000, 202},
                 {999948288, 255}, {2000000000, 255}, {-5, 0},    {std::nan(""), 0}, {HUGE_VAL, 255}};
    for (const Case& c : cases) EXPECT_EQ(ggeAreaToByte(c.area), c.code) << c.area;
    // Code 0 stands for 15258, not for an area of zero, so smaller areas cannot be told apart.
    // Code 255 is 65536 times as much.
    EXPECT_DOUBLE_EQ(ggeByteToArea(0), 15258.0);
    EXPECT_NEAR(ggeByteToArea(16), 30599.0, 1.0);
    EXPECT_NEAR(ggeByteToArea(255), 999948288.0, 999948288.0 * 1e-6);
    // Neighbouring codes differ by about 4.4 percent in area, far more than rounding errors, so
    // each code has to survive the way to an area and back.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(ggeAreaToByte(ggeByteToArea(static_cast<unsigned char>(code))), code) << code;
}

TEST(GroundGeometryElement, StaticBytes) {
    // Byte 1 is filled only for geotype 1 and comes from the width: width 5 gives 37, width 1
    // gives 0. The no-width flag 0x20 depends on the width alone, so a line with a width has 0x44.
    // A bounding box of 199999.9 still counts as small, one of 250000 does not.
    struct Case {
        int32_t kind, geotype;
        uint64_t additionalData;
        double bbArea;
        unsigned char byte1, byte2;
    } cases[] = {
        {4, 1, 0, 150000, 0, 0xA4},          {4, 0, 0, 150000, 0, 0xE4},     {4, 1, 5, 250000, 37, 0x04},
        {4, 1, 1, 250000, 0, 0x04},          {4, 1, 2, 250000, 16, 0x04},    {4, 1, 10, 250000, 53, 0x04},
        {4, 1, 65535, 250000, 255, 0x04},    {4, 0, 65535, 250000, 0, 0x44}, {4, 2, 10, 250000, 0, 0x04},
        {4, 1, 0xFFFF0000, 250000, 0, 0x24},  // only the low 16 bits are the width
        {255, 1, 10, 250000, 53, 0x1F},       // bits 5 to 7 of the kind's byte are the flags
        {12, 0, 0, 199999.9, 0, 0xEC},
    };
    for (const Case& c : cases) {
        GroundGeometryElement g;
        g.kind = c.kind;
        g.geotype = c.geotype;
        g.additionalData = c.additionalData;
        // The area is set directly, without vertices, because the small flag is taken from this
        // field.
        g.bbArea = c.bbArea;
        EXPECT_EQ(staticBytes(g), std::string({'\x08', static_cast<char>(c.byte1), static_cast<char>(c.byte2)}))
            << c.kind << " " << c.geotype << " " << c.additionalData << " " << c.bbArea;
    }
}

TEST(GroundGeometryElement, LabelsAndDetails) {
    // With both a kind label and a name, the long form joins them and the short form keeps just
    // the name. Kinds without a label, here 20, 21 and -1, show the name alone or nothing.
    struct Case {
        int32_t kind;
        const char *name, *longLabel, *shortLabel;
    } cases[] = {
        {1, "A", "Taxiway: A", "A"},
        {7, "", "Helipad", "Helipad"},
        {20, "", "", ""},
        {20, "B", "B", "B"},
        {-1, "C", "C", "C"},
        {21, "", "", ""},
        {18, "", "Country Border/Coastline", "Country Border/Coastline"},
    };
    for (const Case& c : cases) {
        GroundGeometryElement g;
        g.kind = c.kind;
        g.name = c.name;
        EXPECT_EQ(g.getIndicatedLabel(true, nullptr), c.longLabel) << c.kind;
        EXPECT_EQ(g.getIndicatedLabel(false, nullptr), c.shortLabel) << c.kind;
    }

    units::UnitConverter metres(true);
    // Switches altitudes to metres, so the 1000 ft set below appear as 304.8, rounded to 305.
    metres.defaultUnits[units::ALTITUDE] = 0;
    GroundGeometryElement g;
    g.kind = 4;
    // Zero altitude, zero weights and an empty description produce neither a block nor a spacer.
    EXPECT_EQ(g.createAML(&metres, ""), "<text>Apron</text>");
    g.maxWeight = 57;
    g.altitude = 1000;
    g.description = "a;          b";  // inserted as it is
    EXPECT_EQ(g.createAML(&metres, ""), "<text>Apron</text>" + spacer + "<text>Remarks: a;          b</text>" + spacer +
                                            "<text>Elevation: 305</text>" + spacer +
                                            "<text>Max. weight: 5700 kg</text>");
}

TEST(GroundGeometryElement, DescriptionText) {
    GroundGeometryElement g;
    g.kind = 4;
    g.geotype = 1;
    g.altitude = 350;
    // 65546 is 65536 + 10. The description prints the whole number, but its last line uses only
    // the 10: 10 * 15258 = 152580.
    g.additionalData = 65546;  // width 10 in the low 16 bits
    g.maxWeight = 57;
    g.maxWeightPerTire = 3;
    g.name = "N";
    g.description = "D";
    // At the equator 0.001 degrees is the same length both ways, so the bounding box and the
    // polygon have equal areas.
    g.vertices = {{0, 0}, {0.001, 0}, {0.001, 0.001}, {0, 0.001}};  // 111.19 m squared
    // Assigning vertices directly does not update the box, so it must be recalculated before its
    // area is printed.
    g.recalculateBoundingBox();
    EXPECT_EQ(g.createDescriptionString(),
              "type: 4\ngeotype: 1\naltitude (ft): 350\nadditionalData: 65546\nmaxWeight (kg): 5700\n"
              "maxWeightPerTire (kg): 300\nname: N\ndescription: D\n#vertices: 4\nbbArea (m^2): 12364.3\n"
              "polyArea (m^2): 12364.3\nwidth as area (m^2): 152580");
}

TEST(GroundGeometryElement, SettingsFormRoundTripsExactly) {
    GroundGeometryElement g;
    ASSERT_TRUE(readPayload(g, golden("groundgeometry_kind200")));
    IniFile ini;
    g.writeToIni(&ini);
    EXPECT_FALSE(ini.isAvailable("", "Type"));  // the factory adds it
    // The form keeps the stored unit of 100 kg; writing kilograms here would multiply the weight
    // on the next read.
    EXPECT_EQ(ini.get("", "maxWeight"), "40000");
    GroundGeometryElement back;
    back.setFromIni(&ini);
    EXPECT_EQ(written(back), written(g));  // doubles, weights and the 64-bit value exactly
    // The box is not part of the record, so the comparison of written bytes cannot cover it.
    EXPECT_EQ(back.bbArea, g.bbArea);

    // setDefaults empties the element but leaves the bounding box.
    back.setDefaults();
    EXPECT_EQ(written(back), written(*std::make_unique<GroundGeometryElement>()));
    EXPECT_TRUE(back.bbAvail);
    EXPECT_EQ(back.bbArea, g.bbArea);
}

TEST(GroundGeometryElement, SettingsFormValuesThatDoNotFit) {
    // Numbers that do not fit are limited to the field's range instead of wrapping: altitude 99999
    // becomes 32767, maxWeight -5 becomes 0, and additionalData -1 becomes 0, not the largest
    // value. Leading digits count, so "12abc" is 12. A negative or huge posCount gives no
    // vertices, and a "width" key has no effect on additionalData.
    struct Case {
        const char* text;
        size_t vertices;
        int32_t kind;
        int16_t altitude;
        uint64_t additionalData;
        uint16_t maxWeight;
    } cases[] = {
        // posCount 3 with the sections p0 and p1 only: the last vertex stays at 0/0.
        {"posCount = 3\n[p0]\nLong = 8\nLat = 49\n[p1]\nLong = 9\nLat = 50\n", 3, 0, 0, 0, 0},
        {"posCount = -1\n[p0]\nLong = 8\n", 0, 0, 0, 0, 0},
        {"posCount = 2000000\n", 0, 0, 0, 0, 0},
        {"type =  12abc\naltitude = 99999\nmaxWeight = 70000\n", 0, 12, 32767, 0, 65535},
        {"type = x\naltitude = -99999\nmaxWeight = -5\nwidth = 7\n", 0, 0, -32768, 0, 0},
        {"type = 99999999999\nadditionalData = 18446744073709551615\n", 0, INT32_MAX, 0, UINT64_MAX, 0},
        {"type = -99999999999\nadditionalData = 99999999999999999999999\n", 0, INT32_MIN, 0, UINT64_MAX, 0},
        {"additionalData = -1\naltitude = +17\n", 0, 0, 17, 0, 0},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.setFromString(c.text);
        GroundGeometryElement g;
        g.setFromIni(&ini);
        EXPECT_EQ(g.vertices.size(), c.vertices) << c.text;
        EXPECT_EQ(g.kind, c.kind) << c.text;
        EXPECT_EQ(g.altitude, c.altitude) << c.text;
        EXPECT_EQ(g.additionalData, c.additionalData) << c.text;
        EXPECT_EQ(g.maxWeight, c.maxWeight) << c.text;
        // Only the first case has vertices to look into; the guard keeps the indexing below within
        // the vector.
        if (c.vertices == 3) {
            EXPECT_EQ(g.vertices[1].latitude, 50.0);
            EXPECT_EQ(g.vertices[2].longitude, 0.0);
            EXPECT_EQ(g.vertices[2].latitude, 0.0);
        }
    }
}

}  // namespace ground_geometry_element_test
