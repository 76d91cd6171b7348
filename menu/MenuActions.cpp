// What the main menu does with the taps, keys and GUI events that reach it.
#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIListBox.h>
#include <IGUIScrollBar.h>
#include <IGUIWindow.h>
#include <IrrlichtDevice.h>

#include "aircraft/AircraftManager.h"
#include "aircraft/LogbookManager.h"
#include "chart/ExtendedChart.h"
#include "common/IniFile.h"
#include "common/IrrCompat.h"
#include "common/LanguageManager.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/SystemManager.h"
#include "gui/CHyperTextElement.h"
#include "gui/CMBox.h"
#include "gui/ChooseFromListDialog.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "gui/OutsideCancelWindow.h"
#include "gui/Skin.h"
#include "menu/HWInputManager.h"
#include "menu/Menu.h"
#include "menu/PreferenceDialog.h"
#include "menu/RateMeManager.h"
#include "online/SyncManager.h"
#include "online/UpdateManager.h"
#include "panels/PanelManager.h"
#include "procedures/ProcedureManager.h"
#include "sensors/SensorManager.h"
#include "weather/FISDataManager.h"

namespace {
// Usage-statistics fields of the menu's actions.
enum : unsigned {
    F_NEW_PROC = 0,
    F_PREV_PROC = 1,
    F_REFRESH = 2,
    F_NEXT_PROC = 3,
    F_FLIGHT_PLAN = 4,
    F_RADIOS = 5,
    F_PREV_PAGE = 6,
    F_NEXT_PAGE = 7,
    F_CALIB = 8,
    F_MENU = 9,
    F_SENSORS = 10,
    F_SETUP = 11,
    F_QNH = 12,
    F_WEATHER = 13,
    F_CHARTS = 14,
    F_SYNC = 15,
    F_LOGBOOK = 16,
    F_HELP = 17,
    // Base of a range, not a single field: onSetupEntry adds the index of the chosen entry, so
    // entries 0 to 7 count as 18 to 25. A new field must stay clear of these values. The last
    // entry counts as F_EXIT instead.
    F_SETUP_ENTRY = 18,
    F_EXIT = 27
};

// The altimeter window converts with the same 0.02953, so one such step moves its inches reading
// by 0.01.
constexpr double hgStep = 0.3386386725364037;  // 0.01 inch of mercury in hPa (0.01 / 0.02953)

// Accepts a list either wrapped in an OutsideCancelWindow or being a window itself. The result is
// null for a null list or any other element, so callers test it before setting the focus.
irr::gui::IGUIWindow* innerWindow(irr::gui::IGUIElement* list) {
    auto* wrapper = dynamic_cast<OutsideCancelWindow*>(list);
    return wrapper != nullptr ? wrapper->getInnerWindow() : dynamic_cast<irr::gui::IGUIWindow*>(list);
}
}  // namespace

// The returned pointer is how an answer is recognised later: a question's box is kept in a member
// and compared with the caller in onMessageBoxYes and onMessageBoxNo. Boxes with only an OK button
// need no member, and their result is dropped.
irr::gui::IGUIElement* Menu::messageBox(const std::wstring& text, const wchar_t* yes, const wchar_t* no, int yesStyle) {
    return new CMBox(device, text, 0.75f, 0.75f, yes, no, yesStyle, -1, true, irr::gui::EGUIA_UPPERLEFT,
                     irr::gui::EGUIA_UPPERLEFT);
}

// The text promises what the Yes branch of restoreDefaultsBox does, so it has to change together
// with that branch.
const wchar_t* const restoreDefaultsQuestion =
    L"Do you really want to restore the default configuration?\n"
    L"Reset to the defaults: the sensor setup, the forwarders, the panel layout, the General Setup (units, font, "
    L"skin, orientation, traffic warnings), every other setting of data/config.ini (the web and server addresses "
    L"among them) and the logbook settings (mode and limits).\n"
    L"Kept: the aircraft profiles, flight plans, logbook entries, user-made chart elements, Preferences and Built In "
    L"Settings.";

