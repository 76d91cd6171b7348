// BMFont descriptions: the tokenizer, number reading, the font definition they fill, texture
// coordinates and whole loads through the font manager.
#include <IFileSystem.h>
#include <IReadFile.h>
#include <ITexture.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <IImage.h>
#include <IVideoDriver.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "gui/BMFontLoader.h"
#include "FakeTexture.h"
#include "gui/FlexibleFont.h"
#include "gui/FlexibleFontManager.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "SkipOrFailInCi.h"

using namespace irr;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;
// Holds a tokenized line in standard strings, so that it can be compared as a whole and kept after
// the tokenizer's callback has returned.
struct Line {
    std::string tag;
    Pairs pairs;
    bool operator==(const Line& other) const { return tag == other.tag && pairs == other.pairs; }
};

// Lets the test framework print a line readably when a comparison fails, with brackets and braces
// that make stray blanks and line feeds visible.
std::ostream& operator<<(std::ostream& out, const Line& line) {
    out << "[" << line.tag << "]";
    for (const auto& pair : line.pairs) out << " {" << pair.first << "=" << pair.second << "}";
    return out;
}

// Collects what the tokenizer reports, in the order of its callbacks. Pairs come out in the order
// of the values container, which is by key and not by position: "lineHeight=52 base=40" yields
// base first, and the expected lists are written that way.
std::vector<Line> tokenize(const std::string& text) {
    std::vector<Line> lines;
    tokenizeBMFontText(text.data(), text.size(), [&](const BMFontLine& line) {
        Line copy{line.tag.c_str(), {}};
        for (const auto& entry : line.values) copy.pairs.emplace_back(entry.first.c_str(), entry.second.c_str());
        lines.push_back(copy);
    });
    return lines;
}

struct TokenCase {
    const char* what;
    std::string text;
    std::vector<Line> lines;
};

TEST(BMFontTokenizer, SplitsLinesTagsAndPairs) {
    // A line feed ends a value but not an open tag or key. In "char id=1 broken" the last word
    // still waits for its '=', so the next line's "char id" joins it, and both lines become one
    // result. In "char id= =5" the blank ends an empty id, then a key begins with '=' and is still
    // open at the end, so it is dropped. The case with a NUL byte passes its length of 21, because
    // the literal would otherwise be cut at that byte.
    const TokenCase cases[] = {
        {"empty text", "", {}},
        {"blank lines only", " \t\r\n\n  \r\n", {}},
        {"last line without line feed",
         "common lineHeight=52 base=40",
         {{"common", {{"base", "40"}, {"lineHeight", "52"}}}}},
        {"carriage returns load like line feeds",
         "info size=42\r\nchar id=32 x=1\r\n",
         {{"info", {{"size", "42"}}}, {"char", {{"id", "32"}, {"x", "1"}}}}},
        {"quoted value keeps its blanks",
         "info face=\"Roboto Condensed Bold\" size=42\n",
         {{"info", {{"face", "Roboto Condensed Bold"}, {"size", "42"}}}}},
        {"quote in the middle restarts the value",
         "info face=ab\"cd ef\" size=1",
         {{"info", {{"face", "cd ef"}, {"size", "1"}}}}},
        {"later equal key replaces the value", "char id=1 id=2\n", {{"char", {{"id", "2"}}}}},
        {"leading blanks and empty lines, tab separators",
         "\n\n  \tpage\tid=0\tfile=\"a b.png\"\n",
         {{"page", {{"file", "a b.png"}, {"id", "0"}}}}},
        {"tag without pairs", "chars \nkernings count=0\n", {{"chars", {}}, {"kernings", {{"count", "0"}}}}},
        {"a tag runs on over a line feed", "tagonly\nchar id=1\n", {{"tagonly\nchar", {{"id", "1"}}}}},
        {"a key runs on over a line feed",
         "char id=1 broken\nchar id=2\n",
         {{"char", {{"broken\nchar id", "2"}, {"id", "1"}}}}},
        {"empty value; '=' only ends a key after its first byte", "char id= =5\n", {{"char", {{"id", ""}}}}},
        {"quoted value may hold a line feed",
         "info face=\"a\nb\" size=3\n",
         {{"info", {{"face", "a\nb"}, {"size", "3"}}}}},
        {"open quoted value at the end is dropped", "info size=3 face=\"abc", {{"info", {{"size", "3"}}}}},
        {"open key at the end is dropped", "info size=3 face", {{"info", {{"size", "3"}}}}},
        {"open tag at the end is dropped", "info size=3\nchar", {{"info", {{"size", "3"}}}}},
        {"a value ends at a NUL byte",
         std::string("info face=a\0b size=1\n", 21),
         {{"info", {{"face", "a"}, {"size", "1"}}}}},
    };
    for (const TokenCase& c : cases) EXPECT_EQ(tokenize(c.text), c.lines) << c.what;
}

