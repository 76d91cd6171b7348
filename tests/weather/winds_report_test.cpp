// The FIS-B winds-aloft product: groups decoded by altitude, the report text and both
// translations, and the defects that make a report show nothing.
#include <gtest/gtest.h>

#include <memory>

#include "weather/AMetarTafBase.h"
#include "weather/WindsReport.h"

namespace winds_report_test {

// Flattens the lines of splitReportText into the single token list that the WindsReport
// constructor takes, so line breaks in a test text have no influence on parsing.
std::list<std::string> tokens(const std::string& text) {
    std::list<std::string> list;
    for (const auto& line : splitReportText(text))
        for (const auto& t : line) list.push_back(t);
    return list;
}

// Each row is decoded as the only group of a report. Two values stand for missing data: direction
// -1000 for light and variable wind, temperature -125 for no temperature. Six-character groups
// read the last two digits as negative (244937 gives -37). In seven-character groups the fifth
// character decides: '-' gives -5, while both '+' and the 1 of 2330105 leave the value positive.
TEST(WindsReport, GroupTable) {
    struct Row {
        const char* group;
        int direction, speed, temperature;
    };
    // Leading digits up to 36 are tens of degrees as they stand, so 3699 is 360 degrees at 99
    // knots. In the higher rows 50 is taken off and 100 knots are added: 7325 is 230 degrees at
    // 125 knots. 4510 pins that the result is not range-checked: 45 - 50 = -5 gives -50 degrees.
    for (const Row& row : {Row{"2320", 230, 20, -125}, Row{"2330+12", 230, 30, 12}, Row{"2330-05", 230, 30, -5},
                           Row{"2330105", 230, 30, 5}, Row{"244937", 240, 49, -37}, Row{"731960", 230, 119, -60},
                           Row{"9900", -1000, 0, -125}, Row{"990010", -1000, 0, -10}, Row{"7325", 230, 125, -125},
                           Row{"4510", -50, 110, -125}, Row{"7399", 230, 199, -125}, Row{"3699", 360, 99, -125}}) {
        const WindsReport report(tokens(std::string("WINDS XYZ 121200Z FT 3000 ") + row.group));
        // ASSERT leaves the test here, because at(3000) below would throw if the group had not
        // been stored.
        ASSERT_TRUE(report.valid) << row.group;
        const WindsReport::WindVector& w = report.windVectors.at(3000);
        EXPECT_EQ(w.direction, row.direction) << row.group;
        EXPECT_EQ(w.speed, row.speed) << row.group;
        EXPECT_EQ(w.temperature, row.temperature) << row.group;
    }
}

// The FAA's description of the winds and temperatures aloft forecast (FB) decodes its examples
// so: 731960 is 230 degrees (73 - 50 = 23), 119 knots (19 + 100), minus 60 degrees Celsius;
// 7799 is 270 degrees at 199 knots (the code for 200 knots or more); 9900 and 9900+00 are light
// and variable, the latter at 0 degrees; above 24,000 ft the minus sign of the temperature is
// left out. The line below is laid out as the forecast's station rows, with those groups.
TEST(WindsReport, FaaForecastExamples) {
    // Altitudes and groups pair up by position: nine altitudes, then nine groups. The seventh pair
    // is 30000 with 781951, giving 78 - 50 = 28, so 280 degrees, 19 + 100 = 119 knots and -51
    // degrees Celsius.
    const WindsReport report(tokens("WINDS BOS 010000Z FT 3000 6000 9000 12000 18000 24000 30000 34000 39000 "
                                    "9900 9900+00 2635-08 2847-12 2867-24 2875-35 781951 7799 731960"));
    ASSERT_TRUE(report.valid);
    struct Row {
        int altitude, direction, speed, temperature;
    };
    for (const Row& row : {Row{3000, -1000, 0, -125}, Row{6000, -1000, 0, 0}, Row{9000, 260, 35, -8},
                           Row{12000, 280, 47, -12}, Row{18000, 280, 67, -24}, Row{24000, 280, 75, -35},
                           Row{30000, 280, 119, -51}, Row{34000, 270, 199, -125}, Row{39000, 230, 119, -60}}) {
        const WindsReport::WindVector& w = report.windVectors.at(row.altitude);
        EXPECT_EQ(w.direction, row.direction) << row.altitude;
        EXPECT_EQ(w.speed, row.speed) << row.altitude;
        EXPECT_EQ(w.temperature, row.temperature) << row.altitude;
    }
    // The degree sign in UTF-8. It has to be a string of its own: a C written directly after \xB0
    // in the same literal would be read as a further hex digit of the escape.
    const std::string d = "\xC2\xB0";
    const std::string aml = report.calcAMLTranslation("", false);
    // A group without wind or temperature still gets its altitude label, with nothing behind it.
    // The 0C at 6000 ft shows that zero counts as a real temperature and is not taken for a
    // missing one.
    EXPECT_NE(aml.find("<text>3000ft: </text><text>6000ft: 0" + d + "C</text>"), std::string::npos) << aml;
    EXPECT_NE(aml.find("<text>39000ft: 230" + d + ", 119kts (220km/h), -60" + d + "C</text>"), std::string::npos) << aml;
    // Knots are converted with 1.852 and rounded, not truncated: 199 knots are 368.5 km/h, shown
    // as 369.
    EXPECT_NE(aml.find("<text>34000ft: 270" + d + ", 199kts (369km/h)</text>"), std::string::npos) << aml;
}

TEST(WindsReport, ExampleTextAndTranslations) {
    // The altitudes are deliberately out of order. The report text keeps the order given, while
    // the decoded translation runs upwards from 3000 ft, each altitude still with its own group.
    const WindsReport report(tokens("WINDS XYZ 120509Z FT 9000 3000 6000 244937 2320 2330+12"));
    ASSERT_TRUE(report.valid);
    EXPECT_EQ(report.getType(), IChartElementReport::WINDS);
    // The text is rebuilt from the tokens in three rows: header, altitudes, groups. Each altitude
    // and group is followed by a blank, also the last one in its row.
    EXPECT_EQ(report.reportText, "WINDS XYZ 120509Z FT\n9000 3000 6000 \n244937 2320 2330+12 ");
    const std::string d = "\xC2\xB0";
    // The first argument must leave no trace in the result. The time token 120509Z becomes day 12
    // at 05:09.
    EXPECT_EQ(report.calcAMLTranslation("ignored", false),
              "<text>Wind direction, speed, temperature (from day 12 at 05:09):</text>"
              "<text>3000ft: 230" + d + ", 20kts (37km/h)</text><text>6000ft: 230" + d + ", 30kts (56km/h), 12" + d +
                  "C</text><text>9000ft: 240" + d + ", 49kts (91km/h), -37" + d + "C</text>");
    EXPECT_EQ(report.calcAMLTranslation("", true),
              "<text>WINDS XYZ 120509Z FT</text><text>9000 3000 6000 </text><text>244937 2320 2330+12 </text>");
    // Whatever calcHTITranslation prints is captured and dropped, so only the returned strings are
    // checked here.
    testing::internal::CaptureStdout();
    // The wrapper holds literal backslashes: the string ends in a quote, a backslash and the
    // letter n, whereas the breaks between the rows are real newlines.
    EXPECT_EQ(report.calcHTITranslation(true), "\\T\"WINDS XYZ 120509Z FT\n9000 3000 6000 \n244937 2320 2330+12 \n\"\\n");
    EXPECT_EQ(report.calcHTITranslation(false),
              "\\T\"Wind direction, speed, temperature (from day 12 at 05:09):\n3000ft: 230" + d +
                  ", 20kts (37km/h)\n6000ft: 230" + d + ", 30kts (56km/h), 12" + d + "C\n9000ft: 240" + d +
                  ", 49kts (91km/h), -37" + d + "C\n\"\\n");
    testing::internal::GetCapturedStdout();
    // newCopy hands over ownership, so the copy goes straight into a unique_ptr.
    std::unique_ptr<IChartElementReport> copy(report.newCopy());
    EXPECT_EQ(copy->calcAMLTranslation("", false), report.calcAMLTranslation("", false));

    // With light and variable wind the direction and speed are left out of the line, and only the
    // temperature remains.
    const WindsReport noWind(tokens("WINDS XYZ 121200Z FT 9000 990005"));
    EXPECT_EQ(noWind.calcAMLTranslation("", false),
              "<text>Wind direction, speed, temperature (from day 12 at 12:00):</text><text>9000ft: -5" + d + "C</text>");
    // No altitudes and no groups is an even count of zero, so the report is valid and its two
    // empty rows leave just their newlines.
    const WindsReport empty(tokens("WINDS XYZ 121200Z FT"));
    EXPECT_TRUE(empty.valid);
    EXPECT_EQ(empty.reportText, "WINDS XYZ 121200Z FT\n\n");
    // The non-numeric altitudes x and y both land under key 0. The map then has one entry, and the
    // later group, 3340, is the one that stays.
    const WindsReport shared(tokens("WINDS XYZ 121200Z FT x y 2320 3340"));
    EXPECT_EQ(shared.windVectors.size(), 1u);
    EXPECT_EQ(shared.windVectors.at(0).direction, 330);
}

TEST(WindsReport, DefectsShowNothing) {
    struct Row {
        const char* text;
        // What stderr must hold ahead of the closing "Format error in WINDS" line; empty when that
        // line is the only message.
        const char* errors;
    };
    for (const Row& row : {
             Row{"WINDS XYZ 121200Z FT 3000", "Even number of altitudes / winds expected, read: 1\n"},
             Row{"WINDS XYZ 121200Z ft 3000 2320", "FT expected instead read: ft\n"},
             Row{"WINDS XYZ 121200Z FT. 3000 2320", "FT expected instead read: FT.\n"},
             Row{"WINDS XYZ 121200 FT 3000 2320", "Time parse error: 121200\n"},
             Row{"WINDS XYZ 1212Z FT 3000 2320", "Time parse error: 1212Z\n"},
             Row{"WINDS XYZ 121200Z FT 3000 6000 9000 232 23301 2320",
                 "Bad token size: 3 of 232\nBad token size: 5 of 23301\n"},
             Row{"WINDS XYZ", ""},
             Row{"WINDS", ""},
         }) {
        // The captures start before the construction because the parser reports its errors from
        // the constructor. The stdout capture stays open until the translations have run. Both
        // must be ended in every pass, as googletest allows one capture per stream at a time; the
        // checks in between are therefore EXPECT, which does not leave the loop.
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const WindsReport report(tokens(row.text));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(report.valid) << row.text;
        std::string joined;
        // A rejected report keeps its tokens on one line, each followed by a blank, without the
        // row breaks of a valid one.
        for (const std::string& t : tokens(row.text)) joined += t + ' ';
        EXPECT_EQ(report.reportText, joined);
        EXPECT_EQ(err, std::string(row.errors) + "Format error in WINDS: " + joined + "\n") << row.text;
        for (bool raw : {false, true}) {
            EXPECT_EQ(report.calcAMLTranslation("", raw), "");
            EXPECT_EQ(report.calcHTITranslation(raw), "");
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    // The groups of a report with a bad one are still read.
    testing::internal::CaptureStderr();
    // The bad group 232 still uses up its position, so 2330 stays paired with 6000 and does not
    // slip to 3000.
    const WindsReport bad(tokens("WINDS XYZ 121200Z FT 3000 6000 232 2330"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(bad.windVectors.at(6000).speed, 30);
}

}  // namespace winds_report_test
