// The steps the image gauges share: the gauge square and its viewport, the centred and
// full-square placements, the frame by skin mode, value texts and the settings form.
#include <IVideoDriver.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "panels/GaugeDrawing.h"
#include "GaugeProgram.h"
#include "common/IniFile.h"
#include "gui/Skin.h"

using irr::core::rect;

namespace {

// Checks the shared gauge helpers mostly by what they hand to recorders instead of by pixels. One
// GaugeProgram serves the whole suite, and each test takes its context and driver from it. Image
// draws made while a DrawRecording is in scope end up in its draws, while texts and flags go to
// vectors that a test hooks up through gauge::textRecorder and gauge::flagRecorder. Those two
// pointers outlive a test, so they are cleared before the local vector behind them goes. The skin
// mode is shared as well and is put back after each test.
struct GaugeDrawingTest : ::testing::Test {
    static GaugeProgram* program;
    static void SetUpTestSuite() { program = new GaugeProgram({"media/gauge_back_alpha.png"}); }
    static void TearDownTestSuite() {
        delete program;
        program = nullptr;
    }
    // The frame test ends its loop in MODERN_DARK, and the skin belongs to the shared context.
    // Without this reset the result of a later test would depend on the order in which the tests
    // run.
    void TearDown() override { context->skin->setMode(Skin::DARK); }
    Context* context = program->context;
    irr::video::IVideoDriver* driver = context->getIrrlichtDevice()->getVideoDriver();
};
GaugeProgram* GaugeDrawingTest::program = nullptr;

}  // namespace

