#pragma once
// The registry of named materials: every piece of drawing code that needs a special material asks
// for the engine material type stored under a short name. At start the manager registers the
// program's GLSL shader materials for the running driver and keeps their shader-constant
// callbacks, so that the map panels can feed the terrain materials per frame. A name without a
// shader on this driver maps to a built-in engine material, so asking by name always gives
// something drawable.
#include <EDriverTypes.h>
#include <EMaterialTypes.h>
#include <irrTypes.h>

#include <functional>
#include <map>
#include <string>

class Context;
class OGLES2SimpleCB;
class OGLES2PlaneCB;
class VertexAndTextureColorCB;
class ProcedureShaderCallback;
class OGLES2TerrainCB;
class OGLTerrain2DCB;
struct ShaderMaterialRequest;

namespace irr {
class IrrlichtDevice;
namespace scene {
class ISceneManager;
}
namespace video {
class IVideoDriver;
class IGPUProgrammingServices;
class IShaderConstantSetCallBack;
}  // namespace video
}  // namespace irr

class MaterialManager {
public:
    // Registers one shader material and returns its id, or the request's fallback when the
    // program cannot be built.
    using ShaderAdder = std::function<irr::s32(const ShaderMaterialRequest&)>;

    // Registers the shader materials with the context's video driver (none without a device).
    explicit MaterialManager(Context* context);
    // The same table and callbacks for the given driver type, each shader material added through
    // `adder` (tests; `scene` gives the plain materials their global ambient light).
    MaterialManager(irr::video::E_DRIVER_TYPE driverType, const ShaderAdder& adder,
                    irr::scene::ISceneManager* scene = nullptr);
    ~MaterialManager();
    MaterialManager(const MaterialManager&) = delete;
    MaterialManager& operator=(const MaterialManager&) = delete;

    // The type stored under the name (case-sensitive), or EMT_SOLID for a name not in the table.
    irr::video::E_MATERIAL_TYPE getMaterialType(std::string name);

    // The terrain callbacks, null on a driver without shaders. The 2D moving map sets the 2D ones
    // and the 3D view the 3D one every frame before drawing terrain.
    OGLES2TerrainCB* getTerrainCB() const { return terrainCB; }
    OGLTerrain2DCB* getTerrain2DCB() const { return terrain2DCB; }
    OGLTerrain2DCB* getTerrain2DForRasterChartCB() const { return terrain2DForRasterChartCB; }

    // The driver type of OpenGL ES 2 (this engine build has no such driver).
    static constexpr irr::video::E_DRIVER_TYPE kOpenGLES2 = static_cast<irr::video::E_DRIVER_TYPE>(7);

private:
    void build(irr::video::E_DRIVER_TYPE driverType, const ShaderAdder& adder, irr::scene::ISceneManager* scene);
    void add(const ShaderAdder& adder, const char* name, const char* vertex, const char* fragment,
             irr::video::IShaderConstantSetCallBack* callback, irr::video::E_MATERIAL_TYPE base);

    Context* context = nullptr;
    irr::IrrlichtDevice* device = nullptr;
    irr::video::IVideoDriver* driver = nullptr;
    irr::video::IGPUProgrammingServices* gpu = nullptr;
    std::map<std::string, irr::video::E_MATERIAL_TYPE> table;
    OGLES2SimpleCB* simpleCB = nullptr;
    OGLES2PlaneCB* aircraftCB = nullptr;
    VertexAndTextureColorCB* vertexAndTextureColorCB = nullptr;
    ProcedureShaderCallback* procedureCB = nullptr;
    OGLES2TerrainCB* terrainCB = nullptr;
    OGLTerrain2DCB* terrain2DCB = nullptr;
    OGLTerrain2DCB* terrain2DForRasterChartCB = nullptr;
};
