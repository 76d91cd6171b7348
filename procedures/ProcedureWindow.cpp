// The procedures window: destination search, the procedures offered for the destination, their
// preview, and the hand-over of the chosen one to its factory's setup dialog and the plan.
#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUISkin.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "chart/IChart.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "core/IScreenServices.h"
#include "core/ISearchBoxHandler.h"
#include "core/ScreenLoop.h"
#include "gui/BeautifulListBox.h"
#include "gui/CMBox.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "gui/InputSystem.h"
#include "gui/Skin.h"
#include "gui/WordWrap.h"
#include "procedures/IProcedure.h"
#include "procedures/IProcedureFactory.h"
#include "procedures/ProcedureDialogs.h"
#include "procedures/ProcedureManager.h"

using namespace irr;

namespace {

constexpr const char* landscapeDefinition = "media/GUI/procedures.gui";
constexpr const char* portraitDefinition = "media/GUI/procedures_portrait.gui";

}  // namespace

// Without a device nothing is created and the window pointer stays null, which the other methods
// test for. When a window already exists, removeScreenRelated has to run first, because the
// pointers are simply overwritten here.
void ProcedureManager::initScreenRelated() {
    if (context == nullptr || context->device == nullptr) return;
    IrrlichtDevice* device = context->device;
    gui::IGUIEnvironment* environment = device->getGUIEnvironment();
    const core::dimension2du size = device->getVideoDriver()->getScreenSize();
    screenWidth = size.Width;
    screenHeight = size.Height;

    procedureWindow = addProcedureWindow(context);
    procedureScreen = buildProcedureScreen(context, procedureWindow, landscapeDefinition, portraitDefinition, false);
    DefinitionElements elements(procedureScreen);
    destinationBox = elements.get<gui::IGUIEditBox>("edest");
    distanceText = elements.get<gui::IGUIStaticText>("tdistbearing");
    positionBox = elements.get<gui::IGUICheckBox>("cpos");
    recentButton = elements.get<gui::IGUIButton>("brecent");
    nearestButton = elements.get<gui::IGUIButton>("bnrst");
    directButton = elements.get<gui::IGUIButton>("bdirect");
    intermediateButton = elements.get<gui::IGUIButton>("bintermediate");
    cancelButton = elements.get<gui::IGUIButton>("bcancel");
    helpButton = elements.get<gui::IGUIButton>("bhelp");
    nextButton = elements.get<gui::IGUIButton>("bnext");
    actionButtonHomes.clear();
    // Place and text are noted before the line breaking further down, so that
    // keepActionButtonsClearOf can return to the defined layout and break the plain text afresh.
    for (gui::IGUIButton* button : {directButton, intermediateButton, helpButton, cancelButton, nextButton})
        if (button != nullptr)
            actionButtonHomes.push_back({button, button->getRelativePosition(), button->getText() ? button->getText() : L""});
    // The window runs without what its definition lacks; the line says what to mend.
    elements.report("procedures window");

    auto* results = new BeautifulListBox(environment, 2, 4, 10, 5, 0, procedureWindow,
                                         procedureScreen->getSpecialRectangle("sdest"), -1, false);
    auto* procedures = new BeautifulListBox(environment, 2, 4, 10, 5, 0, procedureWindow,
                                            procedureScreen->getSpecialRectangle("sprocedures"), -1, false);
    // The window holds the lists.
    resultList = results;
    procedureList = procedures;
    // A plain rectangle and not a widget: newProcedure's loop draws the preview into it after the
    // GUI.
    previewRect = procedureScreen->getSpecialRectangle("previewBox");

    // Without a skin there is no font, and the steps that measure text are left out.
    gui::IGUIFont* font = environment->getSkin() != nullptr ? environment->getSkin()->getFont() : nullptr;
    if (font != nullptr && intermediateButton != nullptr) breakGUIElementText(intermediateButton, font, 0.04f, true, true);
    if (context->skin != nullptr) {
        const std::pair<gui::IGUIButton*, const char*> styles[] = {{intermediateButton, "intermediateNormal"},
                                                                   {directButton, "directNormal"},
                                                                   {cancelButton, "cancellation"},
                                                                   {nextButton, "confirmation"}};
        // The button's ID carries its style, so these IDs cannot serve to tell buttons apart;
        // events are matched by pointer. The help button gets no style here.
        for (const auto& style : styles)
            if (style.first != nullptr) style.first->setID(procedureButtonStyle(context, style.second));
    }
    results->setItemHeight(context->getRecommendedButtonHeight());
    procedures->setItemHeight(context->getRecommendedButtonHeight());
    if (font != nullptr && positionBox != nullptr) {
        // Wraps at nine tenths of the box's width, so a box of 200 pixels breaks its text at 180.
        const auto width = static_cast<unsigned>(positionBox->getRelativePosition().getWidth() * 0.9);
        positionBox->setText(makeWordWrappedText(positionBox->getText(), width, font, true, true).c_str());
    }
}

