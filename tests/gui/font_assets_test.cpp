// The committed distance-field fonts: their descriptions, pages and the font list.
#include <IImage.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/IniFile.h"
#include "TestPaths.h"

namespace {

// Parses the text descriptions of the committed fonts and checks them against their page images
// and the font list. readFnt splits a .fnt file into tagged key/value lines and readPngHeader
// takes size and pixel format straight from the image's first bytes; the description test compares
// the two, so a page exported at another size fails. Another test loads the page through the
// engine to check the alpha values themselves. The parameterised tests run once for each entry of
// kFonts.
const std::string kFontDir = testpaths::sourceDir() + "/media/sdff/";

// One line of a BMFont text file: its tag and its key/value pairs (quotes removed).
struct FntLine {
    std::string tag;
    std::map<std::string, std::string> values;
    // Gives -1 for a missing key, so an absent lineHeight or xadvance fails the greater-than-zero
    // checks. A stored -1 looks the same, and text that is not a number makes std::stol throw.
    long num(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? -1 : std::stol(it->second);
    }
};

// A file that cannot be opened gives an empty vector, not an error; the description test asserts
// against that.
std::vector<FntLine> readFnt(const std::string& path) {
    std::ifstream in(path);
    std::vector<FntLine> lines;
    std::string text;
    while (std::getline(in, text)) {
        // getline keeps the carriage return of a CRLF line, which would otherwise end up in the
        // last unquoted value.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        FntLine line;
        size_t pos = text.find_first_not_of(" \t");
        if (pos == std::string::npos) continue;
        size_t end = text.find_first_of(" \t", pos);
        line.tag = text.substr(pos, end - pos);
        pos = end;
        while (pos != std::string::npos && pos < text.size()) {
            pos = text.find_first_not_of(" \t", pos);
            if (pos == std::string::npos) break;
            size_t eq = text.find('=', pos);
            if (eq == std::string::npos) break;
            std::string key = text.substr(pos, eq - pos);
            std::string value;
            // A quoted value may contain blanks, so it runs to the closing quote. In file="a
            // b.png" the equals sign is at 4 and the closing quote at 13, which gives 13 - 4 - 2 =
            // 7 characters. Without a closing quote the rest of the line is taken and the loop
            // ends.
            if (eq + 1 < text.size() && text[eq + 1] == '"') {
                size_t close = text.find('"', eq + 2);
                value = text.substr(eq + 2, close - eq - 2);
                pos = close == std::string::npos ? close : close + 1;
            } else {
                size_t stop = text.find_first_of(" \t", eq + 1);
                value = text.substr(eq + 1, stop - eq - 1);
                pos = stop;
            }
            line.values[key] = value;
        }
        lines.push_back(line);
    }
    return lines;
}

// colorType starts at -1 because 0 is a real PNG colour type, plain grey.
struct PngHeader {
    bool valid = false;
    uint32_t width = 0, height = 0;
    int bitDepth = 0, colorType = -1;
};

// The 29 bytes are the 8-byte signature, the chunk's length and tag at 4 each, and the 13 data
// bytes of IHDR. A missing or shorter file returns with valid still false.
PngHeader readPngHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char b[29] = {};
    PngHeader h;
    if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return h;
    const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(b, sig, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return h;
    // PNG stores the high byte first: bytes 0, 0, 4, 0 give 1024.
    auto be32 = [&](int at) {
        return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
    };
    h.width = be32(16);
    h.height = be32(20);
    h.bitDepth = b[24];
    h.colorType = b[25];
    h.valid = true;
    return h;
}

struct FontFile {
    std::string name;  // section of fonts.ini
    std::string file;  // .fnt below media/sdff/
};

// GoogleTest finds this overload by argument-dependent lookup and prints the file name for a
// parameter instead of its raw bytes.
void PrintTo(const FontFile& f, std::ostream* os) {
    *os << f.file;
}

const FontFile kFonts[] = {{"Roboto", "Roboto.fnt"}, {"Heebo Medium", "HeeboMedium.fnt"}};

class FontAssetsFile : public testing::TestWithParam<FontFile> {};

TEST(FontAssetsList, FontListNamesBothFontsWithExistingFiles) {
    IniFile list(kFontDir + "fonts.ini");
    for (const FontFile& f : kFonts) {
        EXPECT_EQ(list.get(f.name, "File"), f.file) << f.name;
        EXPECT_TRUE(std::ifstream(kFontDir + list.get(f.name, "File")).good()) << f.name;
        // The edge of the generated field lies at 0.5.
        EXPECT_EQ(list.get(f.name, "Regular"), "0.5") << f.name;
    }
}

TEST_P(FontAssetsFile, DescriptionHasOnePageAndGlyphsInsideIt) {
    const std::vector<FntLine> lines = readFnt(kFontDir + GetParam().file);
    ASSERT_FALSE(lines.empty());

    // The pointers refer into lines, which is const and so never reallocates under them.
    std::vector<const FntLine*> pages;
    const FntLine* common = nullptr;
    std::map<long, const FntLine*> chars;
    for (const FntLine& l : lines) {
        if (l.tag == "page")
            pages.push_back(&l);
        else if (l.tag == "common")
            common = &l;
        else if (l.tag == "char")
            chars[l.num("id")] = &l;
    }
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->num("pages"), 1);
    EXPECT_GT(common->num("lineHeight"), 0);
    EXPECT_GT(common->num("base"), 0);

