// The 3D view's frame: camera, sky, terrain, chart elements, labels, tunnel, traffic, the own
// model, then the overlay instruments.
#include <ICameraSceneNode.h>
#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <ILightSceneNode.h>
#include <IMeshBuffer.h>
#include <IMeshSceneNode.h>
#include <ISceneCollisionManager.h>
#include <ISceneManager.h>
#include <ITimer.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "map3d/Map3DRecords.h"
#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "chart/IChartElementRenderer.h"
#include "chart/MaterialManager.h"
#include "chart/ObstructionElement.h"
#include "chart/TerrainMaterial.h"
#include "chart/area/AreaTree.h"
#include "common/IrrCompat.h"
#include "common/Matrix3x3.h"
#include "common/UnitConverter.h"
#include "common/flightMath.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/ITerrainSource.h"
#include "fusion/SensorData.h"
#include "gui/ButtonStyle.h"
#include "gui/Drawer2D.h"
#include "map3d/Map3D.h"
#include "map3d/Map3DMath.h"
#include "map3d/TerrainMeshes.h"
#include "map3d/SkyGradient.h"
#include "map3d/TerrainPieces.h"
#include "panels/PanelManager.h"
#include "panels/TargetCopy.h"
#include "procedures/IProcedure.h"
#include "procedures/ProcedureManager.h"
#include "sensors/SensorManager.h"

namespace {



// A missing manager or sensor gives 0, the same as no warning. A silent attitude sensor is
// therefore raised to level 2 separately, in step 5 of render.
int warningOf(SensorManager* sensors, ISensorData::Type type) {
    ISensor* sensor = sensors != nullptr ? sensors->getDefaultSensor(type) : nullptr;
    return sensor != nullptr ? static_cast<int>(sensor->getWarning(type)) : 0;
}

ITerrainSource* terrainOf(Context* context) {
    return context != nullptr && context->panelManager != nullptr ? context->panelManager->getTerrainManager()
                                                                   : nullptr;
}

// The mask drops the alpha byte, so 0xFF808080 from a material matches the listed 0x808080.
bool sameRGB(irr::video::SColor a, irr::u32 rgb) {
    return (a.color & 0x00FFFFFFu) == (rgb & 0x00FFFFFFu);
}

// The wide terrain lies behind everything else of the scene. Drawn after the near terrain at
// the far end of the depth range and tested against the depth buffer, it draws only where the
// near terrain left the view empty, the picture it gave when drawn first and overdrawn, without
// shading the pixels the near terrain covers. The engine never sets the depth range itself; it
// is set back while this lives.
class SceneDepth {
public:
    // A range of 1 to 1 gives every fragment the depth 1.0, the value of a cleared buffer. The
    // material must test with less-or-equal meanwhile, as a strict less would reject 1.0 against
    // 1.0. With another driver type, or if the function is not found, range stays null and both
    // constructor and destructor leave the depths alone.
    SceneDepth(irr::video::IVideoDriver* driver, bool farthest) {
        if (!farthest || driver == nullptr || driver->getDriverType() != irr::video::EDT_OPENGL) return;
        range = targetcopy::glFunction<void (*)(double, double)>("glDepthRange");
        if (range != nullptr) range(1.0, 1.0);
    }
    // The range goes back to 0 to 1 when the object leaves its scope, so the draw it is meant for
    // has to happen inside that scope.
    ~SceneDepth() {
        if (range != nullptr) range(0.0, 1.0);
    }
    // A copy would set the range back when it is destroyed, while the first object still needs it.
    SceneDepth(const SceneDepth&) = delete;
    SceneDepth& operator=(const SceneDepth&) = delete;

private:
    void (*range)(double, double) = nullptr;
};

}  // namespace

// Tests against the window that step 8 of render stored in the members, so the answer belongs to
// the frame being drawn.
bool Map3D::isInside(ChartPosition where) const {
    map3dmath::Window w{viewWest, viewNorth, viewEast, viewSouth, viewLonSpan, viewLatSpan};
    return map3dmath::insideWindow(w, where);
}

// A cheap test made before the element itself is fetched from the chart. An element that fails it
// does not reach renderChartElement, so it does not raise the clearance altitude either.
bool Map3D::isPotentiallyRenderable(AreaLeaf* leaf, int index) {
    char staticData[3] = {0, 0, 0};
    const size_t k = static_cast<size_t>(index);
    // Three bytes belong to each element: index 2 reads bytes 6 to 8 and needs a size of at least
    // 9. If the data is shorter, the three zeros stay and the type becomes 0.
    if (leaf->staticData.size() >= 3 * k + 3) std::copy_n(&leaf->staticData[3 * k], 3, staticData);
    // The type sits in the low six bits, so a first byte of 0x45 gives type 5. Values above 10 are
    // all handled as 10, which keeps the renderer lookup within 0 to 10.
    int type = staticData[0] & 0x3F;
    if (type > 10) type = 10;
    IChartElementRenderer* r = renderers != nullptr ? findChartElementRenderer(renderers, type) : nullptr;
    // Without a renderer the element passes. It then draws nothing, but an obstruction among such
    // elements still counts for the clearance in renderChartElement.
    return r == nullptr || r->isPotentiallyRenderable3D(leaf->elementIds[k], this, staticData);
}

void Map3D::renderChartElement(IChartElement* element, double* clearance, int elementId) {
    if (element == nullptr) return;
    // The type test is what makes the cast below valid. An obstruction of 1000 feet gives 304.8 +
    // 61 = 365.8 metres; the maximum lets the clearance only grow while the elements are walked.
    // This happens before the lookup of the renderer and does not depend on it.
    if (element->getType() == IChartElement::OBSTRUCTION && clearance != nullptr) {
        auto* obstacle = static_cast<ObstructionElement*>(element);
        *clearance = std::max(*clearance, obstacle->altitudeMSL * 0.3048 + 61.0);
    }
    IChartElementRenderer* r = renderers != nullptr ? findChartElementRenderer(renderers, element->getType()) : nullptr;
    if (r != nullptr) r->render3D(element, this, elementId);
}

void Map3D::renderMapElements(int areaIndex, double* clearance, ChartPosition northWest, ChartPosition southEast) {
    IArea* area = chart != nullptr ? chart->getArea(areaIndex) : nullptr;
    if (area == nullptr) return;
    // Inner nodes are descended without a test of their own bounds; only leaves are compared with
    // the window. The casts to AreaNode and AreaLeaf both rest on isLeaf.
    if (!area->isLeaf()) {
        for (int child : static_cast<AreaNode*>(area)->children)
            renderMapElements(child, clearance, northWest, southEast);
        return;
    }
    const ChartPosition nw = area->getNWEdge();
    const ChartPosition se = area->getSEEdge();
    // The window's corners are normalised here, whereas the leaf's edges are compared as they
    // stand. After this, a west edge greater than the east edge means that the window crosses the
    // 0/360 meridian.
    const double a = Angle0to360(northWest.longitude), c = Angle0to360(southEast.longitude);
    const double n = Latitudinize(northWest.latitude), s = Latitudinize(southEast.latitude);
    const double lw = nw.longitude, le = se.longitude, ln = nw.latitude, ls = se.latitude;
    auto within = [](double v, double lo, double hi) { return lo <= v && v <= hi; };
    bool lonOverlap;
    // Two spans overlap when an end of one lies in the other or one holds the other whole. For a
    // window of 10 to 20, a leaf of 15 to 30 is found through c = 20, and a leaf of 12 to 18,
    // which contains neither window edge, through the last test. In the crossing case the window
    // is treated as a to 360 plus 0 to c: for 350 to 10, a leaf of 0 to 5 is found through 0.0 and
    // one of 352 to 358 through its lying within 350 to 360.
    if (a <= c)
        lonOverlap = within(a, lw, le) || within(c, lw, le) || (within(lw, a, c) && within(le, a, c));
    else
        lonOverlap = within(a, lw, le) || within(360.0, lw, le) || within(0.0, lw, le) || within(c, lw, le) ||
                     (within(lw, a, 360.0) && within(le, a, 360.0)) || (within(lw, 0.0, c) && within(le, 0.0, c));
    // Latitude does not wrap, so the tests of the uncrossed longitude case are enough.
    const bool latOverlap = within(s, ls, ln) || within(n, ls, ln) || (within(ls, s, n) && within(ln, s, n));
    if (!lonOverlap || !latOverlap) return;
    auto* leaf = static_cast<AreaLeaf*>(area);
    for (size_t i = 0; i < leaf->elementIds.size(); ++i) {
        if (!isPotentiallyRenderable(leaf, static_cast<int>(i))) continue;
        const int id = leaf->elementIds[i];
        renderChartElement(chart->getChartElement(id), clearance, id);
    }
}

