/*
 * Feeds XML text to XMLParser and checks the exact order and content of the callbacks it makes.
 * The parser takes one character at a time through parse, or a whole file through parseFile, and
 * calls back into a Recorder, which looks up the current element and appends one line of text to
 * its list. Tests then compare that list with the expected one, so an extra, absent or reordered
 * callback fails. The callback object is declared before the parser in each test and therefore
 * outlives it. Messages the parser prints are checked by capturing standard output.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "common/XMLParser.h"

namespace {

// Records every callback as one line: "open name [attr=value ...] parent=..." or
// "close name content=<...>", plus "finishFile" / "finishAll".
class Recorder : public IParsingCallback {
public:
    // The outermost element has a null parent, written as "-". Text cannot have arrived yet when a
    // tag opens, so NONEMPTY appears in no expected list and makes the comparison fail if content
    // is already there.
    void OnOpenTag(XMLParser* parser) override {
        XMLTag* t = parser->getCurrentDOM();
        std::string line = "open " + t->name;
        for (const auto& a : t->attributes) line += " " + a.first + "=" + a.second;
        line += " parent=" + std::string(t->parent ? t->parent->name : "-");
        if (!t->content.str().empty()) line += " NONEMPTY";
        events.push_back(line);
    }
    // The closing element is still the current one during this callback, so its name and its
    // complete text can be read here.
    void OnCloseTag(XMLParser* parser) override {
        XMLTag* t = parser->getCurrentDOM();
        events.push_back("close " + t->name + " content=<" + t->content.str() + ">");
    }
    void OnFinishFile(XMLParser*) override { events.push_back("finishFile"); }
    void OnFinishAll(XMLParser*) override { events.push_back("finishAll"); }

    std::vector<std::string> events;
};

// Covers parse alone: finishFile does not show up in the result, because plain characters never
// signal the end of a file.
std::vector<std::string> run(const std::string& text) {
    Recorder rec;
    XMLParser parser(&rec);
    for (char c : text) parser.parse(c);
    return rec.events;
}

using Events = std::vector<std::string>;

}  // namespace

TEST(XmlParser, CallbackTable) {
    struct Case {
        const char* name;
        std::string text;
        Events events;
    };
    // Some rows need tracing. In "x -> y -->z" the comment already ends at the first "->", so " y
    // -->z" becomes text of a. In "<a b><c k=" the attribute name runs on to the equals sign with
    // the blank dropped, giving "b><ck"; the following "/>" then closes a, and the final "</a>"
    // finds nothing open and is ignored. "<!DOCTYPE>" opens an element that nothing closes, so it
    // gets no close line and becomes the parent of a.
    const Case cases[] = {
        {"nested with text and attribute",
         "<a>x<b c=\"d\">inner</b>y</a>",
         {"open a parent=-", "open b c=d parent=a", "close b content=<inner>", "close a content=<xy>"}},
        {"self-closing without blank", "<a/>", {"open a parent=-", "close a content=<>"}},
        {"self-closing with blank", "<a />", {"open a parent=-", "close a content=<>"}},
        {"self-closing with attribute",
         "<r><p k=\"v\"/></r>",
         {"open r parent=-", "open p k=v parent=r", "close p content=<>", "close r content=<>"}},
        {"line breaks dropped, blanks and tabs kept",
         "<a>\r\n 1\t2 \r\n</a>",
         {"open a parent=-", "close a content=< 1\t2 >"}},
        {"processing instruction and comments",
         "<?xml version=\"1.0\"?><!-- c --><a><!-- x -->t</a>",
         {"open a parent=-", "close a content=<t>"}},
        {"comment ends at the first dash before >",
         "<a><!-- x -> y -->z</a>",
         {"open a parent=-", "close a content=< y -->z>"}},
        {"entities stay as written",
         "<a k=\"&amp;\">&lt;&amp;</a>",
         {"open a k=&amp; parent=-", "close a content=<&lt;&amp;>"}},
        {"repeated attribute keeps the last", "<a k=\"1\" k=\"2\"/>", {"open a k=2 parent=-", "close a content=<>"}},
        {"attributes sorted by name", "<a z=\"1\" b=\"2\"/>", {"open a b=2 z=1 parent=-", "close a content=<>"}},
        {"value holds < > and line feed", "<a k=\"<b>\n\"/>", {"open a k=<b>\n parent=-", "close a content=<>"}},
        {"single quotes are not quotes", "<a k='v' j=\"w\"/>", {"open a k=w parent=-", "close a content=<>"}},
        {"CDATA skipped", "<a>1<![CDATA[<b>x</b>]]>2</a>", {"open a parent=-", "close a content=<12>"}},
        {"declaration read as element",
         "<!DOCTYPE><a/>",
         {"open !DOCTYPE parent=-", "open a parent=!DOCTYPE", "close a content=<>"}},
        {"attribute without = reads up to the next =",
         "<a b><c k=\"v\"/></a>",
         {"open a b><ck=v parent=-", "close a content=<>"}},
        {"text between outermost elements reaches nobody",
         "pre<a>in</a>post<b/>",
         {"open a parent=-", "close a content=<in>", "open b parent=-", "close b content=<>"}},
        {"closing tag without open element", "</x><a/>", {"open a parent=-", "close a content=<>"}},
        {"blanks inside tags", "< a  k = \"v\" >t</ a >", {"open a k=v parent=-", "close a content=<t>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.text), c.events);
    }
}

TEST(XmlParser, MismatchedClosingTagWarnsAndClosesInnermost) {
    Recorder rec;
    XMLParser parser(&rec);
    testing::internal::CaptureStdout();
    for (char c : std::string("<a>\n<b>\n</c></a>")) parser.parse(c);
    const std::string out = testing::internal::GetCapturedStdout();
    // The two numbers differ on purpose: two line feeds have been read, so getCurrentLine gives 2,
    // while the warning counts from one and prints 3. The wrong name is only reported; </c> still
    // closes b, which leaves </a> to match a.
    EXPECT_EQ(out, "WARNING: Closing tag </c> closes <b> line: 3\n  See inheritance: b->a\n");
    EXPECT_EQ(rec.events, (Events{"open a parent=-", "open b parent=a", "close b content=<>", "close a content=<>"}));
    EXPECT_EQ(parser.getCurrentLine(), 2);
    EXPECT_EQ(parser.getCurrentDOM(), nullptr);
}

TEST(XmlParser, InheritanceAndCurrentElement) {
    // Only the tag callbacks are overridden, as the finish callbacks have default bodies in the
    // interface. The chain is taken at each opening, when the new element is already current, so
    // it starts with that element and ends at the outermost.
    struct Probe : IParsingCallback {
        void OnOpenTag(XMLParser* p) override { chains.push_back(p->getCurrentDOM()->getInheritance()); }
        void OnCloseTag(XMLParser*) override {}
        std::vector<std::string> chains;
    } probe;
    XMLParser parser(&probe);
    for (char c : std::string("<a><b><c>")) parser.parse(c);
    EXPECT_EQ(probe.chains, (std::vector<std::string>{"a", "b->a", "c->b->a"}));
    EXPECT_EQ(parser.getCurrentDOM()->name, "c");
    testing::internal::CaptureStdout();
    parser.getCurrentDOM()->printInheritance();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "c->b->a\n");
    // The open elements are freed with the parser (leak sanitizer).
}

TEST(XmlParser, DomBackWithoutElement) {
    Recorder rec;
    XMLParser parser(&rec);
    testing::internal::CaptureStdout();
    // With nothing open, the call prints its message and returns without invoking a callback.
    parser.domBack();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "domBack without dom\n");
    EXPECT_TRUE(rec.events.empty());
}

TEST(XmlParser, ReplacementFilter) {
    struct DigitsOnly : IIntermediateCharacterFilter {
        bool useIntermediateChar(char c) override { return c >= '0' && c <= '9'; }
    };
    Recorder rec;
    XMLParser parser(&rec);
    // The filter replaces the default choice of text characters, so blanks now go as well: "x1 2",
    // a line feed and "3" leave "123". It applies to element text only, which is why the attribute
    // value x9 keeps its letter.
    parser.setIntermediateCharacterFilter(new DigitsOnly());
    parser.setIntermediateCharacterFilter(nullptr);  // ignored: the digit filter stays
    for (char c : std::string("<a>x1 2\n3<b k=\"x9\">4y</b></a>")) parser.parse(c);
    EXPECT_EQ(rec.events,
              (Events{"open a parent=-", "open b k=x9 parent=a", "close b content=<4>", "close a content=<123>"}));
}

TEST(XmlParser, FedInPiecesAndFromFile) {
    TempDir dir;
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<response>\r\n <data num_results=\"1\">\r\n"
        "  <METAR><raw_text>EDDF 121250Z 27010KT</raw_text><station_id>EDDF</station_id></METAR>\r\n"
        " </data>\r\n</response>\r\n";
    const std::string path = dir.write("metar.xml", text);
    Recorder rec;
    XMLParser parser(&rec);
    parseFile(&parser, path);
    // Blanks between tags count as text of the enclosing element, while line breaks are dropped.
    // data collects two blanks before METAR and one before its own closing tag, hence three;
    // response gets only the one before data.
    const Events expected = {"open response parent=-",
                             "open data num_results=1 parent=response",
                             "open METAR parent=data",
                             "open raw_text parent=METAR",
                             "close raw_text content=<EDDF 121250Z 27010KT>",
                             "open station_id parent=METAR",
                             "close station_id content=<EDDF>",
                             "close METAR content=<>",
                             "close data content=<   >",
                             "close response content=< >",
                             "finishFile"};
    EXPECT_EQ(rec.events, expected);
    EXPECT_EQ(parser.getCurrentLine(), 6);
    // parseFile reports the end of its file but not the end of all input, so the caller has to
    // announce that itself.
    parser.OnFinishAll();
    EXPECT_EQ(rec.events.back(), "finishAll");

    // Byte by byte in two halves gives the same callbacks.
    Recorder rec2;
    XMLParser parser2(&rec2);
    // The first 77 characters end right after the line break behind the data tag, so response and
    // data are still open when the second loop continues. finishFile is added by hand because only
    // parseFile triggers it.
    for (char c : text.substr(0, 77)) parser2.parse(c);
    for (char c : text.substr(77)) parser2.parse(c);
    rec2.events.push_back("finishFile");
    EXPECT_EQ(rec2.events, expected);
}

TEST(XmlParser, MissingFileOnlyFinishes) {
    Recorder rec;
    XMLParser parser(&rec);
    // A file that cannot be opened yields no element callbacks, yet the end is still reported, so
    // a callback that waits for finishFile gets it.
    parseFile(&parser, "/nonexistent/vantora/none.xml");
    EXPECT_EQ(rec.events, (Events{"finishFile"}));
}

TEST(XmlParser, NestingLimitStopsReading) {
    // Exactly this many open elements are still accepted: each one gives an open and a close line,
    // so twice the limit is expected.
    const int limit = XMLParser::kMaxOpenElements;
    std::string ok;
    for (int i = 0; i < limit; ++i) ok += "<e>";
    for (int i = 0; i < limit; ++i) ok += "</e>";
    const Events events = run(ok);
    EXPECT_EQ(events.size(), 2u * limit);

    Recorder rec;
    XMLParser parser(&rec);
    testing::internal::CaptureStdout();
    for (int i = 0; i < limit + 5; ++i) {
        for (char c : std::string("<e>")) parser.parse(c);
    }
    // Shows that reading stops for good once the limit is passed. If the parser merely skipped the
    // five extra elements, "</e>" would add a close line and "<x/>" two more, giving limit + 3
    // instead of limit.
    for (char c : std::string("</e><x/>")) parser.parse(c);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rec.events.size(), static_cast<size_t>(limit));  // the deeper ones and the rest are ignored
    EXPECT_NE(out.find("deeper"), std::string::npos);
}
