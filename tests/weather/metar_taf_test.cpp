// The METAR/TAF groups read as tables of tokens, the report base's lines, the translations and the
// station summary the map draws from.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Table rows leave the values of rejected tokens out.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "weather/AMetarTafBase.h"
#include "weather/Metar.h"
#include "weather/MetarTafParsers.h"

namespace metar_taf_test {

// Output arguments hold this before a parser call, so a rejected token can be shown to have left
// them alone; it must stay a value that no table row expects as a result.
constexpr int untouched = -7777;

// A report's lines spelled out: a braced pair of texts alone could also be an iterator range.
using Lines = std::list<std::list<std::string>>;

// One Row type serves both parsers. Rejected rows leave a and b zero, and those zeros are never
// compared: the checks switch to untouched when ok is false.
TEST(MetarTafParsers, TemperatureAndVariableWind) {
    struct Row {
        const char* token;
        bool ok;
        // Temperature and dew point in the first loop, start and end direction in the second.
        int a, b;
    };
    // M is a minus sign, so M05/M07 gives -5 and -7, and M00 gives plain 0. The number of digits
    // is not limited (123/4567 passes), but both halves must be present and nothing may follow,
    // which is what keeps 1/2SM from being read as a temperature.
    for (const Row& row : {Row{"12/10", true, 12, 10}, Row{"M05/M07", true, -5, -7}, Row{"05/M02", true, 5, -2},
                           Row{"M00/M01", true, 0, -1}, Row{"1/2", true, 1, 2}, Row{"123/4567", true, 123, 4567},
                           Row{"12/", false}, Row{"M05/", false}, Row{"05/M", false}, Row{"M/05", false},
                           Row{"1/2SM", false}, Row{"/////", false}, Row{"12///", false}, Row{"", false}}) {
        int t = untouched, d = untouched;
        EXPECT_EQ(parseTempAndDewpoint(t, d, row.token), row.ok) << row.token;
        // In 12/ and 12/// the first half is a readable number, yet t must stay untouched: the
        // parser may store its results only once the whole token has passed.
        EXPECT_EQ(t, row.ok ? row.a : untouched) << row.token;
        EXPECT_EQ(d, row.ok ? row.b : untouched) << row.token;
    }
    // Exactly three digits stand on each side of the V. The order is kept, so a range through
    // north such as 350V030 comes back as 350 and 30 and is not sorted.
    for (const Row& row : {Row{"180V240", true, 180, 240}, Row{"350V030", true, 350, 30}, Row{"18V240", false},
                           Row{"180V2400", false}, Row{"VRBV240", false}, Row{"", false}}) {
        int a = untouched, b = untouched;
        EXPECT_EQ(parseVariableWind(a, b, row.token), row.ok) << row.token;
        EXPECT_EQ(a, row.ok ? row.a : untouched) << row.token;
        EXPECT_EQ(b, row.ok ? row.b : untouched) << row.token;
    }
}

TEST(MetarTafParsers, Wind) {
    struct Row {
        const char* token;
        bool ok;
        // Degrees, or -1 for VRB; calm wind 00000KT is direction 0 with speed 0.
        int direction;
        double speed, gust;  // gust -1: untouched
    };
    // Speeds come back in knots: 8 MPS is 8 * 1.94384, about 15.5508. The first three digits are
    // the direction and the rest is the speed, so 24105KT is 241 degrees at 5 knots while 240105KT
    // is 240 degrees at 105.
    for (const Row& row : {
             Row{"24015KT", true, 240, 15, -1}, Row{"24015G25KT", true, 240, 15, 25}, Row{"VRB03KT", true, -1, 3, -1},
             Row{"VRB05G15KT", true, -1, 5, 15}, Row{"00000KT", true, 0, 0, -1},
             Row{"24008MPS", true, 240, 15.5508, -1}, Row{"24008G15MPS", true, 240, 15.5508, 29.1577},
             // Speeds and gusts of 100 knots and more have three digits; four are no wind group.
             Row{"240105KT", true, 240, 105, -1}, Row{"24105KT", true, 241, 5, -1}, Row{"240105G125KT", true, 240, 105, 125},
             Row{"24015G125KT", true, 240, 15, 125}, Row{"2401050KT", false}, Row{"24015G1250KT", false},
             Row{"2401KT", false}, Row{"/////KT", false}, Row{"240G25KT", false}, Row{"24015KMH", false},
             Row{"24015GKT", false}, Row{"", false}}) {
        int direction = untouched;
        // The gust starts at -1 instead of untouched, so the same start value stands for a wind
        // without a gust and for a rejected token.
        double speed = untouched, gust = -1;
        EXPECT_EQ(parseWind(direction, speed, gust, row.token), row.ok) << row.token;
        // Rejected rows carry zeros in their value fields, so they are compared with the start
        // values here and must not reach the checks below.
        if (!row.ok) {
            EXPECT_EQ(direction, untouched) << row.token;
            EXPECT_EQ(speed, untouched) << row.token;
            EXPECT_EQ(gust, -1) << row.token;
            continue;
        }
        EXPECT_EQ(direction, row.direction) << row.token;
        // The MPS rows are rounded to four decimals, hence a tolerance instead of equality.
        EXPECT_NEAR(speed, row.speed, 1e-4) << row.token;
        EXPECT_NEAR(gust, row.gust, 1e-4) << row.token;
    }
}

TEST(MetarTafParsers, Clouds) {
    struct Row {
        const char* token;
        bool ok;
        Ceiling::Type cover;  // after the call, also on false
        int height;           // untouched on false
        bool cb;
    };
    // This start value differs from FEW and INVALID, so the rows FEW/// and ////// show that the
    // parser writes the cover before it fails on the height, whereas CAVOK, VV002 and FEW02 leave
    // it alone.
    const Ceiling::Type preset = Ceiling::OVERCAST;
    // Heights are in hundreds of feet: FEW020 is 20 * 100 = 2000. The clear-sky words succeed with
    // a height of -1, so a caller cannot take success to mean a usable height. A trailing /// is
    // accepted after a known height, but /// in place of the height is not.
    for (const Row& row :
         {Row{"FEW020", true, Ceiling::FEW, 2000, false}, Row{"SCT035CB", true, Ceiling::SCATTERED, 3500, true},
          Row{"BKN100TCU", true, Ceiling::BROKEN, 10000, false}, Row{"BKN015///", true, Ceiling::BROKEN, 1500, false},
          Row{"OVC001", true, Ceiling::OVERCAST, 100, false}, Row{"SKC", true, Ceiling::SKY_CLEAR, -1, false},
          Row{"NSC", true, Ceiling::SKY_CLEAR, -1, false}, Row{"NCD", true, Ceiling::SKY_CLEAR, -1, false},
          Row{"CLR", true, Ceiling::SKY_CLEAR, -1, false}, Row{"CAVOK", false, preset}, Row{"VV002", false, preset},
          Row{"FEW02", false, preset}, Row{"FEW///", false, Ceiling::FEW}, Row{"//////", false, Ceiling::INVALID},
          Row{"", false, preset}}) {
        Ceiling::Type cover = preset;
        int height = untouched;
        // Starts true so that the parser has to clear it. Rejected rows leave cb false, which
        // means the flag is expected to be reset even when the call returns false; TCU does not
        // set it either.
        bool cb = true;
        EXPECT_EQ(parseClouds(cover, height, cb, row.token), row.ok) << row.token;
        EXPECT_EQ(cover, row.cover) << row.token;
        EXPECT_EQ(height, row.ok ? row.height : untouched) << row.token;
        EXPECT_EQ(cb, row.cb) << row.token;
    }
    // An obscured sky: the vertical visibility into it, unknown for ///.
    struct Vertical {
        const char* token;
        bool ok;
        int feet;
    };
    // VV is followed by exactly three digits in hundreds of feet, or by ///, which succeeds with
    // -1. VV-12 has the right length but is refused for its sign, and VV000 is a real height of 0,
    // distinct from unknown.
    for (const Vertical& row : {Vertical{"VV002", true, 200}, Vertical{"VV000", true, 0}, Vertical{"VV///", true, -1},
                                Vertical{"VV0025", false}, Vertical{"VV02", false}, Vertical{"VV-12", false},
                                Vertical{"VVABC", false}, Vertical{"vv002", false}, Vertical{"", false}}) {
        int feet = untouched;
        EXPECT_EQ(parseVerticalVisibility(feet, row.token), row.ok) << row.token;
        EXPECT_EQ(feet, row.ok ? row.feet : untouched) << row.token;
    }
}

TEST(MetarTafParsers, VisibilityAndAltimeter) {
    struct Row {
        const char* token;
        // The next token of the line, needed when a mixed number is split in two: 1 followed by
        // 1/2SM is 1.5 miles, or 2414 metres.
        const char* following;
        bool ok;
        int metres;
    };
    // Miles are converted and rounded to whole metres: 1/2SM is 804.67, so 805. P and M are
    // dropped and the bound itself is returned. The next token joins in only if it is a valid
    // fraction of miles: 99 before SM stays 99 metres, 1 before 1/0SM stays 1 metre, and 0800NDV
    // before 1/2SM stays 800. The upper limit is inclusive: 100000 passes and 100001 does not.
    for (const Row& row : {Row{"9999", "FEW020", true, 9999}, Row{"0800", "BR", true, 800},
                           Row{"10SM", "", true, 16093}, Row{"P6SM", "x", true, 9656}, Row{"1/2SM", "", true, 805},
                           Row{"3/4SM", "", true, 1207}, Row{"1", "1/2SM", true, 2414}, Row{"2", "1/4SM", true, 3621},
                           Row{"1.5SM", "", true, 2414}, Row{"5NM", "", true, 9260}, Row{"1500", "", true, 1500},
                           // Less than a quarter mile: the bound; an automatic station's NDV suffix.
                           Row{"M1/4SM", "", true, 402}, Row{"9999NDV", "", true, 9999},
                           Row{"0800NDV", "1/2SM", true, 800}, Row{"NDV", "", false}, Row{"1/4NDV", "", false},
                           Row{"PSM", "", false}, Row{"MSM", "", false}, Row{"CAVOK", "", false},
                           Row{"////", "", false}, Row{"1500SW", "", false}, Row{"1/SM", "", false}, Row{"", "", false},
                           // A zero denominator, a negative or an absurd visibility is no visibility.
                           Row{"1/0SM", "", false}, Row{"1/00SM", "", false}, Row{"-5", "", false},
                           Row{"100001", "", false}, Row{"99999999999999999999", "", false},
                           Row{"100000", "", true, 100000}, Row{"99", "SM", true, 99}, Row{"1", "1/0SM", true, 1}}) {
        // The start value matters here, because -1 means that no visibility has been read yet and
        // lets the parser store one.
        int visibility = -1;
        EXPECT_EQ(parseVisibility(visibility, row.token, row.following), row.ok) << row.token;
        EXPECT_EQ(visibility, row.ok ? row.metres : -1) << row.token;
    }
    // A visibility that is already set, even to 0, makes the call return false and survives it.
    // This is how the first visibility of a line wins over later ones.
    int already = 0;
    EXPECT_FALSE(parseVisibility(already, "9999", ""));
    EXPECT_EQ(already, 0);

    struct Alt {
        const char* token;
        bool ok;
        double hPa;
    };
    // Q gives hectopascals directly. A gives hundredths of an inch of mercury, converted to
    // hectopascals: 2992 is 29.92 inches, times about 33.8638 gives 1013.206.
    for (const Alt& row : {Alt{"Q1013", true, 1013}, Alt{"Q0998", true, 998}, Alt{"A2992", true, 1013.205977},
                           Alt{"A3004", true, 1017.269637}, Alt{"Q////", false}, Alt{"Q", false},
                           Alt{"QNH1013", false}, Alt{"q1013", false}, Alt{"", false}}) {
        double setting = untouched;
        EXPECT_EQ(parseAltimeterSetting(setting, row.token), row.ok) << row.token;
        EXPECT_NEAR(setting, row.ok ? row.hPa : untouched, 1e-6) << row.token;
    }
}

TEST(MetarTafParsers, TimesAndProbability) {
    struct Row {
        const char* token;
        // Each token goes through all four parsers and at most one may accept it, so the kinds
        // must stay mutually exclusive.
        int kind;  // 0 none, 1 validity, 2 FM, 3 issue time, 4 probability
        // Filled from the front: four values for a validity, three for the two times, one for a
        // probability.
        int v[4];
    };
    // The parsers check the shape and not the range: minute 60, end hour 30 and PROB-10 all pass.
    // The six-digit validity names one day, which is returned twice, so 101218 gives 10, 12, 10,
    // 18. Only the trailing Z separates issue time 101230Z from validity 101230. R08L/1200 has the
    // length and the slash of a validity and is refused for its letters.
    for (const Row& row : {Row{"101218", 1, {10, 12, 10, 18}}, Row{"1012/1118", 1, {10, 12, 11, 18}},
                           Row{"3124/0100", 1, {31, 24, 1, 0}}, Row{"R08L/1200", 0}, Row{"1O12/1118", 0},
                           Row{"1012-1118", 0}, Row{"1012/111", 0}, Row{"FM101230", 2, {10, 12, 30}},
                           Row{"FM312460", 2, {31, 24, 60}}, Row{"FM1012", 0}, Row{"FM10123Z", 0}, Row{"fm101230", 0},
                           Row{"101230Z", 3, {10, 12, 30}}, Row{"311260Z", 3, {31, 12, 60}}, Row{"1012Z", 0},
                           Row{"10123OZ", 0}, Row{"101230z", 0}, Row{"101230", 1, {10, 12, 10, 30}},
                           Row{"PROB30", 4, {30}}, Row{"PROB40", 4, {40}}, Row{"PROB", 4, {0}},
                           Row{"PROB-10", 4, {-10}}, Row{"PROB3O", 0}, Row{"PROB30X", 0}, Row{"PRO30", 0}}) {
        int v[4] = {untouched, untouched, untouched, untouched};
        EXPECT_EQ(parseValidity(v[0], v[1], v[2], v[3], row.token), row.kind == 1) << row.token;
        int f[3] = {untouched, untouched, untouched};
        EXPECT_EQ(parseFM(f[0], f[1], f[2], row.token), row.kind == 2) << row.token;
        int t[3] = {untouched, untouched, untouched};
        EXPECT_EQ(parseIssueTime(t[0], t[1], t[2], row.token), row.kind == 3) << row.token;
        int p = untouched;
        EXPECT_EQ(parseProbability(p, row.token), row.kind == 4) << row.token;
        // Points at the outputs of the parser that should have accepted the token. For kind 0 it
        // falls through to p, which is then not read because count is 0.
        const int* got = row.kind == 1 ? v : row.kind == 2 ? f : row.kind == 3 ? t : &p;
        const int count = row.kind == 1 ? 4 : row.kind == 4 ? 1 : row.kind == 0 ? 0 : 3;
        for (int i = 0; i < count; ++i) EXPECT_EQ(got[i], row.v[i]) << row.token << " " << i;
        if (row.kind != 1) {
            EXPECT_EQ(v[0], untouched) << row.token;
        }
    }
}

// A phenomena token is a run of two-letter codes, each of which may have a sign in front, and it
// is accepted as a whole or not at all.
TEST(MetarTafParsers, Phenomena) {
    struct Row {
        const char* token;
        bool ok;
        const char* words;
    };
    // A sign may stand between codes (TS+RA) but not inside one (T+SRA), and a sign alone is
    // accepted. RAS begins with a valid RA, yet its odd last letter rejects the token and no rain
    // may stay in the list. NSW is no phenomenon here; the translation has its own sentence for
    // it.
    for (const Row& row : {Row{"+TSRA", true, "heavy thunderstorm rain"}, Row{"VCSH", true, "in vicinity shower"},
                           Row{"-FZDZ", true, "light freezing drizzle"}, Row{"RA", true, "rain"},
                           Row{"TS+RA", true, "thunderstorm heavy rain"}, Row{"T+SRA", false}, Row{"+", true, "heavy"},
                           Row{"-", true, "light"}, Row{"", false}, Row{"RAS", false}, Row{"NSW", false},
                           Row{"XX", false}, Row{"ra", false}, Row{"CAVOK", false},
                           Row{"POSQFCSSDS", true, "dust/sand whirls squalls funnel cloud tornado waterspout sandstorm "
                                                   "duststorm"}}) {
        // The list starts with one entry because the parser appends: weather read from earlier
        // tokens has to survive both a successful and a failed call.
        std::list<Phenomena::Data> list{{3, 3}};
        EXPECT_EQ(parsePhenomena(list, row.token), row.ok) << row.token;
        std::string words;
        // Starts behind the entry put in beforehand, so words holds only what this call added.
        for (auto it = std::next(list.begin()); it != list.end(); ++it)
            words += (words.empty() ? "" : " ") + std::string(it->getTranslation());
        EXPECT_EQ(list.front().getTranslation(), std::string("volcanic ash"));  // kept in front
        EXPECT_EQ(words, row.ok ? row.words : "") << row.token;
    }
    // Index pairs without an entry give an empty string and not a null pointer, so callers can
    // join the texts unchecked.
    EXPECT_STREQ((Phenomena::Data{0, 5}).getTranslation(), "");
    EXPECT_STREQ((Phenomena::Data{9, 3}).getTranslation(), "");
    EXPECT_STREQ((Phenomena::Data{1, 0}).getTranslation(), "moderate");
}

TEST(AMetarTafBase, LinesIdentifierAndText) {
    // A new line begins at each change group, here PROB30, FM101800 and TEMPO, which with the
    // header makes four. The closing = is no part of the last token once the report is built.
    const auto lines = splitReportText(
        "TAF AMD KXYZ 101130Z 1012/1112 24010KT P6SM SCT250 PROB30 1014/1016 FM101800 27012G20KT BKN200 "
        "TEMPO 1020/1024 5SM -SHRA=");
    // An assertion that stops the test, because the iterator below steps through four lines
    // without checking for the end.
    ASSERT_EQ(lines.size(), 4u);
    const Taf taf(lines);
    auto line = taf.lines.begin();
    EXPECT_EQ(line->front(), "TAF");
    EXPECT_EQ(line->back(), "SCT250");
    // The iterator moves forward inside the checks, so their order matters: each one looks at the
    // line after the previous one.
    EXPECT_EQ(*++line, (std::list<std::string>{"PROB30", "1014/1016"}));
    EXPECT_EQ((++line)->front(), "FM101800");
    EXPECT_EQ((++line)->back(), "-SHRA");
    // TAF and AMD are skipped to reach the station.
    EXPECT_EQ(taf.getIdentifier(), "KXYZ");
    EXPECT_EQ(taf.tokenToString(),
              "TAF AMD KXYZ 101130Z 1012/1112 24010KT P6SM SCT250\nPROB30 1014/1016\nFM101800 27012G20KT BKN200\n"
              "TEMPO 1020/1024 5SM -SHRA");
    EXPECT_EQ(taf.getType(), IChartElementReport::TAF);

    // The constructor strips =, _ and ; from the ends of tokens, several in a row if need be, but
    // leaves the underscore inside A_B. A token that becomes empty stays in the list, which is why
    // the joined text starts with a space.
    const Metar cleaned({{"=", "_KXYZ_;", "A_B"}});
    EXPECT_EQ(cleaned.lines.front(), (std::list<std::string>{"", "KXYZ", "A_B"}));
    EXPECT_EQ(cleaned.tokenToString(), " KXYZ A_B");
    // Once the leading report words are skipped nothing is left, and the result is an empty
    // string. Metar, further down, skips no METAR keyword and returns it as the identifier.
    EXPECT_EQ(Taf(Lines{{"TAF", "COR"}}).getIdentifier(), "");
    EXPECT_EQ(Metar(Lines{}).getIdentifier(), "");
    EXPECT_EQ(Metar(Lines{}).tokenToString(), "");
    EXPECT_EQ(Metar(Lines{{"METAR", "KXYZ"}}).getIdentifier(), "METAR");
    // A text that opens with a change group gets an empty first line. The first line thus remains
    // the header, and FM101800 is not mistaken for a station.
    const auto fmFirst = splitReportText("FM101800 24010KT");
    ASSERT_EQ(fmFirst.size(), 2u);
    EXPECT_TRUE(fmFirst.front().empty());
    EXPECT_EQ(Taf(fmFirst).getIdentifier(), "");
    EXPECT_TRUE(splitReportText("  \t ").empty());

    // FM counts as a prefix, whatever follows it. BECMG, TEMPO and INTER must match in full, and
    // PROB needs a number after it.
    for (const char* yes : {"FM", "FM1", "BECMG", "TEMPO", "INTER", "PROB40", "PROB30"})
        EXPECT_TRUE(indicatesNewLine(yes)) << yes;
    for (const char* no : {"F", "fm101800", "BECMG1", "PROB", "PROB3O", "INTERVAL", ""})
        EXPECT_FALSE(indicatesNewLine(no)) << no;
}

// The sentences of one token, as the AML translation writes them after the raw element.
std::string sentencesOf(const std::list<std::string>& line) {
    // One line and false for the raw-only form, so the result is the raw element followed by the
    // sentence elements.
    const std::string aml = Metar(Lines{line}).calcAMLTranslation("", false);
    const std::string start = "</text><text>";
    // Cuts after the first element boundary, which ends the raw tokens.
    std::string body = aml.substr(aml.find(start) + start.size());
    // Drops the last closing tag. The translation ends with an empty element, so what remains is
    // either empty or ends in a boundary, and the expected strings below end the same way.
    return body.substr(0, body.size() - std::string("</text>").size());
}

// The degree sign is written as two hex escapes, and the literal is split before a following C or
// F: both are hex digits and would otherwise be taken into the escape.
TEST(MetarTafTranslation, Sentences) {
    // The boundary between two elements; it follows each sentence, including the last.
    const std::string E = "</text><text>";
    struct Row {
        std::list<std::string> line;
        std::string sentences;
    };
    // Hours are not padded after FM (9:05) but are in an issue time (09:05). A validity within one
    // day uses the shorter sentence. Two winds in a line give two sentences, but of 9999 and 4000
    // only the first visibility is written, and the 5SM that ends its line writes none. Tokens
    // that match nothing, such as 24015KMH, add no sentence.
    for (const Row& row : {
             Row{{"FM101800"}, "Valid from 18:00 UTC of day 10 of this month" + E},
             Row{{"FM100905"}, "Valid from 9:05 UTC of day 10 of this month" + E},
             Row{{"100905Z"}, "Issue time: 09:05 of day 10 of this month" + E},
             Row{{"1012/1112"}, "Valid from 12 UTC of day 10 to 12 UTC of day 11 of this month" + E},
             Row{{"1012/1018"}, "Valid from 12 to 18 UTC at day 10 of this month" + E},
             Row{{"VRB03KT"}, "Wind variable at 3kt (6km/h)" + E},
             Row{{"05010KT"}, "Wind from 50\xC2\xB0 at 10kt (19km/h)" + E},
             Row{{"27012G20KT", "25010KT"},
                 "Wind from 270\xC2\xB0 at 12kt (22km/h) gusts: 20kt (37km/h)" + E + "Wind from 250\xC2\xB0 at 10kt (19km/h)" + E},
             Row{{"180V240"}, "Wind variable from 180\xC2\xB0 to 240\xC2\xB0" + E},
             Row{{"M05/M07"}, "Temperature: -5 \xC2\xB0" "C (23 \xC2\xB0" "F) Dewpoint: -7 \xC2\xB0" "C (19 \xC2\xB0" "F)" + E},
             Row{{"M20/M25"}, "Temperature: -20 \xC2\xB0" "C (-4 \xC2\xB0" "F) Dewpoint: -25 \xC2\xB0" "C (-13 \xC2\xB0" "F)" + E},
             Row{{"A2992"}, "QNH/Altimeter Setting: 1013mBar 29.92Hg" + E},
             Row{{"SKC"}, "No significant clouds" + E},
             Row{{"BKN030CB"}, "Cumulonimbus clouds broken at 3000feet (914m) AGL" + E},
             Row{{"+TSRA"}, "heavy thunderstorm rain" + E},
             Row{{"PROB30"}, "30% probability:" + E},
             Row{{"CAVOK", "TCU", "CB", "BECMG"},
                 "Clouds and visibility ok" + E + "Towering cumulus clouds" + E + "Cumulonimbus clouds" + E + "Becoming:" + E},
             Row{{"TEMPO", "1020/1024", "5SM"},
                 "Temporary weather changes:" + E + "Valid from 20 to 24 UTC at day 10 of this month" + E},
             Row{{"9999", "x", "4000", "y"}, "Visibility 5.40NM (10.0km)" + E},
             Row{{"24015KMH", "KXYZ", "RMK"}, ""},
             // Remarks stay untranslated: a peak wind is no temperature, a ceiling range no wind.
             Row{{"A2990", "RMK", "PK", "WND", "20032/25", "VIS", "3/4V1", "1/2", "CIG", "013V017"},
                 "QNH/Altimeter Setting: 1013mBar 29.90Hg" + E},
         })
        EXPECT_EQ(sentencesOf(row.line), row.sentences) << row.line.front();
}

TEST(MetarTafTranslation, GoldenMetarLineAndForms) {
    const Metar metar(splitReportText("KXYZ 101153Z 24015G25KT 9999 FEW030 BKN250 21/12 Q1013 NOSIG"));
    const std::string E = "</text><text>";
    // The attribute text is pasted straight behind the tag name, so it brings its own leading
    // space, and it applies to the raw element alone. Sentences follow the order of the tokens.
    // Q1013 is 1013 / 33.8638, or 29.91 inches, where A2992 also prints as 1013mBar but with
    // 29.92.
    EXPECT_EQ(metar.calcAMLTranslation(" color=\"1,2,3,4\"", false),
              "<text color=\"1,2,3,4\">KXYZ 101153Z 24015G25KT 9999 FEW030 BKN250 21/12 Q1013 NOSIG" + E +
                  "Issue time: 11:53 of day 10 of this month" + E +
                  "Wind from 240\xC2\xB0 at 15kt (28km/h) gusts: 25kt (46km/h)" + E + "Visibility 5.40NM (10.0km)" + E +
                  "Clouds few at 3000feet (914m) AGL" + E + "Clouds broken at 25000feet (7620m) AGL" + E +
                  "Temperature: 21 \xC2\xB0" "C (70 \xC2\xB0" "F) Dewpoint: 12 \xC2\xB0" "C (54 \xC2\xB0" "F)" + E +
                  "QNH/Altimeter Setting: 1013mBar 29.91Hg" + E +
                  "No significant changes expected in the following 2 hours." + E + "</text>");

    // Angle brackets would be read as tags in AML, so each becomes a space there, which accounts
    // for the double space before 24015KT. The HTI form keeps them.
    const Metar two({{"<A>", "24015KT"}, {"TEMPO", "FG"}});
    EXPECT_EQ(two.calcAMLTranslation("", true), "<text> A  24015KT</text><text>TEMPO FG</text>");
    EXPECT_EQ(two.calcAMLTranslation("", false),
              "<text> A  24015KT" + E + "Wind from 240\xC2\xB0 at 15kt (28km/h)" + E + "</text><text>TEMPO FG" + E +
                  "Temporary weather changes:" + E + "fog" + E + "</text>");
    // The raw form puts all lines into a single quoted string; the translated form below gives
    // each line its own string, followed by one with its sentences.
    EXPECT_EQ(two.calcHTITranslation(true), "\\T\"<A> 24015KT\nTEMPO FG\n\"\\n");
    EXPECT_EQ(two.calcHTITranslation(false),
              "\\T\"<A> 24015KT\"\\n\\ \\S0\\128\\196\\255\\0\\\\T\"Wind from 240\xC2\xB0 at 15kt (28km/h)\n\"\\n\\n"
              "\\\\T\"TEMPO FG\"\\n\\ \\S0\\128\\196\\255\\0\\\\T\"Temporary weather changes:\nfog\n\"\\n\\n");
    const Metar empty({});
    EXPECT_EQ(empty.calcAMLTranslation("", false), "");
    EXPECT_EQ(empty.calcHTITranslation(false), "");
    // Without lines the translated form is empty, but the raw form still writes one element.
    EXPECT_EQ(empty.calcAMLTranslation("", true), "<text></text>");
}

// Whole reports, line by line: the groups that each case is about, read as a pilot reads them.
TEST(MetarTafTranslation, ReportCases) {
    const std::string E = "</text><text>";
    // Matches reports issued at 181230Z; the rows with 181100Z spell their own sentence out.
    const std::string issued = "Issue time: 12:30 of day 18 of this month" + E;
    const std::string deg = "\xC2\xB0";
    struct Row {
        std::string text;
        // Lines of the whole report, which shows whether the change groups were split off.
        size_t lineCount;
        std::string line;       // the raw tokens of the line the case is about
        std::string sentences;  // that line's whole translation
    };
    std::vector<Row> rows;
    // Airports whose identifiers are made of weather codes (WS SS, VA PO, SA VC ...): the
    // identifier names the station and writes nothing.
    for (const char* id : {"FCPL", "FZIC", "SAHZ", "SARE", "SASA", "SAVC", "VAPO", "VAPR", "WSSS"})
        rows.push_back({std::string(id) + " 181230Z TSRA", 1, std::string(id) + " 181230Z TSRA",
                        issued + "thunderstorm rain" + E});
    // The station follows the METAR keyword here and still must write no weather. For the CB layer
    // the word Clouds is replaced by Cumulonimbus clouds, with cover and height as usual.
    const std::string wsss = "METAR WSSS 181230Z 24007KT 9999 TSRA FEW015CB BKN140 29/24 Q1008";
    rows.push_back({wsss, 1, wsss,
                    issued + "Wind from 240" + deg + " at 7kt (13km/h)" + E + "Visibility 5.40NM (10.0km)" + E +
                        "thunderstorm rain" + E + "Cumulonimbus clouds few at 1500feet (457m) AGL" + E +
                        "Clouds broken at 14000feet (4267m) AGL" + E + "Temperature: 29 " + deg + "C (84 " + deg +
                        "F) Dewpoint: 24 " + deg + "C (75 " + deg + "F)" + E +
                        "QNH/Altimeter Setting: 1008mBar 29.77Hg" + E});
    // VA and PO are both weather codes, and the station comes third, behind TAF and AMD; the
    // sentences must start with the issue time.
    rows.push_back({"TAF AMD VAPO 181100Z 1812/1912 HZ", 1, "TAF AMD VAPO 181100Z 1812/1912 HZ",
                    "Issue time: 11:00 of day 18 of this month" + E +
                        "Valid from 12 UTC of day 18 to 12 UTC of day 19 of this month" + E + "haze" + E});
    // A group of an identifier's shape elsewhere is still read.
    rows.push_back({"KXYZ 181230Z VCSH", 1, "KXYZ 181230Z VCSH", issued + "in vicinity shower" + E});
    // Vertical visibility into an obscured sky.
    rows.push_back(
        {"KXYZ 181230Z 1/4SM FZFG VV002", 1, "KXYZ 181230Z 1/4SM FZFG VV002",
         issued + "Visibility 0.22NM (0.4km)" + E + "freezing fog" + E + "Vertical visibility 200 feet" + E});
    // The parser accepts VV/// with -1 feet, which has to become the word unknown and not a
    // number.
    rows.push_back(
        {"KXYZ 181230Z FG VV///", 1, "KXYZ 181230Z FG VV///", issued + "fog" + E + "Vertical visibility unknown" + E});
    // Visibility: less than a quarter mile, automatic stations' NDV.
    rows.push_back({"KXYZ 181230Z M1/4SM FG", 1, "KXYZ 181230Z M1/4SM FG",
                    issued + "Visibility less than 0.22NM (0.4km)" + E + "fog" + E});
    rows.push_back({"LFPG 181230Z 9999NDV BKN014", 1, "LFPG 181230Z 9999NDV BKN014",
                    issued + "Visibility 5.40NM (10.0km)" + E + "Clouds broken at 1400feet (427m) AGL" + E});
    rows.push_back({"LFPG 181230Z 0800NDV FG", 1, "LFPG 181230Z 0800NDV FG",
                    issued + "Visibility 0.43NM (0.8km)" + E + "fog" + E});
    // A probability group is a change group of its own, with its own visibility.
    const std::string prob = "TAF EGLL 181100Z 1812/1918 24010KT 9999 SCT030 PROB30 1902/1908 0300 FZFG";
    // The header line already has a visibility of 9999, yet 0300 is written as well: the first
    // visibility wins within a line, not within the report.
    rows.push_back({prob, 2, "PROB30 1902/1908 0300 FZFG",
                    "30% probability:" + E + "Valid from 2 to 8 UTC at day 19 of this month" + E +
                        "Visibility 0.16NM (0.3km)" + E + "freezing fog" + E});
    rows.push_back({"TAF EDDF 181100Z 1812/1918 9999 FEW040 BECMG 1818/1820 4000 BR PROB30 1902/1906 0800 FG", 3,
                    "PROB30 1902/1906 0800 FG",
                    "30% probability:" + E + "Valid from 2 to 6 UTC at day 19 of this month" + E +
                        "Visibility 0.43NM (0.8km)" + E + "fog" + E});
    // INTER, NSW, TCU, PROB40 TEMPO.
    const std::string inter = "TAF YMML 181100Z 1812/1918 36010KT 9999 SCT030 INTER 1812/1816 3000 SHRA";
    // The same report appears twice, once for its header and once for its change group, to show
    // that neither line takes over groups of the other.
    rows.push_back({inter, 2, "TAF YMML 181100Z 1812/1918 36010KT 9999 SCT030",
                    "Issue time: 11:00 of day 18 of this month" + E +
                        "Valid from 12 UTC of day 18 to 18 UTC of day 19 of this month" + E + "Wind from 360" + deg +
                        " at 10kt (19km/h)" + E + "Visibility 5.40NM (10.0km)" + E +
                        "Clouds scattered at 3000feet (914m) AGL" + E});
    rows.push_back({inter, 2, "INTER 1812/1816 3000 SHRA",
                    "Intermittent weather changes:" + E + "Valid from 12 to 16 UTC at day 18 of this month" + E +
                        "Visibility 1.62NM (3.0km)" + E + "shower rain" + E});
    rows.push_back({"TAF KXYZ 181100Z 1812/1918 5000 -RA BECMG 1814/1816 9999 NSW", 2, "BECMG 1814/1816 9999 NSW",
                    "Becoming:" + E + "Valid from 14 to 16 UTC at day 18 of this month" + E +
                        "Visibility 5.40NM (10.0km)" + E + "No significant weather" + E});
    // The cloud parser leaves its cb flag false for TCU, so this wording depends on the suffix of
    // the token.
    rows.push_back({"KXYZ 181230Z BKN020TCU", 1, "KXYZ 181230Z BKN020TCU",
                    issued + "Towering cumulus clouds broken at 2000feet (610m) AGL" + E});
    const std::string prob40 = "TAF WSSS 181100Z 1812/1918 24007KT 9999 FEW015 PROB40 TEMPO 1906/1910 3000 TSRA";
    rows.push_back({prob40, 2, "TAF WSSS 181100Z 1812/1918 24007KT 9999 FEW015",
                    "Issue time: 11:00 of day 18 of this month" + E +
                        "Valid from 12 UTC of day 18 to 18 UTC of day 19 of this month" + E + "Wind from 240" + deg +
                        " at 7kt (13km/h)" + E + "Visibility 5.40NM (10.0km)" + E +
                        "Clouds few at 1500feet (457m) AGL" + E});
    // TEMPO normally opens a line, but directly after a probability it stays on that line. The
    // report therefore has two lines, and the probability keeps its validity and weather.
    rows.push_back({prob40, 2, "PROB40 TEMPO 1906/1910 3000 TSRA",
                    "40% probability:" + E + "Temporary weather changes:" + E +
                        "Valid from 6 to 10 UTC at day 19 of this month" + E + "Visibility 1.62NM (3.0km)" + E +
                        "thunderstorm rain" + E});
    for (const Row& row : rows) {
        // All rows go through Taf, including the texts that hold no TAF keyword.
        const Taf report(splitReportText(row.text));
        EXPECT_EQ(report.lines.size(), row.lineCount) << row.text;
        const std::string aml = report.calcAMLTranslation("", false);
        // Spans from the opening tag of the raw line to the final empty element, so a missing,
        // extra or reordered sentence breaks the match. It is searched for and not compared,
        // because other lines may surround it.
        const std::string block = "<text>" + row.line + E + row.sentences + "</text>";
        EXPECT_NE(aml.find(block), std::string::npos) << row.text << "\nwanted " << block << "\nin " << aml;
    }
}

// Builds a new Metar for each call, since an object keeps the answer of its first call. Longitude
// 0 makes local time equal to UTC.
SkyCondition skyOf(const std::string& text, double longitude = 0.0) {
    Metar metar(splitReportText(text));
    return metar.getSkyCondition(longitude);
}

TEST(MetarSkyCondition, WindCloudsNight) {
    // A variable wind has no direction to draw and is summarised as no wind at all, so its 3 knots
    // are dropped too.
    SkyCondition sky = skyOf("KXYZ VRB03KT");
    EXPECT_EQ(sky.windDirection, 0.f);
    EXPECT_EQ(sky.windSpeed, 0.f);
    // The summary runs over all lines, and the later wind replaces the earlier one.
    sky = skyOf("KXYZ 24015KT TEMPO 27025KT");
    EXPECT_EQ(sky.windDirection, 270.f);
    EXPECT_EQ(sky.windSpeed, 25.f);

    struct Cloud {
        const char* text;
        Ceiling::Type type;
        int height;
    };
    // Without a layer the height is 1000000000. OVC012 wins over both the lower FEW005 and the
    // higher BKN030, while FEW010 replaces a BKN250. CAVOK changes the type to clear but leaves
    // the height of 1000. After SKC, which sets -1, BKN030 takes over and BKN300 does not.
    for (const Cloud& row : {Cloud{"KXYZ 9999", Ceiling::SKY_CLEAR, 1000000000},
                             Cloud{"KXYZ FEW020 SCT040", Ceiling::FEW, 2000},
                             Cloud{"KXYZ FEW005 BKN030 OVC012", Ceiling::OVERCAST, 1200},
                             Cloud{"KXYZ BKN250", Ceiling::BROKEN, 25000}, Cloud{"KXYZ BKN250 FEW010", Ceiling::FEW, 1000},
                             Cloud{"KXYZ BKN010 CAVOK", Ceiling::SKY_CLEAR, 1000},
                             Cloud{"KXYZ FEW010 SKC BKN300", Ceiling::SKY_CLEAR, -1},
                             Cloud{"KXYZ SKC BKN030", Ceiling::BROKEN, 3000}}) {
        sky = skyOf(row.text);
        EXPECT_EQ(sky.ceilingType, row.type) << row.text;
        EXPECT_EQ(sky.ceilingHeight, row.height) << row.text;
    }

    struct Night {
        const char* time;
        double longitude;
        bool night;
    };
    // Local time is UTC plus one hour per 15 degrees east, and day runs from 8:00 to 20:00, both
    // included. At 30 degrees 18:53 becomes 20:53, night. At -90 degrees 02:53 less six hours
    // falls on the previous day at 20:53, also night, so negative times must wrap.
    for (const Night& row : {Night{"121853Z", 0, false}, Night{"121853Z", 30, true}, Night{"120253Z", -90, true},
                             Night{"120700Z", 15, false}, Night{"122000Z", 0, false}, Night{"120759Z", 0, true}})
        EXPECT_EQ(skyOf(std::string("KXYZ ") + row.time, row.longitude).isNight, row.night) << row.time;

    // The first call's longitude stays.
    Metar metar(splitReportText("KXYZ 121853Z"));
    EXPECT_FALSE(metar.getSkyCondition(0.0).isNight);
    // At 30 degrees a new object would report night for this time, so false shows that the first
    // result is reused.
    EXPECT_FALSE(metar.getSkyCondition(30.0).isNight);
}

TEST(MetarSkyCondition, VisibilityAndPhenomena) {
    struct Row {
        const char* text;
        // Flags left out of a row are false, which makes each row a check that nothing else was
        // set.
        bool low, heavy, rain, snow, freezing, thunder;
    };
    // Visibility is low strictly below 5000 metres, and fog sets the flag without any number. The
    // first visibility of a line counts, but a later line is read anew, as in TEMPO 3000.
    // Phenomena act in order: the light drizzle after +RA takes the heavy flag back, while the
    // shower in -SHRA sets it despite the minus.
    for (const Row& row : {
             Row{"KXYZ 4999 FEW010", true}, Row{"KXYZ 5000 FEW010", false}, Row{"KXYZ FEW010 4000", false},
             Row{"KXYZ 9999 3000 FEW010", false}, Row{"KXYZ 9999 FEW010 TEMPO 3000 BR", true},
             Row{"KXYZ 1 1/2SM", true}, Row{"KXYZ +RA", false, true, true}, Row{"KXYZ +RA -DZ", false, false, true},
             Row{"KXYZ -SHRA", false, true, true}, Row{"KXYZ BR HZ", false}, Row{"KXYZ FG", true},
             Row{"KXYZ FZRA GS", false, false, true, true, true}, Row{"KXYZ VCTS", false, false, false, false, false, true},
             Row{"KXYZ SN RMK FU", true, false, false, true},
         }) {
        const SkyCondition sky = skyOf(row.text);
        EXPECT_EQ(sky.lowVisibility, row.low) << row.text;
        EXPECT_EQ(sky.heavyPrecipitation, row.heavy) << row.text;
        EXPECT_EQ(sky.rain, row.rain) << row.text;
        EXPECT_EQ(sky.snow, row.snow) << row.text;
        EXPECT_EQ(sky.freezing, row.freezing) << row.text;
        EXPECT_EQ(sky.thunderstorm, row.thunder) << row.text;
    }
}

// What the map's station symbol draws for the report cases: no weather from an identifier, an
// obscured sky as a ceiling, the visibilities that were lost.
TEST(MetarSkyCondition, ReportCases) {
    // The ceiling height reported when no layer gives a known one.
    constexpr int noHeight = 1000000000;
    struct Row {
        std::string text;
        Ceiling::Type cover;
        int height;
        bool low, freezing, snow, thunder, rain;
    };
    std::vector<Row> rows;
    // With no weather token in the text, all flags must be false; a set flag could come only from
    // the letters of the identifier.
    for (const char* id : {"FCPL", "FZIC", "SAHZ", "SARE", "SASA", "SAVC", "VAPO", "VAPR", "WSSS"})
        rows.push_back({std::string(id) + " 181230Z 24007KT 9999 SCT030 29/24 Q1008", Ceiling::SCATTERED, 3000});
    rows.push_back({"WSSS 181230Z 24007KT 9999 TSRA FEW015CB BKN140 29/24 Q1008", Ceiling::BROKEN, 14000, false, false,
                    false, true, true});
    // Fog with the sky obscured: a ceiling of 200 ft, not a clear sky.
    rows.push_back({"KXYZ 181250Z 00000KT 1/4SM FZFG VV002 M02/M02 A3012", Ceiling::OVERCAST, 200, true, true});
    rows.push_back({"KXYZ 181250Z 00000KT 0100 FG VV///", Ceiling::OVERCAST, noHeight, true});
    // The obscured sky replaces the few clouds entirely: the 300 feet must not remain as the
    // height of the overcast.
    rows.push_back({"KXYZ 181250Z FEW003 VV///", Ceiling::OVERCAST, noHeight});
    // A broken layer of known height wins over an unknown vertical visibility, here and in the
    // reverse order below.
    rows.push_back({"KXYZ 181250Z VV/// BKN010", Ceiling::BROKEN, 1000});
    rows.push_back({"KXYZ 181250Z BKN010 VV///", Ceiling::BROKEN, 1000});
    // With both heights known, the vertical visibility competes like any overcast layer and the
    // lower one wins.
    rows.push_back({"KXYZ 181250Z VV005 OVC010", Ceiling::OVERCAST, 500});
    // Visibility alone (mist does not set the flag).
    rows.push_back({"KXYZ 181250Z M1/4SM BR", Ceiling::SKY_CLEAR, noHeight, true});
    rows.push_back({"LFPG 181230Z 0800NDV BR", Ceiling::SKY_CLEAR, noHeight, true});
    rows.push_back({"LFPG 181230Z 9999NDV BKN014", Ceiling::BROKEN, 1400});
    for (const Row& row : rows) {
        const SkyCondition sky = skyOf(row.text);
        EXPECT_EQ(sky.ceilingType, row.cover) << row.text;
        EXPECT_EQ(sky.ceilingHeight, row.height) << row.text;
        EXPECT_EQ(sky.lowVisibility, row.low) << row.text;
        EXPECT_EQ(sky.freezing, row.freezing) << row.text;
        EXPECT_EQ(sky.snow, row.snow) << row.text;
        EXPECT_EQ(sky.thunderstorm, row.thunder) << row.text;
        EXPECT_EQ(sky.rain, row.rain) << row.text;
        // None of these reports has a plus sign or a shower, so the flag must stay off throughout.
        EXPECT_FALSE(sky.heavyPrecipitation) << row.text;
    }
}

TEST(MetarSkyCondition, CopiesOwnTheirLines) {
    // Held by a raw pointer so that it can be destroyed before the copy is used.
    auto* original = new Metar(splitReportText("KXYZ 24015KT"));
    // The caller owns what newCopy returns.
    std::unique_ptr<IChartElementReport> copy(original->newCopy());
    delete original;
    // The copy has to compute its summary from its own lines; if it still referred to the
    // original, this would read freed memory.
    EXPECT_EQ(static_cast<Metar*>(copy.get())->getSkyCondition(0).windSpeed, 15.f);
    EXPECT_EQ(static_cast<AMetarTafBase*>(copy.get())->getIdentifier(), "KXYZ");
}

}  // namespace metar_taf_test
