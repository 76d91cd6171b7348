#pragma once
// Parent images of background charts: the image of an inner area of the area tree built from the
// images of its children, level by level up to the root, so the map can show one coarse image
// where it would otherwise draw hundreds of leaf images.
#include <functional>
#include <list>
#include <string>

class IArea;
namespace irr {
class IrrlichtDevice;
}

// Progress of a rebuild: a text and the fraction done; answers true when the user cancelled.
using MipMapProgress = std::function<bool(const std::wstring& text, double fraction)>;

// Set when the user cancels a build; the caller clears it before a vendor's rebuild.
extern bool mipMapRecalcCancelled;

// Builds the image of inner area index from the images prefix + child + ".png" of its children
// and writes it to prefix + index + ".png" (size x size, 32-bit ARGB). Each child pixel lands on
// the parent pixel nearest to its north-west corner; pixels landing together are averaged, alpha
// 0 pixels never count and parent pixels that receive none stay transparent. Does nothing for a
// leaf. False only when the image could not be written (or made).
bool calculateMipMapLevel(IArea** areas, int index, int size, const std::string& prefix, irr::IrrlichtDevice* device);

// Builds every parent level above the given areas (indices of the tree) and returns the areas
// whose images were built, in build order; empty when cancelled (mipMapRecalcCancelled set).
// progress may be empty. writeFailures, when given, counts the images that could not be written.
std::list<int> calculateMipMaps(const std::list<int>& areas, int size, const std::string& prefix, IArea** tree,
                                irr::IrrlichtDevice* device, const std::wstring& text, const MipMapProgress& progress,
                                int* writeFailures = nullptr);
