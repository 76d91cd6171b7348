// The built-in device's settings, the backlight sentence, and the knob unit driving the program
// through a pseudo-terminal.
#include "menu/HWInputManager.h"

#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIWindow.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PtyPair.h"
#include "QuietAppFolder.h"
#include "TempDir.h"
#include "WaitLimits.h"
#include "common/IniFile.h"
#include "common/timing.h"
#include "core/EventReceiver.h"
#include "gui/CommonIniEditor.h"
#include "gui/IniEditorGUIElement.h"
#include "menu/DrawFocusGUIElement.h"
#include "menu/ShortcutManager.h"

namespace {

struct AutoSensorsCase {
    const char* name;
    const char* fileText;  // null: no file
    bool expected;
};

const std::vector<AutoSensorsCase> autoSensorsCases = {
    {"NoFile", nullptr, false},
    {"NoKey", "serialPort = None\n", false},
    {"One", "autoSensors = 1\n", true},
    {"Zero", "autoSensors = 0\n", false},
    {"AnyOtherInteger", "autoSensors = -2\n", true},
    {"LeadingBlanksAndTrailingText", "autoSensors = \\  7 sensors\n", true},
    {"NotANumber", "autoSensors = yes\n", false},
    {"OnlyTheGlobalSectionCounts", "[Other]\nautoSensors = 1\n", false},
};

class AutoSensors : public ::testing::TestWithParam<AutoSensorsCase> {};

TEST_P(AutoSensors, ReadsTheSeededSettingsFile) {
    TempDir dir;
    const std::string path = dir / "data/builtInConfig.ini";
    if (GetParam().fileText) dir.write("data/builtInConfig.ini", GetParam().fileText);
    EXPECT_EQ(readAutoSensorsSetting(path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(HWInputManager, AutoSensors, ::testing::ValuesIn(autoSensorsCases),
                         [](const ::testing::TestParamInfo<AutoSensorsCase>& p) { return std::string(p.param.name); });

}  // namespace

// ---- The manager in the program, its unit on a pseudo-terminal ----

namespace {

TEST(HWInputManager, BrightnessSentencesCarryTheirChecksum) {
    EXPECT_EQ(createBRLED(65), "$BRLED,65*72\r\n");
    EXPECT_EQ(createBRLED(0), "$BRLED,0*41\r\n");
    EXPECT_EQ(createBRLED(255), "$BRLED,255*43\r\n");
}

class KnobInProgram : public ::testing::Test {
protected:
    void start(const std::string& builtInConfig) {
        seedQuietAppFolder(dir);
        dir.write("data/builtInConfig.ini", builtInConfig);
        app.device = createQuietNullDevice(1280, 720);
        ASSERT_NE(app.device, nullptr);
        app.start(dir);
        hw = app.context->hwInputManager;
        ASSERT_NE(hw, nullptr);
    }
    // Runs the manager's pass until the condition holds or the limit passed.
    bool updateUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + waitlimits::kAnswer;
        while (std::chrono::steady_clock::now() < end) {
            hw->update();
            if (done()) return true;
            delayMicroseconds(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    bool queued(irr::EEVENT_TYPE type, const std::function<bool(const irr::SEvent&)>& match) {
        for (const irr::SEvent& e : app.context->eventReceiver->getEventQueue())
            if (e.EventType == type && match(e)) return true;
        return false;
    }
    irr::gui::IGUIEnvironment* gui() { return app.device->getGUIEnvironment(); }

    ManualClock clock{50000000};
    ScopedClock installed{clock};
    TempDir dir;
    NullDeviceApp app;
    HWInputManager* hw = nullptr;
};

TEST_F(KnobInProgram, TheUnitDrivesTheProgramThroughItsSerialLine) {
    if (!PtyPair::socatAvailable()) GTEST_SKIP() << "socat not available";
    PtyPair line(dir.path());
    ASSERT_TRUE(line.ready());
    start("autoSensors = 1\nserialPort = " + line.a + "\n");
    // The start sends the initial 50 %.
    EXPECT_EQ(line.readLines(1), "$BRLED,65*72\r\n");

    // Button 9 is F10, which the menu binds to its menu button.
    irr::gui::IGUIWindow* window = gui()->addWindow(irr::core::rect<int>(100, 100, 700, 500));
    window->getCloseButton()->setVisible(false);
    irr::gui::IGUIButton* first = gui()->addButton(irr::core::rect<int>(10, 40, 110, 80), window);
    irr::gui::IGUIButton* second = gui()->addButton(irr::core::rect<int>(120, 40, 220, 80), window);
    app.context->shortcutManager->addShortcut({irr::KEY_F10}, first);
    ASSERT_TRUE(line.write("$EVBTN,9,1*43\r\n$EVBTN,9,0*42\r\n"));
    EXPECT_TRUE(updateUntil([&] {
        return queued(irr::EET_GUI_EVENT, [&](const irr::SEvent& e) {
            return e.GUIEvent.EventType == irr::gui::EGET_BUTTON_CLICKED && e.GUIEvent.Caller == first;
        });
    }));
    EXPECT_TRUE(queued(irr::EET_KEY_INPUT_EVENT, [](const irr::SEvent& e) {
        return e.KeyInput.Key == irr::KEY_F10 && !e.KeyInput.PressedDown;
    }));

    // The single control moves the focus; the frame shows and fades on the program clock.
    gui()->setFocus(first);
    DrawFocusGUIElement* frame = hw->getFocusFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->isShown());
    ASSERT_TRUE(line.write("$EVROT,2,0,1*45\r\n"));
    EXPECT_TRUE(updateUntil([&] { return gui()->getFocus() == second; }));
    EXPECT_TRUE(frame->isShown());
    // The focused window came to the front; the next pass puts the frame above it again.
    hw->update();
    EXPECT_EQ(*gui()->getRootGUIElement()->getChildren().getLast(), frame);
    EXPECT_EQ(frame->colourAt(getSecs()), irr::video::SColor(255, 0, 255, 255));
    clock.advanceMilliSecs(500);
    EXPECT_EQ(frame->colourAt(getSecs()).getAlpha(), 191u);
    clock.advanceMilliSecs(500);
    EXPECT_EQ(frame->colourAt(getSecs()).getAlpha(), 128u);
    clock.advanceMilliSecs(5000);
    EXPECT_EQ(frame->colourAt(getSecs()).getAlpha(), 128u);
    gui()->drawAll();  // the frame is drawn though hidden as an element
    EXPECT_TRUE(frame->isShown());
    // The focused element hidden: the next draw finds nothing to frame.
    second->setVisible(false);
    gui()->drawAll();  // the frame is drawn though hidden as an element
    EXPECT_FALSE(frame->isShown());

    // The second ring away from an edit box brightens by 5 %, read back on the line.
    second->setVisible(true);
    ASSERT_TRUE(line.write("$EVROT,1,0,1*46\r\n"));
    EXPECT_TRUE(updateUntil([&] { return hw->getDesiredBrightness() == 55; }));
    EXPECT_EQ(line.readLines(1), "$BRLED,78*7E\r\n");
    struct Level {
        int percent;
        int stored;
        const char* sentence;
    };
    for (const Level& l : {Level{0, 0, "$BRLED,0*41\r\n"}, Level{150, 100, "$BRLED,255*43\r\n"},
                           Level{-5, 0, "$BRLED,0*41\r\n"}, Level{1, 1, "$BRLED,1*40\r\n"}}) {
        hw->setDesiredBrightness(l.percent);
        EXPECT_EQ(hw->getDesiredBrightness(), l.stored);
        EXPECT_EQ(line.readLines(1), l.sentence);
    }
}

TEST_F(KnobInProgram, SettingsReadAndTheDialogSavesAndApplies) {
    start("autoSensors = 1\nshutdownForExit = 1\nremoveFullBattery = yes\nstartPage = \\ 2 pages\n");
    EXPECT_TRUE(hw->shouldAutoSelectPreviousSensors());
    EXPECT_TRUE(hw->replaceExitByShutdown());
    EXPECT_FALSE(hw->shallRemoveBatteryIndicationIfFullOrUnknown());
    EXPECT_EQ(hw->getStartPageIndex(), 2);

    hw->edit();
    IniEditorGUIElement* element = nullptr;
    for (irr::gui::IGUIElement* e : gui()->getRootGUIElement()->getChildren())
        if (auto* found = dynamic_cast<IniEditorGUIElement*>(e)) element = found;
    ASSERT_NE(element, nullptr);
    CommonIniEditor* form = element->getForm();
    ASSERT_EQ(form->getRecordCount(), 5);
    form->getElement(4)->setText(L"0");  // the layout's one page
    irr::SEvent ok{};
    ok.EventType = irr::EET_GUI_EVENT;
    ok.GUIEvent.Caller = form->getOkButton();
    ok.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
    element->OnEvent(ok);
    EXPECT_EQ(hw->getStartPageIndex(), 0);
    // The closed form takes itself off the GUI with the next frame and event.
    gui()->drawAll();
    irr::SEvent moved{};
    moved.EventType = irr::EET_MOUSE_INPUT_EVENT;
    moved.MouseInput.Event = irr::EMIE_MOUSE_MOVED;
    element->OnEvent(moved);
    for (irr::gui::IGUIElement* e : gui()->getRootGUIElement()->getChildren()) EXPECT_NE(e, element);
    const IniFile saved(dir / "data/builtInConfig.ini");
    EXPECT_EQ(saved.get("", "startPage"), "0");
    EXPECT_EQ(saved.get("", "serialPort"), "None");
    EXPECT_EQ(saved.get("", "shutdownForExit"), "1");
}

}  // namespace
