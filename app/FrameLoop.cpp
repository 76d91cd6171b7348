#include "app/FrameLoop.h"

#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <string>

#include "aircraft/AircraftManager.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "gui/InputSystem.h"
#include "panels/PanelManager.h"
#include "procedures/ProcedureManager.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"
#include "online/UpdateManager.h"

namespace {

void drawFrameRate(irr::video::IVideoDriver* driver, irr::gui::IGUIEnvironment* gui, int frameRate) {
    irr::gui::IGUIFont* font = gui->getSkin() ? gui->getSkin()->getFont() : nullptr;
    if (!font) return;
    const std::wstring text = std::to_wstring(frameRate) + L" FPS";
    const irr::core::dimension2d<irr::u32> size = font->getDimension(text.c_str());
    const irr::core::rect<irr::s32> box(0, 0, static_cast<irr::s32>(size.Width), static_cast<irr::s32>(size.Height));
    driver->draw2DRectangle(irr::video::SColor(0xFF000000), box);
    font->draw(text.c_str(), box, irr::video::SColor(0xFFFFFFFF), true, true, nullptr);
}

}  // namespace

void runFrame(Context* context, int frameRate) {
    irr::video::IVideoDriver* driver = context->getIrrlichtDevice()->getVideoDriver();
    irr::gui::IGUIEnvironment* gui = context->getIrrlichtDevice()->getGUIEnvironment();
    context->sensorManager->Update();
    context->procedureManager->Update(false);
    context->updateManager->Update();
    // Boxes these opened at once (the replay's notice) must not hide what start-up has to say;
    // the first frame ends start-up.
    context->raiseStartupNotices();
    context->releaseStartupNotices();
    EventReceiver* receiver = context->eventReceiver;
    while (receiver->isEventAvailable()) {
        irr::SEvent event = receiver->popEvent();
        context->panelManager->processEvent(event);
        context->aircraftManager->processEvent(event);
        context->updateManager->processEvent(event);
    }
    context->yieldAndUpdate();

    // Only the 3D view tests depths, and it clears them itself: the other pages are spared
    // clearing a depth buffer nothing reads.
    driver->beginScene(true, false, context->skin->getBackgroundColor());
    context->panelManager->Render();
    gui->drawAll();
    context->updateManager->Render();
    context->panelManager->renderInMenuPreview();
    context->panelManager->RenderAfterGUI();
    context->inputSystem->render();
    if (context->panelManager->drawFPS) drawFrameRate(driver, gui, frameRate);
    // A screenshot asked for by a key is read from this frame before it is swapped.
    context->eventReceiver->takePendingScreenshot();
    driver->endScene();
}
