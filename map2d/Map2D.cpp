// The map panel's construction and destruction: screen metrics, textures, its GUI (menu
// buttons, options window, element-creation window), the terrain image and the label optimiser.
#include "map2d/Map2D.h"

#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIComboBox.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <IImage.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>
#include <cstdio>

#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "chart/IChartElementFactory.h"
#include "chart/ExtendedChart.h"
#include "chart/MaterialManager.h"
#include "common/IniFile.h"
#include "common/mathUtils.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/Logger.h"
#include "fusion/Altitude_Data.h"
#include "gui/Drawer2D.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "gui/Skin.h"
#include "map2d/Map2DInternal.h"
#include "map2d/labels/ConcurrentRectangleGradientDescent.h"
#include "panels/PanelManager.h"
#include "fusion/ISensor.h"
#include "sensors/SensorManager.h"

using namespace map2d_internal;

namespace {

// The options window's elements, looked up by identifier.
const char* const kOptionIds[] = {
    "toptions",   "cnose",        "enose",       "cterrain",      "clowObstacles", "cchartElements", "cdescriptions",
    "cprivateAirports", "cheliports", "cglider", "cclosed", "csucceedingProcedures", "clowIFR", "chighIFR",
    "cairways",   "cairspaces",   "eairspaces",  "cirrelevant",   "cmarks",        "tbackground",    "cbackground",
    "boptCancel", "boptHelp",     "boptOk",      "ttraffic",      "etraffic",      "ctaxiways",      "chighways",
    "crailways",  "cwater",       "ccoastline",  "cborder",       "cpois",         "ccities",       "cpeaks",
    "ttextsize",  "btextsizeminus", "btextsizeplus", "tcurrenttextsize", "bapplyall"};

// Gives -1, Irrlicht's usual id for an element without one, when there is no skin to ask, so the
// GUI can still be built.
int buttonStyle(Context* context, const char* name) {
    return context != nullptr && context->skin != nullptr ? context->skin->getButtonStyle(name) : -1;
}

}  // namespace

// The texture stays in the driver's cache and must not be dropped by the caller. Null is an
// ordinary result here, so whoever draws with one of these textures has to test it.
irr::video::ITexture* Map2D::loadTexture(const char* file) {
    if (driver == nullptr || context == nullptr) return nullptr;
    const std::string path = context->getPath(file);
    // Asked before getTexture, so a missing file ends here and the driver never tries to open it.
    if (device != nullptr && !device->getFileSystem()->existFile(path.c_str())) return nullptr;
    return driver->getTexture(path.c_str());
}

