// The profile form and the checklist editor of an aircraft profile.
#include <irrlicht.h>

#include <algorithm>
#include <cmath>

#include "aircraft/Aircraft.h"
#include "common/StringHelpers.h"
#include "common/UnicodeCfgParser.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "core/IScreenServices.h"
#include "core/IniEditor.h"
#include "core/ScreenLoop.h"

using namespace irr;

namespace {

const video::SColor kDialogGrey(255, 128, 128, 128);

}  // namespace

void Aircraft::initGUI() {
    // Without a device all widget pointers stay null, and the profile can still be read, changed
    // and written. The other GUI methods test for this.
    if (context == nullptr || context->device == nullptr) return;
    guiEnvironment = context->device->getGUIEnvironment();
    videoDriver = context->device->getVideoDriver();
    const int W = static_cast<int>(videoDriver->getScreenSize().Width);
    const int H = static_cast<int>(videoDriver->getScreenSize().Height);
    const int B = context->getRecommendedButtonHeight();
    screenWidth = W;
    screenHeight = H;
    windowRect = core::rect<int32_t>(0, 0, W, H);

    checkListWindow = guiEnvironment->addWindow(windowRect, false, L"", nullptr, -1);
    // Our reference keeps the window valid for removeGUI even when the GUI tree was emptied first.
    checkListWindow->grab();
    // The window is meant to be left through its buttons, because editCheckList ends its loop on
    // them and would not notice a close button.
    checkListWindow->getCloseButton()->setVisible(false);
    checkListWindow->setDrawTitlebar(false);
    checkListNameLabel = guiEnvironment->addStaticText(phrase(L"Aircraft::CHECKLIST_NAME").c_str(),
                                                       core::rect<s32>(10, 10, W / 3, B + 10), false, false,
                                                       checkListWindow, -1, false);
    checkListNameLabel->setTextAlignment(gui::EGUIA_LOWERRIGHT, gui::EGUIA_CENTER);
    checkListNameEdit = guiEnvironment->addEditBox(L"", core::rect<s32>(W / 3, 10, W - 10, B + 10), true,
                                                   checkListWindow, -3);
    checkListItemsLabel = guiEnvironment->addStaticText(phrase(L"Aircraft::CHECKLIST_TITLE").c_str(),
                                                        core::rect<s32>(10, B + 15, W - 10, 2 * B + 15), false,
                                                        false, checkListWindow, -1, false);
    checkListItemsLabel->setTextAlignment(gui::EGUIA_CENTER, gui::EGUIA_CENTER);
    // Gives the lower edge of the items box. With H = 480 and B = 40 the step is min(60, 48) = 48,
    // so Y = 480 - 240 - 5 = 235, and the box runs from 100 to 235. On a taller screen with H =
    // 1000 the step is 60 and Y is 695.
    const int Y = static_cast<int>(std::round(H - 5.0 * std::min(1.5 * B, H / 10.0))) - 5;
    checkListItemsEdit =
        guiEnvironment->addEditBox(L"", core::rect<s32>(10, 2 * B + 20, W - 10, Y), true, checkListWindow, -5);
    checkListItemsEdit->setMultiLine(true);
    checkListItemsEdit->setWordWrap(true);
    checkListItemsEdit->setTextAlignment(gui::EGUIA_UPPERLEFT, gui::EGUIA_UPPERLEFT);
    // The width is divided into sevenths and the buttons fill the second, fourth and sixth. With W
    // = 700 they span 100 to 200, 300 to 400 and 500 to 600.
    cancelButton = guiEnvironment->addButton(core::rect<s32>(W / 7, H - 10 - B, 2 * W / 7, H - 10), checkListWindow,
                                             -1, phrase(L"CANCEL").c_str());
    helpButton = guiEnvironment->addButton(core::rect<s32>(3 * W / 7, H - 10 - B, 4 * W / 7, H - 10),
                                           checkListWindow, -1, phrase(L"HELP").c_str());
    okButton = guiEnvironment->addButton(core::rect<s32>(5 * W / 7, H - 10 - B, 6 * W / 7, H - 10), checkListWindow,
                                         -1, phrase(L"OK").c_str());
    // The window is built ahead of its use and stays hidden until editCheckList shows it.
    checkListWindow->setVisible(false);
}