// Reads the configuration file at each call, so an address edited while the program runs is used
// at the next tap. True is returned only when the address was handed to gotoURL; in the other
// cases a box has already told the user why not.
bool Menu::openConfiguredPage(const std::string& key) {
    const IniFile config(context->getPath("data/config.ini"));
    const std::string& address = config.get("", key);
    if (address.empty()) {
        messageBox(L"This web page is not configured: set \"" + convertUtf8ToWString(key) + L"\" in data/config.ini.",
                   L"OK", nullptr);
        return false;
    }
    // Tested before gotoURL, so that an entry with another scheme, such as a file path, ends in a
    // message and is not passed on.
    if (!isOpenableWebAddress(address)) {
        messageBox(L"The address in \"" + convertUtf8ToWString(key) + L"\" is no http or https address.", L"OK",
                   nullptr);
        return false;
    }
    context->gotoURL(address);
    return true;
}

// With guarded set, the wait for the manual runs inside runResizeGuarded and *rebuilt tells
// whether the menu was built anew meanwhile; the caller must then leave without touching a member.
// Without it, rebuilt is never written and may be null.
void Menu::showHelpPage(const std::string& page, bool guarded, bool* rebuilt) {
    PanelManager* panels = context->panelManager;
    if (panels->getManualText() != nullptr) panels->getManualText()->gotoFile(page, nullptr);
    panels->setManualVisible();
    if (guarded) {
        // A local copy, so that the lambda captures the context and not this menu, which a rebuild
        // can delete while the lambda is still running. The other guarded calls do the same.
        Context* ctx = context;
        *rebuilt = runResizeGuarded(ctx, [ctx] { ctx->panelManager->blockForManualExit(); });
    } else {
        panels->blockForManualExit();
    }
}

