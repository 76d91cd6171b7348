// The text and bar panels: the text and colour for pushed single values, the bar layout for
// pushed lists (labels, bars, fills, warning levels, fills from outside out of range), the
// factories' settings and the bar preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <limits>
#include <string>
#include <vector>

#include "CockpitFolder.h"
#include "GLTestWindow.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "app/AppContext.h"
#include "common/IniFile.h"
#include "core/StandardConfig.h"
#include "gui/FlexibleFont.h"
#include "panels/PanelManager.h"
#include "panels/TextBarPanels.h"
#include "sensors/RPCSensorAPI.h"

namespace text_bar_panel_test {

using irr::core::rect;
using irr::video::SColor;

RPCSensorAPI::ValueWithFill filled(float fill, const std::string& text, int level) {
    RPCSensorAPI::ValueWithFill v;
    v.fill = fill;
    v.value = text;
    v.warningLevel = level;
    return v;
}

TEST(TextBarPanels, LevelColoursTheWholeTextAndTheValueFollowsTheLabel) {
    RPCSensorAPI::GenericValues values;
    values.singleValues["volt"] = {"12.6 V", 0};
    const struct {
        int level;
        SColor colour;
    } cases[] = {{0, SColor(0xFFFFFFFF)}, {1, SColor(0xFFFFFF00)}, {2, SColor(0xFFFF0000)}, {-3, SColor(0xFFFF0000)},
                 {7, SColor(0xFFFF0000)}};
    std::wstring text;
    SColor colour;
    for (const auto& c : cases) {
        values.singleValues["volt"].warningLevel = c.level;
        TextPanel::composeText(L"Bus:", "volt", &values, text, colour);
        EXPECT_EQ(text, L"Bus:12.6 V");
        EXPECT_EQ(colour, c.colour) << c.level;
    }
    // A missing key, an empty key that is not there, no values at all: the label alone in white.
    for (const std::string key : {"amp", ""}) {
        TextPanel::composeText(L"Bus: ", key, &values, text, colour);
        EXPECT_EQ(text, L"Bus: ");
        EXPECT_EQ(colour, SColor(0xFFFFFFFF));
    }
    values.singleValues[""] = {"\xc2\xb0" "C", 1};
    TextPanel::composeText(L"T ", "", &values, text, colour);
    EXPECT_EQ(text, L"T \u00b0C");
    TextPanel::composeText(L"Bus", "volt", nullptr, text, colour);
    EXPECT_EQ(text, L"Bus");
}

TEST(TextBarPanels, FactoryTakesLabelAndKey) {
    TextPanelFactory factory(nullptr);
    IniFile ini;
    ini.setFromString("[P1]\nlabel = Batt\xc3\xa9ry:\nkey = bat\n");
    factory.loadSetupFromIni(&ini, "P1");
    EXPECT_EQ(factory.getLabel(), "Batt\xc3\xa9ry:");
    EXPECT_EQ(factory.getKey(), "bat");
    factory.loadSetupFromIni(&ini, "missing");
    EXPECT_EQ(factory.getLabel(), "");
    EXPECT_EQ(factory.getKey(), "");
}

// Labels of the setting: an empty piece between two commas stays, a trailing comma adds none.
TEST(TextBarPanels, LabelSettingSplitsAtCommas) {
    BarPanelFactory factory(nullptr);
    IniFile ini;
    const struct {
        const char* setting;
        std::vector<std::wstring> labels;
    } cases[] = {{"A,,B", {L"A", L"", L"B"}}, {"A,B,", {L"A", L"B"}}, {"", {}}, {" x , y", {L" x ", L" y"}}};
    for (const auto& c : cases) {
        ini.set("P", "label", c.setting);
        factory.loadSetupFromIni(&ini, "P");
        EXPECT_EQ(factory.getLabels(), c.labels) << c.setting;
    }
}

// A 400 x 200 panel at (100, 50), text 20 px high: margin 4.
TEST(TextBarPanels, ThreeValuesOverTwoLabels) {
    RPCSensorAPI::GenericValues values;
    values.multiValues["cells"] = {filled(0.5f, "50%", 0), filled(1.0f, "full", 1), filled(0.0f, "0", 5)};
    BarLayout layout;
    BarPanelFactory::calcLayout(rect<int>(100, 50, 500, 250), 20, {L"L1", L"L2"}, "cells", &values, layout);
    // Two label cells of (400 - 12) / 2 = 194 px at the foot.
    ASSERT_EQ(layout.labels.size(), 2u);
    EXPECT_EQ(layout.labels[0].box, rect<int>(104, 226, 298, 246));
    EXPECT_EQ(layout.labels[1].box, rect<int>(302, 226, 496, 246));
    // Bottom 250 - 24 = 226; bars (400 - 16) / 3 = 128 wide; space 226 - 50 - 8 = 168 high.
    ASSERT_EQ(layout.bars.size(), 3u);
    EXPECT_EQ(layout.bars[0].box, rect<int>(104, 54 + 84, 232, 222));  // the lower half
    EXPECT_EQ(layout.bars[1].box, rect<int>(236, 54, 364, 222));
    EXPECT_EQ(layout.bars[2].box, rect<int>(368, 222, 496, 222));  // no height
    EXPECT_EQ(layout.bars[0].colour, SColor(0xFF3B7B56));
    EXPECT_EQ(layout.bars[1].colour, SColor(0xFFDCB652));
    EXPECT_EQ(layout.bars[2].colour, SColor(0xFFCC3B54));
    ASSERT_EQ(layout.values.size(), 3u);
    EXPECT_EQ(layout.values[1].text, L"full");
    EXPECT_EQ(layout.values[1].box, rect<int>(236, 198, 364, 218));
}

// Fills from outside never leave the bar's space: not a number and below 0 draw nothing, above 1
// and infinity a full bar.
TEST(TextBarPanels, FillsOutOfRangeAreClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        float fill;
        int top;
    } cases[] = {{nan, 222}, {inf, 54}, {-inf, 222}, {1e30f, 54}, {-5.f, 222}, {2.f, 54}, {0.25f, 180}};
    for (const auto& c : cases) {
        RPCSensorAPI::GenericValues values;
        values.multiValues["k"] = {filled(c.fill, "v", 0)};
        BarLayout layout;
        BarPanelFactory::calcLayout(rect<int>(100, 50, 500, 250), 20, {L"x"}, "k", &values, layout);
        ASSERT_EQ(layout.bars.size(), 1u) << c.fill;
        EXPECT_EQ(layout.bars[0].box.UpperLeftCorner.Y, c.top) << c.fill;
        EXPECT_EQ(layout.bars[0].box.LowerRightCorner.Y, 222) << c.fill;
    }
}

