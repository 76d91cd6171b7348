// The forwarding, playback and user-made chart element windows.
#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIComboBox.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIListBox.h>
#include <IGUIScrollBar.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <IrrlichtDevice.h>

#include <cstdlib>
#include <sstream>

#include "chart/ExtendedChart.h"
#include "chart/IChartElement.h"
#include "chart/IChartElementFactory.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "gui/BeautifulListBox.h"
#include "menu/Menu.h"
#include "panels/PanelManager.h"
#include "procedures/ProcedureManager.h"
#include "fusion/ISensor.h"
#include "sensors/ISensorForwarder.h"
#include "sensors/SensorManager.h"

using irr::core::rect;

namespace {
// The first four characters of the speed as a wide stream writes it.
std::wstring speedLabel(float speed) {
    std::wostringstream s;
    s << speed;
    // Cut off, not rounded: 0.275 is shown as "0.27". Shorter numbers stay whole, so 2 is shown as
    // "2".
    return s.str().substr(0, 4);
}

// The lists of the forwarding window are made here, so they share one look; the row height is the
// caller's, normally that of the buttons.
irr::gui::IGUIListBox* addList(irr::gui::IGUIEnvironment* env, const rect<int>& r, irr::gui::IGUIElement* parent,
                               int itemHeight) {
    auto* list = new BeautifulListBox(env, -1, -1, -1, -1, -1, parent, r, -1, false);
    list->setItemHeight(itemHeight);
    return list;
}
}  // namespace

// Builds the hidden playback window in three rows: title and loop box, the control buttons with
// the speed, and the position as a number and a scroll bar.
void Menu::buildPlaybackWindow(int h, int P) {
    playbackWindow = addPlainWindow(playbackRect);
    irr::gui::IGUIEnvironment* env = guiEnvironment;
    irr::gui::IGUIWindow* w = playbackWindow;
    // Maps a fraction of the usable width to a pixel behind the 10 pixel margin. With P = 300,
    // x(0.2) is 70 and x(1) is 310. Neighbours use the same fraction for their shared edge, so
    // they touch without a gap.
    auto x = [P](double f) { return static_cast<int>(f * P) + 10; };
    playbackTitle = env->addStaticText(L"Playback Options:", rect<int>(10, 15, x(0.7), h + 15), false, true, w);
    loopCheckBox = env->addCheckBox(context->sensorManager->getPlaybackLoop(), rect<int>(x(0.7), 10, x(1), h + 10), w,
                                    -1, L"Loop");
    stopButton = env->addButton(rect<int>(10, h + 15, x(0.2), 2 * h + 15), w, -1, L"Stop");
    pauseButton = env->addButton(rect<int>(x(0.2), h + 15, x(0.4), 2 * h + 15), w, -1, L"Pause");
    slowerButton = env->addButton(rect<int>(x(0.4), h + 15, x(0.6), 2 * h + 15), w, -1, L"<<");
    speedText = env->addStaticText(speedLabel(context->sensorManager->getPlaybackSpeed()).c_str(),
                                   rect<int>(x(0.6), h + 15, x(0.8), 2 * h + 15), false, true, w);
    speedText->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_CENTER);
    fasterButton = env->addButton(rect<int>(x(0.8), h + 15, x(1), 2 * h + 15), w, -1, L">>");
    positionEdit = env->addEditBox(L"0001", rect<int>(10, 2 * h + 20, x(0.2), 3 * h + 20), true, w, -1);
    positionScrollBar = env->addScrollBar(true, rect<int>(x(0.2), 2 * h + 20, x(1), 3 * h + 20), w, -1);
    // The range 1 to 1000 is also the one onPositionEditChanged clamps to and converts from; a
    // change has to be made in both places.
    positionScrollBar->setMin(1);
    positionScrollBar->setMax(1000);
    positionScrollBar->setSmallStep(1);
    positionScrollBar->setLargeStep(100);
    outsideCloseWindows.push_back(playbackWindow);
    playbackWindow->setVisible(false);
}

