/*
 * Holds the loaded panels with their menu, overlays and manual window, and draws them frame by
 * frame. Render updates the terrain, queues the panels of the current page, draws each from its
 * kept picture or afresh, and then runs the passes on top; RenderAfterGUI adds the overlays and
 * messages. panels, panelRects and panelSections run in parallel by position, while panelIndex and
 * panelPage look a panel up by its address, so they must be filled and cleared together. A screen
 * change saves the panels' state, unloads them, rebuilds the screen-dependent parts and loads the
 * layout again. Notifications go to the panels in list order.
 */
#include "panels/PanelManager.h"

#include <IAnimatedMesh.h>
#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUISkin.h>
#include <IGUIWindow.h>
#include <IMesh.h>
#include <IMeshBuffer.h>
#include <IMeshCache.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "panels/AttitudeIndicator.h"
#include "gui/CHyperTextElement.h"
#include "panels/Compass.h"
#include "core/Context.h"
#include "core/ProgramEntry.h"
#include "panels/DetailsPanel.h"
#include "chart/ExtendedChart.h"
#include "weather/FISDataManager.h"
#include "gui/GUIUtils.h"
#include "panels/IPanelFactory.h"
#include "panels/PanelSettingsConfigurator.h"
#include "core/ISearchBoxHandler.h"
#include "sensors/SensorManager.h"
#include "panels/StdProgressCallback.h"
#include "gui/Skin.h"
#include "core/ITerrainSource.h"
#include "common/IniFile.h"
#include "common/timing.h"

namespace {
// A static inside a function is built on first use, so a renderer can be registered from another
// file's static initialiser, whatever order the files are initialised in.
PanelManager::WeatherRendererFactory& registeredWeatherRendererFactory() {
    static PanelManager::WeatherRendererFactory factory;
    return factory;
}

// A panel asking for one more pass on top every frame must not freeze the display: after this
// many passes the frame goes on.
constexpr int maxOnTopPasses = 64;
}  // namespace

PanelManager::PanelManager(Context* context) : context(context) {
    device = context->device;
    fisDataManager = new FISDataManager(context);
    standardLoadingCallback = new StdProgressCallback(context);
    searchBoxHandler = context->createSearchBoxHandler();
    terrainDetailLevel = 0;
    guiEnvironment = device->getGUIEnvironment();
    videoDriver = device->getVideoDriver();
    renderTargets.setDriver(videoDriver);
    pictures.setDriver(videoDriver);
    // Needs guiEnvironment and videoDriver from above: it reads the screen size and builds the
    // manual window.
    initScreenRelated();
    // With no factory registered, weatherRenderer stays unset.
    if (const WeatherRendererFactory& make = registeredWeatherRendererFactory())
        weatherRenderer = make(context, fisDataManager);
    lastBandReset = 0.0;
    // Render targets come out upside down only on the OpenGL ES 2 driver, which this engine
    // build does not have.
    mirrorRTTs = false;
}

PanelManager::~PanelManager() {
    // Nobody below reaches a manager that is going.
    if (context != nullptr && context->screen == this) context->screen = nullptr;
    // Panels go before the factories, because a panel may hold a pointer to the factory that made
    // it, as the empty pane does.
    unload(true);
    removeManualWindow();
    for (IPanelFactory* factory : panelFactories) delete factory;
    panelFactories.clear();
    delete searchBoxHandler;
    delete standardLoadingCallback;
    // The renderer was given fisDataManager when it was made, so it goes first.
    weatherRenderer.reset();
    delete fisDataManager;
}

// The constructor reads this once, so a factory has to be registered before the manager is
// created; a later one does not change an existing manager.
void PanelManager::setWeatherRendererFactory(WeatherRendererFactory factory) {
    registeredWeatherRendererFactory() = std::move(factory);
}

void PanelManager::updateSensors() {
    if (context != nullptr && context->sensorManager != nullptr) context->sensorManager->Update();
}