// The initialisers run in the order the members are declared in the class, not in the order
// written here. driver and guiEnvironment read the member device, so device has to stay declared
// before them. In the body most parameters hide members of the same name, which is why those
// members are set through this->.
Map2D::Map2D(Context* context, double symbolFactor, float maxDegAreaOverScreenArea, IArea::BgType bgType,
             double aircraftSymbolFactor, bool drawNose, int noseLength, bool translucent, int translucentAlpha,
             bool useRTT, bool terrainEnable, bool lowObstacles, bool privateAirports, bool heliports, bool glider,
             bool closed, bool succeedingProcedures, bool lowIFR, bool highIFR, bool airspaces, bool irrelevant,
             bool marks, bool chartElements, bool descriptions, int airspacesBelow, bool airways, bool taxiways,
             bool highways, bool railways, bool water, bool coastlines, bool countryborders, bool pois, bool cities,
             bool peaks, float textSize, int trafficFilterAlt)
    : context(context),
      device(context != nullptr ? context->getIrrlichtDevice() : nullptr),
      driver(device != nullptr ? device->getVideoDriver() : nullptr),
      drawer(context != nullptr ? context->getDrawer() : nullptr),
      panelManager(context != nullptr ? context->panelManager : nullptr),
      guiEnvironment(device != nullptr ? device->getGUIEnvironment() : nullptr),
      renderers(context != nullptr ? context->getChartElementRenderer() : nullptr),
      maxDegAreaOverScreenArea(maxDegAreaOverScreenArea) {
    // 2. The own aircraft first.
    planeTexture = loadTexture("media/plane.png");

    // 3. Screen metrics: the whole screen, not the panel.
    if (driver != nullptr) {
        // Without a driver both edges stay 0, and so do all the sizes derived from them below.
        const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
        screenWidth = static_cast<int>(screen.Width);
        screenHeight = static_cast<int>(screen.Height);
    }
    // The geometric mean of the two edges, so sizes derived from it are the same in portrait and
    // landscape. A 1920 x 1080 screen gives 1440, hence a pick radius of 36 pixels and a tap
    // tolerance of 14.4. The cast makes the product a double, so it cannot overflow an int.
    screenSize = std::sqrt(static_cast<double>(screenWidth) * screenHeight);
    pickRadius = static_cast<float>(0.025 * screenSize);
    // With the default factor 0.1 and a screenSize of 1440 this is 113.8, cut to 113 pixels.
    const int planeEdge = static_cast<int>(0.79057 * aircraftSymbolFactor * screenSize);
    aircraftSymbolSize = irr::core::dimension2d<int>(planeEdge, planeEdge);
    trafficSymbolSize = 0.0395285 * screenSize;
    tapTolerance = 0.01 * screenSize;
    // This tolerance and the next threshold are stored squared, in square pixels, to be compared
    // with squared distances. At a screenSize of 1440 they stand for 28.8 and 144 pixels, stored
    // as 829.44 and 20736.
    longTapTolerance2 = (0.02 * screenSize) * (0.02 * screenSize);
    pinchPanThreshold2 = (0.1 * screenSize) * (0.1 * screenSize);

    // 4. Render targets need frame-buffer objects.
    this->useRTT = useRTT;
    // Only the member is switched off; the parameter of the same name keeps what was asked for, so
    // later code has to read the member.
    if (useRTT && driver != nullptr && !driver->queryFeature(irr::video::EVDF_FRAMEBUFFER_OBJECT)) {
        this->useRTT = false;
        logLine("No FBOs supported, Rendering may be slow...\n");
    }

    // 5.
    zoom = screenHeight / 83396.20525904474;
    // Whole pixels, rounded down: the default factor 0.05 gives 56 at a screenSize of 1440.
    // iconSize takes the same number, so symbols and the margin of the query box grow together.
    symbolRadius = static_cast<int>(0.79057 * symbolFactor * screenSize);
    iconSize = symbolRadius;
    this->bgType = bgType;
    this->drawNose = drawNose;
    this->noseLength = noseLength;
    this->airspacesBelow = airspacesBelow;
    this->translucent = translucent;
    this->translucentAlpha = translucentAlpha;

    // 6. Textures; a file that cannot be loaded leaves its member null.
    loadTextures();

    // 7.
    viewMode = IDLE;
    savedMode = IDLE;

    // 8. - 10. The map's own GUI.
    createMenuButtons();
    // This window and the next are laid out from the screen metrics, so they have to be created
    // after those are set; the creation window would otherwise be centred on a 0 x 0 screen.
    createOptionsWindow();
    createElementCreationWindow();

    // 11. The image the terrain thread paints the 2D terrain into.
    if (driver != nullptr) {
        // Levels 1 and 2 choose 512 and 1024 pixels per edge; any other level, or no panel
        // manager, gives 256. Each step up takes four times the memory: at 4 bytes per pixel 1024
        // x 1024 needs 4 MiB, 512 x 512 needs 1 MiB.
        const int level = panelManager != nullptr ? panelManager->getTerrainDetailLevel() : 0;
        const irr::u32 n = level == 2 ? 1024u : level == 1 ? 512u : 256u;
        // createImage hands over a reference, which the destructor drops.
        terrainImage = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(n, n));
    }

    // 12. Options.
    this->textSize = textSize;
    this->trafficFilterAlt = trafficFilterAlt;
    // Filled by position, so this list must follow the order in which MapOptions declares its
    // fields. That order differs from the constructor's: chartElements and descriptions come third
    // and fourth here. All the fields are bool, so two swapped names would still compile and
    // quietly exchange two options.
    options = MapOptions{terrainEnable, lowObstacles, chartElements, descriptions, privateAirports, heliports,
                         glider, closed, succeedingProcedures, lowIFR, highIFR, airspaces, irrelevant, marks,
                         airways, taxiways, highways, railways, water, coastlines, countryborders, pois, cities,
                         peaks};
    // Live and stored options start out equal, so nothing counts as changed before the first edit.
    savedOptions = options;
    // Room set aside to avoid early reallocations, not a limit on the number of entries.
    selectionIds.reserve(64);

    // 13. Materials, skin textures and the label optimiser.
    if (context != nullptr && context->materialManager != nullptr) {
        // Without a material manager the four numbers keep their initial -1, which stands for no
        // such material.
        materialVertexAlpha = context->materialManager->getMaterialType("VertexAlpha");
        materialTerrain2D = context->materialManager->getMaterialType("Terrain2D");
        materialTerrain2DForRasterChart = context->materialManager->getMaterialType("Terrain2DForRasterChart");
        materialVertexAndTextureColor = context->materialManager->getMaterialType("VertexAndTextureColor");
    }
    if (context != nullptr && context->skin != nullptr) {
        labelBgTexture = context->skin->getButtonTexture("labelBg");
        label3DBgTexture = context->skin->getButtonTexture("label3DBg");
        sunkenPaneTexture = context->skin->getButtonTexture("sunkenPane");
        drawingTexture = context->skin->getButtonTexture("drawing");
    }
    // The area is centred on the origin because label rectangles are relative to a reference
    // point. It reaches three screens each way: on 1920 x 1080 from -5760, -3240 to 5760, 3240. It
    // is fixed here from the screen, not from the panel's size.
    labelOptimizer = new ConcurrentRectangleGradientDescent(
        irr::core::rect<double>(-3.0 * screenWidth, -3.0 * screenHeight, 3.0 * screenWidth, 3.0 * screenHeight));
}

