/*
 * Fills a table from names to engine material types in three steps: built-in types, then shader
 * materials over them on OpenGL and OpenGL ES 2, then EMT_SOLID for names still missing. The order
 * matters, because add takes a name's present entry as the fallback for a shader that cannot be
 * built. The shader callbacks are created on the way, shared with the engine by reference count
 * and released in the destructor.
 */
#include "chart/MaterialManager.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include "chart/ChartShaders.h"
#include "chart/ProcedureMaterial.h"
#include "chart/SimpleMaterials.h"
#include "chart/TerrainMaterial.h"
#include "core/Context.h"
#include "core/Logger.h"
#include "gui/PolygonShaders.h"

using namespace irr;

namespace {

// Every name of the table; a name still missing after registration gets EMT_SOLID.
const char* const kNames[] = {"Terrain",     "Terrain2D",    "Terrain2DForRasterChart", "Solid",
                              "VertexAlpha", "TextureAlpha", "Alpha",                   "AlphaRef",
                              "Aircraft",    "VertexAndTextureColor",                   "Procedure3D",
                              "TerrainPerPixelLight"};

}  // namespace

// Each step accepts a null from the one before. Without a device the driver type ends as EDT_NULL,
// and build then leaves the adder unused and the callbacks null.
MaterialManager::MaterialManager(Context* contextIn) : context(contextIn) {
    device = context ? context->getIrrlichtDevice() : nullptr;
    driver = device ? device->getVideoDriver() : nullptr;
    gpu = driver ? driver->getGPUProgrammingServices() : nullptr;
    const video::E_DRIVER_TYPE type = driver ? driver->getDriverType() : video::EDT_NULL;
    // A local copy lets the lambda capture the device pointer alone instead of the manager.
    IrrlichtDevice* owner = device;
    build(
        type, [owner](const ShaderMaterialRequest& request) { return addShaderMaterial(owner, request, logLine); },
        device ? device->getSceneManager() : nullptr);
}

// Leaves context, device, driver and gpu null; build needs none of them.
MaterialManager::MaterialManager(video::E_DRIVER_TYPE driverType, const ShaderAdder& adder,
                                 scene::ISceneManager* scene) {
    build(driverType, adder, scene);
}

MaterialManager::~MaterialManager() {
    // The engine keeps its own reference of each callback for as long as it keeps the material.
    for (IReferenceCounted* callback : std::initializer_list<IReferenceCounted*>{
             simpleCB, aircraftCB, vertexAndTextureColorCB, procedureCB, terrainCB, terrain2DCB,
             terrain2DForRasterChartCB}) {
        // Gives up the reference that new created. Callbacks not needed by the driver are still
        // null: simpleCB and aircraftCB on desktop OpenGL, all seven on a driver without shaders.
        if (callback) callback->drop();
    }
}

// Requests one shader material and stores the answer under its name, replacing the earlier entry.
// The base describes the shader's blending and may differ from the fallback: VertexAlpha is
// requested with base EMT_TRANSPARENT_ALPHA_CHANNEL but falls back to
// EMT_TRANSPARENT_VERTEX_ALPHA, its built-in entry.
void MaterialManager::add(const ShaderAdder& adder, const char* name, const char* vertex, const char* fragment,
                          video::IShaderConstantSetCallBack* callback, video::E_MATERIAL_TYPE base) {
    // Looked up with find before the assignment below, since operator[] would insert an entry for
    // a new name. Terrain2D has none yet, so its fallback is EMT_SOLID.
    const auto fallback = table.find(name);
    const ShaderMaterialRequest request{name, vertex, fragment, callback, base,
                                        fallback == table.end() ? video::EMT_SOLID : fallback->second};
    table[name] = static_cast<video::E_MATERIAL_TYPE>(adder(request));
}