// Repaints those parts of the own model that carry one of the listed colours and leaves the others
// as they are. frame.warning must be settled before, which step 5 of render does.
void Map3D::colourOwnModel() {
    if (aircraftNode == nullptr) return;
    irr::u32 chosen;
    std::vector<irr::u32> recoloured;
    if (solidMaterial == 0) {
        sceneManager->setAmbientLight(irr::video::SColorf(0.5f, 0.5f, 0.5f, 1.f));
        const irr::u32 colours[3] = {0xFF808080, 0xFF808000, 0xFF800000};
        chosen = colours[std::clamp(frame.warning, 0, 2)];
        // The list holds all three colours that can be chosen above it, so a part painted in one
        // frame is recognised in the next. A new warning colour missing from the list would stick
        // to the model for good.
        recoloured = {0x808080, 0x808000, 0xFFFFFF, 0x800000};
    } else {
        const irr::u32 colours[3] = {0xFFFFFFFF, 0xFFFFFF00, 0xFFFE0000};
        // The clamp keeps the index within the three colours whatever the warning level is.
        chosen = colours[std::clamp(frame.warning, 0, 2)];
        recoloured = {0xFFFFFF, 0xFFFF00, 0xFE0000};
    }
    for (irr::u32 i = 0; i < aircraftNode->getMaterialCount(); ++i) {
        irr::video::SMaterial& m = aircraftNode->getMaterial(i);
        bool listed = false;
        for (irr::u32 rgb : recoloured) listed = listed || sameRGB(m.DiffuseColor, rgb);
        if (!listed) continue;
        // The diffuse colour is also what the next frame's comparison reads, so it has to be set
        // together with the other three.
        m.AmbientColor = m.DiffuseColor = m.EmissiveColor = m.SpecularColor = irr::video::SColor(chosen);
    }
}

// Sets the camera, and the model with it, in a scene whose horizontal origin is the own position:
// the aircraft stands at X = 0, Z = 0 and only the eye altitude varies. Altitude, heading and
// frame.eyeAltitude must be up to date before the call. A cockpit mode without a current attitude
// falls through to the view from outside, and ownModelShown then keeps the model hidden.
void Map3D::placeCamera(bool hasAttitude, const irr::core::matrix4& m) {
    const float eye = frame.eyeAltitude;
    if ((viewMode == 1 || viewMode == 2) && hasAttitude) {
        if (aircraftNode != nullptr) aircraftNode->setVisible(false);
        const irr::core::vector3df position(0.f, eye, 0.f);
        camera->setPosition(position);
        camera->setRotation(irrcompat::getRotationDegrees(m));
        // The target is put one unit along the turned forward axis, which carries heading and
        // pitch; the bank reaches the camera only through the turned up vector. Dropping
        // setUpVector would keep the horizon level in a turn.
        irr::core::vector3df forward(0, 0, 1), up(0, 1, 0);
        m.rotateVect(forward);
        m.rotateVect(up);
        camera->setTarget(position + forward);
        camera->setUpVector(up);
        return;
    }
    if (aircraftNode != nullptr) aircraftNode->setVisible(ownModelShown());
    const double d = chaseZoom + doubleModelSize;
    // The offset is first built as if the aircraft headed north: azimuth 0 and elevation 0 give
    // (0, 0, -d), straight behind. It is then turned by the heading. At 90 degrees x becomes -d
    // and z becomes 0, so the camera stands west of an aircraft flying east.
    const double az = (viewAzimuthOffset + liveAzimuthOffset) / kDegreesPerRadian;
    const double el = (viewElevationOffset + liveElevationOffset) / kDegreesPerRadian;
    const double vx = -d * std::sin(az) * std::cos(el), vy = d * std::sin(el), vz = -d * std::cos(az) * std::cos(el);
    const double h = heading / kDegreesPerRadian;
    const double x = vx * std::cos(h) + vz * std::sin(h);
    const double z = -vx * std::sin(h) + vz * std::cos(h);
    camera->setPosition(irr::core::vector3df(static_cast<float>(x), static_cast<float>(vy) + eye, static_cast<float>(z)));
    if (aircraftNode != nullptr) {
        // Without a current attitude the model is turned wings level along the track instead of
        // keeping the last bank and pitch: a frozen bank is what a failed attitude indicator
        // shows. Its colour says so (step 9).
        const irr::core::matrix4 turned =
            hasAttitude ? m : Matrix3x32Matrix4x4(createYawMatrix(heading / kDegreesPerRadian));
        // The absolute transformation is brought up to date by hand because clearDepthsForOverlay
        // reads it before the model is rendered. Without this the depths would be cleared around
        // the place and attitude of an earlier update.
        aircraftNode->setRotation(irrcompat::getRotationDegrees(turned));
        aircraftNode->setPosition(irr::core::vector3df(0.f, eye, 0.f));
        aircraftNode->updateAbsolutePosition();
    }
    // The view from outside keeps the world upright and looks at the aircraft. The up vector has
    // to be set again because a cockpit frame may have left a banked one in the camera.
    camera->setRotation(irr::core::vector3df(0, 0, 0));
    camera->setUpVector(irr::core::vector3df(0, 1, 0));
    camera->setTarget(irr::core::vector3df(0.f, eye, 0.f));
}

// Counts the wide mesh's inner bands that can be left out because the near mesh hides them; 0
// means the whole wide mesh is drawn.
irr::u32 Map3D::hiddenWideBands(ITerrainSource* terrain) const {
    // Only a near mesh with a height everywhere covers the view wherever it lies; holes in it
    // show the wide mesh.
    if (!skipHiddenWideBands || terrain == nullptr || terrain->isMeshPartlyUndefined()) return 0;
    // A band whose outer ring lies inside the near mesh's square, with a kilometre to spare for
    // the heights, lies under the near terrain wherever the view sees it.
    const double radius = terrain->getActiveMeshRadius();
    // Where the far plane cuts into the near mesh, the wide one shows beyond the cut.
    if (camera == nullptr || camera->getFarValue() < 3.0 * radius) return 0;
    // The two meshes may have been built around different places, so the distance between their
    // origins is taken off. A radius of 20000 with origins 3000 apart leaves a reach of 16000.
    const double reach = radius - calcDistance2(terrainMeshOrigin, wideTerrainMeshOrigin) - 1000.0;
    irr::u32 bands = 0;
    // outer is the outer radius of the band under test, starting with the innermost. With an inner
    // radius of 1000 and a factor of 2 the bands would end at 2000, 4000, 8000 and 16000, and a
    // reach of 9000 would hide three of them. The second condition leaves at least one band: 5
    // rings enclose 4 bands, of which at most 3 are hidden.
    double outer = terrainmesh::kWideInnerRadius * terrainmesh::kWideRingFactor;
    while (outer <= reach && bands + 1 < static_cast<irr::u32>(terrainmesh::kWideRings - 1)) {
        ++bands;
        outer *= terrainmesh::kWideRingFactor;
    }
    return bands;
}