void Map2D::loadTextures() {
    noseTexture = loadTexture("media/nose.png");
    noseSegmentTexture = loadTexture("media/nose_segment.png");
    noseSegmentBigTexture = loadTexture("media/nose_segment_big.png");
    crossTexture = loadTexture("media/cross.png");
    crossGreenTexture = loadTexture("media/crossGreen.png");
    if (driver != nullptr) {
        // The gradient is looked up by height; mip-maps would blur its bands.
        const bool mipMaps = driver->getTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS);
        // The flag is read when a texture is created, so it has to be cleared before the load.
        driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, false);
        terrainGradientTexture = loadTexture("media/terrainGradient.png");
        // The flag belongs to the driver and affects textures loaded later anywhere in the
        // program, so the value found before is put back rather than simply true.
        driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, mipMaps);
    }
    whiteTexture = loadTexture("media/white.png");
    lineTexture = loadTexture("media/line.png");
    airspaceLineTexture = loadTexture("media/airspaceLine.png");
    oneDirTexture = loadTexture("media/onedir.png");
    courseTexture = loadTexture("media/course.png");
    entryTexture = loadTexture("media/entry.png");
    proceedingTexture = loadTexture("media/proceeding.png");
    trafficTexture = loadTexture("media/traffic.png");
    // The skin's mode is read once per call. After a change of mode the compass and lock pictures
    // stay as they are until this method runs again.
    const bool modern = context != nullptr && context->skin != nullptr && context->skin->getMode() == Skin::MODERN_DARK;
    compassBgTexture = loadTexture(modern ? "media/compass_bg_modern.png" : "media/compass_bg.png");
    compassNeedleTexture = loadTexture(modern ? "media/compass_needle_modern.png" : "media/compass_needle.png");
    compassNeedle2Texture = loadTexture(modern ? "media/compass_needle2_modern.png" : "media/compass_needle2.png");
    zoomWidgetTexture = loadTexture("media/zoomwidget.png");
    zoomWidgetPressedTexture = loadTexture("media/zoomwidgetpressed.png");
    lockClosedTexture = loadTexture(modern ? "media/lockbutton_closed_flat.png" : "media/lockbutton_closed.png");
    lockOpenTexture = loadTexture(modern ? "media/lockbutton_open_flat.png" : "media/lockbutton_open.png");
    centerButtonTexture = loadTexture("media/centerbutton.png");
    garbageTexture = loadTexture("media/garbage.png");
    procKnobTexture = loadTexture("media/procnob.png");
    dragTexture = loadTexture("media/drag.png");
    labelTexture = loadTexture("media/label.png");
    osmLandTexture = loadTexture("media/osmLand.png");
    osmWaterTexture = loadTexture("media/osmWater.png");
    osmIceTexture = loadTexture("media/osmIce.png");
}

