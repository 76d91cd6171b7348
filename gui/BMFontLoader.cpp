#include "gui/BMFontLoader.h"

#include <IReadFile.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cstring>

#include "gui/FlexibleFont.h"
#include "gui/FlexibleFontManager.h"

using namespace irr;

namespace {

// The text of [begin, end), cut at a NUL byte: the engine's string comparisons stop at NUL, and
// keys holding one would not order consistently in the line's table.
core::stringc slice(const char* text, std::size_t begin, std::size_t end) {
    const std::size_t length = end - begin;
    const void* nul = std::memchr(text + begin, 0, length);
    const std::size_t used = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - (text + begin)) : length;
    return core::stringc(text + begin, static_cast<u32>(used));
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Digits from the start of the text; the magnitude saturates at limit.
u32 readDigits(const char* p, u32 limit) {
    u64 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + static_cast<u64>(*p - '0');
        if (value > limit) return limit;
    }
    return static_cast<u32>(value);
}

const core::stringc& valueOf(const BMFontLine& line, const char* key) {
    static const core::stringc empty;
    const auto found = line.values.find(core::stringc(key));
    return found == line.values.end() ? empty : found->second;
}

// Character codes a wide string can hold and compare: the engine orders wide strings by
// subtracting characters, which only works for code points.
bool isKerningCode(u32 code) {
    return code != 0 && code <= 0x10FFFF;
}

}  // namespace

void tokenizeBMFontText(const char* text, std::size_t length, const std::function<void(const BMFontLine&)>& onLine) {
    enum class State { BetweenLines, InTag, BetweenPairs, InKey, InValue, InQuotedValue };
    State state = State::BetweenLines;
    BMFontLine line;
    core::stringc key;
    std::size_t start = 0;
    const auto endLine = [&]() {
        if (!line.tag.empty()) onLine(line);
        line = BMFontLine();
    };

    // One pass over the text and the line feed that follows it.
    for (std::size_t i = 0; i <= length; ++i) {
        const char c = i < length ? text[i] : '\n';
        switch (state) {
            case State::BetweenLines:
                if (!isBlank(c) && c != '\n') {
                    start = i;
                    state = State::InTag;
                }
                break;
            case State::InTag:
                if (isBlank(c)) {
                    line.tag = slice(text, start, i);
                    state = State::BetweenPairs;
                }
                break;
            case State::BetweenPairs:
                if (c == '\n') {
                    endLine();
                    state = State::BetweenLines;
                } else if (!isBlank(c)) {
                    start = i;
                    state = State::InKey;
                }
                break;
            case State::InKey:
                if (c == '=') {
                    key = slice(text, start, i);
                    start = i + 1;
                    state = State::InValue;
                }
                break;
            case State::InValue:
                if (c == '"') {
                    start = i + 1;
                    state = State::InQuotedValue;
                } else if (isBlank(c) || c == '\n') {
                    line.values[key] = slice(text, start, i);
                    if (c == '\n') {
                        endLine();
                        state = State::BetweenLines;
                    } else {
                        state = State::BetweenPairs;
                    }
                }
                break;
            case State::InQuotedValue:
                if (c == '"') {
                    line.values[key] = slice(text, start, i);
                    state = State::BetweenPairs;
                }
                break;
        }
    }
    // The line in progress keeps what it completed.
    endLine();
}

u32 readBMFontUnsigned(const core::stringc& text) {
    return readDigits(text.c_str(), 4294967295u);
}

s32 readBMFontSigned(const core::stringc& text) {
    const char* p = text.c_str();
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (negative) {
        const u32 magnitude = readDigits(p, 2147483648u);
        return magnitude == 2147483648u ? static_cast<s32>(-2147483647 - 1) : -static_cast<s32>(magnitude);
    }
    return static_cast<s32>(readDigits(p, 2147483647u));
}

BMFontParseResult parseBMFontText(const char* text, std::size_t length, IFontLoader::Font& font) {
    BMFontParseResult result;
    tokenizeBMFontText(text, length, [&](const BMFontLine& line) {
        if (line.tag == "char") {
            IFontLoader::FontCharacter glyph;
            glyph.x = readBMFontUnsigned(valueOf(line, "x"));
            glyph.y = readBMFontUnsigned(valueOf(line, "y"));
            glyph.width = readBMFontUnsigned(valueOf(line, "width"));
            glyph.height = readBMFontUnsigned(valueOf(line, "height"));
            glyph.xoffset = readBMFontSigned(valueOf(line, "xoffset"));
            glyph.yoffset = readBMFontSigned(valueOf(line, "yoffset"));
            glyph.xadvance = readBMFontUnsigned(valueOf(line, "xadvance"));
            font.characters[readBMFontUnsigned(valueOf(line, "id"))] = glyph;
        } else if (line.tag == "kerning") {
            const u32 first = readBMFontUnsigned(valueOf(line, "first"));
            const u32 second = readBMFontUnsigned(valueOf(line, "second"));
            if (!isKerningCode(first) || !isKerningCode(second)) {
                ++result.droppedKerningPairs;
                return;
            }
            core::stringw pair;
            pair.append(static_cast<wchar_t>(first));
            pair.append(static_cast<wchar_t>(second));
            font.kerning[pair] = readBMFontSigned(valueOf(line, "amount"));
        } else if (line.tag == "common") {
            font.lineHeight = readBMFontUnsigned(valueOf(line, "lineHeight"));
            font.base = readBMFontUnsigned(valueOf(line, "base"));
        } else if (line.tag == "info") {
            font.size = readBMFontUnsigned(valueOf(line, "size"));
            // "padding=up,right,down,left"
            const core::stringc& padding = valueOf(line, "padding");
            font.paddingTop = readBMFontUnsigned(padding);
            const s32 beforeDown = padding.findNext(',', static_cast<u32>(padding.findFirst(',') + 1));
            font.paddingBottom =
                beforeDown >= 0
                    ? readBMFontUnsigned(padding.subString(static_cast<u32>(beforeDown) + 1, padding.size()))
                    : 0;
        } else if (line.tag == "page") {
            const auto file = line.values.find(core::stringc("file"));
            if (file != line.values.end()) result.pages.push_back(file->second);
        }
    });
    return result;
}

