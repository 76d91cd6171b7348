// BMFont descriptions from any source: the tokenizer and the interpretation must take every
// byte sequence without reading past its end, and every kerning key must be a pair.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gui/BMFontLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);

    tokenizeBMFontText(text, size, [](const BMFontLine& line) {
        if (line.tag.empty()) std::abort();
    });

    IFontLoader::Font font;
    const BMFontParseResult result = parseBMFontText(text, size, font);
    for (const auto& pair : font.kerning)
        if (pair.first.size() != 2) std::abort();
    if (font.characters.size() + font.kerning.size() + result.pages.size() + result.droppedKerningPairs > size)
        std::abort();  // at most one item per line, and a line takes at least one byte
    return 0;
}
