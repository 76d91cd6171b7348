// Airway segments, obstacles and points of interest: static bytes, labels, details markup, the
// settings forms and their edge values.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "chart/AirwayElement.h"
#include "chart/ElementForm.h"
#include "chart/ObstructionElement.h"
#include "chart/POIElement.h"
#include "common/IniFile.h"
#include "common/UnitConverter.h"
#include "ElementTestKit.h"

namespace airway_obstruction_poi_test {

namespace {
units::UnitConverter feet() {
    return units::UnitConverter(true);  // altitudes in ft
}
units::UnitConverter metres() {
    return units::UnitConverter(false);  // altitudes in m
}
IniFile iniFrom(const char* text) {
    IniFile ini;
    ini.setFromString(text);
    return ini;
}
}  // namespace

TEST(AirwayElement, GoldenRecordPositionStaticBytesAndDetails) {
    // The numbers checked below come straight from the stored golden record, so they show what
    // reading keeps, not what a settings file would give.
    auto a = elementkit::readAs<AirwayElement>(elementkit::golden("airway"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, "UL 607 \xC3\x9C");
    // Reading a record keeps a flag byte as stored, here 2 and not 1. Flags become 0 or 1 on the
    // settings path, as the next test shows with maaAvail.
    EXPECT_EQ(a->oneDirection, 2);
    EXPECT_EQ(a->moca, -300);
    EXPECT_EQ(a->maaAvail, 2);
    // Across the date line the midpoint is the plain average.
    EXPECT_DOUBLE_EQ(a->getPosition().longitude, -0.125);
    EXPECT_DOUBLE_EQ(a->getPosition().latitude, 50.375);
    EXPECT_EQ(a->getAreaDefiningPointCount(), 2);
    // These two ends explain the longitude above: (179.5 - 179.75) / 2 = -0.125, on the far side
    // of the globe from the segment itself.
    EXPECT_EQ(a->getAreaDefiningPoint(0).longitude, 179.5);
    // Only indexes 0 and 1 name a point, yet 5 does not fail: it yields the end point.
    EXPECT_EQ(a->getAreaDefiningPoint(5).longitude, -179.75);
    EXPECT_EQ(a->getTrieInsertionNameCount(), 0);
    EXPECT_EQ(a->getIndicatedLabel(true, nullptr), "UL 607 \xC3\x9C - Airway");
    EXPECT_EQ(a->getIndicatedLabel(false, nullptr), "UL 607 \xC3\x9C");
    units::UnitConverter m = metres();
    // Stored altitudes are in feet and are converted and rounded for display: -300 ft is -91.44 m,
    // shown as -91. The second argument is pasted into the tag of the remarks heading only, so the
    // altitude, usage and remark lines stay without it.
    EXPECT_EQ(a->createAML(&m, " c=\"h\""),
              "<text>MEA (min. enroute altitude): 1524 msl</text>"
              "<text>MOCA (min. obstruction clearence altitude): -91 msl</text>"
              "<text>MAA (max. authorized altitude): 13716 msl</text>"
              "<text>Airway is used for high altitudes.</text>"
              "<text c=\"h\">Remarks:</text><text>one-way</text><text>at night</text>");

    // In the second static byte bit 0 stands for high and bit 1 for low usage, so both give 3.
    // Values such as 7 or 2 count as set. With neither flag the byte is 0, but the text still says
    // "low".
    struct Case {
        uint8_t high, low;
        char byte1;
        const char* usage;
    } cases[] = {{0, 0, 0, "low"}, {1, 0, 1, "high"}, {0, 7, 2, "low"}, {2, 1, 3, "high and low"}};
    for (const Case& c : cases) {
        AirwayElement e;
        e.highAltUsage = c.high;
        e.lowAltUsage = c.low;
        // The braces build the string from three separate chars. Built from a char pointer it
        // would end at the first zero byte, and the comparison would lose its length check.
        EXPECT_EQ(elementkit::staticBytes(e), std::string({'\x01', c.byte1, '\0'}));
        // The expected text holds the usage sentence alone: a new airway yields no altitude or
        // remarks lines, and the call works with a null converter.
        EXPECT_EQ(e.createAML(nullptr, ""), std::string("<text>Airway is used for ") + c.usage + " altitudes.</text>");
        // Both usages always count as relevant.
        EXPECT_TRUE(e.isLowAltitudeRelevant() && e.isHighAltitudeRelevant());
    }
}

TEST(AirwayElement, SettingsFormAndEmptyIni) {
    AirwayElement a;
    EXPECT_EQ(a.name, "unnamed");
    IniFile empty;
    // A missing key does not leave the old value in place: the constructor's "unnamed" is replaced
    // by an empty name, and the label then starts with a space.
    a.setFromIni(&empty);
    EXPECT_EQ(a.name, "");
    EXPECT_EQ(a.getIndicatedLabel(true, nullptr), " - Airway");
    EXPECT_EQ(a.start.longitude, 0);
    EXPECT_EQ(a.end.latitude, 0);

    // Flags are written as 0 or 1; numbers beyond int32 are clamped.
    IniFile ini = iniFrom("SD = 5\nmea = 99999999999\nmoca = -99999999999\nmaaAvail = 2\nName = J 5\n");
    a.setFromIni(&ini);
    EXPECT_EQ(a.mea, INT_MAX);
    EXPECT_EQ(a.moca, INT_MIN);
    IniFile out;
    a.writeToIni(&out);
    // SD was 5 and maaAvail 2 in the input. Both come back as 1, so a settings round trip does not
    // preserve the original number of a flag.
    EXPECT_EQ(out.get("", "SD"), "1");
    EXPECT_EQ(out.get("", "maaAvail"), "1");
    EXPECT_EQ(out.get("", "Type"), "AIRWAY_SEGMENT");
    EXPECT_EQ(a.createDescriptionString(), out.toString());

    const ElementForm form = AirwayElement::settingsForm();
    ASSERT_EQ(form.count, 16u);
    EXPECT_STREQ(form.fields[0].label, "Type:");
    EXPECT_STREQ(form.fields[0].defaultValue, "AIRWAY_SEGMENT");
    EXPECT_STREQ(form.fields[5].defaultValue, "Airway");
    EXPECT_STREQ(form.fields[15].key, "lowAltUsage");
    // Ties the form to writeToIni: a field added to the form must also be written under the same
    // key, or this loop names the key that is absent.
    for (const ElementFormField& f : form) EXPECT_TRUE(out.isAvailable("", f.key)) << f.key;
}

TEST(ObstructionElement, AltitudeCode) {
    struct Case {
        double metres;
        unsigned short code;
    } cases[] = {{-500, 0}, {-600, 0}, {0, 3449}, {9000, 65535}, {9000.1, 65535}, {304.8, 5552}};
    // The code spreads -500 to 9000 m evenly over 0 to 65535, rounds to the nearest step and
    // clamps outside the range. For 304.8 m: 804.8 / 9500 * 65535 = 5551.85, which gives 5552.
    for (const Case& c : cases) EXPECT_EQ(encode16BitObstacleAltitude(c.metres), c.code) << c.metres;
    EXPECT_DOUBLE_EQ(decode16BitAltitude(0), -500);
    EXPECT_DOUBLE_EQ(decode16BitAltitude(65535), 9000);
    // One step is 9500 / 65535, about 0.145 m, so a decoded altitude can differ from the encoded
    // one by up to half of that. Sea level comes back as -0.03 m.
    EXPECT_NEAR(decode16BitAltitude(3449), -0.03, 0.01);
    EXPECT_NEAR(decode16BitAltitude(5552), 304.82, 0.01);

    // The top is held in feet but encoded from metres, low byte first. 1000 ft is 304.8 m, code
    // 5552 or 0x15B0, hence B0 then 15. 30000 ft (9144 m) and -1700 ft (-518 m) lie outside the
    // range and take its end codes.
    struct Static {
        int msl;
        const char* bytes;
    } tops[] = {{1000, "\x02\xB0\x15"}, {1234, "\x02\x9C\x17"}, {30000, "\x02\xFF\xFF"}, {-1700, "\x02\x00\x00"}};
    for (const Static& t : tops) {
        ObstructionElement o;
        o.altitudeMSL = t.msl;
        // The length 3 is passed because the lowest code consists of zero bytes, where a plain C
        // string would stop.
        EXPECT_EQ(elementkit::staticBytes(o), std::string(t.bytes, 3)) << t.msl;
    }
}

TEST(ObstructionElement, GoldenRecordLabelsAndDetails) {
    auto o = elementkit::readAs<ObstructionElement>(elementkit::golden("obstruction"));
    ASSERT_TRUE(o);
    EXPECT_EQ(o->position.latitude, 48.1234567890123);
    EXPECT_EQ(o->position.longitude, 11.5678912345678);
    EXPECT_EQ(o->group, 2);
    EXPECT_EQ(o->altitudeAGL, 394);
    EXPECT_EQ(o->getTrieInsertionNameCount(), 0);
    // The short label contains no altitude, so it needs no converter; the long one below is given
    // one for its MSL figure.
    EXPECT_EQ(o->getIndicatedLabel(false, nullptr), "Obstruction");
    units::UnitConverter ft = feet(), m = metres();
    EXPECT_EQ(o->getIndicatedLabel(true, &ft), "1000 MSL - Obstruction");
    o->altitudeMSL = 1234;
    EXPECT_EQ(o->getIndicatedLabel(true, &m), "376 MSL - Obstruction");
    // Here the extra attribute goes on the altitude lines as well as the remarks heading, but not
    // on the lights line or the remarks. 1234 ft is 376.1 m and 394 ft is 120.1 m, both rounded to
    // whole metres.
    EXPECT_EQ(o->createAML(&m, " c"),
              "<text>Lights available, position may be inaccurate</text>"
              "<text c>Altitude MSL: 376 m</text><text c>Altitude AGL: 120 m</text>"
              "<text c>Remarks:</text><text>Windrad S\xC3\xBC" "d</text><text>lit</text>");

    ObstructionElement plain;
    // Setting this removes the note about an inaccurate position from the lights line.
    plain.accuratePosition = 1;
    EXPECT_EQ(plain.getIndicatedLabel(true, &ft), "0 MSL - Obstruction");
    // Unlike the airway, an obstacle lists its altitudes even when they are 0. Without remarks the
    // heading is left out too.
    EXPECT_EQ(plain.createAML(&ft, ""),
              "<text>No lights available</text><text>Altitude MSL: 0 ft</text><text>Altitude AGL: 0 ft</text>");
    // Only a semicolon followed by the longer run of spaces separates remarks. The second one has
    // a shorter run, so it stays inside the text with its spaces.
    plain.remarks = "a;          b;         c";
    EXPECT_NE(plain.createAML(&ft, "").find("<text>a</text><text>b;         c</text>"), std::string::npos);
}

TEST(ObstructionElement, SettingsForm) {
    // Covers lenient parsing: a number is read up to the first character that does not fit (12abc
    // gives 12), text without digits gives 0, and so does the absent MSL.
    IniFile ini = iniFrom("Group = 2\nAGL = 12abc\nknownLighting = x\nLong = 7.25\n");
    ObstructionElement o;
    o.setFromIni(&ini);
    EXPECT_EQ(o.group, 1);
    EXPECT_EQ(o.altitudeAGL, 12);
    EXPECT_EQ(o.altitudeMSL, 0);
    EXPECT_EQ(o.knownLighting, 0);
    IniFile out;
    o.writeToIni(&out);
    EXPECT_EQ(out.get("", "Group"), "1");
    EXPECT_EQ(out.get("", "Long"), "7.25");
    EXPECT_EQ(out.get("", "Type"), "OBSTRUCTION");

    const ElementForm form = ObstructionElement::settingsForm();
    ASSERT_EQ(form.count, 9u);
    EXPECT_STREQ(form.fields[3].label, "Group of Obstacles?");
    EXPECT_STREQ(form.fields[1].defaultValue, "8");
    EXPECT_STREQ(form.fields[8].key, "accuratePosition");
    for (const ElementFormField& f : form) EXPECT_TRUE(out.isAvailable("", f.key)) << f.key;
}

TEST(POIElement, TypeNames) {
    EXPECT_EQ(POIElement::getTypeFromString("peak"), 19);
    EXPECT_EQ(POIElement::getTypeFromString("LAKE_400"), 24);
    EXPECT_EQ(POIElement::getTypeFromString("country"), 0);
    // Names are matched with case, and whatever is not in the table, the empty string included,
    // maps to 25.
    EXPECT_EQ(POIElement::getTypeFromString("Peak"), 25);
    EXPECT_EQ(POIElement::getTypeFromString(""), 25);
    EXPECT_EQ(POIElement::getStringFromType(POIElement::CITY), "city");
    EXPECT_EQ(POIElement::getStringFromType(POIElement::NONE), "");
    // A value beyond the named kinds must give an empty name instead of an index past the table,
    // since records can hold such values; the golden one below has 30.
    EXPECT_EQ(POIElement::getStringFromType(static_cast<POIElement::POIType>(200)), "");
    // The form offers the 24 named kinds after "country", in value order.
    const ElementForm form = POIElement::settingsForm();
    ASSERT_EQ(form.count, 5u);
    std::string choices;
    // Joins the names for 0 to 24 with semicolons. The form's default value for this field doubles
    // as its list of choices, so a new or reordered kind changes both sides together.
    for (int i = 0; i < 25; ++i) choices += (i ? ";" : "") + POIElement::getStringFromType(static_cast<POIElement::POIType>(i));
    EXPECT_EQ(form.fields[0].defaultValue, choices);
    EXPECT_STREQ(form.fields[4].label, "Altitude [feet MSL]:");
    EXPECT_STREQ(form.fields[4].defaultValue, "32767");
}

TEST(POIElement, GoldenRecordsLabelsAndStaticBytes) {
    auto p = elementkit::readAs<POIElement>(elementkit::golden("poi"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->poiType, 30);
    EXPECT_EQ(p->name, "Z\xC3\xBCrichsee");
    EXPECT_EQ(p->position.longitude, 8.6);
    EXPECT_EQ(p->altitude, 1332);
    // The unnamed kind 30 is passed through as 0x1E, and the label below shows it as empty
    // brackets.
    EXPECT_EQ(elementkit::staticBytes(*p), std::string("\x09\x1E\x00", 3));
    units::UnitConverter ft = feet(), m = metres();
    EXPECT_EQ(p->getIndicatedLabel(true, &ft), "Z\xC3\xBCrichsee 1332 ft MSL ()");
    p->altitude = 9718;
    p->poiType = POIElement::PEAK;
    p->name = "Alpha";
    EXPECT_EQ(p->getIndicatedLabel(true, &ft), "Alpha 9718 ft MSL (peak)");
    EXPECT_EQ(p->getIndicatedLabel(true, &m), "Alpha 2962 m MSL (peak)");

    auto village = elementkit::readAs<POIElement>(elementkit::golden("poi_empty"));
    ASSERT_TRUE(village);
    EXPECT_EQ(elementkit::staticBytes(*village), std::string("\x09\x0B\x00", 3));
    EXPECT_EQ(village->getIndicatedLabel(false, nullptr), "");
    EXPECT_EQ(village->getIndicatedLabel(true, &ft), " (village)");  // no elevation
    EXPECT_FALSE(village->isLowAltitudeRelevant());
    EXPECT_FALSE(village->isHighAltitudeRelevant());
    EXPECT_EQ(village->getRemarks(), "");
    EXPECT_EQ(village->createDescriptionString(), "");
    EXPECT_EQ(village->getTrieInsertionNameCount(), 0);
    EXPECT_EQ(village->createAML(nullptr, ""), "<empty />");
}

TEST(POIElement, SettingsForm) {
    struct Case {
        const char* ini;
        int type;
        int altitude;
        const char* typeWritten;
    } cases[] = {
        {"type = SMALL_LAKE\nAlt = 32767\n", 21, 32767, "SMALL_LAKE"},
        {"name = X\n", 25, 0, ""},
        {"type = city\nAlt = 70000\n", 7, 32767, "city"},  // beyond int16: the largest
        {"type = city\nAlt = -70000\n", 7, -32768, "city"},
        {"type = city\nAlt =  12 ft\n", 7, 12, "city"},
    };
    for (const Case& c : cases) {
        IniFile ini = iniFrom(c.ini);
        POIElement p;
        p.setFromIni(&ini);
        EXPECT_EQ(p.poiType, c.type) << c.ini;
        EXPECT_EQ(p.altitude, c.altitude) << c.ini;
        IniFile out;
        p.writeToIni(&out);
        EXPECT_EQ(out.get("", "type"), c.typeWritten);
        // The kind is stored under lower-case "type", and keys are told apart by case. The airway
        // and obstacle write their element type under "Type"; a point of interest does not.
        EXPECT_FALSE(out.isAvailable("", "Type"));
    }
    // Without "Alt" the long label shows 0 in the chosen unit; 32767 shows none.
    units::UnitConverter m = metres();
    POIElement p;
    p.name = "Beta";
    p.poiType = POIElement::CITY;
    EXPECT_EQ(p.getIndicatedLabel(true, &m), "Beta 0 m MSL (city)");
    // 0 is a real elevation and is displayed, so absence needs its own value. This one drops both
    // the number and the unit from the label.
    p.altitude = POIElement::noAltitude;
    EXPECT_EQ(p.getIndicatedLabel(true, &m), "Beta (city)");
}

// A flag beyond the int range is still set (it once wrapped to its low 32 bits, here 0).
TEST(ObstructionElement, FlagsBeyondTheIntRangeStaySet) {
    // 4294967296 is 2 to the power of 32, whose low 32 bits are all zero. As a flag it has to
    // become 1, while as an altitude it is clamped to INT_MAX.
    IniFile ini = iniFrom("Group = 4294967296\nMSL = 4294967296\npub = 4294967296\n");
    ObstructionElement o;
    o.setFromIni(&ini);
    EXPECT_EQ(o.group, 1);
    EXPECT_EQ(o.altitudeMSL, INT_MAX);
    // The waypoint is handled through the element interface, so its public flag is observed
    // indirectly, by the one name it offers for the search.
    auto w = elementkit::create(IChartElement::WAYPOINT);
    w->setFromIni(&ini);
    EXPECT_EQ(w->getTrieInsertionNameCount(), 1);  // public
}

}  // namespace airway_obstruction_poi_test
