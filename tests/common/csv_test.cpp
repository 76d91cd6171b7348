/*
 * Feeds text to CSVParser one character at a time and compares the reported lines with expected
 * slots. The first line is a header that is never reported; its unquoted separators fix the slot
 * count of the data lines, and finish completes a last line that has no line feed. Both feed
 * helpers collect the lines, one on a parser the test keeps and one on a fresh parser.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/CSVParser.h"

namespace {

using Line = std::vector<std::string>;
using Lines = std::vector<Line>;

// Every reported line, in order; with finish the end of the input is announced too.
Lines feed(CSVParser& parser, const std::string& text, bool finish = false) {
    Lines out;
    for (char c : text) {
        // The line is copied as soon as parse reports it, because the parser fills the same slots
        // again for the next line.
        if (parser.parse(c)) out.push_back(parser.getCurrentCSVLine());
    }
    if (finish && parser.finish()) out.push_back(parser.getCurrentCSVLine());
    return out;
}

Lines feed(const std::string& text, bool finish = false, char separator = ',') {
    CSVParser parser(separator);
    return feed(parser, text, finish);
}

}  // namespace

TEST(CsvParser, LinesTable) {
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    };
    // The slot count is the header's unquoted separators plus two: "a,b" gives 3 and "a" gives 2,
    // so of w,x,y,z only w and x are kept.
    const Case cases[] = {
        {"two columns give three slots", "a,b\n1,2\n", {{"1", "2", ""}}},
        {"quoted separator, doubled quote, line feed", "h1,h2\n\"x,\"\"y\"\"\nz\",2\n", {{"x,\"y\"\nz", "2", ""}}},
        {"empty line gives empty slots", "a,b\n1,2\n\n3\n", {{"1", "2", ""}, {"", "", ""}, {"3", "", ""}}},
        {"surplus fields dropped, next line clean", "a\nw,x,y,z\n5\n", {{"w", "x"}, {"5", ""}}},
        {"carriage returns dropped outside quotes", "a,b\r\n1,2\r\n\"q\r\",x\r\n", {{"1", "2", ""}, {"q\r", "x", ""}}},
        {"quote inside a field starts quoting", "a,b\nx\"y,z\"w,2\n", {{"xy,zw", "2", ""}}},
        {"text after closing quote joins the field", "a\n\"ab\"cd\n", {{"abcd", ""}}},
        {"last line without line feed is held back", "a,b\n1,2\n3,4", {{"1", "2", ""}}},
        {"quoted header separators are not counted", "\"a,b\",\"c\"\"\",d\n1,2,3,4\n", {{"1", "2", "3", "4"}}},
        {"header only", "a,b,c\n", {}},
        {"no header end", "a,b,c", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(feed(c.text), c.lines);
    }
}

TEST(CsvParser, TwelveSlotsFromTenSeparatorsAndShortLinesAreCleared) {
    CSVParser parser(',');
    const Lines lines = feed(parser,
                             "c0,c1,c2,c3,c4,c5,c6,c7,c8,c9,c10\n"
                             "0,1,2,3,4,5,6,7,8,9,10,11\n"
                             "a,b,c,d,e,f,g,h,i,j,k\n"
                             "short\n");
    // Stops here on a wrong count, since the checks below index into lines.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 12u);
    EXPECT_EQ(lines[0][11], "11");
    EXPECT_EQ(lines[1][10], "k");
    EXPECT_EQ(lines[1][11], "");  // not the "11" of the line before
    EXPECT_EQ(lines[2], Line({"short", "", "", "", "", "", "", "", "", "", "", ""}));
}

TEST(CsvParser, FinishCompletesLastLine) {
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"line without line feed", "a,b\n1,2\n3,4", {{"1", "2", ""}, {"3", "4", ""}}},
        {"nothing after the last line feed", "a,b\n1,2\n", {{"1", "2", ""}}},
        {"unclosed quote keeps its text", "a\n\"x,y", {{"x,y", ""}}},
        {"ends after a closing quote", "a\n\"x\"", {{"x", ""}}},
        {"lone carriage return is a line", "a\n1\n\r", {{"1", ""}, {"", ""}}},
        {"header without line feed", "a,b", {}},
        {"empty input", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(feed(c.text, true), c.lines);
    }
    // After finish the parser reads the following data lines as before.
    CSVParser parser(',');
    feed(parser, "a\n1", true);
    // The pending "1" was already completed by the finish inside feed, so a second call has
    // nothing to report.
    EXPECT_FALSE(parser.finish());
    EXPECT_EQ(feed(parser, "2,3\n"), Lines({{"2", "3"}}));
}

// The first input ends inside an open quote, so clear must drop the quoting state as well as the
// text and the old slot count. The separator stays ';', which is why the comma in "m,n" is plain
// text.
TEST(CsvParser, ClearStartsANewHeader) {
    CSVParser parser(';');
    EXPECT_EQ(feed(parser, "a;b\n1;2\n\"half"), Lines({{"1", "2", ""}}));
    parser.clear();
    // The half-read field of the first input must not reach the first field of the next one.
    EXPECT_EQ(feed(parser, "x\nm,n;o\n"), Lines({{"m,n", "o"}}));
    EXPECT_EQ(parser.getCurrentCSVLine().size(), 2u);
}

// 100000 separators would ask for 100002 slots; the parser stops at kMaxSlots and still reads the
// data line normally.
TEST(CsvParser, HeaderSlotsAreBounded) {
    const std::string header(100000, ',');
    const Lines lines = feed(header + "\n1\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), static_cast<size_t>(CSVParser::kMaxSlots));
    EXPECT_EQ(lines[0][0], "1");
}
