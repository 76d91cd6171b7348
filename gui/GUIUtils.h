#pragma once
// Free helpers of the GUI library that the whole program uses.

#include <SColor.h>
#include <rect.h>
#include <vector2d.h>

#include <functional>
#include <string>
#include <vector>

namespace irr {
class IrrlichtDevice;
namespace io {
class IFileSystem;
}
namespace gui {
class IGUIElement;
}
namespace scene {
class IMesh;
}
namespace video {
class IImage;
class IVideoDriver;
}  // namespace video
}  // namespace irr
class IniFile;

// Draws one frame holding only the text, white and centred on black, so the pilot sees that long
// work on the GUI thread is still going on. Runs the device once first (window events are
// processed); the frame is skipped while the window is minimised. A null text draws an empty
// frame. Returns the device's run() result: false once the device is closing.
bool showState(irr::IrrlichtDevice* device, const wchar_t* text);

// Reads the whole file through the engine's file system (so files inside mounted archives are
// found too) and merges its settings text into out. A file that cannot be opened leaves out as
// it was.
void readIniWithAssetSupport(irr::io::IFileSystem* fs, const std::string& path, IniFile& out);

// Reads the whole file through the engine's file system. On success data is a new array of
// exactly size bytes (no terminator) that the caller frees with delete[]. On failure one line
// "Unable to load file: <path>" goes to stderr, data becomes null and size 0.
bool loadFileWithAssetSupport(irr::io::IFileSystem* fs, const std::string& path, char*& data, unsigned int& size);

// Like loadFileWithAssetSupport, into a vector resized to the file's size. On failure the
// vector is left as it was and nothing is written.
bool loadFileWithAssetSupportIntoVector(irr::io::IFileSystem* fs, const std::string& path, std::vector<char>& data);

// Function objects that read the file later, with a copy of the path. The file system must
// outlive them.
std::function<bool(char*&, unsigned int&)> createLoadFileFunction(irr::io::IFileSystem* fs, const std::string& path);
std::function<bool(std::vector<char>&)> createLoadFileIntoVectorFunction(irr::io::IFileSystem* fs,
                                                                         const std::string& path);

// Keeps a pop-up inside the bounds: a too wide rectangle is narrowed symmetrically (only then is
// the height left alone), then it is shifted back inside from the left/top and the right/bottom.
irr::core::rect<int> limitRect(irr::core::rect<int> rect, const irr::core::rect<int>& bounds);

// Whether the element and all its ancestors are visible.
bool isTrulyVisible(const irr::gui::IGUIElement* element);

// The text as it fits a width in the font: whole when it fits, else cut at its end with "..."
// in place of what does not fit (only "..." or less when not even one character does).
std::wstring fitWithEllipsis(const std::wstring& text, irr::gui::IGUIFont* font, irr::s32 width);

// Whether the element is visible with all its ancestors and covers the rectangle with positive
// area (shared edges do not count), or contains the point (edges included). Absolute coordinates.
bool isOverlayedBySingleGUIElement(irr::gui::IGUIElement* element, const irr::core::rect<int>& rect);
bool isOverlayedBySingleGUIElement(irr::gui::IGUIElement* element, const irr::core::vector2d<int>& point);

// The same test on the element's descendants (not the element itself); an invisible child hides
// its whole subtree.
bool isOverlayedByGUIElements(irr::gui::IGUIElement* element, const irr::core::rect<int>& rect);
bool isOverlayedByGUIElements(irr::gui::IGUIElement* element, const irr::core::vector2d<int>& point);

// The first truly visible window of the subtree (depth first, in child order) that overlaps the
// rectangle, edges included, or null. A window that `counts` turns down is looked into instead
// (without a filter every window counts). Nothing under a hidden element is visited.
irr::gui::IGUIElement* findOverlappingWindow(irr::gui::IGUIElement* element, const irr::core::rect<int>& rect,
                                             const std::function<bool(const irr::gui::IGUIElement*)>& counts = {});
// Whether a truly visible window of the subtree overlaps the rectangle.
bool checkGUIOverlap(irr::gui::IGUIElement* element, const irr::core::rect<int>& rect);

// Colour between pixels as an inverse-distance weighting of the four neighbouring pixels; a
// sample exactly on a pixel takes that pixel's colour. Neighbours outside the image are left out.
// Transparent black when there is no image or no neighbour inside it.
irr::video::SColor getInterpolatedColor(irr::video::IImage* image, double x, double y);

// Frees the driver's hardware buffers of every mesh buffer of the mesh.
void removeMeshHardwareBuffers(irr::video::IVideoDriver* driver, irr::scene::IMesh* mesh);

// Focuses the edit box, puts the cursor at its end and selects its whole text, so that typing
// replaces it.
void focusTargetBox(irr::IrrlichtDevice* device, irr::gui::IGUIElement* element);