// The manager takes ownership and deletes the factory in its destructor. The position in this list
// is the FactoryIndex of stored layouts, so inserting a factory ahead of others would make
// existing layouts name a different kind.
void PanelManager::addPanelFactory(IPanelFactory* factory) {
    panelFactories.push_back(factory);
}

void PanelManager::removeManualWindow() {
    if (manualWindow == nullptr) return;
    manualWindow->remove();  // takes the hypertext view and the button with it
    // Gives back the reference grabbed in initScreenRelated; remove has released the GUI
    // environment's own. The text and the button were children of the window, so their pointers
    // are cleared along with it.
    manualWindow->drop();
    manualWindow = nullptr;
    manualText = nullptr;
    manualOkButton = nullptr;
}

void PanelManager::runDevice() {
    if (device != nullptr) device->run();
}

// Without a menu one button height stays free at the bottom, and in portrait another at the top:
// on a screen 1000 high with buttons of 80, portrait panels get the rows 80 to 920.
int PanelManager::panelAreaTop() const {
    if (menu != nullptr) return menu->getPanelTop();
    return context->portrait ? context->recommendedButtonHeight : 0;
}

int PanelManager::panelAreaBottom() const {
    if (menu != nullptr) return menu->getPanelBottom();
    return screenHeight - context->recommendedButtonHeight;
}

// Runs at construction and again after a screen change. The previous manual window must have been
// removed by then, since its pointer is simply overwritten here.
void PanelManager::initScreenRelated() {
    const irr::core::dimension2du size = videoDriver->getScreenSize();
    screenWidth = static_cast<int>(size.Width);
    screenHeight = static_cast<int>(size.Height);
    const int W = screenWidth;
    const int H = screenHeight;
    const int BH = context->recommendedButtonHeight;
    const int BW = context->recommendedButtonWidth;
    // Even a full-screen panel leaves one button height free at the bottom.
    fullScreenRect = irr::core::rect<int>(0, 0, W, H - BH);
    clearNonMessageYArea();
    manualWindowRect = irr::core::rect<int>(0, 0, W - 1, H - 1);

    manualWindow = guiEnvironment->addWindow(manualWindowRect, false, L"", nullptr, -1);
    // Our own reference: whoever clears the GUI environment must not leave us a dangling window.
    manualWindow->grab();
    manualWindow->setDrawTitlebar(false);
    manualOkButton = guiEnvironment->addButton(
        irr::core::rect<int>(W / 2 - BW / 2, H - 10 - BH, W / 2 + BW / 2, H - 10), manualWindow, -1, L"Ok");
    manualText =
        new CHyperTextElement(device, irr::core::rect<int>(10, 10, W - 10, H - 20 - BH), "index.hti",
                              static_cast<int>(0.3 * W), BH, context->getPath("media/doc").c_str(), manualWindow, nullptr, -1);
    manualText->drop();  // the window holds it
    if (manualWindow->getCloseButton() != nullptr) manualWindow->getCloseButton()->setVisible(false);
    manualWindow->setVisible(false);

    lastMousePos.set(-1, -1);
    pointerOverGUI = false;
    savedBackButton = nullptr;
    acceptMessages = true;
    fullScreenPanel = nullptr;
    attitudeOverlayOn = false;
    compassOverlayOn = false;
    hasInterestingPoint = false;
    overlaysInCorner = false;
    overlayTapArmed = false;
    messagesDisabled = false;
    messagesHidden = false;
    menuListOpen = false;
    messageTapArmed = false;

    // In the corner both overlays are squares of 1.75 button heights, side by side along the
    // bottom edge. With BH = 80, Q is 140, and on a screen 1000 wide the compass takes x 720 to
    // 860 and the attitude indicator 860 to 1000.
    const int Q = static_cast<int>(1.75 * BH);
    // Holds until setAttitudeIndicatorOverlay is given a rectangle.
    attitudeOverlayRect = irr::core::rect<int>(0, 0, 100, 100);
    // Over the manual the overlays sit at the top right, each a sixth of the width: with W = 1200
    // the attitude indicator spans x 985 to 1185 and the compass 785 to 985.
    attitudeOverlayManualRect = irr::core::rect<int>(W - W / 6 - 15, BH + 15, W - 15, BH + W / 6 + 15);
    compassOverlayManualRect = irr::core::rect<int>(W - W / 3 - 15, BH + 15, W - W / 6 - 15, BH + W / 6 + 15);
    attitudeOverlayCornerRect = irr::core::rect<int>(W - Q, H - Q, W, H);
    compassOverlayCornerRect = irr::core::rect<int>(W - 2 * Q, H - Q, W - Q, H);
}

