#pragma once
// The engine's image loader for TIFF files (a GeoTIFF is a TIFF): decodes through libtiff,
// reading through the engine's file abstraction, into a 32-bit ARGB engine image. Registered
// with the video driver (addExternalImageLoader), it is found by the driver's image loading
// like the built-in loaders.
#include <IImageLoader.h>

#include <cstdint>

namespace irr {
namespace video {
class IVideoDriver;
}
}  // namespace irr

class TIFFImageLoader : public irr::video::IImageLoader {
public:
    // The engine computes an image's byte size in 32 bits, so no image may reach 4 GiB; a smaller
    // limit (in bytes of the decoded image) serves the fuzz target.
    static constexpr uint64_t kMaxImageBytes = 1ull << 32;
    explicit TIFFImageLoader(irr::video::IVideoDriver* driver, uint64_t maxImageBytes = kMaxImageBytes);

    // A name ending in a dot, T, I, F in either case and one more character (".tiff"); ".tif"
    // files reach the loader through the content test.
    bool isALoadableFileExtension(const irr::io::path& filename) const override;
    // True when libtiff can open the file as a TIFF.
    bool isALoadableFileFormat(irr::io::IReadFile* file) const override;
    // A new image (the caller drops it), or null when the file is no TIFF, its declared size is
    // too large for an engine image or it cannot be decoded; the reason goes to standard output.
    irr::video::IImage* loadImage(irr::io::IReadFile* file) const override;

    // Width and height above 0 and 4 x width x height below the limit.
    bool sizeFits(uint32_t width, uint32_t height) const;

private:
    irr::video::IVideoDriver* driver;
    uint64_t maxBytes;
};
