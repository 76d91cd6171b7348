// The standard layout's engine band at the smallest window the program supports (800 x 480) and
// at the window it opens on a 1280 x 800 screen (1152 x 648), on the page it shares with the 3D
// view, the map and the side view, placed by the panel manager and drawn in a real window with
// the program's font at the scale the program gives it: every name and reading is drawn no
// smaller than the same text drawn alone at the least readable size (capitals 9 pixels tall),
// inside its gauge, and the band lies inside the panel area, under none of the page's other
// panels.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CockpitFolder.h"
#include "GLTestWindow.h"
#include "GaugeProgram.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "app/AppContext.h"
#include "app/FactoryTables.h"
#include "common/IniFile.h"
#include "core/StandardConfig.h"
#include "fusion/Engine_Data.h"
#include "gui/FlexibleFont.h"
#include "panels/EngineIndicator.h"
#include "panels/GaugeDrawing.h"
#include "panels/PanelManager.h"

namespace engine_band_layout_test {

using irr::core::rect;
using irr::video::SColor;

constexpr int kEnginePage = 9;

// Whether inner lies wholly in outer.
bool inside(const rect<int>& inner, const rect<int>& outer) {
    return inner.UpperLeftCorner.X >= outer.UpperLeftCorner.X && inner.UpperLeftCorner.Y >= outer.UpperLeftCorner.Y &&
           inner.LowerRightCorner.X <= outer.LowerRightCorner.X && inner.LowerRightCorner.Y <= outer.LowerRightCorner.Y;
}

struct Size {
    unsigned width, height;
};

void PrintTo(const Size& s, std::ostream* os) {
    *os << s.width << "x" << s.height;
}

class EngineBandLayout : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        W = static_cast<int>(GetParam().width);
        H = static_cast<int>(GetParam().height);
        window = std::make_unique<GLTestWindow>(irr::core::dimension2d<irr::u32>(GetParam().width, GetParam().height));
        if (!window->ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        window->device()->getLogger()->setLogLevel(irr::ELL_ERROR);
        namespace fs = std::filesystem;
        seedCockpitFolder(app, "", testpaths::sourceDir());
        pointUserDataIntoFolder(app);
        // The program's media, but the needle and the bar pointer (white like the texts) drawn
        // clear, so that all white ink in the picture is text.
        fs::remove(app / "media");
        fs::create_directory(app / "media");
        for (const fs::directory_entry& entry : fs::directory_iterator(testpaths::sourceDir() + "/media"))
            fs::create_symlink(entry.path(), fs::path(app / "media") / entry.path().filename());
        irr::video::IVideoDriver* driver = window->driver();
        for (const char* name : {"alt_100.png", "aoaPointer.png"}) {
            if (keepsNeedles()) break;
            const std::string path = app / ("media/" + std::string(name));
            fs::remove(path);
            irr::video::IImage* clear =
                driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(8, 32));
            clear->fill(SColor(0));
            driver->writeImageToFile(clear, path.c_str());
            clear->drop();
        }
        context = std::make_unique<AppContext>(window->device(), (app / "cockpit").c_str(), false);
        for (const auto& entry : panelFactoryTable()) context->panelManager->addPanelFactory(entry.make(context.get()));

        // An engine unit whose every input reads in the middle of its range.
        rig = std::make_unique<SensorRig>(context.get());
        auto* unit = new FakeSensor("engine unit");
        Engine_Data* record = unit->add(new Engine_Data());
        for (int16_t& value : record->values) value = 1234;
        rig->load({unit}, {{ISensorData::ENGINE, 1}});
        rig->frame();

