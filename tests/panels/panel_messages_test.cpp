// Toast messages: merging per owner, colour class, expiry, fading, the free band and
// tap-to-dismiss, on the application started on the null device with a manual clock.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Context.h"
#include "core/EventReceiver.h"
#include "menu/Menu.h"
#include "panels/PanelManager.h"
#include "PanelManagerProbe.h"
#include "QuietAppFolder.h"
#include "TempDir.h"
#include "common/timing.h"

namespace panel_messages_test {

using irr::core::rect;

namespace {

// A menu that counts the events reaching it (routing step after the toast box and overlays).
class CountingMenu : public Menu {
public:
    // The second constructor argument is always false here, so a test only has to supply the
    // running application's context.
    explicit CountingMenu(Context* context) : Menu(context, false) {}
    // Counts the event and reports it as handled without calling Menu's own processing, so a test
    // sees exactly what the panel manager let through and no real menu reacts to it.
    bool processEvent(irr::SEvent) override {
        ++seen;
        return true;
    }
    int seen = 0;
};

// The event is zero-initialised first, so fields that are not set here, such as the wheel and the
// modifier keys, hold defined values when the routing code reads them.
irr::SEvent mouse(irr::EMOUSE_INPUT_EVENT kind, int x, int y) {
    irr::SEvent event{};
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = kind;
    event.MouseInput.X = x;
    event.MouseInput.Y = y;
    return event;
}

// Runs each test on a freshly started application whose menu is replaced by a counting one. Tests
// drive it by setting messages, moving the manual clock and calling renderMessage, then read the
// resulting box through the probe. Time stands still between explicit advances, which is what
// allows exact expectations on milliseconds and alpha values.
class PanelMessagesTest : public ::testing::Test {
protected:
    // The order matters: the manual clock goes in before the application starts, so startup
    // already reads it, and the folder and device exist before start uses them. A failed ASSERT
    // ends only this function, but googletest then skips the test body, so no test runs with a
    // null pm or menu.
    void SetUp() override {
        scopedClock = std::make_unique<ScopedClock>(clock);
        seedQuietAppFolder(dir);
        app.device = createQuietNullDevice(1280, 720);
        ASSERT_NE(app.device, nullptr);
        app.start(dir);
        pm = app.context->panelManager;
        ASSERT_NE(pm, nullptr);
        menu = new CountingMenu(app.context.get());
        PanelManagerProbe::setMenu(*pm, menu);
    }
    // The application is stopped while the manual clock is still installed, so whatever reads the
    // time during shutdown sees the same clock as the test did.
    void TearDown() override {
        app.stop();
        scopedClock.reset();
    }

    // The tests measure text with the skin's default font to work out the expected box size, so
    // expectations follow the font's metrics instead of fixed pixel counts.
    irr::gui::IGUIFont* font() { return app.device->getGUIEnvironment()->getSkin()->getFont(irr::gui::EGDF_DEFAULT); }
    // Whether the event receiver keeps a pointer event at the point away from the GUI.
    bool overlayTakes(int x, int y) {
        // A move is sent rather than a press, so asking does not itself begin a tap on the box.
        const bool taken = app.context->eventReceiver->OnEvent(mouse(irr::EMIE_MOUSE_MOVED, x, y));
        // Events the receiver queued are dropped, so that a probe leaves nothing behind to be
        // processed later as real input.
        app.context->eventReceiver->getEventQueue().clear();
        return taken;
    }
    irr::core::vector2d<int> boxCentre() { return PanelManagerProbe::messageBox(*pm).getCenter(); }

