#include "gui/ButtonStyle.h"

#include <ITexture.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "gui/Drawer2D.h"

using namespace irr;

int roundSkinPixels(float value) {
    return value >= 0.f ? static_cast<int>(value + 0.5f) : -static_cast<int>(0.5f - value);
}

ButtonTexture::ButtonTexture(video::IVideoDriver* driverIn, Drawer2D* drawerIn, const std::string& path,
                             float cornerShareIn, float maxCornerShareIn)
    : driver(driverIn),
      drawer(drawerIn),
      texture(driverIn ? driverIn->getTexture(path.c_str()) : nullptr),
      cornerShare(cornerShareIn),
      maxCornerShare(maxCornerShareIn) {}

int nineSliceCornerSize(const core::rect<int>& rect, const core::dimension2d<u32>& screen, float cornerShare,
                        float maxCornerShare) {
    const float screenSide = static_cast<float>(std::min(screen.Width, screen.Height));
    const int largest = roundSkinPixels(screenSide * maxCornerShare);
    const float side = static_cast<float>(std::min(rect.getWidth(), rect.getHeight()));
    return std::min(roundSkinPixels(side * cornerShare), largest);
}

int ButtonTexture::getCornerSize(const core::rect<int>& rect, const core::dimension2d<u32>& screen) const {
    return nineSliceCornerSize(rect, screen, cornerShare, maxCornerShare);
}

void ButtonTexture::drawButton(const core::rect<int>& rect, const core::rect<int>* clip, const video::SColor* colours,
                               bool noInset) {
    if (!texture || !drawer || !driver) return;
    const video::SColor tint = colours ? colours[0] : video::SColor(0xFFFFFFFF);
    const int corner = getCornerSize(rect, driver->getScreenSize());
    const int inset = noInset ? 0 : corner;
    const core::rect<f32> target(
        static_cast<f32>(rect.UpperLeftCorner.X + inset), static_cast<f32>(rect.UpperLeftCorner.Y + inset),
        static_cast<f32>(rect.LowerRightCorner.X - inset), static_cast<f32>(rect.LowerRightCorner.Y - inset));
    drawer->drawRectWithCorner(target, cornerShare, static_cast<f32>(corner), texture, tint, clip);
}

void ButtonTexture::measureInside() {
    insideAlpha = -1;
    if (!texture || texture->isRenderTarget() || texture->getColorFormat() != video::ECF_A8R8G8B8) return;
    const core::dimension2d<u32> size = texture->getSize();
    const int w = static_cast<int>(size.Width), h = static_cast<int>(size.Height);
    if (w < 4 || h < 4) return;
    const auto* pixels = static_cast<const unsigned char*>(texture->lock(video::ETLM_READ_ONLY));
    if (!pixels) return;
    const u32 pitch = texture->getPitch();
    auto texel = [&](int x, int y) {
        return reinterpret_cast<const u32*>(pixels + static_cast<std::size_t>(y) * pitch)[x];
    };
    const u32 middle = texel(w / 2, h / 2);
    // The narrowest band outside which every texel is the middle's: grown ring by ring from the
    // middle outwards until a ring holds another texel.
    int band = std::min(w, h) / 2;
    if ((middle & 0x00FFFFFFu) == 0x00FFFFFFu) {
        for (int b = std::min(w, h) / 2 - 1; b >= 0; --b) {
            bool same = true;
            for (int x = b; same && x < w - b; ++x) same = texel(x, b) == middle && texel(x, h - 1 - b) == middle;
            for (int y = b; same && y < h - b; ++y) same = texel(b, y) == middle && texel(w - 1 - b, y) == middle;
            if (!same) break;
            band = b;
        }
    }
    texture->unlock();
    if ((middle & 0x00FFFFFFu) != 0x00FFFFFFu || band >= std::min(w, h) / 2) return;
    insideAlpha = static_cast<int>(middle >> 24);
    insideBand = band;
}

void ButtonTexture::drawButtonPlainMiddle(const core::rect<int>& rect, const core::rect<int>* clip,
                                          video::SColor colour) {
    if (!texture || !drawer || !driver) return;
    if (insideAlpha == -2) measureInside();
    const int corner = getCornerSize(rect, driver->getScreenSize());
    const core::dimension2d<u32> texels = texture->getSize();
    const float tw = static_cast<float>(texels.Width), th = static_cast<float>(texels.Height);
    // Texels per pixel, the largest of the corners and the middle: with the image shown at its
    // size or larger only the full-size level is sampled, and filtering reaches half a texel beyond
    // the sampled point (one allowed: every pixel of the plain part samples a texel's width inside
    // the band's edge or more); shown down to a quarter, trilinear filtering reaches into mip
    // level 2, eight texels beyond. The textured ring is what a software rasteriser pays most
    // for, four thin strips round each box.
    const float middleW = static_cast<float>(rect.getWidth() - 2 * corner);
    const float middleH = static_cast<float>(rect.getHeight() - 2 * corner);
    const float shrink = std::max({corner > 0 ? cornerShare * std::max(tw, th) / static_cast<float>(corner) : 1e9f,
                                   middleW > 0.f ? (1.f - 2.f * cornerShare) * tw / middleW : 1e9f,
                                   middleH > 0.f ? (1.f - 2.f * cornerShare) * th / middleH : 1e9f});
    const int margin = shrink <= 1.f ? 1 : shrink <= 4.f ? 8 : -1;
    // Texture times colour is the plain colour only when one of the two alphas is whole.
    const bool plain = insideAlpha >= 0 && margin > 0 && (insideAlpha == 255 || colour.getAlpha() == 255);
    const float insetU = plain ? static_cast<float>(insideBand + margin) / tw : 1.f;
    const float insetV = plain ? static_cast<float>(insideBand + margin) / th : 1.f;
    if (!plain || insetU > cornerShare || insetV > cornerShare) {
        drawButton(rect, clip, &colour, false);
        return;
    }
    Drawer2D::PlainInside inside;
    inside.color = colour;
    inside.color.setAlpha(static_cast<u32>(insideAlpha * static_cast<int>(colour.getAlpha()) / 255));
    inside.texInset.set(insetU, insetV);
    const core::rect<f32> target(
        static_cast<f32>(rect.UpperLeftCorner.X + corner), static_cast<f32>(rect.UpperLeftCorner.Y + corner),
        static_cast<f32>(rect.LowerRightCorner.X - corner), static_cast<f32>(rect.LowerRightCorner.Y - corner));
    drawer->drawRectWithCorner(target, cornerShare, static_cast<f32>(corner), texture, colour, clip, &inside);
}

ButtonStyle::ButtonStyle(ButtonStyle::Style kind, const video::SColor* colours, video::ITexture* iconIn,
                         const video::SColor* textColour, float rotationIn)
    : style(kind), icon(iconIn), rotation(rotationIn) {
    if (colours) {
        for (int i = 0; i < 4; ++i) colors[i] = colours[i];
        hasColors = true;
    }
    if (textColour) {
        textColor = *textColour;
        hasTextColor = true;
    }
}