        // The standard layout's panels of the page.
        IniFile standard, layout;
        standard.setFromString(standardConfigINI);
        for (const auto& key : standard.getSection("")) layout.set("", key.first, key.second);
        const int count = std::atoi(standard.get("", "PanelCount").c_str());
        int kept = 0;
        for (int n = 0; n < count; ++n) {
            const std::string section = "P" + std::to_string(n);
            if (standard.get(section, "Page") != std::to_string(kEnginePage) ||
                standard.get(section, "Portrait") == "1")
                continue;
            layout.setSection("P" + std::to_string(kept++), standard.getSection(section));
        }
        layout.set("", "PanelCount", std::to_string(kept));
        ASSERT_EQ(kept, 27);
        context->panelManager->loadPanelSettingsFromIni(&layout, nullptr, false, true);
    }
    void TearDown() override {
        rig.reset();
        context.reset();
        window.reset();
    }
    // Whether the program's needle and bar pointer are drawn, not clear ones.
    virtual bool keepsNeedles() const { return false; }

    // Bright ink: white and light grey, the colour of the texts (the scales, rings and ranges
    // are darker grey or coloured).
    bool ink(const std::vector<irr::u32>& pixels, int x, int y) const {
        if (x < 0 || y < 0 || x >= W || y >= H) return false;
        const SColor c(pixels[static_cast<size_t>(y * W + x)]);
        const int lo = std::min({c.getRed(), c.getGreen(), c.getBlue()});
        const int hi = std::max({c.getRed(), c.getGreen(), c.getBlue()});
        return lo >= 128 && hi - lo < 48;
    }

    // The extent of the bright ink in r; empty without ink.
    rect<int> inkBox(const std::vector<irr::u32>& pixels, const rect<int>& r) const {
        rect<int> box(W, H, -1, -1);
        for (int y = r.UpperLeftCorner.Y; y < r.LowerRightCorner.Y; ++y)
            for (int x = r.UpperLeftCorner.X; x < r.LowerRightCorner.X; ++x) {
                if (!ink(pixels, x, y)) continue;
                box.UpperLeftCorner.X = std::min(box.UpperLeftCorner.X, x);
                box.UpperLeftCorner.Y = std::min(box.UpperLeftCorner.Y, y);
                box.LowerRightCorner.X = std::max(box.LowerRightCorner.X, x + 1);
                box.LowerRightCorner.Y = std::max(box.LowerRightCorner.Y, y + 1);
            }
        return box.LowerRightCorner.X < 0 ? rect<int>() : box;
    }

    // The ink of the text drawn alone with the program's font at the least scale at which its
    // capitals are readable, in the line arrangement it was drawn in; a dial's texts are drawn
    // thinner and with a border.
    rect<int> readableInk(const std::wstring& text, bool dial) {
        FlexibleFont* font = context->getFlexibleFont();
        irr::video::IVideoDriver* driver = window->driver();
        driver->beginScene(true, true, SColor(0xFF000000));
        const irr::core::vector2d<irr::f32> kept = font->getDefaultScale();
        const irr::f32 readable = font->getLeastReadableScale();
        font->setDefaultScale({readable, readable});
        const irr::f32 fatness = font->getDefaultFatness(), border = font->getDefaultBorderSize();
        if (dial) {
            font->setDefaultFatness(0.4f);
            font->setDefaultBorderSize(0.04f);
        }
        const rect<int> all(0, 0, W, H);
        font->draw(text.c_str(), all, SColor(0xFFFFFFFF), true, true, &all);
        font->setDefaultScale(kept);
        font->setDefaultFatness(fatness);
        font->setDefaultBorderSize(border);
        const std::vector<irr::u32> pixels = window->backBuffer();
        driver->endScene();
        return inkBox(pixels, all);
    }

    std::unique_ptr<GLTestWindow> window;
    int W = 0, H = 0;
    TempDir app;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<SensorRig> rig;
};

TEST_P(EngineBandLayout, EveryNameAndReadingReadableInsideItsGauge) {
    PanelManager& panels = *context->panelManager;
    const std::vector<IPanel*>& all = panels.getPanels();
    const std::vector<rect<int>>& rects = panels.getPanelRects();
    const rect<int> area(0, panels.panelAreaTop(), W, panels.panelAreaBottom());
    std::vector<size_t> band;
    for (size_t i = 0; i < all.size(); ++i)
        if (panels.getPanelPage(all[i]) == kEnginePage && dynamic_cast<EngineIndicator*>(all[i]) != nullptr)
            band.push_back(i);
    ASSERT_EQ(band.size(), 22u);

    // The band inside the area, and no other panel of the page reaching into it.
    for (size_t i = 0; i < all.size(); ++i) {
        if (panels.getPanelPage(all[i]) != kEnginePage) continue;
        SCOPED_TRACE(panels.getPanelSection(all[i]));
        EXPECT_TRUE(inside(rects[i], area)) << "outside the panel area";
        if (std::find(band.begin(), band.end(), i) != band.end()) continue;
        for (size_t g : band)
            EXPECT_FALSE(rects[i].isRectCollided(rects[g])) << "over the gauge of " << panels.getPanelSection(all[g]);
    }

    // The gauges drawn on black, each with the texts it drew.
    irr::video::IVideoDriver* driver = window->driver();
    driver->beginScene(true, true, SColor(0xFF000000));
    std::vector<gauge::TextDraw> texts;
    std::vector<size_t> textGauge;
    gauge::textRecorder = &texts;
    for (size_t g : band) {
        all[g]->render(rects[g]);
        textGauge.resize(texts.size(), g);
    }
    gauge::textRecorder = nullptr;
    const std::vector<irr::u32> pixels = window->backBuffer();
    driver->endScene();
    window->keepForALook(pixels, "engine-band-" + std::to_string(W) + "x" + std::to_string(H) + ".png");
    ASSERT_GE(texts.size(), band.size());

    for (size_t k = 0; k < texts.size(); ++k) {
        const gauge::TextDraw& t = texts[k];
        std::wstring oneLine = t.shown;
        std::replace(oneLine.begin(), oneLine.end(), L'\n', L'|');
        SCOPED_TRACE(std::string(oneLine.begin(), oneLine.end()));
        EXPECT_TRUE(inside(t.shownIn, rects[textGauge[k]])) << "drawn outside its gauge";
        for (size_t j = k + 1; j < texts.size(); ++j)
            if (textGauge[j] == textGauge[k])
                EXPECT_FALSE(t.shownIn.isRectCollided(texts[j].shownIn)) << "over another text";
        const bool dial = static_cast<EngineIndicator*>(all[textGauge[k]])->getStyle() == EngineIndicator::ROUND;
        const rect<int> seen = inkBox(pixels, t.shownIn), readable = readableInk(t.shown, dial);
        ASSERT_GT(readable.getWidth(), 0);
        // The widths tell the scale best; a pixel of either may go to the edges' smoothing.
        const double capitals = FlexibleFont::leastReadablePixels * seen.getWidth() / readable.getWidth();
        EXPECT_GE(seen.getWidth(), readable.getWidth() - 1) << "capitals about " << capitals << " px tall";
        EXPECT_GE(seen.getHeight(), readable.getHeight() - 1) << "capitals about " << capitals << " px tall";
    }
}