// Gives the limit below which the sky need not be drawn, as a tangent of the angle downwards. Each
// early return of -1 stands for no limit, the value drawSky also uses for a whole sky. The near
// mesh must already be placed for this frame, which holds because drawSky asks only after that
// mesh has been drawn.
float Map3D::nearTerrainCoversBelow(ITerrainSource* terrain) const {
    // Only a near mesh with a height everywhere is one unbroken surface.
    if (!skyOnlyWhereUncovered || terrain == nullptr || terrain->isMeshPartlyUndefined() || terrainNode == nullptr ||
        sceneManager == nullptr)
        return -1.f;
    irr::scene::ICameraSceneNode* active = sceneManager->getActiveCamera();
    irr::scene::IMesh* mesh = terrainNode->getMesh();
    // The scan below reads a single buffer, so a mesh split into several would be judged by a part
    // of its surface.
    if (active == nullptr || mesh == nullptr || mesh->getMeshBufferCount() != 1) return -1.f;
    const irr::scene::IMeshBuffer* buffer = mesh->getMeshBuffer(0);
    // The cast of the vertices further down holds only for the standard vertex type; with another
    // type the stride would be wrong.
    if (buffer->getVertexType() != irr::video::EVT_STANDARD || buffer->getVertexCount() == 0) return -1.f;
    // The near mesh stands unturned and unscaled where it was drawn: the camera in its frame is a
    // shift away.
    irr::core::matrix4 placed = terrainNode->getAbsoluteTransformation();
    const irr::core::vector3df shift = placed.getTranslation();
    // With the shift removed, an identity matrix proves that neither rotation nor scale is left,
    // so a plain subtraction brings the camera into the mesh's frame.
    placed.setTranslation(irr::core::vector3df(0.f, 0.f, 0.f));
    if (!placed.isIdentity()) return -1.f;
    // This local hides the member of the same name: it is the active camera's position in mesh
    // coordinates, not the camera node.
    const irr::core::vector3df camera = active->getAbsolutePosition() - shift;
    // The surface within kCoverNearby across from the camera lies between the vertices of the
    // triangles that reach there, none of whose sides is a kilometre long: within twice that.
    const auto* v = static_cast<const irr::video::S3DVertex*>(buffer->getVertices());
    const float reach = static_cast<float>(2.0 * map3dmath::kCoverNearby);
    // Starts at minus infinity so that ground below sea level also counts. If no vertex lies
    // within reach, this value is passed on unchanged.
    float highestNearby = -HUGE_VALF;
    for (irr::u32 i = 0; i < buffer->getVertexCount(); ++i) {
        const float dx = v[i].Pos.X - camera.X, dz = v[i].Pos.Z - camera.Z;
        // Squares are compared to spare a root for each vertex, and only the horizontal distance
        // counts, since the search is for the highest ground around the camera.
        if (dx * dx + dz * dz <= reach * reach) highestNearby = std::max(highestNearby, v[i].Pos.Y);
    }
    // The build leaves the mesh's square and its lowest height in the buffer's box.
    const irr::core::aabbox3df& box = buffer->getBoundingBox();
    return static_cast<float>(map3dmath::coveredDepressionTangent(camera, box.MinEdge.X, box.MaxEdge.X, box.MinEdge.Z,
                                                                  box.MaxEdge.Z, box.MinEdge.Y, highestNearby,
                                                                  active->getNearValue(), active->getFarValue()));
}

// Returns a thinned index list for the mesh, or null when the full triangles are to be used. The
// list belongs to coarseNear or coarseWide, so the pointer holds only until that one is rebuilt;
// callers must not free or keep it.
const std::vector<irr::u16>* Map3D::coarseTriangles(const irr::scene::IMeshBuffer* buffer, bool wide, irr::u32 hidden,
                                                     ITerrainSource* terrain) {
    if (!coarseFarTerrain || buffer == nullptr) return nullptr;
    if (wide) {
        // The left-out inner bands must be the layout's own.
        if (hidden > static_cast<irr::u32>(
                         terrainlevels::firstMergedWideRing(std::min(kCoarseWideTwice, kCoarseWideFlatFrom))))
            return nullptr;
    } else if (terrain == nullptr || terrain->isMeshPartlyUndefined()) {
        // Where heights are missing the shader cuts the surface off along the cells' edges.
        return nullptr;
    }
    CoarseTerrain& kept = wide ? coarseWide : coarseNear;
    // The list is rebuilt only when the buffer is another one or its vertex change counter has
    // moved. Code that alters the heights in place has to mark the buffer dirty, or the old choice
    // of triangles goes on being drawn over the new heights.
    if (kept.from != buffer || kept.vertexState != buffer->getChangedID_Vertex()) {
        kept.from = buffer;
        kept.vertexState = buffer->getChangedID_Vertex();
        kept.triangles = wide ? terrainlevels::coarseWideTriangles(*buffer, kCoarseWideTwice, kCoarseWideFourTimes,
                                                                   kCoarseWideFlatFrom, kCoarseFlatness)
                              : terrainlevels::coarseNearTriangles(*buffer, kCoarseNearFrom, kCoarseFlatFrom,
                                                                   kCoarseFlatness);
    }
    // An empty result stays cached as well, so a mesh that cannot be thinned is not tried again
    // until its vertices change.
    return kept.triangles.empty() ? nullptr : &kept.triangles;
}

