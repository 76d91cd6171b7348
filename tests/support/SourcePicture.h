#pragma once
// Pictures of the source tree checked by the media tests: a null device shared by a suite, and a
// picture loaded as the texture cache takes it and again as an image for its pixels (the null
// driver's textures carry none).
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "TestPaths.h"

// A suite whose tests share one null device.
class NullDeviceSuite : public testing::Test {
protected:
    static void SetUpTestSuite() {
        device_ = irr::createDevice(irr::video::EDT_NULL);
        if (device_) device_->getLogger()->setLogLevel(irr::ELL_ERROR);  // no line per loaded file
    }
    static void TearDownTestSuite() {
        if (device_) device_->drop();
        device_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(device_, nullptr); }

    static inline irr::IrrlichtDevice* device_ = nullptr;
};

// The file below the source tree (e.g. "media/plane.png"); `image` stays null when the texture
// cache refuses it.
struct SourcePicture {
    irr::video::IImage* image = nullptr;
    SourcePicture(irr::IrrlichtDevice* device, const std::string& relativePath) {
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        const std::string path = testpaths::sourceDir() + "/" + relativePath;
        if (driver->getTexture(path.c_str())) image = driver->createImageFromFile(path.c_str());
    }
    ~SourcePicture() {
        if (image) image->drop();
    }
    SourcePicture(const SourcePicture&) = delete;
    SourcePicture& operator=(const SourcePicture&) = delete;
    irr::u32 w() const { return image->getDimension().Width; }
    irr::u32 h() const { return image->getDimension().Height; }
    // The pixel that contains the point.
    irr::video::SColor at(double x, double y) const {
        return image->getPixel(irr::u32(std::floor(x)), irr::u32(std::floor(y)));
    }
    irr::u32 alpha(irr::u32 x, irr::u32 y) const { return image->getPixel(x, y).getAlpha(); }
    // The pixel holding the point given as shares of the width and height.
    irr::video::SColor atShare(double fx, double fy) const {
        return image->getPixel(std::min(w() - 1, irr::u32(fx * w())), std::min(h() - 1, irr::u32(fy * h())));
    }
    irr::u32 alphaAt(double fx, double fy) const { return atShare(fx, fy).getAlpha(); }
};