TEST(BMFontNumbers, UnsignedAndSignedReading) {
    // Reading starts at the first byte and stops at the first one that is not a digit, so "12px"
    // gives 12 while a sign or blank in front gives 0. Values above 4294967295 stay at that limit
    // and do not wrap. Leading zeros do not count towards it, so the long row of zeros still reads
    // as 7.
    const std::pair<const char*, u32> unsignedCases[] = {
        {"12", 12},
        {"0", 0},
        {"-3", 0},
        {"+5", 0},
        {" 5", 0},
        {"", 0},
        {"12px", 12},
        {"x12", 0},
        {"4294967295", 4294967295u},
        {"4294967296", 4294967295u},
        {"000000000000000000007", 7},
        {"99999999999999999999999", 4294967295u},
    };
    for (const auto& c : unsignedCases) EXPECT_EQ(readBMFontUnsigned(c.first), c.second) << c.first;

    // One sign may come first; a second sign, a blank or a lone '-' gives 0. Both ends of the
    // range are held, so 2147483648 reads as 2147483647. The lowest value is written as a
    // subtraction because 2147483648 itself does not fit a signed 32-bit number.
    const std::pair<const char*, s32> signedCases[] = {
        {"-3", -3},
        {"+7", 7},
        {"7", 7},
        {"", 0},
        {"--1", 0},
        {"-", 0},
        {" -1", 0},
        {"-24abc", -24},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483647", -2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999999", -2147483647 - 1},
    };
    for (const auto& c : signedCases) EXPECT_EQ(readBMFontSigned(c.first), c.second) << c.first;
}

// Starts from a fresh definition on each call, so nothing carries over between tests. The result
// pointer may be left out when pages and dropped pairs do not matter.
IFontLoader::Font parse(const std::string& text, BMFontParseResult* result = nullptr) {
    IFontLoader::Font font;
    BMFontParseResult parsed = parseBMFontText(text.data(), text.size(), font);
    if (result) *result = parsed;
    return font;
}

TEST(BMFontParse, NewAndEmptyDefinitionsAreAllZero) {
    // A definition that was never parsed and one filled from an empty text must look the same, so
    // callers can rely on zeros and empty maps for whatever a description leaves out.
    for (const IFontLoader::Font& font : {IFontLoader::Font(), parse("")}) {
        EXPECT_EQ(font.lineHeight, 0u);
        EXPECT_EQ(font.base, 0u);
        EXPECT_EQ(font.size, 0u);
        EXPECT_TRUE(font.characters.empty());
        EXPECT_TRUE(font.kerning.empty());
        EXPECT_EQ(font.texture, nullptr);
    }
}