// The dials with their needles: a needle never crosses its dial's name or value. Where the texts
// fill the dial (the fuel flow's two-line name in the smallest window) it passes under them,
// faint; it shows bright only clear of them.
class EngineBandNeedles : public EngineBandLayout {
protected:
    bool keepsNeedles() const override { return true; }
};

TEST_P(EngineBandNeedles, NoNeedleCrossesItsDialsTexts) {
    PanelManager& panels = *context->panelManager;
    const std::vector<IPanel*>& all = panels.getPanels();
    const std::vector<rect<int>>& rects = panels.getPanelRects();
    std::vector<size_t> dials;
    for (size_t i = 0; i < all.size(); ++i)
        if (auto* gauge = dynamic_cast<EngineIndicator*>(all[i]))
            if (panels.getPanelPage(all[i]) == kEnginePage && gauge->getStyle() == EngineIndicator::ROUND)
                dials.push_back(i);
    ASSERT_FALSE(dials.empty());
    irr::video::IVideoDriver* driver = window->driver();
    std::vector<gauge::TextDraw> texts;
    const auto draw = [&](bool record) {
        driver->beginScene(true, true, SColor(0xFF000000));
        if (record) gauge::textRecorder = &texts;
        for (size_t g : dials) all[g]->render(rects[g]);
        gauge::textRecorder = nullptr;
        std::vector<irr::u32> pixels = window->backBuffer();
        driver->endScene();
        return pixels;
    };
    const std::vector<irr::u32> withNeedles = draw(true);
    window->keepForALook(withNeedles, "engine-dials-" + std::to_string(W) + "x" + std::to_string(H) + ".png");
    // The same frame with the needle picture made clear: the texts alone.
    irr::video::ITexture* needle = driver->getTexture((app / "media/alt_100.png").c_str());
    ASSERT_NE(needle, nullptr);
    ASSERT_EQ(needle->getColorFormat(), irr::video::ECF_A8R8G8B8);
    void* texels = needle->lock();
    ASSERT_NE(texels, nullptr);
    std::memset(texels, 0, needle->getPitch() * needle->getSize().Height);
    needle->unlock();
    needle->regenerateMipMapLevels();
    const std::vector<irr::u32> textsOnly = draw(false);
    const auto luminance = [&](const std::vector<irr::u32>& p, int x, int y) {
        const SColor c(p[static_cast<size_t>(y * W + x)]);
        return 0.299 * c.getRed() + 0.587 * c.getGreen() + 0.114 * c.getBlue();
    };
    bool fuelFlow = false;
    for (const gauge::TextDraw& t : texts) {
        SCOPED_TRACE(std::string(t.text.begin(), t.text.end()));
        fuelFlow = fuelFlow || t.text.rfind(L"Fuel Flow", 0) == 0;
        // Every pixel next to (within two pixels of) a text's ink where the needle shows bright.
        int crossing = 0;
        const rect<int> r = t.shownIn;
        for (int y = std::max(0, r.UpperLeftCorner.Y); y < std::min(H, r.LowerRightCorner.Y); ++y)
            for (int x = std::max(0, r.UpperLeftCorner.X); x < std::min(W, r.LowerRightCorner.X); ++x) {
                // The needle bright (on black about 230; faint, under a text, about 100).
                if (luminance(withNeedles, x, y) - luminance(textsOnly, x, y) < 150.0) continue;
                bool nearInk = false;
                for (int dy = -2; dy <= 2 && !nearInk; ++dy)
                    for (int dx = -2; dx <= 2 && !nearInk; ++dx) nearInk = ink(textsOnly, x + dx, y + dy);
                crossing += nearInk ? 1 : 0;
            }
        EXPECT_EQ(crossing, 0) << "pixels of a bright needle at the text's letters";
    }
    EXPECT_TRUE(fuelFlow) << "no fuel-flow dial on the page";
}

INSTANTIATE_TEST_SUITE_P(Windows, EngineBandNeedles, ::testing::Values(Size{800, 480}, Size{1152, 648}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

INSTANTIATE_TEST_SUITE_P(Windows, EngineBandLayout, ::testing::Values(Size{800, 480}, Size{1152, 648}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace engine_band_layout_test
