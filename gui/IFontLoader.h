#pragma once
// The font definition every distance-field font holds, and the contract through which the font
// manager turns a font file into a font.
#include <IReferenceCounted.h>
#include <irrString.h>
#include <irrTypes.h>
#include <rect.h>

#include <map>

namespace irr {
namespace io {
class IFileSystem;
class IReadFile;
}  // namespace io
namespace video {
class ITexture;
}  // namespace video
}  // namespace irr
class FlexibleFont;

class IFontLoader : public virtual irr::IReferenceCounted {
public:
    // One glyph of the page image; the character code is the key it is stored under.
    struct FontCharacter {
        irr::u32 x = 0;  // left edge in the page, pixels
        irr::u32 y = 0;  // top edge in the page, pixels, rows counting downwards
        irr::u32 width = 0;
        irr::u32 height = 0;
        // The same rectangle in texture coordinates: left, top, right, bottom.
        irr::core::rect<irr::f32> texCoords{0.f, 0.f, 0.f, 0.f};
        irr::s32 xoffset = 0;  // pen position to the glyph's left edge
        irr::s32 yoffset = 0;  // top of the line to the glyph's top edge
        irr::u32 xadvance = 0;
    };

    // Everything a font knows about its glyphs. A new definition has all numbers 0, no texture
    // and empty tables.
    struct Font {
        irr::u32 lineHeight = 0;
        irr::u32 base = 0;
        irr::u32 size = 0;
        // The distance field's margin around every glyph's ink, above and below, in page pixels.
        irr::u32 paddingTop = 0;
        irr::u32 paddingBottom = 0;
        std::map<irr::u32, FontCharacter> characters;
        // Key: the two characters (first, second) of the pair, in that order.
        std::map<irr::core::stringw, irr::s32> kerning;
        // Belongs to the video driver's texture cache: never grabbed or dropped by the font.
        irr::video::ITexture* texture = nullptr;
    };

    ~IFontLoader() override = default;
    // Whether this loader reads files of that name.
    virtual bool isALoadableFileExtension(const irr::core::stringc& fileName) = 0;
    // A new font with one reference, owned by the caller; the file stays the caller's.
    virtual FlexibleFont* loadFont(irr::io::IReadFile* file) = 0;

    // The file system through which the manager opens files for this loader.
    irr::io::IFileSystem* fileSystem = nullptr;
};
