// Laying pages out with a font of known advances (10 units a character, 10 a line): word wrap,
// centring, borders, the scale the heading, style and zoom give, the link button, rows and columns.
#include <gtest/gtest.h>

#include <memory>

#include "EngineInput.h"
#include "HyperTextKit.h"
#include "TestFonts.h"
#include "common/utf8.h"

namespace {

using irr::core::rect;

struct HyperTextLayout : ::testing::Test {
    NullDevice engine{irr::core::dimension2d<irr::u32>(1280, 800)};
    htkit::KnownFont known{engine.device};
    Document doc{engine.device, "", 0, nullptr};
    Style style{known.font};
};

TEST_F(HyperTextLayout, WordWrap) {
    struct Case {
        const char* text;
        int width;
        const wchar_t* wrapped;
        rect<int> box;
    };
    const Case cases[] = {
        {"aaa bbb ccc", 110, L"aaa bbb ccc", {0, 0, 110, 10}},
        {"aaa bbb ccc", 75, L"aaa bbb\nccc", {0, 0, 70, 20}},
        // The blank that broke the line is measured with it: "aaa bbb " is 80 wide.
        {"aaa bbb ccc", 80, L"aaa bbb\nccc", {0, 0, 70, 20}},
        {"aaa bbb ccc", 20, L"aaa\nbbb\nccc", {0, 0, 20, 30}},
        {"abcdefghij", 50, L"abcdefghij", {0, 0, 50, 10}},  // never split; capped at the width
        {"ab cdefghij", 50, L"ab\ncdefghij", {0, 0, 50, 20}},
        {"a\tb", 10, L"a\nb", {0, 0, 10, 20}},
        // A line feed of the text does not restart the measurement.
        {"aaaaaaaa\nb c", 60, L"aaaaaaaa\nb\nc", {0, 0, 60, 30}},
        {"", 100, L"", {0, 0, 0, 10}},
    };
    for (const Case& c : cases) {
        TextElement text(&doc, c.text);
        EXPECT_EQ(text.calcRelativeViewPort(&style, c.width), c.box) << c.text << " in " << c.width;
        EXPECT_EQ(text.getWideText(), c.wrapped) << c.text << " in " << c.width;
    }
}

TEST_F(HyperTextLayout, CentringBorderScaleAndNoFont) {
    TextElement text(&doc, "abcd");
    Style centred = style;
    centred.centered = true;
    EXPECT_EQ(text.calcRelativeViewPort(&centred, 100), rect<int>(30, 0, 70, 10));
    EXPECT_EQ(TextElement(&doc, "abc").calcRelativeViewPort(&centred, 101), rect<int>(35, 0, 65, 10));
    Style bordered = style;
    bordered.drawBorder = true;
    EXPECT_EQ(text.calcRelativeViewPort(&bordered, 100), rect<int>(0, 0, 46, 16));
    EXPECT_EQ(TextElement(&doc, "").calcRelativeViewPort(&bordered, 100), rect<int>(0, 0, 6, 16));
    Style doubled = style;
    doubled.scale = 2.f;
    EXPECT_EQ(text.calcRelativeViewPort(&doubled, 100), rect<int>(0, 0, 80, 20));
    EXPECT_FLOAT_EQ(known.font->getDefaultScale().X, 1.f) << "the font's own scale is put back";
    Style none(nullptr);
    EXPECT_EQ(text.calcRelativeViewPort(&none, 100), rect<int>(0, 0, 100, 0));
}

TEST_F(HyperTextLayout, HeadingStyleAndZoomScaleTheText) {
    // A heading is 1.3 times larger and centred; a style inside it steps the size again and may
    // take the centring off.
    HeadElement head(&doc, new TextElement(&doc, "abcdefghij"));
    EXPECT_EQ(head.calcRelativeViewPort(&style, 300), rect<int>(85, 0, 215, 13));
    HeadElement plain(&doc, new StyleElement(&doc, new TextElement(&doc, "abcdefghij"), -2, 1, 2, 3, false));
    const int w = static_cast<int>(100 * 1.3 / 1.21 + 0.5);
    EXPECT_EQ(plain.calcRelativeViewPort(&style, 300), rect<int>(0, 0, w, 11));

    // The effective scale stays within 1/64 and 64 times the font's.
    StyleElement huge(&doc, new TextElement(&doc, "a"), 1000, 0, 0, 0, false);
    EXPECT_EQ(huge.calcRelativeViewPort(&style, 100000), rect<int>(0, 0, 640, 640));
    StyleElement tiny(&doc, new TextElement(&doc, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"),
                      -1000, 0, 0, 0, false);
    EXPECT_EQ(tiny.calcRelativeViewPort(&style, 100000), rect<int>(0, 0, 10, 0));

    // The document's zoom: 1.1 to the power of the step, and also bounded.
    const char page[] = "\\Tabcdefghij\\n";
    Document zoomed(engine.device, page, sizeof page - 1, nullptr);
    zoomed.setTextSizeStep(2);
    zoomed.render(&style, rect<int>(0, 0, 500, 500));
    EXPECT_EQ(zoomed.getLayoutRect(), rect<int>(0, 0, 121, 12));
    zoomed.setTextSizeStep(100000);
    zoomed.render(&style, rect<int>(0, 0, 500, 500));
    EXPECT_EQ(zoomed.getLayoutRect().getHeight(), 640);
}

TEST_F(HyperTextLayout, LinkMarginOnAScreen800High) {
    // 10 characters: 100 wide, centred in 500 - 2 * 10.
    LinkElement link(&doc, "x.hti", new TextElement(&doc, "abcdefghij"));
    EXPECT_EQ(link.getMargin(), 10);
    EXPECT_EQ(link.calcRelativeViewPort(&style, 500), rect<int>(180, 0, 300, 30));
}

TEST_F(HyperTextLayout, RowsStackAndColumnsShareTheWidth) {
    auto* a = new htkit::Probe(20);
    auto* b = new htkit::Probe(30);
    DivideElement rows(&doc, {a, b}, true);
    EXPECT_EQ(rows.calcRelativeViewPort(&style, 100), rect<int>(0, 0, 100, 50));
    rows.render(rect<int>(10, 100, 110, 150), rect<int>(0, 0, 1000, 1000), 0, {});
    ASSERT_EQ(b->drawnAt.size(), 1u);
    EXPECT_EQ(a->drawnAt[0], rect<int>(10, 100, 110, 120));
    EXPECT_EQ(b->drawnAt[0], rect<int>(10, 120, 110, 150));

    htkit::Probe* p[3] = {new htkit::Probe(5), new htkit::Probe(40), new htkit::Probe(0)};
    DivideElement columns(&doc, {p[0], p[1], p[2]}, false);
    EXPECT_EQ(columns.calcRelativeViewPort(&style, 100), rect<int>(0, 0, 100, 40));
    columns.render(rect<int>(0, 0, 100, 40), rect<int>(0, 0, 1000, 1000), 0, {});
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(p[k]->width, 33);
        ASSERT_EQ(p[k]->drawnAt.size(), 1u);
        EXPECT_EQ(p[k]->drawnAt[0], rect<int>(33 * k, 0, 33 * (k + 1), 40));
    }

    // Rows inside a column get the column's width; a divide above the visible area draws nothing.
    auto* inner = new htkit::Probe(10);
    DivideElement nested(&doc, {new htkit::Probe(10), new DivideElement(&doc, {inner}, true)}, false);
    nested.calcRelativeViewPort(&style, 200);
    EXPECT_EQ(inner->width, 100);
    nested.render(rect<int>(0, -500, 200, -490), rect<int>(0, 0, 200, 200), 0, {});
    EXPECT_TRUE(inner->drawnAt.empty());
}

TEST_F(HyperTextLayout, FigureSpacesAreHeldBelowHalf) {
    // A figure without a picture is as wide as its place and 0 high, whatever its spaces say.
    FigureElement missing(&doc, "missing.png", 0.7f, 0.9f);
    EXPECT_FLOAT_EQ(missing.getHSpace(), 0.49f);
    EXPECT_FLOAT_EQ(missing.getVSpace(), 0.49f);
    EXPECT_EQ(missing.calcRelativeViewPort(&style, 500), rect<int>(0, 0, 500, 0));
    EXPECT_EQ(missing.getImageRect(), rect<int>(245, 0, 245, 0));
    EXPECT_EQ(missing.getTexture(), nullptr);
    // A picture name that leaves the help folder is not even looked at.
    FigureElement outside(&doc, "../media/white.png", 0.f, 0.f);
    EXPECT_EQ(outside.getTexture(), nullptr);
}

}  // namespace

