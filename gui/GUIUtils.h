#pragma once
// Free helpers of the GUI library that the whole program uses.

#include <string>

namespace irr {
class IrrlichtDevice;
namespace io {
class IFileSystem;
}
}  // namespace irr
class IniFile;

// Draws one frame holding only the text, white and centred on black, so the pilot sees that long
// work on the GUI thread is still going on. Runs the device once first (window events are
// processed); the frame is skipped while the window is inactive. A null text draws an empty
// frame. Returns the device's run() result: false once the device is closing.
bool showState(irr::IrrlichtDevice* device, const wchar_t* text);

// Reads the whole file through the engine's file system (so files inside mounted archives are
// found too) and merges its settings text into out. A file that cannot be opened leaves out as
// it was.
void readIniWithAssetSupport(irr::io::IFileSystem* fs, const std::string& path, IniFile& out);