// The widgets go with the window that holds them, so each pointer to one is cleared here.
// actionButtonHomes must be emptied too, as it holds raw button pointers. A search bound earlier
// was given the old widgets and has to be bound again after initScreenRelated.
void ProcedureManager::removeScreenRelated() {
    delete procedureScreen;
    procedureScreen = nullptr;
    removeProcedureWindow(procedureWindow);
    destinationBox = nullptr;
    resultList = nullptr;
    distanceText = nullptr;
    positionBox = nullptr;
    recentButton = nullptr;
    nearestButton = nullptr;
    directButton = nullptr;
    procedureList = nullptr;
    intermediateButton = nullptr;
    cancelButton = nullptr;
    helpButton = nullptr;
    nextButton = nullptr;
    actionButtonHomes.clear();
}

// Works out each place from the recorded home and not from where the button is now, so repeated
// calls do not add up and an empty rectangle brings the row back home.
void ProcedureManager::keepActionButtonsClearOf(const core::rect<int>& covered) {
    if (procedureWindow == nullptr || actionButtonHomes.empty()) return;
    // The window covers the screen from its corner, so its places are screen places.
    const int width = static_cast<int>(screenWidth);
    // Grows to the box around all buttons, so that the row moves or shrinks as one even if only
    // one button is covered.
    core::rect<int> row = actionButtonHomes.front().place;
    bool hidden = false;
    for (const ActionButtonHome& home : actionButtonHomes) {
        row.addInternalPoint(home.place.UpperLeftCorner);
        row.addInternalPoint(home.place.LowerRightCorner);
        hidden = hidden || (covered.getWidth() > 0 && covered.getHeight() > 0 && home.place.isRectCollided(covered));
    }
    // The row's left margin serves as the gap to the covered area, with at least one pixel.
    const int gap = std::max(1, row.UpperLeftCorner.X);
    gui::IGUIEnvironment* environment = context->device != nullptr ? context->device->getGUIEnvironment() : nullptr;
    gui::IGUIFont* font =
        environment != nullptr && environment->getSkin() != nullptr ? environment->getSkin()->getFont() : nullptr;
    for (const ActionButtonHome& home : actionButtonHomes) {
        core::rect<int> place = home.place;
        // Half the screen's width or more counts as a keyboard across the screen; anything
        // narrower is treated as a column at one side.
        if (hidden && covered.getWidth() * 2 >= width) {
            // A keyboard across the screen: the row stands on its top edge.
            const int lift = std::min(row.LowerRightCorner.Y - covered.UpperLeftCorner.Y + gap, row.UpperLeftCorner.Y);
            // For a row from y = 700 to 760, a keyboard starting at 500 and a gap of 10, the lift
            // is 270 and the row ends at 490. The lift is capped at the row's own top, so the row
            // never leaves the screen upwards, and it never moves down.
            place -= core::position2d<int>(0, std::max(0, lift));
        } else if (hidden && row.getWidth() > 0) {
            // A column at one edge: the row is pressed into the width beside it, keeping its order.
            const bool right = covered.getCenter().X * 2 >= width;
            const int from = right ? row.UpperLeftCorner.X : covered.LowerRightCorner.X + gap;
            const int to = right ? covered.UpperLeftCorner.X - gap : row.LowerRightCorner.X;
            // On a screen 800 wide with a row from 10 to 790, a column from 600 and a gap of 10,
            // the row gets 10 to 590. The scale is 580 / 780, and a button's left edge at 400
            // moves to 300. Without any room the width becomes zero and not negative.
            const double scale = static_cast<double>(std::max(0, to - from)) / row.getWidth();
            auto x = [&](int at) { return from + static_cast<int>(std::lround((at - row.UpperLeftCorner.X) * scale)); };
            place = core::rect<int>(x(place.UpperLeftCorner.X), place.UpperLeftCorner.Y, x(place.LowerRightCorner.X),
                                    place.LowerRightCorner.Y);
        }
        gui::IGUIButton* button = home.button;
        // This runs on every pass of the loop, so a button already in place is left alone and its
        // text is not broken again.
        if (place == button->getRelativePosition()) continue;
        // True for any change of width, so the text is also broken anew when the button grows back
        // to its home size.
        const bool narrower = place.getWidth() != button->getRelativePosition().getWidth();
        button->setRelativePosition(place);
        // Its text broken anew for the width it has now.
        if (narrower && font != nullptr) {
            // The plain text goes back first; otherwise the breaks made for the previous width
            // would stay in it.
            button->setText(home.text.c_str());
            breakGUIElementText(button, font, 0.04f, true, true);
        }
        // Over the lists it now overlaps.
        if (place != home.place) procedureWindow->bringToFront(button);
    }
}

