// Keyboard shortcuts on the null device: sets of held keys click bound buttons, unless the button
// is hidden, disabled or covered; bindings go with their button.
#include "menu/ShortcutManager.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EngineInput.h"

using irr::EKEY_CODE;
using irr::core::rect;

namespace {

// Receives what the manager posts: the buttons it clicked.
struct ClickRecorder : irr::IEventReceiver {
    bool OnEvent(const irr::SEvent& event) override {
        if (event.EventType == irr::EET_GUI_EVENT && event.GUIEvent.EventType == irr::gui::EGET_BUTTON_CLICKED)
            clicked.push_back(event.GUIEvent.Caller);
        return false;
    }
    std::vector<irr::gui::IGUIElement*> clicked;
};

irr::SEvent key(EKEY_CODE code, bool down) {
    irr::SEvent e{};
    e.EventType = irr::EET_KEY_INPUT_EVENT;
    e.KeyInput.Key = code;
    e.KeyInput.PressedDown = down;
    return e;
}

struct ShortcutTest : ::testing::Test {
    ShortcutTest() { null.device->setEventReceiver(&recorder); }
    ~ShortcutTest() override { null.device->setEventReceiver(nullptr); }

    irr::gui::IGUIButton* button(int left) { return null.env()->addButton(rect<int>(left, 10, left + 50, 40)); }
    int clicksOf(irr::gui::IGUIElement* e) const {
        int n = 0;
        for (auto* c : recorder.clicked) n += c == e;
        return n;
    }
    void keys(const std::vector<std::pair<EKEY_CODE, bool>>& sequence) {
        for (const auto& k : sequence) EXPECT_FALSE(manager->OnEvent(key(k.first, k.second)));
    }

