// The .hti page format: the filter (comments, layout whitespace, quotes), every command's states,
// rejections, containers that never complete, the parser's limits, and the HTML of each element.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "EngineInput.h"
#include "HyperTextKit.h"
#include "TempDir.h"

namespace {

// Feeds .hti pages to Document and checks the outcome at three levels: the whole element tree
// flattened to a string, the answer of one command parser to each character, and the HTML written
// from elements. This helper builds a throwaway Document for each page and returns the signature
// of its root; a page that gives no tree is expected as an empty string. The HTML tests mostly
// build their elements by hand, while the last one goes from page to HTML and back to text through
// Python's HTML parser.
std::string parse(irr::IrrlichtDevice* device, const std::string& hti) {
    Document doc(device, hti.data(), static_cast<int>(hti.size()), nullptr);
    return htkit::signature(doc.getRoot());
}

TEST(HyperTextParser, PagesGiveTheseTrees) {
    NullDevice engine;
    struct Case {
        const char* why;
        std::string hti;
        // The command letter comes first, then the element's own data in brackets or braces, then
        // its children in parentheses. S{-2,128,196,255,0}(T[x]) is a size step of -2, three
        // colour fields and a centring flag of 0 around the text x.
        std::string tree;
    };
    // A doubled backslash in these literals is one character of the page, so four before a T are a
    // separator followed by the child's own opening backslash. In the colour case 256, -1 and 257
    // keep their low 8 bits and become 0, 255 and 1. In the saturating case the huge negative last
    // field is not zero, so the flag reads 1.
    const Case cases[] = {
        {"a quoted text keeps its blanks", "\\T\"Hello pilot\"\\n", "T[Hello pilot]"},
        {"blanks outside quotes go", "\\T Hello  pilot \\n", "T[Hellopilot]"},
        {"a first-line comment is dropped", "# help page\n\\T\"x\"\\n", "T[x]"},
        {"a comment after a line feed too", "\\R\\Ta\\n\n# note \\n\n\\\\Tb\\n\\n", "R(T[a],T[b])"},
        {"an indented # is a character", "  # x\n\\Tx\\n", ""},
        {"# at a line start inside quotes is a comment", "\\T\"a\n#b\"\\n\nc\"\\n", "T[a\nc]"},
        {"escaped quotes stay, the last is stripped", "\\T\"say \\\"hi\\\"\"\\n", "T[say \"hi]"},
        {"two backslashes keep one, \\q gives q", "\\T\"a\\\\b\\q\"\\n", "T[a\\bq]"},
        {"a line feed inside quotes stays", "\\T\"a\nb\"\\n", "T[a\nb]"},
        {"only the first command counts", "\\Ta\\n\\Tb\\n", "T[a]"},
        {"empty text", "\\T\\n", "T[]"},
        {"heading", "\\H\\Tt\\n\\n", "H(T[t])"},
        {"style", "\\S-2\\128\\196\\255\\0\\\\Tx\\n\\n", "S{-2,128,196,255,0}(T[x])"},
        {"colour fields wrap to 8 bits", "\\S0\\256\\-1\\257\\1\\\\Tx\\n\\n", "S{0,0,255,1,1}(T[x])"},
        {"empty fields read 0", "\\S\\\\\\\\\\\\Tx\\n\\n", "S{0,0,0,0,0}(T[x])"},
        {"numbers saturate", "\\S99999999999\\1\\2\\3\\-99999999999\\\\Tx\\n\\n", "S{2147483647,1,2,3,1}(T[x])"},
        {"figure", "\\F\"my pic.png\"\\0.1\\0.05\\n", "F[my pic.png|0.1|0.05]"},
        {"figure spaces held within [0, 0.49]", "\\Fp.png\\0.7\\-3\\n", "F[p.png|0.49|0]"},
        {"non-finite spaces read 0", "\\Fp.png\\nan\\inf\\n", "F[p.png|0|0]"},
        {"figure fields that are no numbers", "\\Fp.png\\x\\\\n", "F[p.png|0|0]"},
        {"link", "\\Lpage2.hti\\\\Tgo\\n\\n", "L[page2.hti](T[go])"},
        {"rows", "\\R\\Ta\\n\\\\Tb\\n\\n", "R(T[a],T[b])"},
        {"columns", "\\C\\Ta\\n\\\\Tb\\n\\\\Tc\\n\\n", "C(T[a],T[b],T[c])"},
        {"nesting", "\\R\\H\\S1\\0\\0\\0\\0\\\\Tt\\n\\n\\n\\\\C\\Lx.hti\\\\Fa.png\\0\\0\\n\\n\\\\R\\Tq\\n\\n\\n\\n",
         "R(H(S{1,0,0,0,0}(T[t])),C(L[x.hti](F[a.png|0|0]),R(T[q])))"},
        // Rejections and commands that never complete give an empty page.
        {"no backslash first", "T\\n", ""},
        {"unknown letter", "\\Xa\\n", ""},
        {"lower-case letter", "\\ta\\n", ""},
        {"text never closed", "\\Tabc", ""},
        {"heading not closed after its element", "\\H\\Tt\\nx", ""},
        {"style not closed after its element", "\\S0\\0\\0\\0\\0\\\\Tx\\n\\x", ""},
        {"figure with a fourth field", "\\Fa\\0\\0\\0\\n", ""},
        {"link not closed after its element", "\\La\\\\Tx\\nx\\n", ""},
        {"divide closed right after its letter", "\\R\\n", ""},
        {"divide with a stray character after a separator", "\\R\\Ta\\n\\x\\n", ""},
        {"divide waiting for a never-ending element", "\\R\\Ta\\n\\\\Tb", ""},
        {"a malformed element inside rows", "\\R\\Ta\\n\\\\Qb\\n\\n", ""},
        {"only comments", "# a\n# b\n", ""},
        {"only blanks", " \t\r\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(engine.device, c.hti), c.tree) << c.why;
}

// What each command parser answers character by character: 2 continue, 1 complete, 0 rejected,
// and after 0 or 1 the same answer for ever.
TEST(HyperTextParser, EachCommandAnswersCharacterByCharacter) {
    NullDevice engine;
    // The empty document serves only to create parser lists; the characters go straight to one
    // parser and not through the page filter.
    Document doc(engine.device, "", 0, nullptr);
    // Registration order: text, heading, link, divide, figure, style.
    struct Case {
        int parser;
        const char* input;
        // Holds one digit for each input character, so both strings have the same length.
        const char* answers;
    };
    // In the first row the n after the second backslash is the fifth character and completes the
    // text, hence 1, and the ! after it gets 1 again. In the second row the x after a backslash
    // does not close the text, so the parser continues until \n arrives.
    const Case cases[] = {
        {0, "\\Ta\\n!", "222211"},
        {0, "\\Ta\\x\\n", "2222221"},
        {0, "x", "0"},
        {0, "\\Hx", "200"},
        {1, "\\H\\Tb\\n\\n", "222222221"},
        {1, "\\H\\Tb\\nx!", "222222200"},
        {2, "\\La\\\\Tb\\n\\n", "22222222221"},
        {3, "\\C\\Ta\\n\\n", "222222221"},
        {3, "\\Ra", "222"},
        {4, "\\Fa\\1\\2\\n", "222222221"},
        {4, "\\Fa\\1\\2\\x!", "2222222200"},
        {5, "\\S\\\\\\\\\\\\Tx\\n\\n", "22222222222221"},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh list, because a parser that has completed or rejected its input
        // keeps giving that answer and could not take another.
        SubParserList* list = doc.createSubParserList();
        // The table indexes the list with 0 to 5, so a shorter list has to stop the test before
        // the lookup.
        ASSERT_EQ(list->size(), 6u);
        ISubParser* parser = (*list)[static_cast<std::size_t>(c.parser)];
        std::string answers;
        for (const char* p = c.input; *p; ++p) answers += static_cast<char>('0' + parser->acceptChar(*p));
        EXPECT_EQ(answers, c.answers) << "parser " << c.parser << " on " << c.input;
        // The test deletes the element itself, and does so while the list that holds the parser
        // still exists. For input that left no element behind, deleting a null pointer does
        // nothing.
        delete parser->getDocElement();
        doc.deleteSubParserList(list);
    }
}

TEST(HyperTextParser, DeepOrHugePagesAreEmpty) {
    NullDevice engine;
    // Builds headings nested around one text, with a closing \n for each: nested(2) gives
    // \H\H\Tx\n\n\n.
    auto nested = [](int headings) {
        std::string s;
        for (int i = 0; i < headings; ++i) s += "\\H";
        s += "\\Tx\\n";
        for (int i = 0; i < headings; ++i) s += "\\n";
        return s;
    };
    // 63 headings and their text are 64 commands deep: still a page; one more is not.
    EXPECT_NE(parse(engine.device, nested(63)), "");
    EXPECT_EQ(parse(engine.device, nested(64)), "");
    EXPECT_EQ(parse(engine.device, nested(100000)), "");

    // The letters alone fill maxPageBytes, and the command, quotes and closing add six more
    // characters, so the page is over the limit. The page after it has the same form with 1000
    // letters, which shows that size and not syntax empties this one.
    std::string big = "\\T\"" + std::string(Document::maxPageBytes, 'a') + "\"\\n";
    EXPECT_EQ(parse(engine.device, big), "");
    std::string fits = "\\T\"" + std::string(1000, 'a') + "\"\\n";
    EXPECT_NE(parse(engine.device, fits), "");

    // A new page replaces the old one even when it is empty.
    Document doc(engine.device, "\\Tx\\n", 5, nullptr);
    // The page must have a tree first, or the null root after setHTI would not show that the old
    // tree was dropped.
    ASSERT_NE(doc.getRoot(), nullptr);
    doc.setHTI("", 0);
    EXPECT_EQ(doc.getRoot(), nullptr);
}

TEST(HyperTextParser, StripQuotationMarksAndSafeNames) {
    // The two ends are handled independently, so a quote on one side only is removed too. A string
    // that is just one quote is both first and last character and stays, while two quotes leave an
    // empty string.
    EXPECT_EQ(StripQuotationMarks("\"a\""), "a");
    EXPECT_EQ(StripQuotationMarks("\"a"), "a");
    EXPECT_EQ(StripQuotationMarks("a\""), "a");
    EXPECT_EQ(StripQuotationMarks("\""), "\"");
    EXPECT_EQ(StripQuotationMarks(""), "");
    EXPECT_EQ(StripQuotationMarks("\"\""), "");

    // Two dots inside a longer name, as in a..b.hti, are ordinary characters; the refused names
    // below have them as a whole path part.
    for (const char* good : {"index.hti", "sub/page.hti", "a..b.hti", "pictures/fig.png"})
        EXPECT_TRUE(isSafeHelpName(good)) << good;
    // The name sub/../../x.hti begins inside the folder and then climbs one level above it, so
    // looking at the start of a name is not enough.
    for (const char* bad : {"", "../x.hti", "sub/../../x.hti", "..", "/etc/passwd", "\\x", "http://example/x.hti",
                            "file:x.hti", "C:x.hti", "a\nb"})
        EXPECT_FALSE(isSafeHelpName(bad)) << bad;
}

// ---- HTML ----

struct HyperTextHtml : ::testing::Test {
    // The device must be declared before the document that is built from it, since members are
    // initialised in order of declaration.
    NullDevice engine;
    Document doc{engine.device, "", 0, nullptr};
    // Returns a new element that the caller must take over, either in a unique_ptr or by handing
    // it to a parent element.
    IDocElement* text(const char* t) { return new TextElement(&doc, t); }
};

TEST_F(HyperTextHtml, TextEscapesTheFiveCharacters) {
    // The line feed is the fifth character and becomes <br>. Each & is replaced exactly once, so
    // the ampersands that the other replacements bring in must not be escaped again.
    EXPECT_EQ(std::unique_ptr<IDocElement>(text("a<b>&\"q\"\nz&&"))->toHTML(),
              "a&lt;b&gt;&amp;&quot;q&quot;<br>z&amp;&amp;");
    // An empty text still exports a line break, which the round trip at the end has to allow for.
    EXPECT_EQ(std::unique_ptr<IDocElement>(text(""))->toHTML(), "<br>");
    EXPECT_EQ(std::unique_ptr<IDocElement>(text("\xc3\xa9t\xc3\xa9"))->toHTML(), "\xc3\xa9t\xc3\xa9");
}

TEST_F(HyperTextHtml, StyleHeadingFigureLinkAndDivide) {
    // The colour fields are written as two hex digits each: 128, 196 and 255 give 80c4ff. A size
    // step of 0 leaves the size attribute out.
    EXPECT_EQ(StyleElement(&doc, text("x"), 0, 128, 196, 255, false).toHTML(), "<font color=\"#80c4ff\">\nx</font>\n");
    // The exported size is twice the step and carries its sign, so -2 gives -4 and 3 gives +6.
    // Small colour values keep their leading zero, and the centring flag adds the surrounding div.
    EXPECT_EQ(StyleElement(&doc, text("x"), -2, 1, 2, 3, true).toHTML(),
              "<div align=\"center\">\n<font color=\"#010203\" size=\"-4\">\nx</font>\n</div>\n");
    EXPECT_EQ(StyleElement(&doc, text("x"), 3, 0, 0, 0, false).toHTML(),
              "<font color=\"#000000\" size=\"+6\">\nx</font>\n");
    EXPECT_EQ(HeadElement(&doc, text("t")).toHTML(), "<div align=\"center\"><u><h1>\nt</h1></u></div>\n");
    // Spaces are fractions of the place and are written as percentages, with the picture taking
    // the rest: 0.1 gives 10% and a width of 90%, 0.05 gives 5% and a height of 95%.
    EXPECT_EQ(FigureElement(&doc, "pic.png", 0.1f, 0.05f).toHTML(),
              "<div align=\"center\"> <img src=\"pic.png\" hspace=\"10%\" vspace=\"5%\" width=\"90%\" "
              "height=\"95%\"></div>");
    struct Target {
        const char* target;
        const char* href;
    };
    // The target is cut at its first dot before .html is added, so a.b.hti becomes a.html and not
    // a.b.html. A name without a dot just gets the ending.
    for (const Target& t : {Target{"page2.hti", "page2.html"}, Target{"a.b.hti", "a.html"}, Target{".hti", ".html"},
                            Target{"plain", "plain.html"}})
        EXPECT_EQ(LinkElement(&doc, t.target, text("go")).toHTML(),
                  std::string("<div align=\"center\"><a href=\"") + t.href + "\" class=\"Button\">go</a></div>");
    const std::string table =
        "<table border=\"0\" align=\"center\" hspace=\"0\" vspace=\"0\" style=\"table-layout: fixed; width: 100%;\">\n";
    // Rows put each child in a tr of its own; columns put all children as cells in a single tr.
    EXPECT_EQ(DivideElement(&doc, {text("a"), text("b")}, true).toHTML(),
              table + "<tr><td>\na</td></tr>\n<tr><td>\nb</td></tr>\n</table>\n");
    EXPECT_EQ(DivideElement(&doc, {text("a"), text("b")}, false).toHTML(),
              table + "<tr>\n<td>\na</td>\n<td>\nb</td>\n</tr>\n</table>\n");
    EXPECT_EQ(DivideElement(&doc, {}, false).toHTML(), "");
}

TEST_F(HyperTextHtml, APageReadsBackAsBalancedHtmlWithTheSameText) {
    // The page combines rows, columns and five kinds of element inside them, with markup
    // characters, escaped quotes, a line feed and an empty text, so that escaping and nesting are
    // tested together.
    const std::string hti =
        "\\R\\H\\T\"Radios & <frequencies>\"\\n\\n"
        "\\\\S-1\\128\\196\\255\\1\\\\T\"Tap \\\"Set\\\" to store.\nNext line\"\\n\\n"
        "\\\\C\\Lpage2.hti\\\\T\"Back\"\\n\\n\\\\Fpic.png\\0.1\\0.1\\n\\\\T\\n\\n"
        "\\n";
    Document page(engine.device, hti.data(), static_cast<int>(hti.size()), nullptr);
    ASSERT_NE(page.getRoot(), nullptr);
    std::string expected;
    // The expected text is collected from the parsed tree and not from the source string, so the
    // comparison covers the export alone.
    htkit::texts(page.getRoot(), expected);

    TempDir dir;
    const std::string html = dir.write("page.html", page.toHTML("Radios <1>"));
    EXPECT_EQ(page.toHTML("t").rfind("</html>"), page.toHTML("t").size() - 7);
    // The script keeps a stack of open tags and notes any end tag that does not match the
    // innermost one; void tags are not pushed, as they have no end tag. Text counts only inside
    // body, with each <br> turned back into a line feed and the blanks around each piece stripped.
    // It writes the verdict, a zero byte and then the text.
    const std::string script = dir.write("check.py", R"(
import sys
from html.parser import HTMLParser
VOID = {"br", "img", "meta", "link"}
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.text, self.body, self.bad = [], [], False, []
    def handle_starttag(self, tag, attrs):
        if tag == "body": self.body = True
        if tag == "br" and self.body: self.text.append("\n")
        if tag not in VOID: self.stack.append(tag)
    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag: self.bad.append(tag)
        else: self.stack.pop()
        if tag == "body": self.body = False
    def handle_data(self, data):
        if self.body: self.text.append(data.strip())
p = P()
p.feed(open(sys.argv[1], encoding="utf-8").read())
p.close()
sys.stdout.write("balanced" if not p.stack and not p.bad else "unbalanced %r %r" % (p.stack, p.bad))
sys.stdout.write("\0" + "".join(p.text))
)");
    // The -I and -S switches keep Python's environment variables, user packages and site module
    // out of the run.
    FILE* out = popen(("python3 -I -S " + script + " " + html).c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string answer;
    char buffer[4096];
    // The bytes are appended by count because the answer contains a zero byte, at which a C string
    // would end.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;) answer.append(buffer, n);
    // A nonzero status, from a failing script or a shell that cannot find python3, stops the test
    // before the answer is read.
    ASSERT_EQ(pclose(out), 0);
    const std::size_t split = answer.find('\0');
    ASSERT_NE(split, std::string::npos) << answer;
    EXPECT_EQ(answer.substr(0, split), "balanced");
    // The empty text exports as a line break.
    EXPECT_EQ(answer.substr(split + 1), expected + "\n");
}

}  // namespace
