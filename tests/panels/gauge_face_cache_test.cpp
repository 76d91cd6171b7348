// The instrument page of the default run in a real OpenGL window: a frame whose still layers come
// from the gauges' cached faces and whose images are shaded only where they cover anything looks
// like the same frame with every layer drawn whole.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tools/seed/DemoReplaySeed.h"
#include "DemoRun.h"
#include "ConsoleToFile.h"
#include "GLTestWindow.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "app/AppContext.h"
#include "gui/Skin.h"
#include "panels/GaugeDrawing.h"
#include "panels/GaugeFaceCache.h"
#include "panels/PanelManager.h"
#include "sensors/SensorManager.h"

namespace {

struct Difference {
    int largest = 0;        // over the three colour channels of all pixels
    std::size_t above = 0;  // pixels with a channel more than the tolerance off
};

Difference compare(const std::vector<irr::u32>& a, const std::vector<irr::u32>& b, int tolerance) {
    Difference d;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        int worst = 0;
        for (int shift : {0, 8, 16}) {
            const int x = static_cast<int>((a[i] >> shift) & 0xFF);
            const int y = static_cast<int>((b[i] >> shift) & 0xFF);
            worst = std::max(worst, std::abs(x - y));
        }
        d.largest = std::max(d.largest, worst);
        if (worst > tolerance) ++d.above;
    }
    return d;
}

struct Switches {
    ~Switches() {
        gauge::FaceCache::enabled = true;
        gauge::cropToCoverage = true;
    }
    void set(bool on) {
        gauge::FaceCache::enabled = on;
        gauge::cropToCoverage = on;
    }
};

}  // namespace

TEST(GaugeFaceCache, CachedFacesDrawTheSamePageAsEveryLayerDrawnWhole) {
    GLTestWindow win(irr::core::dimension2d<irr::u32>(1280, 720));
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(irr::ELL_ERROR);
    TempDir app;
    std::unique_ptr<AppContext> context = startDemoRun(win.device(), app, true);
    ASSERT_NE(context, nullptr);
    ASSERT_NE(context->panelManager, nullptr);
    irr::video::IVideoDriver* driver = win.driver();
    // The replay moves the needles; a few updates make every value current, then it holds still
    // so that both pictures show the same values however slow the machine.
    for (int i = 0; i < 5; ++i) context->sensorManager->Update();
    context->sensorManager->setPlaybackState(SensorManager::PLAYBACK_PAUSED);

    Switches switches;
    // The page with the values of the moment; the same values for both pictures.
    auto page = [&](bool cached, int frames) {
        switches.set(cached);
        std::vector<irr::u32> pixels;
        for (int i = 0; i < frames; ++i) {
            driver->beginScene(true, true, context->skin->getBackgroundColor());
            context->panelManager->Render();
            if (i + 1 == frames) pixels = win.backBuffer();
            driver->endScene();
        }
        return pixels;
    };

    // "Modern Dark" leaves the frames out; "Dark" draws them over the dials and under the bezels.
    for (const Skin::Mode mode : {Skin::MODERN_DARK, Skin::DARK}) {
        SCOPED_TRACE(static_cast<int>(mode));
        context->skin->setMode(mode);
        // The first frame at a size draws straight away, the second records, the third reuses.
        // Needles glide to their values: the pictures count once the page stands still, and only
        // when it stood still across them.
        std::vector<irr::u32> cached, whole;
        bool still = false;
        for (int attempt = 0; attempt < 20 && !still; ++attempt) {
            cached = page(true, 3);
            whole = page(false, 1);
            still = page(true, 3) == cached;
        }
        ASSERT_TRUE(still) << "the page kept changing";
        ASSERT_FALSE(cached.empty());
        ASSERT_EQ(cached.size(), whole.size());
        const std::size_t differentFromBackground =
            std::count_if(whole.begin(), whole.end(),
                          [&](irr::u32 p) { return p != (context->skin->getBackgroundColor().color | 0xFF000000u); });
        EXPECT_GT(differentFromBackground, whole.size() / 4) << "the gauges are on the page";
        // Composing the still layers in eight bits first rounds a little differently.
        const Difference d = compare(cached, whole, 4);
        EXPECT_EQ(d.above, 0u) << "largest difference " << d.largest;
        EXPECT_LE(d.largest, 4);
    }
}
