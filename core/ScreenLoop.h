#pragma once
// A blocking screen's loop over the application's screen: the one modal loop of the GUI library
// with the application's parts named (the sensors' update, the panel manager's passes and input
// routing, the text input's keyboard, the screenshot key). Each part is off unless asked for.
#include "gui/ModalLoop.h"

class Context;

struct ScreenLoopOptions : ModalLoopOptions {
    enum SensorUpdate {
        NO_SENSOR_UPDATE,
        SENSORS_BEFORE_EVENTS,  // at the pass start, before passStart
        SENSORS_AFTER_EVENTS,   // after the events' stop check, before beforeFrameWork
    };
    SensorUpdate sensors = NO_SENSOR_UPDATE;
    // Each event goes to the panel manager before onEvent.
    bool eventsToScreen = false;
    // The panel manager's Render under the GUI, before drawBeforeGUI.
    bool renderBeforeGUI = false;
    // After the GUI and drawAfterGUI: the panel manager's RenderAfterGUI, the text input's
    // keyboard, the pending screenshot, in this order.
    bool renderAfterGUI = false;
    bool textInput = false;
    bool screenshot = false;
};

// Runs the loop on the context's device with the context's frame work; the events come from the
// context's event receiver unless nextEvent is given. Returns as runModalLoop.
bool runScreenLoop(Context* context, const ScreenLoopOptions& options);
