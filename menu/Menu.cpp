/*
 * Builds the button bar and the windows belonging to it, and keeps their labels, positions and
 * visibility in step with the sensors, the playback and the chart. The constructor derives the
 * geometry from the screen size once: bar buttons first, then the page previews measured from
 * them, then the windows. Drawing is split up: render refreshes the controls, while
 * renderInMenuPreview and renderAfterGUI draw pictures the GUI elements do not draw themselves.
 * Top-level elements are recorded in kept with a reference each, which the destructor gives back
 * after the shortcuts, lists and screens are gone.
 */
#include "menu/Menu.h"

#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUIListBox.h>
#include <IGUIScrollBar.h>
#include <IGUISkin.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>
#include <sstream>

#include "chart/ExtendedChart.h"
#include "chart/IChartElement.h"
#include "chart/IChartElementRenderer.h"
#include "common/IniFile.h"
#include "common/flightMath.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "gui/LoadSaveSettingsDialog.h"
#include "gui/Skin.h"
#include "menu/SavedFPLCbk.h"
#include "menu/ShortcutManager.h"
#include "online/VantoraAppTracker.h"
#include "online/SyncManager.h"
#include "panels/PanelManager.h"
#include "fusion/ISensor.h"
#include "sensors/SensorManager.h"

using irr::core::rect;

bool runResizeGuarded(Context* context, const std::function<void()>& action) {
    bool resized = false;
    // The callback writes to a local variable, so it has to be removed before this function
    // returns.
    const int id = context->addResizeCallback([&resized] { resized = true; });
    action();
    context->removeResizeCallback(id);
    return resized;
}

void renderAllStuffForMsgs(Context* context) {
    irr::video::IVideoDriver* driver = context->device->getVideoDriver();
    const irr::video::SColor background =
        context->skin != nullptr ? context->skin->getBackgroundColor() : irr::video::SColor(255, 0, 0, 0);
    driver->beginScene(true, true, background);
    context->panelManager->Render();
    context->device->getGUIEnvironment()->drawAll();
    const irr::core::dimension2d<irr::u32> size = driver->getScreenSize();
    // Black at alpha 192 of 255 dims the panels and the GUI drawn so far to about a quarter of
    // their brightness. What the panel manager draws after this stays at full brightness.
    driver->draw2DRectangle(irr::video::SColor(0xC0000000),
                            rect<irr::s32>(0, 0, static_cast<int>(size.Width), static_cast<int>(size.Height)));
    context->panelManager->RenderAfterGUI();
    driver->endScene();
}

// Searches the whole subtree, but skips hidden branches: a modal screen below an invisible parent
// does not count.
bool isThereAModalScreen(irr::gui::IGUIElement* element) {
    if (element == nullptr || !element->isVisible()) return false;
    if (element->getType() == irr::gui::EGUIET_MODAL_SCREEN) return true;
    for (irr::gui::IGUIElement* child : element->getChildren())
        if (isThereAModalScreen(child)) return true;
    return false;
}

void bringToFront(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* element) {
    // Does nothing while a modal screen is showing, since raising another element could cover the
    // dialog that holds the input.
    irr::gui::IGUIElement* root = environment->getRootGUIElement();
    if (root->isVisible()) {
        for (irr::gui::IGUIElement* child : root->getChildren())
            if (isThereAModalScreen(child)) return;
    }
    // Raising the element alone would only reorder it among its siblings, so each ancestor below
    // the root is raised within its own parent too.
    for (irr::gui::IGUIElement* e = element; e != nullptr && e != root; e = e->getParent())
        if (e->getParent() != nullptr) e->getParent()->bringToFront(e);
}

namespace {
// The bar's ten buttons: text, coloured style, plain style, key, landscape x-range in tenths,
// portrait row (0 top) and x-range in fifths. Listed in the order they are created.
struct BarButton {
    const wchar_t* text;
    const char* coloured;
    const char* plain;
    irr::EKEY_CODE key;
    int tenth;
    int row;
    int fifth;
};
}  // namespace

