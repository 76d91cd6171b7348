/*
 * Gives the common settings form its skin styles, background textures and help handling, and keeps
 * panel messages hidden while a form is open. edit raises the flag, and the cancel and success
 * handlers put it back. runIniEditorForm wraps this in a blocking loop that feeds events, draws
 * frames and reports whether the user confirmed.
 */
#include "menu/IniEditor.h"

#include <IGUIEnvironment.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include "core/Context.h"
#include "core/EventReceiver.h"
#include "gui/InputSystem.h"
#include "sensors/SensorManager.h"
#include "core/Logger.h"
#include "panels/PanelManager.h"
#include "gui/Skin.h"

// A single object serves all forms; each constructor points it at its own context, so the latest
// context counts.
IniEditorCustomization thisCustomization;

// Returns itself so that the constructors can call it within the base class's argument list.
// Irrlicht returns an already loaded texture for a known path, so repeated calls do not load the
// images again.
IniEditorCustomization* IniEditorCustomization::init(Context* newContext) {
    context = newContext;
    irr::video::IVideoDriver* driver = context->device->getVideoDriver();
    alphaBackground = driver->getTexture(context->getPath("media/alpha_back.png").c_str());
    whiteBackground = driver->getTexture(context->getPath("media/white.png").c_str());
    return this;
}

// -1 stands for no style, before init or without a skin.
int IniEditorCustomization::styleId(const char* name) const {
    return context && context->skin ? context->skin->getButtonStyle(std::string(name)) : -1;
}

int IniEditorCustomization::getCancelButtonId() {
    return styleId("cancellation");
}

int IniEditorCustomization::getOkButtonId() {
    return styleId("confirmation");
}

void IniEditorCustomization::OnHelpButtonPressed(const char* helpFile) {
    // The manual window with its page view is not part of the program yet; say so rather than
    // show nothing without a word.
    if (logger) logger->log(std::string("Help page not available yet: ") + (helpFile ? helpFile : ""), 3, 0);
}

IniEditor::IniEditor(Context* context, std::string section, int count, std::string* keys, std::string* labels,
                     std::string* defaults, CommonIniEditor::ValueType* types, const char* helpFile)
    : CommonIniEditor(context, std::move(section), count, keys, labels, defaults, types,
                      thisCustomization.init(context), helpFile),
      device(context->device),
      panelManager(context->panelManager) {}

IniEditor::IniEditor(Context* context, std::string section, const std::wstring& spec, const char* helpFile)
    : CommonIniEditor(context, std::move(section), spec, thisCustomization.init(context), helpFile),
      device(context->device),
      panelManager(context->panelManager) {}

void IniEditor::edit(IniFile* file) {
    if (panelManager) {
        // Holds the inverse of the flag: true means messages were showing. With messagesHidden
        // false at the start, savedFlag is true and restoreModalFlag sets the flag back to false.
        savedFlag = !panelManager->messagesHidden;
        panelManager->messagesHidden = true;
    }
    CommonIniEditor::edit(file);
}

void IniEditor::restoreModalFlag() {
    // While the program shuts down the flag stays raised.
    if (panelManager && device->run()) panelManager->messagesHidden = !savedFlag;
}

void IniEditor::OnCancel() {
    restoreModalFlag();
}

void IniEditor::OnSuccess() {
    restoreModalFlag();
}

bool runIniEditorForm(Context* context, IniEditor* form, IniFile* file, bool updateSensors) {
    irr::IrrlichtDevice* device = context->getIrrlichtDevice();
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    form->edit(file);
    while (device->run() && form->isVisible()) {
        if (updateSensors && context->sensorManager) context->sensorManager->Update();
        if (EventReceiver* receiver = context->eventReceiver) {
            while (receiver->isEventAvailable()) form->processEvent(receiver->popEvent());
        }
        // The visibility is asked again because an event just handled may have closed the form,
        // and a confirmed form must not be cancelled afterwards.
        if (context->yieldAndUpdate() != 0 && form->isVisible()) form->cancelEdit();
        driver->beginScene(true, true, irr::video::SColor(0xFF808080));
        gui->drawAll();
        // The form is drawn over the GUI, then the panel manager's output and last the input
        // system's, which end up on top.
        form->render();
        if (context->panelManager) context->panelManager->RenderAfterGUI();
        if (context->inputSystem) context->inputSystem->render();
        driver->endScene();
    }
    // Still visible here means the device stopped running; cancelling ends the edit before the
    // result is read.
    if (form->isVisible()) form->cancelEdit();
    return form->lastSuccess();
}