namespace {

// The wrap rule measured the slow way, from the line's start at every character, with the font's
// own getDimension: the reference the layout's incremental measurement must match.
std::wstring referenceWrap(FlexibleFont* font, std::wstring text, int width) {
    std::size_t lineStart = 0;
    bool haveCandidate = false;
    std::size_t candidate = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L' ' || text[i] == L'\t') {
            candidate = i;
            haveCandidate = true;
        }
        if (!haveCandidate) continue;
        const std::wstring line = text.substr(lineStart, i - lineStart + 1);
        if (static_cast<long long>(font->getDimension(line.c_str()).Width) > width) {
            text[candidate] = L'\n';
            lineStart = candidate + 1;
            haveCandidate = false;
        }
    }
    return text;
}

TEST(HyperTextWrap, BreaksWhereMeasuringFromTheLineStartWouldWithAKernedFont) {
    NullDevice engine;
    FlexibleFontManager* manager = makeFontManager(engine.device);
    FlexibleFont* font = loadCommittedFont(manager);
    ASSERT_NE(font, nullptr);
    // Pairs as real fonts carry them, so that the measurement must follow the pen closely.
    IFontLoader::Font& definition = font->getFontDefintion();
    for (wchar_t a : std::wstring(L"AVTWLay.")) {
        for (wchar_t b : std::wstring(L"AVTWaveoyw.,")) {
            irr::core::stringw pair;
            pair.append(a);
            pair.append(b);
            definition.kerning[pair] = -static_cast<irr::s32>((a + b) % 5);
        }
    }
    Document doc(engine.device, "", 0, nullptr);
    const std::wstring alphabet = L"AVTaveoyWLw.,; \t\t  \n\u00e9\u4e2d";
    unsigned seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffff; };
    int wrapped = 0;
    for (int round = 0; round < 300; ++round) {
        std::wstring text;
        const unsigned length = next() % 120;
        for (unsigned k = 0; k < length; ++k) text += alphabet[next() % alphabet.size()];
        const int width = static_cast<int>(next() % 400) + 5;
        Style style(font);
        style.scale = 0.25f + static_cast<float>(next() % 8) * 0.25f;
        TextElement element(&doc, convertWStringToUtf8String(text));
        element.calcRelativeViewPort(&style, width);
        const irr::core::vector2d<irr::f32> saved = font->getDefaultScale();
        font->setDefaultScale(irr::core::vector2d<irr::f32>(style.scale, style.scale));
        const std::wstring expected = referenceWrap(font, text, width);
        font->setDefaultScale(saved);
        ASSERT_EQ(element.getWideText(), expected) << "round " << round << ", width " << width;
        if (expected != text) ++wrapped;
    }
    EXPECT_GT(wrapped, 100) << "most texts must wrap somewhere";
    manager->drop();
}

}  // namespace