Menu::Menu(Context* ctx, bool coloured)
    : context(ctx),
      device(ctx->device),
      driver(ctx->device->getVideoDriver()),
      guiEnvironment(ctx->device->getGUIEnvironment()),
      colouredButtons(coloured) {
    const irr::core::dimension2d<irr::u32> size = driver->getScreenSize();
    screenWidth = static_cast<int>(size.Width);
    screenHeight = static_cast<int>(size.Height);
    backgroundColor = context->skin != nullptr ? context->skin->getColor("bg") : irr::video::SColor(255, 0, 0, 0);
    const int W = screenWidth;
    const int H = screenHeight;
    const int h = context->recommendedButtonHeight;
    // The side windows' width grows with the square root of the screen area, so it is the same in
    // both orientations. For 800 x 480: 0.37947 * 619.7 gives 235.
    const int P = static_cast<int>(std::lround(0.37947 * std::sqrt(static_cast<double>(W) * H)));
    const bool portrait = context->portrait;

    // In portrait the bar has a second row at the top edge, so the free area lies between two rows
    // of height h; in landscape it reaches up to 0.
    barTop = H - h;
    topBarBottom = portrait ? h : 0;
    const int freeHeight = portrait ? barTop - h : barTop;
    // The main window is half as wide as it is high. With 800 x 480 and h = 48, barTop and m are
    // 432 and the window spans 584 to 800 across and 0 to 432 down.
    const int m = std::min(W, freeHeight);
    mainWindowRect = rect<int>(W - m / 2, barTop - m, W, barTop);
    forwardersRect = rect<int>(W - P - 20, topBarBottom, W - 1, barTop - 1);

    // Created in this order: menu, Calib., next page, previous page, Radio, flight plan, Proc. >,
    // Refresh, < Proc., new procedure.
    auto place = [&](int tenth, int row, int fifth) {
        // Both edges come from the same formula, so a button's right edge is its neighbour's left
        // edge even after rounding down. On a width of 800, tenth 9 spans 720 to 800; in portrait
        // on 480, fifth 4 spans 384 to 480.
        if (portrait) {
            const int y1 = row == 0 ? 0 : barTop;
            const int y2 = row == 0 ? h : H;
            return rect<int>(static_cast<int>(W * fifth / 5.0), y1, static_cast<int>(W * (fifth + 1) / 5.0), y2);
        }
        return rect<int>(static_cast<int>(W * tenth / 10.0), barTop, static_cast<int>(W * (tenth + 1) / 10.0), H);
    };
    menuButton = addBarButton(place(9, 1, 4), L"", "menuRow", "menuStdRow", irr::KEY_F10);
    calibButton = addBarButton(place(8, 1, 3), L"Calib.", "greenRow", "stdRow", irr::KEY_F9);
    // Needs calibButton, so it follows directly on its creation; a sensor with its own calibration
    // label thus shows it from the start.
    OnSensorChanged();
    nextPageButton = addBarButton(place(7, 1, 2), L"", "yellowRow", "stdRow", irr::KEY_F8);
    previousPageButton = addBarButton(place(6, 1, 1), L"", "yellowRow", "stdRow", irr::KEY_F7);
    radioButton = addBarButton(place(5, 1, 0), L"Radio", "greyRow", "stdRow", irr::KEY_F6);
    {
        irr::gui::IGUIFont* font = guiEnvironment->getSkin()->getFont();
        // The long caption may take 90 % of the button: on a landscape width of 800 a button is 80
        // wide, which allows 72 pixels. Without a font the long text is used.
        const int limit = static_cast<int>(std::lround(0.9 * (portrait ? 0.2 : 0.1) * W));
        const bool fits = font == nullptr || static_cast<int>(font->getDimension(L"FlightPlan").Width) <= limit;
        flightPlanButton =
            addBarButton(place(4, 0, 4), fits ? L"FlightPlan" : L"FPL", "cyanRow", "stdRow", irr::KEY_F5);
    }
    nextProcButton = addBarButton(place(3, 0, 3), L"Proc. >", "blueRow", "stdRow", irr::KEY_F4);
    refreshButton = addBarButton(place(2, 0, 2), L"Refresh", "orangeRow", "stdRow", irr::KEY_F3);
    previousProcButton = addBarButton(place(1, 0, 1), L"< Proc.", "blueRow", "stdRow", irr::KEY_F2);
    newProcButton = addBarButton(place(0, 0, 0), L"", "procRow", "procStdRow", irr::KEY_F1);

    // Page previews: three quarters of their buttons, shrunk to 85 %, in the screen's shape.
    auto preview = [&](const rect<int>& button, bool leftPart) {
        const int x1 = button.UpperLeftCorner.X;
        const int x2 = button.LowerRightCorner.X;
        // The quarter left over at the button's outer side is where renderInMenuPreview puts the
        // arrow. A next-page button from 560 to 640 gives the part 560 to 620 with its centre at
        // 590; half of 85 % of 60 is cut to 25, so the area runs from 565 to 615 before it is
        // fitted to the screen's shape.
        rect<int> area = leftPart ? rect<int>(x1, button.UpperLeftCorner.Y, static_cast<int>(0.25 * x1 + 0.75 * x2),
                                              button.LowerRightCorner.Y)
                                  : rect<int>(static_cast<int>(0.75 * x1 + 0.25 * x2), button.UpperLeftCorner.Y, x2,
                                              button.LowerRightCorner.Y);
        const irr::core::vector2d<int> c = area.getCenter();
        const int hw = static_cast<int>(area.getWidth() * 0.85 / 2);
        const int hh = static_cast<int>(area.getHeight() * 0.85 / 2);
        area = rect<int>(c.X - hw, c.Y - hh, c.X + hw, c.Y + hh);
        return makeXic(area, static_cast<float>(W) / static_cast<float>(H));
    };
    // Measured from the finished buttons, so both page buttons must exist by now.
    nextPreviewRect = preview(nextPageButton->getAbsolutePosition(), true);
    previousPreviewRect = preview(previousPageButton->getAbsolutePosition(), false);

    buildRadiosWindow();
    buildQnhWindow();
    buildMainWindow();
    playbackRect = rect<int>(W - P - 20, barTop - 3 * h - 30, W, barTop);
    buildPlaybackWindow(h, P);
    buildForwardersWindow(h, P);
    flightPlanRect = rect<int>(0, topBarBottom, P + 20, barTop - 1);
    buildFlightPlanWindow(h, P);
    chartElementsRect = forwardersRect;
    buildChartElementsWindow(h, P);

    syncWindow = new SyncManager(context);
    syncWindow->setVisible(false);
    // The creation reference is the menu's.
    kept.push_back(syncWindow);
    savedPlansCallback = new SavedFPLCbk(this);
}

