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
#include "gui/FlexibleFont.h"
#include "gui/InputSystem.h"
#include "menu/Menu.h"
#include "panels/PanelManager.h"
#include "procedures/ProcedureManager.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"
#include "online/UpdateManager.h"

namespace {

void drawFrameRate(irr::gui::IGUIEnvironment* gui, const Menu* menu, int frameRate) {
    irr::gui::IGUIFont* font = gui->getSkin() ? gui->getSkin()->getFont() : nullptr;
    if (!font) return;
    // In the free part of the menu button, where it covers no reading, window or lamp; the
    // number over "FPS", as large as that part takes.
    // While the bar is hidden (a view of the whole screen) nothing is free: it is not drawn.
    const irr::core::rect<irr::s32> area = menu != nullptr ? menu->getFrameRateArea() : irr::core::rect<irr::s32>();
    if (area.getArea() <= 0) return;
    const std::wstring text = std::to_wstring(frameRate) + L"\nFPS";
    if (auto* flexible = dynamic_cast<FlexibleFont*>(font))
        flexible->drawWithOptimalScale(text.c_str(), irr::video::SColor(0xFFFFFFFF), area, &area, false);
    else
        font->draw(text.c_str(), area, irr::video::SColor(0xFFFFFFFF), true, true, &area);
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
    if (context->panelManager->drawFPS)
        drawFrameRate(gui, dynamic_cast<const Menu*>(context->panelManager->getMenu()), frameRate);
    // A screenshot asked for by a key is read from this frame before it is swapped.
    context->eventReceiver->takePendingScreenshot();
    driver->endScene();
}