    // Declared before scopedClock and app because members are destroyed in reverse order: the
    // clock has to outlive both the object that installs it and the application that reads it.
    ManualClock clock{50000000};
    std::unique_ptr<ScopedClock> scopedClock;
    TempDir dir;
    NullDeviceApp app;
    PanelManager* pm = nullptr;
    CountingMenu* menu = nullptr;
    // Only the addresses matter, as keys for the messages. Elements of one array are guaranteed to
    // have ascending addresses, which gives the merge order a fixed expectation; separate
    // variables would not.
    char owners[3] = {};
};

TEST_F(PanelMessagesTest, OwnersMergeInPointerOrderUnderTheMostSevereColour) {
    // Set in reverse order: the box lists them by ascending owner address.
    pm->setMessage(&owners[1], "Traffic 2 NM", PanelManager::GREEN, 5000);
    pm->setMessage(&owners[0], std::wstring(L"Low Battery: 9%"), PanelManager::RED, -1);
    pm->renderMessage();
    EXPECT_TRUE(pm->isMessageBoxVisible());
    EXPECT_EQ(PanelManagerProbe::messageText(*pm), L"Low Battery: 9%\nTraffic 2 NM");
    // The fill is the red of the more severe message, with alpha 0xc8, which is 200 of 255.
    EXPECT_EQ(PanelManagerProbe::messageBoxColor(*pm).color, 0xc8ff0000u);

    // The same owner replaces its message: text, colour, start and duration.
    clock.advanceMilliSecs(30);
    // The clock has moved 30 ms since the first message, so the check on start below can tell a
    // renewed start time from the old one. The new colour is also less severe than the old, so
    // replacement must not keep the higher class.
    pm->setMessage(&owners[0], "Gear down", PanelManager::GREY, 200);
    const PanelManager::MessageContent* replaced = pm->getMessage(&owners[0]);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->text, L"Gear down");
    EXPECT_EQ(replaced->colour, PanelManager::GREY);
    EXPECT_EQ(replaced->duration, 200);
    EXPECT_EQ(replaced->start, static_cast<unsigned>(getMilliSecs()));
    // Still two: setting a message for a known owner overwrites its entry instead of adding a
    // third.
    EXPECT_EQ(pm->getMessageCount(), 2u);
}

// Each case gives its colours to successive owners. In the last one red belongs to the middle
// owner, so a box that simply took the first or the last message's colour would fail. Green alone
// is also more transparent than the others, with alpha 128 instead of 200.
TEST_F(PanelMessagesTest, FillColourFollowsTheHighestClass) {
    struct Case {
        std::vector<PanelManager::MESSAGECOLOR> colours;
        irr::u32 fill;
    };
    const Case cases[] = {
        {{PanelManager::GREEN}, 0x8000ff00u},
        {{PanelManager::GREY}, 0xc8c8c8c8u},
        {{PanelManager::YELLOW, PanelManager::GREEN}, 0xc8ffff00u},
        {{PanelManager::GREY, PanelManager::RED, PanelManager::YELLOW}, 0xc8ff0000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        pm->removeAllMessages();
        // The index picks the owner, so a case may list at most three colours, the size of owners.
        for (std::size_t i = 0; i < c.colours.size(); ++i) pm->setMessage(&owners[i], "m", c.colours[i], -1);
        pm->renderMessage();
        EXPECT_EQ(PanelManagerProbe::messageBoxColor(*pm).color, c.fill);
    }
}

// A message goes once its age exceeds its duration, not when it equals it. Duration 0 therefore
// survives a frame in the same millisecond and is gone at age 1; duration 500 is still held at age
// 500 and gone at 501. A duration of -1 never expires.
TEST_F(PanelMessagesTest, MessagesExpireAfterTheirDurationOrStayUntilRemoved) {
    pm->setMessage(&owners[0], "zero", PanelManager::GREY, 0);
    pm->setMessage(&owners[1], "half second", PanelManager::GREY, 500);
    pm->setMessage(&owners[2], "until removed", PanelManager::GREY, -1);

    pm->renderMessage();  // same millisecond: the zero-length one is still there
    EXPECT_EQ(pm->getMessageCount(), 3u);
    clock.advanceMilliSecs(1);
    pm->renderMessage();
    EXPECT_EQ(pm->getMessage(&owners[0]), nullptr);
    // Together with the 1 ms before, the age is now exactly 500, the last millisecond at which the
    // second message is kept.
    clock.advanceMilliSecs(499);
    pm->renderMessage();
    EXPECT_NE(pm->getMessage(&owners[1]), nullptr);
    clock.advanceMilliSecs(1);
    pm->renderMessage();
    EXPECT_EQ(pm->getMessage(&owners[1]), nullptr);
    EXPECT_EQ(PanelManagerProbe::messageText(*pm), L"until removed");

    clock.advanceMilliSecs(3600 * 1000);
    pm->renderMessage();
    EXPECT_NE(pm->getMessage(&owners[2]), nullptr);
    EXPECT_TRUE(pm->isMessageBoxVisible());
    // An explicit removal shows in the count at once, without another frame being rendered.
    pm->removeMessage(&owners[2]);
    EXPECT_EQ(pm->getMessageCount(), 0u);
}

// With no message left, the box lives on for one second. Each frame multiplies its alpha by the
// share of that second still remaining, so the result depends on which frames were drawn: a single
// frame at 750 ms would give 200 * 0.25 = 50, not the 25 reached here by way of 500 ms.
TEST_F(PanelMessagesTest, BoxFadesWithinItsLastSecondThenHides) {
    pm->setMessage(&owners[0], "Pitch/Roll calibrated", PanelManager::GREY, -1);
    pm->renderMessage();
    const irr::core::vector2d<int> centre = boxCentre();
    EXPECT_TRUE(overlayTakes(centre.X, centre.Y));
    pm->removeMessage(&owners[0]);

    // Each frame scales the already reduced alpha: 200 * 0.5 -> 100, then 100 * 0.25 -> 25.
    clock.advanceMilliSecs(500);
    pm->renderMessage();
    EXPECT_EQ(PanelManagerProbe::messageBoxColor(*pm).getAlpha(), 100u);
    clock.advanceMilliSecs(250);
    pm->renderMessage();
    EXPECT_EQ(PanelManagerProbe::messageBoxColor(*pm).getAlpha(), 25u);
    EXPECT_TRUE(pm->isMessageBoxVisible());

    // The total since the last frame with a message is now 500 + 250 + 251 = 1001 ms, just past
    // the second, so the box hides and pointer events at its old place are no longer held back.
    clock.advanceMilliSecs(251);
    pm->renderMessage();
    EXPECT_FALSE(pm->isMessageBoxVisible());
    EXPECT_FALSE(overlayTakes(centre.X, centre.Y));
}

// A clock whose every reading is a millisecond later: a frame slow enough that the clock ticks
// while the box is built.
class TickingClock : public ManualClock {
public:
    using ManualClock::ManualClock;
    // Advances before reading, so even the first reading is one millisecond past the start value.
    // The override must be const like the base method, hence the cast; it is valid only as long as
    // the object itself is not declared const.
    MonotonicReading monotonic() const override {
        const_cast<TickingClock*>(this)->advanceMilliSecs(1);
        return ManualClock::monotonic();
    }
};

TEST_F(PanelMessagesTest, BoxShowsWhenTheClockTicksWhileItIsBuilt) {
    // Starts later than the fixture's clock, so time does not run backwards for the application
    // when the clocks are swapped.
    TickingClock ticking(60000000);
    setClock(&ticking);
    pm->setMessage(&owners[0], "The recording cannot be opened.", PanelManager::RED, -1);
    for (int frame = 0; frame < 3; ++frame) {
        pm->renderMessage();
        EXPECT_TRUE(pm->isMessageBoxVisible()) << frame;
    }
    // The ticking clock is a local and dies with this test body, before TearDown stops the
    // application, so the fixture's clock must be back by then. The checks above are EXPECT and
    // not ASSERT, so a failure still reaches this line.
    setClock(&clock);
}

TEST_F(PanelMessagesTest, HiddenOrDisabledBoxNeitherFadesNorTakesTaps) {
    pm->setMessage(&owners[0], "Check fuel", PanelManager::YELLOW, -1);
    pm->renderMessage();
    // Without a message the box is in its fading second, the only state in which a hidden frame
    // could wrongly reduce the alpha.
    pm->removeMessage(&owners[0]);
    const irr::core::vector2d<int> centre = boxCentre();

    pm->messagesHidden = true;
    clock.advanceMilliSecs(500);
    pm->renderMessage();
    EXPECT_EQ(PanelManagerProbe::messageBoxColor(*pm).getAlpha(), 200u);
    EXPECT_FALSE(overlayTakes(centre.X, centre.Y));
    pm->processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, centre.X, centre.Y));
    pm->processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, centre.X, centre.Y));
    // Both the press and the release at the box's place reached the menu.
    EXPECT_EQ(menu->seen, 2);

    // It comes back unchanged while it has not timed out.
    pm->messagesHidden = false;
    pm->renderMessage();
    EXPECT_TRUE(pm->isMessageBoxVisible());
    // The time spent hidden still counts: 500 ms have passed, so this first visible frame scales
    // the untouched 200 by 0.5. Had the hidden frame scaled it as well, the result would be 50.
    EXPECT_EQ(PanelManagerProbe::messageBoxColor(*pm).getAlpha(), 100u);
    EXPECT_TRUE(overlayTakes(centre.X, centre.Y));

    // Hiding is already off again, so this shows that disabling alone lets a press through to the
    // menu.
    pm->messagesDisabled = true;
    pm->processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, centre.X, centre.Y));
    EXPECT_EQ(menu->seen, 3);
}

