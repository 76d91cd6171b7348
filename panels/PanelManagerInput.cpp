// Input routing, the built-in manual window, AML help boxes, the details mode and panel events.
#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <iostream>
#include <iterator>

#include "gui/AMLBox.h"
#include "gui/CMBox.h"
#include "core/Context.h"
#include "panels/DetailsPanel.h"
#include "core/EventReceiver.h"
#include "chart/ExtendedChart.h"
#include "weather/FISDataManager.h"
#include "gui/GUIUtils.h"
#include "common/ILanguagePhrases.h"
#include "common/LanguageManager.h"
#include "panels/PanelManager.h"

#include "common/IniFile.h"
#include "gui/CHyperTextElement.h"
#include "procedures/ProcedureManager.h"
#include "core/ScreenLoop.h"
#include "gui/Skin.h"

namespace {
bool contains(const irr::core::rect<int>& r, const irr::core::vector2d<int>& p) {
    return r.UpperLeftCorner.X <= p.X && p.X <= r.LowerRightCorner.X && r.UpperLeftCorner.Y <= p.Y &&
           p.Y <= r.LowerRightCorner.Y;
}
}  // namespace

bool PanelManager::isVisibleGUIElementAtMousePosition(irr::gui::IGUIElement* element,
                                                      const irr::core::vector2d<int>& point) {
    return isShownGUIElementAt(element, point);
}

bool PanelManager::processOverlayEvent(const irr::SEvent& event) {
    if (event.EventType != irr::EET_MOUSE_INPUT_EVENT) return false;
    const bool manualShown = isManualVisible();
    auto hitArea = [&](const irr::core::rect<int>& corner, const irr::core::rect<int>& manual,
                       const irr::core::rect<int>& callers) -> const irr::core::rect<int>& {
        if (overlaysInCorner) return corner;
        return manualShown ? manual : callers;
    };
    const irr::core::vector2d<int> pointer(event.MouseInput.X, event.MouseInput.Y);
    const bool onAttitude =
        (manualShown || attitudeOverlayOn) &&
        contains(hitArea(attitudeOverlayCornerRect, attitudeOverlayManualRect, attitudeOverlayRect), pointer);
    const bool onCompass =
        (manualShown || compassOverlayOn) &&
        contains(hitArea(compassOverlayCornerRect, compassOverlayManualRect, compassOverlayRect), pointer);
    if (!onAttitude && !onCompass) {
        overlayTapArmed = false;
        return false;
    }
    if (event.MouseInput.Event == irr::EMIE_LMOUSE_PRESSED_DOWN) {
        overlayTapArmed = true;
        return false;
    }
    if (event.MouseInput.Event == irr::EMIE_LMOUSE_LEFT_UP && overlayTapArmed) {
        overlaysInCorner = !overlaysInCorner;
        overlayTapArmed = false;
        return true;
    }
    return false;
}

void PanelManager::processEvent(const irr::SEvent& event) {
    if (processMessageBoxEvent(event)) return;
    if (processOverlayEvent(event)) return;

    if (event.EventType == irr::EET_GUI_EVENT && event.GUIEvent.EventType == irr::gui::EGET_BUTTON_CLICKED &&
        manualOkButton != nullptr && event.GUIEvent.Caller == manualOkButton) {
        if (manualWindow != nullptr) manualWindow->setVisible(false);
        if (context != nullptr && context->eventReceiver != nullptr)
            context->eventReceiver->setBackButton(savedBackButton);
    }
    // The window may have been moved by a drag; it always covers the screen.
    if (isManualVisible()) manualWindow->setRelativePosition(manualWindowRect);

    if (menu != nullptr && !menu->processEvent(event)) return;

    const bool pointerEvent = event.EventType == irr::EET_MOUSE_INPUT_EVENT;
    if (lock) {
        if (pointerEvent) return;
    } else if (pointerEvent) {
        if (event.MouseInput.Event == irr::EMIE_MOUSE_WHEEL) emitZoomEvent(event.MouseInput.Wheel >= 0);
        const irr::core::vector2d<int> position(event.MouseInput.X, event.MouseInput.Y);
        if (position != lastMousePos) {
            lastMousePos = position;
            pointerOverGUI = false;
            irr::gui::IGUIElement* root = guiEnvironment != nullptr ? guiEnvironment->getRootGUIElement() : nullptr;
            if (root != nullptr) {
                for (irr::gui::IGUIElement* child : root->getChildren()) {
                    if (isVisibleGUIElementAtMousePosition(child, position)) {
                        pointerOverGUI = true;
                        break;
                    }
                }
            }
        }
        // The GUI's as the event came (a box it closed since covered the point), or as it is now.
        if (pointerOverGUI || EventReceiver::isTakenByGUI(event)) return;
    }

    if (detailsPanel != nullptr && detailsPanel->getBackPressedState()) {
        // Topmost first. A panel may change the layout while it handles the event, so the list
        // is read afresh at every step.
        for (std::size_t i = panels.size(); i-- > 0;) {
            if (i >= panels.size()) continue;
            IPanel* panel = panels[i];
            const auto page = panelPage.find(panel);
            if (page == panelPage.end() || page->second != currentPage) continue;
            if (!panel->processEvent(event)) return;
        }
    }

    if (fisDataManager != nullptr) fisDataManager->processEvent(event);
}

void PanelManager::setManualVisible() {
    if (manualWindow == nullptr) return;
    manualWindow->setVisible(true);
    if (context != nullptr && context->eventReceiver != nullptr) {
        savedBackButton = context->eventReceiver->getBackButton();
        context->eventReceiver->setBackButton(manualOkButton);
    }
    if (guiEnvironment != nullptr) guiEnvironment->setFocus(manualWindow);
    bringToFrontRecursive(manualWindow);
}