// Draws near mesh, sky and wide mesh in one of two orders. With terrainShortcuts they come front
// to back, near, sky, wide, and the depth test discards what is hidden; otherwise they come back
// to front, sky, wide, near. The caller passes withSky as false when it has drawn the sky itself.
void Map3D::drawTerrain(bool withSky) {
    // The sky, when it is drawn here: after the near terrain and only where that left the view
    // empty (the pixels under the terrain are not shaded twice), or first where no near terrain
    // is drawn. Under the wide terrain either way, as when drawn before all.
    bool skyPending = withSky;
    auto drawSky = [&](bool behind) {
        if (!skyPending || skyNode == nullptr) return;
        // Cleared before the drawing, so the sky is drawn at most once however many paths call
        // this.
        skyPending = false;
        skyDepthTests.clear();
        if (behind)
            for (irr::u32 i = 0; i < skyNode->getMaterialCount(); ++i) {
                // The material belongs to the node and outlives the frame, so its own depth test
                // is stored and put back at the end. When the sky is not drawn behind something,
                // the list stays empty and the restoring loop does nothing.
                skyDepthTests.push_back(skyNode->getMaterial(i).ZBuffer);
                skyNode->getMaterial(i).ZBuffer = irr::video::ECFN_LESSEQUAL;
            }
        {
            const SceneDepth depth(driver, behind);
            const bool gradient = skyFromVertexColours && skyGradient != nullptr && skyNode->getMaterialCount() > 0;
            // The sky is cut only when its gradient is drawn behind the near terrain; in the other
            // cases there is no terrain in the picture yet that could hide it.
            skyCutBelow = gradient && behind ? nearTerrainCoversBelow(terrainOf(context)) : -1.f;
            const bool plain =
                gradient && skyGradient->draw(driver, sceneManager->getActiveCamera(),
                                              static_cast<irr::video::E_COMPARISON_FUNC>(skyNode->getMaterial(0).ZBuffer),
                                              skyCutBelow);
            // Reached when the gradient is switched off, missing, or reports that it did not draw.
            // The node then draws the whole sky, and the cut is reset so that the member does not
            // tell of one that was not made.
            if (!plain) {
                skyCutBelow = -1.f;
                renderNode(skyNode, false);
            }
        }
        for (irr::u32 i = 0; i < skyDepthTests.size(); ++i) skyNode->getMaterial(i).ZBuffer = skyDepthTests[i];
    };
    ITerrainSource* terrain = terrainOf(context);
    irr::scene::ICameraSceneNode* active = sceneManager->getActiveCamera();
    if (active == nullptr) {
        drawSky(false);
        return;
    }
    active->updateAbsolutePosition();
    active->OnAnimate(device->getTimer()->getTime());
    // The unscaled view is copied once, because drawNode derives the wide mesh's view from it and
    // it has to be put back afterwards.
    const irr::core::matrix4 view = active->getViewMatrix();
    // behind: drawn only where nothing of the scene is yet (see SceneDepth).
    auto drawNode = [&](irr::scene::IMeshSceneNode* node, const ChartPosition& origin, bool scaled, bool behind) {
        // The node is placed by the offset of its mesh's origin from the own position. The mesh
        // therefore slides under the aircraft as it moves and need not be rebuilt for every frame.
        node->setPosition(ChartPosition2Vector3df(position, origin, 0.f));
        for (irr::u32 i = 0; i < node->getMaterialCount(); ++i) {
            node->getMaterial(i).setTexture(0, terrainGradientTexture);
            node->getMaterial(i).setTexture(1, detailTexture);
        }
        // Visibility has to come first: Irrlicht's OnAnimate skips hidden nodes, and it is what
        // updates the absolute transformation used in the next line. In the other order the mesh
        // would be drawn where it last stood.
        node->setVisible(true);
        node->OnAnimate(device->getTimer()->getTime());
        driver->setTransform(irr::video::ETS_WORLD, node->getAbsoluteTransformation());
        if (scaled) {
            // Shrinking view space to a tenth about the eye leaves each point in the same
            // direction, so the picture is the same, while a vertex 50000 ahead gets a depth of
            // 5000. That brings ground beyond the far plane within it. These depths do not compare
            // with those of the unscaled scene.
            irr::core::matrix4 scale;
            scale.setScale(irr::core::vector3df(0.1f, 0.1f, 0.1f));
            driver->setTransform(irr::video::ETS_VIEW, scale * view);
        } else {
            driver->setTransform(irr::video::ETS_VIEW, view);
        }
        driver->setTransform(irr::video::ETS_PROJECTION, active->getProjectionMatrix());
        if (node->getMaterialCount() > 0) {
            // A copy, so the changes to depth test, shader and filters hold for this draw only and
            // the node's own material stays as it was.
            irr::video::SMaterial material = node->getMaterial(0);
            if (behind) material.ZBuffer = irr::video::ECFN_LESSEQUAL;
            // Only a material that is exactly the terrain material is exchanged; a mesh that
            // carries another type keeps it.
            if (!terrainLightPerVertex && static_cast<int>(material.MaterialType) == terrainMaterial)
                material.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(terrainPerPixelMaterial);
            if (nearestTerrainTexels)
                for (int layer : {0, 1}) {
                    material.TextureLayer[layer].TrilinearFilter = false;
                    material.TextureLayer[layer].BilinearFilter = false;
                }
            driver->setMaterial(material);
        }
        // Lives to the end of the lambda, so it covers each of the three ways of drawing below and
        // their early returns.
        const SceneDepth depth(driver, behind);
        irr::scene::IMesh* mesh = node->getMesh();
        // Bands may be dropped only from the wide mesh and only when the near one was drawn before
        // it. Otherwise nothing would fill the gap.
        const irr::u32 hidden = scaled && behind ? hiddenWideBands(terrain) : 0;
        // The number of indices in one band: one quad per ring vertex, made of two triangles with
        // three indices each.
        const irr::u32 band = static_cast<irr::u32>(terrainmesh::kWideRingVertices) * 6;
        if (cullOutsideView && mesh != nullptr && mesh->getMeshBufferCount() == 1) {
            std::unique_ptr<TerrainPieces>& pieces = scaled ? widePieces : nearPieces;
            // The pieces are made at the first use, one set for each mesh, and kept, so update can
            // reuse its work from one frame to the next.
            if (pieces == nullptr) pieces = std::make_unique<TerrainPieces>(driver);
            pieces->update(mesh->getMeshBuffer(0), hidden * band, coarseTriangles(mesh->getMeshBuffer(0), scaled, hidden, terrain));
            // With no pieces the code falls through to the undivided drawing below, so a mesh that
            // cannot be split still appears.
            if (pieces->pieceCount() > 0) {
                // The wide mesh's depths are scaled: only the side planes bound it.
                pieces->draw(*active->getViewFrustum(), node->getAbsoluteTransformation(), !scaled);
                node->setVisible(false);
                return;
            }
        }
        if (hidden > 0 && mesh != nullptr && mesh->getMeshBufferCount() == 1) {
            // The bands are laid out from the outermost inwards: the visible ones lead.
            irr::scene::IMeshBuffer* b = mesh->getMeshBuffer(0);
            // Dropping the hidden bands is just a shorter index count. With 64 vertices to a ring
            // a band would take 384 indices, and two hidden bands would save 768 of them, or 256
            // triangles. The size test keeps the unsigned subtraction from wrapping round.
            if (b->getIndexType() == irr::video::EIT_16BIT && b->getIndexCount() >= hidden * band) {
                driver->drawVertexPrimitiveList(b->getVertices(), b->getVertexCount(), b->getIndices(),
                                                (b->getIndexCount() - hidden * band) / 3, b->getVertexType(),
                                                irr::scene::EPT_TRIANGLES, irr::video::EIT_16BIT);
                node->setVisible(false);
                return;
            }
        }
        for (irr::u32 i = 0; mesh != nullptr && i < mesh->getMeshBufferCount(); ++i)
            driver->drawMeshBuffer(mesh->getMeshBuffer(i));
        // Nodes are visible only during their own draw; the two early returns above therefore hide
        // the node as well.
        node->setVisible(false);
    };
    const bool nearUndefined = terrain == nullptr || terrain->isWholeMeshUndefined();
    const bool drawNear = terrainNode != nullptr && activeFilter.terrain && !nearUndefined;
    if (wideTerrainNode != nullptr) {
        const bool wideUndefined = terrain == nullptr || terrain->isWholeWideMeshUndefined();
        // No terrain is to be shown, so the sky needs no test against it and is drawn plainly.
        if ((wideUndefined && nearUndefined) || !activeFilter.terrain) {
            drawSky(false);
            return;
        }
        if (terrainShortcuts) {
            // The near mesh first, then the wide one only where the near one left the view
            // empty: the pixels the wide mesh would have drawn under the near one are not shaded.
            if (drawNear) drawNode(terrainNode, terrainMeshOrigin, false, false);
            drawSky(drawNear);
            drawNode(wideTerrainNode, wideTerrainMeshOrigin, true, drawNear);
            // drawNode left the scaled view in the driver. Without this line whatever is drawn
            // next with the current view would be shrunk to a tenth.
            driver->setTransform(irr::video::ETS_VIEW, view);
            return;
        }
        drawSky(false);
        drawNode(wideTerrainNode, wideTerrainMeshOrigin, true, false);
        driver->setTransform(irr::video::ETS_VIEW, view);
        if (drawNear) drawNode(terrainNode, terrainMeshOrigin, false, false);
        return;
    }
    // Without a wide mesh only the near one can cover the sky. If it was not drawn, the sky goes
    // without the depth test.
    if (drawNear) drawNode(terrainNode, terrainMeshOrigin, false, false);
    drawSky(drawNear);
}

