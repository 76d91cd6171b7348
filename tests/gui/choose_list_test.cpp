// The choose-from-list dialog on the null device: its geometry on a known screen, the outside-tap
// wrapper, and the blocking run answered by click and by keyboard, ended by the device, rebuilt
// after a screen change, with the application's per-frame work and key events kept going.
#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gui/ChooseFromListDialog.h"
#include "EngineInput.h"
#include "FakeAppContext.h"
#include "gui/OutsideCancelWindow.h"
#include "common/timing.h"

namespace choose_list_test {

namespace {

using namespace irr;

// The application's receiver as the dialog finds it on the device.
class AppReceiver : public IEventReceiver {
public:
    // Returns false so that recording an event never uses it up.
    bool OnEvent(const SEvent& event) override {
        events.push_back(event);
        return false;
    }
    size_t count(EEVENT_TYPE type) const {
        return static_cast<size_t>(
            std::count_if(events.begin(), events.end(), [type](const SEvent& e) { return e.EventType == type; }));
    }
    std::vector<SEvent> events;
};

// Searches depth first, starting with the element itself, and compares the label's characters
// rather than pointers. The first match wins, so labels should be unique where a certain button is
// wanted; null means none was found.
gui::IGUIButton* findButton(gui::IGUIElement* element, const std::wstring& text) {
    if (element->getType() == gui::EGUIET_BUTTON && text == element->getText())
        return static_cast<gui::IGUIButton*>(element);
    for (gui::IGUIElement* child : element->getChildren())
        if (gui::IGUIButton* found = findButton(child, text)) return found;
    return nullptr;
}

// Unlike findButton this never returns the element passed in, only something below it. A window is
// returned before its own children are searched, so of two nested windows the outer one is found.
gui::IGUIWindow* findWindow(gui::IGUIElement* element) {
    for (gui::IGUIElement* child : element->getChildren()) {
        if (child->getType() == gui::EGUIET_WINDOW) return static_cast<gui::IGUIWindow*>(child);
        if (gui::IGUIWindow* found = findWindow(child)) return found;
    }
    return nullptr;
}

// Each call posts two events, a press and then a release, which is what the event count in the
// keyboard test relies on.
void key(IrrlichtDevice* device, EKEY_CODE code, wchar_t character) {
    SEvent event{};
    event.EventType = EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = code;
    event.KeyInput.Char = character;
    event.KeyInput.PressedDown = true;
    device->postEventFromUser(event);
    event.KeyInput.PressedDown = false;
    device->postEventFromUser(event);
}

const std::vector<std::wstring> threeTexts = {L"Internal sensors", L"Simulator", L"Replay a recorded flight"};

// 1280 x 720: unit 960, rows r = 47, margins m = 10.
class ChooseListTest : public testing::Test {
protected:
    // The receiver is set before any dialog opens, so the tests can check that it is replaced
    // during the run and put back afterwards.
    void SetUp() override {
        ASSERT_NE(dev.device, nullptr);
        dev.device->setEventReceiver(&app);
    }
    // The test's own work in every pass; a dialog that never answers ends with the device.
    void everyPass(std::function<void()> work) {
        // The work is copied into the stored function, but what it captures by reference stays in
        // the test. That holds because the blocking run returns before those locals go out of
        // scope.
        context.onModalFrameWork = [this, work] {
            work();
            // Without this limit a dialog that misses its answer would hang the test; closing the
            // device makes the run return -1, and the expectations fail instead.
            if (context.modalFrameWorkCalls >= 100) dev.device->closeDevice();
        };
    }
    // Measured with the skin's current font, so the expected width follows the font instead of
    // fixing a pixel count.
    int widthOf(const std::wstring& text) const {
        return static_cast<int>(dev.env()->getSkin()->getFont()->getDimension(text.c_str()).Width);
    }