// Pointers are set to null and lists emptied as their contents are deleted, so a further call,
// such as the destructor's, finds nothing to free twice.
void PanelManager::unload(bool withChart) {
    fullScreenPanel = nullptr;
    // Kept pictures belong to panels by address, so they go before the panels do.
    pictures.clear();
    delete detailsPanel;
    detailsPanel = nullptr;
    runDevice();

    for (IPanel* panel : panels) delete panel;
    panels.clear();
    panelPage.clear();
    delete menu;
    menu = nullptr;
    currentPage = 0;
    panelRects.clear();
    overlappingRects.clear();
    panelIndex.clear();
    panelSections.clear();
    runDevice();

    // A screen change passes false and keeps the chart, so it need not be loaded again. It is
    // deleted after the panels, which may still use it while they are being destroyed.
    if (withChart) {
        delete chart;
        chart = nullptr;
    }

    delete attitudeOverlay;
    attitudeOverlay = nullptr;
    delete compassOverlay;
    compassOverlay = nullptr;
    runDevice();
}

void PanelManager::OnScreenChanged(IniFile* ini) {
    context->grabResizeLock();
    // unload sets currentPage back to 0, so the page is remembered first.
    const int page = currentPage;
    IniFile runTimeState;
    // The state is collected in memory while the panels still exist. It is filed by section name
    // because the panels are about to be deleted and new objects will stand in their place.
    for (std::size_t i = 0; i < panels.size(); ++i) panels[i]->keepRunTimeState(&runTimeState, panelSections[i]);
    if (layoutLoaded) unload(false);
    fisDataManager->OnScreenChanged();
    // Has to come before initScreenRelated, which makes a new window for the new screen size.
    removeManualWindow();
    pictures.clear();
    initScreenRelated();
    // unload leaves layoutLoaded alone, so this test gives the same answer as the one before it.
    // Without a layout just the font settings are read again.
    if (layoutLoaded) {
        loadPanelSettingsFromIni(ini, nullptr, false, true);
        for (std::size_t i = 0; i < panels.size(); ++i)
            panels[i]->restoreRunTimeState(&runTimeState, panelSections[i]);
    } else {
        loadFontSettingsFromIni(ini);
    }
    // The reloaded layout may have fewer pages than before; then the page chosen by the load
    // stays.
    if (page >= 0 && page < pageCount) currentPage = page;
    context->dropResizeLock();
}