// Draws one frame into rect. The order of the numbered steps matters: the sensor values fix the
// eye, the eye fixes the camera, and the camera is used by terrain, elements, labels and traffic.
// Camera and viewport are changed for the view and put back before the instruments.
void Map3D::render(irr::core::rect<int> rect) {
    if (bare || driver == nullptr) return;
    PanelManager* panels = context->panelManager;
    SensorManager* sensors = context->sensorManager;
    // 1. The toast box keeps clear of the button column.
    if (panels != nullptr && settingsButton != nullptr) {
        const int bottom = settingsButton->getAbsolutePosition().LowerRightCorner.Y;
        // The area starts at the top one of the two buttons that may be hidden; if neither is
        // visible, the area set before remains.
        if (centerButton != nullptr && centerButton->isVisible())
            panels->updateNonMessageYArea(centerButton->getAbsolutePosition().UpperLeftCorner.Y, bottom);
        else if (altButton != nullptr && altButton->isVisible())
            panels->updateNonMessageYArea(altButton->getAbsolutePosition().UpperLeftCorner.Y, bottom);
    }
    // 2. Reset.
    sortedLabels.clear();
    panelRect = rect;
    if (panels != nullptr) chart = panels->getChartContainer();
    // 3. Background and camera. A sky box covers the whole view, opaque: then nothing of the
    // background would be seen.
    const bool skyBox = skyNode != nullptr && skyNode->getType() == irr::scene::ESNT_SKY_BOX;
    if (!(terrainShortcuts && skyBox)) driver->draw2DRectangle(backgroundColor, rect);
    // The frame starts without clearing the depths (the 2D pages need none).
    driver->clearZBuffer();
    // From here on projected screen coordinates are relative to the panel. Code that draws in
    // whole-screen coordinates therefore adds the panel's corner, as labels and traffic texts do.
    driver->setViewPort(rect);
    sceneManager->setAmbientLight(irr::video::SColorf(0.5f, 0.5f, 0.5f, 1.f));
    // The scene manager has one active camera at a time. This one is remembered and made active
    // again in step 23.
    irr::scene::ICameraSceneNode* previousCamera = sceneManager->getActiveCamera();
    // The height is raised to at least 1 so that a collapsed panel does not divide by zero.
    camera->setAspectRatio(static_cast<irr::f32>(rect.getWidth()) / static_cast<irr::f32>(std::max(1, rect.getHeight())));
    camera->setFOV(fieldOfView);
    sceneManager->setActiveCamera(camera);
    // 4. Light.
    if (aircraftNode != nullptr)
        light->setPosition(aircraftNode->getPosition() + irr::core::vector3df(0.f, doubleModelSize, doubleModelSize));
    // 5. Sensors. A record that is not current counts as none: the scene stays where the last
    // current one put it, also in a view made or first shown since (the sensor manager keeps it).
    auto* attitude = currentRecordOf<Attitude_Data>(sensors, ISensorData::ATTITUDE);
    auto* altitudeRecord = currentRecordOf<Altitude_Data>(sensors, ISensorData::ALTITUDE);
    auto* headingRecord = currentRecordOf<Heading_Data>(sensors, ISensorData::HEADING);
    auto* positionRecord = currentRecordOf<Position_Data>(sensors, ISensorData::POSITION);
    const SensorManager::LastKnownPlace noPlace;
    const SensorManager::LastKnownPlace& known = sensors != nullptr ? sensors->getLastKnownPlace() : noPlace;
    // The order of choice is the current record, then the last known value, then what the member
    // already holds. Heading and position below follow the same rule.
    if (altitudeRecord != nullptr) altitude = altitudeRecord->altitude;
    else if (known.altitudeKnown) altitude = known.altitude;
    if (headingRecord != nullptr) heading = headingRecord->heading;
    else if (known.headingKnown) heading = known.heading;
    if (positionRecord != nullptr) position = ChartPosition{positionRecord->longitude, positionRecord->latitude};
    else if (known.positionKnown) position = known.position;
    // These flags tell a fresh value from a kept one. ownModelShown, trafficToShow and the
    // terrain's warning colours depend on them, because a kept position looks just like a current
    // one in the members.
    frame.altitudeCurrent = altitudeRecord != nullptr;
    frame.trackCurrent = headingRecord != nullptr;
    frame.positionCurrent = positionRecord != nullptr;
    frame.hasAcceleration = false;
    frame.lateral = 0.0;
    if (auto* acc = currentRecordOf<Acceleration_Data>(sensors, ISensorData::ACCELERATION)) {
        // Takes the sideways share of the whole acceleration, so the unit drops out: x = 3, y = 0,
        // z = 4 gives 0.6. At length 0 the division is avoided and x is used, which is then 0
        // itself.
        const double length = std::sqrt(acc->x * acc->x + acc->y * acc->y + acc->z * acc->z);
        frame.lateral = length > 0.0 ? acc->x / length : acc->x;
        frame.hasAcceleration = true;
    }
    frame.indicatedAltitude = sensors != nullptr ? sensors->getIndicatedAltitude() : altitude;
    {
        int worst = 0;
        bool maybe = false;
        // A single sensor at level 2 outweighs any number at level 1, whatever their order; other
        // levels count as no warning.
        for (ISensorData::Type t : {ISensorData::ATTITUDE, ISensorData::HEADING, ISensorData::POSITION, ISensorData::ALTITUDE}) {
            const int w = warningOf(sensors, t);
            if (w == 2) worst = 2;
            if (w == 1) maybe = true;
        }
        // Without a current attitude the model stands wings level (step 7), which no attitude
        // says: its colour tells that its bank and pitch are no reading, whatever the sensor's
        // warning level.
        if (attitude == nullptr) worst = 2;
        frame.warning = worst == 2 ? 2 : maybe ? 1 : 0;
    }
    // 6. Eye altitude.
    ITerrainSource* terrain = terrainOf(context);
    // Without a terrain source the ground is taken as 0.
    const double ground = terrain != nullptr ? terrain->getCurrentElevation(true) : 0.0;
    frame.eyeAltitude = map3dmath::eyeAltitude(altitude, ground);
    // 7. Camera.
    irr::core::matrix4 orientation;
    // Without an attitude the matrix stays the identity. placeCamera is told so by its first
    // argument and does not take the identity for a reading.
    if (attitude != nullptr) orientation = Matrix3x32Matrix4x4(attitude->orientation);
    placeCamera(attitude != nullptr, orientation);
    // 8. Element window.
    const map3dmath::Window window = map3dmath::elementWindow(position, viewRange);
    // Stored in members because isInside works on them; they must be set before the chart elements
    // are drawn in step 14.
    viewWest = window.west;
    viewEast = window.east;
    viewNorth = window.north;
    viewSouth = window.south;
    viewLonSpan = window.lonSpan;
    viewLatSpan = window.latSpan;
    // 9. Own-model colours.
    colourOwnModel();
    // 10. Driver reset.
    driver->setMaterial(irr::video::SMaterial());
    // The driver keeps its transforms between draws. All of them, the texture matrices included,
    // are reset so that nothing drawn before this view shifts or scales its content.
    const irr::core::matrix4 identity;
    driver->setTransform(irr::video::ETS_PROJECTION, identity);
    driver->setTransform(irr::video::ETS_VIEW, identity);
    driver->setTransform(irr::video::ETS_WORLD, identity);
    for (irr::u32 i = 0; i < irr::video::MATERIAL_MAX_TEXTURES; ++i)
        driver->setTransform(static_cast<irr::video::E_TRANSFORMATION_STATE>(irr::video::ETS_TEXTURE_0 + i), identity);
    setVisible(true);
    // Outside mode 0 the model has to stay hidden, whatever the call before switched on.
    if (viewMode != 0 && aircraftNode != nullptr) aircraftNode->setVisible(false);
    // The camera comes before the other nodes, because rendering it puts its view and projection
    // in place of the identities just set.
    renderNode(camera, false);
    // The driver collects dynamic lights. Without clearing them first, rendering the light node in
    // every frame would pile up copies until the driver's limit is reached.
    driver->deleteAllDynamicLights();
    driver->setAmbientLight(sceneManager->getAmbientLight());
    renderNode(light, false);
    // With the shortcuts, a sky box is drawn with the terrain (drawTerrain).
    const bool skyWithTerrain = terrainShortcuts && skyBox;
    if (!skyWithTerrain) renderNode(skyNode, false);
    driver->setAllowZWriteOnTransparent(true);
    // 11. Clearance altitude.
    frame.clearance = maxElevationNearby + 110.0;
    // 12. Terrain shader constants.
    frame.secs = getSecs();
    if (terrain != nullptr && context->materialManager != nullptr)
        if (OGLES2TerrainCB* cb = context->materialManager->getTerrainCB()) {
            double lowest = terrain->getMinTerrainElevationInVicinity();
            double highest = maxElevationNearby;
            if (wideTerrainNode != nullptr) {
                // The limits have to span both meshes, as they share one terrain shader: the lower
                // minimum and the higher maximum are taken.
                lowest = std::min(terrain->getMinWideTerrainElevation(), lowest);
                highest = std::max(terrain->getMaxWideTerrainElevation(), highest);
            }
            // The light's direction circles with time: at 0 secs it points along X, at 10 secs a
            // is about 1.571 and it points along Z, and after 40 secs it has come round. Its
            // downward part stays -1.
            const double a = frame.secs * 0.1570796327;
            cb->setLightDirection(irr::core::vector3df(static_cast<float>(std::cos(a)), -1.f, static_cast<float>(std::sin(a))));
            cb->setHeightLimits(static_cast<float>(lowest), static_cast<float>(terrain->getAverageTerrainElevationInVicinity()),
                                static_cast<float>(highest), static_cast<float>(altitude));
            // The warning colours compare the terrain with the own altitude over the own
            // position: without both current they would warn of (or clear) a place and height
            // the aircraft may have left long ago.
            auto* gs = currentRecordOf<GroundSpeed_Data>(sensors, ISensorData::GROUND_SPEED);
            // An unknown ground speed counts as fast, so the colours stay on without that sensor.
            // They go off at a known speed of 15 or less.
            cb->setWarningColorsEnabled(frame.altitudeCurrent && frame.positionCurrent &&
                                        (gs == nullptr || gs->groundSpeed > 15.0));
        }
    // 13. Terrain.
    drawTerrain(skyWithTerrain);
    // 14. Chart elements.
    if (chart != nullptr) {
        const ChartPosition nw{viewWest, viewNorth}, se{viewEast, viewSouth};
        // The chart is searched with the window's own corners, while the leaf test gets normalised
        // ones.
        const ChartPosition nwN{Angle0to360(viewWest), Latitudinize(viewNorth)};
        const ChartPosition seN{Angle0to360(viewEast), Latitudinize(viewSouth)};
        // Obstructions met on this walk raise frame.clearance, so its value is final only after
        // the loop.
        for (int index : chart->getOverlappingLeafes(nw, se)) renderMapElements(index, &frame.clearance, nwN, seN);
    }
    // 15. Labels, farthest first.
    if (drawer != nullptr) drawer->setAutoResetTransformEnabled(false);
    for (const auto& entry : sortedLabels) renderLabelNow(entry.second);
    if (drawer != nullptr) {
        // The automatic reset is off during the label loop and one reset follows it. It must be
        // switched on again, since the drawer is also used by other steps.
        drawer->setAutoResetTransformEnabled(true);
        drawer->reset2DTransforms();
    }
    // 16. Tunnel.
    if (renderTunnel && context->procedureManager != nullptr) {
        IProcedure* current = context->procedureManager->getCurrentProcedure();
        // Having no procedure is expressed by a null pointer or by the manager's own null
        // procedure, so both are tested.
        if (current != nullptr && current != context->procedureManager->getNullProcedure()) {
            if (tunnelNode == nullptr) {
                renderProcedure(current);
            } else {
                // The tunnel's mesh is fixed to its own origin and, like the terrain, is placed
                // anew against the moving own position.
                tunnelNode->setPosition(ChartPosition2Vector3df(position, tunnelMeshOrigin, 0.f));
                renderNode(tunnelNode, true);
            }
        }
    }
    // 17. Everything after this lies over the scene.
    clearDepthsForOverlay();
    // 18. Traffic.
    drawTraffic();
    // 19. Reference width of the cockpit overlay.
    {
        // The overlay is 8 steps wide, a step being 4 percent of the screen's height unless the
        // panel is too narrow. A height of 1000 gives a step of 40 and a width of 320. A panel 800
        // wide with a tape ratio of 0.15 leaves (800 - 480) * 0.9 = 288, so the width becomes 288
        // and the step 36.
        const float a = static_cast<float>(screenSize.Height) * 0.04f;
        const float b = (static_cast<float>(rect.getWidth()) - 4.f * static_cast<float>(tapeWidthRatio) * rect.getWidth()) * 0.9f;
        frame.referenceWidth = 8.f * a;
        frame.step = a;
        if (b <= 8.f * a) {
            frame.referenceWidth = b;
            frame.step = b / 8.f;
        }
    }
    // 20. Own model or cockpit overlay.
    if (viewMode == 0) {
        if (ownModelShown()) {
            aircraftNode->setVisible(true);
            renderNode(aircraftNode, false);
        }
    } else {
        drawCockpitOverlay();
    }
    // 21.
    setVisible(false);
    // 22. Buttons time-out.
    if (buttonsShown && TimeDiff(static_cast<uint32_t>(getMilliSecs()), lastInteractionTime) > 5000) {
        liveElevationOffset = liveAzimuthOffset = 0.f;
        buttonsShown = false;
        dragging = false;
        OnHideGUI();
    }
    // 23.
    sceneManager->setActiveCamera(previousCamera);
    // The viewport is widened to the whole screen before the instruments are drawn over the scene.
    driver->setViewPort(irr::core::rect<int>(0, 0, static_cast<int>(driver->getScreenSize().Width),
                                             static_cast<int>(driver->getScreenSize().Height)));
    // 24. Instruments.
    if (drawer != nullptr) drawer->setAutoResetTransformEnabled(false);
    // The drawing order is also the stacking order where instruments overlap. flushTicks follows
    // them within the same batch, before the transforms are reset.
    if (renderSpeedBar) drawSpeedTape();
    if (renderBank) drawBank();
    if (renderTrackBar) drawTrackTape();
    if (renderAltBar) drawAltitudeTape();
    if (renderVSpeedBar) drawVerticalSpeedTape();
    if (renderSpeedBar) drawAngleOfAttack();
    if (renderTrueMagHeading) drawHeadingTexts();
    flushTicks();
    if (drawer != nullptr) {
        drawer->setAutoResetTransformEnabled(true);
        drawer->reset2DTransforms();
    }
    // 25.
    if (panels != nullptr) {
        panels->drawPanelSeperator(rect, irr::video::SColor(0x80000000));
        panels->setMap3DHasIFRElements(activeFilter.lowIFR || activeFilter.highIFR);
    }
}