TEST(BMFontParse, FillsMetricsGlyphsAndKerning) {
    BMFontParseResult result;
    // The text mixes valid lines with odd ones on purpose. A repeated glyph or kerning pair
    // replaces the earlier one, and a repeated info line replaces the size: -24 reads as 0 in an
    // unsigned field and overwrites the 42.
    const IFontLoader::Font font = parse(
        "info face=\"Roboto\" size=42 bold=0\n"
        "common lineHeight=52 base=40 scaleW=512 scaleH=512 pages=1\n"
        "page id=0 file=\"roboto.png\"\n"
        "chars count=3\n"
        "char id=65 x=10 y=20 width=12abc height=30 xoffset=-3 yoffset=7 xadvance=25 page=0\n"
        "char id=66 x=-3 y=1 width=1 height=1 xoffset=+2 yoffset=-1 xadvance=9\n"
        "char id=66 x=4 y=5 width=6 height=7 xoffset=1 yoffset=2 xadvance=8\n"
        "Char id=67 x=1\n"
        "char id=68 x=-3\n"
        "kernings count=1\n"
        "kerning first=65 second=86 amount=-2\n"
        "kerning first=65 second=86 amount=-4\n"
        "kerning first=86 second=65 amount=1\n"
        "info size=-24\n",
        &result);
    EXPECT_EQ(font.lineHeight, 52u);
    EXPECT_EQ(font.base, 40u);
    EXPECT_EQ(font.size, 0u);  // the later info line with a negative size
    // Glyphs 65, 66 and 68 remain. The two lines for 66 share one entry, and the line for 67 is
    // ignored because its tag is spelled "Char" and tags are compared with their case.
    ASSERT_EQ(font.characters.size(), 3u);

    const IFontLoader::FontCharacter& a = font.characters.at(65);
    EXPECT_EQ(a.x, 10u);
    EXPECT_EQ(a.y, 20u);
    EXPECT_EQ(a.width, 12u);
    EXPECT_EQ(a.height, 30u);
    EXPECT_EQ(a.xoffset, -3);
    EXPECT_EQ(a.yoffset, 7);
    EXPECT_EQ(a.xadvance, 25u);

    const IFontLoader::FontCharacter& b = font.characters.at(66);  // the later line wins
    EXPECT_EQ(b.x, 4u);
    EXPECT_EQ(b.y, 5u);
    EXPECT_EQ(b.width, 6u);
    EXPECT_EQ(b.height, 7u);
    EXPECT_EQ(b.xoffset, 1);
    EXPECT_EQ(b.yoffset, 2);
    EXPECT_EQ(b.xadvance, 8u);

    const IFontLoader::FontCharacter& d = font.characters.at(68);  // x -3 and the missing keys read as 0
    EXPECT_EQ(d.x, 0u);
    EXPECT_EQ(d.width, 0u);
    EXPECT_EQ(d.xadvance, 0u);

    // Pairs are keyed by a string of two characters, so codes 65 and 86 become "AV". The two lines
    // for that pair make one entry with the later amount, and the reversed pair is an entry of its
    // own.
    ASSERT_EQ(font.kerning.size(), 2u);
    EXPECT_EQ(font.kerning.at(core::stringw(L"AV")), -4);
    EXPECT_EQ(font.kerning.at(core::stringw(L"VA")), 1);
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_STREQ(result.pages[0].c_str(), "roboto.png");
    EXPECT_EQ(result.droppedKerningPairs, 0u);
}

TEST(BMFontParse, KerningPairIsFoundOnlyInItsOrder) {
    const IFontLoader::Font font = parse("kerning first=65 second=86 amount=-2");
    ASSERT_EQ(font.kerning.size(), 1u);
    EXPECT_EQ(font.kerning.at(core::stringw(L"AV")), -2);
    EXPECT_EQ(font.kerning.count(core::stringw(L"VA")), 0u);
}

TEST(BMFontParse, KerningWithCodesAStringCannotHoldIsDropped) {
    BMFontParseResult result;
    const IFontLoader::Font font = parse(
        "kerning first=0 second=65 amount=1\n"
        "kerning second=65 amount=1\n"
        "kerning first=65 second=1114112 amount=1\n"
        "kerning first=4294967295 second=2147483648 amount=1\n"
        "kerning first=1114111 second=65 amount=3\n",
        &result);
    // A code of 0 would end the string, and a missing key reads as 0, which drops the first two
    // lines. The third has 1114112, one past the highest Unicode code point, and the fourth is far
    // above it. The last line uses 1114111 itself and is kept.
    EXPECT_EQ(result.droppedKerningPairs, 4u);
    ASSERT_EQ(font.kerning.size(), 1u);
    // The key is put together by hand since the highest code point is easier to give as a number
    // than in a literal. It takes a single wchar_t where that type has 32 bits, as on Linux.
    core::stringw pair;
    pair.append(static_cast<wchar_t>(0x10FFFF));
    pair.append(L'A');
    EXPECT_EQ(font.kerning.at(pair), 3);
}

TEST(BMFontParse, EveryPageLineCountsAndOneWithoutFileIsSkipped) {
    BMFontParseResult result;
    parse("page id=0 file=\"first.png\"\npage id=1\npage id=1 file=second.png\n", &result);
    // Pages are listed in the order of their lines and the id plays no part: the line without a
    // file shares id 1 with the one after it, yet adds no entry and hides none.
    ASSERT_EQ(result.pages.size(), 2u);
    EXPECT_STREQ(result.pages[0].c_str(), "first.png");
    EXPECT_STREQ(result.pages[1].c_str(), "second.png");
}

