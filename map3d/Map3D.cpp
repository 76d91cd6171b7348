// The 3D view's objects: construction and destruction, the mesh hand-over hooks, the label
// queue, drawing single nodes, and the options it stores and takes from usage profiles.
#include "map3d/Map3D.h"
#include "map3d/SkyGradient.h"
#include "map3d/TerrainPieces.h"

#include <ICameraSceneNode.h>
#include <IFileSystem.h>
#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIEnvironment.h>
#include <IGUIWindow.h>
#include <ILightSceneNode.h>
#include <IMaterialRenderer.h>
#include <IMeshBuffer.h>
#include <IMeshSceneNode.h>
#include <ISceneManager.h>
#include <ISceneNode.h>
#include <ITimer.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>

#include "chart/MaterialManager.h"
#include "common/IniFile.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "core/ITerrainSource.h"
#include "core/Logger.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "gui/Skin.h"
#include "map3d/Map3DMath.h"
#include "panels/PanelManager.h"
#include "panels/UsageProfileOptions.h"
#include "procedures/ProcedureManager.h"

namespace {

// The result becomes a GUI element's id. Without a context or skin it is -1, the id Irrlicht gives
// an element that was assigned none.
int styleId(Context* context, const char* name) {
    return context != nullptr && context->skin != nullptr ? context->skin->getButtonStyle(name) : -1;
}

// The fallback 0 is Irrlicht's EMT_SOLID, so without a material manager a node still gets a valid
// built-in material. The members hold plain ints and are cast back to the engine's enum where a
// material is filled in.
int materialType(Context* context, const char* name) {
    return context != nullptr && context->materialManager != nullptr
               ? static_cast<int>(context->materialManager->getMaterialType(name))
               : 0;
}

// The GUI definition decides what kind of element stands behind a name, so the type is tested
// before the cast. A missing element and one of another kind both give null, and users of the
// check box members have to allow for that.
irr::gui::IGUICheckBox* asCheckBox(irr::gui::IGUIElement* element) {
    return element != nullptr && element->getType() == irr::gui::EGUIET_CHECK_BOX
               ? static_cast<irr::gui::IGUICheckBox*>(element)
               : nullptr;
}

// Takes the pointer by reference so that the caller's member is cleared along with the node. That
// makes a second call harmless, which the hand-over hooks and the destructor rely on when they
// remove the same node one after the other. The scene graph holds the node's reference, so there
// is no drop here.
void removeNode(irr::scene::IMeshSceneNode*& node) {
    if (node == nullptr) return;
    node->remove();
    node = nullptr;
}

}  // namespace

// Compares field by field. A flag added to the struct has to be added here as well, or two filters
// that differ only in it count as equal.
bool Map3D::ElementFilter::operator==(const ElementFilter& o) const {
    return terrain == o.terrain && lowObstacles == o.lowObstacles && privateAirports == o.privateAirports &&
           heliports == o.heliports && glider == o.glider && closed == o.closed && lowIFR == o.lowIFR &&
           highIFR == o.highIFR && standAlone == o.standAlone;
}

// These switches are static: changing one affects every view in the program, not just the one at
// hand. All start switched on.
bool Map3D::terrainShortcuts = true;
bool Map3D::plainBoxMiddles = true;
bool Map3D::skipHiddenWideBands = true;
bool Map3D::cullOutsideView = true;
bool Map3D::coarseFarTerrain = true;
bool Map3D::clearDepthsUnderOwnModelOnly = true;
bool Map3D::nearestTerrainTexels = true;
bool Map3D::terrainLightPerVertex = true;
bool Map3D::skyFromVertexColours = true;
bool Map3D::skyOnlyWhereUncovered = true;

// Accepts a null context or a context without a device; driver and scene manager then stay null.
// Setting bare is what makes the destructor and the mesh exchange hooks return before they touch
// the scene manager.
Map3D::Map3D(Context* context, double viewRange) : context(context), viewRange(viewRange), bare(true) {
    device = context != nullptr ? context->device : nullptr;
    if (device != nullptr) {
        driver = device->getVideoDriver();
        sceneManager = device->getSceneManager();
    }
    // From here on each renderNode call with a node appends an entry to drawnNodes, and nothing in
    // renderNode empties the list.
    recordDrawnNodes = true;
}

