#pragma once
// The pictures of a page's instruments kept between frames. An instrument's picture changes only
// when one of the values it is drawn from changes (a reading arrives a few times a second, the
// frames come about thirty times a second), so a panel that names those values (IPanel::
// pictureKey) is drawn into a render target of the screen's size, at its place on the screen,
// and while its key stays the same a frame copies its rectangle from there, texel for pixel.
// Drawn at the same place into a target of the same size, the picture has the pixels the screen
// would get; a panel that overlaps another one, or that names no key, is drawn every frame.
// Each large picture drawn (a gauge's square) is also copied upside down into a second target,
// from which the frames put it back: OpenGL keeps a render target's rows bottom-up and the
// window's top-down, so the upside-down copy goes onto the window row for row, a copy of memory
// for a software rasteriser, where the upright one would be drawn as a textured quad in every
// frame. Small ones go back as quads (see copy).
#include <SColor.h>
#include <rect.h>

#include <vector>

#include "panels/IPanel.h"

namespace irr {
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr
class Drawer2D;

class PagePictureCache {
public:
    PagePictureCache() = default;
    ~PagePictureCache();
    PagePictureCache(const PagePictureCache&) = delete;
    PagePictureCache& operator=(const PagePictureCache&) = delete;

    void setDriver(irr::video::IVideoDriver* videoDriver);

    // Draws the panel in rect over the page's background: from its kept picture when its key is
    // the one the picture was drawn with, else drawn into the target first. False, having drawn
    // nothing, when the panel is to draw itself (no key, no render targets, caching off, a test
    // recording the drawing).
    bool draw(IPanel* panel, const irr::core::rect<int>& rect, irr::video::SColor background, Drawer2D* drawer2D);

    // Forgets every picture (panels deleted, the screen resized); the target goes too.
    void clear();

    // The number of pictures drawn and copied so far (tests).
    unsigned long drawnCount() const { return drawn; }
    unsigned long copiedCount() const { return copied; }

    // Off: every panel draws itself every frame (the reference of the tests).
    static bool enabled;
    // Off: every picture is put back with a framebuffer blit where there is one (tests).
    static bool quadsForSmallPictures;

private:
    struct Picture {
        IPanel* panel = nullptr;
        irr::core::rect<int> rect;
        PictureKey key;
        bool mirrored = false;  // copied into the upside-down target since drawn
    };
    // Pictures of fewer pixels are put back as quads (see copy).
    static constexpr int kLargestQuadCopy = 40000;
    bool prepareTarget();
    bool prepareMirroredTarget();
    void copy(Picture& picture, const irr::core::rect<int>& rect);

    irr::video::IVideoDriver* driver = nullptr;
    Drawer2D* drawer = nullptr;
    irr::video::ITexture* target = nullptr;
    unsigned framebuffer = 0;  // the target's, once drawn into
    bool unavailable = false;
    irr::video::ITexture* mirroredTarget = nullptr;  // the pictures upside down
    unsigned mirroredFramebuffer = 0;
    bool mirroredUnavailable = false;
    std::vector<Picture> pictures;
    PictureKey scratch;
    unsigned long drawn = 0;
    unsigned long copied = 0;
};