void MaterialManager::build(video::E_DRIVER_TYPE driverType, const ShaderAdder& adder, scene::ISceneManager* scene) {
    using video::EMT_SOLID;
    using video::EMT_TRANSPARENT_ALPHA_CHANNEL;

    // The built-in materials, kept where no shader replaces them.
    table["Solid"] = EMT_SOLID;
    // These entries double as fallbacks, so they must be in place before the first call of add.
    table["VertexAlpha"] = video::EMT_TRANSPARENT_VERTEX_ALPHA;
    table["TextureAlpha"] = EMT_TRANSPARENT_ALPHA_CHANNEL;
    table["Alpha"] = EMT_TRANSPARENT_ALPHA_CHANNEL;
    table["AlphaRef"] = video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF;
    table["Aircraft"] = EMT_SOLID;
    table["Terrain"] = EMT_SOLID;
    table["VertexAndTextureColor"] = EMT_TRANSPARENT_ALPHA_CHANNEL;

    const bool es = driverType == kOpenGLES2;
    if (es || driverType == video::EDT_OPENGL) {
        if (es) {
            // OpenGL ES 2 has no fixed-function pipeline: plain programs stand in for the
            // built-in materials, all five sharing one callback.
            simpleCB = new OGLES2SimpleCB(true, scene);
            add(adder, "Solid", OGLES2SimpleVS, OGLES2Solid, simpleCB, EMT_SOLID);
            add(adder, "VertexAlpha", OGLES2SimpleVS, OGLES2VertexAlpha, simpleCB, EMT_TRANSPARENT_ALPHA_CHANNEL);
            add(adder, "TextureAlpha", OGLES2SimpleVS, OGLES2TransparentAlphaChannel, simpleCB,
                EMT_TRANSPARENT_ALPHA_CHANNEL);
            add(adder, "Alpha", OGLES2SimpleVS, OGLES2Alpha, simpleCB, EMT_TRANSPARENT_ALPHA_CHANNEL);
            add(adder, "AlphaRef", OGLES2SimpleVS, OGLES2AlphaRef, simpleCB, EMT_SOLID);
            aircraftCB = new OGLES2PlaneCB(scene);
            add(adder, "Aircraft", OGLES2PlaneVS, OGLES2Plane, aircraftCB, EMT_SOLID);
        }
        terrainCB = new OGLES2TerrainCB();
        add(adder, "Terrain", OGLES2TerrainVS, OGLES2Terrain, terrainCB, EMT_TRANSPARENT_ALPHA_CHANNEL);
        // For the 2D terrain just the vertex program depends on the driver; both drivers share the
        // fragment programs.
        const char* const vertex2D = es ? OGLES2Terrain2DVS : OGLSimpleVS;
        terrain2DCB = new OGLTerrain2DCB();
        add(adder, "Terrain2D", vertex2D, GLSLTerrain2D, terrain2DCB, EMT_TRANSPARENT_ALPHA_CHANNEL);
        // A second object of the same class, so that the constants set for raster charts stay
        // apart from those of Terrain2D.
        terrain2DForRasterChartCB = new OGLTerrain2DCB();
        add(adder, "Terrain2DForRasterChart", vertex2D, GLSLTerrain2DForRaster, terrain2DForRasterChartCB,
            EMT_TRANSPARENT_ALPHA_CHANNEL);

        vertexAndTextureColorCB = new VertexAndTextureColorCB();
        add(adder, "VertexAndTextureColor", VertexAndTextureColorVS, VertexAndTextureColorFS, vertexAndTextureColorCB,
            EMT_TRANSPARENT_ALPHA_CHANNEL);
        procedureCB = new ProcedureShaderCallback();
        add(adder, "Procedure3D", ProcedureVS, ProcedureFS, procedureCB, EMT_TRANSPARENT_ALPHA_CHANNEL);
        // The 3D terrain lit at every pixel, with the same constants (the tests' reference).
        add(adder, "TerrainPerPixelLight", OGLES2TerrainPerPixelVS, OGLES2TerrainPerPixel, terrainCB,
            EMT_TRANSPARENT_ALPHA_CHANNEL);
    }

    // emplace leaves an existing entry alone, so this fills gaps only. On a driver without shaders
    // these are Terrain2D, Terrain2DForRasterChart, Procedure3D and TerrainPerPixelLight.
    for (const char* name : kNames) table.emplace(name, EMT_SOLID);
}

video::E_MATERIAL_TYPE MaterialManager::getMaterialType(std::string name) {
    // find keeps an unknown name from growing the table.
    const auto found = table.find(name);
    return found == table.end() ? video::EMT_SOLID : found->second;
}