// One glyph rectangle in pixels, the size of the page it lies on, whether the top left corner is
// inset, and the four coordinates expected.
struct TexCase {
    const char* what;
    u32 x, y, width, height, pageWidth, pageHeight;
    bool inset;
    f32 left, top, right, bottom;
};

TEST(BMFontTexCoords, PixelRectanglesOverThePageSize) {
    // In the plain case the edges are 10 / 256, 20 / 128, 15 / 256 and 28 / 128. The inset moves
    // the left and top edges by one pixel, to 11 / 256 and 21 / 128, and leaves the other two. For
    // x = 4294967295 the sum with 1 is 4294967296, which would become 0 in 32 bits; over 1024 it
    // must give 4194304. A page with a zero side yields zeros where a division would have no
    // usable result.
    const TexCase cases[] = {
        {"plain", 10, 20, 5, 8, 256, 128, false, 0.0390625f, 0.15625f, 0.05859375f, 0.21875f},
        {"inset top left", 10, 20, 5, 8, 256, 128, true, 0.04296875f, 0.1640625f, 0.05859375f, 0.21875f},
        {"whole page", 0, 0, 64, 32, 64, 32, false, 0.f, 0.f, 1.f, 1.f},
        {"no vertical flip", 0, 24, 4, 8, 4, 32, false, 0.f, 0.75f, 1.f, 1.f},
        {"corner at the top of the range does not wrap", 4294967295u, 0, 1, 1, 1024, 1, true, 4194304.f, 1.f, 4194304.f,
         1.f},
        {"page of zero size", 10, 20, 5, 8, 0, 128, false, 0.f, 0.f, 0.f, 0.f},
    };
    for (const TexCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTexture* page = new FakeTexture(core::dimension2d<u32>(c.pageWidth, c.pageHeight));
        IFontLoader::Font font;
        font.texture = page;
        IFontLoader::FontCharacter& glyph = font.characters[65];
        glyph.x = c.x;
        glyph.y = c.y;
        glyph.width = c.width;
        glyph.height = c.height;
        // Filled with a value that no case expects, so a coordinate the conversion failed to write
        // shows up, even where the right answer is 0.
        glyph.texCoords = core::rect<f32>(9.f, 9.f, 9.f, 9.f);
        convertFontCoords2TexCoords(font, c.inset);
        EXPECT_FLOAT_EQ(glyph.texCoords.UpperLeftCorner.X, c.left);
        EXPECT_FLOAT_EQ(glyph.texCoords.UpperLeftCorner.Y, c.top);
        EXPECT_FLOAT_EQ(glyph.texCoords.LowerRightCorner.X, c.right);
        EXPECT_FLOAT_EQ(glyph.texCoords.LowerRightCorner.Y, c.bottom);
        page->drop();
    }
}

TEST(BMFontTexCoords, NothingHappensWithoutGlyphsOrWithoutTexture) {
    IFontLoader::Font font;
    convertFontCoords2TexCoords(font, false);  // no glyphs: the missing texture is not consulted
    EXPECT_TRUE(font.characters.empty());
    font.characters[32].texCoords = core::rect<f32>(1.f, 2.f, 3.f, 4.f);
    // Now there is a glyph but still no texture. With no page size to divide by, the coordinates
    // must stay exactly as they were.
    convertFontCoords2TexCoords(font, true);
    EXPECT_EQ(font.characters[32].texCoords, core::rect<f32>(1.f, 2.f, 3.f, 4.f));
}

