// Writes media/lbox_checked.png and media/lbox_unchecked.png (see README.md).
// Usage: listiconsgen MEDIA_DIR
#include <png.h>

#include <cstdio>
#include <string>

#include "tools/gen/listicons/ListIcons.h"

namespace {

// Precondition: rgba holds kSize * kSize * 4 = 16384 bytes, since its size is not checked here.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = listicons::kSize;
    image.height = listicons::kSize;
    image.format = PNG_FORMAT_RGBA;
    // Row stride 0 tells libpng the rows are tightly packed, 64 * 4 = 256 bytes each, top row
    // first, as draw() lays them out.
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: listiconsgen MEDIA_DIR\n");
        return 2;
    }
    const std::string media = argv[1];
    // A failed first write skips the second; a failed second leaves the checked icon on disk.
    if (!writePng(media + "/lbox_checked.png", listicons::draw(true)) ||
        !writePng(media + "/lbox_unchecked.png", listicons::draw(false))) {
        std::fprintf(stderr, "could not write the icons\n");
        return 1;
    }
    return 0;
}