// A true result also proves that aircraftNode is not null. clearDepthsForOverlay and step 20 of
// render rely on this and use the node without a test.
bool Map3D::ownModelShown() const {
    // Without a current position the model would stand where the aircraft no longer is.
    return viewMode == 0 && aircraftNode != nullptr && frame.positionCurrent;
}

// Used both by drawTraffic and by the depth clearing before it, so the two agree on whether there
// is traffic.
Traffic_Data* Map3D::trafficToShow() const {
    // Targets are placed and labelled relative to the own position and altitude: without both
    // current, their places and height differences would be invented.
    if (!frame.positionCurrent || !frame.altitudeCurrent) return nullptr;
    return currentRecordOf<Traffic_Data>(context->sensorManager, ISensorData::TRAFFIC);
}

void Map3D::clearDepthsForOverlay() {
    // Of what follows, only the traffic symbols and the own model test depths. A full clear of a
    // large view's depths costs a software rasteriser more than a millisecond per frame; the own
    // model covers a small part of it.
    Traffic_Data* traffic = trafficToShow();
    irr::scene::ICameraSceneNode* active = sceneManager->getActiveCamera();
    // Traffic symbols can stand anywhere in the view, so one entry in the record is enough for a
    // full clear. Without an active camera the model's area cannot be worked out, which also ends
    // in the full clear.
    if (!clearDepthsUnderOwnModelOnly || (traffic != nullptr && !traffic->traffic.empty()) || active == nullptr) {
        driver->clearZBuffer();
        return;
    }
    // Neither traffic nor own model will follow, so nothing is left that tests the old depths.
    if (!ownModelShown()) return;
    // The model's own box turned with it (placed by placeCamera): far closer round it than a box
    // upright in the world.
    irr::core::rect<int> area;
    // The product applies from right to left: model to world, world to view, view to projection.
    // The two calls must stay in this order, because screenArea fills the area that
    // clearDepthsWithin uses. If either fails, the whole buffer is cleared, so the model is not
    // cut by old terrain depths.
    if (!map3dmath::screenArea(
            aircraftNode->getBoundingBox(),
            active->getProjectionMatrix() * active->getViewMatrix() * aircraftNode->getAbsoluteTransformation(),
            panelRect, area) ||
        !targetcopy::clearDepthsWithin(driver, area))
        driver->clearZBuffer();
}