    NullDevice dev;
    AppReceiver app;
    // Initialised from dev.device, so dev has to stay declared above it.
    FakeAppContext context{dev.device};
};

TEST_F(ChooseListTest, TheDialogIsCentredAndSizedFromTheScreenAndTheTexts) {
    std::vector<gui::IGUIButton*> buttons;
    gui::IGUIWindow* window =
        createChooseFromListDialog(dev.device, buttons, {5, 6, 7}, threeTexts, L"Sensors", 4, 0, false, false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getParent(), dev.root());
    EXPECT_FALSE(window->getDrawTitlebar());
    EXPECT_FALSE(window->isDraggable());
    EXPECT_FALSE(window->getCloseButton()->isVisible());

    // Width: the widest text plus four margins; height: (int)(1.2 * 47 * 3 + 1.2 * 47 + 3 * 10).
    const int w =
        std::max({widthOf(L"Sensors"), widthOf(threeTexts[0]), widthOf(threeTexts[1]), widthOf(threeTexts[2])}) + 40;
    const core::rect<s32> r = window->getAbsolutePosition();
    // The height is 169.2 + 56.4 + 30 = 255.6, cut to 255 and halved to 127, which puts the window
    // at y = 233 to 487. The integer halving on both sides of the centre loses the odd pixel.
    EXPECT_EQ(r, core::rect<s32>(640 - w / 2, 360 - 127, 640 + w / 2, 360 + 127));

    ASSERT_EQ(buttons.size(), 3u);
    // 233 + 47 + 20 = 300: the title row and two margins. The first button must begin strictly
    // below that.
    int lastBottom = r.UpperLeftCorner.Y + 47 + 20;  // below the title row
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(buttons[i]->getID(), static_cast<s32>(5 + i)) << "the id picks the button style";
        EXPECT_EQ(std::wstring(buttons[i]->getText()), threeTexts[i]);
        const core::rect<s32> b = buttons[i]->getAbsolutePosition();
        // One pixel of tolerance, as fractional row heights are rounded to whole pixels.
        EXPECT_NEAR(b.getHeight(), 47, 1) << "as high as a recommended button";
        EXPECT_GT(b.UpperLeftCorner.Y, lastBottom) << "a spacer above every button";
        EXPECT_EQ(b.UpperLeftCorner.X, r.UpperLeftCorner.X + 10);
        lastBottom = b.LowerRightCorner.Y;
    }
    EXPECT_LE(lastBottom, r.LowerRightCorner.Y - 10);
}

TEST_F(ChooseListTest, ALongListReachesBeyondTheScreenAndMissingIdsTakeTheDefaultStyle) {
    std::vector<std::wstring> texts(30, L"entry");
    std::vector<gui::IGUIButton*> buttons;
    gui::IGUIWindow* window = createChooseFromListDialog(dev.device, buttons, {3}, texts, L"", 5, 0, false, false);
    ASSERT_NE(window, nullptr);
    // By the height formula of the first test, 30 entries need about 1692 + 56 + 30 = 1778 pixels.
    // Centred on a 720 pixel screen, the window sticks out at the top and at the bottom; it is
    // neither shrunk nor shifted.
    EXPECT_LT(window->getAbsolutePosition().UpperLeftCorner.Y, 0);
    EXPECT_GT(window->getAbsolutePosition().LowerRightCorner.Y, 720);
    ASSERT_EQ(buttons.size(), 30u);
    EXPECT_EQ(buttons[0]->getID(), 3);
    // Only one id is given for 30 entries, so the entries past the end of the id list get -1 and
    // nothing is read beyond it.
    EXPECT_EQ(buttons[29]->getID(), -1);
}

TEST_F(ChooseListTest, AReleaseOutsideTheWrappedDialogClosesItAndSaysNo) {
    for (bool modal : {false, true}) {
        SCOPED_TRACE(modal ? "modal" : "not modal");
        // Both rounds share the fixture's receiver, and the answers are counted for each round.
        app.events.clear();
        std::vector<gui::IGUIButton*> buttons;
        gui::IGUIWindow* wrapper =
            createChooseFromListDialog(dev.device, buttons, {0, 0, 0}, threeTexts, L"Sync", 4, 0, modal, true);
        ASSERT_NE(wrapper, nullptr);
        auto* outside = dynamic_cast<OutsideCancelWindow*>(wrapper);
        ASSERT_NE(outside, nullptr);
        EXPECT_EQ(wrapper->getReferenceCount(), 1) << "only the root holds the wrapper";
        ASSERT_EQ(dev.root()->getChildren().size(), 1u) << "no empty modal screen left behind";
        // The wrapper covers the whole screen, which is how it gets to hear taps that miss the
        // inner window.
        EXPECT_EQ(outside->getAbsolutePosition(), core::rect<s32>(0, 0, 1280, 720));
        gui::IGUIWindow* inner = outside->getInnerWindow();
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->getParent(), wrapper);
        EXPECT_FALSE(wrapper->getDrawTitlebar()) << "window operations are the inner window's";

        // Inside the window (its corner included) but on no button: nothing happens.
        const core::rect<s32> box = inner->getAbsolutePosition();
        postClick(dev.device, box.UpperLeftCorner);
        // Five pixels below the top edge is still within the title row, above the first button.
        postClick(dev.device, core::position2d<s32>(box.getCenter().X, box.UpperLeftCorner.Y + 5));
        EXPECT_EQ(dev.root()->getChildren().size(), 1u);

        // One pixel past the right edge is the nearest miss, since the edges themselves count as
        // inside.
        postClick(dev.device, core::position2d<s32>(box.LowerRightCorner.X + 1, box.getCenter().Y));
        EXPECT_TRUE(dev.root()->getChildren().empty());
        std::vector<SEvent::SGUIEvent> no;
        for (const SEvent& e : app.events)
            if (e.EventType == EET_GUI_EVENT && e.GUIEvent.EventType == gui::EGET_MESSAGEBOX_NO)
                no.push_back(e.GUIEvent);
        ASSERT_EQ(no.size(), 1u);
        // Compared as an address only: the root held the last reference, so the wrapper must not
        // be used after it has closed.
        EXPECT_EQ(no[0].Caller, wrapper);
        EXPECT_EQ(no[0].Element, nullptr);
    }
}

