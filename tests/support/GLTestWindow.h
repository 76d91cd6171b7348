#pragma once
// A real OpenGL window for rendering tests (under Xvfb), with pixel reads from the back buffer
// before the frame is swapped: the engine's own screenshot reads the front buffer, which comes
// back black there.
//
// Mesa's software rasteriser keeps small blocks until the process ends (for the window and for
// every uploaded texture), and under load the leak checker's own thread-stopping has crashed
// while walking its many threads at exit. A test process that opened such a window therefore
// skips the leak check at exit; the code under test is still checked for memory errors, and its
// leaks are covered by the null-device tests, which keep the check.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "SkipOrFailInCi.h"

namespace gltest {
// Set once a window was opened in this process.
inline bool& windowOpened() {
    static bool opened = false;
    return opened;
}
}  // namespace gltest

// Asked by the leak checker right before its check at exit (the GL driver's own leaks are
// unloaded with it and cannot be suppressed by name). Defined whether or not this file is
// compiled with the sanitizers: the test files are not, the programs still link the checker, and
// without a checker nothing calls it.
extern "C" __attribute__((weak)) int __lsan_is_turned_off() { return gltest::windowOpened() ? 1 : 0; }

class GLTestWindow {
public:
    // Opens the window; check ok() (tests SKIP_OR_FAIL_IN_CI when there is no display or no device).
    explicit GLTestWindow(irr::core::dimension2d<irr::u32> size, irr::IEventReceiver* receiver = nullptr) {
        if (!hasDisplay()) return;
        gltest::windowOpened() = true;
        irr::SIrrlichtCreationParameters parameters;
        parameters.DriverType = irr::video::EDT_OPENGL;
        parameters.WindowSize = size;
        parameters.EventReceiver = receiver;
        device_ = irr::createDeviceEx(parameters);
        if (device_) driver_ = device_->getVideoDriver();
    }
    ~GLTestWindow() {
        if (device_) device_->drop();
    }
    GLTestWindow(const GLTestWindow&) = delete;
    GLTestWindow& operator=(const GLTestWindow&) = delete;

    bool ok() const { return device_ != nullptr; }
    static bool hasDisplay() { return std::getenv("DISPLAY") != nullptr; }
    // Why ok() is false, for SKIP_OR_FAIL_IN_CI.
    static const char* skipReason() {
        return hasDisplay() ? "no OpenGL device" : "needs an X display (run the suite under xvfb-run)";
    }
    irr::IrrlichtDevice* device() const { return device_; }
    irr::video::IVideoDriver* driver() const { return driver_; }

    // One pixel of the back buffer, y counted from the top; opaque.
    irr::video::SColor pixel(irr::s32 x, irr::s32 y) const {
        using ReadBuffer = void (*)(unsigned);
        using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
        static const auto readBuffer = reinterpret_cast<ReadBuffer>(dlsym(RTLD_DEFAULT, "glReadBuffer"));
        static const auto readPixels = reinterpret_cast<ReadPixels>(dlsym(RTLD_DEFAULT, "glReadPixels"));
        if (!driver_ || !readBuffer || !readPixels) return irr::video::SColor(0);
        constexpr unsigned kBack = 0x0405, kRgba = 0x1908, kUnsignedByte = 0x1401;
        unsigned char rgba[4] = {};
        readBuffer(kBack);
        const irr::s32 height = static_cast<irr::s32>(driver_->getScreenSize().Height);
        readPixels(x, height - 1 - y, 1, 1, kRgba, kUnsignedByte, rgba);
        return irr::video::SColor(255, rgba[0], rgba[1], rgba[2]);
    }

