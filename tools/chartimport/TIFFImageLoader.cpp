/*
 * Lets libtiff read through the engine's file object and turns the first image of a TIFF into a
 * 32-bit engine image. loadImage checks the declared size, creates and locks the image, and
 * decodes straight into its pixels, by readPlainRgb for the common layout and otherwise by
 * libtiff's general RGBA reader. Both leave the bytes of a pixel in the order R, G, B, A, so one
 * exchange of red and blue at the end serves both. A failure after opening closes the TIFF handle,
 * drops the image if there is one, and returns null.
 */
#include "tools/chartimport/TIFFImageLoader.h"

#include <IReadFile.h>
#include <IVideoDriver.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

namespace {

// The handle is the file pointer that openTiff gives to TIFFClientOpen.
irr::io::IReadFile* fileOf(thandle_t handle) {
    return static_cast<irr::io::IReadFile*>(handle);
}

tmsize_t tiff_Read(thandle_t handle, void* buffer, tmsize_t size) {
    if (size <= 0) return 0;
    const irr::s32 read = fileOf(handle)->read(buffer, static_cast<irr::u32>(size));
    // libtiff gets a failed read as zero bytes, which it sees as a short read.
    return read < 0 ? 0 : read;
}

// TIFFClientOpen wants a write callback even for reading; this one reports that nothing was
// written.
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
    // The target is absolute by now: in a file of 1000 bytes read up to 100, an offset of 20 means
    // 120 from the current position and 20 from the start. The position really reached is
    // returned, so libtiff can notice a seek that fell short.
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

// The TIFF handle only borrows the file, which must stay open until TIFFClose.
TIFF* openTiff(irr::io::IReadFile* file) {
    return TIFFClientOpen("File", "r", file, tiff_Read, tiff_Write, tiff_Seek, tiff_Close, tiff_Size, tiff_Map,
                          tiff_Unmap);
}

// libtiff's RGBA word of an opaque pixel: red in the low byte, then green, blue and alpha.
inline uint32_t packRgba(const unsigned char* rgb) {
    // The bytes 12, 34, 56 (hexadecimal) give FF563412.
    return static_cast<uint32_t>(rgb[0]) | static_cast<uint32_t>(rgb[1]) << 8 | static_cast<uint32_t>(rgb[2]) << 16 |
           0xFF000000u;
}

// The common chart layout, 8-bit RGB with the samples of a pixel side by side and the rows from
// the top, decoded tile by tile (or strip by strip) and packed as TIFFReadRGBAImageOriented packs
// it, without its general conversion per pixel. False for any other layout, or when a tile or
// strip cannot be read: the general path then decodes the image, with its own way of going on
// past what it cannot read.
bool readPlainRgb(TIFF* tiff, uint32_t width, uint32_t height, uint32_t* pixels) {
    uint16_t bits = 0, samples = 0, photometric = 0, planar = 0, orientation = 0, format = 0, compression = 0;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    // Photometric is the one tag read without a default, as TIFF defines none for it; a file
    // lacking it takes the general path.
    if (!TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits) ||
        !TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples) ||
        !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) ||
        !TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar) ||
        !TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation) ||
        !TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format) ||
        !TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression) ||
        !TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra))
        return false;
    if (bits != 8 || samples != 3 || extraCount != 0 || photometric != PHOTOMETRIC_RGB ||
        planar != PLANARCONFIG_CONTIG || orientation != ORIENTATION_TOPLEFT || format != SAMPLEFORMAT_UINT ||
        compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG)
        return false;

    if (TIFFIsTiled(tiff)) {
        uint32_t tileWidth = 0, tileHeight = 0;
        if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth) || !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight) ||
            tileWidth == 0 || tileHeight == 0)
            return false;
        // The upper limit is the image's own size at 3 bytes a pixel, but at least 1 MiB, so that
        // small images in ordinary tiles pass: 100 x 100 pixels need 30,000 bytes, yet one 256 x
        // 256 tile holds 196,608.
        const tmsize_t size = TIFFTileSize(tiff);
        // A tile far larger than the image (the tags allow it) is left to libtiff's own checks.
        if (size < static_cast<tmsize_t>(3ull * tileWidth * tileHeight) ||
            static_cast<uint64_t>(size) > std::max<uint64_t>(3ull * width * height, 1u << 20))
            return false;
        std::vector<unsigned char> buffer(static_cast<std::size_t>(size));
        for (uint32_t top = 0; top < height; top += tileHeight)
            for (uint32_t left = 0; left < width; left += tileWidth) {
                // Some tiles may already be in pixels when this fails; the caller then decodes the
                // whole image again over them.
                if (TIFFReadEncodedTile(tiff, TIFFComputeTile(tiff, left, top, 0, 0), buffer.data(), size) < 0)
                    return false;
                // Tiles at the right and bottom edges reach past the image and are cut. With a
                // width of 600 and tiles of 256, the last column starts at 512 and gives 88
                // pixels, while its rows in the buffer are still 768 bytes apart.
                const uint32_t rows = std::min(tileHeight, height - top);
                const uint32_t columns = std::min(tileWidth, width - left);
                for (uint32_t r = 0; r < rows; ++r) {
                    const unsigned char* from = buffer.data() + static_cast<std::size_t>(r) * tileWidth * 3;
                    uint32_t* to = pixels + static_cast<std::size_t>(top + r) * width + left;
                    for (uint32_t c = 0; c < columns; ++c, from += 3) to[c] = packRgba(from);
                }
            }
        return true;
    }

    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    if (rowsPerStrip == 0) return false;
    // The tag's default is the largest 32-bit number, meaning one strip for the whole image, so it
    // is brought down to the height before it is used in sizes and steps.
    rowsPerStrip = std::min(rowsPerStrip, height);
    const tmsize_t size = TIFFStripSize(tiff);
    if (size < static_cast<tmsize_t>(3ull * width * rowsPerStrip) || static_cast<uint64_t>(size) > 3ull * width * height)
        return false;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(size));
    for (uint32_t top = 0; top < height; top += rowsPerStrip) {
        const uint32_t rows = std::min(rowsPerStrip, height - top);
        // The last strip may be shorter: 1000 rows in strips of 64 leave 40 for it. Fewer bytes
        // than these rows need count as a failure.
        const tmsize_t wanted = static_cast<tmsize_t>(3ull * width * rows);
        if (TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, top, 0), buffer.data(), wanted) < wanted) return false;
        const unsigned char* from = buffer.data();
        uint32_t* to = pixels + static_cast<std::size_t>(top) * width;
        // Rows of 8-bit RGB have no padding in a strip, so the whole strip is packed as one run.
        for (std::size_t k = 0; k < static_cast<std::size_t>(width) * rows; ++k, from += 3) to[k] = packRgba(from);
    }
    return true;
}

}  // namespace