TEST_F(ChooseListTest, AClickAnswersWithTheEntrysPosition) {
    int answeredAt = 0;
    everyPass([&] {
        // Waiting until the third pass shows that the loop keeps running while there is no answer.
        if (context.modalFrameWorkCalls != 3) return;
        gui::IGUIButton* second = findButton(dev.root(), threeTexts[1]);
        // A failed assertion leaves only this lambda, not the test. The loop then runs on until
        // the pass limit closes the device.
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(dev.device->getEventReceiver() == &app, false) << "the dialog's receiver is installed";
        postClick(dev.device, second->getAbsolutePosition().getCenter());
        answeredAt = context.modalFrameWorkCalls;
    });
    // All three ids are equal, so an id could not tell the entries apart and only the position can
    // give 1.
    const int chosen = startChooseFromListDialog(&context, {9, 9, 9}, threeTexts, L"Sensors", 5, 0,
                                                 video::SColor(255, 128, 128, 128), true);
    EXPECT_EQ(chosen, 1) << "the position, not the id";
    EXPECT_EQ(answeredAt, 3);
    EXPECT_EQ(context.modalFrameWorkCalls, 3) << "the loop ends in the pass of the click";
    EXPECT_TRUE(dev.root()->getChildren().empty()) << "nothing of the dialog survives";
    EXPECT_EQ(dev.device->getEventReceiver(), &app);
    EXPECT_EQ(app.count(EET_MOUSE_INPUT_EVENT), 0u) << "the dialog's taps stay away from the application";
}

TEST_F(ChooseListTest, TheKeyboardAnswersAndItsEventsStillReachTheApplication) {
    bool focused = false;
    everyPass([&] {
        if (context.modalFrameWorkCalls != 1) return;
        gui::IGUIButton* second = findButton(dev.root(), threeTexts[1]);
        ASSERT_NE(second, nullptr);
        // The dialog's window has the focus; Tab steps through the entries in list order.
        key(dev.device, KEY_TAB, 0);
        key(dev.device, KEY_TAB, 0);
        // Noted inside the pass because the button no longer exists once the run has returned.
        focused = dev.env()->getFocus() == second;
        key(dev.device, KEY_RETURN, L'\r');
    });
    const int chosen =
        startChooseFromListDialog(&context, {0, 0, 0}, threeTexts, L"Sensors", 5, 0, video::SColor(), false);
    EXPECT_TRUE(focused) << "two Tabs reach the second entry";
    EXPECT_EQ(chosen, 1);
    // Three keys, each with a press and a release. The dialog acts on them and passes them on,
    // unlike the mouse events in the click test.
    EXPECT_EQ(app.count(EET_KEY_INPUT_EVENT), 6u) << "every key event also reached the application";
}

