// Layout, measuring, hit testing and mesh filling of the distance-field font, on a small synthetic
// font and the engine's null device.
#include <CMeshBuffer.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <string>
#include <vector>

#include "gui/FlexibleFont.h"
#include "gui/FlexibleFontManager.h"

namespace flexiblefont_layout_test {

using namespace irr;

namespace {

using Buffer = scene::CMeshBuffer<video::S3DVertex>;

// The offsets lead from the pen to the top left corner of the quad, and xadvance moves the pen
// independently of the width. The texture rectangle is the same for all glyphs, so the tests can
// expect u from 0.25 to 0.75 and v from 0.5 to 1 for each of them.
IFontLoader::FontCharacter glyph(u32 width, u32 height, s32 xoffset, s32 yoffset, u32 xadvance) {
    IFontLoader::FontCharacter g;
    g.width = width;
    g.height = height;
    g.xoffset = xoffset;
    g.yoffset = yoffset;
    g.xadvance = xadvance;
    g.texCoords = core::rect<f32>(0.25f, 0.5f, 0.75f, 1.f);
    return g;
}

// lineHeight 40, base 32; space and A advance 10, B 11, i 13; (A, V) kerns by -2.
class SyntheticFont : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(device, nullptr);
        // The definition is filled by hand through this reference, so no font file takes part.
        IFontLoader::Font& d = font->getFontDefintion();
        d.lineHeight = 40;
        d.base = 32;
        // The space has no area but a yoffset of 30, so the place of its empty quad can still be
        // checked.
        d.characters[' '] = glyph(0, 0, 0, 30, 10);
        d.characters['A'] = glyph(8, 20, 0, 4, 10);
        d.characters['B'] = glyph(9, 20, 1, 4, 11);
        d.characters['V'] = glyph(8, 20, 0, 4, 10);
        d.characters['i'] = glyph(4, 20, 1, 4, 13);
        // The key holds the two characters in text order, the earlier one first.
        d.kerning[core::stringw(L"AV")] = -2;
    }
    void TearDown() override {
        // Released in the reverse order of creation, as the font was built on the manager and the
        // manager on the device.
        font->drop();
        manager->drop();
        device->drop();
    }

    // These initialisers run in the order of declaration and before SetUp. Each needs the one
    // above it, so reordering the members would pass on an uninitialised pointer.
    IrrlichtDevice* device = createDevice(video::EDT_NULL);
    FlexibleFontManager* manager = new FlexibleFontManager(device);
    FlexibleFont* font = new FlexibleFont(manager);
};

struct MeasureCase {
    const wchar_t* text;
    f32 scaleX, scaleY;
    u32 width, height;
};

TEST_F(SyntheticFont, MeasuresWidestPenAndLineCount) {
    // The width is the furthest the pen gets on a line, and the height is one lineHeight plus one
    // base per line feed. A and B on two lines give max(10, 11) = 11 and 40 + 32 = 72. The scale
    // applies to the result: AV is 10 - 2 + 10 = 18, which doubles to 36.
    const MeasureCase cases[] = {
        {L"", 1, 1, 0, 40},         {L"A", 1, 1, 10, 40},
        {L"A\nB", 1, 1, 11, 72},                                // lines advance by base, not lineHeight
        {L"A\n", 1, 1, 10, 72},                                 // a trailing line feed counts
        {L"AAA\rB", 1, 1, 30, 40},                              // carriage return: same line, widest pen kept
        {L"AV", 1, 1, 18, 40},                                  // kerned pair
        {L"VA", 1, 1, 20, 40},                                  // only in its own order
        {L"\tA", 1, 1, 50, 40},                                 // tab at 0 moves to 40
        {L"iii\tA", 1, 1, 50, 40},                              // tab at 39 moves to 40
        {L"AAAA\tA", 1, 1, 90, 40},                             // tab at a stop moves a full stop
        {L"A\t", 1, 1, 10, 40},                                 // tabs do not raise the width
        {L"\u20ACA", 1, 1, 20, 40},                             // a character the font lacks advances as a space
        {L"AV", 2, 1.5f, 36, 60},   {L"AV", 1.25f, 1, 23, 40},  // 22.5 rounds up
        {L"A", -1, 1, 0, 40},                                   // a negative scale does not wrap around
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "text of " << std::wcslen(c.text) << " characters, scale " << c.scaleX);
        // A tab size of 4 puts a stop at every fourth space advance, so 4 x 10 = 40 units apart.
        const core::dimension2d<u32> size = font->getDimensionWithTabs(c.text, 4, core::vector2df(c.scaleX, c.scaleY));
        EXPECT_EQ(size.Width, c.width);
        EXPECT_EQ(size.Height, c.height);
    }
    // Without tab stops (tab size below 1) a tab leaves the pen where it is.
    EXPECT_EQ(font->getDimensionWithTabs(L"A\tA", 0, core::vector2df(1, 1)).Width, 20u);
    EXPECT_EQ(font->getDimensionWithTabs(L"A\tA", -3, core::vector2df(1, 1)).Width, 20u);
    // getDimension uses the default tab size and scale.
    font->setDefaultTabSize(2);
    font->setDefaultScale(core::vector2df(2.f, 0.5f));
    // The tab moves the pen to 2 x 10 = 20 and A to 30, which scale 2 makes 60. The height is 40 x
    // 0.5 = 20.
    EXPECT_EQ(font->getDimension(L"\tA"), core::dimension2d<u32>(60, 20));
    // A null text measures like an empty one: no width, but still the height of one line.
    EXPECT_EQ(font->getDimension(nullptr), core::dimension2d<u32>(0, 20));
}