// The buttons have no parent window, so they hang from the GUI's root element and would outlive
// the map if the destructor did not remove them. Each starts hidden in a 10 x 10 pixel rectangle
// at the origin; its real place is not set here.
void Map2D::createMenuButtons() {
    if (guiEnvironment == nullptr) return;
    const irr::core::rect<int> small(0, 0, 10, 10);
    auto add = [&](const char* style) {
        // The third argument is the element's id, which carries the skin style here.
        irr::gui::IGUIButton* button = guiEnvironment->addButton(small, nullptr, buttonStyle(context, style), L"");
        button->setVisible(false);
        return button;
    };
    menuButton = add("mapmenu");
    settingsButton = add("mapsettings");
    helpButton = add("maphelp");
    addElementButton = add("mapadd");
    menuCloseButton = add("mapclose");
    // Both styles are remembered because one button serves two purposes: runDirectButton goes by
    // the style it carries at the time. It starts out as the direct button.
    directButtonStyle = buttonStyle(context, "mapdirect");
    procedureButtonStyle = buttonStyle(context, "mapprocedure");
    directButton = add("mapdirect");
    infoButton = add("mapinfo");
}

// Reads the layout from a definition file, creates the window, fills it through a GUI object and
// then collects the elements by identifier. If the window cannot be created, optionsGui stays null
// and optionsElements stays empty.
void Map2D::createOptionsWindow() {
    if (guiEnvironment == nullptr || context == nullptr) return;
    const char* file = context->portrait ? "media/GUI/2dmapoptions_portrait.gui" : "media/GUI/2dmapoptions.gui";
    IniFile definition;
    // device needs no test of its own: guiEnvironment is taken from it, so it is set whenever
    // guiEnvironment is.
    readIniWithAssetSupport(device->getFileSystem(), context->getPath(file), definition);
    optionsWindow = static_cast<irr::gui::IGUIWindow*>(addWindowForRatio(
        guiEnvironment, &definition, irr::core::rect<int>(0, 0, screenWidth, screenHeight), false, nullptr, -1));
    if (optionsWindow == nullptr) return;
    // The title bar's button is hidden because the window has its own cancel and OK buttons.
    optionsWindow->getCloseButton()->setVisible(false);
    optionsWindow->setDrawTitlebar(false);
    optionsWindow->setDraggable(false);
    // Starts at 0, 0 because positions of child elements are relative to their parent, here the
    // options window, and not to the screen.
    const irr::core::rect<int> inside(0, 0, optionsWindow->getRelativePosition().getWidth(),
                                      optionsWindow->getRelativePosition().getHeight());
    optionsGui = new GUI(guiEnvironment, &definition, inside, optionsWindow, true);
    // An entry can be null, so a lookup has to test the pointer and not just whether the key
    // exists.
    for (const char* id : kOptionIds) optionsElements[id] = optionsGui->getElement(id);
    // The buttons' identifiers are their skin styles.
    const std::pair<const char*, const char*> styled[] = {
        {"boptCancel", "cancellation"}, {"boptOk", "confirmation"}, {"bapplyall", "confirmation"}};
    // boptOk and bapplyall get the same id, so an event handler cannot tell them apart by id and
    // has to compare the element.
    for (const auto& [id, style] : styled)
        if (irr::gui::IGUIElement* element = optionsElements[id]) element->setID(buttonStyle(context, style));
    optionsWindow->setVisible(false);
    // The definition file decides what kind of element this is, so the type is checked before the
    // cast.
    if (irr::gui::IGUIElement* element = optionsElements["cbackground"];
        element != nullptr && element->getType() == irr::gui::EGUIET_COMBO_BOX) {
        auto* combo = static_cast<irr::gui::IGUIComboBox*>(element);
        const wchar_t* names[] = {L"VFR", L"Low IFR", L"High IFR", L"None", L"Auto"};
        // Index and item data are the same number, 0 to 4. The selection set below is only a
        // starting value; bgType is not consulted here.
        for (irr::u32 i = 0; i < 5; ++i) combo->addItem(names[i], i);
        combo->setSelected(0);
    }
}