TEST_F(ChooseListTest, AStoppedDeviceAnswersMinusOne) {
    struct Case {
        const char* name;
        std::vector<std::wstring> texts;
    };
    for (const Case& c : {Case{"three entries", threeTexts}, Case{"no entries", {}}}) {
        SCOPED_TRACE(c.name);
        // Each case closes its device, so each needs one of its own; the fixture's device is left
        // alone.
        NullDevice own;
        FakeAppContext ownContext(own.device);
        ownContext.onModalFrameWork = [&] {
            if (ownContext.modalFrameWorkCalls == 2) own.device->closeDevice();
        };
        // -1 cannot be mistaken for an entry, since positions start at 0. The empty list must also
        // open and wait instead of returning at once.
        EXPECT_EQ(
            startChooseFromListDialog(&ownContext, {0, 0, 0}, c.texts, L"Title only", 5, 0, video::SColor(), false),
            -1);
        EXPECT_EQ(ownContext.modalFrameWorkCalls, 2);
        EXPECT_TRUE(own.root()->getChildren().empty());
    }
}

TEST_F(ChooseListTest, AScreenChangeRebuildsTheDialogOnceTheSizeHasHeld) {
    ManualClock clock(10000000);
    // Puts the manual clock in place for this scope, so time moves only through the advance at the
    // end of each pass and the result does not depend on the machine's speed.
    ScopedClock scoped(clock);
    std::vector<gui::IGUIButton*> seen;
    std::vector<int> rebuiltAt;
    everyPass([&] {
        const int pass = context.modalFrameWorkCalls;
        gui::IGUIButton* second = findButton(dev.root(), threeTexts[1]);
        ASSERT_NE(second, nullptr);
        // A rebuild shows as a different button under the same label, noted in the first pass that
        // sees it.
        if (!seen.empty() && seen.back() != second) rebuiltAt.push_back(pass);
        seen.push_back(second);
        // Two size changes 0.1 s apart; the second one holds.
        if (pass == 1) dev.device->getVideoDriver()->OnResize(core::dimension2d<u32>(1000, 600));
        if (pass == 2) dev.device->getVideoDriver()->OnResize(core::dimension2d<u32>(900, 600));
        // Clicks the button found in this pass, well after the rebuild, so a receiver that still
        // knew only the old buttons would not answer.
        if (pass == 10) postClick(dev.device, second->getAbsolutePosition().getCenter());
        // The check after pass n sees n x 100 ms. The second change is noticed at 200 ms; at 500
        // ms only 300 have passed, at 600 ms 400 have, which exceeds 330. Had the wait counted
        // from the first change at 100 ms, the new dialog would already show in pass 6.
        clock.advanceMilliSecs(100);
    });
    const int chosen =
        startChooseFromListDialog(&context, {0, 0, 0}, threeTexts, L"Sensors", 5, 0, video::SColor(), false);
    // Changed in the pass-2 check; more than 0.33 s later is the pass-6 check, seen in pass 7.
    EXPECT_EQ(rebuiltAt, std::vector<int>{7});
    EXPECT_EQ(chosen, 1) << "the receiver knows the new buttons";
}

TEST_F(ChooseListTest, TheRebuiltDialogIsCentredOnTheNewScreen) {
    ManualClock clock(10000000);
    ScopedClock scoped(clock);
    core::position2d<s32> centre(0, 0);
    everyPass([&] {
        if (context.modalFrameWorkCalls == 1) dev.device->getVideoDriver()->OnResize(core::dimension2d<u32>(900, 600));
        // With 200 ms for each pass the change is noticed at 200 ms and has held for 400 ms at the
        // check after pass 3. The new dialog is there from pass 4, and pass 5 measures it.
        if (context.modalFrameWorkCalls == 5) {
            gui::IGUIWindow* window = findWindow(dev.root());
            ASSERT_NE(window, nullptr);
            centre = window->getAbsolutePosition().getCenter();
            // The centre is read first, because closing the device ends the run and takes the
            // window away.
            dev.device->closeDevice();
        }
        clock.advanceMilliSecs(200);
    });
    EXPECT_EQ(startChooseFromListDialog(&context, {0, 0, 0}, threeTexts, L"Sensors", 5, 0, video::SColor(), false), -1);
    // Half of 900 and half of 600, with one pixel of tolerance for the halving of odd sizes. A
    // dialog still placed for the old screen would be centred at 640, 360.
    EXPECT_NEAR(centre.X, 450, 1);
    EXPECT_NEAR(centre.Y, 300, 1);
}

}  // namespace

}  // namespace choose_list_test
