/*
 * Shared parts of the procedure dialogs: a hidden full-screen window, the widgets built into it
 * from a definition, and the modal loop that shows it. A factory creates the window first, builds
 * the screen inside it and looks up its widgets, then runs the loop for each setup. The loop
 * reports its result as a number, with 0 for cancelled.
 */
#include "procedures/ProcedureDialogs.h"

#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIEnvironment.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <string>

#include "common/IniFile.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "core/IScreenServices.h"
#include "core/Logger.h"
#include "core/ScreenLoop.h"
#include "gui/CMBox.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "gui/Skin.h"

using namespace irr;

namespace {

core::rect<int> wholeScreen(Context* context) {
    const core::dimension2du size = context->device->getVideoDriver()->getScreenSize();
    return core::rect<int>(0, 0, static_cast<int>(size.Width), static_cast<int>(size.Height));
}

}  // namespace

gui::IGUIWindow* addProcedureWindow(Context* context) {
    if (context == nullptr || context->device == nullptr) return nullptr;
    gui::IGUIWindow* window = context->device->getGUIEnvironment()->addWindow(wholeScreen(context), false, L"", nullptr, -1);
    // Our own reference, given back by drop() in removeProcedureWindow(). remove() only releases
    // the parent's, so the pointer stays valid in between.
    window->grab();
    window->setDrawTitlebar(false);
    window->getCloseButton()->setVisible(false);
    window->setDraggable(false);
    window->setVisible(false);
    return window;
}

// Clears the caller's pointer too, which makes a second call do nothing.
void removeProcedureWindow(gui::IGUIWindow*& window) {
    if (window == nullptr) return;
    window->remove();
    window->drop();
    window = nullptr;
}

int procedureButtonStyle(Context* context, const char* name) {
    return context != nullptr && context->skin != nullptr ? context->skin->getButtonStyle(name) : -1;
}

GUI* buildProcedureScreen(Context* context, gui::IGUIWindow* window, const char* landscape, const char* portrait,
                          bool flag) {
    IniFile definition;
    readIniWithAssetSupport(context->device->getFileSystem(), context->getPath(context->portrait ? portrait : landscape),
                            definition);
    return new GUI(context->device->getGUIEnvironment(), &definition, window->getRelativePosition(), window, flag);
}

gui::IGUIElement* DefinitionElements::get(const char* id) {
    gui::IGUIElement* found = screen != nullptr ? screen->getElement(id) : nullptr;
    // Collects the ids not found, so that report() can name them in one line.
    if (found == nullptr) missing += std::string(missing.empty() ? "" : ", ") + id;
    return found;
}

void DefinitionElements::report(const std::string& what) const {
    if (!missing.empty()) logLine("The " + what + "'s definition lacks " + missing);
}

// Makes two check boxes act like radio buttons: clicking the ticked one ticks it again instead of
// leaving both empty. Returns true only if the caller is one of the pair; null is refused first
// because it would match a missing box.
bool checkOneOfPair(gui::IGUIElement* caller, gui::IGUICheckBox* a, gui::IGUICheckBox* b) {
    if (caller == nullptr || (caller != a && caller != b)) return false;
    if (a != nullptr) a->setChecked(caller == a);
    if (b != nullptr) b->setChecked(caller == b);
    return true;
}

// window refers to the caller's own pointer, so a window replaced or cleared while the loop runs
// is noticed; that is why the callbacks test it again.
int runProcedureDialog(Context* context, gui::IGUIWindow* const& window, gui::IGUIButton* back,
                       const ProcedureDialogLoop& options) {
    if (context == nullptr || context->device == nullptr || window == nullptr) return 0;
    if (context->eventReceiver != nullptr) context->eventReceiver->setBackButton(back);
    window->setVisible(true);
    // Over everything made after it, such as the main menu's bar.
    bringToFrontRecursive(window);
    context->device->getGUIEnvironment()->setFocus(window);

    // Negative means still open; the first value of 0 or more ends the loop.
    int answer = -1;
    ScreenLoopOptions loop;
    loop.clearColour = video::SColor(0xFF808080);
    loop.keepRunning = [&] { return answer < 0; };
    loop.deviceFirst = true;
    if (options.refitWindow)
        loop.passStart = [&] {
            if (window != nullptr) window->setRelativePosition(wholeScreen(context));
        };
    loop.events = ModalEvents::AllQueued;
    loop.eventsToScreen = true;
    loop.onEvent = [&](const SEvent& event) {
        // Events still queued after the answer are ignored, so a second click can't change it.
        if (answer >= 0 || event.EventType != EET_GUI_EVENT || window == nullptr || !options.onGuiEvent) return;
        options.onGuiEvent(event, answer);
    };
    loop.sensors = ScreenLoopOptions::SENSORS_AFTER_EVENTS;
    loop.stopAfterEvents = true;
    loop.onFrameWork = [&](int change) {
        if (change != 0) answer = 0;
        return change != 0;
    };
    loop.renderAfterGUI = true;
    loop.textInput = true;
    loop.screenshot = true;
    if (options.passEnd) loop.passEnd = [&] { options.passEnd(answer); };
    runScreenLoop(context, loop);
    if (window != nullptr) window->setVisible(false);
    // The loop may also end without an answer, which counts as cancelled.
    return answer < 0 ? 0 : answer;
}

IChart* dialogChart(Context* context) {
    return context != nullptr && context->screen != nullptr ? context->screen->getChartContainer() : nullptr;
}

double readDialogNumber(const wchar_t* text) {
    // std::stod throws on empty or non-numeric text and on overflow, which all give 0. It stops at
    // the first character that does not fit, so "45x" reads as 45.
    try {
        return std::stod(convertWStringToUtf8String(text != nullptr ? text : L""));
    } catch (...) {
        return 0.0;
    }
}
