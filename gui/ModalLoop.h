#pragma once
// The one frame loop of every blocking screen and dialog: the GUI library draws the GUI itself and
// leaves the rest of a frame (background work, pacing, screen changes) to the application. The
// screens differ in the order and the parts of a pass; the options say which parts run.
#include <SColor.h>

#include <functional>

namespace irr {
struct SEvent;
class IrrlichtDevice;
}  // namespace irr
class ICommonAppContext;

// How the queued events reach the loop's handler.
enum class ModalEvents {
    None,          // the loop takes no events
    AllQueued,     // every queued event, in every pass
    UntilStopped,  // every queued event until keepRunning() turns false; the rest stay queued
    OnePerPass,    // one event per pass: a pass that takes one ends after handling it, and only a
                   // pass without one goes on (after-events work, frame work, drawing)
};

// Where in a pass the application's per-frame work (ICommonAppContext::runModalFrameWork) runs.
enum class ModalFrameWork {
    None,        // not at all
    BeforeDraw,  // after the events, before the frame is drawn
    AfterDraw,   // after the frame is drawn and before passEnd
};

// One pass, in this order:
//   1. keepRunning() and the device's run(), in the order deviceFirst gives; the loop ends when
//      either fails
//   2. passStart; then, with stopAfterPassStart, keepRunning() once more
//   3. the events (see ModalEvents), each handed to onEvent
//   4. afterEvents; then, with stopAfterEvents, keepRunning() once more
//   5. beforeFrameWork
//   6. the frame work, when BeforeDraw; onFrameWork may end the loop at once
//   7. the frame (unless skipDrawWhenMinimised and the window is minimised, or the device has no
//      driver): clear colour and depth to clearColour, drawBeforeGUI, the GUI environment
//      (drawGUI), drawAfterGUI, end of scene
//   8. the frame work, when AfterDraw (onFrameWork as in 6); the device yields (yieldDevice)
//   9. passEnd
// Empty functions are skipped.
struct ModalLoopOptions {
    irr::video::SColor clearColour{0xFF000000};
    // The loop goes on while this holds; empty: until the device stops.
    std::function<bool()> keepRunning;
    // Ask the device before keepRunning() rather than after it.
    bool deviceFirst = false;

    std::function<void()> passStart;
    bool stopAfterPassStart = false;

    ModalEvents events = ModalEvents::None;
    // Takes the next queued event into its argument; false when none is queued.
    std::function<bool(irr::SEvent&)> nextEvent;
    std::function<void(const irr::SEvent&)> onEvent;

    std::function<void()> afterEvents;
    bool stopAfterEvents = false;
    std::function<void()> beforeFrameWork;

    ModalFrameWork frameWork = ModalFrameWork::BeforeDraw;
    // Gets runModalFrameWork's answer; true ends the loop at once (nothing more of the pass runs).
    std::function<bool(int)> onFrameWork;

    bool skipDrawWhenMinimised = false;
    std::function<void()> drawBeforeGUI;
    bool drawGUI = true;
    std::function<void()> drawAfterGUI;
    bool yieldDevice = false;
    std::function<void()> passEnd;
};

// Runs passes on the device until the options end the loop or the device stops. The context
// gives the frame work; null: none (a screen that runs before the application stands). Returns
// true when the options ended the loop, false when the device stopped first (or there is none).
bool runModalLoop(irr::IrrlichtDevice* device, ICommonAppContext* context, const ModalLoopOptions& options);
// The same on the context's device.
bool runModalLoop(ICommonAppContext* context, const ModalLoopOptions& options);
