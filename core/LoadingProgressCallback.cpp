/*
 * Draws the start-up screen again each time a loading stage reports a step. A step raises the
 * progress value and then runs the draw path: window events are pumped, the scene is opened, and
 * background, logo, bar and hint are laid over each other in that order. Positions are fractions
 * of the current screen size, taken anew for each frame, so the layout follows a resized window.
 * The two free functions hold the geometry and the line breaking and need no device; the text
 * width comes in as a callback.
 */
#include "core/LoadingProgressCallback.h"

#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gui/Drawer2D.h"
#include "common/utf8.h"

// The array length is repeated as the modulus in the constructor; both must change together, or a
// hint is never chosen or the index runs past the end.
const char* const LoadingProgressCallback::tips[7] = {
    "Chart style (dark, light, icao) can be selected in Preferences.",
    "Calibrate your sensors and don't move them during flight for best accuracy.",
    "Arbitrary flight plans can be created as a sequence of procedures (Direct, Approach, etc..).",
    "Switch between North Up and Track Up by pressing the compass icon.",
    "Move the center cross inside the Moving Map to select elements.",
    "Zoom in to see more details in the Moving Map (Taxiways, POIs, Ground Geometry, ...).",
    "Rotate your screen via \"General Setup\" or by restarting in the desired orientation.",
};

// A null drawer leaves the device null as well, and the draw methods return on a null device, so
// they use the drawer without testing it again.
LoadingProgressCallback::LoadingProgressCallback(Drawer2D* drawer, irr::video::ITexture* logo,
                                                 irr::video::ITexture* background, float stepSize)
    : stepSize(stepSize),
      logo(logo),
      background(background),
      device(drawer ? drawer->getDevice() : nullptr),
      drawer(drawer) {
    // The hint is picked once here, so the same text stays on screen through all steps.
    const std::wstring hint = convertUtf8ToWString(std::string("Hint: ") + tips[std::rand() % 7]);
    hintText = hint.c_str();
}

LoadingProgressCallback::~LoadingProgressCallback() = default;

void LoadingProgressCallback::nextStep() {
    progress += stepSize;
    ++stepCount;
    drawLoadingScreen();
}

irr::core::rect<irr::s32> loadingBackgroundRect(irr::core::dimension2d<irr::u32> screen,
                                                irr::core::dimension2d<irr::u32> picture) {
    // An empty picture has no aspect ratio; returning here avoids a division by zero below.
    if (picture.Width == 0 || picture.Height == 0) return irr::core::rect<irr::s32>(0, 0, 0, 0);
    // Doubles are needed because the margins below can be negative, which unsigned sizes would
    // wrap.
    const double sw = screen.Width, sh = screen.Height, tw = picture.Width, th = picture.Height;
    // The larger of the two ratios covers both sides. A 200 x 100 picture on a 1000 x 1000 screen
    // has ratios 5 and 10; with 10 it becomes 2000 x 1000, and the result runs from x = -500 to
    // 1500 and from y = 0 to 1000.
    const double s = std::max(sw / tw, sh / th);
    auto round = [](double v) { return static_cast<irr::s32>(std::lround(v)); };
    return irr::core::rect<irr::s32>(round((sw - tw * s) / 2), round((sh - th * s) / 2), round((sw + tw * s) / 2),
                                     round((sh + th * s) / 2));
}

std::vector<std::wstring> splitHintLines(const std::wstring& text, unsigned screenWidth,
                                         const std::function<unsigned(const std::wstring&)>& widthOf) {
    std::vector<std::wstring> lines{text};
    size_t i = 0;
    while (i < lines.size()) {
        // This must be a copy: lines[i] is overwritten and the insertion may move the vector's
        // contents, while the second part is still to be cut from the full line.
        const std::wstring line = lines[i];
        if (widthOf(line) <= screenWidth || line.size() < 2) {
            ++i;
            continue;
        }
        const size_t middle = line.size() / 2;
        size_t cut = 0;
        // Searches outwards from the middle, trying the right side first at each distance. For "ab
        // cd ef" the middle is 4, the blank at 5 is found at distance 1, and the parts are "ab cd"
        // and " ef". Index 0 is never tried, so 0 can mean "nothing found", and both parts are
        // shorter than the line, which makes the outer loop end.
        for (size_t j = 0; j < middle && cut == 0; ++j) {
            for (size_t at : {middle + j, middle - j}) {
                if (line[at] == L' ' || line[at] == L'\t') {
                    cut = at;
                    break;
                }
            }
        }
        if (cut == 0) {  // no blank near enough to the middle: the line stays as it is
            ++i;
            continue;
        }
        // The first part is looked at again: it may still be too wide.
        lines[i] = line.substr(0, cut);
        lines.insert(lines.begin() + static_cast<long>(i) + 1, line.substr(cut));
    }
    return lines;
}

void LoadingProgressCallback::drawLoadingScreen() {
    if (!device) return;
    device->run();  // window events keep flowing while loading
    // Drawn unless minimised: without a window manager the window never becomes active, and the
    // pilot would face a black window until the instruments appear.
    if (!logo || device->isWindowMinimized()) return;
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    driver->beginScene(true, true, irr::video::SColor(0xFF2E465B));
    drawLoadingFrame();
    driver->endScene();
}

