/*
 * Runs a settings form as a modal dialog, with the screen's message box hidden while it is open.
 * Building a form points the one shared customization at the form's context, from which it takes
 * button styles, textures and help pages. Opening the form raises the screen's hidden flag, and
 * the cancel and success handlers put the earlier state back. runIniEditorForm opens the form,
 * feeds it events and drawing through the screen loop, and returns the outcome.
 */
#include "core/IniEditor.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include "core/Context.h"
#include "core/IScreenServices.h"
#include "core/Logger.h"
#include "core/ScreenLoop.h"
#include "gui/Skin.h"

IniEditorCustomization thisCustomization;

IniEditorCustomization* IniEditorCustomization::init(Context* newContext) {
    context = newContext;
    irr::video::IVideoDriver* driver = context->device->getVideoDriver();
    alphaBackground = driver->getTexture(context->getPath("media/alpha_back.png").c_str());
    whiteBackground = driver->getTexture(context->getPath("media/white.png").c_str());
    return this;
}

// Yields -1 as long as the context or its skin is missing.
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
    if (context == nullptr || context->screen == nullptr || helpFile == nullptr) return;
    context->screen->showHelpPage(helpFile);
}

// init runs while the base constructor's arguments are evaluated, so the base receives a
// customization that already has its context and textures.
IniEditor::IniEditor(Context* context, std::string section, int count, std::string* keys, std::string* labels,
                     std::string* defaults, CommonIniEditor::ValueType* types, const char* helpFile)
    : CommonIniEditor(context, std::move(section), count, keys, labels, defaults, types,
                      thisCustomization.init(context), helpFile),
      device(context->device),
      screen(context->screen) {}

IniEditor::IniEditor(Context* context, std::string section, const std::wstring& spec, const char* helpFile)
    : CommonIniEditor(context, std::move(section), spec, thisCustomization.init(context), helpFile),
      device(context->device),
      screen(context->screen) {}

void IniEditor::edit(IniFile* file) {
    if (screen) {
        // Stores the inverse of the flag: if an outer dialog had already raised it, savedFlag
        // becomes false and restoreModalFlag sets hidden to true again, keeping messages off for
        // that dialog.
        savedFlag = !screen->getMessagesHidden();
        screen->setMessagesHidden(true);
    }
    CommonIniEditor::edit(file);
}

void IniEditor::restoreModalFlag() {
    // While the program shuts down the flag stays raised.
    if (screen && device->run()) screen->setMessagesHidden(!savedFlag);
}

void IniEditor::OnCancel() {
    restoreModalFlag();
}

void IniEditor::OnSuccess() {
    restoreModalFlag();
}

bool runIniEditorForm(Context* context, IniEditor* form, IniFile* file, bool updateSensors) {
    form->edit(file);
    ScreenLoopOptions loop;
    loop.clearColour = irr::video::SColor(0xFF808080);
    loop.deviceFirst = true;
    loop.keepRunning = [form] { return form->isVisible(); };
    if (updateSensors) loop.sensors = ScreenLoopOptions::SENSORS_BEFORE_EVENTS;
    loop.events = ModalEvents::AllQueued;
    loop.onEvent = [form](const irr::SEvent& event) { form->processEvent(event); };
    loop.onFrameWork = [form](int screenChange) {
        if (screenChange != 0 && form->isVisible()) form->cancelEdit();
        return false;
    };
    loop.drawAfterGUI = [form] { form->render(); };
    loop.renderAfterGUI = true;
    loop.textInput = true;
    runScreenLoop(context, loop);
    // The loop can end with the form still open, as when the device stops; the edit is then given
    // up before the result is read.
    if (form->isVisible()) form->cancelEdit();
    return form->lastSuccess();
}