// The expected rectangles are rebuilt from the measured text. The padding is 5 pixels on the left,
// top and bottom but 10 on the right. For example, with B0 = 626 and a text 20 high, the text
// spans rows 601 to 621 and the box 596 to 626.
TEST_F(PanelMessagesTest, BoxSitsAboveTheBottomBarCentredAndWrapped) {
    const int W = PanelManagerProbe::screenWidth(*pm);
    const int BH = app.context->getRecommendedButtonHeight();
    ASSERT_EQ(W, 1280);
    ASSERT_FALSE(app.context->portrait);

    pm->setMessage(&owners[0], "Vantora has been updated to version 3.3.", PanelManager::GREY, -1);
    pm->renderMessage();
    const std::wstring& text = PanelManagerProbe::messageText(*pm);
    const irr::core::dimension2du size = font()->getDimension(text.c_str());
    const int tw = static_cast<int>(size.Width);
    const int th = static_cast<int>(size.Height);
    const int L = static_cast<int>(W / 2.0 - tw / 2.0 + 0.5);
    const int B0 = PanelManagerProbe::panelAreaBottom(*pm) - BH;  // landscape: one bar higher
    EXPECT_EQ(PanelManagerProbe::messageBox(*pm), rect<int>(L - 5, B0 - 5 - th - 5, L + tw + 10, B0));
    EXPECT_EQ(PanelManagerProbe::messageTextRect(*pm), rect<int>(L, B0 - 5 - th, L + tw, B0 - 5));

    // A text wider than 0.9 W is wrapped into several lines that fit.
    std::string longText;
    for (int i = 0; i < 80; ++i) longText += "runway ";
    // Reusing the owner replaces the short text, so the box holds the long one alone and the
    // measured width is that of its widest line, at most 0.9 * 1280 = 1152.
    pm->setMessage(&owners[0], longText, PanelManager::GREY, -1);
    pm->renderMessage();
    const std::wstring& wrapped = PanelManagerProbe::messageText(*pm);
    EXPECT_NE(wrapped.find(L'\n'), std::wstring::npos);
    EXPECT_LE(static_cast<int>(font()->getDimension(wrapped.c_str()).Width), static_cast<int>(0.9 * W));
    EXPECT_GT(PanelManagerProbe::messageBox(*pm).UpperLeftCorner.X, 0);
}