Menu::~Menu() {
    irr::gui::IGUIButton* bar[] = {menuButton,       calibButton,    nextPageButton, previousPageButton, radioButton,
                                   flightPlanButton, nextProcButton, refreshButton,  previousProcButton, newProcButton};
    if (context->shortcutManager != nullptr) {
        // The shortcut manager was given these button pointers, so they are taken back while the
        // buttons still exist. That includes the setup button, which belongs to mainGUI and goes
        // with it further down.
        for (irr::gui::IGUIButton* button : bar) context->shortcutManager->removeShortcuts(button);
        if (setupButton != nullptr) context->shortcutManager->removeShortcuts(setupButton);
    }
    // The flag is cleared while setupList can still tell that the list was open; releaseList sets
    // the pointer to null.
    if (context->panelManager != nullptr && setupList != nullptr) context->panelManager->menuListOpen = false;
    releaseList(setupList);
    releaseList(helpList);
    releaseList(airspaceList);
    // The screens first: they remove their elements from the windows.
    delete mainGUI;
    delete qnhGUI;
    delete radiosGUI;
    // An open saved-plans dialog would answer a deleted callback: it goes with the menu.
    if (savedPlansDialog != nullptr) savedPlansDialog->remove();
    delete savedPlansCallback;
    // So would an open route browser (its callback calls this menu).
    if (routeBrowser != nullptr) routeBrowser->remove();
    // The menu holds a reference to each of its top-level elements, so that they outlive a GUI
    // cleared under the menu; each is taken out of the GUI and let go.
    for (irr::gui::IGUIElement* element : kept) {
        element->remove();
        element->drop();
    }
}

// Takes a reference of the menu's own, matched by the drop in the destructor. An element must not
// be added twice, or it would be removed twice there.
void Menu::keep(irr::gui::IGUIElement* element) {
    if (element == nullptr) return;
    element->grab();
    kept.push_back(element);
}

// Pairs with releaseList, which drops this reference; a list passed there without having been held
// would lose one it does not own.
void Menu::holdList(irr::gui::IGUIElement* list) {
    if (list != nullptr) list->grab();
}

