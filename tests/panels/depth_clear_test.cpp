// The depths cleared within a rectangle only, in a real OpenGL window and in a render target of
// another height: every pixel of the rectangle at the far end, every pixel around it as it was.
// The rectangle is given from the top left, OpenGL counts from the bottom left.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include "GLTestWindow.h"
#include "panels/TargetCopy.h"

namespace depth_clear_test {

using ClearDepth = void (*)(double);
using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
constexpr unsigned kDepthComponent = 0x1902, kFloat = 0x1406;

// The depth at a pixel, y counted from the top of a target `height` rows high.
float depthAt(int x, int y, int height) {
    static const auto readPixels = reinterpret_cast<ReadPixels>(dlsym(RTLD_DEFAULT, "glReadPixels"));
    float depth = -1.f;
    if (readPixels) readPixels(x, height - 1 - y, 1, 1, kDepthComponent, kFloat, &depth);
    return depth;
}

TEST(DepthClear, OnlyTheRectangleIsCleared) {
    GLTestWindow win(irr::core::dimension2d<irr::u32>(160, 120));
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    irr::video::IVideoDriver* driver = win.driver();
    const auto clearDepth = reinterpret_cast<ClearDepth>(dlsym(RTLD_DEFAULT, "glClearDepth"));
    ASSERT_NE(clearDepth, nullptr);
    irr::video::ITexture* target = driver->addRenderTargetTexture(irr::core::dimension2d<irr::u32>(64, 90), "depth-rt");
    for (irr::video::ITexture* into : {static_cast<irr::video::ITexture*>(nullptr), target}) {
        SCOPED_TRACE(into == nullptr ? "window" : "render target");
        if (into != nullptr) {
            ASSERT_TRUE(driver->setRenderTarget(into, true, true));
        } else {
            driver->beginScene(true, false);
        }
        const int height = static_cast<int>(driver->getCurrentRenderTargetSize().Height);
        // Depths near the eye everywhere, then cleared within the rectangle.
        clearDepth(0.0);
        driver->clearZBuffer();
        clearDepth(1.0);
        const irr::core::rect<int> area(10, 20, 50, 40);
        ASSERT_TRUE(targetcopy::clearDepthsWithin(driver, area));
        for (auto p : {irr::core::position2di(10, 20), irr::core::position2di(49, 39), irr::core::position2di(30, 30)})
            EXPECT_FLOAT_EQ(depthAt(p.X, p.Y, height), 1.f) << p.X << "," << p.Y;
        for (auto p : {irr::core::position2di(9, 20), irr::core::position2di(10, 19), irr::core::position2di(50, 39),
                       irr::core::position2di(49, 40), irr::core::position2di(5, 80)})
            EXPECT_FLOAT_EQ(depthAt(p.X, p.Y, height), 0.f) << p.X << "," << p.Y;
        // An empty rectangle clears nothing.
        ASSERT_TRUE(targetcopy::clearDepthsWithin(driver, irr::core::rect<int>(0, 0, 0, 0)));
        EXPECT_FLOAT_EQ(depthAt(5, 80, height), 0.f);
        // And the scissor test is off again: a whole clear reaches every pixel.
        driver->clearZBuffer();
        EXPECT_FLOAT_EQ(depthAt(5, 80, height), 1.f);
        if (into != nullptr) {
            driver->setRenderTarget(nullptr, false, false);
        } else {
            driver->endScene();
        }
    }
}

}  // namespace depth_clear_test