void PanelManager::Render() {
    if (ITerrainSource* terrain = getTerrainManager()) terrain->Update();

    // While the manual is open neither the menu nor the panels are drawn, but the terrain and the
    // FIS data go on updating.
    if (manualWindow == nullptr || !manualWindow->isVisible()) {
        if (menu != nullptr) menu->render(irr::core::rect<int>(0, 0, screenWidth, screenHeight));

        renderQueue.clear();
        for (std::size_t i = 0; i < panels.size(); ++i) {
            IPanel* panel = panels[i];
            if (panelPage[panel] != currentPage) continue;
            // In full screen the queue holds at most that one panel, with the full-screen
            // rectangle in place of its own.
            if (fullScreenPanel != nullptr) {
                if (panel == fullScreenPanel) renderQueue.push_back(PanelQueueElement{panel, fullScreenRect});
            } else {
                renderQueue.push_back(PanelQueueElement{panel, panelRects[i]});
            }
        }

        const double now = getSecs();
        if (now - lastBandReset > 1.0) {
            clearNonMessageYArea();
            lastBandReset = now;
        }

        // A panel may come from its kept picture unless a panel drawn before it reaches into
        // its picture (the picture, drawn over the page's background, would cover what that one
        // drew there) and it does not paint all of it itself, or it draws beyond its rectangle
        // where no opaque panel after it covers that (the kept picture holds only its rectangle).
        // Where panels overlap, each draws over what the one before it left, and a later one
        // draws over the picture.
        const irr::video::SColor background = context->skin != nullptr
                                                  ? context->skin->getBackgroundColor()
                                                  : irr::video::SColor(0xFF000000);
        for (std::size_t k = 0; k < renderQueue.size(); ++k) {
            const PanelQueueElement& element = renderQueue[k];
            // The order of the tests matters: a picture is drawn only after it is known not to
            // cover another panel's work. If draw returns false, the panel renders itself afresh.
            if (pictureMayBeKept(k) && pictures.draw(element.panel, element.rect, background, context->getDrawer()))
                continue;
            element.panel->render(element.rect);
        }

        // Passes on top: a pass stops at the first panel that asks for another pass; the
        // passes end once every panel of one pass is done.
        bool anyOverriding = false;
        // Decides whether the passes run at all; with no overriding panel the loop below is
        // skipped.
        for (const PanelQueueElement& element : renderQueue)
            anyOverriding = anyOverriding || element.panel->overridesRenderOnTop();
        for (int pass = 1; anyOverriding && pass <= maxOnTopPasses; ++pass) {
            bool allDone = true;
            for (const PanelQueueElement& element : renderQueue) {
                if (!element.panel->overridesRenderOnTop()) continue;
                // A panel that returns false ends the pass, so those behind it wait: if the first
                // of two panels asks for three more passes, the second is first called in pass 4.
                if (!element.panel->renderOnTop(pass, element.rect)) {
                    allDone = false;
                    break;
                }
            }
            if (allDone) break;
        }
    }

    fisDataManager->update();

    // A page's first frames make what it shows (terrain images, textures, label lists) and free
    // what they replace; the heap keeps the freed pages unless told, and over a long flight that
    // changes pages they add up.
    if (framesUntilHeapHandBack > 0 && --framesUntilHeapHandBack == 0) handBackFreeHeapPages();
}

bool PanelManager::pictureMayBeKept(std::size_t index) const {
    const PanelQueueElement& element = renderQueue[index];
    const irr::core::rect<int>& rect = element.rect;
    const irr::core::rect<int> drawn = element.panel->pictureArea(rect);
    irr::core::rect<int> inside = drawn;
    inside.clipAgainst(rect);
    // Only the part inside the panel's own rectangle counts here, and an opaque panel repaints
    // that itself. Panels that merely share an edge do not collide, since Irrlicht compares the
    // edges strictly.
    if (!element.panel->opaquePicture(rect))
        for (std::size_t j = 0; j < index; ++j)
            if (renderQueue[j].panel != element.panel && renderQueue[j].rect.isRectCollided(inside)) return false;
    // The strips beyond the right and the bottom edge (checked for every panel in every frame:
    // no allocation).
    irr::core::rect<int> beyond[2];
    std::size_t strips = 0;
    // A panel at x 0 to 400 that draws as far as 410 leaves a strip from 400 to 410. A later
    // opaque panel starting at x 400 with the same rows covers it; without one the picture is not
    // used.
    if (drawn.LowerRightCorner.X > rect.LowerRightCorner.X)
        beyond[strips++] = irr::core::rect<int>(rect.LowerRightCorner.X, drawn.UpperLeftCorner.Y,
                                                drawn.LowerRightCorner.X, drawn.LowerRightCorner.Y);
    if (drawn.LowerRightCorner.Y > rect.LowerRightCorner.Y)
        beyond[strips++] = irr::core::rect<int>(drawn.UpperLeftCorner.X, rect.LowerRightCorner.Y,
                                                drawn.LowerRightCorner.X, drawn.LowerRightCorner.Y);
    // One later panel must cover a strip entirely; two that cover half of it each do not count.
    // Earlier panels are not asked, as they lie beneath the strip.
    for (std::size_t s = 0; s < strips; ++s) {
        const irr::core::rect<int>& strip = beyond[s];
        bool covered = false;
        for (std::size_t j = index + 1; j < renderQueue.size() && !covered; ++j) {
            const irr::core::rect<int>& later = renderQueue[j].rect;
            covered = renderQueue[j].panel->opaquePicture(later) && later.isPointInside(strip.UpperLeftCorner) &&
                      strip.LowerRightCorner.X <= later.LowerRightCorner.X &&
                      strip.LowerRightCorner.Y <= later.LowerRightCorner.Y;
        }
        if (!covered) return false;
    }
    return true;
}