// Handles stop, pause or play, and the two speed buttons. The text of the pause button names what
// the next press will do, so each change of state here sets it as well.
bool Menu::onPlaybackButton(irr::gui::IGUIElement* element) {
    SensorManager* sensors = context->sensorManager;
    if (element == stopButton) {
        sensors->setPlaybackState(SensorManager::PLAYBACK_STOPPED);
        pauseButton->setText(L"Play");
    } else if (element == pauseButton) {
        ISeekableSensor* seekable = sensors->getPrimarySeekableSensor();
        // Tested before the playback state: at the end of a recording a press means a restart,
        // even if the state still says playing. Without the jump to the start there would be
        // nothing left to play.
        if (seekable != nullptr && seekable->hasEnded()) {
            // Play at the end of a recording that does not loop starts it again.
            seekable->setPlayPosition(0.f);
            sensors->setPlaybackState(SensorManager::PLAYBACK_PLAYING);
            playbackTitle->setText(L"Playback Options:");
            pauseButton->setText(L"Pause");
        } else if (sensors->getPlaybackState() != SensorManager::PLAYBACK_PLAYING) {
            sensors->setPlaybackState(SensorManager::PLAYBACK_PLAYING);
            pauseButton->setText(L"Pause");
        } else {
            sensors->setPlaybackState(SensorManager::PLAYBACK_PAUSED);
            pauseButton->setText(L"Play");
        }
    } else if (element == fasterButton || element == slowerButton) {
        const float speed = sensors->getPlaybackSpeed();
        // Faster doubles the speed. Slower halves it and adds 0.1, so from 1 it goes to 0.6, 0.4
        // and 0.3 and closes in on 0.2 without reaching a standstill. The two are not inverse: 1
        // slowed down and sped up again gives 1.2.
        sensors->setPlaybackSpeed(element == fasterButton ? speed * 2.f : speed * 0.5f + 0.1f);
        // Reads the speed back from the manager, so the label shows the value in force and not
        // merely the one asked for.
        speedText->setText(speedLabel(sensors->getPlaybackSpeed()).c_str());
    }
    return true;
}

// Moves the playback to the number typed in and lets the scroll bar follow. A number outside 1 to
// 1000 is corrected in the box too, while a valid one is left as typed, leading zeros included.
void Menu::onPositionEditChanged() {
    const std::string text = convertWStringToUtf8String(positionEdit->getText());
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // Text without a leading number counts as 0, which the next test turns into 1; clearing the
    // box therefore puts "1" into it. A number too large for long is limited by strtol and ends up
    // as 1000.
    if (end == text.c_str()) value = 0;
    if (value < 1) {
        positionEdit->setText(L"1");
        value = 1;
    } else if (value > 1000) {
        positionEdit->setText(L"1000");
        value = 1000;
    }
    positionScrollBar->setPos(static_cast<irr::s32>(value));
    // Maps 1 to 1000 onto 0 to 1, the ends included: 1 gives 0.0, 500 gives 499 / 999 or about
    // 0.4995, and 1000 gives 1.0. Without a seekable sensor only the box and the bar change.
    if (ISeekableSensor* seekable = context->sensorManager->getPrimarySeekableSensor())
        seekable->setPlayPosition(static_cast<float>((value - 1) / 999.0));
}

// Two lists stand above each other, each two rows high: the methods that can be added, and the
// forwarders now in use. Both are filled when the window is opened.
void Menu::buildForwardersWindow(int h, int P) {
    forwardersWindow = addPlainWindow(forwardersRect);
    irr::gui::IGUIEnvironment* env = guiEnvironment;
    irr::gui::IGUIWindow* w = forwardersWindow;
    env->addStaticText(L"Forwarding Methods:", rect<int>(10, 10, P + 10, h + 10), false, true, w);
    fwdMethodsList = addList(env, rect<int>(10, h + 15, P + 10, 3 * h + 15), w, h);
    fwdAddButton = env->addButton(rect<int>(10, 3 * h + 25, P + 10, 4 * h + 25), w, styleId("confirmation"), L"Add");
    env->addStaticText(L"Actual forwarders:", rect<int>(10, 4 * h + 30, P + 10, 5 * h + 30), false, true, w);
    fwdActiveList = addList(env, rect<int>(10, 5 * h + 35, P + 10, 7 * h + 35), w, h);
    fwdRemoveButton =
        env->addButton(rect<int>(10, 7 * h + 40, P + 10, 8 * h + 40), w, styleId("cancellation"), L"Remove");
    fwdHelpButton = env->addButton(rect<int>(10, 8 * h + 45, P + 10, 9 * h + 50), w, -1, L"Help");
    outsideCloseWindows.push_back(forwardersWindow);
    forwardersWindow->setVisible(false);
}

void Menu::openForwardersWindow() {
    hideGUIWindowsExcept(forwardersWindow, forwardersRect);
    // hideGUIWindowsExcept decides whether the window ends up shown. If it is hidden now, there is
    // nothing to fill.
    if (!forwardersWindow->isVisible()) return;
    guiEnvironment->setFocus(forwardersWindow);
    fwdMethodsList->clear();
    SensorManager* sensors = context->sensorManager;
    // Added in the order of the factories, so a row number is also the factory's index;
    // onForwardersButton depends on this.
    for (int i = 0; i < sensors->getForwarderFactoryCount(); ++i)
        fwdMethodsList->addItem(convertUtf8ToWString(sensors->getForwarderFactory(i)->getName()).c_str());
    updateForwarderListBox();
}