TEST(TextBarPanels, TooLowForBarsOrTooManyForThePanel) {
    RPCSensorAPI::GenericValues values;
    values.multiValues["k"] = {filled(1.f, "a", 0)};
    BarLayout layout;
    // 40 px high: after the label row (24 px) the bars would need 28.
    BarPanelFactory::calcLayout(rect<int>(0, 0, 400, 40), 20, {L"a"}, "k", &values, layout);
    EXPECT_EQ(layout.labels.size(), 1u);
    EXPECT_TRUE(layout.bars.empty());
    // Without labels the bars have the room.
    BarPanelFactory::calcLayout(rect<int>(0, 0, 400, 40), 20, {}, "k", &values, layout);
    EXPECT_EQ(layout.bars.size(), 1u);
    // 150 values on 200 px (margin 2): the margins alone are wider than the panel; no bar
    // narrower than a pixel is drawn.
    values.multiValues["k"].assign(150, filled(0.5f, "v", 0));
    BarPanelFactory::calcLayout(rect<int>(0, 0, 200, 100), 10, {}, "k", &values, layout);
    EXPECT_TRUE(layout.bars.empty());
    EXPECT_TRUE(layout.values.empty());
    // A missing key: the labels alone.
    BarPanelFactory::calcLayout(rect<int>(0, 0, 400, 200), 20, {L"a", L"b"}, "other", &values, layout);
    EXPECT_EQ(layout.labels.size(), 2u);
    EXPECT_TRUE(layout.bars.empty());
}

// The settings forms' field definitions: both panels keep their label(s) and key under these
// names with empty defaults.
TEST(TextBarPanels, SettingsFormsAsTheLayoutFilesHoldThem) {
    EXPECT_STREQ(TextPanelFactory::setupSpec, L"label,Label:,,STRING;key,Key for value in rpc structure:,,STRING;");
    EXPECT_STREQ(BarPanelFactory::setupSpec,
                 L"label,Comma separated labels:,,STRING;key,Key for values in rpc structure:,,STRING;");
}