// Collects the engine's log lines.
class LogCollector : public IEventReceiver {
public:
    // Returning true marks the event as handled, and the engine's logger then skips its own
    // output. Events of other kinds are swallowed too, which does no harm as these tests take no
    // input.
    bool OnEvent(const SEvent& event) override {
        if (event.EventType == EET_LOG_TEXT_EVENT) lines.emplace_back(event.LogEvent.Text);
        return true;  // keep the test output quiet
    }
    bool contains(const std::string& text) const {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
};

// The scale values match the 4 by 2 page image the tests write. The last line has no line end, so
// text appended to this constant has to begin with one. The page path has a folder in it, to show
// that it is resolved from the place of the description.
const char* const kFont =
    "info face=\"Test Sans\" size=32\r\n"
    "common lineHeight=40 base=30 scaleW=4 scaleH=2 pages=1\r\n"
    "page id=0 file=\"pages/page.png\"\r\n"
    "chars count=2\r\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=8\r\n"
    "char id=65 x=1 y=0 width=2 height=1 xoffset=-1 yoffset=4 xadvance=20\r\n"
    "kernings count=1\r\n"
    "kerning first=65 second=65 amount=-1";

// Loads descriptions written into a temporary folder through the manager and the loader, on
// the device the derived fixture opens.
class FontLoading : public testing::Test {
protected:
    // Leaves the device null on failure and does not assert, so that each derived fixture can
    // choose between failing and skipping. The log receiver is attached before the manager is
    // made, so messages from loading reach it.
    void open(video::E_DRIVER_TYPE type) {
        device = createDevice(type, core::dimension2d<u32>(64, 64));
        if (!device) return;
        device->setEventReceiver(&log);
        manager = new FlexibleFontManager(device);
        BMFontLoader* loader = new BMFontLoader(manager);
        manager->addFontLoader(loader);
        // The manager keeps its own reference to the loader, so the one from creation is given up
        // here.
        loader->drop();
    }
    // Runs after a skipped or failed SetUp as well, hence both checks. The manager goes before the
    // device it was built on, and the receiver is detached first so that the closing device does
    // not call into the fixture.
    void TearDown() override {
        if (manager) manager->drop();
        if (device) {
            device->setEventReceiver(nullptr);
            device->drop();
        }
    }
    // A page image of the given size, written through the engine.
    void writePage(const std::string& name, u32 width, u32 height) {
        // Puts an empty file at the place to obtain the full path; the engine then overwrites it
        // with the image in the format its ending asks for.
        const std::string full = dir.write(name, "");
        video::IImage* image =
            device->getVideoDriver()->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(width, height));
        image->fill(video::SColor(0x80FFFFFF));
        ASSERT_TRUE(device->getVideoDriver()->writeImageToFile(image, full.c_str()));
        image->drop();
    }
    // The font belongs to the manager's cache, so callers must not drop it. Null means that the
    // description was refused.
    FlexibleFont* load(const std::string& name, const std::string& text) {
        return manager->getFont(dir.write(name, text).c_str());
    }

    TempDir dir;
    LogCollector log;
    IrrlichtDevice* device = nullptr;
    FlexibleFontManager* manager = nullptr;
};

class FontLoadingNull : public FontLoading {
protected:
    void SetUp() override {
        open(video::EDT_NULL);
        ASSERT_NE(device, nullptr);
    }
};

TEST_F(FontLoadingNull, LoadsTheDefinitionAndThePageBesideTheDescription) {
    // The description lies in "fonts" and names "pages/page.png", so the image has to be found at
    // "fonts/pages/page.png" and not relative to the working directory.
    writePage("fonts/pages/page.png", 4, 2);
    FlexibleFont* font = load("fonts/test.fnt", kFont);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getReferenceCount(), 1);  // the manager's cache holds the only reference
    const IFontLoader::Font& definition = font->getFontDefintion();
    EXPECT_EQ(definition.size, 32u);
    EXPECT_EQ(definition.lineHeight, 40u);
    EXPECT_EQ(definition.base, 30u);
    ASSERT_EQ(definition.characters.size(), 2u);
    EXPECT_EQ(definition.characters.at(65).xoffset, -1);
    EXPECT_EQ(definition.characters.at(65).xadvance, 20u);
    EXPECT_EQ(definition.kerning.at(core::stringw(L"AA")), -1);
    ASSERT_NE(definition.texture, nullptr);
    const std::string page = dir / "fonts/pages/page.png";
    // Looking the texture up in the driver by its full path shows that the font uses the driver's
    // own texture for that very file.
    EXPECT_EQ(definition.texture, device->getVideoDriver()->findTexture(page.c_str()));
    EXPECT_TRUE(log.contains("Loading tex for font: " + page));
}

