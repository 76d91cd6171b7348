#pragma once
// A texture without a driver behind it: the size of its picture and the size the driver padded
// it to, for code that only reads sizes.
#include <ITexture.h>

class FakeTexture : public irr::video::ITexture {
public:
    FakeTexture(irr::core::dimension2d<irr::u32> originalSizeIn, irr::core::dimension2d<irr::u32> sizeIn)
        : irr::video::ITexture("fake"), originalSize(originalSizeIn), size(sizeIn) {}
    // A texture that needed no padding.
    explicit FakeTexture(irr::core::dimension2d<irr::u32> sizeIn) : FakeTexture(sizeIn, sizeIn) {}
    void* lock(irr::video::E_TEXTURE_LOCK_MODE, irr::u32) override { return nullptr; }
    void unlock() override {}
    const irr::core::dimension2d<irr::u32>& getOriginalSize() const override { return originalSize; }
    const irr::core::dimension2d<irr::u32>& getSize() const override { return size; }
    irr::video::E_DRIVER_TYPE getDriverType() const override { return irr::video::EDT_NULL; }
    irr::video::ECOLOR_FORMAT getColorFormat() const override { return irr::video::ECF_A8R8G8B8; }
    irr::u32 getPitch() const override { return size.Width * 4; }
    void regenerateMipMapLevels(void*) override {}

private:
    irr::core::dimension2d<irr::u32> originalSize;
    irr::core::dimension2d<irr::u32> size;
};
