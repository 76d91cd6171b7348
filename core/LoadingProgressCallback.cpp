#include "LoadingProgressCallback.h"

// Placeholder until the 2D drawer is in: the screen only counts its steps and draws nothing yet.

LoadingProgressCallback::LoadingProgressCallback(Drawer2D* drawer, irr::video::ITexture* logo,
                                                 irr::video::ITexture* background, float stepSize)
    : stepSize(stepSize), logo(logo), background(background), drawer(drawer) {}

LoadingProgressCallback::~LoadingProgressCallback() = default;

void LoadingProgressCallback::nextStep() {
    progress += stepSize;
    ++stepCount;
    drawLoadingScreen();
}

void LoadingProgressCallback::drawLoadingScreen() {}