TIFFImageLoader::TIFFImageLoader(irr::video::IVideoDriver* videoDriver, uint64_t maxImageBytes)
    : driver(videoDriver), maxBytes(maxImageBytes) {}

// Compares the last five characters with ".tiff" in either case, so "CHART.TIFF" matches and
// "chart.tif" does not.
bool TIFFImageLoader::isALoadableFileExtension(const irr::io::path& filename) const {
    const irr::u32 size = filename.size();
    if (size < 5) return false;
    const irr::fschar_t* tail = filename.c_str() + size - 5;
    auto is = [](irr::fschar_t c, char lower) { return c == lower || c == lower - 'a' + 'A'; };
    return tail[0] == '.' && is(tail[1], 't') && is(tail[2], 'i') && is(tail[3], 'f');
}

// Decides by content: libtiff has to accept the header and the first directory. This moves the
// file's read position.
bool TIFFImageLoader::isALoadableFileFormat(irr::io::IReadFile* file) const {
    if (!file) return false;
    TIFF* tiff = openTiff(file);
    if (!tiff) return false;
    TIFFClose(tiff);
    return true;
}

bool TIFFImageLoader::sizeFits(uint32_t width, uint32_t height) const {
    // The product starts with a 64-bit 4, as 40000 x 30000 pixels take 4.8 billion bytes, too many
    // for 32 bits. Zero also covers a size tag that could not be read, since loadImage starts both
    // at 0.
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

    bool plain = false;
    // Caught here so that a lack of memory for the tile or strip buffer leads to the general path,
    // and no exception leaves with the image locked and the TIFF open.
    try {
        plain = readPlainRgb(tiff, width, height, pixels);
    } catch (const std::bad_alloc&) {
        plain = false;
    }
    // The final 0 tells libtiff to go on after data it cannot read; the orientation argument puts
    // the top row first, where libtiff's default is the bottom row.
    const int decoded = plain || TIFFReadRGBAImageOriented(tiff, width, height, pixels, ORIENTATION_TOPLEFT, 0);
    // libtiff's words hold R, G, B, A in memory order; the engine's hold B, G, R, A.
    const std::size_t count = static_cast<std::size_t>(width) * height;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(pixels);
    for (std::size_t k = 0; k < count; ++k) {
        unsigned char* p = bytes + 4 * k;
        const unsigned char red = p[0];
        p[0] = p[2];
        p[2] = red;
    }
    // Unlocking and closing come before the result is tested, so both outcomes share them.
    image->unlock();
    TIFFClose(tiff);
    if (!decoded) {
        image->drop();
        return nullptr;
    }
    // The reference from createImage passes to the caller, who has to drop it.
    return image;
}