// The search for an edge starts at the second character. For AB at 5, B's edge at 11 is the first
// one beyond the point, which gives 0; at 15 there is none, which gives -1. A point left of the
// text therefore still gives 0, unless the text has a single character.
TEST_F(SyntheticFont, HitTestingGivesTheCharacterBeforeTheFirstEdgeRightOfThePoint) {
    // A starts at 0, B at 10 + its xoffset 1.
    const struct {
        const wchar_t* text;
        s32 pixel;
        f32 scale;
        s32 expected;
    } cases[] = {
        {L"AB", 5, 1, 0},   {L"AB", 15, 1, -1},  // the last character is never returned
        {L"AB", -3, 1, 0},  {L"A", -3, 1, -1},   {L"", 0, 1, -1},   {L"AB", 10, 2, 0},
        {L"AB", 21, 2, -1}, {L"A\tB", 30, 1, 1}, {L"AB", 5, 0, -1},
    };
    for (const auto& c : cases) {
        // Hit testing takes no scale argument and uses the default one, so it is set anew for each
        // case. At scale 0 the result is -1 for the same point that finds A at scale 1.
        font->setDefaultScale(core::vector2df(c.scale, c.scale));
        EXPECT_EQ(font->getCharacterFromPos(c.text, c.pixel), c.expected) << c.pixel << " at scale " << c.scale;
    }
}

TEST_F(SyntheticFont, KerningQueryScalesAndRounds) {
    // The current character comes first and the one before it second, the reverse of the text
    // order, so this asks for the pair AV.
    EXPECT_EQ(font->getKerningWidth(L"V", L"A"), -2);
    EXPECT_EQ(font->getKerningWidth(L"A", L"V"), 0);
    EXPECT_EQ(font->getKerningWidth(nullptr, L"A"), 0);
    EXPECT_EQ(font->getKerningWidth(L"V", nullptr), 0);
    font->setDefaultScale(core::vector2df(2.f, 2.f));
    EXPECT_EQ(font->getKerningWidth(L"V", L"A"), -4);
    font->setDefaultScale(core::vector2df(0.5f, 0.5f));
    EXPECT_EQ(font->getKerningWidth(L"V", L"A"), -1);
}