// Takes the pointer by reference in order to clear it, so a second call does nothing. The held
// reference keeps the list alive through remove, even when the GUI has already let go of it.
void Menu::releaseList(irr::gui::IGUIElement*& list) {
    if (list == nullptr) return;
    list->remove();
    list->drop();
    list = nullptr;
}

int Menu::styleId(const char* name) const {
    return context->skin != nullptr ? context->skin->getButtonStyle(name) : -1;
}

irr::gui::IGUIButton* Menu::addBarButton(const rect<int>& r, const wchar_t* text, const char* colouredStyle,
                                         const char* plainStyle, int key) {
    // The element ID carries the skin's style number, so it says how the button looks and does not
    // identify it; buttons sharing a style share an ID.
    irr::gui::IGUIButton* button =
        guiEnvironment->addButton(r, nullptr, styleId(colouredButtons ? colouredStyle : plainStyle), text);
    keep(button);
    if (context->shortcutManager != nullptr)
        context->shortcutManager->addShortcut({static_cast<irr::EKEY_CODE>(key)}, button, false, false, false);
    return button;
}

irr::gui::IGUIWindow* Menu::addPlainWindow(const rect<int>& r) {
    irr::gui::IGUIWindow* window = guiEnvironment->addWindow(r, false, L"", nullptr, -1);
    keep(window);
    // The close button is only hidden, not removed, so the window has no visible control of its
    // own for closing it.
    window->getCloseButton()->setVisible(false);
    window->setDrawTitlebar(false);
    window->setDraggable(false);
    return window;
}

void Menu::buildMainWindow() {
    mainWindow = addPlainWindow(mainWindowRect);
    IniFile definition;
    readIniWithAssetSupport(device->getFileSystem(), context->getPath("media/GUI/newMenu.gui"), definition);
    const int w = mainWindowRect.getWidth();
    const int h = mainWindowRect.getHeight();
    mainGUI = new GUI(guiEnvironment, &definition, rect<int>(10, 10, w - 20, h - 20), mainWindow, false);
    auto button = [&](const char* id, const char* style) {
        auto* b = static_cast<irr::gui::IGUIButton*>(mainGUI->getElement(id));
        // An id without an element in the definition leaves the member null, so users of these
        // buttons have to test for null, as the shortcut code below does.
        if (b != nullptr) b->setID(styleId(style));
        return b;
    };
    setupButton = button("bsetup", "gearNormal");
    changeButton = button("bchange", "sensorsNormal");
    qnhButton = button("bqnh", "altimeterNormal");
    weatherButton = button("bweather", "weatherNormal");
    updateChartButton = button("bupdatechart", "downloadChartNormal");
    syncButton = button("bsync", "syncNormal");
    logbookButton = button("blogbook", "logbookNormal");
    manualButton = button("bmanual", "helpNormal");
    if (setupButton != nullptr && context->shortcutManager != nullptr)
        context->shortcutManager->addShortcut({irr::KEY_ESCAPE}, setupButton, false, false, true);
    // Listed here, the window is closed by hideMenuWindows and counted by
    // anyOutsideCloseWindowVisible.
    outsideCloseWindows.push_back(mainWindow);
    mainWindow->setVisible(false);
}

void Menu::render(rect<int> /*r*/) {
    if (qnhWindow != nullptr && qnhWindow->isVisible()) updateResultingAltimeterSetting();

    IChart* chart = context->panelManager != nullptr ? context->panelManager->getChart() : nullptr;
    const bool hasElements = chart != nullptr && chart->getCustomElementCount() > 0;
    cheEditButton->setVisible(hasElements);
    cheRemoveButton->setVisible(hasElements);
    // Irrlicht's list box gives -1 when nothing is selected, so the remove button shows only with
    // a selection.
    fwdRemoveButton->setVisible(fwdActiveList->getSelected() >= 0);

    SensorManager* sensors = context->sensorManager;
    ISeekableSensor* seekable = sensors != nullptr ? sensors->getPrimarySeekableSensor() : nullptr;
    if (seekable != nullptr) {
        // Maps the play position to the scale of the scroll bar and the edit box: 0 gives 1, 0.5
        // gives 501 and 1 gives 1000.
        const int position = static_cast<int>(std::lround(seekable->getPlayPosition() * 999.0 + 1.0));
        // A position being typed is left alone until Return or leaving the box applies it.
        if (guiEnvironment->getFocus() != positionEdit) positionEdit->setText(std::to_wstring(position).c_str());
        positionScrollBar->setPos(position);
        loopCheckBox->setChecked(sensors->getPlaybackLoop());
        const bool ended = seekable->hasEnded();
        playbackTitle->setText(ended ? L"Recording ended." : L"Playback Options:");
        // The button names what pressing it would do, so a recording that has ended offers "Play"
        // even if the state still says playing.
        pauseButton->setText(ended || sensors->getPlaybackState() != SensorManager::PLAYBACK_PLAYING ? L"Play"
                                                                                                    : L"Pause");
    }
}