// False is returned for the back key, for mouse input held back by an open window, and after an
// action that may have deleted this menu. In the last case nothing of the object may be read on
// the way out, which is why the handlers' results are returned directly.
bool Menu::processEvent(irr::SEvent event) {
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT) {
        const int y = event.MouseInput.Y;
        // Only a release strictly between the two bars can close windows. With topBarBottom at 40
        // and barTop at 440, a release at y 41 is tested and one at 40 or 440 is not.
        if (event.MouseInput.Event == irr::EMIE_LMOUSE_LEFT_UP && y > topBarBottom && y < barTop) {
            const irr::core::vector2d<int> point(event.MouseInput.X, y);
            for (irr::gui::IGUIElement* window : outsideCloseWindows) {
                if (!window->isVisible()) continue;
                const irr::core::rect<int> r = window->getAbsolutePosition();
                // The edges count as inside on all four sides.
                const bool inside = r.UpperLeftCorner.X <= point.X && point.X <= r.LowerRightCorner.X &&
                                    r.UpperLeftCorner.Y <= point.Y && point.Y <= r.LowerRightCorner.Y;
                // One visible window that was missed is enough to close them all, so with two open
                // the tap must lie in both to keep them. Returning at once also means that the
                // list is not walked any further after the hide.
                if (!inside) {
                    hideMenuWindows();
                    return false;
                }
            }
            // Reached when the tap was inside every visible window, and also when none was
            // visible.
            return true;
        }
        // Presses, moves and releases on the bars: held back as long as one of the windows is
        // open.
        return !anyOutsideCloseWindowVisible();
    }

    if (event.EventType == irr::EET_KEY_INPUT_EVENT) {
        if (event.KeyInput.Key != irrcompat::KEY_BROWSER_BACK) return true;
        // Acts on the release only, but press and release both return false, so neither half of
        // the key stroke is passed on, even when there was nothing to close.
        if (!event.KeyInput.PressedDown && (guiEnvironment->getFocus() != nullptr || anyOutsideCloseWindowVisible())) {
            hideMenuWindows();
            guiEnvironment->setFocus(nullptr);
        }
        return false;
    }

    if (event.EventType != irr::EET_GUI_EVENT) return true;
    irr::gui::IGUIElement* caller = event.GUIEvent.Caller;
    switch (event.GUIEvent.EventType) {
        case irr::gui::EGET_BUTTON_CLICKED:
            return onButton(caller);
        case irr::gui::EGET_MESSAGEBOX_YES:
            return onMessageBoxYes(caller);
        case irr::gui::EGET_MESSAGEBOX_NO:
        case irr::gui::EGET_ELEMENT_CLOSED:
            // A box or list closed without an answer is treated like No, so its member is cleared
            // on either path.
            onMessageBoxNo(caller);
            return true;
        case irr::gui::EGET_SCROLL_BAR_CHANGED:
            if (caller == positionScrollBar) {
                const int position = positionScrollBar->getPos();
                positionEdit->setText(std::to_wstring(position).c_str());
                // Position 1 maps to 0.0 and 1000 to 1.0; 500 gives 499 / 999, about 0.4995.
                // Without a seekable sensor only the number in the box follows the slider.
                if (ISeekableSensor* seekable = context->sensorManager->getPrimarySeekableSensor())
                    seekable->setPlayPosition(static_cast<float>((position - 1) / 999.0));
            } else if (caller == cheIndexBar) {
                updateDescString();
            }
            return true;
        case irr::gui::EGET_CHECKBOX_CHANGED:
            if (caller == loopCheckBox) context->sensorManager->setPlaybackLoop(loopCheckBox->isChecked());
            // Told of every check box, not only those of the altimeter window; the pointer is null
            // until that window is built.
            if (qnhGUI != nullptr) qnhGUI->Update(event.GUIEvent);
            return true;
        case irr::gui::EGET_LISTBOX_CHANGED:
            // The selection is -1 when no row is chosen, which must not reach setCurrentProcedure.
            // The courses are computed before updateProcInfos, so that the figures shown belong to
            // the newly chosen procedure.
            if (caller == fplList && fplList->getSelected() >= 0) {
                context->procedureManager->setCurrentProcedure(fplList->getSelected());
                context->procedureManager->calculateCourseList(true, false);
                updateProcInfos();
            }
            return true;
        case irr::gui::EGET_EDITBOX_CHANGED:
            if (caller == fplSpeedEdit || caller == fplFuelFlowEdit) updateProcInfos();
            // Marks the text as not yet applied; Return and the loss of focus both look at this
            // flag.
            if (caller == positionEdit) positionTyped = true;
            return true;
        case irr::gui::EGET_EDITBOX_ENTER:
            // A typed position is taken once it is complete (Return, or leaving the box): each
            // keystroke would seek to a part of it, emptying the box to the start. A box left
            // untouched seeks nothing, or it would send the replay back to where it was tapped.
            if (caller == positionEdit) {
                if (positionTyped) onPositionEditChanged();
                // Cleared before the focus is removed: removing it raises the focus-lost event,
                // which would otherwise find the flag set and seek a second time.
                positionTyped = false;
                guiEnvironment->removeFocus(positionEdit);
            }
            return true;
        case irr::gui::EGET_ELEMENT_FOCUS_LOST:
            if (caller == positionEdit && positionTyped) {
                // Cleared before the seek, so that an event raised during it cannot apply the same
                // text again.
                positionTyped = false;
                onPositionEditChanged();
            }
            return true;
        default:
            return true;
    }
}

