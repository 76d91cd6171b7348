#pragma once
// Reads BMFont text descriptions (".fnt") and their one page image into the definition of a new
// distance-field font.
#include <cstddef>
#include <functional>
#include <map>
#include <vector>

#include "gui/IFontLoader.h"

class FlexibleFontManager;
namespace irr {
class IrrlichtDevice;
}

// One line of a description: its tag and its key=value pairs, one value per key.
struct BMFontLine {
    irr::core::stringc tag;
    std::map<irr::core::stringc, irr::core::stringc> values;
};

// Splits description text into lines as if it ended with one more line feed, so an unterminated
// last line still counts. Hands every line that has a tag to onLine, in file order; the line
// dies after the call, so only one is alive at a time. A tag, key or quoted value still open at
// the end is dropped. A value's text ends at a NUL byte.
void tokenizeBMFontText(const char* text, std::size_t length, const std::function<void(const BMFontLine&)>& onLine);

// BMFont numbers: the leading decimal digits, saturating; no leading blank. Anything else
// (including an empty text) reads as 0. The signed form takes one leading '+' or '-'.
irr::u32 readBMFontUnsigned(const irr::core::stringc& text);
irr::s32 readBMFontSigned(const irr::core::stringc& text);

struct BMFontParseResult {
    // The "file" values of the "page" lines in file order; the last one is the font's page.
    std::vector<irr::core::stringc> pages;
    // Kerning lines dropped because a character code was 0 or beyond Unicode.
    irr::u32 droppedKerningPairs = 0;
};

// Fills the metrics, glyphs and kerning of the definition from description text; the texture
// and the texture coordinates are left alone. A key a line lacks reads as 0; a "page" line
// without "file" is skipped.
BMFontParseResult parseBMFontText(const char* text, std::size_t length, IFontLoader::Font& font);

// Fills texCoords of every glyph from its pixel rectangle and the size of the page image. With
// insetTopLeft the left and top edges move one pixel inwards. Nothing happens without glyphs or
// without a texture; a page of zero size (the null driver's textures) gives zero coordinates.
void convertFontCoords2TexCoords(IFontLoader::Font& font, bool insetTopLeft);

class BMFontLoader : public IFontLoader {
public:
    // Descriptions larger than this are refused: real ones are far smaller.
    static constexpr long maxFileSize = 16L * 1024 * 1024;

    explicit BMFontLoader(FlexibleFontManager* manager);

    // True when the text after the last '.' is "fnt", letters compared without case.
    bool isALoadableFileExtension(const irr::core::stringc& fileName) override;
    // The font, or null with one logged line when the description has no loadable page image,
    // no space glyph or is too large: such a font could not measure or draw any text.
    FlexibleFont* loadFont(irr::io::IReadFile* file) override;

private:
    FlexibleFontManager* manager;
    irr::IrrlichtDevice* device;
};