// Needs a context with a working device, as both are used unchecked; the skin, panel manager and
// procedure manager may be null. The order of the body matters: textures and material types are
// looked up before the nodes that use them are set up, and the mesh hooks run last because they
// read the filter, the white texture and the material types.
Map3D::Map3D(Context* context, double viewRange, float modelSize, irr::video::SColor backgroundColor,
             irr::video::SColor labelColor, bool useSkyBox, bool renderSpeedBar, bool renderAltBar,
             bool renderVSpeedBar, bool renderTrackBar, bool renderBank, double pfdVertRatio,
             irr::video::SColor pfdColor, int speedRange, int altRange, int vSpeedRange, int trackRange,
             double tapeWidthRatio, bool terrain, bool lowObstacles, bool privateAirports, bool heliports, bool glider,
             bool closed, bool lowIFR, bool highIFR, bool standAlone, bool renderTrueMagHeading,
             bool renderTrueAirspeed, bool renderTunnel)
    : context(context),
      backgroundColor(backgroundColor),
      labelColor(labelColor),
      modelSize(modelSize),
      viewRange(viewRange) {
    device = context->device;
    driver = device->getVideoDriver();
    sceneManager = device->getSceneManager();
    guiEnvironment = device->getGUIEnvironment();
    drawer = context->drawer;
    screenSize = driver->getScreenSize();
    // Under a virtual display the engine may report no screen size yet.
    if (screenSize.Width == 0 || screenSize.Height == 0) screenSize = context->screenSize;
    panelRect = irr::core::rect<int>(0, 0, static_cast<int>(screenSize.Width), static_cast<int>(screenSize.Height));
    // The geometric mean of width and height, so one number stands for the screen's size in either
    // orientation: 1920 by 1080 gives 1440, and so does 1080 by 1920. The cast makes the product a
    // double, which keeps it clear of 32-bit overflow.
    screenScale = std::sqrt(static_cast<double>(screenSize.Width) * screenSize.Height);
    collisionManager = sceneManager->getSceneCollisionManager();
    PanelManager* panels = context->panelManager;

    // The own model, scaled to modelSize along x.
    doubleModelSize = 2.f * modelSize;
    const std::string planePath = context->getPath("media/plane.b3d");
    // With a panel manager the mesh comes from there; otherwise it comes from the scene manager,
    // as frame 0 of the animated mesh. Neither path takes a reference here, so the destructor
    // drops no mesh.
    auto loadMesh = [&](const std::string& path) -> irr::scene::IMesh* {
        if (panels != nullptr) return panels->getMeshHWMapped(path.c_str());
        irr::scene::IAnimatedMesh* loaded = sceneManager->getMesh(path.c_str());
        return loaded != nullptr ? loaded->getMesh(0) : nullptr;
    };
    aircraftMesh = loadMesh(planePath);
    if (aircraftMesh != nullptr) {
        aircraftNode = sceneManager->addMeshSceneNode(aircraftMesh, nullptr, -1);
        const irr::core::aabbox3d<irr::f32> box = aircraftNode->getBoundingBox();
        const float length = box.MaxEdge.X - box.MinEdge.X;
        // The node's box is in the mesh's own units, before scaling. A mesh 4 units long and a
        // modelSize of 20 give a scale of 5 on all three axes. A box without length keeps the
        // scale 1 and avoids the division by zero.
        modelScale = length > 0.f ? modelSize / length : 1.f;
        aircraftNode->setScale(irr::core::vector3df(modelScale));
    } else {
        // A missing model is logged but does not stop construction. aircraftNode stays null, hence
        // the null tests before each use of it in this file.
        logLine("The 3D view has no own-aircraft model (" + planePath + ")");
    }

    ProcedureManager* procedures = context->procedureManager;
    gateMesh = procedures != nullptr ? procedures->getSingleProcRectMesh() : nullptr;
    if (gateMesh != nullptr) gateNode = sceneManager->addMeshSceneNode(gateMesh, nullptr, -1);

    // Looks for the file first, so an absent image simply gives null and the texture members may
    // be null. The driver keeps ownership of what getTexture returns, so these pointers are never
    // dropped by the view.
    auto texture = [&](const char* name) -> irr::video::ITexture* {
        const std::string path = context->getPath(name);
        if (!device->getFileSystem()->existFile(path.c_str())) return nullptr;
        return driver->getTexture(path.c_str());
    };
    whiteTexture = texture("media/white.png");
    whiteAATexture = texture("media/whiteAA.png");
    solidMaterial = materialType(context, "Solid");
    procedureMaterial = materialType(context, "Procedure3D");
    aircraftMaterial = materialType(context, "Aircraft");
    if (gateNode != nullptr)
        for (irr::u32 i = 0; i < gateNode->getMaterialCount(); ++i) {
            // A mesh node made this way holds its own copies of the mesh's materials, so these
            // changes do not reach the gate mesh that the procedure manager supplied.
            irr::video::SMaterial& m = gateNode->getMaterial(i);
            m.setTexture(0, whiteTexture);
            m.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(solidMaterial);
            m.AmbientColor = irr::video::SColor(0xFFC300C3);
            m.DiffuseColor = irr::video::SColor(0xFF000000);
            // ECM_NONE keeps the vertex colours out of the lighting calculation, which leaves the
            // material's own ambient and diffuse colours to count.
            m.ColorMaterial = irr::video::ECM_NONE;
            m.ZWriteEnable = true;
            m.BackfaceCulling = true;
        }
    // The distance grows with the model: a modelSize of 20 gives 1000, the same as the member's
    // initial value.
    gateSpacing = 50.0 * modelSize;

    // The last argument makes this the scene's active camera at once. The destructor has to undo
    // that before it removes the node.
    camera = sceneManager->addCameraSceneNode(nullptr, irr::core::vector3df(0, 0, 0), irr::core::vector3df(0, 0, 100),
                                              -1, true);
    // The far plane lies at twice the view range, so a range of 25000 gives 50000.
    camera->setFarValue(static_cast<irr::f32>(2.0 * viewRange));
    camera->setNearValue(1.f);
    // Starts behind the model on the negative z axis, two model lengths away: 40 units for a
    // modelSize of 20. The target set next is the model, or the origin when there is none.
    camera->setPosition(irr::core::vector3df(0, 0, -doubleModelSize));
    camera->setTarget(aircraftNode != nullptr ? aircraftNode->getPosition() : irr::core::vector3df(0, 0, 0));

    light = sceneManager->addLightSceneNode(nullptr, irr::core::vector3df(0, 0, 0),
                                            irr::video::SColorf(1.f, 1.f, 1.f, 1.f), 100.f, -1);
    // Replaces the radius of 100 given at creation, so the light's reach follows the model's size.
    light->setRadius(doubleModelSize);

    // The flag belongs to the driver and applies to every texture created while it is set. The old
    // value is kept so that it can be put back after the sky, and again after the terrain's colour
    // ramp further down.
    const bool mipMaps = driver->getTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS);
    driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, false);
    if (useSkyBox) {
        irr::video::ITexture* front = texture("media/sky_front.png");
        // One image serves all four sides; only top and bottom have their own. The textures may be
        // null when the files are absent.
        skyNode = sceneManager->addSkyBoxSceneNode(texture("media/sky_top.png"), texture("media/sky_bottom.png"), front,
                                                   front, front, front, nullptr, -1);
        // Loads the sky files a second time as plain images, because the gradient is worked out
        // from pixels in main memory and not from the textures.
        auto image = [&](const char* name) -> irr::video::IImage* {
            const std::string path = context->getPath(name);
            return device->getFileSystem()->existFile(path.c_str()) ? driver->createImageFromFile(path.c_str()) : nullptr;
        };
        irr::video::IImage* side = image("media/sky_front.png");
        irr::video::IImage* top = image("media/sky_top.png");
        irr::video::IImage* bottom = image("media/sky_bottom.png");
        if (skyNode != nullptr) skyGradient = SkyGradient::fromImages(side, top, bottom);
        // createImageFromFile hands over a reference, unlike getTexture, so each image is dropped
        // here, once the gradient has been made from them.
        for (irr::video::IImage* i : {side, top, bottom})
            if (i != nullptr) i->drop();
    }
    // Without a sky box an empty node takes its place, so skyNode is set in both cases. The empty
    // node has no materials and the loop below then does nothing.
    if (skyNode == nullptr) skyNode = sceneManager->addEmptySceneNode(nullptr, -1);
    for (irr::u32 i = 0; i < skyNode->getMaterialCount(); ++i) {
        // In Irrlicht's materials ECFN_NEVER switches the depth test off; it does not reject
        // pixels. With depth writing off too, the sky leaves no depths behind, and whatever is
        // drawn later covers it.
        skyNode->getMaterial(i).ZBuffer = irr::video::ECFN_NEVER;
        skyNode->getMaterial(i).ZWriteEnable = false;
    }
    driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, mipMaps);

    // The view buttons; each button's id selects the skin style that draws it.
    const irr::core::rect<int> small(0, 0, 10, 10);
    auto button = [&](const char* style) { return guiEnvironment->addButton(small, nullptr, styleId(context, style), L""); };
    altButton = button("mapalt");
    zoomInButton = button("mapadd");
    centerButton = button("mapcenter");
    zoomOutButton = button("mapsub");
    settingsButton = button("mapsettings");
    helpButton = button("maphelp");
    setButtonsVisibility(false);

    chart = panels != nullptr ? panels->getChartContainer() : nullptr;
    // With a modelSize of 20 this is 1 - 40 = -39, one unit closer to the model than the camera's
    // starting z of -40.
    chaseZoom = 1.0 - doubleModelSize;
    // The parameters from here on have the same names as the members and hide them. Without this->
    // each line would assign the parameter to itself and the member would keep its default.
    this->renderSpeedBar = renderSpeedBar;
    this->renderAltBar = renderAltBar;
    this->renderVSpeedBar = renderVSpeedBar;
    this->renderTrackBar = renderTrackBar;
    this->renderBank = renderBank;
    this->pfdVertRatio = pfdVertRatio;
    this->pfdColor = pfdColor;
    this->speedRange = speedRange;
    this->altRange = altRange;
    this->vSpeedRange = vSpeedRange;
    this->trackRange = trackRange;
    this->tapeWidthRatio = tapeWidthRatio;
    // Each helper is compared with its own input: a difference means the value was not usable. The
    // check only writes a log line; the members keep the values as they were given.
    if (map3dmath::usableRange(speedRange, 40) != speedRange || map3dmath::usableRange(altRange, 400) != altRange ||
        map3dmath::usableRange(vSpeedRange, 400) != vSpeedRange || map3dmath::usableRange(trackRange, 40) != trackRange ||
        map3dmath::usableRatio(pfdVertRatio) != pfdVertRatio)
        logLine("The 3D view's tape settings are unusable; the tapes are drawn with the form's defaults");

    if (context->skin != nullptr) {
        pfdRectTexture = context->skin->getButtonTexture("pfdRect");
        pfdLabelTexture = context->skin->getButtonTexture("pfdLabel");
        pfdLabel2Texture = context->skin->getButtonTexture("pfdLabel2");
        labelBackground = context->skin->getButtonTexture("label3DBg");
    }
    // The mip map flag has its former value again by now, so these images are created with the
    // driver's usual setting.
    roundLineTexture = texture("media/roundline.png");
    speedBarTexture = texture("media/pfdSpeedBar.png");
    pfdPointerTexture = texture("media/pfd_ptr.png");
    bankBackgroundTexture = texture("media/pfdBankBg.png");
    bankArrowTexture = texture("media/pfdBankArrow.png");
    bankArrow2Texture = texture("media/pfdBankArrow2.png");
    detailTexture = texture("media/detailmap3.jpg");
    // Fills the seven entries from aoa0.png to aoa6.png. The temporary string lives until the end
    // of the statement, so the pointer from c_str() stays valid during the call.
    for (int i = 0; i < 7; ++i) aoaTextures[i] = texture(("media/aoa" + std::to_string(i) + ".png").c_str());
    if (aoaTextures[0] != nullptr) {
        // The original size is used because the engine may resize a texture when it creates it,
        // which would distort the ratio. An image of 64 by 128 gives 0.5; a height of zero leaves
        // the ratio at 1.
        const irr::core::dimension2d<irr::u32> size = aoaTextures[0]->getOriginalSize();
        if (size.Height > 0) aoaAspect = static_cast<float>(size.Width) / static_cast<float>(size.Height);
    }
    aoaPointerTexture = texture("media/aoaPointer.png");
    if (aoaPointerTexture != nullptr) {
        const irr::core::dimension2d<irr::u32> size = aoaPointerTexture->getOriginalSize();
        if (size.Height > 0) aoaPointerAspect = static_cast<float>(size.Width) / static_cast<float>(size.Height);
    }

    if (aircraftNode != nullptr)
        for (irr::u32 i = 0; i < aircraftNode->getMaterialCount(); ++i) {
            irr::video::SMaterial& m = aircraftNode->getMaterial(i);
            m.ColorMaterial = irr::video::ECM_NONE;
            // The own model takes part in the scene's lighting, while the traffic model below uses
            // the same material type with lighting switched off.
            m.Lighting = true;
            m.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(aircraftMaterial);
        }

    trafficTexture = texture("media/traffic3d.png");
    const std::string trafficPath = context->getPath("media/traffic.b3d");
    trafficMesh = loadMesh(trafficPath);
    if (trafficMesh != nullptr) {
        trafficNode = sceneManager->addMeshSceneNode(trafficMesh, nullptr, -1);
        // Kept in the mesh's own units. Without a traffic model the member keeps its initial cube
        // from -1 to 1, so it is usable in either case.
        trafficBox = trafficNode->getBoundingBox();
        for (irr::u32 i = 0; i < trafficNode->getMaterialCount(); ++i) {
            irr::video::SMaterial& m = trafficNode->getMaterial(i);
            m.ColorMaterial = irr::video::ECM_NONE;
            m.Lighting = false;
            m.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(aircraftMaterial);
        }
    } else {
        logLine("The 3D view has no traffic model (" + trafficPath + ")");
    }

    cockpitSymbolTexture = texture("media/cockpitSymbol.png");
    // Mip levels would average neighbouring steps of the colour ramp, so it is loaded without
    // them. The flag is put back right after, or textures loaded later by other parts of the
    // program would lack theirs.
    driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, false);
    terrainGradientTexture = texture("media/terrainGradient.png");
    driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, mipMaps);

    renderers = context->getChartElementRenderer();
    // Relies on guiEnvironment, device and screenSize, all set above.
    buildOptionsWindow();

    this->renderTrueMagHeading = renderTrueMagHeading;
    this->renderTrueAirspeed = renderTrueAirspeed;
    this->renderTunnel = renderTunnel;
    // The values are matched to the struct's fields by position. All are bools, so a changed order
    // here or in the header still compiles and silently swaps options.
    activeFilter = ElementFilter{terrain, lowObstacles, privateAirports, heliports, glider, closed,
                                 lowIFR,  highIFR,      standAlone};
    // The options given at construction are also the ones usage profile 0 returns to, until
    // applyCurrentConfiguration stores newer ones.
    storedFilter = activeFilter;
    storedTunnel = renderTunnel;

    // These have to be known before the hooks below run, since setTerrainNodeMaterial writes
    // terrainMaterial into every terrain material.
    vertexAlphaMaterial = materialType(context, "VertexAlpha");
    vertexAndTextureColorMaterial = materialType(context, "VertexAndTextureColor");
    terrainMaterial = materialType(context, "Terrain");
    terrainPerPixelMaterial = materialType(context, "TerrainPerPixelLight");

    // The nodes stay hidden between frames so that an ordinary pass of the scene manager does not
    // draw them a second time.
    setVisible(false);
    // The managers may have had meshes ready before this view existed. Calling the hooks by hand
    // fetches those; later meshes arrive when the hooks are called from outside.
    OnProcedureMeshExchanged();
    if (activeFilter.terrain) {
        OnTerrainMeshExchanged();
        OnWideTerrainMeshExchanged();
    }
}

