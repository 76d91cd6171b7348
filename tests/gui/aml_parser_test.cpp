// The AML page format: number, colour and reference forms, languages, variables, page functions,
// paths a page may name, and the fault messages with their line numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AMLBuildKit.h"
#include "gui/AMLTextHelpers.h"

using amlkit::dumpChildren;
using amlkit::Page;

TEST(AMLValues, NumbersReadLikeAStreamWithDefaultForEmptyAndAuto) {
    // The default of 7 differs from every number written here, so a result of 7 can only be the
    // default. Just the empty text and the exact word "auto" give it: "Auto" is read as a number,
    // fails and yields 0.
    const struct {
        const char* text;
        float expected;
    } cases[] = {{"", 7.f},      {"auto", 7.f}, {"0.5abc", 0.5f}, {"abc", 0.f},
                 {" .97", .97f}, {"Auto", 0.f}, {"-2", -2.f},     {"1e1", 10.f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(AMLParseCallback::getF32Value(c.text, 7.f), c.expected) << c.text;
}

TEST(AMLValues, ColoursKeepLowEightBitsAndUnwrittenDefaults) {
    // Four different values, so that each component of a result can be traced to the text or to
    // the default. The constructor takes alpha first, while the page writes red, green, blue and
    // then alpha.
    const irr::video::SColor def(40, 1, 2, 3);  // alpha, red, green, blue
    const struct {
        const char* text;
        irr::video::SColor expected;
    } cases[] = {
        {"255, 0 ,0", {40, 255, 0, 0}},   // blanks anywhere, alpha stays the default's
        {"300,0,0", {40, 44, 0, 0}},      // 300 & 255
        {"255,0,", {40, 255, 0, 0}},      // the trailing comma sets blue to 0
        {"", def},                        // empty: the default
        {"9", {40, 9, 2, 3}},             // unwritten components keep the default
        {"-1,\t256,x", {40, 255, 0, 0}},  // -1 is 255, 256 is 0, unreadable is 0
        {"1,2,3,4,5", {5, 1, 2, 3}},      // a fifth component sets alpha again
        {",,,128", {128, 0, 0, 0}},       // empty components read as 0
    };
    // Components are taken one after another: in "1,2,3,4,5" the 4 sets alpha and the 5 then
    // replaces it. An empty component between commas is written and reads as 0, whereas one that
    // is never reached keeps the default.
    for (const auto& c : cases) EXPECT_EQ(AMLParseCallback::getColorValue(c.text, def), c.expected) << c.text;
}

TEST(AMLReferences, DecodeTheFourReferencesOnceAndLeaveOtherAmpersands) {
    // A reference counts only with its semicolon and only if it is one of the four, so "&lt",
    // "&nbsp;" and the numeric "&#60;" all pass through as they are.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a &lt;b&gt; &amp; &quot;c&quot;", "a <b> & \"c\""},
        {"&amp;lt;", "&lt;"},  // one pass: a written reference stays written
        {"Fish & Chips", "Fish & Chips"},
        {"&lt &nbsp; &#60; &", "&lt &nbsp; &#60; &"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeAMLReferences(c.in), c.out) << c.in;

    // Whatever text is escaped for a page comes back unchanged.
    std::string every;
    // Every byte but zero, including those from 128 up that form no valid UTF-8 in this order, so
    // both functions have to work on plain bytes. The references appended next must be escaped
    // again: "&amp;" has to travel as "&amp;amp;", or decoding would shorten it to "&".
    for (int b = 1; b < 256; ++b) every.push_back(static_cast<char>(b));
    every += "&amp;&lt;";
    EXPECT_EQ(decodeAMLReferences(escapeAMLText(every)), every);
}

TEST(AMLPaths, PicturesStayInsideTheirFolder) {
    // A ".." between separators is refused wherever it stands, even where the path would end up
    // inside: "sub/.." is the folder itself. The backslash counts as a separator too. Dots that
    // are only part of a name, as in "..png" or "a..b", are allowed.
    const struct {
        const char* path;
        bool inside;
    } cases[] = {{"pic.png", true},
                 {"sub/pic.png", true},
                 {"/pic.png", true},
                 {"..", false},
                 {"../secret.png", false},
                 {"a/../../b.png", false},
                 {"a\\..\\b.png", false},
                 {"sub/..", false},
                 {"..png", true},
                 {"a..b/c.png", true},
                 {"", true}};
    for (const auto& c : cases) EXPECT_EQ(isAMLPathInsideFolder(c.path), c.inside) << c.path;
    // The length of 12 (7 characters, the zero byte, 4 more) is needed because a string made from
    // the bare literal would stop at the zero and be the accepted "pic.png". Split at the slash it
    // gives no part that is just "..", so looking for such parts alone would let it through.
    EXPECT_FALSE(isAMLPathInsideFolder(std::string("pic.png\0../x", 12)));
}

TEST(AMLText, LineBreaksJoinAndSpanTextIsDropped) {
    Page page;
    // A line break inside a text vanishes without leaving a blank, so words on two lines run
    // together. The blanks on both sides of the dropped span stay, hence two of them in the
    // result.
    ASSERT_TRUE(page.build("<text>Hello\nworld</text>\r\n<text>Take <span>care</span> now</text>").ok);
    EXPECT_EQ(dumpChildren(page.root), "text(0.0333333)\"Helloworld\" text(0.0333333)\"Take  now\"");
}

TEST(AMLText, EscapedOutsideTextStaysOneText) {
    // Wide enough that the text is not wrapped.
    const std::string evil =
        "</text><img src=\"../secret.png\"/><link href=\"/etc/passwd\" action=\"wipe\"><text>Tap</text></link>"
        "<set owner=\"x\"/><text>&lt;";
    Page page(4000.f, 600.f);
    // The same text goes into an attribute and into a body. In the attribute an unescaped quote
    // would end the value early; in the body an unescaped "<" would start a tag.
    ASSERT_TRUE(page.build("<text id=\"" + escapeAMLText(evil) + "\">" + escapeAMLText(evil) + "</text>").ok);
    ASSERT_EQ(page.root->getSubElementCount(), 1u);
    // The text ends in a written "&lt;", which must come back as those four characters and not as
    // "<".
    EXPECT_EQ(convertWStringToUtf8String(page.root->getSubElement(0)->getText()), evil);
    EXPECT_TRUE(page.links.empty());
    EXPECT_TRUE(page.textures.empty());
    EXPECT_TRUE(page.variables.empty());
    ASSERT_EQ(page.ids.count(evil), 1u);  // the attribute value decoded as well
    EXPECT_EQ(page.ids[evil], page.root->getSubElement(0));
}

TEST(AMLText, PagesWithoutContentBuild) {
    // A page of nothing, of a comment only, or of a declaration with blank lines is valid and
    // simply leaves the root empty.
    for (const char* code : {"", "<!-- nothing here -->", "<?xml version=\"1.0\"?>\n<!-- a -->\n  \n"}) {
        Page page;
        EXPECT_TRUE(page.build(code).ok) << code;
        EXPECT_EQ(page.root->getSubElementCount(), 0u) << code;
    }
}

TEST(AMLLanguages, BlocksShownByLabelWithDefaultWhenNoneMatched) {
    // Every block whose label matches is shown, so "en" gives two texts. Labels compare by exact
    // case: "EN" matches none of them and gets the default block.
    const struct {
        const char* language;
        const char* shown;
    } cases[] = {{"de", "D"}, {"en", "E E2"}, {"fr", "X"}, {"EN", "X"}};
    const std::string code =
        "<translation><lang label=\"de\"><text>D</text></lang>"
        "<lang label=\"en\"><text>E</text></lang><lang label=\"en\"><text>E2</text></lang>"
        "<defaultLang><text>X</text></defaultLang></translation>";
    for (const auto& c : cases) {
        Page page;
        // The language has to be set before the build, since blocks are chosen while the page is
        // read and a hidden one leaves no element to show later.
        page.target.language = c.language;
        ASSERT_TRUE(page.build(code).ok);
        std::string shown;
        for (irr::u32 i = 0; i < page.root->getSubElementCount(); ++i) {
            if (i) shown += " ";
            shown += convertWStringToUtf8String(page.root->getSubElement(i)->getText());
        }
        EXPECT_EQ(shown, c.shown) << c.language;
    }
}

TEST(AMLLanguages, MatchedFlagIsClearedPerTranslation) {
    Page page;  // language "en"
    // The first translation finds its language and the second does not. If the match were carried
    // over, the default block with C would stay hidden.
    ASSERT_TRUE(page.build("<translation><lang label=\"en\"><text>A</text></lang></translation>"
                           "<translation><lang label=\"de\"><text>B</text></lang>"
                           "<defaultLang><text>C</text></defaultLang></translation>")
                    .ok);
    EXPECT_EQ(dumpChildren(page.root), "text(0.0333333)\"A\" text(0.0333333)\"C\"");
}

TEST(AMLLanguages, NestedLangEndsTheHidingAtItsOwnEnd) {
    Page page;
    // The inner block stays hidden although its label matches, because the outer one is already
    // hiding. Its end tag then ends the hiding, so "shown" appears while the outer block is still
    // open.
    ASSERT_TRUE(page.build("<lang label=\"xx\"><text>hidden</text>"
                           "<lang label=\"en\"><text>also hidden</text></lang>"
                           "<text>shown</text></lang><empty space=\"0.5\"/>")
                    .ok);
    EXPECT_EQ(dumpChildren(page.root), "text(0.0333333)\"shown\" empty(0.5)");
}

// Faults: the message, a line break and the line of the '>' that ends the tag at fault.
TEST(AMLFaults, MessagesNameTheLineOfTheTag) {
    const struct {
        const char* code;
        const wchar_t* message;
    } cases[] = {
        {"<text>a</text>\n<aggregate>\n  <bogus x=\"1\"\n  />\n</aggregate>",
         L"Unknown opening tag: bogus\nIn line: 4"},
        {"<aggregate>\n<bé>x</bé></aggregate>", L"Unknown opening tag: bé\nIn line: 2"},
        {"<lang label=\"xx\"><foo>\n<lang label=\"yy\"></lang>\n</foo></lang>",
         L"Unknown/invalid closing tag: foo\nIn line: 3"},
        {"<lang label=\"xx\"><aggregate><lang label=\"yy\"></lang></aggregate></lang>",
         L"Unknown/invalid closing tag: aggregate\nIn line: 1"},
        {"\n\n<aggregate align=\"horizontal\"><aggregate space=\"child\" align=\"horizontal\"></aggregate></aggregate>",
         L"Previous aggregation has same alignment as current aggregation.\nThis is not possible in combination with "
         L"automatically using the children's size for the current aggregation size.\nIn line: 3"},
        {"<aggregate space=\"child\">",
         L"Previous aggregation has same alignment as current aggregation.\nThis is not "
         L"possible in combination with automatically using the children's size for the "
         L"current aggregation size.\nIn line: 1"},
        {"<text>x</text>\n<img src=\"missing.png\"/>",
         L"Image could not be loaded, please check the src attribute.\nIn line: 2"},
    };
    for (const auto& c : cases) {
        Page page;
        const AMLBuildResult r = page.build(c.code);
        EXPECT_FALSE(r.ok) << c.code;
        EXPECT_EQ(r.message, c.message) << c.code;
    }
}

TEST(AMLFaults, BuildingStopsAtTheFaultAndKeepsWhatWasMade) {
    Page page;
    EXPECT_FALSE(page.build("<text>a</text><wrong/><text>b</text>").ok);
    // The text before the fault stays in the tree, so a caller that gets a failed result may still
    // hold a partly filled root.
    EXPECT_EQ(dumpChildren(page.root), "text(0.0333333)\"a\"");
}

TEST(AMLFaults, OutsizedPagesAreRefused) {
    {
        Page page;
        std::string deep;
        // One opening tag to a line, none closed, so the line in the message is also the depth
        // that was refused: kMaxDepth levels are allowed and the next one is the fault.
        for (int i = 0; i < AMLParseCallback::kMaxDepth + 1; ++i) deep += "<aggregate>\n";
        const AMLBuildResult r = page.build(deep);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, L"The elements of the page are nested too deeply.\nIn line: " +
                                 std::to_wstring(AMLParseCallback::kMaxDepth + 1));
    }
    {
        Page page;
        std::string many;
        // The loop runs to kMaxElements inclusive and so writes one spacer too many. That one is
        // refused and the ones before it remain, which the count below confirms.
        for (int i = 0; i <= AMLParseCallback::kMaxElements; ++i) many += "<empty space=\"0\"/>";
        const AMLBuildResult r = page.build(many);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, L"The page has too many elements.\nIn line: 1");
        EXPECT_EQ(page.root->getSubElementCount(), static_cast<irr::u32>(AMLParseCallback::kMaxElements));
    }
    {
        Page page;
        // The opening tag and kMaxPageBytes letters already exceed the limit before </text> is
        // reached, so the text never becomes an element.
        const AMLBuildResult r = page.build("<text>" + std::string(AMLParseCallback::kMaxPageBytes, 'a') + "</text>");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, L"The page is too large.\nIn line: 1");
        EXPECT_EQ(page.root->getSubElementCount(), 0u);
    }
}