    const std::string pagePath = kFontDir + pages[0]->values.at("file");
    const PngHeader png = readPngHeader(pagePath);
    ASSERT_TRUE(png.valid) << pagePath;
    EXPECT_EQ(long(png.width), common->num("scaleW"));
    EXPECT_EQ(long(png.height), common->num("scaleH"));
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.colorType, 4) << "8-bit grey with alpha: the field is read from the alpha channel";
    EXPECT_LE(png.width, 1024u);
    EXPECT_LE(png.height, 1024u);

    // This has to be an ASSERT: for a missing id, chars[32] below would insert a null pointer and
    // then dereference it.
    ASSERT_EQ(chars.count(32), 1u) << "space glyph";
    EXPECT_GT(chars[32]->num("xadvance"), 0);
    for (long c = 33; c <= 126; ++c) EXPECT_EQ(chars.count(c), 1u) << c;
    for (long c = 161; c <= 255; ++c) {
        if (c != 0xAD) {  // the soft hyphen is invisible; a source without it is fine
            EXPECT_EQ(chars.count(c), 1u) << c;
        }
    }

    // Presence is asserted first, because the -1 that num gives for a missing width would slip
    // through the upper bounds. A glyph may touch the page's edge: x 1000 with width 24 passes on
    // a page 1024 wide.
    for (const auto& [id, l] : chars) {
        for (const char* key : {"x", "y", "width", "height", "xoffset", "yoffset", "xadvance"})
            ASSERT_EQ(l->values.count(key), 1u) << id << " " << key;
        EXPECT_GE(l->num("x"), 0) << id;
        EXPECT_GE(l->num("y"), 0) << id;
        EXPECT_LE(l->num("x") + l->num("width"), long(png.width)) << id;
        EXPECT_LE(l->num("y") + l->num("height"), long(png.height)) << id;
    }
}

TEST(FontAssetsList, HeeboHasHebrewLetters) {
    std::map<long, bool> ids;
    for (const FntLine& l : readFnt(kFontDir + "HeeboMedium.fnt"))
        if (l.tag == "char") ids[l.num("id")] = true;
    // These 27 code points run from alef to tav and include the five final forms.
    for (long c = 0x5D0; c <= 0x5EA; ++c) EXPECT_TRUE(ids.count(c)) << c;
}

// The engine's image loader must see the field in the alpha channel: high inside a glyph,
// zero in the empty corner of its cell.
TEST_P(FontAssetsFile, EngineReadsTheFieldFromAlpha) {
    const std::vector<FntLine> lines = readFnt(kFontDir + GetParam().file);
    const FntLine* glyphI = nullptr;
    std::string page;
    for (const FntLine& l : lines) {
        if (l.tag == "char" && l.num("id") == 'I') glyphI = &l;
        if (l.tag == "page") page = l.values.at("file");
    }
    ASSERT_NE(glyphI, nullptr);
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    irr::video::IImage* image = device->getVideoDriver()->createImageFromFile((kFontDir + page).c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getColorFormat(), irr::video::ECF_A8R8G8B8);
    const irr::u32 x = irr::u32(glyphI->num("x")), y = irr::u32(glyphI->num("y"));
    const irr::u32 w = irr::u32(glyphI->num("width")), h = irr::u32(glyphI->num("height"));
    // The letter's stem passes through the middle of its cell. The field's edge at 0.5 is about
    // 128 in alpha, so more than 160 is clearly inside.
    EXPECT_GT(image->getPixel(x + w / 2, y + h / 2).getAlpha(), 160u);
    EXPECT_EQ(image->getPixel(x, y).getAlpha(), 0u);
    image->drop();
    device->drop();
}

INSTANTIATE_TEST_SUITE_P(FontAssets, FontAssetsFile, testing::ValuesIn(kFonts),
                         [](const testing::TestParamInfo<FontFile>& param) {
                             // Test names may hold only letters, digits and underscores, so the
                             // ending is cut off at the first dot.
                             return param.param.file.substr(0, param.param.file.find('.'));
                         });

}  // namespace