void Map3D::buildOptionsWindow() {
    IniFile definition;
    readIniWithAssetSupport(device->getFileSystem(), context->getPath("media/GUI/3dmapoptions.gui"), definition);
    optionsWindow = addWindowForRatio(
        guiEnvironment, &definition,
        irr::core::rect<int>(0, 0, static_cast<int>(screenSize.Width), static_cast<int>(screenSize.Height)), false,
        nullptr, -1);
    // Without a window all the option controls stay null, so code that reads them has to test
    // first.
    if (optionsWindow == nullptr) return;
    // Only a real window has a close button and title bar, so the type is tested before the cast.
    // Hiding both and forbidding dragging keeps the window in place and leaves closing to its own
    // buttons.
    if (optionsWindow->getType() == irr::gui::EGUIET_WINDOW) {
        auto* window = static_cast<irr::gui::IGUIWindow*>(optionsWindow);
        window->getCloseButton()->setVisible(false);
        window->setDrawTitlebar(false);
        window->setDraggable(false);
    }
    // The contents are laid out in the window's own coordinates, so the rectangle starts at 0,0
    // wherever the window stands on the screen.
    const irr::core::rect<int> inside(0, 0, optionsWindow->getRelativePosition().getWidth(),
                                      optionsWindow->getRelativePosition().getHeight());
    optionsGui = new GUI(guiEnvironment, &definition, inside, optionsWindow, true);
    cancelButton = optionsGui->getElement("boptCancel");
    optionsHelpButton = optionsGui->getElement("boptHelp");
    okButton = optionsGui->getElement("boptOk");
    applyAllButton = optionsGui->getElement("bapplyall");
    terrainCheck = asCheckBox(optionsGui->getElement("cterrain"));
    lowObstaclesCheck = asCheckBox(optionsGui->getElement("clowObstacles"));
    privateAirportsCheck = asCheckBox(optionsGui->getElement("cprivateAirports"));
    heliportsCheck = asCheckBox(optionsGui->getElement("cheliports"));
    gliderCheck = asCheckBox(optionsGui->getElement("cglider"));
    closedCheck = asCheckBox(optionsGui->getElement("cclosed"));
    lowIFRCheck = asCheckBox(optionsGui->getElement("clowIFR"));
    highIFRCheck = asCheckBox(optionsGui->getElement("chighIFR"));
    standAloneCheck = asCheckBox(optionsGui->getElement("cstandAlone"));
    trueMagHeadingCheck = asCheckBox(optionsGui->getElement("crenderTrueMagHeading"));
    trueAirspeedCheck = asCheckBox(optionsGui->getElement("ctrueairspeed"));
    tunnelCheck = asCheckBox(optionsGui->getElement("ctunnel"));
    optionsWindow->setVisible(false);
    // As with the view buttons, the id picks the skin style, and each button is tested because the
    // definition may not contain it.
    if (cancelButton != nullptr) cancelButton->setID(styleId(context, "cancellation"));
    if (okButton != nullptr) okButton->setID(styleId(context, "confirmation"));
    if (applyAllButton != nullptr) applyAllButton->setID(styleId(context, "confirmation"));
}

