// The first-run area chooser over the download window: a scrollable list of regions; choosing
// one ticks its recommended packages and starts their download after the questions.
#include <irrlicht.h>

#include <cstdio>

#include "core/Context.h"
#include "core/EventReceiver.h"
#include "gui/AggregatableGUIElementAdapter.h"
#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIText.h"
#include "gui/CMBox.h"
#include "gui/IAggregatableGUIElement.h"
#include "gui/GUIUtils.h"
#include "gui/InputSystem.h"
#include "gui/ScrollBar.h"
#include "gui/Skin.h"
#include "gui/WordWrap.h"
#include "online/EasyDownload.h"
#include "online/VantoraAppTracker.h"
#include "online/UpdateManager.h"
#include "panels/PanelManager.h"
#include "sensors/SensorManager.h"

// Runs its own event and frame loop and returns only when the choice is over, so the caller's loop
// stands still meanwhile. It does nothing when a package is installed, the download window is
// missing or hidden, or no region is on offer. The regions' buttons feed an EasyChooserFlow, whose
// steps tick catalogue rows, ask questions and finally request the download.
void UpdateManager::showEasyGUI() {
    if (!installedPackages.empty() || updateWindow == nullptr || !updateWindow->isVisible()) return;
    for (size_t i = 0; i < availablePackages.size(); ++i)
        std::printf("upgradable[%d].name = %s\n", static_cast<int>(i), availablePackages[i].name.c_str());
    std::vector<EasyItem> items = offeredRegions(availablePackages);
    if (items.empty()) return;

    irr::IrrlichtDevice* device = context->device;
    irr::gui::IGUIEnvironment* env = device->getGUIEnvironment();
    const irr::core::dimension2du size = device->getVideoDriver()->getScreenSize();
    // Read once: the whole layout below is fixed to the screen size found here.
    const int w = static_cast<int>(size.Width), h = static_cast<int>(size.Height);
    const int b = std::max(1, context->getRecommendedButtonHeight());
    // Modal and as large as the screen, without title bar or close button, so the user leaves
    // through the chooser's own controls.
    irr::gui::IGUIWindow* window = env->addWindow(irr::core::recti(0, 0, w, h), true, L"", nullptr, -1);
    window->setDraggable(false);
    window->setDrawTitlebar(false);
    window->getCloseButton()->setVisible(false);
    if (context->appTracker != nullptr) context->appTracker->addGUIElementTracker("EasyDownload", window);
    // top and bottom are shares of the screen height: 0.02 and 0.07 on a height of 1000 give a
    // line from 20 to 70.
    auto text = [&](const wchar_t* t, float top, float bottom) {
        irr::gui::IGUIStaticText* s = env->addStaticText(
            t, irr::core::recti(0, static_cast<int>(top * h), w, static_cast<int>(bottom * h)), false, true, window);
        s->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_CENTER);
    };
    text(L"Download Data:", 0.02f, 0.07f);
    text(L"Please choose your area to download the recommended packages (scrollable list):", 0.09f, 0.14f);
    text(L"Note: To choose arbitrary world wide packages please press the \"Advanced\" button.\nYou can also install "
         L"other packages later on via Menu -> \"Download / Manage Charts\".",
         0.9f, 1.0f);
    // The list fills the space between the texts and the buttons, 10 pixels clear of both. With h
    // = 1000 and b = 60 it runs from 150 to 800, and the buttons from 810 to 900.
    const int top = static_cast<int>(0.14 * h) + 10;
    const int bottom = static_cast<int>(0.9 * h - 1.5 * b) - 10;
    const irr::core::recti listRect(static_cast<int>(0.05 * w), top, static_cast<int>(0.95 * w), bottom);
    auto* list = new AggregateGUIElement(env, 1.f, 1.f, 1.f, 1.f, false, false, true, {}, {}, false, -1, nullptr, window,
                                         listRect);
    auto* bar = new ScrollBar(env, 1.f, false, -1, nullptr, window,
                              irr::core::recti(static_cast<int>(0.967 * w), top, static_cast<int>(0.983 * w), bottom), false);
    bar->linkToScrollable(list);

    PanelManager* panels = context->panelManager;
    if (panels != nullptr) {
        // The same band as the list and buttons, 0.14 to 0.9 of the height; it is cleared again
        // after the loop.
        panels->updateNonMessageYArea(static_cast<int>(0.14 * h), static_cast<int>(0.9 * h));
        panels->removeMessage(this);
    }
    irr::gui::IGUIFont* font = env->getSkin()->getFont();
    const irr::video::SColor textColour = env->getSkin()->getColor(irr::gui::EGDC_BUTTON_TEXT);
    const int confirmation = context->skin != nullptr ? context->skin->getButtonStyle("confirmation") : -1;
    const irr::core::recti none(0, 0, 0, 0);
    const unsigned listWidth = static_cast<unsigned>(listRect.getWidth());
    // By reference, because the button stored in each item is what the event loop later compares
    // with an event's caller.
    for (EasyItem& item : items) {
        const EasyDefinition& d = easyDefinitions()[static_cast<size_t>(item.definitionIndex)];
        list->addSubElement(new EmptyGUIElement(env, 0.02f, 1.f, 0.02f, 1.f, false, false, -1, nullptr, nullptr, none));
        const std::wstring label = makeWordWrappedText(easyButtonLabel(item), listWidth * 2 / 5, font, true, true);
        // 0.72307694 is 0.47 / 0.65. In a list 900 wide the text wraps at 650, and drawn at 0.65
        // it takes about 423, which is 0.47 of 900.
        const std::wstring description =
            makeWordWrappedText(d.description, static_cast<unsigned>(listWidth * 0.72307694f), font, true, true);
        const float textHeight = static_cast<float>(font->getDimension(description.c_str()).Height);
        // A row is as high as its scaled text, as a share of the list's height, but at least 0.25.
        // In a list 650 high, a text of 400 gives 0.4, while one of 200 gives 0.2 and is raised to
        // 0.25.
        const float rowSpace = std::max(0.25f, 0.65f * textHeight / static_cast<float>(listRect.getHeight()));
        auto* row = new AggregateGUIElement(env, rowSpace, 1.f, rowSpace, 1.f, false, true, false, {}, {}, false, -1,
                                            nullptr, nullptr, none);
        // The width shares of a row are three gaps of 0.01, the button's 0.3 and the text's 0.65,
        // together 0.98. Widening one part means narrowing another to stay within 1.
        row->addSubElement(new EmptyGUIElement(env, 0.01f, 1.f, 0.01f, 1.f, false, false, -1, nullptr, nullptr, none));
        AggregatableGUIElementAdapter* button = addAggregatableButton(env, label.c_str(), 0.3f, confirmation);
        // Click events name the inner button as their caller, not the adapter around it, so the
        // inner one is kept.
        item.button = getFirstGUIElementChild(button);
        row->addSubElement(button);
        row->addSubElement(new EmptyGUIElement(env, 0.01f, 1.f, 0.01f, 1.f, false, false, -1, nullptr, nullptr, none));
        // Drawn at 0.65 of the font's size: wrapped to 0.47 / 0.65 of the list's width, the text then
        // fills 0.47 of it inside its 0.65 share of the row, and the row's height above is that of
        // the scaled text. At full size the countries ran out of the row on every side.
        row->addSubElement(new BeautifulGUIText(description.c_str(), textColour, 0.f, nullptr, false, true, env, 0.65f, -1,
                                                0.65f, nullptr, nullptr, none));
        row->addSubElement(new EmptyGUIElement(env, 0.01f, 1.f, 0.01f, 1.f, false, false, -1, nullptr, nullptr, none));
        list->addSubElement(row);
    }
    irr::gui::IGUIButton* advanced = env->addButton(
        irr::core::recti(w / 10, static_cast<int>(0.9 * h - 1.5 * b), 2 * w / 5, static_cast<int>(0.9 * h)), window, -1,
        L"Advanced");
    irr::gui::IGUIButton* worldMap = env->addButton(
        irr::core::recti(3 * w / 5, static_cast<int>(0.9 * h - 1.5 * b), 9 * w / 10, static_cast<int>(0.9 * h)), window,
        -1, L"World Map");

    EasyChooserFlow flow;
    // The box now waiting for an answer, or null; a yes or no from any other box is ignored.
    CMBox* question = nullptr;
    auto setRows = [this](const std::vector<int>& indexes) {
        for (int k : indexes) {
            // The indexes count available packages, not rows, and availableListRows translates
            // them: if it holds 1, 2, 5, index 2 ticks row 5.
            const size_t row = static_cast<size_t>(catalogue.availableListRows[static_cast<size_t>(k)]);
            catalogue.rows[row].checked = true;
        }
        fillAvailableList();
    };
    auto apply = [&](const EasyChooserFlow::Step& step) {
        // Unticking comes before ticking, so a step that asks for both leaves only its own
        // packages ticked.
        if (step.uncheckAll) {
            for (CatalogueRow& row : catalogue.rows) row.checked = false;
            fillAvailableList();
        }
        if (!step.checkIndexes.empty()) setRows(step.checkIndexes);
        if (!step.question.empty()) {
            question = openBox(step.question, 0.9f, 0.9f, L"Yes", L"No", true, confirmation,
                               context->skin != nullptr ? context->skin->getButtonStyle("cancellation") : -1);
        }
        // Only raises the flag, as requestDownload does; nothing is downloaded from inside the
        // event handling.
        if (step.finished) downloadRequested = true;
    };
    // Ends when the device closes, updateState becomes 3 or the flow reaches state 3. The test
    // comes at the top, so a pass that ends the flow is still completed.
    while (device->run() && updateState != 3 && flow.getState() != 3) {
        while (context->eventReceiver != nullptr && context->eventReceiver->isEventAvailable()) {
            const irr::SEvent event = context->eventReceiver->popEvent();
            // This loop empties the queue itself, so events other than GUI events are dropped
            // while the chooser is open.
            if (event.EventType != irr::EET_GUI_EVENT) continue;
            irr::gui::IGUIElement* caller = event.GUIEvent.Caller;
            const irr::gui::EGUI_EVENT_TYPE type = event.GUIEvent.EventType;
            if (type == irr::gui::EGET_BUTTON_CLICKED) {
                if (caller == advanced) {
                    flow.end();
                } else if (caller == worldMap) {
                    // Leaves the flow untouched: the chooser stays open behind the manual page.
                    if (panels != nullptr) panels->gotoAMLManualPage("worldmap.aml");
                } else {
                    for (const EasyItem& item : items)
                        if (caller != nullptr && caller == item.button) apply(flow.chooseRegion(item));
                }
            } else if ((type == irr::gui::EGET_MESSAGEBOX_YES || type == irr::gui::EGET_MESSAGEBOX_NO) &&
                       caller != nullptr && caller == question) {
                // Cleared before apply, which may open the next question and store it here;
                // clearing afterwards would lose that box and its answer.
                question = nullptr;
                apply(flow.answer(type == irr::gui::EGET_MESSAGEBOX_YES));
            }
        }
        // Sensors and the context's own work are driven from here, since this loop holds up the
        // caller.
        if (context->sensorManager != nullptr) context->sensorManager->Update();
        if (context->yieldAndUpdate() != 0) flow.end();
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        driver->beginScene(true, true, irr::video::SColor(255, 128, 128, 128));
        // While the package data is being fetched, the waiting text replaces the whole GUI for
        // that frame.
        if (updateState == 2) {
            showState(device, L"Downloading meta data of packages. Please wait...");
        } else {
            env->drawAll();
            if (context->inputSystem != nullptr) context->inputSystem->render();
        }
        if (context->panelManager != nullptr) context->panelManager->RenderAfterGUI();
        if (context->eventReceiver != nullptr) context->eventReceiver->takePendingScreenshot();
        driver->endScene();
        // Runs after the events of the same pass, so a download requested by the last answer gets
        // an Update before the loop ends.
        Update();
        if (easyLoopHook) easyLoopHook();
    }
    // Only if the context still has the panel manager that was given the area; a replaced one is
    // not touched through the old pointer.
    if (panels != nullptr && context->panelManager == panels) panels->clearNonMessageYArea();
    // The texts, list, scroll bar and buttons are children of this window and leave the screen
    // with it.
    window->remove();
}
