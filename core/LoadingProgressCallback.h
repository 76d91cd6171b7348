#pragma once
// The start-up loading screen: a background picture, the logo, a progress bar and one usage
// hint. Each reported step advances the bar by a fixed fraction and redraws the whole screen, so
// the screen changes only when a loading stage is done.
#include <dimension2d.h>
#include <irrString.h>
#include <rect.h>

#include <functional>
#include <string>
#include <vector>

#include "core/IProgressCallback.h"

class Drawer2D;
namespace irr {
class IrrlichtDevice;
namespace video {
class ITexture;
}
}  // namespace irr

class LoadingProgressCallback : public IProgressCallback {
public:
    // The hints, one of which is shown below the bar.
    static const char* const tips[7];

    // Textures are not owned. Without a logo nothing is drawn; the background may be null.
    LoadingProgressCallback(Drawer2D* drawer, irr::video::ITexture* logo, irr::video::ITexture* background,
                            float stepSize);
    ~LoadingProgressCallback() override;

    void nextStep() override;
    // Pumps window events and, when there is a logo and the window is not minimised, draws one frame.
    void drawLoadingScreen();
    // The frame's content, between the caller's beginScene and endScene.
    void drawLoadingFrame();

    // The current fraction; grows by the step size per step and is never clamped.
    float getProgress() const { return progress; }
    unsigned getStepCount() const { return stepCount; }
    const irr::core::stringw& getHintText() const { return hintText; }

private:
    void drawHint(unsigned screenWidth, unsigned screenHeight);

    float stepSize;
    float progress = 0.0f;
    unsigned stepCount = 0;
    irr::video::ITexture* logo;
    irr::video::ITexture* background;
    irr::IrrlichtDevice* device;
    Drawer2D* drawer;
    irr::core::stringw hintText;
};

// Where a picture of the given size goes so that it covers the whole screen, keeping its aspect
// ratio and centred; the overhang is cut off by the screen edges.
irr::core::rect<irr::s32> loadingBackgroundRect(irr::core::dimension2d<irr::u32> screen,
                                                irr::core::dimension2d<irr::u32> picture);

// Breaks the hint into lines no wider than the screen: a line too wide is split at the blank
// nearest its middle (the rest keeps the blank), again and again; a line without such a blank
// stays whole.
std::vector<std::wstring> splitHintLines(const std::wstring& text, unsigned screenWidth,
                                         const std::function<unsigned(const std::wstring&)>& widthOf);