void Map3D::drawTraffic() {
    SensorManager* sensors = context->sensorManager;
    Traffic_Data* record = trafficToShow();
    if (record == nullptr) return;
    irr::scene::ICameraSceneNode* active = sceneManager->getActiveCamera();
    if (active != nullptr) active->updateAbsolutePosition();
    const int w = panelRect.getWidth(), h = panelRect.getHeight();
    // Font, drawer and texture may each be missing; the loop then leaves out only the parts that
    // need them.
    irr::gui::IGUIFont* font = guiEnvironment != nullptr && guiEnvironment->getSkin() != nullptr
                                   ? guiEnvironment->getSkin()->getFont()
                                   : nullptr;
    // Feet per metre, so a difference of 100 is written as 328.08 before formatting. A configured
    // unit replaces the factor only if its number is below 5, which keeps the table access in
    // range.
    double unitFactor = 3.2808;
    if (context->unitConverter != nullptr) {
        const unsigned unit = context->unitConverter->defaultUnits[units::ALTITUDE];
        if (unit < 5) unitFactor = units::UnitConverter::lengthFactors[unit][0];
    }
    for (const auto& entry : record->traffic) {
        const TrafficElement& target = entry.second;
        // These are marker values for a missing altitude or position, assigned as they stand, so
        // an exact comparison of floating-point numbers works here.
        if (target.altitude == -100000.0 || target.longitude == -360.0 || target.latitude == -360.0) continue;
        double d = 0.0;
        // No current own altitude to compare the target's with (a pressure altimeter whose
        // pressure is silent): like a target without an altitude, it has no place in the view.
        if (sensors != nullptr && !sensors->getAltitudeDifference(d, &target)) continue;
        const ChartPosition where{target.longitude, target.latitude};
        if (calcDistance2(position, where) > map3dmath::trafficDistanceLimit) continue;
        // The height is the own altitude plus the difference, so the target stands correctly
        // relative to this view even if the two altitudes have a common error.
        const irr::core::vector3d<irr::f64> p64 = ChartPosition2Vector3df64(position, where, altitude + d, 10000);
        const irr::core::vector3df p(static_cast<float>(p64.X), static_cast<float>(p64.Y), static_cast<float>(p64.Z));
        const irr::core::position2d<irr::s32> s = collisionManager->getScreenCoordinatesFrom3DPosition(p, active, true);
        // Coordinates are relative to the panel. Targets outside it are skipped whole, so symbol,
        // texture and text appear or vanish together.
        if (!(s.X >= 0 && s.X < w && s.Y >= 0 && s.Y < h)) continue;
        if (target.groundtrack != -360.0f && trafficNode != nullptr) {
            const float alt = static_cast<float>(altitude);
            // The symbol is drawn at a quarter of the distance, in the same direction from the
            // point at own altitude: a target at (4000, alt + 400, 8000) is put at (1000, alt +
            // 100, 2000).
            trafficNode->setPosition(irr::core::vector3df(0.25f * p.X, alt + 0.25f * (p.Y - alt), 0.25f * p.Z));
            double pitch = 0.0;
            // Feet per minute and knots are both turned into metres per second before the angle is
            // taken: a climb of 1000 at 120 knots is 5.08 against 61.73, about 4.7 degrees. If
            // either value is marked invalid, the symbol stays level. The sign is negative because
            // the yaw below turns the model by a further 180 degrees.
            if (target.climbRate != TrafficElement::invalidInt && target.velocity != TrafficElement::invalidInt)
                pitch = -std::atan2(target.climbRate * 0.3048 / 60.0, target.velocity * 0.514444444);
            const Matrix3x3 m = createYawMatrix((target.groundtrack + 180.0) / kDegreesPerRadian) *
                                createPitchMatrix(pitch);
            trafficNode->setRotation(irrcompat::getRotationDegrees(Matrix3x32Matrix4x4(m)));
            const float height = trafficBox.MaxEdge.Y - trafficBox.MinEdge.Y;
            // The scale grows with the distance, so the apparent size stays the same. For a box 2
            // high and a target 8000 away it is 25; the symbol is then 50 high at 2000, or 0.025
            // of its distance, for every target. A box without height falls back to a scale of 1.
            const float scale =
                height > 0.f ? (p - irr::core::vector3df(0.f, alt, 0.f)).getLength() * 0.00625f / height : 1.f;
            trafficNode->setScale(irr::core::vector3df(scale));
            renderNode(trafficNode, false);
        }
        if (drawer != nullptr && trafficTexture != nullptr) {
            drawer->setColor(irr::video::SColor(0xFF87A3FF));
            // The size follows the panel's height, 65 pixels at 1000, and half of it is taken off
            // to centre the picture on the target.
            const float size = 0.065f * static_cast<float>(h);
            drawer->draw(trafficTexture,
                         irr::core::vector2d<irr::f32>(static_cast<float>(s.X) - size / 2.f,
                                                       static_cast<float>(s.Y) - size / 2.f),
                         irr::core::dimension2d<irr::f32>(size, size));
        }
        if (font != nullptr) {
            const std::wstring text = convertUtf8ToWString(map3dmath::trafficText(d * unitFactor));
            const irr::core::dimension2d<irr::u32> dim = font->getDimension(text.c_str());
            const int tw = static_cast<int>(dim.Width), th = static_cast<int>(dim.Height);
            const int sx = s.X + panelRect.UpperLeftCorner.X, sy = s.Y + panelRect.UpperLeftCorner.Y;
            // The text goes above a target at or above the own altitude and below a lower one. For
            // a panel 800 high the shift is 28 pixels, since the cast cuts off the fraction of
            // 28.6.
            const int yText = sy + static_cast<int>(h * (d >= 0 ? -0.03575 : 0.03575));
            irr::core::rect<int> box(sx - tw / 2 - 2, yText - th - 2, sx + tw / 2 + 2, yText + 2);
            const int grow = static_cast<int>(std::lround(0.175 * std::min(box.getWidth(), box.getHeight())));
            box.UpperLeftCorner -= irr::core::vector2d<int>(grow, grow);
            box.LowerRightCorner += irr::core::vector2d<int>(grow, grow);
            // The text box is in whole-screen coordinates, so the viewport is widened for it;
            // panelRect still clips the text. The panel's viewport must return before the next
            // target is projected.
            const irr::core::rect<int> viewport = driver->getViewPort();
            driver->setViewPort(irr::core::rect<int>(0, 0, static_cast<int>(driver->getScreenSize().Width),
                                                     static_cast<int>(driver->getScreenSize().Height)));
            font->draw(text.c_str(), box, irr::video::SColor(0xFFFFFFFF), true, true, &panelRect);
            driver->setViewPort(viewport);
        }
    }
    if (drawer != nullptr) drawer->setColor(irr::video::SColor(0xFFFFFFFF));
}