// Whether the box moves is decided by the text rows D to C, both included, not by the box with its
// padding: a band ending at D moves it, one ending at D - 1 or starting at C + 1 does not. When it
// moves, its bottom edge lands on the band's top. With D = 601 and C = 621, a band from 619 puts
// the box at rows 589 to 619 and the text's bottom at 614.
TEST_F(PanelMessagesTest, BoxKeepsClearOfTheReportedBand) {
    pm->setMessage(&owners[0], "Terrain", PanelManager::RED, -1);
    pm->renderMessage();
    const rect<int> home = PanelManagerProbe::messageBox(*pm);
    const rect<int> text = PanelManagerProbe::messageTextRect(*pm);
    const int th = text.getHeight();
    const int C = text.LowerRightCorner.Y;
    const int D = text.UpperLeftCorner.Y;

    struct Case {
        const char* name;
        int top, bottom;
        bool moves;
    };
    const Case cases[] = {
        {"over the bottom line", C - 2, C + 40, true},
        {"over the top line", D - 40, D, true},
        {"inside the text rows", D + 1, C - 1, true},
        {"covering the box", D - 100, C + 100, true},
        {"above the box", D - 100, D - 1, false},
        {"below the text", C + 1, C + 3, false},
        {"empty: bottom not below top", C + 10, D - 10, false},
        {"empty: one row", C, C, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The band can only grow between clears, so without this each case would be tested against
        // the union with the earlier ones.
        pm->clearNonMessageYArea();
        pm->updateNonMessageYArea(c.top, c.bottom);
        pm->renderMessage();
        const rect<int>& box = PanelManagerProbe::messageBox(*pm);
        if (c.moves) {
            EXPECT_EQ(box.LowerRightCorner.Y, c.top);
            EXPECT_EQ(PanelManagerProbe::messageTextRect(*pm).LowerRightCorner.Y, c.top - 5);
            EXPECT_EQ(box.UpperLeftCorner.Y, c.top - 5 - th - 5);
        } else {
            EXPECT_EQ(box, home);
        }
    }
}

// A window the pilot opened is never covered: the box moves up above it, or is neither drawn nor
// takes taps while no place up to the screen's top is clear. A window that fills the screen is a
// screen of its own, whose toasts it places itself (its band, messagesHidden).
TEST_F(PanelMessagesTest, BoxMakesWayForOpenWindows) {
    const int W = PanelManagerProbe::screenWidth(*pm);
    const int H = PanelManagerProbe::screenHeight(*pm);
    pm->setMessage(&owners[0], "WARNING: Approach procedure\nwith unknown accuracy", PanelManager::RED, -1);
    pm->renderMessage();
    const rect<int> home = PanelManagerProbe::messageBox(*pm);
    struct Case {
        const char* name;
        rect<int> window;
        enum { STAYS, ABOVE, HIDDEN } box;
    };
    const Case cases[] = {
        {"over its bottom rows",
         {home.UpperLeftCorner.X - 20, home.LowerRightCorner.Y - 10, home.LowerRightCorner.X + 20, H - 60},
         Case::ABOVE},
        {"beside it", {home.LowerRightCorner.X + 1, 100, W - 10, H - 60}, Case::STAYS},
        {"filling the screen", {0, 0, W, H}, Case::STAYS},
        {"from the top down over it", {home.UpperLeftCorner.X, 0, home.UpperLeftCorner.X + 10, H - 60}, Case::HIDDEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The GUI environment owns the window. It stays open for one case and is removed at the
        // end of the loop body, so no case sees the previous one's window.
        irr::gui::IGUIWindow* window = app.device->getGUIEnvironment()->addWindow(c.window);
        pm->renderMessage();
        const rect<int> box = PanelManagerProbe::messageBox(*pm);
        switch (c.box) {
            case Case::STAYS:
                EXPECT_EQ(box, home);
                EXPECT_TRUE(overlayTakes(home.getCenter().X, home.getCenter().Y));
                break;
            case Case::ABOVE:
                // The box ends one row above the window. In this case the window starts 10 rows
                // above the box's old bottom, so the box moves up by 11 rows with its height
                // unchanged.
                EXPECT_EQ(box.LowerRightCorner.Y, c.window.UpperLeftCorner.Y - 1);
                EXPECT_EQ(box.getHeight(), home.getHeight());
                EXPECT_EQ(PanelManagerProbe::messageTextRect(*pm).LowerRightCorner.Y, box.LowerRightCorner.Y - 5);
                EXPECT_TRUE(overlayTakes(box.getCenter().X, box.getCenter().Y));
                EXPECT_FALSE(overlayTakes(home.getCenter().X, home.LowerRightCorner.Y - 2)) << "a tap on the window";
                break;
            case Case::HIDDEN: {
                EXPECT_FALSE(overlayTakes(home.getCenter().X, home.getCenter().Y));
                // The menu's count carries over between cases, so the check uses the difference.
                const int seen = menu->seen;
                pm->processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, home.getCenter().X, home.getCenter().Y));
                pm->processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, home.getCenter().X, home.getCenter().Y));
                EXPECT_EQ(menu->seen, seen + 2) << "the taps go on";
                EXPECT_EQ(pm->getMessageCount(), 1u) << "and the message waits";
                break;
            }
        }
        window->remove();
        pm->renderMessage();
        EXPECT_EQ(PanelManagerProbe::messageBox(*pm), home) << "back once the window is closed";
    }
}