TEST_F(SyntheticFont, FillsOneSlantedQuadPerGlyph) {
    Buffer buffer;
    video::ITexture* page = device->getVideoDriver()->addTexture(core::dimension2d<u32>(4, 4), "page");
    ASSERT_NE(page, nullptr);
    font->getFontDefintion().texture = page;
    // The slant of 0.25 is a fraction of the glyph's height: 0.25 x 20 moves the top edge by 5
    // units, while the bottom edge stays in place.
    font->fillMeshBuffer(buffer, L"A\nB", 4, false, video::SColor(0xFF112233), 0.25f, nullptr,
                         video::EMT_TRANSPARENT_ALPHA_CHANNEL, false, true);
    ASSERT_EQ(buffer.getVertexCount(), 8u);
    // Each glyph takes four vertices and six indices; the line feed takes none.
    ASSERT_EQ(buffer.getIndexCount(), 12u);
    // A at (0, 4), 8 x 20: the top edge leans 5 units right. B on the second line at (1, 36).
    const f32 expected[8][4] = {{5, 4, 0.25f, 0.5f},  {0, 24, 0.25f, 1.f}, {13, 4, 0.75f, 0.5f},  {8, 24, 0.75f, 1.f},
                                {6, 36, 0.25f, 0.5f}, {1, 56, 0.25f, 1.f}, {15, 36, 0.75f, 0.5f}, {10, 56, 0.75f, 1.f}};
    // The vertices of a quad run top left, bottom left, top right, bottom right. B's quad starts
    // at y = 32 + 4 = 36, because the second line lies one base lower.
    for (u32 i = 0; i < 8; ++i) {
        const video::S3DVertex& v = buffer.Vertices[i];
        EXPECT_FLOAT_EQ(v.Pos.X, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v.Pos.Y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v.Pos.Z, 1.f);
        EXPECT_FLOAT_EQ(v.TCoords.X, expected[i][2]);
        EXPECT_FLOAT_EQ(v.TCoords.Y, expected[i][3]);
        EXPECT_EQ(v.Color, video::SColor(0xFF112233));
        EXPECT_EQ(v.Normal, core::vector3df(0, 0, -1));
    }
    // The two triangles of a quad share the edge between its vertices 1 and 2. The second glyph
    // repeats the pattern with 4 added.
    const u16 indices[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    for (u32 i = 0; i < 12; ++i) EXPECT_EQ(buffer.Indices[i], indices[i]);

    const video::SMaterial& m = buffer.Material;
    EXPECT_EQ(m.MaterialType, video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    EXPECT_EQ(m.getTexture(0), page);
    EXPECT_FALSE(m.Lighting);
    EXPECT_FALSE(m.ZWriteEnable);
    EXPECT_EQ(m.ZBuffer, video::ECFN_NEVER);
    EXPECT_FALSE(m.BackfaceCulling);
    for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES; ++i) {
        EXPECT_FALSE(m.TextureLayer[i].BilinearFilter);
        EXPECT_EQ(m.TextureLayer[i].AnisotropicFilter, 0);  // text faces the viewer
        EXPECT_EQ(m.TextureLayer[i].TextureWrapU, video::ETC_CLAMP);
        EXPECT_EQ(m.TextureLayer[i].TextureWrapV, video::ETC_CLAMP);
    }
    // This is the extent of the vertices, x from 0 to 15 and y from 4 to 56. It differs from the
    // measured size of the same text, 11 x 72, which follows the pen and the line heights.
    EXPECT_EQ(get2DDimensionFromMeshBuffer(buffer), core::dimension2d<u32>(15, 52));
}

TEST_F(SyntheticFont, MatrixMovesTheQuadsAndMissingGlyphsDrawAsSpaces) {
    Buffer buffer;
    core::matrix4 shift;
    shift.setTranslation(core::vector3df(100.f, 50.f, 0.f));
    // The unknown character takes the space glyph's (empty) quad and advance.
    font->fillMeshBuffer(buffer, L"\u20ACA", 4, false, video::SColor(0xFFFFFFFF), 0.f, &shift, video::EMT_SOLID, true,
                         false);
    // The missing character still produces a quad, so a text without control characters has four
    // vertices per character.
    ASSERT_EQ(buffer.getVertexCount(), 8u);
    EXPECT_EQ(buffer.Vertices[0].Pos, core::vector3df(100, 80, 1));
    // The first and last corner of the empty quad coincide at the shifted place of the space: x =
    // 0 + 100, y = 30 + 50.
    EXPECT_EQ(buffer.Vertices[3].Pos, core::vector3df(100, 80, 1));
    EXPECT_EQ(buffer.Vertices[4].Pos, core::vector3df(110, 54, 1));
    EXPECT_EQ(buffer.Vertices[7].Pos, core::vector3df(118, 74, 1));
    EXPECT_TRUE(buffer.Material.TextureLayer[0].BilinearFilter);
}

TEST_F(SyntheticFont, CentredLinesMoveByHalfTheirShortfall) {
    const struct {
        const wchar_t* text;
        u32 secondLineVertex;
        f32 shift;
    } cases[] = {
        {L"AAAA\nAA", 16, 10.f},  // 40 against 20
        {L"AAAA\nAAA", 16, 5.f},  // 40 against 30
        {L"AB\nAA", 8, 0.f},      // 21 against 20: one unit is not moved
    };
    for (const auto& c : cases) {
        // The two fills differ only in the centring flag, so subtracting their positions leaves
        // just the shift.
        Buffer plain, centred;
        font->fillMeshBuffer(plain, c.text, 4, false, 0xFFFFFFFF, 0.f, nullptr, video::EMT_SOLID, true, false);
        font->fillMeshBuffer(centred, c.text, 4, true, 0xFFFFFFFF, 0.f, nullptr, video::EMT_SOLID, true, false);
        ASSERT_EQ(plain.getVertexCount(), centred.getVertexCount());
        for (u32 i = 0; i < plain.getVertexCount(); ++i) {
            // The first line is the widest one in each case and stays in place. The shift is half
            // the difference in whole units: (40 - 20) / 2 = 10, but (21 - 20) / 2 = 0. With four
            // vertices per letter, the second line starts at vertex 16 after AAAA.
            const f32 expected = i < c.secondLineVertex ? 0.f : c.shift;
            EXPECT_FLOAT_EQ(centred.Vertices[i].Pos.X - plain.Vertices[i].Pos.X, expected) << i;
        }
    }
}

TEST_F(SyntheticFont, TextTooLongForTheBufferIsReplacedByAMessage) {
    // 200 letters need 200 x 4 = 800 vertices, and 16-bit indices reach 65,536 of them.
    const std::wstring text(200, L'A');
    const struct {
        u32 already;
        u32 added;
        bool message;
    } cases[] = {
        {65536 - 800, 800, false},  // exactly full
        {65000, 116, false},        // the 29-character message instead
        {65536 - 116, 116, false},  // the message still fits exactly
        {65500, 0, true},           // not even the message: nothing added
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.already);
        Buffer buffer;
        // Only the number of vertices already present matters for the limit, so they are left
        // without meaningful content.
        buffer.Vertices.set_used(c.already);
        testing::internal::CaptureStderr();
        font->fillMeshBuffer(buffer, text.c_str(), 4, false, 0xFFFFFFFF, 0.f, nullptr, video::EMT_SOLID, true, false);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(buffer.getVertexCount(), c.already + c.added);
        // The index array starts out empty, unlike the vertices, and holds six entries per added
        // quad: 116 / 4 * 6 = 174.
        EXPECT_EQ(buffer.getIndexCount(), c.added / 4 * 6);
        EXPECT_EQ(err, c.message ? "Meshbuffer full: Cannot even fill error message.\n" : "");
        if (c.added > 0) {
            // Every index still reaches its vertex through 16 bits.
            EXPECT_EQ(buffer.Indices[buffer.getIndexCount() - 1], c.already + c.added - 1);
            // The array has to end at exactly the size it needs. Growing it step by step while
            // adding vertices could leave spare capacity.
            EXPECT_EQ(buffer.Vertices.allocated_size(), c.already + c.added);
        }
    }
    // The message's quads are what the message measures.
    Buffer replaced, message;
    // From 65,000 on, 800 vertices no longer fit but 116 do. The second buffer receives the
    // message as ordinary text. Most of its letters are missing from this font, yet each takes a
    // quad as a space, which gives 29 x 4 = 116.
    replaced.Vertices.set_used(65000);
    message.Vertices.set_used(65000);
    font->fillMeshBuffer(replaced, text.c_str(), 4, false, 0xFFFFFFFF, 0.f, nullptr, video::EMT_SOLID, true, false);
    font->fillMeshBuffer(message, L"Text too long for meshbuffer.", 4, false, 0xFFFFFFFF, 0.f, nullptr,
                         video::EMT_SOLID, true, false);
    for (u32 i = 65000; i < message.getVertexCount(); ++i) EXPECT_EQ(replaced.Vertices[i].Pos, message.Vertices[i].Pos);
}