// Lays the dialog out by hand as one column of rows, three button widths wide, and centres it on
// the screen.
void Map2D::createElementCreationWindow() {
    if (guiEnvironment == nullptr || context == nullptr) return;
    const int m = static_cast<int>(0.02 * screenSize);
    const int w = context->getRecommendedButtonWidth();
    const int h = context->getRecommendedButtonHeight();
    const int width = 3 * w + 2 * m;
    // The column has seven elements taking nine button heights, since the position text takes
    // three, with six gaps of 5 pixels between them: that is the 30. With h = 50 and m = 28 the
    // height is 450 + 30 + 56 = 536. A further row needs both h and its gap added here.
    const int height = 9 * h + 30 + 2 * m;
    const int left = (screenWidth - width) / 2;
    const int top = (screenHeight - height) / 2;
    createWindowRect = irr::core::rect<int>(left, top, left + width, top + height);
    createWindow = guiEnvironment->addWindow(createWindowRect, false, L"", nullptr, -1);
    createWindow->setDrawTitlebar(false);
    createWindow->getCloseButton()->setVisible(false);
    createWindow->setDraggable(false);

    int y = m;
    // Hands out the next free strip and moves y below it, so the order of the calls is the order
    // on the screen. For h = 50 and m = 28 the first strip covers y from 28 to 78 and the second
    // starts at 83.
    auto row = [&](int rows, int gap) {
        const irr::core::rect<int> r(m, y, m + 3 * w, y + rows * h);
        y += rows * h + gap;
        return r;
    };
    elementTypeCombo = guiEnvironment->addComboBox(row(1, 5), createWindow, -1);
    // The waypoint first, then the other kinds in type order.
    IChart* chart = panelManager != nullptr ? panelManager->getChart() : nullptr;
    const int order[] = {IChartElement::WAYPOINT, 0, 1, 2, 4, 5, 6, 7, 8, 9};
    for (int type : order) {
        IChartElementFactory* factory =
            chart != nullptr ? chart->getChartElementFactory(static_cast<IChartElement::Type>(type)) : nullptr;
        // A kind without a factory is left out; without a chart the list stays empty. It is filled
        // only once, from the chart present at construction.
        if (factory == nullptr) continue;
        // The type travels as item data because the position in the list says nothing reliable
        // about it: the waypoint comes first, and each skipped kind moves the later ones up. Read
        // the data of the selected item, not its index.
        elementTypeCombo->addItem(factory->getName().c_str(), static_cast<irr::u32>(type));
    }
    createAtText = guiEnvironment->addStaticText(L"Create at:", row(1, 5), false, true, createWindow, -1);
    // The two boxes start as opposites, but Irrlicht check boxes know no groups: ticking one does
    // not clear the other by itself.
    markedPositionCheckBox = guiEnvironment->addCheckBox(true, row(1, 5), createWindow, -1, L"marked position");
    aircraftPositionCheckBox =
        guiEnvironment->addCheckBox(false, row(1, 5), createWindow, -1, L"current aircraft's position");
    // Three rows high, for the heading and the two lines below it.
    positionText = guiEnvironment->addStaticText(L"Position:\nn/A\nn/A", row(3, 5), false, true, createWindow, -1);
    createButton = guiEnvironment->addButton(row(1, 5), createWindow, buttonStyle(context, "confirmation"), L"Create");
    createCloseButton =
        guiEnvironment->addButton(row(1, 5), createWindow, buttonStyle(context, "cancellation"), L"Close");
    createWindow->setVisible(false);
}