Map3D::~Map3D() {
    // A bare view created no nodes, buttons or window, and its scene manager may be null.
    if (bare) return;
    removeNode(tunnelNode);
    removeNode(terrainNode);
    removeNode(wideTerrainNode);
    for (irr::gui::IGUIButton* b : {altButton, zoomInButton, centerButton, zoomOutButton, helpButton, settingsButton})
        if (b != nullptr) b->remove();
    // The event receiver only holds a pointer to the cancel button. It is cleared before the
    // options window takes the button with it, or the receiver would be left with a dangling
    // pointer. Another panel's back button is left alone.
    if (context != nullptr && context->eventReceiver != nullptr && cancelButton != nullptr &&
        context->eventReceiver->getBackButton() == cancelButton)
        context->eventReceiver->setBackButton(nullptr);
    removeNode(aircraftNode);
    removeNode(trafficNode);
    // The scene manager keeps its own reference to the active camera, so removing the node alone
    // would leave it in use. The comparison makes sure that a camera activated by someone else
    // stays active.
    if (sceneManager->getActiveCamera() == camera) sceneManager->setActiveCamera(nullptr);
    if (camera != nullptr) camera->remove();
    if (light != nullptr) light->remove();
    if (skyNode != nullptr) skyNode->remove();
    removeNode(gateNode);
    // The GUI object was made with new and belongs to the view. The window belongs to the GUI
    // environment and is therefore removed, not deleted.
    delete optionsGui;
    if (optionsWindow != nullptr) optionsWindow->remove();
    sortedLabels.clear();
}