irr::core::rect<int> Menu::getFrameRateArea() const {
    // An empty rectangle tells the caller there is no room for the frame rate.
    if (!barVisible || menuButton == nullptr || !menuButton->isVisible()) return {};
    const rect<int> button = menuButton->getAbsolutePosition();
    // The button's picture is a centred square of about half its height; a little more is kept
    // free around it.
    const int picture = static_cast<int>(0.6 * button.getHeight());
    // For a button from 720 to 800 and 48 high, the picture counts as 28 wide, so the area starts
    // at 760 + 14 + 2 = 776 and ends at 798. A strip under 8 pixels wide is given up.
    const int left = button.getCenter().X + picture / 2 + 2;
    if (button.LowerRightCorner.X - 2 - left < 8) return {};
    const rect<int> area(left, button.UpperLeftCorner.Y + 2, button.LowerRightCorner.X - 2,
                         button.LowerRightCorner.Y - 2);
    // Under a window (a settings form over the whole screen) the place is not free: as with the
    // page previews, nothing is drawn there then.
    if (checkGUIOverlap(guiEnvironment->getRootGUIElement(), area)) return {};
    return area;
}

void Menu::renderInMenuPreview() {
    if (!barVisible || context->panelManager == nullptr) return;
    irr::gui::IGUIElement* root = guiEnvironment->getRootGUIElement();
    irr::gui::IGUIFont* font = guiEnvironment->getSkin()->getFont();
    auto drawOne = [&](irr::gui::IGUIButton* button, const rect<int>& area, int offset, const wchar_t* arrow) {
        // The preview is painted straight onto the screen, so it would show through on top of a
        // window lying over the button.
        if (checkGUIOverlap(root, area)) return;
        context->panelManager->renderPagePreview(area, offset);
        if (font == nullptr) return;
        const rect<int> b = button->getAbsolutePosition();
        // The strip between the preview and the button's outer edge: on the right for the next
        // page, on the left for the previous one. The arrow is clipped to the button, however
        // narrow the strip is.
        const rect<int> textArea = offset > 0 ? rect<int>(area.LowerRightCorner.X, area.UpperLeftCorner.Y,
                                                          b.LowerRightCorner.X, area.LowerRightCorner.Y)
                                              : rect<int>(b.UpperLeftCorner.X, area.UpperLeftCorner.Y,
                                                          area.UpperLeftCorner.X, area.LowerRightCorner.Y);
        font->draw(arrow, textArea, irr::video::SColor(255, 255, 255, 255), true, true, &b);
    };
    drawOne(nextPageButton, nextPreviewRect, +1, L">");
    drawOne(previousPageButton, previousPreviewRect, -1, L"<");
}

void Menu::renderAfterGUI() {
    if (chartElementsWindow == nullptr || !chartElementsWindow->isVisible() || context->panelManager == nullptr) return;
    IChart* chart = context->panelManager->getChart();
    if (chart == nullptr || chart->getCustomElementCount() <= 0) return;
    // The bar's position is negated to get the element index: position -2 shows element 2.
    IChartElement* element = chart->getChartElement(-cheIndexBar->getPos());
    if (element == nullptr) return;
    const int type = element->getType();
    // The type is used as an index into the renderer table, so it is checked against the table's
    // size first.
    if (type < 0 || type >= Context::chartElementTypeCount) return;
    IChartElementRenderer* renderer = context->getChartElementRenderer()[type];
    if (renderer == nullptr) return;
    rect<int> target = cheSketchRect;
    // cheSketchRect is relative to the window; adding the window's corner gives the screen
    // coordinates the renderer draws at.
    target += chartElementsWindow->getAbsolutePosition().UpperLeftCorner;
    renderer->renderSketch(element, target);
}