TEST(AMLVariables, SetStoresEveryAttributeAndLaterValuesReplace) {
    Page page;
    page.variables["kept"] = "old";
    ASSERT_TRUE(page.build("<set a=\"1\" b=\"x &amp; y\"/>\n<set a=\"2\"></set><text>$a</text>").ok);
    // The three are a, b and the entry that was there before: building adds to the view's
    // variables and does not clear them first.
    EXPECT_EQ(page.variables.size(), 3u);
    EXPECT_EQ(page.variables["a"], "2");
    EXPECT_EQ(page.variables["b"], "x & y");
    EXPECT_EQ(page.variables["kept"], "old");
    EXPECT_EQ(dumpChildren(page.root), "text(0.0333333)\"$a\"");  // never substituted into texts
}

TEST(AMLFunctions, ExecuteCallsWithTheTagAndMissingOnesOnlyReport) {
    Page page;
    std::vector<std::string> calls;
    // The page is built without a view, so the function receives null for it and has only the tag
    // to work from.
    page.functions["note"] = [&](AMLGUIElement* view, XMLTag* tag) {
        EXPECT_EQ(view, nullptr);
        calls.push_back(tag->name + ":" + tag->attributes["arg"]);
        return false;  // ignored for execute
    };
    testing::internal::CaptureStderr();
    // A function that is not found is reported and the build goes on. For enable-if this means
    // that the element is kept, not hidden.
    const AMLBuildResult r = page.build(
        "<execute function=\"note\" arg=\"1\"/><execute function=\"nope\"/>"
        "<text enable-if=\"gone\">kept</text><execute function=\"note\" arg=\"2\"></execute>");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(r.ok);
    // One call for each execute in page order, for the self-closed form and for the one with an
    // end tag.
    EXPECT_EQ(calls, (std::vector<std::string>{"execute:1", "execute:2"}));
    EXPECT_EQ(err, "Error: Function nope not found.\nError: Function gone not found.\n");
    EXPECT_EQ(dumpChildren(page.root), "text(0.0333333)\"kept\"");
}

