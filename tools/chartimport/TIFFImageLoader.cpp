#include "tools/chartimport/TIFFImageLoader.h"

#include <IReadFile.h>
#include <IVideoDriver.h>
#include <tiffio.h>

#include <cstdio>
#include <new>

namespace {

irr::io::IReadFile* fileOf(thandle_t handle) {
    return static_cast<irr::io::IReadFile*>(handle);
}

tmsize_t tiff_Read(thandle_t handle, void* buffer, tmsize_t size) {
    if (size <= 0) return 0;
    const irr::s32 read = fileOf(handle)->read(buffer, static_cast<irr::u32>(size));
    return read < 0 ? 0 : read;
}

tmsize_t tiff_Write(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t tiff_Seek(thandle_t handle, toff_t offset, int whence) {
    if (offset == 0xFFFFFFFFu) return offset;
    irr::io::IReadFile* file = fileOf(handle);
    long target;
    if (whence == SEEK_CUR)
        target = file->getPos() + static_cast<long>(offset);
    else if (whence == SEEK_END)
        target = file->getSize() + static_cast<long>(offset);
    else
        target = static_cast<long>(offset);
    file->seek(target, false);
    return static_cast<toff_t>(file->getPos());
}

// The engine file belongs to the loader's caller.
int tiff_Close(thandle_t) {
    return 0;
}

toff_t tiff_Size(thandle_t handle) {
    return static_cast<toff_t>(fileOf(handle)->getSize());
}

// No memory mapping: libtiff reads through tiff_Read.
int tiff_Map(thandle_t, void**, toff_t*) {
    return 0;
}

void tiff_Unmap(thandle_t, void*, toff_t) {}

TIFF* openTiff(irr::io::IReadFile* file) {
    return TIFFClientOpen("File", "r", file, tiff_Read, tiff_Write, tiff_Seek, tiff_Close, tiff_Size, tiff_Map,
                          tiff_Unmap);
}

}  // namespace

TIFFImageLoader::TIFFImageLoader(irr::video::IVideoDriver* videoDriver, uint64_t maxImageBytes)
    : driver(videoDriver), maxBytes(maxImageBytes) {}

bool TIFFImageLoader::isALoadableFileExtension(const irr::io::path& filename) const {
    const irr::u32 size = filename.size();
    if (size < 5) return false;
    const irr::fschar_t* tail = filename.c_str() + size - 5;
    auto is = [](irr::fschar_t c, char lower) { return c == lower || c == lower - 'a' + 'A'; };
    return tail[0] == '.' && is(tail[1], 't') && is(tail[2], 'i') && is(tail[3], 'f');
}

bool TIFFImageLoader::isALoadableFileFormat(irr::io::IReadFile* file) const {
    if (!file) return false;
    TIFF* tiff = openTiff(file);
    if (!tiff) return false;
    TIFFClose(tiff);
    return true;
}

bool TIFFImageLoader::sizeFits(uint32_t width, uint32_t height) const {
    return width > 0 && height > 0 && 4ull * width * height < maxBytes;
}

irr::video::IImage* TIFFImageLoader::loadImage(irr::io::IReadFile* file) const {
    if (!file || !driver) return nullptr;
    TIFF* tiff = openTiff(file);
    if (!tiff) return nullptr;
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (!sizeFits(width, height)) {
        std::printf("Error: the TIFF image declares %u x %u pixels, which cannot be held as one image.\n", width,
                    height);
        TIFFClose(tiff);
        return nullptr;
    }

    irr::video::IImage* image = nullptr;
    try {
        image = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(width, height));
    } catch (const std::bad_alloc&) {
        image = nullptr;
    }
    uint32_t* pixels = image ? static_cast<uint32_t*>(image->lock()) : nullptr;
    if (!pixels) {
        std::printf("Error: no memory for a TIFF image of %u x %u pixels.\n", width, height);
        if (image) image->drop();
        TIFFClose(tiff);
        return nullptr;
    }

    const int decoded = TIFFReadRGBAImageOriented(tiff, width, height, pixels, ORIENTATION_TOPLEFT, 0);
    // libtiff's words hold R, G, B, A in memory order; the engine's hold B, G, R, A.
    const std::size_t count = static_cast<std::size_t>(width) * height;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(pixels);
    for (std::size_t k = 0; k < count; ++k) {
        unsigned char* p = bytes + 4 * k;
        const unsigned char red = p[0];
        p[0] = p[2];
        p[2] = red;
    }
    image->unlock();
    TIFFClose(tiff);
    if (!decoded) {
        image->drop();
        return nullptr;
    }
    return image;
}
