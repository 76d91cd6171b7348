#include "online/SyncManager.h"

#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include "core/Context.h"
#include "core/StandardDialogs.h"

SyncManager::SyncManager(Context* context)
    : irr::gui::IGUIElement(irr::gui::EGUIET_ELEMENT, context->device->getGUIEnvironment(),
                            context->device->getGUIEnvironment()->getRootGUIElement(), -1,
                            irr::core::rect<irr::s32>(0, 0, static_cast<irr::s32>(context->screenSize.Width),
                                                      static_cast<irr::s32>(context->screenSize.Height))) {
    const int w = static_cast<int>(context->screenSize.Width);
    const int h = static_cast<int>(context->screenSize.Height);
    const int bh = context->recommendedButtonHeight > 0 ? context->recommendedButtonHeight : 40;
    irr::gui::IGUIEnvironment* env = Environment;
    irr::gui::IGUIWindow* window =
        env->addWindow(irr::core::rect<irr::s32>(w / 8, h / 4, w - w / 8, h - h / 4), false, L"", this, -1);
    window->getCloseButton()->setVisible(false);
    window->setDrawTitlebar(false);
    window->setDraggable(false);
    const int ww = window->getRelativePosition().getWidth();
    const int wh = window->getRelativePosition().getHeight();
    env->addStaticText(notAvailableYetText(L"Sync").c_str(), irr::core::rect<irr::s32>(10, 10, ww - 10, wh - bh - 20),
                       false, true, window, -1, false)
        ->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_CENTER);
    okButton = env->addButton(irr::core::rect<irr::s32>(ww / 2 - ww / 6, wh - bh - 10, ww / 2 + ww / 6, wh - 10),
                              window, -1, L"OK");
}

bool SyncManager::OnEvent(const irr::SEvent& event) {
    if (event.EventType == irr::EET_GUI_EVENT && event.GUIEvent.EventType == irr::gui::EGET_BUTTON_CLICKED &&
        event.GUIEvent.Caller == okButton) {
        setVisible(false);
        return true;
    }
    return irr::gui::IGUIElement::OnEvent(event);
}

bool SyncManager::isPointInside(const irr::core::position2d<irr::s32>& /*point*/) const {
    return false;
}