TEST_F(FontLoadingNull, RefusesFontsThatCouldNotDrawText) {
    writePage("page.png", 4, 2);
    // The fourth case names the description itself as its page: the file exists but cannot be
    // decoded as an image. In the fifth the first page loads, yet the font is refused because the
    // last one does not. The last case has a good page and fails on the missing code 32 alone.
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"empty file", "", "no page image"},
        {"no page line", "char id=32 xadvance=8\n", "no page image"},
        {"page image missing", "page id=0 file=missing.png\nchar id=32 xadvance=8\n", "no page image"},
        {"page that is no image", "page id=0 file=a.fnt\nchar id=32 xadvance=8\n", "no page image"},
        {"last page missing", "page id=0 file=page.png\npage id=1 file=missing.png\nchar id=32\n", "no page image"},
        {"no space glyph", "page id=0 file=page.png\nchar id=65 xadvance=8\n", "no space glyph"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Most cases expect the same message, so a line left from the case before would satisfy
        // the check. The file name is also the same each time, so each case relies on a refused
        // font not being remembered under it.
        log.lines.clear();
        EXPECT_EQ(load("a.fnt", c.text), nullptr);
        EXPECT_TRUE(log.contains(std::string("Font refused, ") + c.message)) << c.message;
    }
}

// What a reader sees as the size of a text is the height of its capitals: for the committed
// fonts it is the rows of the page where the glyph "H" is inside its outline (field at 0.5 or
// more), which the padding stated in the description must leave.
TEST_F(FontLoadingNull, CapitalHeightIsTheInkOfTheCommittedFonts) {
    for (const char* file : {"Roboto.fnt", "HeeboMedium.fnt"}) {
        SCOPED_TRACE(file);
        const std::string path = testpaths::sourceDir() + "/media/sdff/" + file;
        FlexibleFont* font = manager->getFont(path.c_str());
        ASSERT_NE(font, nullptr);
        const IFontLoader::Font& definition = font->getFontDefintion();
        EXPECT_EQ(definition.paddingTop, 4u);
        EXPECT_EQ(definition.paddingBottom, 4u);
        const IFontLoader::FontCharacter& h = definition.characters.at('H');
        // Swaps the four characters ".fnt" for ".png", since the page image has the same base name
        // as its description.
        const std::string page = testpaths::sourceDir() + "/media/sdff/" +
                                 std::string(file).substr(0, std::string(file).size() - 4) + ".png";
        video::IImage* image = device->getVideoDriver()->createImageFromFile(page.c_str());
        ASSERT_NE(image, nullptr);
        u32 inkRows = 0;
        for (u32 y = h.y; y < h.y + h.height; ++y) {
            bool ink = false;
            // The field is stored in the alpha channel, where 128 of 255 is the first value at or
            // above one half. One such pixel is enough for a row to count.
            for (u32 x = h.x; x < h.x + h.width; ++x) ink = ink || image->getPixel(x, y).getAlpha() >= 128;
            if (ink) ++inkRows;
        }
        image->drop();
        // One row of tolerance is left because the outline may cross a pixel row partway, while
        // the count is in whole rows.
        EXPECT_NEAR(font->getCapitalHeight(), static_cast<f32>(inkRows), 1.f);
        // The least readable scale is the factor at which a capital is just as tall as the fixed
        // pixel limit, so multiplying the two must give that limit back for any font.
        EXPECT_FLOAT_EQ(font->getLeastReadableScale() * font->getCapitalHeight(), FlexibleFont::leastReadablePixels);
    }
    // A description without padding or "H": the glyph's whole height, else 0.6 of the line.
    const IFontLoader::Font bare = parse("info size=32\ncommon lineHeight=40 base=30\n");
    EXPECT_EQ(bare.paddingTop, 0u);
    EXPECT_EQ(bare.paddingBottom, 0u);
    // The four numbers of a padding entry run up, right, down, left, so the top is the first and
    // the bottom the third. Uneven numbers are used because equal ones would hide a mix-up.
    const IFontLoader::Font uneven = parse("info padding=1,2,3,4\n");
    EXPECT_EQ(uneven.paddingTop, 1u);
    EXPECT_EQ(uneven.paddingBottom, 3u);
    // This font is an automatic object, so it is destroyed at the end of the test, before TearDown
    // drops the manager it refers to. With no H its height is 0.6 * 40 = 24; once an H of 20
    // exists that height is used, with no padding to take off.
    FlexibleFont synthetic(manager);
    synthetic.getFontDefintion().lineHeight = 40;
    EXPECT_FLOAT_EQ(synthetic.getCapitalHeight(), 24.f);
    synthetic.getFontDefintion().characters['H'].height = 20;
    EXPECT_FLOAT_EQ(synthetic.getCapitalHeight(), 20.f);
}