// Compares the caller with the known buttons in turn. The on...Button helpers return true when the
// tests may go on, whether or not they acted, and false when this menu may have been replaced;
// that false must be handed up at once.
bool Menu::onButton(irr::gui::IGUIElement* element) {
    // Needed for the comparisons below: a null caller would equal any button member that is itself
    // null.
    if (element == nullptr) return true;
    PanelManager* panels = context->panelManager;

    // The first match acts.
    if (element == setupButton) {
        count(F_SETUP);
        mainWindow->setVisible(false);
        chartElementsWindow->setVisible(false);
        forwardersWindow->setVisible(false);
        flightPlanWindow->setVisible(false);
        openSetupList();
        return true;
    }
    if (element == changeButton) {
        count(F_SENSORS);
        mainWindow->setVisible(false);
        // The menu stays hidden while the sensors are exchanged. It is shown again only if this
        // object outlived the loading.
        setVisible(false);
        showState(device, L"Please wait...");
        // The old sensors are let go before the new ones are loaded from the configuration.
        context->sensorManager->unload();
        IniFile ini(context->getPath("data/config.ini"));
        Context* ctx = context;
        // The lambda may hold ini by reference because the guarded call has finished with it
        // before ini leaves its scope.
        if (runResizeGuarded(ctx, [ctx, &ini] { ctx->sensorManager->loadSensorSettingsFromIni(&ini, true); }))
            return false;
        setVisible(true);
        return true;
    }
    if (element == updateChartButton) {
        count(F_CHARTS);
        mainWindow->setVisible(false);
        chartElementsWindow->setVisible(false);
        forwardersWindow->setVisible(false);
        flightPlanWindow->setVisible(false);
        context->updateManager->startGUI();
        return true;
    }
    if (element == qnhButton) {
        count(F_QNH);
        showAltimeterSettings();
        return true;
    }
    // Same order as the element names in buildQnhWindow: four steps in hPa, then four in inches of
    // mercury. Index 0 is -10 hPa and index 5 is -0.01 inch, about -0.34 hPa. Reordering one table
    // without the other would give buttons the wrong step.
    static const double qnhDeltas[8] = {-10, -1, 1, 10, -10 * hgStep, -hgStep, hgStep, 10 * hgStep};
    for (int i = 0; i < 8; ++i) {
        if (element == qnhSteps[i]) {
            updateFallbackIndication(qnhDeltas[i]);
            return true;
        }
    }
    if (element == qnhOk) {
        qnhWindow->setVisible(false);
        // Undoes the updateNonMessageYArea call that showAltimeterSettings made for this window.
        panels->clearNonMessageYArea();
        return true;
    }
    if (element == weatherButton) {
        count(F_WEATHER);
        hideMenuWindows();
        if (panels->getFISDataManager() != nullptr) panels->getFISDataManager()->OnShowWeatherDialog();
        return true;
    }
    if (element == nextPageButton || element == previousPageButton) {
        const bool next = element == nextPageButton;
        count(next ? F_NEXT_PAGE : F_PREV_PAGE);
        hideMenuWindows();
        if (next)
            panels->nextPage();
        else
            panels->previousPage();
        guiEnvironment->setFocus(nullptr);
        return true;
    }
    if (element == manualButton) {
        count(F_HELP);
        mainWindow->setVisible(false);
        chartElementsWindow->setVisible(false);
        forwardersWindow->setVisible(false);
        flightPlanWindow->setVisible(false);
        openHelpList();
        return true;
    }
    if (element == syncButton) {
        count(F_SYNC);
        hideMenuWindows();
        syncWindow->setVisible(!syncWindow->isVisible());
        if (syncWindow->isVisible()) bringToFrontRecursive(syncWindow);
        return true;
    }
    // The handlers for the lists clear the very vector being walked, so the loops have to end with
    // the call; the index is passed by value and stays valid.
    for (std::size_t i = 0; i < helpListButtons.size(); ++i)
        if (element == helpListButtons[i]) return onHelpEntry(i);
    for (std::size_t i = 0; i < setupListButtons.size(); ++i)
        if (element == setupListButtons[i]) return onSetupEntry(i);
    for (std::size_t i = 0; i < airspaceListButtons.size(); ++i) {
        if (element != airspaceListButtons[i]) continue;
        onAirspaceListEntry(i);
        return true;
    }

    // Further tests, each against other buttons.
    if (chartElementsWindow->isVisible() && !onChartElementsButton(element)) return false;
    if (!onRadiosButton(element)) return false;
    if (element == nextProcButton || element == previousProcButton || element == refreshButton) {
        // All three buttons end in the same recalculation; refresh does nothing else, while the
        // other two change the current procedure first.
        count(element == nextProcButton ? F_NEXT_PROC : element == previousProcButton ? F_PREV_PROC : F_REFRESH);
        if (element == nextProcButton) context->procedureManager->nextProcedure();
        if (element == previousProcButton) context->procedureManager->previousProcedure();
        context->procedureManager->calculateCourseList(true, false);
        guiEnvironment->setFocus(nullptr);
        return true;
    }
    if (element == newProcButton) {
        // A further tap while the procedure window is open has no effect and is not counted.
        if (context->procedureManager->isProcedureWindowVisible()) return true;
        count(F_NEW_PROC);
        Context* ctx = context;
        if (runResizeGuarded(ctx, [ctx] { ctx->procedureManager->newProcedure(nullptr, 0, false); })) return false;
        return true;
    }
    if (!onFlightPlanButton(element)) return false;
    if (!onPlaybackButton(element)) return false;
    if (element == logbookButton) {
        count(F_LOGBOOK);
        hideMenuWindows();
        context->logbookManager->showLogbook();
        return true;
    }
    if (forwardersWindow->isVisible() && !onForwardersButton(element)) return false;
    if (element == calibButton) {
        count(F_CALIB);
        // Filled in by the lambda and read only when the menu was not rebuilt; true is the start
        // value so that no message appears unless the sensor declined.
        bool supported = true;
        Context* ctx = context;
        if (runResizeGuarded(ctx, [ctx, &supported] { supported = ctx->sensorManager->OnCalibrationButtonPressed(); }))
            return false;
        if (!supported) messageBox(L"The sensor currently in use does not support calibration.", L"OK", nullptr);
        return true;
    }
    if (element == flightPlanButton) {
        count(F_FLIGHT_PLAN);
        toggleFlightPlanWindow();
        return true;
    }
    if (element == menuButton) {
        count(F_MENU);
        // Taken before hideMenuWindows, so that it reflects the state at the tap and a second tap
        // closes the menu.
        const bool show = !mainWindow->isVisible();
        hideMenuWindows();
        mainWindow->setVisible(show);
        // Puts the window back to its stored place at each toggle.
        mainWindow->setRelativePosition(mainWindowRect);
        if (show) {
            bringToFront(guiEnvironment, mainWindow);
            guiEnvironment->setFocus(mainWindow);
        }
        return true;
    }
    return true;
}

