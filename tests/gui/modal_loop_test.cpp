// The one modal loop: the order of a pass's parts, the ways it ends (the caller's condition at its
// three places, the frame work's answer, the device stopping, in the order deviceFirst gives), the
// three event forms, and in a real window the clear colour and the GUI pass.
#include <IGUIEnvironment.h>
#include <IGUIStaticText.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <deque>
#include <functional>
#include <string>

#include "FakeAppContext.h"
#include "GLTestWindow.h"
#include "gui/ModalLoop.h"

namespace modal_loop_test {

namespace {

using namespace irr;

// Every part of a pass writes its letter into the trace: k keepRunning, S passStart, the event's
// own character for each event handled, A afterEvents, B beforeFrameWork, W the frame work,
// d drawBeforeGUI, g drawAfterGUI, P passEnd. The event "!" makes keepRunning false, "#" stops
// the device.
struct Rig {
    // The hook and the callbacks made by options() capture this, so a rig must stay at one address
    // and outlive the options and the loop run with them.
    explicit Rig(IrrlichtDevice* device) : device(device), context(device) {
        context.onModalFrameWork = [this] { trace += 'W'; };
    }

    // Fills in the tracing callbacks only. The event form, the place of the frame work and the
    // stop checks stay at their defaults until a case's adjust sets them.
    ModalLoopOptions options() {
        ModalLoopOptions o;
        o.keepRunning = [this] {
            trace += 'k';
            return running;
        };
        o.passStart = [this] {
            trace += 'S';
            if (stopInPassStart) running = false;
        };
        o.nextEvent = [this](SEvent& event) {
            // False tells the loop that the queue is empty, which ends the draining of AllQueued
            // and UntilStopped and lets a OnePerPass pass go on to its frame.
            if (queue.empty()) return false;
            event = SEvent{};
            event.EventType = EET_USER_EVENT;
            event.UserEvent.UserData1 = queue.front();
            queue.pop_front();
            return true;
        };
        o.onEvent = [this](const SEvent& event) {
            const char c = static_cast<char>(event.UserEvent.UserData1);
            trace += c;
            // This only changes what keepRunning answers next. With "1!2" and AllQueued the 2 is
            // still handled, and the loop ends at the next k.
            if (c == '!') running = false;
            if (c == '#') device->closeDevice();
        };
        o.afterEvents = [this] { trace += 'A'; };
        o.beforeFrameWork = [this] { trace += 'B'; };
        o.drawBeforeGUI = [this] { trace += 'd'; };
        o.drawAfterGUI = [this] { trace += 'g'; };
        o.passEnd = [this] {
            trace += 'P';
            // Only a pass that reaches its end is counted. Passes cut short, as "S1" under
            // OnePerPass, do not bring the closing of the device nearer.
            if (++passes == closeAfterPasses) device->closeDevice();
        };
        return o;
    }