// Detaches the window from the GUI tree and then gives back the reference taken by initGUI. The
// labels, boxes and buttons are children of the window and go with it, so their pointers are just
// cleared. A second call finds null and does nothing.
void Aircraft::removeGUI() {
    if (checkListWindow != nullptr) {
        checkListWindow->remove();
        checkListWindow->drop();
    }
    checkListWindow = nullptr;
    checkListNameLabel = checkListItemsLabel = nullptr;
    checkListNameEdit = checkListItemsEdit = nullptr;
    cancelButton = helpButton = okButton = nullptr;
}

// The texts are fixed when the widgets are created, so a new language needs new widgets.
void Aircraft::OnLanguageChanged() {
    removeGUI();
    initGUI();
}

// Positions and sizes are computed from the screen size in initGUI, so the widgets are built again
// rather than moved.
void Aircraft::OnScreenChanged() {
    removeGUI();
    initGUI();
}

bool Aircraft::editCheckList(int index) {
    if (context == nullptr) return false;
    // Every way out from here on must release this lock again, including the early return below.
    context->grabResizeLock();
    // The pointer is used until the loop has ended, so the vector of checklists must not change
    // while the editor is open.
    CheckList* list = getCheckList(index);
    if (list == nullptr || checkListWindow == nullptr) {
        context->dropResizeLock();
        return false;
    }
    checkListNameEdit->setText(convertUtf8ToWString(list->name).c_str());
    std::wstring items;
    // Every item is followed by a line break, also the last one. The empty piece this leaves at
    // the end is dropped again when OK splits the text.
    for (const std::string& item : list->items) items += convertUtf8ToWString(item) + L"\n";
    checkListItemsEdit->setText(items.c_str());
    checkListWindow->setVisible(true);
    guiEnvironment->setFocus(checkListWindow);

    // The back key cancels the editor as it cancels the other windows.
    EventReceiver* receiver = context->eventReceiver;
    gui::IGUIButton* previousBack = receiver != nullptr ? receiver->getBackButton() : nullptr;
    if (receiver != nullptr) receiver->setBackButton(cancelButton);

    bool done = false;
    bool stored = false;
    ScreenLoopOptions loop;
    loop.clearColour = kDialogGrey;
    loop.deviceFirst = true;
    loop.keepRunning = [&done] { return !done; };
    // Puts the window back to its full-screen place, since an Irrlicht window can otherwise be
    // dragged about.
    loop.passStart = [this] { checkListWindow->setRelativePosition(windowRect); };
    loop.events = ModalEvents::AllQueued;
    loop.onEvent = [&](const SEvent& event) {
        // Further events may still be queued after a button has ended the editor; testing done
        // first keeps a second click from being handled.
        if (done || event.EventType != EET_GUI_EVENT || event.GUIEvent.EventType != gui::EGET_BUTTON_CLICKED) return;
        const gui::IGUIElement* caller = event.GUIEvent.Caller;
        if (caller == cancelButton) {
            done = true;
        } else if (caller == helpButton) {
            // Asking for help also closes the editor, and the typed text is not stored.
            if (context->screen != nullptr) context->screen->showHelpPage("Checklists.hti");
            done = true;
        } else if (caller == okButton) {
            list->name = convertWStringToUtf8String(checkListNameEdit->getText());
            list->items.clear();
            const std::string text = convertWStringToUtf8String(checkListItemsEdit->getText());
            size_t start = 0;
            // The text "Flaps\n\nGear\n" gives the two items "Flaps" and "Gear", because empty
            // lines are skipped. start may equal the size of the text, after a final line break or
            // for an empty text; substr allows that and returns an empty piece.
            while (start <= text.size()) {
                const size_t lf = text.find('\n', start);
                const std::string piece = text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
                if (!piece.empty()) list->items.push_back(piece);
                if (lf == std::string::npos) break;
                start = lf + 1;
            }
            stored = true;
            done = true;
        }
    };
    loop.onFrameWork = [&done](int screenChange) {
        // A change of the screen ends the editor without storing, as the layout belongs to the old
        // size.
        if (screenChange != 0) done = true;
        return false;
    };
    loop.sensors = ScreenLoopOptions::SENSORS_AFTER_EVENTS;
    loop.renderAfterGUI = true;
    loop.textInput = true;
    runScreenLoop(context, loop);

    // The former back button returns only if ours is still set, so that a button set by someone
    // else in the meantime is not overwritten.
    if (receiver != nullptr && receiver->getBackButton() == cancelButton) receiver->setBackButton(previousBack);
    // Tested again because the window may have been removed while the loop ran.
    if (checkListWindow != nullptr) checkListWindow->setVisible(false);
    context->dropResizeLock();
    return stored;
}