// Run again whenever a forwarder is added, so that row numbers keep matching the manager's
// forwarder indexes.
void Menu::updateForwarderListBox() {
    fwdActiveList->clear();
    SensorManager* sensors = context->sensorManager;
    for (int i = 0; i < sensors->getSensorForwarderCount(); ++i)
        fwdActiveList->addItem(convertUtf8ToWString(sensors->getSensorForwarder(i)->getName()).c_str());
}

// Handles the add, remove and help buttons. Adding runs the method's own setup first and creates
// the forwarder only if that was confirmed.
bool Menu::onForwardersButton(irr::gui::IGUIElement* element) {
    SensorManager* sensors = context->sensorManager;
    if (element == fwdAddButton) {
        const int selected = fwdMethodsList->getSelected();
        // Covers both an empty selection, which is -1, and a row beyond the factories.
        if (selected < 0 || selected >= sensors->getForwarderFactoryCount()) return true;
        ISensorForwarderFactory* factory = sensors->getForwarderFactory(selected);
        // The window is hidden and the menu disabled while setup runs, so no other menu action can
        // start in the meantime. Both are restored before the result is looked at, so a cancelled
        // setup leaves the menu usable too.
        forwardersWindow->setVisible(false);
        setEnabled(false);
        const bool confirmed = factory->setup();
        setEnabled(true);
        forwardersWindow->setVisible(true);
        if (confirmed) {
            ISensorForwarder* forwarder = factory->Create();
            // A confirmed setup can still fail to give a forwarder; the list then stays as it was.
            if (forwarder != nullptr) {
                forwarder->setPause(false);
                sensors->addSensorForwarder(selected, forwarder);
                updateForwarderListBox();
            }
        }
        return true;
    }
    if (element == fwdRemoveButton) {
        if (fwdActiveList->getSelected() < 0) return true;
        // Asks only; the box is remembered so that its answer can be told from others.
        removeForwarderBox = messageBox(L"Do you really want to remove the selected forwarder?", L"Yes", L"No");
        return true;
    }
    if (element == fwdHelpButton) {
        bool rebuilt = false;
        showHelpPage("Forwarding.hti", false, &rebuilt);
        return true;
    }
    return true;
}

// Builds the hidden window for user-made chart elements: a type to create at the top, and below it
// a scroll bar for choosing an existing element to edit or remove.
void Menu::buildChartElementsWindow(int h, int P) {
    chartElementsWindow = addPlainWindow(chartElementsRect);
    irr::gui::IGUIEnvironment* env = guiEnvironment;
    irr::gui::IGUIWindow* w = chartElementsWindow;
    cheTypeBox = env->addComboBox(rect<int>(10, 10, P + 10, h + 10), w, -1);
    IChartElementFactory** factories = context->getChartElementFactories();
    // Types without a factory are skipped, so row and type can differ: if type 1 has none, row 1
    // holds type 2. The type is therefore stored as the item's data, and the create button reads
    // it from there, not from the row number.
    for (int type = 0; type < Context::chartElementTypeCount; ++type)
        if (factories[type] != nullptr)
            cheTypeBox->addItem(factories[type]->getName().c_str(), static_cast<irr::u32>(type));
    cheCreateButton =
        env->addButton(rect<int>(10, h + 15, P + 10, 2 * h + 15), w, styleId("confirmation"), L"Create New");
    cheHelpButton = env->addButton(rect<int>(10, 2 * h + 20, P + 10, 3 * h + 20), w, -1, L"Help");
    cheIndexText = env->addStaticText(L"Index: ", rect<int>(10, 3 * h + 25, P + 10, 4 * h + 25), false, true, w);
    cheIndexText->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_CENTER);
    cheIndexBar = env->addScrollBar(true, rect<int>(10, 4 * h + 25, P + 10, 5 * h + 25), w, -1);
    cheIndexBar->setSmallStep(1);
    cheIndexBar->setLargeStep(1);
    // Keeps five rows free between the scroll bar and the edit button; no element is created for
    // this area here.
    cheSketchRect = rect<int>(10, 5 * h + 30, P + 10, 10 * h + 30);
    cheEditButton = env->addButton(rect<int>(10, 10 * h + 35, P + 10, 11 * h + 35), w, -1, L"Edit");
    cheRemoveButton =
        env->addButton(rect<int>(10, 11 * h + 40, P + 10, 12 * h + 40), w, styleId("cancellation"), L"Remove");
    cheAirspacesButton = env->addButton(rect<int>(10, 12 * h + 45, P + 10, 13 * h + 45), w, -1, L"Airspaces (OpenAir)");
    outsideCloseWindows.push_back(chartElementsWindow);
    chartElementsWindow->setVisible(false);
}

