/*
 * Drives the usage tracker with a hand-set clock, a null graphics device and a recording RPC
 * channel, and checks what it writes to statistics.ini and what it pushes. Building a tracker
 * already counts the start, saves the record and can push it, so the data folder and the active
 * flag have to be set before make. Later work happens in update, which must follow a draw when the
 * trail of screens is tested. Calls pile up in the channel for the whole test, so push counts
 * include those from construction.
 */
#include "online/AppTracker.h"

#include <gtest/gtest.h>

#include <memory>

#include "EngineInput.h"
#include "FakeRPC.h"
#include "TempDir.h"
#include "common/timing.h"

namespace {

// A tracker on the null device whose window activity and clock the test sets.
class AppTrackerTest : public testing::Test {
protected:
    AppTrackerTest() : scoped(clock) {}

    std::unique_ptr<AppTracker> make(bool send = true) {
        return std::make_unique<AppTracker>(&rpc, null.device, path(), "inst-1", "Vantora-3.3", send,
                                            [this] { return active; });
    }
    std::string path() const { return dir / "data/statistics.ini"; }
    IniFile stored() const { return IniFile(path()); }
    size_t pushes() const {
        size_t n = 0;
        for (const auto& c : rpc.calls) n += c.method == "pushAppTrackerData" ? 1 : 0;
        return n;
    }
    // Draws the GUI once (tracking elements note themselves) and runs the tracker's frame step.
    void frame(AppTracker& tracker) {
        null.env()->drawAll();
        tracker.update();
    }

