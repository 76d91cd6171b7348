// The instrument page of the default run in a real OpenGL window: a frame whose gauges come from
// their kept pictures has exactly the pixels of the same frame with every gauge drawn again, and
// a gauge whose values change is drawn again.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DemoRun.h"
#include "ConsoleToFile.h"
#include "GLTestWindow.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "app/AppContext.h"
#include "gui/Skin.h"
#include "panels/PagePictureCache.h"
#include "panels/PanelManager.h"
#include "fusion/ISensor.h"
#include "sensors/SensorManager.h"
#include "tools/seed/DemoReplaySeed.h"

namespace {

struct PageCacheSwitch {
    ~PageCacheSwitch() { PagePictureCache::enabled = true; }
};

struct PictureDifference {
    std::size_t pixels = 0;  // with any colour channel off
    int largest = 0;         // over the colour channels of all pixels
    // The box around the differing pixels, to tell which gauge a failure comes from.
    std::size_t minIndex = static_cast<std::size_t>(-1), maxIndex = 0;
};

PictureDifference comparePictures(const std::vector<irr::u32>& a, const std::vector<irr::u32>& b) {
    PictureDifference d;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        int worst = 0;
        for (int shift : {0, 8, 16}) {
            const int x = static_cast<int>((a[i] >> shift) & 0xFF);
            const int y = static_cast<int>((b[i] >> shift) & 0xFF);
            worst = std::max(worst, std::abs(x - y));
        }
        if (worst > 0) {
            ++d.pixels;
            d.minIndex = std::min(d.minIndex, i);
            d.maxIndex = std::max(d.maxIndex, i);
        }
        d.largest = std::max(d.largest, worst);
    }
    return d;
}

}  // namespace

TEST(PagePictureCache, KeptPicturesGiveThePixelsOfGaugesDrawnAgain) {
    GLTestWindow win(irr::core::dimension2d<irr::u32>(1280, 720));
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(irr::ELL_ERROR);
    TempDir app;
    std::unique_ptr<AppContext> context = startDemoRun(win.device(), app, true);
    ASSERT_NE(context, nullptr);
    ASSERT_NE(context->panelManager, nullptr);
    SensorManager* sensors = context->sensorManager;
    ASSERT_NE(sensors, nullptr);
    ISeekableSensor* replay = sensors->getPrimarySeekableSensor();
    ASSERT_NE(replay, nullptr);
    // Held still, the replay shows what the position says, however slow the machine.
    sensors->setPlaybackState(SensorManager::PLAYBACK_PAUSED);
    irr::video::IVideoDriver* driver = win.driver();
    const PagePictureCache& pictures = context->panelManager->getPagePictures();

    PageCacheSwitch cacheSwitch;
    auto frame = [&](bool kept) {
        PagePictureCache::enabled = kept;
        driver->beginScene(true, true, context->skin->getBackgroundColor());
        context->panelManager->Render();
        std::vector<irr::u32> pixels = win.backBuffer();
        driver->endScene();
        return pixels;
    };

    for (const Skin::Mode mode : {Skin::MODERN_DARK, Skin::DARK}) {
        context->skin->setMode(mode);
        // Two places of the flight and back: the values change between them and stay at each.
        for (const float position : {0.1f, 0.45f, 0.1f}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(mode)) + " at " + std::to_string(position));
            replay->setPlayPosition(position);
            for (int i = 0; i < 3; ++i) sensors->Update();
            const unsigned long drawn = pictures.drawnCount();
            frame(true);  // new values: the gauges are drawn into their pictures
            EXPECT_GT(pictures.drawnCount(), drawn) << "changed values draw the gauges again";
            // Needles glide towards new values and the height above the terrain follows the
            // terrain's loading, so the page is compared only once two frames agree, and the
            // comparison counts only when the page stayed still across it.
            auto settle = [&] {
                std::vector<irr::u32> last = frame(true);
                for (int i = 0; i < 300; ++i) {
                    std::vector<irr::u32> next = frame(true);
                    if (next == last) return true;
                    last = std::move(next);
                }
                return false;
            };
            std::vector<irr::u32> kept, drawnAgain;
            bool still = false;
            for (int attempt = 0; attempt < 5 && !still; ++attempt) {
                ASSERT_TRUE(settle()) << "the page keeps changing";
                const unsigned long copied = pictures.copiedCount();
                kept = frame(true);
                EXPECT_GE(pictures.copiedCount() - copied, 4u) << "most gauges come from their pictures";
                drawnAgain = frame(false);
                still = frame(true) == kept;
            }
            ASSERT_TRUE(still) << "the page changed during each comparison";
            ASSERT_FALSE(kept.empty());
            ASSERT_EQ(kept.size(), drawnAgain.size());
            const std::size_t background = std::count(drawnAgain.begin(), drawnAgain.end(),
                                                      context->skin->getBackgroundColor().color | 0xFF000000u);
            EXPECT_LT(background, drawnAgain.size() * 3 / 4) << "the gauges are on the page";
            // A face recorded in the frame before differs from one drawn straight away by the
            // rounding of its premultiplied layers (see GaugeFaceCache); nothing else may differ.
            const PictureDifference d = comparePictures(kept, drawnAgain);
            EXPECT_LE(d.largest, 4) << d.pixels << " pixels differ, first at (" << d.minIndex % 1280 << ", "
                                    << d.minIndex / 1280 << "), last at (" << d.maxIndex % 1280 << ", "
                                    << d.maxIndex / 1280 << ")";
            EXPECT_LT(d.pixels, kept.size() / 1000);
        }
    }
}