void Menu::openSetupList() {
    const bool shutdown = context->hwInputManager != nullptr && context->hwInputManager->replaceExitByShutdown();
    // The order is a contract with the switch in onSetupEntry, which works with the index alone: a
    // new entry needs its case at the same position. The exit entry has to stay last, since both
    // its style and its handling are found by being last.
    const std::vector<std::wstring> entries = {
        L"Preferences",   L"Aircraft Setup",         L"Panel Setup",
        L"General Setup", L"Built In Settings",      L"Edit Charts",
        L"Forwarding",    L"Restore Default Config", shutdown ? L"Shutdown" : L"Exit"};
    std::vector<int> styles(entries.size(), -1);
    styles.back() = styleId("cancellation");
    releaseList(setupList);
    setupListButtons.clear();
    setupList = createChooseFromListDialog(device, setupListButtons, styles, entries, L"Setup", 4, 0, true, true);
    // Without a list the flag below must stay unset, as no choice or closing would ever reset it.
    if (setupList == nullptr) return;
    holdList(setupList);
    // Reset by onSetupEntry when an entry is chosen and by onMessageBoxNo when the list is closed
    // without a choice. Another way of closing it must reset the flag too.
    context->panelManager->menuListOpen = true;
    if (irr::gui::IGUIWindow* window = innerWindow(setupList)) guiEnvironment->setFocus(window);
}

void Menu::openHelpList() {
    // The positions are the case numbers in onHelpEntry.
    const std::vector<std::wstring> entries = {L"Manual (offline)",
                                               L"Video tutorials (YouTube)",
                                               L"Frequently asked questions (open in web browser)",
                                               L"Homepage (open in web browser)",
                                               L"Contact support (open in web browser)",
                                               L"Send feedback to developers"};
    releaseList(helpList);
    helpListButtons.clear();
    helpList = createChooseFromListDialog(device, helpListButtons, std::vector<int>(entries.size(), -1), entries,
                                          L"Help", 4, 0, true, true);
    if (helpList == nullptr) return;
    holdList(helpList);
    if (irr::gui::IGUIWindow* window = innerWindow(helpList)) guiEnvironment->setFocus(window);
}

