#pragma once
// Free helpers of the GUI library that the whole program uses.

namespace irr {
class IrrlichtDevice;
}

// Draws one frame holding only the text, white and centred on black, so the pilot sees that long
// work on the GUI thread is still going on. Runs the device once first (window events are
// processed); the frame is skipped while the window is inactive. A null text draws an empty
// frame. Returns the device's run() result: false once the device is closing.
bool showState(irr::IrrlichtDevice* device, const wchar_t* text);
