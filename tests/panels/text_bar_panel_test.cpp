// The text and bar panels: the text and colour for pushed single values, the bar layout for
// pushed lists (labels, bars, fills, warning levels, fills from outside out of range), the
// factories' settings and the bar preview.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/IniFile.h"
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

}  // namespace text_bar_panel_test