// The previews in the panel editor, drawn with the program's font: a bar panel with two labels
// shows two full green bars reading "100%", a text panel its label followed by "VALUE" in quotes.
class TextBarPreview : public ::testing::Test {
protected:
    static constexpr int W = 640, H = 480;
    void SetUp() override {
        window = std::make_unique<GLTestWindow>(irr::core::dimension2d<irr::u32>(W, H));
        if (!window->ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        window->device()->getLogger()->setLogLevel(irr::ELL_ERROR);
        seedCockpitFolder(app, "", testpaths::sourceDir());
        pointUserDataIntoFolder(app);
        context = std::make_unique<AppContext>(window->device(), (app / "cockpit").c_str(), false);
        IniFile standard, layout;
        standard.setFromString(standardConfigINI);
        for (const auto& key : standard.getSection("")) layout.set("", key.first, key.second);
        layout.set("", "PanelCount", "0");
        context->panelManager->loadPanelSettingsFromIni(&layout, nullptr, false, true);
        ASSERT_NE(context->panelManager->getFlexibleFont(), nullptr);
    }
    void TearDown() override {
        context.reset();
        window.reset();
    }
    template <class Draw>
    std::vector<irr::u32> frame(Draw draw) {
        irr::video::IVideoDriver* driver = window->driver();
        driver->beginScene(true, true, SColor(0xFF000000));
        draw();
        std::vector<irr::u32> pixels = window->backBuffer();
        driver->endScene();
        return pixels;
    }
    SColor at(const std::vector<irr::u32>& pixels, int x, int y) const { return SColor(pixels[size_t(y * W + x)]); }
    // The text's ink: white blended over its background at least halfway (the glyphs' soft edges
    // blend by their coverage).
    static bool whiteOver(SColor c, SColor background) {
        return 2 * c.getRed() > 255 + background.getRed() && 2 * c.getGreen() > 255 + background.getGreen() &&
               2 * c.getBlue() > 255 + background.getBlue();
    }
    static bool white(SColor c) { return whiteOver(c, SColor(0xFF000000)); }
    static bool whiteOverGreen(SColor c) { return whiteOver(c, SColor(0xFF3B7B56)); }
    static bool green(SColor c) { return c == SColor(0xFF3B7B56); }
    // The extent of the pixels that pass in r.
    template <class Pass>
    rect<int> box(const std::vector<irr::u32>& pixels, const rect<int>& r, Pass pass) const {
        rect<int> b(W, H, -1, -1);
        for (int y = r.UpperLeftCorner.Y; y < r.LowerRightCorner.Y; ++y)
            for (int x = r.UpperLeftCorner.X; x < r.LowerRightCorner.X; ++x)
                if (pass(at(pixels, x, y))) {
                    b.UpperLeftCorner.X = std::min(b.UpperLeftCorner.X, x);
                    b.UpperLeftCorner.Y = std::min(b.UpperLeftCorner.Y, y);
                    b.LowerRightCorner.X = std::max(b.LowerRightCorner.X, x + 1);
                    b.LowerRightCorner.Y = std::max(b.LowerRightCorner.Y, y + 1);
                }
        return b;
    }
    int textWidth(const std::wstring& text) {
        return static_cast<int>(context->panelManager->getFlexibleFont()->getDimension(text.c_str()).Width);
    }

    TempDir app;
    std::unique_ptr<GLTestWindow> window;
    std::unique_ptr<AppContext> context;
};

TEST_F(TextBarPreview, TwoFullGreenBarsReading100PercentOverTheLabels) {
    BarPanelFactory factory(context.get());
    IniFile ini;
    ini.setFromString("[P]\nlabel = Left,Right\nkey = tanks\n");
    factory.loadSetupFromIni(&ini, "P");
    const rect<int> panel(40, 40, 600, 440);
    const std::vector<irr::u32> pixels = frame([&] { factory.renderPreview(panel); });
    const int height = BarPanelFactory::textHeight(context.get());
    ASSERT_GT(height, 0);
    for (const rect<int>& half : {rect<int>(40, 40, 320, 440), rect<int>(320, 40, 600, 440)}) {
        const rect<int> bar = box(pixels, half, green);
        // Full: from the top margin down to the label row.
        EXPECT_GT(bar.getWidth(), 200);
        EXPECT_GT(bar.getHeight(), 400 - 3 * height - 16);
        EXPECT_LE(bar.UpperLeftCorner.Y, 40 + 8);
        // The bar's text is "100%": as wide as that text in the font, less the glyphs' side
        // bearings (a shorter reading, "90%", is narrower by a digit).
        const rect<int> ink = box(pixels, bar, whiteOverGreen);
        EXPECT_LE(ink.getWidth(), textWidth(L"100%") + 1);
        EXPECT_GE(ink.getWidth(), textWidth(L"100%") - 5);
        EXPECT_GT(ink.getWidth(), textWidth(L"90%"));
    }
}

TEST_F(TextBarPreview, TheTextPanelShowsItsLabelAndAQuotedValue) {
    TextPanelFactory factory(context.get());
    IniFile ini;
    ini.setFromString("[P]\nlabel = Oil:\nkey = oil\n");
    factory.loadSetupFromIni(&ini, "P");
    const rect<int> panel(40, 40, 600, 440);
    const std::vector<irr::u32> pixels = frame([&] { factory.renderPreview(panel); });
    const rect<int> ink = box(pixels, panel, white);
    EXPECT_NEAR(ink.getWidth(), textWidth(L"Oil:\"VALUE\""), 3);
    EXPECT_NEAR(ink.getCenter().X, panel.getCenter().X, 3);
}

}  // namespace text_bar_panel_test
