#pragma once
// An engine font in which every character is 10 pixels wide and 10 high, so widths are easy to
// reason about in tests.
#include <IGUIFont.h>

#include <cwchar>

class FixedWidthFont : public irr::gui::IGUIFont {
public:
    void draw(const irr::core::stringw&, const irr::core::rect<irr::s32>&, irr::video::SColor, bool, bool,
              const irr::core::rect<irr::s32>*) override {}
    irr::core::dimension2d<irr::u32> getDimension(const wchar_t* text) const override {
        return irr::core::dimension2d<irr::u32>(static_cast<irr::u32>(10 * std::wcslen(text)), 10);
    }
    irr::s32 getCharacterFromPos(const wchar_t*, irr::s32 pixelX) const override { return pixelX / 10; }
    void setKerningWidth(irr::s32) override {}
    void setKerningHeight(irr::s32) override {}
    irr::s32 getKerningWidth(const wchar_t*, const wchar_t*) const override { return 0; }
    irr::s32 getKerningHeight() const override { return 0; }
    void setInvisibleCharacters(const wchar_t*) override {}
};
