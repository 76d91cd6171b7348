#include "core/ScreenLoop.h"

#include <IEventReceiver.h>

#include "core/Context.h"
#include "core/EventReceiver.h"
#include "core/IScreenServices.h"
#include "gui/InputSystem.h"

namespace {

// First the one, then the other; either may be empty.
std::function<void()> chain(std::function<void()> first, std::function<void()> second) {
    if (!first) return second;
    if (!second) return first;
    return [first, second] {
        first();
        second();
    };
}

}  // namespace

bool runScreenLoop(Context* context, const ScreenLoopOptions& options) {
    if (context == nullptr) return false;
    ModalLoopOptions loop = options;
    // The services are looked up when used: a pass may replace them (a screen change).
    const auto updateSensors = [context] {
        if (context->screen != nullptr) context->screen->updateSensors();
    };
    if (options.sensors == ScreenLoopOptions::SENSORS_BEFORE_EVENTS)
        loop.passStart = chain(updateSensors, loop.passStart);
    if (options.sensors == ScreenLoopOptions::SENSORS_AFTER_EVENTS)
        loop.beforeFrameWork = chain(updateSensors, loop.beforeFrameWork);

    if (!loop.nextEvent) {
        loop.nextEvent = [context](irr::SEvent& event) {
            EventReceiver* receiver = context->eventReceiver;
            if (receiver == nullptr || !receiver->isEventAvailable()) return false;
            event = receiver->popEvent();
            return true;
        };
    }
    if (options.eventsToScreen) {
        const std::function<void(const irr::SEvent&)> handler = options.onEvent;
        loop.onEvent = [context, handler](const irr::SEvent& event) {
            if (context->screen != nullptr) context->screen->processEvent(event);
            if (handler) handler(event);
        };
    }

    if (options.renderBeforeGUI) {
        loop.drawBeforeGUI = chain(
            [context] {
                if (context->screen != nullptr) context->screen->Render();
            },
            loop.drawBeforeGUI);
    }
    if (options.renderAfterGUI) {
        loop.drawAfterGUI = chain(loop.drawAfterGUI, [context] {
            if (context->screen != nullptr) context->screen->RenderAfterGUI();
        });
    }
    if (options.textInput) {
        loop.drawAfterGUI = chain(loop.drawAfterGUI, [context] {
            if (context->inputSystem != nullptr) context->inputSystem->render();
        });
    }
    if (options.screenshot) {
        loop.drawAfterGUI = chain(loop.drawAfterGUI, [context] {
            if (context->eventReceiver != nullptr) context->eventReceiver->takePendingScreenshot();
        });
    }
    return runModalLoop(context, loop);
}