bool PanelManager::isManualVisible() const {
    return manualWindow != nullptr && manualWindow->isVisible();
}

void PanelManager::blockForManualExit() {
    if (context == nullptr || device == nullptr) return;
    context->grabResizeLock();
    const bool acceptedBefore = acceptMessages;
    acceptMessages = false;
    EventReceiver* receiver = context->eventReceiver;
    if (receiver != nullptr) receiver->setMessageOverlayBox(nullptr);
    messageVisible = false;
    messageTapArmed = false;
    // A message kept until its owner removes it speaks of something that still stands (an
    // approach of the flight plan, a replay that cannot be read): reading the help changes
    // nothing of it, so it is shown again once the manual closes. Timed notices go.
    for (auto it = messages.begin(); it != messages.end();)
        it = it->second.duration < 0 ? std::next(it) : messages.erase(it);

    ScreenLoopOptions loop;
    loop.clearColour = irr::video::SColor(255, 0, 0, 0);
    loop.deviceFirst = true;
    loop.keepRunning = [this] { return isManualVisible(); };
    loop.events = ModalEvents::AllQueued;
    loop.onEvent = [this](const irr::SEvent& event) { processEvent(event); };
    loop.onFrameWork = [](int screenChange) { return screenChange != 0; };
    loop.screenshot = true;
    runScreenLoop(context, loop);

    acceptMessages = acceptedBefore;
    context->dropResizeLock();
}

void PanelManager::showHelpPage(const std::string& page) {
    if (manualText != nullptr) manualText->gotoFile(page, nullptr);
    setManualVisible();
    blockForManualExit();
}

void PanelManager::reloadPanelLayout() {
    unload(false);
    IniFile layout(context->getPath("data/config.ini"));
    loadPanelSettingsFromIni(&layout, nullptr, false, true);
}

void PanelManager::gotoAMLManualPage(const std::string& page) {
    if (context == nullptr) return;
    std::string language;
    std::wstring okText = L"OK";
    if (LanguageManager* languages = context->languageManager) {
        language = languages->getLanguageDirectoryName(languages->getCurrentLanguageIndex());
        okText = languages->getPhrases()->getPhrase(L"OK", nullptr);
    }
    irr::video::SColor black(255, 0, 0, 0);
    auto* box = new AMLBox(context, 9, 4, 11, nullptr, language, 1.0f, 1.0f, okText.c_str(), -1, true, -1, &black);
    // The button's id picks its look from the skin's button styles.
    if (context->skin != nullptr && box->getButton() != nullptr) {
        const int style = context->skin->getButtonStyle("lightNormal");
        if (style >= 0) box->getButton()->setID(style);
    }
    box->gotoFile(context->getPath("media/amlDoc/" + page));
    box->setNotClipped(true);
    box->updateAbsolutePosition();
    std::cout << "goto aml: " << page << std::endl;
}

void PanelManager::showDetails(int elementId) {
    for (std::size_t i = 0; i < panels.size(); ++i) panels[i]->OnHideGUI();
    if (menu != nullptr) menu->setVisible(false);
    if (detailsPanel == nullptr || context == nullptr || device == nullptr) return;

    IChartElement* element = chart != nullptr ? chart->getChartElement(elementId) : nullptr;
    detailsPanel->setChartElement(false, element, elementId);

    context->grabResizeLock();
    // The page fills the screen with its buttons and panes, so no place is left where the box
    // would lie over none of them: the messages wait, kept, until the page is left.
    const bool hiddenBefore = messagesHidden;
    messagesHidden = true;
    bool screenChanged = false;
    ScreenLoopOptions loop;
    loop.clearColour = irr::video::SColor(0xff808080);
    loop.deviceFirst = true;
    loop.keepRunning = [this] { return detailsPanel != nullptr && !detailsPanel->getBackPressedState(); };
    loop.sensors = ScreenLoopOptions::SENSORS_BEFORE_EVENTS;
    loop.passStart = [this] {
        if (context->procedureManager != nullptr) context->procedureManager->Update(false);
    };
    loop.events = ModalEvents::AllQueued;
    loop.onEvent = [this](const irr::SEvent& event) {
        if (detailsPanel != nullptr) detailsPanel->processEvent(event);
        processEvent(event);
    };
    loop.onFrameWork = [&](int screenChange) {
        screenChanged = screenChange != 0;
        return screenChanged || detailsPanel == nullptr;
    };
    loop.drawBeforeGUI = [this] { detailsPanel->render(irr::core::rect<int>(0, 0, screenWidth, screenHeight)); };
    loop.drawAfterGUI = [this] { RenderAfterGUI(); };
    loop.textInput = true;
    loop.screenshot = true;
    runScreenLoop(context, loop);
    messagesHidden = hiddenBefore;
    if (screenChanged) {
        // The layout is rebuilt for the new screen; the rebuild replaces menu and panels.
        context->dropResizeLock();
        return;
    }
    if (detailsPanel != nullptr) detailsPanel->OnHideGUI();
    if (menu != nullptr) menu->setVisible(true);
    context->dropResizeLock();
}

void PanelManager::emitPanelEvent(const std::string& name,
                                  const std::unordered_map<std::string, std::string>& parameters,
                                  bool currentPageOnly) {
    for (std::size_t i = 0; i < panels.size(); ++i) {
        IPanel* panel = panels[i];
        if (currentPageOnly) {
            const auto page = panelPage.find(panel);
            if (page == panelPage.end() || page->second != currentPage) continue;
        }
        panel->processPanelEvent(name, parameters);
    }
}

void PanelManager::emitZoomEvent(bool zoomIn) {
    zoomEventParameters["increment"] = zoomIn ? "1" : "0";
    emitPanelEvent(zoomEventName, zoomEventParameters, true);
}