void Map3D::setVisible(bool visible) {
    // The own model is shown only in the chase view (mode 0); both cockpit modes leave it hidden
    // even when the rest is made visible. Terrain, tunnel and gate nodes are not touched by this
    // method.
    if (aircraftNode != nullptr) aircraftNode->setVisible(visible && viewMode == 0);
    if (trafficNode != nullptr) trafficNode->setVisible(visible);
    if (light != nullptr) light->setVisible(visible);
    if (skyNode != nullptr) skyNode->setVisible(visible);
}

void Map3D::setButtonsVisibility(bool visible) {
    for (irr::gui::IGUIButton* b : {altButton, zoomInButton, zoomOutButton, settingsButton, helpButton, centerButton})
        if (b != nullptr) b->setVisible(visible);
}

// ---- Mesh hand-over ----

void Map3D::OnTerrainNodesDelete() {
    // The pieces and coarse triangles were cut from this node's mesh and refer to its buffers, so
    // they go together with the node.
    removeNode(terrainNode);
    nearPieces.reset();
    coarseNear = CoarseTerrain();
}

void Map3D::OnWideTerrainNodesDelete() {
    removeNode(wideTerrainNode);
    widePieces.reset();
    coarseWide = CoarseTerrain();
}

void Map3D::OnProcedureNodesDelete() {
    // Nothing is derived from the tunnel mesh, so unlike with the terrain there is only the node
    // to remove.
    removeNode(tunnelNode);
}