    IrrlichtDevice* device;
    FakeAppContext context;
    std::string trace;
    std::deque<char> queue;
    bool running = true;
    bool stopInPassStart = false;
    int passes = 0;
    // Bounds a case whose condition stays true: the "no events" case never handles its "!", runs
    // three whole passes and then ends through the device.
    int closeAfterPasses = 3;
};

// One row: the events are queued one character each, adjust changes the options and the rig before
// the loop starts, and the rest is the exact outcome. endedByOptions is the loop's return value,
// true when keepRunning or onFrameWork ended it and false when the device did.
struct Case {
    const char* name;
    std::string events;
    std::function<void(ModalLoopOptions&, Rig&)> adjust;
    std::string trace;
    bool endedByOptions;
    std::size_t eventsLeft;
};

TEST(ModalLoop, PassOrderAndEndsFollowTheOptions) {
    const auto allQueued = [](ModalLoopOptions& o, Rig&) { o.events = ModalEvents::AllQueued; };
    const Case cases[] = {
        {"a whole pass, frame work before the frame", "1!", allQueued, "kS1!ABWdgPk", true, 0},
        {"frame work after the frame", "1!",
         [](ModalLoopOptions& o, Rig&) {
             o.events = ModalEvents::AllQueued;
             o.frameWork = ModalFrameWork::AfterDraw;
         },
         "kS1!ABdgWPk", true, 0},
        {"no frame work", "1!",
         [](ModalLoopOptions& o, Rig&) {
             o.events = ModalEvents::AllQueued;
             o.frameWork = ModalFrameWork::None;
         },
         "kS1!ABdgPk", true, 0},
        {"no events: the queue is left alone", "!", [](ModalLoopOptions&, Rig&) {}, "kSABWdgPkSABWdgPkSABWdgPk", false,
         1},
        {"every queued event, also after the stop", "1!2", allQueued, "kS1!2ABWdgPk", true, 0},
        {"events until stopped: the rest stays queued", "1!2",
         [](ModalLoopOptions& o, Rig&) { o.events = ModalEvents::UntilStopped; }, "kSk1k!kABWdgPk", true, 1},
        {"one event per pass: a pass with one ends after it", "12!",
         [](ModalLoopOptions& o, Rig&) { o.events = ModalEvents::OnePerPass; }, "kS1kS2kS!k", true, 0},
        {"one event per pass: an idle pass goes on", "1",
         [](ModalLoopOptions& o, Rig& r) {
             o.events = ModalEvents::OnePerPass;
             // The first pass handles the 1 and ends; the second finds the queue empty and runs
             // whole, so its passEnd closes the device. keepRunning still says true at the last k,
             // and the device gives the false result.
             r.closeAfterPasses = 1;
         },
         "kS1kSABWdgPk", false, 0},
        {"stop checked after the events", "1!",
         [](ModalLoopOptions& o, Rig&) {
             o.events = ModalEvents::AllQueued;
             // After A the condition is asked again within the pass. It is already false there, so
             // the pass stops with no frame work, no drawing and no passEnd.
             o.stopAfterEvents = true;
         },
         "kS1!Ak", true, 0},
        {"stop checked after the pass start", "1",
         [](ModalLoopOptions& o, Rig& r) {
             o.events = ModalEvents::AllQueued;
             o.stopAfterPassStart = true;
             r.stopInPassStart = true;
         },
         "kSk", true, 1},
        {"without the checks a stop waits for the next pass", "1",
         [](ModalLoopOptions& o, Rig& r) {
             o.events = ModalEvents::AllQueued;
             r.stopInPassStart = true;
         },
         "kS1ABWdgPk", true, 0},
        {"the frame work's answer ends the loop before the frame", "1",
         [](ModalLoopOptions& o, Rig& r) {
             o.events = ModalEvents::AllQueued;
             r.context.modalFrameWorkAnswer = 2;
             o.onFrameWork = [&r](int answer) {
                 r.trace += static_cast<char>('0' + answer);
                 // True ends the loop at once: nothing is drawn, passEnd is not called and
                 // keepRunning is not asked again, yet the result counts as ended by the options.
                 return answer == 2;
             };
         },
         "kS1ABW2", true, 0},
        {"an answer that does not end the loop", "1!",
         [](ModalLoopOptions& o, Rig& r) {
             o.events = ModalEvents::AllQueued;
             r.context.modalFrameWorkAnswer = 1;
             o.onFrameWork = [&r](int answer) {
                 r.trace += static_cast<char>('0' + answer);
                 return false;
             };
         },
         "kS1!ABW1dgPk", true, 0},
        {"the device stops: asked after the caller's condition", "#", allQueued, "kS#ABWdgPk", false, 0},
        {"the device stops: asked before the caller's condition", "#",
         [](ModalLoopOptions& o, Rig&) {
             o.events = ModalEvents::AllQueued;
             // In the row before, the last k is written and answers true before the device is
             // asked. Here the device is asked first, so no k follows P.
             o.deviceFirst = true;
         },
         "kS#ABWdgP", false, 0},
        {"the device stopped and the condition false: the condition answers first", "",
         [](ModalLoopOptions&, Rig& r) {
             r.running = false;
             r.device->closeDevice();
         },
         "k", true, 0},
        {"the device stopped and the condition false: the device answers first", "",
         [](ModalLoopOptions& o, Rig& r) {
             o.deviceFirst = true;
             r.running = false;
             r.device->closeDevice();
         },
         "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(320, 240));
        ASSERT_NE(device, nullptr);
        {
            // The scope ends the rig and the options before the device they point to is dropped.
            Rig rig(device);
            rig.queue.assign(c.events.begin(), c.events.end());
            ModalLoopOptions o = rig.options();
            c.adjust(o, rig);
            EXPECT_EQ(runModalLoop(&rig.context, o), c.endedByOptions);
            EXPECT_EQ(rig.trace, c.trace);
            EXPECT_EQ(rig.queue.size(), c.eventsLeft);
        }
        device->drop();
    }
}

TEST(ModalLoop, WithoutAContextTheLoopRunsWithoutFrameWorkAndWithoutADeviceNotAtAll) {
    IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(320, 240));
    ASSERT_NE(device, nullptr);
    Rig rig(device);
    rig.queue = {'!'};
    ModalLoopOptions o = rig.options();
    o.events = ModalEvents::AllQueued;
    // The frame work is still at its default here; with no context W drops out of the trace while
    // B, d, g and P stay.
    EXPECT_TRUE(runModalLoop(device, nullptr, o));
    EXPECT_EQ(rig.trace, "kS!ABdgPk");

    rig.trace.clear();
    // running is still false from the "!", but the result is false and the trace empty, so the
    // missing device ends the call before keepRunning is asked. A context does not stand in for
    // it.
    EXPECT_FALSE(runModalLoop(nullptr, &rig.context, o));
    EXPECT_FALSE(runModalLoop(static_cast<IrrlichtDevice*>(nullptr), nullptr, o));
    EXPECT_EQ(rig.trace, "");
    device->drop();
}

// In a real window: the frame is cleared to the options' colour, and the GUI (a filled text box)
// is drawn between the two draw functions only when asked for.
TEST(ModalLoopDrawn, ClearColourAndGUIPass) {
    GLTestWindow win({320, 240});
    if (!win.ok()) GTEST_SKIP() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(ELL_ERROR);
    gui::IGUIStaticText* box = win.device()->getGUIEnvironment()->addStaticText(
        L"", core::rect<s32>(100, 100, 200, 200), false, false, nullptr, -1, true);
    box->setBackgroundColor(video::SColor(255, 0, 0, 255));
    FakeAppContext context(win.device());

    struct Look {
        video::SColor clear;
        bool drawGUI;
    };
    // The two greys differ by one step, so a clear colour rounded on its way to the screen would
    // fail one of them. The black look turns the GUI off and expects no blue.
    for (const Look look : {Look{video::SColor(255, 128, 128, 128), true},
                            Look{video::SColor(255, 127, 127, 127), true}, Look{video::SColor(255, 0, 0, 0), false}}) {
        SCOPED_TRACE(look.clear.color);
        video::SColor underGUI, besideBox, onBox;
        int passes = 0;
        ModalLoopOptions o;
        o.clearColour = look.clear;
        o.drawGUI = look.drawGUI;
        o.keepRunning = [&] { return passes == 0; };
        // (150, 150) is the middle of the box. Read here it must still have the clear colour; read
        // after the GUI it is blue if the GUI was drawn. (20, 20) lies outside the box.
        o.drawBeforeGUI = [&] { underGUI = win.pixel(150, 150); };
        o.drawAfterGUI = [&] {
            besideBox = win.pixel(20, 20);
            onBox = win.pixel(150, 150);
        };
        o.passEnd = [&] { ++passes; };
        EXPECT_TRUE(runModalLoop(&context, o));
        EXPECT_EQ(passes, 1);
        EXPECT_EQ(underGUI, look.clear) << "cleared before anything is drawn";
        EXPECT_EQ(besideBox, look.clear);
        EXPECT_EQ(onBox, look.drawGUI ? video::SColor(255, 0, 0, 255) : look.clear);
    }
}

}  // namespace

}  // namespace modal_loop_test
