// The preferences dialog laid out by the program at the smallest window it supports and at the
// one it opens on a 1280 x 800 screen: every text (the profiles' descriptions, the boxes' labels,
// the titles, the buttons' texts) fits its box in the program's font, and no text lies under a
// button.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GuiTreeSearch.h"
#include "ModalFormClicks.h"
#include "QuietAppFolder.h"
#include "TestFonts.h"
#include "common/utf8.h"
#include "gui/BeautifulGUIText.h"
#include "gui/FlexibleFont.h"
#include "menu/PreferenceDialog.h"

using namespace irr;

namespace preference_layout_test {

struct Box {
    std::string what;
    core::rect<s32> area;   // where the text may go
    core::dimension2du text;  // what it takes
    bool button;
};

bool shown(gui::IGUIElement* e) {
    for (; e != nullptr; e = e->getParent())
        if (!e->isVisible()) return false;
    return true;
}

struct PreferenceLayout : testing::TestWithParam<core::dimension2du> {};

TEST_P(PreferenceLayout, TextsFitTheirBoxesAndNoneLiesUnderAButton) {
    TempDir dir;
    seedQuietAppFolder(dir);
    NullDeviceApp app;
    app.device = createQuietNullDevice(GetParam().Width, GetParam().Height);
    Context& context = app.start(dir);
    std::filesystem::remove(dir / "data/preferences.ini");
    gui::IGUIEnvironment* env = context.device->getGUIEnvironment();
    // The standard settings' font at the scale the panel manager gives it (the quiet folder has no fonts).
    FlexibleFontManager* fonts = makeFontManager(context.device);
    FlexibleFont* font = loadCommittedFont(fonts, "Heebo Medium");
    ASSERT_NE(font, nullptr) << "the program's font";
    const f32 fontScale = font->calculateOptimalScale(
        L"O_O_O_O_",
        core::dimension2du(static_cast<u32>(context.recommendedButtonWidth),
                           static_cast<u32>(11 * context.recommendedButtonHeight / 16)),
        -1);
    font->setDefaultScale(core::vector2df(fontScale, fontScale));
    env->getSkin()->setFont(font, gui::EGDF_DEFAULT);
    const s32 checkWidth = env->getSkin()->getSize(gui::EGDS_CHECK_BOX_WIDTH);

    std::vector<Box> boxes;
    HookedClock clock{1000ull * 1000 * 1000};
    int frames = 0;
    clock.onSleep = [&] {
        if (++frames != 2) {
            if (frames == 50) context.device->closeDevice();
            return;
        }
        std::vector<gui::IGUIElement*> all;
        collect(env->getRootGUIElement(), all);
        gui::IGUIElement* window = nullptr;
        for (gui::IGUIElement* e : all)
            if (e->getType() == gui::EGUIET_CHECK_BOX && shown(e) && e->getText() != nullptr &&
                std::wstring(e->getText()) == L"Remember my choice (do not ask at start)")
                window = e->getParent();
        // Its label may be broken into lines: look for the window by its title instead.
        for (gui::IGUIElement* e : all)
            if (window == nullptr && e->getType() == gui::EGUIET_STATIC_TEXT && shown(e) && e->getText() != nullptr &&
                std::wstring(e->getText()).find(L"Preferences") != std::wstring::npos)
                window = e->getParent();
        ASSERT_NE(window, nullptr);
        std::vector<gui::IGUIElement*> inWindow;
        collect(window, inWindow);
        for (gui::IGUIElement* e : inWindow) {
            if (e == window || !shown(e) || e->getText() == nullptr || *e->getText() == 0) continue;
            const std::string what = convertWStringToUtf8String(e->getText());
            core::rect<s32> area = e->getAbsolutePosition();
            core::dimension2du text = font->getDimension(e->getText());
            if (auto* beautiful = dynamic_cast<BeautifulGUIText*>(e)) {
                const f32 scale = font->getDefaultScale().Y * beautiful->getTextScale();
                text = core::dimension2du(static_cast<u32>(beautiful->getTextSize().Width * scale),
                                          static_cast<u32>(beautiful->getTextSize().Height * scale));
            } else if (e->getType() == gui::EGUIET_CHECK_BOX) {
                area.UpperLeftCorner.X += checkWidth + 5;
            }
            boxes.push_back(Box{what, area, text, e->getType() == gui::EGUIET_BUTTON});
        }
        context.device->closeDevice();
    };
    {
        ScopedClock scoped(clock);
        startPreferenceDialog(&context, true, false);
    }
    env->getSkin()->setFont(nullptr, gui::EGDF_DEFAULT);
    fonts->drop();
    ASSERT_GE(boxes.size(), 15u);
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.what + ": text " + std::to_string(b.text.Width) + " x " + std::to_string(b.text.Height) +
                     " in " + std::to_string(b.area.getWidth()) + " x " + std::to_string(b.area.getHeight()));
        EXPECT_LE(static_cast<s32>(b.text.Width), b.area.getWidth()) << "too wide";
        EXPECT_LE(static_cast<s32>(b.text.Height), b.area.getHeight()) << "too high";
        // The text as drawn: centred upright in its box for the labels.
        for (const Box& button : boxes)
            if (button.button && &button != &b)
                EXPECT_FALSE(b.area.isRectCollided(button.area)) << "under the button " << button.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, PreferenceLayout,
                         testing::Values(core::dimension2du(800, 480), core::dimension2du(1152, 648)),
                         [](const testing::TestParamInfo<core::dimension2du>& info) {
                             return std::to_string(info.param.Width) + "x" + std::to_string(info.param.Height);
                         });

}  // namespace preference_layout_test