void PanelManager::RenderAfterGUI() {
    if (menu != nullptr) menu->renderAfterGUI();
    const bool manualVisible = manualWindow != nullptr && manualWindow->isVisible();
    // The corner place wins over the place beside the manual, and that one over the rectangle the
    // caller set.
    if (compassOverlay != nullptr && compassOverlayOn)
        compassOverlay->render(overlaysInCorner ? compassOverlayCornerRect
                               : manualVisible  ? compassOverlayManualRect
                                                : compassOverlayRect);
    if (attitudeOverlay != nullptr && attitudeOverlayOn)
        attitudeOverlay->render(overlaysInCorner ? attitudeOverlayCornerRect
                                : manualVisible  ? attitudeOverlayManualRect
                                                 : attitudeOverlayRect);
    // Drawn last, so that a message lies over the overlays.
    renderMessage();
}

void PanelManager::nextPage() {
    showState(device, L"Please wait...");
    fullScreenPanel = nullptr;
    clearNonMessageYArea();
    // Changed before the panels are told, so that OnPageChange already runs with the new page in
    // force.
    currentPage = (currentPage + 1) % pageCount;
    for (IPanel* panel : panels) panel->OnPageChange();
    // Starts the countdown in Render anew. Leafing quickly through several pages therefore hands
    // the heap back once, after the last change, provided each change comes before the countdown
    // ends.
    framesUntilHeapHandBack = kFramesBeforeHeapHandBack;
}

void PanelManager::previousPage() {
    showState(device, L"Please wait...");
    fullScreenPanel = nullptr;
    clearNonMessageYArea();
    // pageCount is added because a remainder keeps the sign of its dividend in C++: on page 0 of
    // 3, -1 % 3 would be -1, while (0 - 1 + 3) % 3 gives 2.
    currentPage = (currentPage - 1 + pageCount) % pageCount;
    for (IPanel* panel : panels) panel->OnPageChange();
    framesUntilHeapHandBack = kFramesBeforeHeapHandBack;
}