bool Menu::onSetupEntry(std::size_t entry) {
    // Taken before the vector is cleared: with nine entries this is 8, while on the empty vector
    // the unsigned subtraction would wrap around.
    const std::size_t last = setupListButtons.size() - 1;
    releaseList(setupList);
    setupListButtons.clear();
    PanelManager* panels = context->panelManager;
    panels->menuListOpen = false;
    // Entry 3 counts as 18 + 3 = 21, and the last entry as 27.
    count(entry == last ? F_EXIT : F_SETUP_ENTRY + static_cast<unsigned>(entry));
    Context* ctx = context;
    if (entry == last) {
        const bool shutdown = ctx->hwInputManager != nullptr && ctx->hwInputManager->replaceExitByShutdown();
        // Only asks; the exit or shutdown follows in onMessageBoxYes once this box is answered.
        exitBox = messageBox(shutdown ? L"Do you wish to shut down?" : L"Do you wish to exit Vantora?", L"Yes", L"No");
        return true;
    }
    switch (entry) {
        case 0:
            // The guard reports true for a rebuilt menu, while this method reports false for it,
            // hence the negation.
            return !runResizeGuarded(ctx, [ctx] { startPreferenceDialog(ctx, false, false); });
        case 1:
            panels->hideAllPanelGUI();
            ctx->aircraftManager->setSetupVisible();
            return true;
        case 2: {
            panels->hideAllPanelGUI();
            // Keeps the menu from being used while the panel selection is open.
            setEnabled(false);
            bool rebuilt = false;
            // A rebuild can be reported by the guard or by selectPanelSettings itself. Either way
            // this menu must not be enabled again, because it may no longer exist.
            if (runResizeGuarded(ctx, [ctx, &rebuilt] { rebuilt = ctx->panelManager->selectPanelSettings(); }) ||
                rebuilt)
                return false;
            setEnabled(true);
            return true;
        }
        case 3:
            panels->hideAllPanelGUI();
            setEnabled(false);
            // A true result stands for a rebuilt menu here as well, so setEnabled is skipped.
            if (generalSetup()) return false;
            setEnabled(true);
            return true;
        case 4:
            if (ctx->hwInputManager != nullptr) ctx->hwInputManager->edit();
            return true;
        case 5:
            openChartElementsWindow();
            return true;
        case 6:
            openForwardersWindow();
            return true;
        case 7:
            restoreDefaultsBox = messageBox(restoreDefaultsQuestion, L"Yes", L"No");
            return true;
        default:
            return true;
    }
}

bool Menu::onHelpEntry(std::size_t entry) {
    releaseList(helpList);
    helpListButtons.clear();
    switch (entry) {
        case 0: {
            bool rebuilt = false;
            showHelpPage("index.hti", true, &rebuilt);
            // The list was released and its buttons cleared before the manual opened, so nothing
            // is left to tidy up here after a rebuild.
            return !rebuilt;
        }
        case 1:
            openConfiguredPage("helpVideoAddress");
            return true;
        case 2:
            openConfiguredPage("helpFaqAddress");
            return true;
        case 3:
            openConfiguredPage("helpHomepageAddress");
            return true;
        case 4:
            openConfiguredPage("helpContactAddress");
            return true;
        case 5:
            // Nothing leaves the machine without a server address.
            if (context->serverRpcAddress.empty()) {
                messageBox(L"Sending feedback is not configured: set \"serverRpcAddress\" in data/config.ini.", L"OK",
                           nullptr);
            } else if (context->rateMeManager != nullptr) {
                context->rateMeManager->showProvideFeedback(lmgr != nullptr ? lmgr->getPhrases() : nullptr);
            }
            return true;
        default:
            return true;
    }
}

