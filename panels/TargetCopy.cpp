#include "panels/TargetCopy.h"

#include <ITexture.h>
#include <IVideoDriver.h>
#include <SMaterial.h>
#include <dlfcn.h>

#include <algorithm>

#include "gui/Drawer2D.h"

namespace targetcopy {

bool blitEnabled = true;

namespace {

constexpr unsigned kFramebufferBinding = 0x8CA6, kReadFramebuffer = 0x8CA8, kDrawFramebuffer = 0x8CA9,
                   kReadFramebufferBinding = 0x8CAA, kScissorTest = 0x0C11, kScissorBoxQuery = 0x0C10,
                   kColorBufferBit = 0x4000, kNearest = 0x2600;

struct BlitFunctions {
    void (*getIntegerv)(unsigned, int*) = nullptr;
    void (*bindFramebuffer)(unsigned, unsigned) = nullptr;
    void (*blitFramebuffer)(int, int, int, int, int, int, int, int, unsigned, unsigned) = nullptr;
    unsigned char (*isEnabled)(unsigned) = nullptr;
    void (*enable)(unsigned) = nullptr;
    void (*disable)(unsigned) = nullptr;
    bool ok = false;
};

template <typename F>
void lookUp(F& function, const char* name) {
    function = glFunction<F>(name);
}

const BlitFunctions& blitFunctions() {
    static const BlitFunctions functions = [] {
        BlitFunctions f;
        lookUp(f.getIntegerv, "glGetIntegerv");
        lookUp(f.bindFramebuffer, "glBindFramebuffer");
        lookUp(f.blitFramebuffer, "glBlitFramebuffer");
        lookUp(f.isEnabled, "glIsEnabled");
        lookUp(f.enable, "glEnable");
        lookUp(f.disable, "glDisable");
        f.ok = f.getIntegerv && f.bindFramebuffer && f.blitFramebuffer && f.isEnabled && f.enable && f.disable;
        return f;
    }();
    return functions;
}

void drawQuad(Drawer2D* drawer, irr::video::ITexture* texture, const irr::core::rect<int>& part,
              irr::core::position2d<int> at, bool mirrored) {
    using namespace irr;
    const core::dimension2d<u32> size = texture->getSize();
    const video::SMaterial saved = drawer->getMaterial();
    video::SColor colours[4];
    for (u32 i = 0; i < 4; ++i) colours[i] = drawer->getColor(i);
    // Opaque, texel for pixel: the picture's pixels as they are.
    drawer->setMaterialType(video::EMT_SOLID);
    drawer->setFiltering(false, false, 0);
    drawer->setColor(video::SColor(0xFFFFFFFF));
    const f32 w = static_cast<f32>(size.Width);
    const f32 h = static_cast<f32>(size.Height);
    const f32 u0 = static_cast<f32>(part.UpperLeftCorner.X) / w;
    const f32 v0 = static_cast<f32>(part.UpperLeftCorner.Y) / h;
    const f32 u1 = static_cast<f32>(part.LowerRightCorner.X) / w;
    const f32 v1 = static_cast<f32>(part.LowerRightCorner.Y) / h;
    const f32 top = mirrored ? v1 : v0, bottom = mirrored ? v0 : v1;
    const core::vector2d<f32> corners[4] = {{u0, top}, {u1, top}, {u0, bottom}, {u1, bottom}};
    drawer->draw(texture, core::vector2d<f32>(static_cast<f32>(at.X), static_cast<f32>(at.Y)),
                 core::dimension2d<f32>(static_cast<f32>(part.getWidth()), static_cast<f32>(part.getHeight())), 0.f,
                 core::vector2d<f32>(0.f, 0.f), corners);
    drawer->editMaterial() = saved;
    drawer->setColors(colours);
}

}  // namespace

void* lookUpGLFunction(const char* name) {
    return dlsym(RTLD_DEFAULT, name);
}

bool isOpenGL(irr::video::IVideoDriver* driver) {
    return driver != nullptr && driver->getDriverType() == irr::video::EDT_OPENGL;
}

irr::video::ITexture* exactTarget(irr::video::IVideoDriver* driver, irr::core::dimension2d<irr::u32> size,
                                  const char* name) {
    if (driver == nullptr || !driver->queryFeature(irr::video::EVDF_RENDER_TO_TARGET)) return nullptr;
    irr::video::ITexture* target = driver->addRenderTargetTexture(size, name, irr::video::ECF_A8R8G8B8);
    if (target != nullptr && target->getSize() != size) {
        driver->removeTexture(target);
        target = nullptr;
    }
    return target;
}

bool clearDepthsWithin(irr::video::IVideoDriver* driver, const irr::core::rect<int>& area) {
    if (area.getWidth() <= 0 || area.getHeight() <= 0) return true;
    // The scissor's state comes back as it was when the clear is done.
    ScreenScissor scissor(driver);
    if (!scissor.ok()) return false;
    scissor.cut(area);
    driver->clearZBuffer();
    return true;
}

unsigned currentFramebuffer(irr::video::IVideoDriver* driver) {
    if (!isOpenGL(driver)) return 0;
    const BlitFunctions& gl = blitFunctions();
    if (!gl.getIntegerv) return 0;
    int bound = 0;
    gl.getIntegerv(kFramebufferBinding, &bound);
    return bound > 0 ? static_cast<unsigned>(bound) : 0;
}

namespace {

// Blits `part` of `texture` into the framebuffer bound for drawing, when that is the window
// (intoWindow) or a render target (!intoWindow) of `destinationHeight` rows.
bool blitInto(irr::video::IVideoDriver* driver, irr::video::ITexture* texture, unsigned framebuffer,
              const irr::core::rect<int>& part, irr::core::position2d<int> at, int destinationHeight, bool intoWindow,
              bool mirrored) {
    const BlitFunctions& gl = blitFunctions();
    if (!blitEnabled || framebuffer == 0 || !isOpenGL(driver) || !gl.ok) return false;
    int drawBound = 0, readBound = 0;
    gl.getIntegerv(kFramebufferBinding, &drawBound);
    gl.getIntegerv(kReadFramebufferBinding, &readBound);
    if ((drawBound == 0) != intoWindow || static_cast<unsigned>(drawBound) == framebuffer) return false;
    const bool scissored = gl.isEnabled(kScissorTest) != 0;
    if (scissored) gl.disable(kScissorTest);
    gl.bindFramebuffer(kReadFramebuffer, framebuffer);
    // OpenGL counts rows from the bottom, of the target and of the window alike.
    const int targetHeight = static_cast<int>(texture->getSize().Height);
    const int bottom = destinationHeight - (at.Y + part.getHeight()), top = destinationHeight - at.Y;
    gl.blitFramebuffer(part.UpperLeftCorner.X, targetHeight - part.LowerRightCorner.Y, part.LowerRightCorner.X,
                       targetHeight - part.UpperLeftCorner.Y, at.X, mirrored ? top : bottom, at.X + part.getWidth(),
                       mirrored ? bottom : top, kColorBufferBit, kNearest);
    gl.bindFramebuffer(kReadFramebuffer, static_cast<unsigned>(readBound));
    if (scissored) gl.enable(kScissorTest);
    return true;
}

}  // namespace

void toScreen(irr::video::IVideoDriver* driver, Drawer2D* drawer, irr::video::ITexture* texture, unsigned framebuffer,
              const irr::core::rect<int>& part, irr::core::position2d<int> at, bool mirrored) {
    if (driver == nullptr || texture == nullptr) return;
    const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
    driver->setViewPort(irr::core::rect<int>(0, 0, static_cast<int>(screen.Width), static_cast<int>(screen.Height)));
    // Only onto the window: a picture is put back while the screen is being drawn.
    if (blitInto(driver, texture, framebuffer, part, at, static_cast<int>(screen.Height), true, mirrored)) return;
    if (drawer != nullptr) drawQuad(drawer, texture, part, at, mirrored);
}

void toTarget(irr::video::IVideoDriver* driver, Drawer2D* drawer, irr::video::ITexture* texture, unsigned framebuffer,
              const irr::core::rect<int>& part, irr::core::position2d<int> at, bool mirrored) {
    if (driver == nullptr || texture == nullptr) return;
    const irr::core::dimension2d<irr::u32> size = driver->getCurrentRenderTargetSize();
    driver->setViewPort(irr::core::rect<int>(0, 0, static_cast<int>(size.Width), static_cast<int>(size.Height)));
    if (blitInto(driver, texture, framebuffer, part, at, static_cast<int>(size.Height), false, mirrored)) return;
    if (drawer != nullptr) drawQuad(drawer, texture, part, at, mirrored);
}

ScreenScissor::ScreenScissor(irr::video::IVideoDriver* driver) : driver(driver) {
    if (!isOpenGL(driver)) return;
    const auto isEnabled = glFunction<unsigned char (*)(unsigned)>("glIsEnabled");
    const auto getIntegerv = glFunction<void (*)(unsigned, int*)>("glGetIntegerv");
    lookUp(enable, "glEnable");
    lookUp(disable, "glDisable");
    lookUp(scissor, "glScissor");
    if (!isEnabled || !getIntegerv || !enable || !disable || !scissor) return;
    available = true;
    wasEnabled = isEnabled(kScissorTest) != 0;
    getIntegerv(kScissorBoxQuery, previousBox);
}

ScreenScissor::~ScreenScissor() {
    if (!available) return;
    scissor(previousBox[0], previousBox[1], previousBox[2], previousBox[3]);
    (wasEnabled ? enable : disable)(kScissorTest);
}

void ScreenScissor::cut(const irr::core::rect<int>& screen) {
    if (!available) return;
    // OpenGL counts rows from the bottom of the render target.
    const int height = static_cast<int>(driver->getCurrentRenderTargetSize().Height);
    scissor(screen.UpperLeftCorner.X, height - screen.LowerRightCorner.Y, std::max(0, screen.getWidth()),
            std::max(0, screen.getHeight()));
    enable(kScissorTest);
}

}  // namespace targetcopy