void PanelManager::renderPagePreview(irr::core::rect<int> rect, int pageOffset) {
    // The sizes are divisors below.
    if (screenWidth <= 0 || screenHeight <= 0) return;
    // Works for any offset in either direction: from page 0 of 3 with offset -4, -4 % 3 is -1,
    // adding 3 gives 2, and the outer remainder leaves 2.
    const int page = ((currentPage + pageOffset) % pageCount + pageCount) % pageCount;
    const double w = rect.getWidth();
    const double h = rect.getHeight();
    for (std::size_t i = 0; i < panels.size(); ++i) {
        if (panelPage[panels[i]] != page) continue;
        const irr::core::rect<int>& r = panelRects[i];
        // Scales from the whole screen to the preview and then shifts: a panel edge at x 500 on a
        // screen 1000 wide, shown in a preview 200 wide that starts at x 40, lands at 0.5 * 200 +
        // 40 = 140.
        const irr::core::rect<int> mapped(
            static_cast<int>(r.UpperLeftCorner.X / static_cast<double>(screenWidth) * w + rect.UpperLeftCorner.X),
            static_cast<int>(r.UpperLeftCorner.Y / static_cast<double>(screenHeight) * h + rect.UpperLeftCorner.Y),
            static_cast<int>(r.LowerRightCorner.X / static_cast<double>(screenWidth) * w + rect.UpperLeftCorner.X),
            static_cast<int>(r.LowerRightCorner.Y / static_cast<double>(screenHeight) * h + rect.UpperLeftCorner.Y));
        panels[i]->renderPreview(mapped);
    }
}

void PanelManager::renderInMenuPreview() {
    if (menu != nullptr) menu->renderInMenuPreview();
}

// Null ends full screen. Otherwise all panels hide their controls, the chosen one included,
// because Render stops drawing the others and their controls would be left standing over it.
void PanelManager::setFullScreenPanel(IPanel* panel) {
    fullScreenPanel = panel;
    if (panel == nullptr) return;
    for (IPanel* p : panels) p->OnHideGUI();
    clearNonMessageYArea();
}

// Takes the colours from the skin in force at the time of the call, so it is repeated whenever the
// overlay is switched. Does nothing before the overlay exists.
void PanelManager::styleAttitudeOverlay() {
    irr::gui::IGUISkin* skin = guiEnvironment->getSkin();
    if (attitudeOverlay == nullptr || skin == nullptr) return;
    attitudeOverlay->setStyle(skin->getColor(irr::gui::EGDC_3D_HIGH_LIGHT), skin->getColor(irr::gui::EGDC_BUTTON_TEXT));
}

void PanelManager::styleCompassOverlay() {
    irr::gui::IGUISkin* skin = guiEnvironment->getSkin();
    if (compassOverlay == nullptr || skin == nullptr) return;
    compassOverlay->setStyle(skin->getColor(irr::gui::EGDC_3D_HIGH_LIGHT), skin->getColor(irr::gui::EGDC_BUTTON_TEXT));
}

// Overwrites both pointers without deleting what they held; unload is what frees earlier overlays.
// Both start switched off.
void PanelManager::createOverlays() {
    attitudeOverlay = new AttitudeIndicator(context);
    compassOverlay = new Compass(context);
    styleAttitudeOverlay();
    styleCompassOverlay();
    attitudeOverlayOn = false;
    compassOverlayOn = false;
}

// A null rect keeps the last rectangle, so the overlay can be switched without knowing its place.
void PanelManager::setAttitudeIndicatorOverlay(bool on, irr::core::rect<int>* rect) {
    attitudeOverlayOn = on;
    styleAttitudeOverlay();
    if (rect != nullptr) attitudeOverlayRect = *rect;
}

void PanelManager::setCompassOverlay(bool on, irr::core::rect<int>* rect) {
    compassOverlayOn = on;
    styleCompassOverlay();
    if (rect != nullptr) compassOverlayRect = *rect;
}

bool PanelManager::selectPanelSettings() {
    PanelSettingsConfigurator configurator(context);
    return configurator.selectPanelSettings();
}

// --- shared render targets ---

irr::video::ITexture* PanelManager::requestRTT(void* owner, int page, int edge) {
    return renderTargets.request(owner, page, edge);
}

void PanelManager::removeRequest(irr::video::ITexture* texture, void* owner, int page) {
    renderTargets.remove(texture, owner, page);
}

// --- notifications ---

void PanelManager::OnChartChanged() {
    for (IPanel* panel : panels) panel->OnChartChanged();
    fisDataManager->OnChartChanged();
}