TEST_F(SyntheticFont, OptimalScaleKeepsOneUnitOfMargin) {
    IFontLoader::Font& d = font->getFontDefintion();
    d.lineHeight = 19;
    d.characters['W'] = glyph(90, 19, 0, 0, 99);
    // The margin is added to the measured size before dividing: 200 / (99 + 1) = 2 across and 40 /
    // (19 + 1) = 2 down.
    EXPECT_FLOAT_EQ(font->calculateOptimalScale(L"W", core::dimension2d<u32>(200, 40), 4), 2.f);
    // The width would now allow 400 / 100 = 4, but the smaller of the two ratios wins, so the
    // height keeps it at 2.
    EXPECT_FLOAT_EQ(font->calculateOptimalScale(L"W", core::dimension2d<u32>(400, 40), 4), 2.f);
    // An empty text is 0 wide, and the margin keeps the division defined: 10 / 1 = 10, so the
    // height decides again.
    EXPECT_FLOAT_EQ(font->calculateOptimalScale(L"", core::dimension2d<u32>(10, 40), 4), 2.f);
    // A negative tab size takes the default one: 2 space widths here.
    font->setDefaultTabSize(2);
    // The tab takes 20 units and A takes 10, so the width gives 93 / (30 + 1) = 3, well below the
    // 1000 / 20 = 50 of the height.
    EXPECT_FLOAT_EQ(font->calculateOptimalScale(L"\tA", core::dimension2d<u32>(93, 1000), -1), 3.f);
    // Measuring is at scale 1 whatever the default scale.
    font->setDefaultScale(core::vector2df(5.f, 5.f));
    EXPECT_FLOAT_EQ(font->calculateOptimalScale(L"W", core::dimension2d<u32>(200, 40), 4), 2.f);
}

