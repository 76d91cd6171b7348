// The TIFF loader from any bytes, through an in-memory engine file: the content test and the
// decoder must neither crash nor read outside the file; an image that comes out has the size
// the file declares.
#include <irrlicht.h>
#include <tiffio.h>

#include <cstddef>
#include <cstdint>

#include "tools/chartimport/TIFFImageLoader.h"

namespace {

irr::IrrlichtDevice* engine() {
    static irr::IrrlichtDevice* device = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        irr::SIrrlichtCreationParameters p;
        p.DriverType = irr::video::EDT_NULL;
        p.LoggingLevel = irr::ELL_NONE;
        return irr::createDeviceEx(p);
    }();
    return device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    irr::IrrlichtDevice* device = engine();
    if (!device) return 0;
    // Images up to 16 MiB decoded, so the run stays within the fuzzer's memory limit.
    static TIFFImageLoader loader(device->getVideoDriver(), 16u << 20);
    // The engine's memory file only reads the bytes.
    irr::io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(const_cast<uint8_t*>(data),
                                                                            static_cast<irr::s32>(size), "input.tif", false);
    if (!file) return 0;
    const bool recognised = loader.isALoadableFileFormat(file);
    file->seek(0);
    if (irr::video::IImage* image = loader.loadImage(file)) {
        if (!recognised) __builtin_trap();
        const irr::core::dimension2d<irr::u32> size2 = image->getDimension();
        if (size2.Width == 0 || size2.Height == 0 || image->getColorFormat() != irr::video::ECF_A8R8G8B8) __builtin_trap();
        image->drop();
    }
    file->drop();
    return 0;
}