    // The whole back buffer, top row first, as 0xAARRGGBB with alpha 255 (the layout of an
    // ECF_A8R8G8B8 image); empty when OpenGL's read functions cannot be found.
    std::vector<irr::u32> backBuffer() const {
        using ReadBuffer = void (*)(unsigned);
        using PixelStorei = void (*)(unsigned, int);
        using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
        static const auto readBuffer = reinterpret_cast<ReadBuffer>(dlsym(RTLD_DEFAULT, "glReadBuffer"));
        static const auto pixelStorei = reinterpret_cast<PixelStorei>(dlsym(RTLD_DEFAULT, "glPixelStorei"));
        static const auto readPixels = reinterpret_cast<ReadPixels>(dlsym(RTLD_DEFAULT, "glReadPixels"));
        if (!driver_ || !readBuffer || !pixelStorei || !readPixels) return {};
        constexpr unsigned kBack = 0x0405, kPackAlignment = 0x0D05, kBgra = 0x80E1, kUnsignedByte = 0x1401;
        const irr::core::dimension2d<irr::u32> size = driver_->getScreenSize();
        std::vector<irr::u32> bottomUp(size.Width * size.Height);
        readBuffer(kBack);
        pixelStorei(kPackAlignment, 4);  // rows without padding, whatever the engine left set
        readPixels(0, 0, static_cast<int>(size.Width), static_cast<int>(size.Height), kBgra, kUnsignedByte,
                   bottomUp.data());
        std::vector<irr::u32> topDown(bottomUp.size());
        for (irr::u32 y = 0; y < size.Height; ++y)
            for (irr::u32 x = 0; x < size.Width; ++x)
                topDown[y * size.Width + x] = bottomUp[(size.Height - 1 - y) * size.Width + x] | 0xFF000000u;
        return topDown;
    }

    // Writes a picture read by backBuffer as a PNG named file in the folder VANTORA_SCREENSHOT_DIR
    // names, for a person to look at; nothing without that variable.
    void keepForALook(const std::vector<irr::u32>& picture, const std::string& file) const {
        const char* folder = std::getenv("VANTORA_SCREENSHOT_DIR");
        if (folder == nullptr || driver_ == nullptr) return;
        irr::video::IImage* image = driver_->createImage(irr::video::ECF_A8R8G8B8, driver_->getScreenSize());
        if (image == nullptr) return;
        if (picture.size() * 4 == image->getImageDataSizeInBytes())
            std::memcpy(image->lock(), picture.data(), picture.size() * 4);
        image->unlock();
        driver_->writeImageToFile(image, (std::string(folder) + "/" + file).c_str());
        image->drop();
    }

    struct Probe {
        const char* where;
        irr::s32 x, y;
        irr::video::SColor expected;
    };
    // Each probe's red, green and blue within the tolerance.
    void expectPixels(std::initializer_list<Probe> probes, int tolerance = 8) const {
        for (const Probe& p : probes) expectColour(pixel(p.x, p.y), p.expected, p.where, tolerance);
    }
    static void expectColour(irr::video::SColor got, irr::video::SColor want, const char* where, int tolerance = 8) {
        EXPECT_NEAR(static_cast<int>(got.getRed()), static_cast<int>(want.getRed()), tolerance) << where;
        EXPECT_NEAR(static_cast<int>(got.getGreen()), static_cast<int>(want.getGreen()), tolerance) << where;
        EXPECT_NEAR(static_cast<int>(got.getBlue()), static_cast<int>(want.getBlue()), tolerance) << where;
    }

private:
    irr::IrrlichtDevice* device_ = nullptr;
    irr::video::IVideoDriver* driver_ = nullptr;
};

// One window of a size for the tests of a program that ask for the same size one after the other
// (opening a window per test is slow): kept while the next caller asks for that size, closed and
// opened again at another.
inline GLTestWindow& sharedGLTestWindow(irr::core::dimension2d<irr::u32> size) {
    static std::unique_ptr<GLTestWindow> window;
    static irr::core::dimension2d<irr::u32> opened;
    if (!window || opened != size) {
        window.reset();
        window = std::make_unique<GLTestWindow>(size);
        opened = size;
    }
    return *window;
}