// The notifications below go to the panels that override them; the defaults do nothing, so
// calling every panel in list order reaches exactly those.
void PanelManager::OnChartStyleChanged() {
    for (IPanel* panel : panels) panel->OnChartStyleChanged();
}

void PanelManager::OnProcedureChanged() {
    for (IPanel* panel : panels) panel->OnProcedureChanged();
    if (menu != nullptr) menu->OnProcedureChanged();
}

void PanelManager::OnProcedureNodesDelete() {
    for (IPanel* panel : panels) panel->OnProcedureNodesDelete();
}

IChart* PanelManager::getChartContainer() {
    return chart;
}

void PanelManager::OnProcedureMeshExchanged() {
    for (IPanel* panel : panels) panel->OnProcedureMeshExchanged();
}

void PanelManager::OnTerrainNodesDelete() {
    for (IPanel* panel : panels) panel->OnTerrainNodesDelete();
}

void PanelManager::OnTerrainMeshExchanged() {
    for (IPanel* panel : panels) panel->OnTerrainMeshExchanged();
}

void PanelManager::OnWideTerrainNodesDelete() {
    for (IPanel* panel : panels) panel->OnWideTerrainNodesDelete();
}

void PanelManager::OnWideTerrainMeshExchanged() {
    for (IPanel* panel : panels) panel->OnWideTerrainMeshExchanged();
}

void PanelManager::OnFISDataChanged(bool flag) {
    for (IPanel* panel : panels) panel->OnFISDataChanged(flag);
}

void PanelManager::applyOptimizedSettings(IPanel::OptimizedSettings settings) {
    for (IPanel* panel : panels) panel->applyOptimizedSettings(settings);
}

void PanelManager::hideAllPanelGUI() {
    for (IPanel* panel : panels) panel->OnHideGUI();
}

void PanelManager::setMenuVisible(bool visible) {
    if (menu == nullptr) return;
    // Open menu windows are closed first, so that none stays behind without its menu.
    if (!visible) menu->hideMenuWindows();
    menu->setVisible(visible);
}

void PanelManager::OnSensorChanged() {
    if (menu != nullptr) menu->OnSensorChanged();
}

void PanelManager::OnMustFreeMemory() {
    if (chart != nullptr) chart->OnMustFreeMemory();
    if (manualText != nullptr) manualText->gotoFile("index.hti", nullptr);
}

// --- published values and services ---

void PanelManager::setInterestingPoint(ChartPosition* point) {
    // The position is copied, so the caller need not keep its own. Null clears just the flag; the
    // old position stays stored and counts for nothing while the flag is off.
    hasInterestingPoint = point != nullptr;
    if (point != nullptr) interestingPoint = *point;
}

bool PanelManager::isIrrelevantAirspace(const std::string& name) const {
    return irrelevantAirspaces.count(name) != 0;
}

// Looks the address up without following it, so a caller can ask whether a pointer it kept still
// names a loaded panel. unload empties panelIndex.
bool PanelManager::isValidPanel(IPanel* panel) const {
    return panelIndex.count(panel) != 0;
}

// Null while no chart is loaded, so callers have to test the result, as Render does.
ITerrainSource* PanelManager::getTerrainManager() {
    return chart == nullptr ? nullptr : chart->getTerrainManager();
}

int PanelManager::getPanelPage(IPanel* panel) const {
    // find is used rather than the index operator, which would add an entry for an unknown panel.
    // Such a panel gives -1, which is no page.
    const auto found = panelPage.find(panel);
    return found == panelPage.end() ? -1 : found->second;
}

std::string PanelManager::getPanelSection(IPanel* panel) const {
    const auto found = panelIndex.find(panel);
    if (found == panelIndex.end()) return std::string();
    return panelSections[static_cast<std::size_t>(found->second)];
}

