// Help pages (.hti) are files in the help folder: any bytes must parse to a page or to an empty
// one, without a crash, a leak or a hang, and the page must lay out at any width, draw and export
// HTML.
#include <irrlicht.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "gui/FlexibleFont.h"
#include "gui/FlexibleFontManager.h"
#include "gui/HyperTextDocument.h"

namespace {

irr::IrrlichtDevice* device = nullptr;
FlexibleFontManager* manager = nullptr;
FlexibleFont* font = nullptr;
std::stringstream discarded;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Debug dumps would drown the fuzzer's own output; its reports go to the error stream.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    std::cerr.rdbuf(discarded.rdbuf());
    device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2d<irr::u32>(800, 600));
    if (!device) return 0;
    device->getLogger()->setLogLevel(irr::ELL_NONE);
    manager = new FlexibleFontManager(device);
    font = new FlexibleFont(manager);
    IFontLoader::Font& definition = font->getFontDefintion();
    definition.lineHeight = 38;
    definition.base = 30;
    for (irr::u32 c = 32; c < 127; ++c) {
        IFontLoader::FontCharacter g;
        g.width = 12 + c % 16;
        g.height = 20 + c % 12;
        g.xadvance = 9 + c % 14;
        g.texCoords = irr::core::rect<irr::f32>(0.1f, 0.2f, 0.3f, 0.4f);
        definition.characters[c] = g;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!device || size > 1 << 20) return 0;
    discarded.str(std::string());
    Document doc(device, reinterpret_cast<const char*>(data), static_cast<int>(size), nullptr);
    Style style(font);
    style.drawBorder = size % 2 == 1;
    style.drawBackground = size % 3 == 1;
    // Two widths, so that wrapping and the cached layout both run; a zoom step in between.
    doc.render(&style, irr::core::rect<int>(0, 0, 780, 560));
    doc.setTextSizeStep(static_cast<int>(size % 7) - 3);
    doc.render(&style, irr::core::rect<int>(0, 0, 97, 560));
    const std::string html = doc.toHTML("fuzz");
    if (html.empty()) __builtin_trap();
    return 0;
}