// Clearing sets the top to the screen height and the bottom to 0, an empty band that any update
// can widen: the top takes the smaller value and the bottom the larger. So (400, 500) followed by
// (450, 480) stays as it is, while (300, 650) extends both ends.
TEST_F(PanelMessagesTest, BandOnlyWidensUntilCleared) {
    const int H = PanelManagerProbe::screenHeight(*pm);
    pm->clearNonMessageYArea();
    EXPECT_EQ(PanelManagerProbe::messageFreeBand(*pm), std::make_pair(H, 0));
    pm->updateNonMessageYArea(400, 500);
    pm->updateNonMessageYArea(450, 480);
    EXPECT_EQ(PanelManagerProbe::messageFreeBand(*pm), std::make_pair(400, 500));
    pm->updateNonMessageYArea(300, 650);
    EXPECT_EQ(PanelManagerProbe::messageFreeBand(*pm), std::make_pair(300, 650));
    pm->clearNonMessageYArea();
    EXPECT_EQ(PanelManagerProbe::messageFreeBand(*pm), std::make_pair(H, 0));
}

// While messages are refused, neither a new owner nor a new text for a known owner gets in,
// through the narrow or the wide string overload. Turning acceptance back on does not deliver them
// later.
TEST_F(PanelMessagesTest, RefusedMessagesAreLostHeldOnesStay) {
    pm->setMessage(&owners[0], "held", PanelManager::GREY, -1);
    pm->setAcceptMessagesEnabled(false);
    EXPECT_FALSE(pm->isAcceptMessagesEnabled());
    pm->setMessage(&owners[1], "refused", PanelManager::RED, -1);
    pm->setMessage(&owners[0], std::wstring(L"refused too"), PanelManager::RED, -1);
    pm->setAcceptMessagesEnabled(true);
    EXPECT_EQ(pm->getMessage(&owners[1]), nullptr);
    ASSERT_NE(pm->getMessage(&owners[0]), nullptr);
    EXPECT_EQ(pm->getMessage(&owners[0])->text, L"held");
}

