/*
 * Runs a blocking screen frame by frame, calling the caller's functions at each stage of a pass.
 * Nothing carries over between passes but the event buffer, so the end of the screen depends on
 * what keepRunning and onFrameWork answer at the moment they are asked. The return value tells the
 * caller whether its own options or the device ended the loop.
 */
#include "gui/ModalLoop.h"

#include <IEventReceiver.h>
#include <IGUIEnvironment.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include "common/ICommonAppContext.h"

using namespace irr;

namespace {

// Runs the frame work when it is due at this place; true when onFrameWork ends the loop.
bool frameWorkEnds(ICommonAppContext* context, const ModalLoopOptions& o, ModalFrameWork place) {
    if (o.frameWork != place || context == nullptr) return false;
    const int answer = context->runModalFrameWork();
    // Without onFrameWork the work has still run; its answer is dropped and the loop goes on.
    return o.onFrameWork && o.onFrameWork(answer);
}

}  // namespace

bool runModalLoop(IrrlichtDevice* device, ICommonAppContext* context, const ModalLoopOptions& o) {
    if (!device) return false;
    video::IVideoDriver* driver = device->getVideoDriver();
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    const auto running = [&o] { return !o.keepRunning || o.keepRunning(); };
    SEvent event{};
    for (;;) {
        // The order decides the result when both tests fail in one pass: false if the device is
        // asked first, otherwise true.
        if (o.deviceFirst) {
            if (!device->run()) return false;
            if (!running()) return true;
        } else {
            if (!running()) return true;
            if (!device->run()) return false;
        }

        if (o.passStart) o.passStart();
        if (o.stopAfterPassStart && !running()) return true;

        if (o.events == ModalEvents::OnePerPass) {
            if (o.nextEvent && o.nextEvent(event)) {
                if (o.onEvent) o.onEvent(event);
                // Going back to the top repeats both end tests between two events, and skips
                // drawing and passEnd while events keep coming.
                continue;
            }
        } else if (o.events != ModalEvents::None && o.nextEvent) {
            // running() must come before nextEvent, which would otherwise take an event off the
            // queue that nobody handles.
            while ((o.events != ModalEvents::UntilStopped || running()) && o.nextEvent(event))
                if (o.onEvent) o.onEvent(event);
        }

        if (o.afterEvents) o.afterEvents();
        if (o.stopAfterEvents && !running()) return true;
        if (o.beforeFrameWork) o.beforeFrameWork();

        if (frameWorkEnds(context, o, ModalFrameWork::BeforeDraw)) return true;

        if (driver && (!o.skipDrawWhenMinimised || !device->isWindowMinimized())) {
            driver->beginScene(true, true, o.clearColour);
            if (o.drawBeforeGUI) o.drawBeforeGUI();
            if (o.drawGUI && env) env->drawAll();
            if (o.drawAfterGUI) o.drawAfterGUI();
            driver->endScene();
        }

        if (frameWorkEnds(context, o, ModalFrameWork::AfterDraw)) return true;
        if (o.yieldDevice) device->yield();
        if (o.passEnd) o.passEnd();
    }
}

bool runModalLoop(ICommonAppContext* context, const ModalLoopOptions& options) {
    return runModalLoop(context ? context->getIrrlichtDevice() : nullptr, context, options);
}