// Finds the larger free part of the panel's height in column x. An unknown panel leaves top and
// bottom as the caller set them.
void PanelManager::getYOverlapFreeBoundaries(int& top, int& bottom, IPanel* panel, int x) {
    const auto index = panelIndex.find(panel);
    if (index == panelIndex.end()) return;
    const irr::core::rect<int>& own = panelRects[static_cast<std::size_t>(index->second)];
    top = own.UpperLeftCorner.Y;
    bottom = own.LowerRightCorner.Y;
    // f and g become the top and bottom of one band around all overlaps in the column; free rows
    // between two overlaps are not looked for. They start the wrong way round, so without any
    // overlap f < g fails and the full height stands.
    int f = bottom;
    int g = top;
    const auto overlaps = overlappingRects.find(panel);
    if (overlaps != overlappingRects.end()) {
        for (const irr::core::rect<int>& h : overlaps->second) {
            if (h.UpperLeftCorner.X <= x && x <= h.LowerRightCorner.X) {
                f = std::min(f, h.UpperLeftCorner.Y);
                g = std::max(g, h.LowerRightCorner.Y);
            }
        }
    }
    if (f < g) {
        // With own rows 0 to 600 and an overlap at 100 to 250, 350 rows are free below and 100
        // above, so top becomes 250. On a tie the lower part is taken.
        if (std::abs(bottom - g) >= std::abs(f - top))
            top = g;
        else
            bottom = f;
    }
}

void PanelManager::drawPanelSeperator(const irr::core::rect<int>& r, irr::video::SColor colour) {
    const irr::core::position2d<int> ul = r.UpperLeftCorner;
    const irr::core::position2d<int> lr = r.LowerRightCorner;
    // An edge gets a line only where it lies inside the panel area, so none is drawn along the
    // screen's border or against the menu bars.
    if (ul.X > 0) videoDriver->draw2DLine(ul, irr::core::position2d<int>(ul.X, lr.Y), colour);
    if (lr.X < screenWidth - 1) videoDriver->draw2DLine(irr::core::position2d<int>(lr.X, ul.Y), lr, colour);
    if (ul.Y > panelAreaTop()) videoDriver->draw2DLine(ul, irr::core::position2d<int>(lr.X, ul.Y), colour);
    if (lr.Y < panelAreaBottom()) videoDriver->draw2DLine(irr::core::position2d<int>(ul.X, lr.Y), lr, colour);
}

irr::scene::IMesh* PanelManager::getMeshHWMapped(const irr::io::path& name) {
    irr::scene::ISceneManager* scene = device->getSceneManager();
    // A mesh met before comes straight from Irrlicht's cache, and its hints are not set again.
    if (irr::scene::IAnimatedMesh* cached = scene->getMeshCache()->getMeshByName(name)) return cached->getMesh(0);
    // The scene manager's cache holds the loaded mesh, so callers must not drop the result. Null
    // is returned if the file cannot be loaded.
    irr::scene::IAnimatedMesh* loaded = scene->getMesh(name);
    if (loaded == nullptr) return nullptr;
    irr::scene::IMesh* mesh = loaded->getMesh(0);
    if (mesh == nullptr) return nullptr;
    for (irr::u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
        irr::scene::IMeshBuffer* buffer = mesh->getMeshBuffer(i);
        // Asks the driver to keep vertices and indices in hardware buffers and marks them as
        // changed so that they are uploaded. Code that alters the vertices later must call
        // setDirty again, or the old ones go on being drawn.
        buffer->setHardwareMappingHint(irr::scene::EHM_STATIC, irr::scene::EBT_VERTEX_AND_INDEX);
        buffer->setDirty(irr::scene::EBT_VERTEX_AND_INDEX);
    }
    mesh->setHardwareMappingHint(irr::scene::EHM_STATIC, irr::scene::EBT_VERTEX_AND_INDEX);
    mesh->setDirty(irr::scene::EBT_VERTEX_AND_INDEX);
    return mesh;
}