void Menu::openChartElementsWindow() {
    hideGUIWindowsExcept(chartElementsWindow, chartElementsRect);
    if (!chartElementsWindow->isVisible()) return;
    guiEnvironment->setFocus(chartElementsWindow);
    IChart* chart = context->panelManager->getChart();
    // No chart counts as no elements, and the controls for choosing and editing are then hidden.
    // The remove button stays visible, which is why its handler checks the count itself.
    const int n = chart != nullptr ? chart->getCustomElementCount() : 0;
    cheIndexText->setVisible(n > 0);
    cheIndexBar->setVisible(n > 0);
    cheEditButton->setVisible(n > 0);
    if (n > 0) {
        // The bar runs from 1 to n, and position k stands for the element with the id -k. It
        // starts at n, so with three elements the one with the id -3 is described first.
        cheIndexBar->setMax(n);
        cheIndexBar->setMin(1);
        cheIndexBar->setPos(n);
        updateDescString();
    }
}

// Writes the label of the element chosen on the scroll bar into the text above it. Without a chart
// or a matching element the former text stays.
void Menu::updateDescString() {
    IChart* chart = context->panelManager->getChart();
    if (chart == nullptr || chart->getCustomElementCount() <= 0) return;
    IChartElement* element = chart->getChartElement(-cheIndexBar->getPos());
    if (element == nullptr) return;
    cheIndexText->setText(convertUtf8ToWString(element->getIndicatedLabel(true, context->unitConverter)).c_str());
}

// Handles the window's buttons. The result is false if an editor or the help page led to a
// rebuild; the caller must then not go on using this window's elements.
bool Menu::onChartElementsButton(irr::gui::IGUIElement* element) {
    IChart* chart = context->panelManager->getChart();
    PanelManager* panels = context->panelManager;
    // Copied to a local because the edit below can rebuild the interface. After that, this menu's
    // own members may no longer be usable.
    Context* ctx = context;
    // Runs an editor with panel messages switched off and returns whether a rebuild took place.
    // The former setting is put back, not simply switched on, so messages that were off before
    // stay off.
    auto editGuarded = [&](IChartElementFactory* factory, bool isNew, int id) {
        const bool accepting = panels->isAcceptMessagesEnabled();
        panels->setAcceptMessagesEnabled(false);
        const bool rebuilt = runResizeGuarded(ctx, [&] { factory->edit(chart, isNew, id, nullptr); });
        // Fetches the panel manager again through the context, since the pointer taken before the
        // edit may be out of date after a rebuild.
        ctx->panelManager->setAcceptMessagesEnabled(accepting);
        return rebuilt;
    };
    if (element == cheCreateButton) {
        const int selected = cheTypeBox->getSelected();
        if (selected < 0) return true;
        chartElementsWindow->setVisible(false);
        IChartElementFactory* factory =
            chart != nullptr ? chart->getChartElementFactory(static_cast<IChartElement::Type>(cheTypeBox->getItemData(selected)))
                             : nullptr;
        if (factory == nullptr) return true;
        // Returns at once after a rebuild; the line below uses a member of this menu and may run
        // only if there was none.
        if (editGuarded(factory, true, 0)) return false;
        chartElementsWindow->setVisible(false);
        return true;
    }
    if (element == cheEditButton) {
        chartElementsWindow->setVisible(false);
        // The same mapping from position to negative id as in updateDescString, so the element
        // edited is the one described.
        const int id = -cheIndexBar->getPos();
        IChartElement* e = chart != nullptr ? chart->getChartElement(id) : nullptr;
        // The existing element's own type selects the editor, not the type chosen in the box
        // above.
        IChartElementFactory* factory = e != nullptr ? chart->getChartElementFactory(e->getType()) : nullptr;
        if (factory == nullptr) return true;
        return !editGuarded(factory, false, id);
    }
    if (element == cheRemoveButton) {
        if (chart == nullptr || chart->getCustomElementCount() <= 0) return true;
        removeElementBox = messageBox(L"Do you really want to remove the selected ChartElement?", L"Yes", L"No");
        return true;
    }
    if (element == cheHelpButton) {
        bool rebuilt = false;
        showHelpPage("CustomChartElemts.hti", true, &rebuilt);
        return !rebuilt;
    }
    if (element == cheAirspacesButton) {
        // Hidden first, so the airspace list does not open on top of this window.
        chartElementsWindow->setVisible(false);
        openAirspaceList();
        return true;
    }
    return true;
}