void convertFontCoords2TexCoords(IFontLoader::Font& font, bool insetTopLeft) {
    if (font.characters.empty() || !font.texture) return;
    const core::dimension2d<u32> page = font.texture->getOriginalSize();
    const bool empty = page.Width == 0 || page.Height == 0;
    const f32 perX = empty ? 0.f : 1.f / static_cast<f32>(page.Width);
    const f32 perY = empty ? 0.f : 1.f / static_cast<f32>(page.Height);
    const u64 k = insetTopLeft ? 1 : 0;
    for (auto& entry : font.characters) {
        IFontLoader::FontCharacter& glyph = entry.second;
        // 64-bit sums: a corner near the top of the u32 range must not wrap around.
        glyph.texCoords.UpperLeftCorner.X = static_cast<f32>(glyph.x + k) * perX;
        glyph.texCoords.UpperLeftCorner.Y = static_cast<f32>(glyph.y + k) * perY;
        glyph.texCoords.LowerRightCorner.X = static_cast<f32>(static_cast<u64>(glyph.x) + glyph.width) * perX;
        glyph.texCoords.LowerRightCorner.Y = static_cast<f32>(static_cast<u64>(glyph.y) + glyph.height) * perY;
    }
}

BMFontLoader::BMFontLoader(FlexibleFontManager* managerIn)
    : manager(managerIn), device(managerIn ? managerIn->getDevice() : nullptr) {
    fileSystem = device ? device->getFileSystem() : nullptr;
}

bool BMFontLoader::isALoadableFileExtension(const core::stringc& fileName) {
    const s32 dot = fileName.findLast('.');
    if (dot < 0) return false;
    const char* extension = fileName.c_str() + dot + 1;
    static const char wanted[] = "fnt";
    for (int i = 0; i < 4; ++i) {
        char c = extension[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != wanted[i]) return false;
    }
    return true;
}

FlexibleFont* BMFontLoader::loadFont(io::IReadFile* file) {
    if (!file) return nullptr;
    ILogger* logger = device ? device->getLogger() : nullptr;
    const core::stringc name = file->getFileName();
    const auto refuse = [&](const char* why) -> FlexibleFont* {
        if (logger) logger->log((core::stringc("Font refused, ") + why + ": " + name).c_str(), ELL_ERROR);
        return nullptr;
    };

    const long size = file->getSize();
    if (size < 0 || size > maxFileSize) return refuse("description too large");
    std::vector<char> buffer(static_cast<std::size_t>(size));
    const s32 got = size > 0 ? file->read(buffer.data(), static_cast<u32>(size)) : 0;
    const std::size_t length = got > 0 ? static_cast<std::size_t>(got) : 0;

    FlexibleFont* font = new FlexibleFont(manager);
    IFontLoader::Font& definition = font->getFontDefintion();
    definition.texture = nullptr;
    const BMFontParseResult parsed = parseBMFontText(buffer.data(), length, definition);
    std::vector<char>().swap(buffer);
    if (parsed.droppedKerningPairs > 0 && logger) {
        const core::stringc count(parsed.droppedKerningPairs);
        logger->log((core::stringc("Kerning pairs with invalid characters dropped: ") + count + " in " + name).c_str(),
                    ELL_WARNING);
    }

    // Page images are named relative to the description's own folder.
    const s32 slash = name.findLast('/');
    const core::stringc folder = slash >= 0 ? name.subString(0, static_cast<u32>(slash + 1)) : core::stringc();
    video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    for (const core::stringc& page : parsed.pages) {
        const core::stringc path = folder + page;
        if (logger) logger->log((core::stringc("Loading tex for font: ") + path).c_str(), ELL_INFORMATION);
        definition.texture = driver ? driver->getTexture(path) : nullptr;
    }

    const char* problem = nullptr;
    if (!definition.texture)
        problem = "no page image";
    else if (definition.characters.find(u32(' ')) == definition.characters.end())
        problem = "no space glyph";
    if (problem) {
        font->drop();
        return refuse(problem);
    }
    convertFontCoords2TexCoords(definition, false);
    return font;
}