    // Declared before scoped, which takes it in the constructor: members are built in this order
    // and destroyed in reverse.
    ManualClock clock{1000000, 1700000000};
    ScopedClock scoped;
    NullDevice null;
    FakeRPC rpc;
    TempDir dir;
    // The tracker reads this through a callback that holds the fixture, so a change shows at its
    // next query without a new tracker.
    bool active = false;
};

TEST_F(AppTrackerTest, FreshFileGetsTheRecordAndOnePush) {
    dir.write("data/.keep", "");
    auto tracker = make();
    const IniFile ini = stored();
    EXPECT_EQ(ini.get("inst-1", "startCount"), "1");
    EXPECT_EQ(ini.get("inst-1", "os"), "Linux");
    EXPECT_EQ(ini.get("inst-1", "appVersion"), "Vantora-3.3");
    EXPECT_EQ(ini.get("inst-1", "additionalFields.size"), "0");
    EXPECT_EQ(ini.get("inst-1", "lastVisibleGUIElements"), "");
    EXPECT_EQ(ini.get("inst-1", "lastUsageUnixTime"), "1700000001");
    EXPECT_EQ(ini.get("inst-1", "lastUsageTime"), "Tue Nov 14 22:13:21 2023 GMT");
    ASSERT_EQ(pushes(), 1u);
    const std::string& pushed = rpc.calls[0].params.at(0);
    EXPECT_NE(pushed.find("\"id\":\"inst-1\""), std::string::npos);
    EXPECT_NE(pushed.find("\"startCount\":1"), std::string::npos);
    EXPECT_NE(pushed.find("\"additionalFields\":[]"), std::string::npos);
    EXPECT_EQ(rpc.calls[0].caller, nullptr);  // a notification
}

TEST_F(AppTrackerTest, FifthStartPushesThePreviousTrailThenStartsAnEmptyOne) {
    IniFile before;
    before.setFromString("[inst-1]\nstartCount = 4\nadditionalFields.size = 2\n"
                         "additionalFields[0] = 3\nadditionalFields[1] = x\n[other]\nkeep = 1\n");
    before.set("inst-1", "lastVisibleGUIElements", " Prefs -");
    dir.write("data/.keep", "");
    ASSERT_TRUE(before.save(path()));
    auto tracker = make();
    EXPECT_EQ(tracker->getData().startCount, 5u);
    ASSERT_EQ(pushes(), 1u);
    // The push carries the old trail while the record is empty afterwards, so the push has to come
    // before the reset.
    EXPECT_NE(rpc.calls[0].params[0].find("\"lastVisibleGUIElements\":\" Prefs -\""), std::string::npos);
    EXPECT_EQ(tracker->getData().lastVisibleGUIElements, "");
    EXPECT_EQ(stored().get("inst-1", "startCount"), "5");
    EXPECT_EQ(stored().get("other", "keep"), "1");
    // The searched text has 6 characters, so a match must end the line. A failed find gives npos,
    // and npos + 6 wraps to 5, too short for a full record.
    EXPECT_EQ(tracker->getData().calcCSVLine().find(",3,x\r\n") + 6, tracker->getData().calcCSVLine().size());
}

TEST_F(AppTrackerTest, NothingLeavesWithoutThePilotsConsentButTheFileIsKept) {
    dir.write("data/.keep", "");
    {
        auto tracker = make(false);
        active = true;
        tracker->update();
        clock.advanceSecs(100);
        active = false;
        tracker->update();
        // 61 s goes past the sixty-second limit for a timed push, and still none is made. The
        // window is inactive here, so the total stays at 100 rather than 161.
        clock.advanceSecs(61);
        tracker->update();
    }
    EXPECT_EQ(pushes(), 0u);
    EXPECT_EQ(stored().get("inst-1", "totalUsageTime"), "100");
}

TEST_F(AppTrackerTest, TrailOfScreensAndActiveTime) {
    dir.write("data/.keep", "");
    auto tracker = make();
    irr::gui::IGUIElement* login = null.env()->addWindow(irr::core::rect<irr::s32>(0, 0, 50, 50));
    tracker->addGUIElementTracker("Login", login);
    tracker->addGUIElementTracker("ignored", nullptr);
    frame(*tracker);
    frame(*tracker);  // the same screen again adds nothing
    login->setVisible(false);
    frame(*tracker);
    frame(*tracker);
    // Four frames leave two entries: the name when the screen appears and a dash once no tracked
    // screen is visible.
    EXPECT_EQ(tracker->getData().lastVisibleGUIElements, " Login -");

    // Inactive at construction: the first update that sees the window active starts a period.
    active = true;
    tracker->update();
    clock.advanceSecs(50);
    active = false;
    tracker->update();
    active = true;
    tracker->update();
    clock.advanceSecs(100);
    active = false;
    tracker->update();
    EXPECT_EQ(tracker->getData().totalUsageTime, 150u);
    // 50 s and 100 s add up to 150. The longest usage is 150 too, although the window was inactive
    // in between; the clock did not move during that gap.
    EXPECT_EQ(tracker->getData().longestUsageTime, 150u);
}

TEST_F(AppTrackerTest, TimedPushComesStrictlyAfterSixtySeconds) {
    dir.write("data/.keep", "");
    auto tracker = make();
    tracker->setAdditionalField(28, "VFR", true);
    EXPECT_TRUE(tracker->getData().dirty);
    clock.advanceSecs(60.0);
    tracker->update();
    EXPECT_EQ(pushes(), 1u);
    clock.advanceMicroSecs(1);
    tracker->update();
    EXPECT_EQ(pushes(), 2u);
    EXPECT_FALSE(tracker->getData().dirty);
    EXPECT_EQ(stored().get("inst-1", "additionalFields[28]"), "VFR");
    EXPECT_EQ(stored().get("inst-1", "additionalFields.size"), "29");
}

TEST_F(AppTrackerTest, FieldsGrowAndOnlyMarkedChangesMakeTheRecordDirty) {
    dir.write("data/.keep", "");
    auto tracker = make();
    tracker->setAdditionalField(5, "t", false);
    // Setting index 5 grows the list to 6 entries; the gap at 4 reads as empty, and so does an
    // index beyond the end such as 99.
    EXPECT_EQ(tracker->getData().additionalFields.size(), 6u);
    EXPECT_EQ(tracker->getAdditionalField(4), "");
    EXPECT_EQ(tracker->getAdditionalField(99), "");
    EXPECT_FALSE(tracker->getData().dirty);
    tracker->setAdditionalField(5, "t", true);  // same text: nothing changes
    EXPECT_FALSE(tracker->getData().dirty);
}

TEST_F(AppTrackerTest, DestructionPushesOnlyWhatIsUnsaved) {
    dir.write("data/.keep", "");
    make().reset();  // clean record, no active period
    EXPECT_EQ(pushes(), 1u);
    active = true;
    auto tracker = make();  // active at construction: a period runs
    clock.advanceSecs(7);
    tracker.reset();
    // One push from the first tracker, one when the second is built and one when it is destroyed,
    // because its 7 s period was unsaved.
    EXPECT_EQ(pushes(), 3u);
    EXPECT_EQ(stored().get("inst-1", "totalUsageTime"), "7");
}

TEST_F(AppTrackerTest, TrackingElementsDieWithTheirScreenOrTheTracker) {
    dir.write("data/.keep", "");
    auto tracker = make();
    irr::gui::IGUIElement* prefs = null.env()->addWindow(irr::core::rect<irr::s32>(0, 0, 50, 50));
    irr::gui::IGUIElement* other = null.env()->addWindow(irr::core::rect<irr::s32>(0, 0, 50, 50));
    tracker->addGUIElementTracker("Prefs", prefs);
    tracker->addGUIElementTracker("Other", other);
    null.env()->drawAll();
    // Other would be the latest screen noted, but it is gone before update runs. The tracker must
    // not touch it, and Prefs enters the trail with the next frame.
    other->remove();  // drawn last in this frame, then gone
    tracker->update();
    EXPECT_EQ(tracker->getData().lastVisibleGUIElements, "");
    frame(*tracker);
    EXPECT_EQ(tracker->getData().lastVisibleGUIElements, " Prefs");
    tracker.reset();  // the screen outlives the tracker: its tracking child is gone (ASan)
    for (irr::gui::IGUIElement* child : prefs->getChildren())
        EXPECT_EQ(dynamic_cast<TrackGUIElement*>(child), nullptr);
    null.env()->drawAll();
}

TEST_F(AppTrackerTest, AFailedSaveIsLogged) {
    // No data folder: the save fails and says so.
    testing::internal::CaptureStdout();
    // Capturing starts before make because the save happens while the tracker is built.
    auto tracker = make();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("could not save the usage statistics"), std::string::npos);
}

}  // namespace