// The largest centred square replaces the caller's rectangle; the viewport follows it and goes
// back to the whole screen afterwards.
TEST_F(GaugeDrawingTest, SquareCentredInWideAndTallRectangles) {
    struct Case {
        const char* name;
        rect<int> panel;
        rect<int> square;
    };
    // The shorter side gives the square and the spare length is halved. Wide: 800 by 400 leaves
    // 400 spare, so x runs from 100 + 200 = 300 to 700. In the last case 301 - 100 = 201 halves to
    // 100 in whole pixels; taking 100 off both ends leaves 100 to 201, a width of 101.
    const Case cases[] = {
        {"wide: centred left to right", rect<int>(100, 50, 900, 450), rect<int>(300, 50, 700, 450)},
        {"tall: centred top to bottom", rect<int>(20, 30, 220, 630), rect<int>(20, 230, 220, 430)},
        {"square stays", rect<int>(0, 0, 610, 610), rect<int>(0, 0, 610, 610)},
        {"parities differ: one pixel wider than high", rect<int>(0, 0, 301, 100), rect<int>(100, 0, 201, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // beginSquare overwrites the rectangle it is given, so it works on a copy and the table
        // stays constant.
        rect<int> r = c.panel;
        gauge::beginSquare(driver, r);
        EXPECT_EQ(r, c.square);
        gauge::endSquare(driver);
        EXPECT_EQ(driver->getViewPort(), rect<int>(0, 0, 1280, 720));
    }
}

TEST_F(GaugeDrawingTest, CentredAndFullSquarePlacements) {
    // pos is the expected centre within the square and size the expected edge length, both before
    // the offset is added. For side 99 the centre is 99 / 2 = 49 and the size 99 * 512 / 610 =
    // 83.09, cut to 83.
    struct Case {
        int side;
        float fraction;
        float offsetX, offsetY;
        float pos, size;
    };
    // 512 of 610 pixels; odd sides truncate the centre and the size.
    const Case cases[] = {{610, gauge::dialFraction, 0, 0, 305, 512},
                          {611, gauge::dialFraction, 0, 0, 305, 512},
                          {1000, gauge::dialFraction, 0, 0, 500, 839},
                          {99, gauge::dialFraction, 0, 0, 49, 83},
                          {400, 1.f, 0, 0, 200, 400},
                          {400, 0.5f, 3, -7, 200, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        DrawRecording rec;
        // The corner at (10, 20) must not show up in the recorded positions: they count from the
        // square's own corner, which is where beginSquare puts the viewport.
        const rect<int> square(10, 20, 10 + c.side, 20 + c.side);
        irr::video::ITexture* texture = program->image("media/gauge_back_alpha.png");
        gauge::drawCentred(context->getDrawer(), texture, square, 12.5f, c.fraction,
                           irr::core::vector2d<float>(c.offsetX, c.offsetY));
        gauge::drawFullSquare(context->getDrawer(), nullptr, square);
        ASSERT_EQ(rec.draws.size(), 2u);
        const Drawer2DCall& d = rec.draws[0];
        EXPECT_EQ(d.texture, texture);
        // The offset is added to the truncated centre, so side 400 with offset (3, -7) gives 203
        // and 193.
        EXPECT_FLOAT_EQ(d.pos.X, c.pos + c.offsetX);
        EXPECT_FLOAT_EQ(d.pos.Y, c.pos + c.offsetY);
        EXPECT_FLOAT_EQ(d.size.Width, c.size);
        EXPECT_FLOAT_EQ(d.size.Height, c.size);
        EXPECT_FLOAT_EQ(d.rotation, 12.5f);
        // A pivot of one half in both directions makes the picture turn about its own middle. The
        // full-square draw below uses pivot 0 at position 0 instead, so it is placed by its
        // corner.
        EXPECT_FLOAT_EQ(d.pivot.X, 0.5f);
        EXPECT_FLOAT_EQ(d.pivot.Y, 0.5f);
        // A missing picture is still recorded (and not drawn).
        const Drawer2DCall& f = rec.draws[1];
        EXPECT_EQ(f.texture, nullptr);
        EXPECT_FLOAT_EQ(f.pos.X, 0.f);
        EXPECT_FLOAT_EQ(f.pos.Y, 0.f);
        EXPECT_FLOAT_EQ(f.size.Width, static_cast<float>(c.side));
        EXPECT_FLOAT_EQ(f.size.Height, static_cast<float>(c.side));
        EXPECT_FLOAT_EQ(f.rotation, 0.f);
        EXPECT_FLOAT_EQ(f.pivot.X, 0.f);
    }
}

TEST_F(GaugeDrawingTest, FrameLeftOutOnlyInModernDark) {
    irr::video::ITexture* frame = program->image("media/gauge_back_alpha.png");
    // Makes sure that the texture comparison below is about a real picture and not about two
    // nulls.
    ASSERT_NE(frame, nullptr);
    for (Skin::Mode mode : {Skin::DARK, Skin::LIGHT, Skin::MODERN_DARK}) {
        SCOPED_TRACE(mode);
        context->skin->setMode(mode);
        DrawRecording rec;
        gauge::drawFrame(context, frame, rect<int>(0, 0, 300, 300));
        if (mode == Skin::MODERN_DARK) {
            EXPECT_TRUE(rec.draws.empty());
        } else {
            ASSERT_EQ(rec.draws.size(), 1u);
            EXPECT_EQ(rec.draws[0].texture, frame);
            EXPECT_FLOAT_EQ(rec.draws[0].size.Width, 300.f);
        }
    }
}

// Callers get a null texture for a missing file, not a failure. The second check rules out a
// loader that returns null for everything.
TEST_F(GaugeDrawingTest, MissingImageLoadsAsNull) {
    EXPECT_EQ(program->image("media/no_such_gauge_image.png"), nullptr);
    EXPECT_NE(program->image("media/gauge_back_alpha.png"), nullptr);
}

TEST(GaugeValueText, OneDecimalFixedNeverNegativeZero) {
    struct Case {
        double value;
        const wchar_t* text;
    };
    // The sign is decided after rounding: -0.04 rounds to zero and loses its minus, while -0.5
    // keeps it. Large numbers get no digit grouping, and values that are not finite become dashes.
    const Case cases[] = {{1.0, L"1.0"},          {-0.5, L"-0.5"},
                          {12.34, L"12.3"},       {-0.04, L"0.0"},
                          {-0.0, L"0.0"},         {0.06, L"0.1"},
                          {-12.26, L"-12.3"},     {1234567.0, L"1234567.0"},
                          {std::nan(""), L"---"}, {std::numeric_limits<double>::infinity(), L"---"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(gauge::formatValue(c.value), c.text);
    }
}

TEST_F(GaugeDrawingTest, CentredTextRecordedAlsoWithoutFont) {
    std::vector<gauge::TextDraw> texts;
    gauge::textRecorder = &texts;
    gauge::drawCentredText(static_cast<FlexibleFont*>(nullptr), L"1013", rect<int>(5, 6, 25, 16));
    gauge::drawCentredText(gauge::defaultFont(context), L"3.0", rect<int>(0, 0, 40, 10),
                           irr::video::SColor(0xFF00FF00));
    // Unhooked before the first ASSERT, which leaves the function at once when it fails and would
    // leave the recorder pointing at a destroyed vector.
    gauge::textRecorder = nullptr;
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, L"1013");
    EXPECT_EQ(texts[0].rect, rect<int>(5, 6, 25, 16));
    // The first call passes no colour, so this is the default, opaque white.
    EXPECT_EQ(texts[0].colour, irr::video::SColor(0xFFFFFFFF));
    EXPECT_EQ(texts[1].colour, irr::video::SColor(0xFF00FF00));
    EXPECT_NE(gauge::defaultFont(context), nullptr);
}

// The form writes its fields into the section only when confirmed; the caller's arrays stay its
// own (the form works on copies, so stack arrays are fine).
TEST_F(GaugeDrawingTest, SettingsFormConfirmedOrCancelled) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        SensorRig rig(context);
        // The answer has to be arranged before runSettingsForm is called, because that call
        // returns only with the form's result.
        answerSettingsForm(context, rig, ok);
        IniFile ini;
        // A key the form does not know. It must survive in the same section whether the form is
        // confirmed or cancelled.
        ini.set("P7", "Other", "kept");
        std::string keys[] = {"DrawText?", "Factor"};
        std::string labels[] = {"Draw turnrate text", "Factor"};
        std::string defaults[] = {"1", "2.5"};
        CommonIniEditor::ValueType types[] = {CommonIniEditor::BOOLEAN, CommonIniEditor::DOUBLE};
        // The section holds neither key yet, so the form starts from the defaults, and confirming
        // it unchanged writes exactly those.
        EXPECT_EQ(gauge::runSettingsForm(context, &ini, "P7", 2, keys, labels, defaults, types), ok);
        EXPECT_EQ(ini.get("P7", "DrawText?"), ok ? "1" : "");
        EXPECT_EQ(ini.get("P7", "Factor"), ok ? "2.5" : "");
        EXPECT_EQ(ini.get("P7", "Other"), "kept");
        EXPECT_EQ(keys[0], "DrawText?");
        EXPECT_EQ(defaults[1], "2.5");
    }
}

// A round gauge's flag spans the square inscribed in its dial: the cross ends on the dial's rim,
// not on the bezel.
TEST_F(GaugeDrawingTest, FlagOfARoundGaugeSpansTheSquareInsideItsDial) {
    for (const rect<int>& square : {rect<int>(0, 0, 610, 610), rect<int>(300, 50, 700, 450), rect<int>(5, 7, 106, 108)}) {
        SCOPED_TRACE(square.getWidth());
        const rect<int> area = gauge::dialFlagArea(square);
        const double dialRadius = gauge::dialFraction * square.getWidth() / 2.0;
        EXPECT_EQ(area.getWidth(), area.getHeight());
        EXPECT_NEAR(area.getCenter().X, square.UpperLeftCorner.X + square.getWidth() / 2, 1);
        EXPECT_NEAR(area.getCenter().Y, square.UpperLeftCorner.Y + square.getHeight() / 2, 1);
        // Half the diagonal of a square with side s is s * sqrt(0.5). For a 610 pixel gauge the
        // dial radius is about 256, so the inscribed square is about 362 wide.
        const double halfDiagonal = area.getWidth() * std::sqrt(0.5);
        EXPECT_LE(halfDiagonal, dialRadius);
        // The slack of two pixels covers rounding to whole pixels. Without this lower bound an
        // empty or tiny area would pass too.
        EXPECT_GE(halfDiagonal, dialRadius - 2);
    }
    std::vector<gauge::FlagDraw> flags;
    gauge::flagRecorder = &flags;
    gauge::drawFailureFlag(context, rect<int>(10, 10, 110, 110), L"ALT");
    // A rectangle without any extent is still recorded, hence the two entries expected below.
    gauge::drawFailureFlag(context, rect<int>(10, 10, 10, 10), L"G");  // nothing to cross: no harm
    gauge::flagRecorder = nullptr;
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_EQ(flags[0].label, L"ALT");
    EXPECT_EQ(flags[0].area, rect<int>(10, 10, 110, 110));
    EXPECT_EQ(driver->getViewPort(), rect<int>(0, 0, 1280, 720));
}