// Each record has the form key,label,value,type; so a Vso of 55 ends in ",55,INT;". The keys must
// be those readFromIni reads, as edit takes the result back through it. The free texts, name and
// callsign, are escaped, because a comma or semicolon in them would otherwise act as a separator.
std::wstring Aircraft::buildEditSpec() const {
    auto record = [](const wchar_t* key, const wchar_t* phraseKey, const std::wstring& value, const wchar_t* type) {
        return std::wstring(key) + L"," + phrase(phraseKey) + L"," + value + L"," + type + L";";
    };
    auto number = [](long long v) { return std::to_wstring(v); };
    std::wstring spec;
    spec += record(L"Name", L"Aircraft::NAME", escapeForUnicodeCfgParser(convertUtf8ToWString(name)), L"STRING");
    spec += record(L"Vso", L"Aircraft::VSO", number(Vso), L"INT");
    spec += record(L"Vs", L"Aircraft::VS", number(Vs), L"INT");
    spec += record(L"Vfe", L"Aircraft::VFE", number(Vfe), L"INT");
    spec += record(L"Vno", L"Aircraft::VNO", number(Vno), L"INT");
    spec += record(L"Vne", L"Aircraft::VNE", number(Vne), L"INT");
    spec += record(L"Vsse", L"Aircraft::VSSE", number(Vsse), L"INT");
    spec += record(L"Vbe", L"Aircraft::VBE", number(Vbe), L"INT");
    spec += record(L"Vbg", L"Aircraft::VBG", number(Vbg), L"INT");
    spec += record(L"inverseGlideRatio", L"Aircraft::INV_GLIDE_RATIO",
                   convertUtf8ToWString(convertToString(inverseGlideRatio)), L"DOUBLE");
    spec += record(L"icaoAddress", L"Aircraft::ICAO_ADDRESS", number(icaoAddress), L"INT");
    spec += record(L"callsign", L"Aircraft::CALL_SIGN", escapeForUnicodeCfgParser(convertUtf8ToWString(callsign)),
                   L"STRING");
    return spec;
}

std::unique_ptr<IniEditor> Aircraft::makeEditForm(const std::string& section) const {
    auto form = std::make_unique<IniEditor>(context, section, buildEditSpec(), "AircraftData.hti");
    // The check works on the text in the form's fields, before anything is stored. It captures
    // nothing of the profile, so it sees what was typed and not the old speeds.
    form->setValuesCheck([](const CommonIniEditor& typed) {
        return speedOrderProblem([&typed](const std::string& key) { return typed.fieldText(key); });
    });
    return form;
}

bool Aircraft::edit(IniFile* file, std::string section) {
    // The form needs a device to be shown; without one the call reports that nothing was stored.
    if (context == nullptr || context->device == nullptr) return false;
    context->grabResizeLock();
    const std::unique_ptr<IniEditor> form = makeEditForm(section);
    const bool result = runIniEditorForm(context, form.get(), file, true);
    // The whole section is read again, not just the fields of the form, so the checklists, the
    // engine link and the indications are replaced as well. After a cancelled form the profile
    // keeps its values.
    if (result) readFromIni(file, section);
    context->dropResizeLock();
    return result;
}