// Finds the question by comparing the caller with the stored boxes. Each branch clears its member
// before acting, so that no pointer to an answered box remains that a later element at the same
// address could match.
bool Menu::onMessageBoxYes(irr::gui::IGUIElement* caller) {
    if (caller == nullptr) return true;
    if (caller == restoreDefaultsBox) {
        restoreDefaultsBox = nullptr;
        showState(device, L"Please wait...");
        Context* ctx = context;
        if (!ctx->systemManager->writeStandardConfig()) {
            // Nothing is reloaded from a file that could not be written.
            messageBox(L"The default configuration could not be saved; nothing was changed.", L"OK", nullptr);
            return true;
        }
        // Read only after writeStandardConfig succeeded, so it holds the defaults just written.
        IniFile ini(ctx->getPath("data/config.ini"));
        // Has to come before the reload, which ends this menu.
        ctx->logbookManager->restoreDefaultConfig();
        // Deletes this menu: nothing of it is used afterwards.
        ctx->reloadAllSettings(&ini, true);
        return false;
    }
    if (caller == exitBox) {
        exitBox = nullptr;
        if (context->hwInputManager != nullptr && context->hwInputManager->replaceExitByShutdown()) {
            context->sensorManager->tryShutdown();
            return false;
        }
        context->setShallExit(true);
        return true;
    }
    if (caller == removeElementBox) {
        removeElementBox = nullptr;
        IChart* chart = context->panelManager->getChart();
        // With no custom elements the slider position refers to nothing, so nothing is deleted.
        if (chart != nullptr && chart->getCustomElementCount() > 0) {
            // Custom elements are addressed by negative numbers: slider position 3 deletes element
            // -3.
            chart->deleteCustomChartElement(-cheIndexBar->getPos());
            chartElementsWindow->setVisible(false);
            // Drops all procedures, not only those that used the removed element.
            context->procedureManager->deleteAllProcedures();
        }
        return true;
    }
    if (caller == removeAirspacesBox) {
        removeAirspacesBox = nullptr;
        removeImportedAirspaces();
        return true;
    }
    if (caller == removeProcedureBox) {
        removeProcedureBox = nullptr;
        // Shown again first (the tap on the answer closed it), so that its list and totals follow
        // the deletion and the courses computed after it.
        flightPlanWindow->setVisible(true);
        context->procedureManager->deleteCurrentProcedure();
        context->procedureManager->calculateCourseList(true, false);
        return true;
    }
    if (caller == replaceRouteBox) {
        replaceRouteBox = nullptr;
        // The path was kept in replaceRouteFile while the question was open, since the answer
        // event carries only the box.
        importRouteFile(replaceRouteFile, true);
        return true;
    }
    if (caller == removeForwarderBox) {
        removeForwarderBox = nullptr;
        // The row is read when the question is answered, not when it was asked, and doubles as the
        // forwarder's index. With no row selected (-1) nothing is deleted, and the list is
        // refilled in both cases.
        const int selected = fwdActiveList->getSelected();
        if (selected >= 0) context->sensorManager->deleteSensorForwarder(selected);
        updateForwarderListBox();
        return true;
    }
    // Yes merely dismisses this box; its other button does the work, in onMessageBoxNo.
    if (caller == noRadiosBox) {
        noRadiosBox = nullptr;
        return true;
    }
    return true;
}

// Serves declined questions as well as lists closed without a choice. For a list, its buttons are
// cleared too, or a later click could be compared with pointers to removed elements.
void Menu::onMessageBoxNo(irr::gui::IGUIElement* caller) {
    if (caller == nullptr) return;
    if (caller == exitBox) exitBox = nullptr;
    if (caller == restoreDefaultsBox) restoreDefaultsBox = nullptr;
    if (caller == removeForwarderBox) removeForwarderBox = nullptr;
    if (caller == removeElementBox) removeElementBox = nullptr;
    if (caller == removeAirspacesBox) removeAirspacesBox = nullptr;
    if (caller == airspaceList) {
        releaseList(airspaceList);
        airspaceListButtons.clear();
    }
    if (caller == removeProcedureBox) {
        // The tap on the answer closed the flight plan window, so it is brought back when the
        // deletion is declined too.
        flightPlanWindow->setVisible(true);
        removeProcedureBox = nullptr;
    }
    if (caller == replaceRouteBox) replaceRouteBox = nullptr;
    if (caller == noRadiosBox) {
        noRadiosBox = nullptr;
        // The second button: the maker's page for the sensor unit.
        // Said only when a browser is started: not beside the box that says the page is not set.
        if (openConfiguredPage("mirvakPageAddress"))
            context->panelManager->setMessage(this, std::wstring(L"Browser starting..."), IScreenServices::GREY, 5000);
    }
    if (caller == helpList) {
        releaseList(helpList);
        helpListButtons.clear();
    }
    if (caller == setupList) {
        releaseList(setupList);
        setupListButtons.clear();
        context->panelManager->menuListOpen = false;
    }
}