bool ProcedureManager::isProcedureWindowVisible() const {
    return procedureWindow != nullptr && procedureWindow->isVisible();
}

void ProcedureManager::OnScreenChanged() {
    // Has to be read before the window is removed, since the new one is shown again only if the
    // old one was visible.
    const bool visible = isProcedureWindowVisible();
    removeScreenRelated();
    initScreenRelated();
    if (visible && procedureWindow != nullptr) {
        procedureWindow->setVisible(true);
        bringToFrontRecursive(procedureWindow);
        context->device->getGUIEnvironment()->setFocus(procedureWindow);
    }
    // The factories are told last, when the procedures window exists again, and also when it was
    // hidden.
    for (IProcedureFactory* factory : procedureFactories) factory->OnScreenChanged();
}

void ProcedureManager::bindSearch(ISearchBoxHandler* search, IChartElement* element, int elementId, bool fromElement) {
    if (search == nullptr) return;
    // The widgets are passed as they stand now, and some may be null if the definition lacks them.
    // This is why the call is repeated after each rebuild of the window.
    search->init(element, elementId, destinationBox, resultList, distanceText, positionBox, recentButton, nearestButton,
                 directButton, procedureList, intermediateButton, fromElement);
}

// Runs its own loop and returns only once the window has closed. The loop's functions read the
// widget members anew each time, so they still work after a screen change has replaced the window.
void ProcedureManager::newProcedure(IChartElement* element, int elementId, bool fromElement) {
    if (context == nullptr || procedureWindow == nullptr) return;
    IScreenServices* screen = context->screen;
    EventReceiver* receiver = context->eventReceiver;
    procedureWindow->setVisible(true);
    // Over everything made after it, such as the main menu's bar.
    bringToFrontRecursive(procedureWindow);
    if (receiver != nullptr) receiver->setBackButton(cancelButton);
    ISearchBoxHandler* search = screen != nullptr ? screen->getSearchBoxHandler() : nullptr;
    bindSearch(search, element, elementId, fromElement);
    // Both states are read before the loop's first pass overwrites them, and are put back after
    // the loop.
    const bool acceptedMessages = screen == nullptr || screen->isAcceptMessagesEnabled();
    const bool wasHidden = screen != nullptr && screen->getMessagesHidden();

    bool done = false;
    ScreenLoopOptions loop;
    loop.clearColour = video::SColor(0xFF808080);
    loop.keepRunning = [&] { return !done; };
    loop.deviceFirst = true;
    // Every pass: a screen change reloads the panel manager's settings, which lets messages in and
    // shows them again over the window.
    loop.passStart = [&] {
        // The covered area is asked for on every pass, so the buttons follow a keyboard that
        // opens, closes or changes size. Without an input system the empty rectangle keeps them at
        // home.
        keepActionButtonsClearOf(context->inputSystem != nullptr ? context->inputSystem->getCoveredArea()
                                                                 : core::rect<int>());
        if (screen == nullptr) return;
        screen->setAcceptMessagesEnabled(false);
        screen->setMessagesHidden(true);
    };
    loop.events = ModalEvents::AllQueued;
    loop.eventsToScreen = true;
    loop.onEvent = [&](const SEvent& event) {
        // One pass can deliver several queued events; once the window is done the rest are
        // ignored.
        if (done || event.EventType != EET_GUI_EVENT) return;
        gui::IGUIElement* caller = event.GUIEvent.Caller;
        const bool click = event.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED;
        // The test for a null caller matters because a button missing from the definition is null
        // as well, and the two would compare equal.
        if (click && caller != nullptr && caller == cancelButton) done = true;
        if (click && caller != nullptr && caller == helpButton && screen != nullptr)
            screen->showHelpPage("ProcedureDialog.hti");
        if (click && caller != nullptr && caller == nextButton && search != nullptr && !done) {
            if (IndicatedProcedure* selected = search->getSelectedProcedure(); selected != nullptr && selected->factory) {
                // A copy, so that the choice stays as it was while the setup dialog runs and after
                // search->finish().
                IndicatedProcedure chosen = *selected;
                // A screen change waits until the setup dialog has closed.
                context->grabResizeLock();
                IChart* chart = getChart();
                IChartElement* target = chart != nullptr ? chart->getChartElement(chosen.elementIndex) : nullptr;
                const int answer = chosen.factory->setup(chosen, target);
                context->dropResizeLock();
                // An answer of 0 leaves this window open with its search as it was, so another
                // procedure can be chosen.
                if (answer != 0) {
                    search->finish();
                    procedureWindow->setVisible(false);
                    // Messages are let in again before the procedure is created and added, so one
                    // sent during those steps is not refused.
                    if (screen != nullptr) screen->setAcceptMessagesEnabled(acceptedMessages);
                    if (IProcedure* procedure = chosen.factory->Create()) {
                        // Answer 1 puts the procedure after the current one; any other answer
                        // except 0 leaves the place to insertShortest. If Create returns null,
                        // nothing is added but the window still closes.
                        if (answer == 1)
                            addProcedureAfterCurrent(procedure);
                        else
                            insertShortest(procedure);
                        calculateCourseList(true, false);
                    }
                    done = true;
                }
                // The setup dialog took the back key for itself.
                if (receiver != nullptr) receiver->setBackButton(cancelButton);
            }
        }
        // When the search reports that it has dealt with the event to the end, the window closes
        // without a setup dialog or an insertion here.
        if (search != nullptr && search->processEvent(event)) {
            search->finish();
            procedureWindow->setVisible(false);
            done = true;
        }
    };
    loop.sensors = ScreenLoopOptions::SENSORS_AFTER_EVENTS;
    loop.onFrameWork = [&](int change) {
        if (change == 1) {
            // Rebuilt for the new screen: the search works on the new widgets.
            bindSearch(search, element, elementId, fromElement);
            if (receiver != nullptr) receiver->setBackButton(cancelButton);
        } else if (change == 2 && context->isResizeLocked()) {
            // Change 2 ends the window only while the resize lock is held.
            done = true;
        }
        return false;
    };
    loop.skipDrawWhenMinimised = true;
    loop.drawAfterGUI = [&] {
        // Nothing is drawn over an open manual or after the window has been hidden. previewRect is
        // read at each drawing, so a rebuilt window's rectangle applies at once.
        if (search != nullptr && (screen == nullptr || !screen->isManualVisible()) && isProcedureWindowVisible())
            search->renderPreview(previewRect);
    };
    loop.renderAfterGUI = true;
    loop.textInput = true;
    loop.screenshot = true;
    loop.passEnd = [] { delay(1); };
    runScreenLoop(context, loop);
    // The next opening starts with the buttons where the definition puts them.
    keepActionButtonsClearOf(core::rect<int>());

    // Reached on each way out of the loop, including Cancel, where messages are still refused and
    // hidden. The hidden state is put back only here.
    if (screen != nullptr) {
        screen->setAcceptMessagesEnabled(acceptedMessages);
        screen->setMessagesHidden(wasHidden);
    }
    // Tested again, because a screen change during the loop removes the window and may not have
    // made a new one.
    if (procedureWindow != nullptr) procedureWindow->setVisible(false);
    if (receiver != nullptr) receiver->setBackButton(nullptr);
}