    NullDevice null;
    ClickRecorder recorder;
    std::unique_ptr<ShortcutManager> manager = std::make_unique<ShortcutManager>(null.device);
};

const EKEY_CODE F1 = irr::KEY_F1, A = irr::KEY_KEY_A, B = irr::KEY_KEY_B, S = irr::KEY_KEY_S,
                Ctrl = irr::KEY_CONTROL, Shift = irr::KEY_SHIFT;

struct SequenceCase {
    const char* name;
    std::vector<std::vector<EKEY_CODE>> bindings;  // one button each
    std::vector<std::pair<EKEY_CODE, bool>> events;
    std::vector<int> clicks;  // per button
};

const std::vector<SequenceCase> sequenceCases = {
    {"SingleKeyEveryKeyDownNotTheRelease", {{F1}}, {{F1, true}, {F1, true}, {F1, true}, {F1, false}}, {3}},
    {"CtrlThenS", {{Ctrl, S}}, {{Ctrl, true}, {S, true}, {S, false}, {Ctrl, false}}, {1}},
    {"SThenCtrl", {{Ctrl, S}}, {{S, true}, {Ctrl, true}}, {1}},
    {"ThreeKeysHeldAreNotTwo", {{Ctrl, S}}, {{Shift, true}, {Ctrl, true}, {S, true}}, {0}},
    {"ReleasingToExactlyTheSet", {{Ctrl, S}}, {{Shift, true}, {Ctrl, true}, {S, true}, {Shift, false}}, {1}},
    {"AMatchEmptiesTheHeldKeys", {{A}, {A, B}}, {{A, true}, {B, true}}, {1, 0}},
    {"BThenAFiresTheLargerSet", {{A}, {A, B}}, {{B, true}, {A, true}}, {0, 1}},
    {"DuplicatesInABindingCountOnce", {{A, A}}, {{A, true}}, {1}},
    {"CodesAbove255AreIgnored",
     {{static_cast<EKEY_CODE>(300), A}},
     {{static_cast<EKEY_CODE>(300), true}, {A, true}},
     {1}},
};

class Sequences : public ShortcutTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(Sequences, ClickTheBoundButtons) {
    const SequenceCase& c = GetParam();
    std::vector<irr::gui::IGUIButton*> buttons;
    for (size_t i = 0; i < c.bindings.size(); ++i) {
        buttons.push_back(button(10 + 60 * static_cast<int>(i)));
        manager->addShortcut(c.bindings[i], buttons.back());
    }
    keys(c.events);
    for (size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(clicksOf(buttons[i]), c.clicks[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(ShortcutManager, Sequences, ::testing::ValuesIn(sequenceCases),
                         [](const ::testing::TestParamInfo<SequenceCase>& p) { return std::string(p.param.name); });

TEST_F(ShortcutTest, HiddenDisabledAndCoveredButtonsReactOnlyWithTheirIgnoreFlag) {
    struct Case {
        const char* name;
        bool ignoreVisibility, ignoreEnabled, ignoreOverlapping;
        int expected;
    };
    const Case cases[] = {{"plain", false, false, false, 0},
                          {"ignoreVisibility", true, false, false, 1},
                          {"ignoreEnabled", false, true, false, 1},
                          {"ignoreOverlapping", false, false, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        irr::gui::IGUIWindow* parent = null.env()->addWindow(rect<int>(0, 0, 400, 300));
        irr::gui::IGUIButton* hidden = null.env()->addButton(rect<int>(10, 30, 60, 60), parent);
        irr::gui::IGUIButton* disabled = null.env()->addButton(rect<int>(70, 30, 120, 60), parent);
        irr::gui::IGUIButton* covered = null.env()->addButton(rect<int>(130, 30, 180, 60), parent);
        parent->setVisible(true);
        hidden->setVisible(false);
        disabled->setEnabled(false);
        // A window opened later overlaps the third button by one pixel (through its child).
        irr::gui::IGUIElement* cover = null.env()->addStaticText(L"", rect<int>(500, 500, 600, 600));
        null.env()->addStaticText(L"", rect<int>(-321, -441, -320, -440), false, false, cover);
        manager->addShortcut({F1}, hidden, c.ignoreVisibility, false, false);
        manager->addShortcut({irr::KEY_F2}, disabled, false, c.ignoreEnabled, false);
        manager->addShortcut({irr::KEY_F3}, covered, false, false, c.ignoreOverlapping);
        keys({{F1, true}, {F1, false}, {irr::KEY_F2, true}, {irr::KEY_F2, false}, {irr::KEY_F3, true}, {irr::KEY_F3, false}});
        EXPECT_EQ(clicksOf(hidden), c.ignoreVisibility ? 1 : 0);
        EXPECT_EQ(clicksOf(disabled), c.ignoreEnabled ? 1 : 0);
        EXPECT_EQ(clicksOf(covered), c.ignoreOverlapping ? 1 : 0);
        // Once the cover is hidden the covered button reacts.
        cover->setVisible(false);
        keys({{irr::KEY_F3, true}, {irr::KEY_F3, false}});
        EXPECT_EQ(clicksOf(covered), c.ignoreOverlapping ? 2 : 1);
        manager->removeShortcuts(hidden);
        manager->removeShortcuts(disabled);
        manager->removeShortcuts(covered);
        parent->remove();
        cover->remove();
        recorder.clicked.clear();
    }
}

TEST_F(ShortcutTest, BindingsGoWithTheirButton) {
    irr::gui::IGUIButton* gone = button(10);
    irr::gui::IGUIButton* kept = button(70);
    manager->addShortcut({F1}, gone);
    manager->addShortcut({F1}, kept);
    manager->addShortcut({F1}, kept);  // twice: two clicks
    gone->remove();                     // destroys it; its guard takes the binding along
    keys({{F1, true}});
    EXPECT_EQ(recorder.clicked, (std::vector<irr::gui::IGUIElement*>{kept, kept}));

    // A button whose bindings were removed, or that outlives the manager, calls back nowhere.
    manager->removeShortcuts(kept);
    keys({{F1, false}, {F1, true}});
    EXPECT_EQ(recorder.clicked.size(), 2u);
    irr::gui::IGUIButton* outliving = button(130);
    manager->addShortcut({A}, outliving);
    manager.reset();
    kept->remove();
    outliving->remove();
}

TEST_F(ShortcutTest, AClickThatDeletesTheNextButtonSkipsIt) {
    irr::gui::IGUIButton* first = button(10);
    irr::gui::IGUIButton* second = button(70);
    manager->addShortcut({F1}, first);
    manager->addShortcut({F1}, second);
    struct Deleter : irr::IEventReceiver {
        bool OnEvent(const irr::SEvent& e) override {
            if (e.EventType == irr::EET_GUI_EVENT) {
                ++clicks;
                if (victim) victim->remove();
                victim = nullptr;
            }
            return false;
        }
        irr::gui::IGUIElement* victim = nullptr;
        int clicks = 0;
    } deleter;
    deleter.victim = second;
    null.device->setEventReceiver(&deleter);
    keys({{F1, true}});
    EXPECT_EQ(deleter.clicks, 1);
}

}  // namespace
