#pragma once
// Pictures kept in render targets put back onto the screen as they are, texel for pixel. With
// OpenGL the target's framebuffer is copied onto the window's with a framebuffer blit: no
// triangle, texture lookup or blending is involved, which a software rasteriser turns into a
// plain copy of rows. Without one the texture is drawn as an opaque quad without filtering.
#include <dimension2d.h>
#include <position2d.h>
#include <rect.h>

namespace irr {
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr
class Drawer2D;

namespace targetcopy {

void* lookUpGLFunction(const char* name);

// Whether the driver draws with OpenGL (the functions below reach past the engine to it).
bool isOpenGL(irr::video::IVideoDriver* driver);

// An OpenGL function of the current context by name, or null where the library lacks it.
template <typename F>
F glFunction(const char* name) {
    return reinterpret_cast<F>(lookUpGLFunction(name));
}

// A render target (A8R8G8B8) of exactly `size`, or null when the driver makes none or only one
// of another size: a picture in one rounded up would not lie on the screen's pixels.
irr::video::ITexture* exactTarget(irr::video::IVideoDriver* driver, irr::core::dimension2d<irr::u32> size,
                                  const char* name);

// Clears the depths of the current target within area (top-left pixel coordinates) only; an
// empty area clears none. False where the driver is not OpenGL or lacks the functions: then
// nothing was cleared.
bool clearDepthsWithin(irr::video::IVideoDriver* driver, const irr::core::rect<int>& area);

// The framebuffer object the driver draws into now: the render target just set (0 for the
// window, or when the driver is not OpenGL).
unsigned currentFramebuffer(irr::video::IVideoDriver* driver);

// Puts `part` of the render target `texture` (rows counted from its top), whose framebuffer
// object is `framebuffer` (0: unknown), onto the screen with its upper left corner at `at`. The
// viewport is the whole screen afterwards; the drawer's material and colours are as before.
// `mirrored`: upside down (the part's top row lands at the bottom). OpenGL keeps a render target's
// rows bottom-up and the window's top-down, so a target drawn upside down is copied onto the window
// row for row, which a software rasteriser does as a plain copy of memory instead of drawing it.
void toScreen(irr::video::IVideoDriver* driver, Drawer2D* drawer, irr::video::ITexture* texture, unsigned framebuffer,
              const irr::core::rect<int>& part, irr::core::position2d<int> at, bool mirrored = false);

// The same into the render target now set (another than `texture`): `at` counts its pixels, and
// the viewport is the whole target afterwards.
void toTarget(irr::video::IVideoDriver* driver, Drawer2D* drawer, irr::video::ITexture* texture, unsigned framebuffer,
              const irr::core::rect<int>& part, irr::core::position2d<int> at, bool mirrored = false);

// Off: always the quad (tests compare the two).
extern bool blitEnabled;

// Cuts the drawing into the render target now set (or the screen) to one rectangle of its pixels
// (rows from the top) while it lives, through the OpenGL scissor test, and restores the scissor
// state after. ok() is false when the driver is not OpenGL or a function is missing; nothing is
// cut then.
class ScreenScissor {
public:
    explicit ScreenScissor(irr::video::IVideoDriver* driver);
    ~ScreenScissor();
    ScreenScissor(const ScreenScissor&) = delete;
    ScreenScissor& operator=(const ScreenScissor&) = delete;

    bool ok() const { return available; }
    void cut(const irr::core::rect<int>& screen);

private:
    irr::video::IVideoDriver* driver;
    bool available = false;
    bool wasEnabled = false;
    int previousBox[4] = {0, 0, 0, 0};
    void (*enable)(unsigned) = nullptr;
    void (*disable)(unsigned) = nullptr;
    void (*scissor)(int, int, int, int) = nullptr;
};

}  // namespace targetcopy