void Map3D::OnTerrainMeshExchanged() {
    // The test for bare comes before the first use of context, which may be null in a bare view.
    // With terrain switched off no node is made, whatever mesh the manager holds.
    if (!activeFilter.terrain || bare) return;
    ITerrainSource* terrain = context->panelManager != nullptr ? context->panelManager->getTerrainManager() : nullptr;
    if (terrain == nullptr) return;
    maxElevationNearby = terrain->getMaxTerrainElevationInVicinity();
    terrainMeshOrigin = terrain->getActiveMeshPosition();
    irr::scene::IMesh* mesh = terrain->getActiveMesh();
    if (mesh == nullptr) return;
    removeNode(terrainNode);
    // Cut from the new mesh: a buffer made anew may have the address and change counts of the
    // one the pieces and the coarse triangles were made from.
    nearPieces.reset();
    coarseNear = CoarseTerrain();
    terrainNode = sceneManager->addMeshSceneNode(mesh, nullptr, -1);
    const double radius = terrain->getActiveMeshRadius();
    if (terrainNode == nullptr) return;
    // Linear fog from 80 to 99 percent of the mesh's radius: a radius of 10000 gives 8000 to 9900.
    // The terrain has thus faded fully into the fog colour just before its edge. The fog is a
    // setting of the driver, and a material takes part only if its FogEnable is set.
    driver->setFog(irr::video::SColor(0xFFA46263), irr::video::EFT_FOG_LINEAR, static_cast<irr::f32>(0.8 * radius),
                   static_cast<irr::f32>(0.99 * radius), 0.01f, false, false);
    setTerrainNodeMaterial(terrainNode, mesh);
}

void Map3D::OnWideTerrainMeshExchanged() {
    if (!activeFilter.terrain || bare) return;
    ITerrainSource* terrain = context->panelManager != nullptr ? context->panelManager->getTerrainManager() : nullptr;
    if (terrain == nullptr) return;
    wideTerrainMeshOrigin = terrain->getActiveWideMeshPosition();
    irr::scene::IMesh* mesh = terrain->getActiveWideMesh();
    if (mesh == nullptr) return;
    removeNode(wideTerrainNode);
    widePieces.reset();
    coarseWide = CoarseTerrain();
    wideTerrainNode = sceneManager->addMeshSceneNode(mesh, nullptr, -1);
    if (wideTerrainNode == nullptr) return;
    // Has to come before the backdrop changes below. It sets the depth test, depth writing and fog
    // for ordinary terrain, and would overwrite them if it ran afterwards.
    setTerrainNodeMaterial(wideTerrainNode, mesh);
    auto backdrop = [](irr::video::SMaterial& m) {
        // The wide terrain neither tests nor writes depths, so near terrain drawn after it covers
        // it regardless of distance. Fog is off because its range is taken from the near mesh's
        // radius, and the wide mesh would vanish in it.
        m.ZBuffer = irr::video::ECFN_NEVER;
        m.ZWriteEnable = false;
        m.FogEnable = false;
        m.BackfaceCulling = true;
    };
    // Both sets of materials are changed: the node draws with its own copies, while code that
    // draws a mesh buffer directly finds the buffer's material.
    for (irr::u32 i = 0; i < wideTerrainNode->getMaterialCount(); ++i) backdrop(wideTerrainNode->getMaterial(i));
    for (irr::u32 i = 0; i < mesh->getMeshBufferCount(); ++i) backdrop(mesh->getMeshBuffer(i)->getMaterial());
}

