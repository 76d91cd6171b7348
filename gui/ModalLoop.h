#pragma once
// The frame loop of a blocking dialog of the GUI library: it draws the GUI itself and leaves the
// rest of a frame (background work, pacing, screen changes) to the application.
#include <SColor.h>

#include <functional>

class ICommonAppContext;

// Runs passes while keepRunning() holds and the device runs. Each pass clears colour and depth
// to clearColour, draws the GUI environment, calls drawAfterGUI (such as the text input system's
// render), ends the scene, runs the application's per-frame work (which also paces the loop),
// yields the device and then calls afterFrame. Either function may be empty. Returns true when
// keepRunning() ended the loop, false when the device stopped first (or there is no device).
bool runModalLoop(ICommonAppContext* context, irr::video::SColor clearColour, const std::function<bool()>& keepRunning,
                  const std::function<void()>& drawAfterGUI, const std::function<void()>& afterFrame);
