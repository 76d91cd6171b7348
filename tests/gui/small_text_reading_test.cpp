// The distance-field text at the smallest sizes the program draws (capitals 9 pixels tall, the
// least that reads, and a little above), dark on light and light on dark, on a real OpenGL window
// (Xvfb): tesseract, an outside reader, reads the instruments' titles and numbers as written,
// and the glyphs keep their counters: a "6" has a closed lower bowl and a "5" none, a "9" an upper
// one and an "S" none. Text drawn opaque where its soft edge begins (no blending) grew by about a
// pixel all round at these sizes and closed the openings: "GS" read "Q9", "5" looked like "6".
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <memory>
#include <string>
#include <vector>

#include "GLTestWindow.h"
#include "TempDir.h"
#include "TestFonts.h"
#include "TextReading.h"
#include "gui/Camera2D.h"

namespace small_text_reading_test {

using irr::core::rect;
using irr::video::SColor;

struct Look {
    const char* font;
    float sizeFactor;  // times the least readable scale
    bool brightText;
};

void PrintTo(const Look& l, std::ostream* os) {
    *os << l.font << " at " << l.sizeFactor << (l.brightText ? ", light on dark" : ", dark on light");
}

class SmallText : public ::testing::TestWithParam<Look> {
protected:
    void SetUp() override {
        window = std::make_unique<GLTestWindow>(irr::core::dimension2d<irr::u32>(kWidth, kHeight));
        if (!window->ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        // As the program sets up its textures.
        window->driver()->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, true);
        Camera2DParameterCalculator::initStaticVars();
        manager = makeFontManager(window->device());
        font = loadCommittedFont(manager, GetParam().font);
        ASSERT_NE(font, nullptr);
        const float scale = font->getLeastReadableScale() * GetParam().sizeFactor;
        font->setDefaultScale({scale, scale});
    }
    void TearDown() override {
        Camera2DParameterCalculator::initStaticVars();
        if (manager) manager->drop();
        window.reset();
    }
    SColor background() const { return GetParam().brightText ? SColor(0xFF404040) : SColor(0xFFB0B0B0); }
    SColor ink() const { return GetParam().brightText ? SColor(0xFFFFFFFF) : SColor(0xFF000000); }

    // Each text drawn in a cell of its own, one row each; the picture, read before the swap.
    std::vector<irr::u32> draw(const std::vector<std::wstring>& texts, std::vector<rect<int>>& cells) {
        irr::video::IVideoDriver* driver = window->driver();
        driver->beginScene(true, true, background());
        const int rowHeight = static_cast<int>(font->getDimension(L"Ag").Height) + 4;
        int y = 2;
        for (const std::wstring& text : texts) {
            const int w = static_cast<int>(font->getDimension(text.c_str()).Width) + 6;
            cells.emplace_back(4, y, 4 + w, y + rowHeight);
            font->draw(text.c_str(), cells.back(), ink(), true, true);
            y += rowHeight + 2;
        }
        std::vector<irr::u32> pixels = window->backBuffer();
        driver->endScene();
        return pixels;
    }

    static constexpr unsigned kWidth = 240, kHeight = 400;
    std::unique_ptr<GLTestWindow> window;
    FlexibleFontManager* manager = nullptr;
    FlexibleFont* font = nullptr;
};

TEST_P(SmallText, GlyphsKeepTheirCounters) {
    const struct {
        const wchar_t* glyph;
        int counters;
        int lowerCounters;  // of them, those with their middle in the lower half
    } cases[] = {{L"5", 0, 0}, {L"6", 1, 1}, {L"8", 2, 1}, {L"9", 1, 0},
                 {L"S", 0, 0}, {L"G", 0, 0}, {L"3", 0, 0}, {L"B", 2, 1}};
    std::vector<std::wstring> texts;
    for (const auto& c : cases) texts.emplace_back(c.glyph);
    std::vector<rect<int>> cells;
    const std::vector<irr::u32> pixels = draw(texts, cells);
    window->keepForALook(pixels, "small_text_counters.png");
    const textreading::Picture picture{pixels, static_cast<int>(kWidth), static_cast<int>(kHeight)};
    for (size_t i = 0; i < cells.size(); ++i) {
        const std::vector<double> found = textreading::counters(picture, cells[i], GetParam().brightText);
        int lower = 0;
        for (double middle : found)
            if (middle > 0.5) ++lower;
        EXPECT_EQ(static_cast<int>(found.size()), cases[i].counters) << "\"" << cases[i].glyph << "\"";
        EXPECT_EQ(lower, cases[i].lowerCounters) << "\"" << cases[i].glyph << "\"";
    }
}

TEST_P(SmallText, AnOutsideReaderReadsTheTitlesAndNumbers) {
    if (!textreading::haveTesseract()) GTEST_SKIP() << "no tesseract (Debian tesseract-ocr)";
    const struct {
        const wchar_t* text;
        const char* read;
        const char* allowed;
    } cases[] = {
        {L"GS kts", "GSkts", nullptr},       {L"TAS kts", "TASkts", nullptr},   {L"GPS/GNSS", "GPS/GNSS", nullptr},
        {L"ft/min", "ft/min", nullptr},      {L"MSL (100ft)", "MSL(100ft)", nullptr},
        {L"95", "95", "0123456789"},         {L"565", "565", "0123456789"}, {L"1404", "1404", "0123456789"},
        {L"3450", "3450", "0123456789"},     {L"68.5", "68.5", "0123456789."},
    };
    std::vector<std::wstring> texts;
    for (const auto& c : cases) texts.emplace_back(c.text);
    std::vector<rect<int>> cells;
    const std::vector<irr::u32> pixels = draw(texts, cells);
    window->keepForALook(pixels, "small_text_reading.png");
    const textreading::Picture picture{pixels, static_cast<int>(kWidth), static_cast<int>(kHeight)};
    TempDir folder;
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(textreading::ocrEither(window->driver(), picture, cells[i], GetParam().brightText, folder.path(),
                                         "line" + std::to_string(i), cases[i].read, cases[i].allowed),
                  cases[i].read);
}

INSTANTIATE_TEST_SUITE_P(Looks, SmallText,
                         ::testing::Values(Look{"Heebo Medium", 1.f, false}, Look{"Heebo Medium", 1.f, true},
                                           Look{"Heebo Medium", 1.3f, false}, Look{"Roboto", 1.f, false},
                                           Look{"Roboto", 1.f, true}));

}  // namespace small_text_reading_test