TEST(AMLFunctions, FalseConditionSkipsTheWholeSubtree) {
    Page page;
    // The skipped part contains an execute of the same function, so a count of 1 shows that the
    // condition was asked once and that nothing inside was run.
    int asked = 0;
    page.functions["never"] = [&](AMLGUIElement*, XMLTag* tag) {
        ++asked;
        EXPECT_EQ(tag->attributes["id"], "outer");
        return false;
    };
    page.functions["always"] = [](AMLGUIElement*, XMLTag*) { return true; };
    // Tags under a false condition are not even checked: <bogus> would be a fault anywhere else.
    // Their ids, scroll names and variables must not be registered either, and the skipping has to
    // end exactly with the outer aggregate, or the last spacer would be lost.
    const AMLBuildResult r = page.build(
        "<aggregate id=\"outer\" enable-if=\"never\" scrollId=\"s\"><text id=\"in\">x</text><bogus></bogus>"
        "<translation><lang label=\"en\"><set v=\"1\"/></lang></translation><execute function=\"never\"/>"
        "<aggregate><scrollbar scrollId=\"s\"/></aggregate></aggregate>"
        "<empty enable-if=\"always\" id=\"e\" space=\"0.25\"/>");
    EXPECT_TRUE(r.ok) << convertWStringToUtf8String(r.message);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dumpChildren(page.root), "empty(0.25)");
    EXPECT_EQ(page.ids.size(), 1u);
    EXPECT_EQ(page.ids.count("e"), 1u);
    EXPECT_TRUE(page.scrollLinks.empty());
    EXPECT_TRUE(page.variables.empty());
}