// Sets the fields one by one so that nothing depends on what the mesh came with. A null mesh is
// allowed; only the node's materials are set then.
void Map3D::setTerrainNodeMaterial(irr::scene::ISceneNode* node, irr::scene::IMesh* mesh) {
    if (node == nullptr) return;
    auto set = [this](irr::video::SMaterial& m) {
        for (irr::u32 layer = 0; layer < irr::video::MATERIAL_MAX_TEXTURES; ++layer) {
            m.TextureLayer[layer].BilinearFilter = true;
            m.TextureLayer[layer].TrilinearFilter = true;
        }
        m.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(terrainMaterial);
        m.AmbientColor = m.DiffuseColor = m.SpecularColor = irr::video::SColor(0xFFFFFFFF);
        m.EmissiveColor = irr::video::SColor(0x00000000);
        m.Shininess = 0.f;
        m.Thickness = 1.f;
        m.ZBuffer = irr::video::ECFN_LESSEQUAL;
        m.AntiAliasing = irr::video::EAAM_SIMPLE;
        m.ColorMask = irr::video::ECP_ALL;
        m.ColorMaterial = irr::video::ECM_NONE;
        m.BlendOperation = irr::video::EBO_NONE;
        m.MaterialTypeParam = 0.f;
        // A factor of 0 means no polygon offset, so the direction on the next line has no effect.
        m.PolygonOffsetFactor = 0;
        m.PolygonOffsetDirection = irr::video::EPO_FRONT;
        m.GouraudShading = true;
        // Switches off the engine's own lighting only; the terrain's light is worked out in the
        // material set above.
        m.Lighting = false;
        m.ZWriteEnable = true;
        m.BackfaceCulling = true;
        m.FrontfaceCulling = false;
        m.FogEnable = true;
        m.NormalizeNormals = false;
        m.UseMipMaps = true;
        m.Wireframe = false;
        m.PointCloud = false;
    };
    for (irr::u32 i = 0; i < node->getMaterialCount(); ++i) set(node->getMaterial(i));
    if (mesh != nullptr)
        for (irr::u32 i = 0; i < mesh->getMeshBufferCount(); ++i) set(mesh->getMeshBuffer(i)->getMaterial());
}

void Map3D::OnProcedureMeshExchanged() {
    ProcedureManager* procedures = context != nullptr ? context->procedureManager : nullptr;
    // The bare test precedes any use of the scene manager. Without a procedure manager the tunnel
    // simply stays as it is.
    if (procedures == nullptr || bare) return;
    tunnelMeshOrigin = procedures->getActiveMeshPosition();
    tunnelMeshAltitude = procedures->getActiveMeshAltitude();
    irr::scene::IMesh* mesh = procedures->getActiveMesh();
    if (mesh == nullptr) return;
    removeNode(tunnelNode);
    tunnelNode = sceneManager->addMeshSceneNode(mesh, nullptr, -1);
    if (tunnelNode == nullptr) return;
    // Only the node's own material copies are changed here; the mesh's buffers keep the materials
    // the procedure manager gave them.
    for (irr::u32 i = 0; i < tunnelNode->getMaterialCount(); ++i) {
        irr::video::SMaterial& m = tunnelNode->getMaterial(i);
        m.AmbientColor = m.DiffuseColor = m.EmissiveColor = m.SpecularColor = irr::video::SColor(0xFFFFFFFF);
        m.ColorMaterial = irr::video::ECM_DIFFUSE_AND_AMBIENT;
        m.ZWriteEnable = true;
        m.BackfaceCulling = true;
        m.setTexture(0, whiteTexture);
        m.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(procedureMaterial);
        m.Lighting = false;
    }
}

// ---- Labels and single nodes ----

void Map3D::renderLabel(std::string text, ChartPosition where, double labelHeight, double stemFootHeight,
                        int verticalOffset, bool drawStem, irr::video::SColor* textColour, bool drawBox,
                        irr::video::SColor* boxColour, double distance) {
    // The map sorts its keys upwards, so negative distances put the farthest label first. A label
    // at 1000 m (3280.84 ft) gets the key -3281 and comes before one at 500 m with -1640.
    SortedLabel& label = sortedLabels[map3dmath::labelKey(distance)];
    // The entry may be an older label with the same key, so every field is written, including
    // those for colours that were not given.
    label.text = std::move(text);
    label.position = where;
    label.labelHeight = labelHeight;
    label.stemFootHeight = stemFootHeight;
    label.verticalOffset = verticalOffset;
    label.drawStem = drawStem;
    // The colours are copied, so the caller's pointers need to be valid only during this call. The
    // flags record whether one was given, because a colour value alone could not tell that.
    label.hasTextColour = textColour != nullptr;
    label.textColour = textColour != nullptr ? *textColour : irr::video::SColor(0);
    label.drawBox = drawBox;
    label.hasBoxColour = boxColour != nullptr;
    label.boxColour = boxColour != nullptr ? *boxColour : irr::video::SColor(0);
    label.distance = distance;
}