// A file that claims a size far beyond any description.
class HugeFile : public io::IReadFile {
public:
    // Counts the calls and delivers nothing, so a loader that tried to read would be noticed and
    // would not receive data.
    s32 read(void*, u32) override {
        ++reads;
        return 0;
    }
    bool seek(long, bool) override { return false; }
    // About a million million bytes, which needs a long of 64 bits. The size is merely claimed, so
    // the test allocates nothing for it.
    long getSize() const override { return 1L << 40; }
    long getPos() const override { return 0; }
    const io::path& getFileName() const override { return name; }
    int reads = 0;

private:
    io::path name = "huge.fnt";
};

TEST_F(FontLoadingNull, RefusesADescriptionTooLargeWithoutReadingIt) {
    // The loader is called directly because the manager opens files by name and could not be given
    // this object. It is a second loader, separate from the one registered in the fixture, and is
    // dropped at the end.
    BMFontLoader* loader = new BMFontLoader(manager);
    HugeFile* file = new HugeFile();
    EXPECT_EQ(loader->loadFont(file), nullptr);
    EXPECT_EQ(file->reads, 0);
    EXPECT_TRUE(log.contains("Font refused, description too large: huge.fnt"));
    EXPECT_EQ(loader->loadFont(nullptr), nullptr);
    file->drop();
    loader->drop();
}

// Texture coordinates need the real size of the page: the null driver's textures have none. The
// engine's software renderer keeps it (and, unlike OpenGL under Mesa, frees all it allocates).
class FontLoadingRenderer : public FontLoading {
protected:
    void SetUp() override {
        // The display is checked before a device is opened, because the software renderer shows
        // its result in a window. Skipping here keeps the test body from running with a null
        // device.
        if (!std::getenv("DISPLAY")) SKIP_OR_FAIL_IN_CI() << "needs an X display (run the suite under xvfb-run)";
        open(video::EDT_BURNINGSVIDEO);
        if (!device) SKIP_OR_FAIL_IN_CI() << "no software renderer";
    }
};

TEST_F(FontLoadingRenderer, TexCoordsComeFromTheLastPagesImageSize) {
    writePage("pages/page.png", 4, 2);
    FlexibleFont* font = load("test.fnt", kFont);
    ASSERT_NE(font, nullptr);
    const IFontLoader::FontCharacter& a = font->getFontDefintion().characters.at(65);
    // Glyph 65 starts at x = 1 and is 2 wide on a page 4 wide, so it spans 1 / 4 to 3 / 4. It
    // covers the upper of two rows, 0 to 1 / 2. These values also show that the loader applies no
    // inset.
    EXPECT_FLOAT_EQ(a.texCoords.UpperLeftCorner.X, 0.25f);
    EXPECT_FLOAT_EQ(a.texCoords.UpperLeftCorner.Y, 0.f);
    EXPECT_FLOAT_EQ(a.texCoords.LowerRightCorner.X, 0.75f);
    EXPECT_FLOAT_EQ(a.texCoords.LowerRightCorner.Y, 0.5f);

    // Two pages: the second decides the texture and the size every glyph is measured against.
    writePage("big.png", 16, 8);
    // The leading line feed ends the amount of the constant's last line. Both page lines have id
    // 0, so their order decides. A new file name is used because the manager already holds a font
    // for "test.fnt".
    FlexibleFont* twoPages = load("two.fnt", std::string(kFont) + "\npage id=0 file=\"big.png\"\n");
    ASSERT_NE(twoPages, nullptr);
    EXPECT_EQ(twoPages->getFontDefintion().texture->getOriginalSize(), core::dimension2d<u32>(16, 8));
    const IFontLoader::FontCharacter& b = twoPages->getFontDefintion().characters.at(65);
    // The same pixels are now measured on a page of 16 by 8, which gives 1 / 16, 3 / 16 and 1 / 8.
    // The first page's size would have given 0.25 again, as would the scaleW of 4 stated in the
    // description.
    EXPECT_FLOAT_EQ(b.texCoords.UpperLeftCorner.X, 1.f / 16.f);
    EXPECT_FLOAT_EQ(b.texCoords.LowerRightCorner.X, 3.f / 16.f);
    EXPECT_FLOAT_EQ(b.texCoords.LowerRightCorner.Y, 1.f / 8.f);
}

}  // namespace
