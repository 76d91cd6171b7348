#pragma once
// The start-up loading screen: each reported step advances the bar by a fixed fraction.
#include "IProgressCallback.h"

class Drawer2D;
namespace irr {
class IrrlichtDevice;
namespace video {
class ITexture;
}
}  // namespace irr

class LoadingProgressCallback : public IProgressCallback {
public:
    // Textures are not owned.
    LoadingProgressCallback(Drawer2D* drawer, irr::video::ITexture* logo, irr::video::ITexture* background,
                            float stepSize);
    ~LoadingProgressCallback() override;

    void nextStep() override;
    void drawLoadingScreen();

    // The current fraction; grows by the step size per step and is never clamped.
    float getProgress() const { return progress; }
    unsigned getStepCount() const { return stepCount; }

private:
    float stepSize;
    float progress = 0.0f;
    unsigned stepCount = 0;
    irr::video::ITexture* logo;
    irr::video::ITexture* background;
    Drawer2D* drawer;
};