void Menu::OnSensorChanged() {
    if (calibButton == nullptr || context->sensorManager == nullptr) return;
    ISensor* sensor = context->sensorManager->getDefaultSensor(ISensorData::ATTITUDE);
    // With no attitude sensor the button keeps the label it has; with a sensor that has no label
    // of its own it goes back to "Calib.".
    if (sensor == nullptr) return;
    const wchar_t* label = sensor->getCalibLabelOverride();
    calibButton->setText(label != nullptr ? label : L"Calib.");
}

void Menu::OnProcedureChanged() {
    // The guidance update of the totals can move on to the next procedure, which tells of that
    // change from inside this one: the list built after it shows it.
    if (fplList == nullptr || !isTrulyVisible(fplList) || followingPlanChange) return;
    // While this is set, a nested call returns at the test above. It has to stay set through both
    // updates and be cleared afterwards, or later changes would no longer reach the list.
    followingPlanChange = true;
    updateProcInfos();
    updateProcedureListBox();
    followingPlanChange = false;
}

void Menu::setVisible(bool visible) {
    // Remembered apart from the buttons because getFrameRateArea and renderInMenuPreview depend on
    // it: a hidden bar has no previews and no frame rate area.
    barVisible = visible;
    irr::gui::IGUIButton* bar[] = {menuButton,       calibButton,    nextPageButton, previousPageButton, radioButton,
                                   flightPlanButton, nextProcButton, refreshButton,  previousProcButton, newProcButton};
    for (irr::gui::IGUIButton* button : bar) button->setVisible(visible);
}

// Leaves barVisible alone, so a disabled bar still shows its page previews.
void Menu::setEnabled(bool enabled) {
    irr::gui::IGUIButton* bar[] = {menuButton,       calibButton,    nextPageButton, previousPageButton, radioButton,
                                   flightPlanButton, nextProcButton, refreshButton,  previousProcButton, newProcButton};
    for (irr::gui::IGUIButton* button : bar) button->setEnabled(enabled);
}

void Menu::hideMenuWindows() {
    // Asked before the loop, which may hide the radios window and so lose the answer; updateRadios
    // then runs with the windows already hidden.
    const bool radiosShown = radiosWindow != nullptr && radiosWindow->isVisible();
    for (irr::gui::IGUIElement* window : outsideCloseWindows) window->setVisible(false);
    if (radiosShown) updateRadios();
    playbackWindow->setVisible(false);
    if (context->panelManager != nullptr) context->panelManager->clearNonMessageYArea();
}

void Menu::hideGUIWindowsExcept(irr::gui::IGUIElement* window, const rect<int>& r) {
    // This may hide the requested window too, so it is shown again only afterwards. Raising it
    // comes last and has no effect while a modal screen is showing.
    hideMenuWindows();
    window->setVisible(true);
    window->setRelativePosition(r);
    bringToFront(guiEnvironment, window);
}

void Menu::showPlaybackGUI() {
    // Each call switches between shown and hidden, and puts the window back in its standard place
    // either way.
    playbackWindow->setRelativePosition(playbackRect);
    playbackWindow->setVisible(!playbackWindow->isVisible());
}

// Together with getPanelBottom this bounds the area between the bar rows: on a 480 x 800 portrait
// screen with a button height of 48 it runs from 48 to 752, in landscape it starts at 0.
int Menu::getPanelTop() const {
    return context->portrait ? context->recommendedButtonHeight : 0;
}

int Menu::getPanelBottom() const {
    return static_cast<int>(context->screenSize.Height) - context->recommendedButtonHeight;
}

// Without a tracker the use simply goes uncounted.
void Menu::count(unsigned field) {
    if (context->appTracker != nullptr) context->appTracker->incrementField(field, false);
}

// Looks at the registered windows alone and stops at the first one showing; an empty list gives
// false.
bool Menu::anyOutsideCloseWindowVisible() const {
    for (irr::gui::IGUIElement* window : outsideCloseWindows)
        if (window->isVisible()) return true;
    return false;
}