// Draws one label with its optional stem and box. It must run while the panel's viewport and the
// view's camera are active, since both projected points depend on them. It puts viewport and
// material type back, so the next label starts from the same state.
void Map3D::renderLabelNow(const SortedLabel& label) {
    const irr::core::vector3df p =
        ChartPosition2Vector3df(position, label.position, static_cast<float>(label.labelHeight));
    // A label within one unit horizontally of the own position is left out, as it would sit on the
    // aircraft itself.
    if (std::sqrt(p.X * p.X + p.Z * p.Z) <= 1.f) return;
    irr::scene::ICameraSceneNode* active = sceneManager->getActiveCamera();
    if (active == nullptr) return;
    irr::core::vector3df toLabel = p - active->getAbsolutePosition();
    irr::core::vector3df look = active->getTarget() - active->getAbsolutePosition();
    toLabel.normalize();
    look.normalize();
    // A point beside or behind the camera gives a product of 0 or less. Projected all the same, a
    // point behind would show up mirrored in front.
    if (toLabel.dotProduct(look) <= 0.f) return;
    const double fade = map3dmath::labelFade(label.distance, viewRange);
    const irr::core::position2d<irr::s32> s1 = collisionManager->getScreenCoordinatesFrom3DPosition(p, active, true);
    const irr::core::position2d<irr::s32> s2 = collisionManager->getScreenCoordinatesFrom3DPosition(
        irr::core::vector3df(p.X, static_cast<float>(label.stemFootHeight), p.Z), active, true);
    int offset = label.verticalOffset;
    // Distant labels are lifted to spread them towards the horizon: on a screen 800 high a label
    // at half the view range rises 50 pixels. The cap is an eighth of the height, 100 pixels here.
    // The rise is subtracted because screen Y grows downwards.
    const double rise = label.distance * screenSize.Height / (8.0 * viewRange);
    if (rise >= 0) offset -= static_cast<int>(std::lround(std::min(rise, screenSize.Height / 8.0)));
    irr::video::SColor c1, c2;
    // Null stands for a label without a colour of its own. c1 is used for the text, c2 for both
    // stem and box.
    map3dmath::labelColours(label.hasTextColour ? &label.textColour : nullptr,
                            label.hasBoxColour ? &label.boxColour : nullptr, labelColor, fade, c1, c2);
    // Stem and box each switch the drawer to a material of their own, so the present one is
    // remembered here.
    const irr::video::E_MATERIAL_TYPE kept = drawer != nullptr ? drawer->getMaterialType() : irr::video::EMT_SOLID;
    if (label.drawStem && drawer != nullptr && roundLineTexture != nullptr) {
        drawer->setMaterialType(static_cast<irr::video::E_MATERIAL_TYPE>(vertexAlphaMaterial));
        const float t = static_cast<float>(std::lround(screenScale * 0.0044271499999999995));
        drawer->setColor(c2);
        drawer->drawLine(roundLineTexture,
                         irr::core::vector2d<irr::f32>(static_cast<float>(s1.X),
                                                       static_cast<float>(s1.Y + offset) + t + 2.f),
                         irr::core::vector2d<irr::f32>(static_cast<float>(s2.X), static_cast<float>(s2.Y)), 2.f * t);
        drawer->setColor(irr::video::SColor(0xFFFFFFFF));
    }
    const irr::core::rect<int> viewport = driver->getViewPort();
    // The texts below are laid out in whole-screen coordinates, which is why X and Y add the
    // panel's corner.
    driver->setViewPort(irr::core::rect<int>(0, 0, static_cast<int>(driver->getScreenSize().Width),
                                             static_cast<int>(driver->getScreenSize().Height)));
    irr::gui::IGUIFont* font = guiEnvironment != nullptr && guiEnvironment->getSkin() != nullptr
                                   ? guiEnvironment->getSkin()->getFont()
                                   : nullptr;
    if (font != nullptr) {
        const std::wstring text = convertUtf8ToWString(label.text);
        const irr::core::dimension2d<irr::u32> dim = font->getDimension(text.c_str());
        const int w = static_cast<int>(dim.Width), h = static_cast<int>(dim.Height);
        const int X = s1.X + panelRect.UpperLeftCorner.X, Y = s1.Y + panelRect.UpperLeftCorner.Y + offset;
        // The box is centred on X and ends just below Y. Text of 40 by 16 at (100, 200) gives (78,
        // 182) to (122, 202); 0.175 of the shorter side, 20, is 3.5 and rounds to 4, so the box
        // grows to (74, 178) to (126, 206).
        irr::core::rect<int> box(X - w / 2 - 2, Y - h - 2, X + w / 2 + 2, Y + 2);
        const int grow = static_cast<int>(std::lround(0.175 * std::min(box.getWidth(), box.getHeight())));
        box.UpperLeftCorner -= irr::core::vector2d<int>(grow, grow);
        box.LowerRightCorner += irr::core::vector2d<int>(grow, grow);
        // The background comes before the text, which would otherwise be painted over.
        if (label.drawBox && labelBackground != nullptr && drawer != nullptr) {
            drawer->setMaterialType(static_cast<irr::video::E_MATERIAL_TYPE>(vertexAndTextureColorMaterial));
            labelBackground->drawButton(box, &panelRect, &c2, false);
        }
        if (drawer != nullptr) drawer->setMaterialType(kept);
        font->draw(text.c_str(), box, c1, true, true, &panelRect);
    }
    // Repeated for the case without a font, where the stem may have left its material type in the
    // drawer.
    if (drawer != nullptr) drawer->setMaterialType(kept);
    driver->setViewPort(viewport);
}