// Taps on the box: which events the box consumes (the menu, next in the routing, does not see
// them) and whether the box and its messages survive.
TEST_F(PanelMessagesTest, TapOnTheBoxClosesItAndDeletesEveryMessage) {
    enum Where { IN, OUT };
    struct Step {
        irr::EMOUSE_INPUT_EVENT kind;
        Where where;
        bool consumed;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool boxStays;
    };
    const Case cases[] = {
        {"press and release inside",
         {{irr::EMIE_LMOUSE_PRESSED_DOWN, IN, true}, {irr::EMIE_LMOUSE_LEFT_UP, IN, true}},
         false},
        {"press inside, drag out, release outside: everything swallowed until the next press",
         {{irr::EMIE_LMOUSE_PRESSED_DOWN, IN, true},
          {irr::EMIE_MOUSE_MOVED, OUT, true},
          {irr::EMIE_LMOUSE_LEFT_UP, OUT, true},
          {irr::EMIE_MOUSE_MOVED, OUT, true},
          {irr::EMIE_LMOUSE_PRESSED_DOWN, OUT, false},
          {irr::EMIE_LMOUSE_LEFT_UP, IN, false}},
         true},
        {"press outside, release inside",
         {{irr::EMIE_LMOUSE_PRESSED_DOWN, OUT, false}, {irr::EMIE_LMOUSE_LEFT_UP, IN, false}},
         true},
        {"moves without a press go on", {{irr::EMIE_MOUSE_MOVED, IN, false}}, true},
    };
    // Messages are set anew for each case, because a completed tap deletes them. The press far
    // outside at the end of the body ends the swallowing that a press on the box started, which
    // would otherwise carry over into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pm->setMessage(&owners[0], "Traffic", PanelManager::YELLOW, -1);
        pm->setMessage(&owners[1], "Low Battery", PanelManager::RED, -1);
        pm->renderMessage();
        // A copy, since the steps may close the box while later steps and checks still need its
        // original position.
        const rect<int> box = PanelManagerProbe::messageBox(*pm);
        for (const Step& s : c.steps) {
            // Bounds are inside.
            const int x = s.where == IN ? box.LowerRightCorner.X : box.LowerRightCorner.X + 1;
            // Inside means the top right corner itself, which checks that the bounds count as part
            // of the box; outside is just one column further right.
            const int y = s.where == IN ? box.UpperLeftCorner.Y : box.UpperLeftCorner.Y;
            const int before = menu->seen;
            pm->processEvent(mouse(s.kind, x, y));
            // An unchanged count means the box kept the event, since every event passed on raises
            // it.
            EXPECT_EQ(menu->seen == before, s.consumed) << s.kind;
        }
        EXPECT_EQ(pm->isMessageBoxVisible(), c.boxStays);
        EXPECT_EQ(pm->getMessageCount(), c.boxStays ? 2u : 0u);
        if (!c.boxStays) {
            EXPECT_FALSE(overlayTakes(box.getCenter().X, box.getCenter().Y));
            // With nothing left to merge, the next frame brings nothing back.
            pm->renderMessage();
            EXPECT_FALSE(pm->isMessageBoxVisible());
        }
        // Leave a clean state for the next case.
        pm->processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, -50, -50));
        pm->removeAllMessages();
    }
}

}  // namespace

}  // namespace panel_messages_test
