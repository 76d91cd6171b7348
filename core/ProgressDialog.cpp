#include "core/ProgressDialog.h"

#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>
#include <cstdio>

#include "core/Context.h"
#include "gui/Drawer2D.h"
#include "core/EventReceiver.h"
#include "gui/GUIUtils.h"
#include "core/StandardDialogs.h"
#include "gui/WordWrap.h"
#include "common/timing.h"

using namespace irr;

namespace {
constexpr double kFramePeriodSecs = 0.05;

gui::IGUIFont* defaultFont(gui::IGUIEnvironment* gui) {
    gui::IGUISkin* skin = gui ? gui->getSkin() : nullptr;
    return skin ? skin->getFont(gui::EGDF_DEFAULT) : nullptr;
}
}  // namespace

ProgressFrameLayout layoutProgressFrame(core::dimension2d<u32> screen, int bw, int bh) {
    const int W = static_cast<int>(screen.Width);
    const int H = static_cast<int>(screen.Height);
    ProgressFrameLayout layout;
    layout.cancelButton = core::rect<int>(static_cast<int>((W - bw) * 0.5), static_cast<int>(0.75 * H),
                                          static_cast<int>((W + bw) * 0.5), static_cast<int>(0.75 * H + bh));
    layout.textArea = core::rect<int>(0, 0, W, H / 2);
    layout.bar = core::rect<int>(W / 4, H / 2 + bh, 3 * W / 4, static_cast<int>(1.5 * bh + H / 2));
    layout.imageCentre = core::vector2d<int>(W / 2, H / 2);
    layout.imageSize = core::dimension2d<int>(bh, bh);
    return layout;
}

std::wstring composeProgressText(const wchar_t* text, unsigned width, gui::IGUIFont* font,
                                 const RemainingTimeCalculator& remaining) {
    std::wstring composed = text ? text : L"";
    if (font) composed = makeWordWrappedText(composed, width, font, true, true);
    if (remaining.hasRemainingTime()) {
        composed += L"\n\nRemaining time (rough estimate):\n";
        composed += getHumanReadableTime(static_cast<std::uint64_t>(std::llround(remaining.getRemainingTime())), true);
    }
    return composed;
}

ProgressDialog::ProgressDialog(Context* context)
    : lastDrawTime(getSecs()),
      context(context),
      driver(context->device->getVideoDriver()),
      gui(context->device->getGUIEnvironment()),
      cancelButton(nullptr),
      waitingImage(nullptr),
      remainingTime(0.0, getSecs(), 0.5) {
    cancelButton = gui->addButton(core::rect<s32>(0, 0, 10, 10), nullptr, -1, L"Cancel", nullptr);
    // Long work may clear the GUI meanwhile; our reference keeps the pointer valid until we are done.
    cancelButton->grab();
    cancelButton->setVisible(false);
    lastDrawTime = getSecs();
    waitingImage = driver->getTexture(context->getPath("media/waiting.png").c_str());
}

ProgressDialog::~ProgressDialog() {
    showOtherGUI();
    cancelButton->remove();
    cancelButton->drop();
}

void ProgressDialog::setGUIVisible(bool visible) {
    cancelButton->setVisible(visible);
}

void ProgressDialog::hideOtherGUI() {
    for (gui::IGUIElement* child : gui->getRootGUIElement()->getChildren()) {
        if (child == cancelButton || !child->isVisible()) continue;
        child->setVisible(false);
        child->grab();
        hiddenElements.push_back(child);
    }
}

void ProgressDialog::showOtherGUI() {
    for (gui::IGUIElement* element : hiddenElements) {
        element->setVisible(true);
        element->drop();
    }
    hiddenElements.clear();
}

bool ProgressDialog::renderAll(const wchar_t* text, double fraction, bool /*flag*/) {
    const double now = getSecs();
    remainingTime.update(fraction, now);
    if (now - lastDrawTime <= kFramePeriodSecs) return false;

    const core::dimension2d<u32> screen = driver->getScreenSize();
    const ProgressFrameLayout layout =
        layoutProgressFrame(screen, context->getRecommendedButtonWidth(), context->getRecommendedButtonHeight());
    cancelButton->setRelativePosition(layout.cancelButton);

    lastDrawTime = now;
    // The result does not matter: a closing device must not end the caller's work loop.
    context->device->run();
    // The application's background work and pacing. The screen is not rebuilt under the long
    // work: a size change stays pending until the work is done and the frame loop takes it.
    context->grabResizeLock();
    context->runModalFrameWork();
    context->dropResizeLock();

    if (EventReceiver* receiver = context->eventReceiver) {
        while (receiver->isEventAvailable()) {
            const SEvent event = receiver->popEvent();
            if (event.EventType == EET_GUI_EVENT && event.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED &&
                event.GUIEvent.Caller == cancelButton) {
                std::printf("Cancel pressed\n");
                showState(context->device, L"Please wait...");
                return true;
            }
        }
    }

    gui::IGUIFont* font = defaultFont(gui);
    const std::wstring composed = composeProgressText(text, screen.Width, font, remainingTime);

    driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
    if (font) font->draw(composed.c_str(), layout.textArea, video::SColor(255, 255, 255, 255), true, true, nullptr);
    gui->drawAll();
    Drawer2D* drawer = context->getDrawer();
    if (drawer) drawer->setColor(video::SColor(255, 196, 196, 196));
    drawLoadingBar(context->device, video::SColor(200, 255, 255, 255), layout.bar, static_cast<f32>(fraction));
    if (drawer && waitingImage) {
        const long long turn = std::llround(now * 72.0) % 360;
        drawer->draw(waitingImage, layout.imageCentre, layout.imageSize, -static_cast<f32>(turn),
                     core::vector2d<f32>(0.5f, 0.5f));
    }
    if (drawer) drawer->setColor(video::SColor(255, 255, 255, 255));
    if (context->eventReceiver) context->eventReceiver->takePendingScreenshot();
    driver->endScene();
    return false;
}

void ProgressDialog::putOutProgress(const wchar_t* text, double fraction) {
    const bool wasVisible = cancelButton->isVisible();
    cancelButton->setVisible(false);
    renderAll(text, fraction, true);
    cancelButton->setVisible(wasVisible);
}