void LoadingProgressCallback::drawLoadingFrame() {
    if (!device || !logo) return;
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
    const float sw = static_cast<float>(screen.Width), sh = static_cast<float>(screen.Height);

    if (!background) {
        const irr::video::SColor top(0xFF476C8C), bottom(0xFF233445);
        driver->draw2DRectangle(
            irr::core::rect<irr::s32>(0, 0, static_cast<irr::s32>(screen.Width), static_cast<irr::s32>(screen.Height)),
            top, top, bottom, bottom);
    }

    // These filters apply to 2D drawing only between the two enableMaterial2D calls. They smooth
    // the scaled background and logo; the bar and the hint are drawn after the override is off.
    irr::video::SMaterial& material2D = driver->getMaterial2D();
    material2D.TextureLayer[0].BilinearFilter = true;
    material2D.TextureLayer[0].TrilinearFilter = true;
    material2D.TextureLayer[0].AnisotropicFilter = 0;
    driver->enableMaterial2D(true);

    if (background) {
        const irr::core::dimension2d<irr::u32> size = background->getOriginalSize();
        driver->draw2DImage(
            background, loadingBackgroundRect(screen, size),
            irr::core::rect<irr::s32>(0, 0, static_cast<irr::s32>(size.Width), static_cast<irr::s32>(size.Height)),
            nullptr, nullptr, false);
    }

    const irr::core::dimension2d<irr::u32> logoSize = logo->getOriginalSize();
    // The width is a divisor below, so a logo of zero width is skipped.
    if (logoSize.Width > 0) {
        // Both sides derive from the screen width, which keeps the logo's proportions on any
        // screen shape: at 1920 pixels a 400 x 100 logo is drawn about 860 x 215.
        const float width = 0.4481752f * sw;
        const float height = width * static_cast<float>(logoSize.Height) / static_cast<float>(logoSize.Width);
        drawer->draw(logo, irr::core::vector2d<float>(0.5f * sw, 0.38f * sh),
                     irr::core::dimension2d<float>(width, height), 0.f, irr::core::vector2d<float>(0.5f, 0.5f));
    }
    driver->enableMaterial2D(false);

    // The fractions 0.31 and 0.69 add up to 1, which centres the bar horizontally.
    const irr::core::rect<irr::s32> bar(static_cast<irr::s32>(0.31f * sw), static_cast<irr::s32>(0.72f * sh),
                                        static_cast<irr::s32>(0.69f * sw), static_cast<irr::s32>(0.75f * sh));
    drawer->drawRoundLoadingBar(irr::video::SColor(0xFFFFFFF5), bar, progress, 2.0f);

    drawHint(screen.Width, screen.Height);
}

// The device is used untested here because drawLoadingFrame has already returned if it is null.
void LoadingProgressCallback::drawHint(unsigned screenWidth, unsigned screenHeight) {
    irr::gui::IGUIEnvironment* environment = device->getGUIEnvironment();
    irr::gui::IGUISkin* skin = environment ? environment->getSkin() : nullptr;
    irr::gui::IGUIFont* font = skin ? skin->getFont() : nullptr;
    // The engine's bitmap font is too coarse for the hint: only the application's font shows it.
    if (!font || font == environment->getBuiltInFont()) return;

    const float sw = static_cast<float>(screenWidth), sh = static_cast<float>(screenHeight);
    const irr::s32 x1 = static_cast<irr::s32>(0.19f * sw), y1 = static_cast<irr::s32>(0.56f * sh);
    const irr::s32 x2 = static_cast<irr::s32>(0.81f * sw), y2 = static_cast<irr::s32>(0.65f * sh);
    const irr::s32 lineHeight = static_cast<irr::s32>(font->getDimension(hintText.c_str()).Height);

    const std::vector<std::wstring> lines =
        splitHintLines(hintText.c_str(), screenWidth,
                       [font](const std::wstring& line) { return font->getDimension(line.c_str()).Width; });
    const irr::s32 count = static_cast<irr::s32>(lines.size());
    // Centres the block of lines vertically in the box. With y1 = 600, y2 = 700 and two lines of
    // 30, top is 620; four such lines give 590, so an overfull block sticks out equally above and
    // below.
    const irr::s32 top = y1 + (y2 - y1 - count * lineHeight) / 2;
    // Lines are only split when wider than the screen, and the font cuts text at the rectangle it
    // is drawn into: each line gets a rectangle as wide as the screen with the box's centre (the
    // box is centred on the screen), so a line wider than the box is shown whole.
    const irr::s32 centreX = (x1 + x2) / 2, halfWidth = std::max(centreX, static_cast<irr::s32>(screenWidth) - centreX);
    for (irr::s32 i = 0; i < count; ++i) {
        font->draw(lines[static_cast<size_t>(i)].c_str(),
                   irr::core::rect<irr::s32>(centreX - halfWidth, top + i * lineHeight, centreX + halfWidth,
                                             top + (i + 1) * lineHeight),
                   irr::video::SColor(0xFFFFFFFF), true, true, nullptr);
    }
}