// Takes the map apart in dependency order: whatever another object may still use is withdrawn from
// it before it is released.
Map2D::~Map2D() {
    // 1. The render targets go back to the panel manager's pool.
    for (auto& rowOfTiles : rttTiles)
        for (irr::video::ITexture* texture : rowOfTiles)
            if (texture != nullptr && panelManager != nullptr) panelManager->removeRequest(texture, this, rttPage);
    rttTiles.clear();
    // 2.
    releaseBackdrop();
    // The texture belongs to the driver, so it is removed through the driver and not dropped like
    // the image below.
    if (terrainTexture != nullptr && driver != nullptr) driver->removeTexture(terrainTexture);
    terrainTexture = nullptr;
    // 3. The terrain thread must not paint into the image once it is gone.
    withdrawTerrainImageRequests();
    // Gives up the map's own reference only; the image goes when its last holder lets go.
    if (terrainImage != nullptr) terrainImage->drop();
    terrainImage = nullptr;
    // 4. The GUI.
    for (irr::gui::IGUIButton* button :
         {menuButton, settingsButton, helpButton, addElementButton, menuCloseButton, directButton, infoButton})
        if (button != nullptr) button->remove();
    if (createWindow != nullptr) {
        // The children go before their window. Removing the window first could destroy them with
        // it and leave these pointers dangling. The list's type is spelled out because the
        // elements are of different classes and no common type could be deduced.
        for (irr::gui::IGUIElement* child :
             std::initializer_list<irr::gui::IGUIElement*>{elementTypeCombo, createAtText, markedPositionCheckBox,
                                                           aircraftPositionCheckBox, positionText, createButton,
                                                           createCloseButton})
            if (child != nullptr) child->remove();
        createWindow->remove();
    }
    if (longTapWindow != nullptr) removeLongTapWin();
    // The GUI object was built on elements inside optionsWindow, so it is deleted while the window
    // still exists.
    delete optionsGui;
    optionsGui = nullptr;
    if (optionsWindow != nullptr) optionsWindow->remove();
    // 5. The optimiser's destructor waits for a run still going.
    delete labelOptimizer;
    labelOptimizer = nullptr;
    // The entries own their meshes, which are freed here. Their rectangle pointers lead into the
    // optimiser just deleted and are not owned.
    labels.clear();
}

double Map2D::getAltitude() {
    if (context == nullptr || context->sensorManager == nullptr) return 0.0;
    SensorManager* sensors = context->sensorManager;
    // The record is used at once and its pointer is not kept.
    if (const auto* altitude = sensors->currentRecord<Altitude_Data>(ISensorData::ALTITUDE)) return altitude->altitude;
    // Like the map's place: the altitude last measured, so that what is drawn for an altitude
    // stays as it was when the receiver went silent; never a start value nobody measured.
    const SensorManager::LastKnownPlace& known = sensors->getLastKnownPlace();
    // A result of 0 can mean sea level or that no altitude was ever measured; the caller cannot
    // tell which from this value.
    return known.altitudeKnown ? known.altitude : 0.0;
}