void Map3D::renderNode(irr::scene::ISceneNode* node, bool transparent) {
    if (node == nullptr) return;
    const irr::u32 now = device != nullptr && device->getTimer() != nullptr ? device->getTimer()->getTime() : 0;
    // OnAnimate skips a hidden node, and this view's nodes are hidden between frames. The other
    // branch therefore updates the absolute position directly; otherwise a node just moved would
    // be drawn at its former place.
    if (node->isVisible()) {
        node->OnAnimate(now);
    } else {
        node->updateAbsolutePosition();
    }
    // Recorded after the update above, so the position is the one about to be drawn. The scale is
    // the node's own, without that of its parents.
    if (recordDrawnNodes)
        drawnNodes.push_back(NodeDraw{node, transparent, node->getAbsolutePosition(), node->getScale()});
    // The engine offers no way to set the scene manager's render pass from outside its own
    // drawing, and outside it a node draws only its solid materials; so a mesh node's transparent
    // buffers are drawn here as the node draws them in the transparent pass.
    if (transparent && node->getType() == irr::scene::ESNT_MESH && node->getSceneManager() != nullptr) {
        auto* meshNode = static_cast<irr::scene::IMeshSceneNode*>(node);
        irr::video::IVideoDriver* video = node->getSceneManager()->getVideoDriver();
        irr::scene::IMesh* mesh = meshNode->getMesh();
        if (video == nullptr || mesh == nullptr) return;
        // Drawing a buffer directly bypasses the node, so its place, rotation and scale have to be
        // given to the driver first.
        video->setTransform(irr::video::ETS_WORLD, node->getAbsoluteTransformation());
        for (irr::u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
            irr::scene::IMeshBuffer* buffer = mesh->getMeshBuffer(i);
            // A node with read-only materials draws with those of the mesh, any other with its own
            // copies. Taking the wrong set would ignore changes made on the node.
            const irr::video::SMaterial& material =
                meshNode->isReadOnlyMaterials() ? buffer->getMaterial() : meshNode->getMaterial(i);
            irr::video::IMaterialRenderer* renderer = video->getMaterialRenderer(material.MaterialType);
            // Opaque buffers are left to a call with transparent false. A node with both kinds of
            // material needs two calls, normally the opaque one first.
            if (renderer == nullptr || !renderer->isTransparent()) continue;
            video->setMaterial(material);
            video->drawMeshBuffer(buffer);
        }
        return;
    }
    // Reached by opaque calls, and also by transparent ones for nodes that are not plain mesh
    // nodes; these decide for themselves what to draw.
    node->render();
}

// ---- Options ----

void Map3D::applyCurrentConfiguration(IniFile* ini, const std::string& section) {
    // Writes each option as "1" or "0" into the given section. Only the IniFile object is changed
    // here; ini must not be null.
    auto flag = [&](const char* key, bool value) { ini->set(section, key, value ? "1" : "0"); };
    flag("terrain", activeFilter.terrain);
    flag("lowObstacles", activeFilter.lowObstacles);
    flag("privateAirports", activeFilter.privateAirports);
    flag("heliports", activeFilter.heliports);
    flag("glider", activeFilter.glider);
    flag("closed", activeFilter.closed);
    flag("lowIFR", activeFilter.lowIFR);
    flag("highIFR", activeFilter.highIFR);
    flag("standAlone", activeFilter.standAlone);
    flag("renderTrueMagHeading", renderTrueMagHeading);
    flag("renderTrueAirspeed", renderTrueAirspeed);
    flag("renderTunnel", renderTunnel);
    // What has just been written also becomes the set that profile 0 restores, so file and memory
    // agree.
    storedFilter = activeFilter;
    storedTunnel = renderTunnel;
}

void Map3D::applyOptimizedSettings(OptimizedSettings settings) {
    const int profile = static_cast<int>(settings);
    // Profile 0 stands for the user's own options. Profiles 1 to 4 change only the active values
    // and never the stored ones, so going from 0 to 3 and back to 0 gives the same options as
    // before.
    if (profile == 0) {
        activeFilter = storedFilter;
        renderTunnel = storedTunnel;
        return;
    }
    // Any other number leaves the present options untouched.
    if (profile < 1 || profile > 4) return;
    using usageprofiles::map3DOptions;
    // The keys are the same strings applyCurrentConfiguration writes. A profile sets the nine
    // filter flags and the tunnel; the true heading and true airspeed options keep their values
    // whichever profile is chosen.
    auto value = [&](const char* key) { return usageprofiles::profileOptionValue(map3DOptions, 10, key, profile); };
    activeFilter.terrain = value("terrain");
    activeFilter.lowObstacles = value("lowObstacles");
    activeFilter.privateAirports = value("privateAirports");
    activeFilter.heliports = value("heliports");
    activeFilter.glider = value("glider");
    activeFilter.closed = value("closed");
    activeFilter.lowIFR = value("lowIFR");
    activeFilter.highIFR = value("highIFR");
    activeFilter.standAlone = value("standAlone");
    renderTunnel = value("renderTunnel");
}