TEST_F(SyntheticFont, DrawingOnTheNullDriverFillsTheBufferAndKeepsTheScale) {
    font->setDefaultScale(core::vector2df(1.5f, 1.5f));
    font->draw(L"AB", core::rect<s32>(0, 0, 100, 40), 0xFFFFFFFF, true, true, nullptr);
    EXPECT_EQ(font->getMeshBuffer().getVertexCount(), 8u);
    font->draw(L"A", core::rect<s32>(0, 0, 100, 40), 0xFFFFFFFF);
    EXPECT_EQ(font->getMeshBuffer().getVertexCount(), 4u);  // refilled, not appended
    font->drawWithOptimalScale(L"AB", 0xFFFFFFFF, core::rect<s32>(0, 0, 100, 40), nullptr, false);
    // The right side of this rectangle lies left of its left side, so its width is negative. The
    // call has to get through that and still leave the default scale as it was.
    font->drawWithOptimalScale(L"AB", 0xFFFFFFFF, core::rect<s32>(50, 0, 0, 40), nullptr, true);
    EXPECT_EQ(font->getDefaultScale(), core::vector2df(1.5f, 1.5f));
}

TEST(FlexibleFontEmpty, AFontWithoutGlyphsMeasuresAndDrawsNothing) {
    IrrlichtDevice* device = createDevice(video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    FlexibleFontManager* manager = new FlexibleFontManager(device);
    FlexibleFont* font = new FlexibleFont(manager);
    EXPECT_EQ(font->getType(), gui::EGFT_CUSTOM);
    // Without even a space glyph nothing can stand in for a missing character, so the pen does not
    // move. The height is 0 despite the line feed, as an unfilled definition adds no line height.
    EXPECT_EQ(font->getDimension(L"a\tb\nc"), core::dimension2d<u32>(0, 0));
    EXPECT_EQ(font->getCharacterFromPos(L"a\tb", 3), -1);
    Buffer buffer;
    font->fillMeshBuffer(buffer, L"a\tb", 0, true, 0xFFFFFFFF, 0.f, nullptr, video::EMT_SOLID, true, true);
    EXPECT_EQ(buffer.getVertexCount(), 0u);
    // The text measures 0 x 0, and the margin again prevents a division by zero: 10 / (0 + 1) =
    // 10.
    EXPECT_EQ(font->calculateOptimalScale(L"abc", core::dimension2d<u32>(10, 10), 4), 10.f);
    font->draw(L"abc", core::rect<s32>(0, 0, 10, 10), 0xFFFFFFFF);
    font->drop();
    manager->drop();
    device->drop();
}

}  // namespace

}  // namespace flexiblefont_layout_test
