#pragma once
// The soft-edged stroke materials of Drawer2D: GLSL sources (one each for desktop OpenGL and
// OpenGL ES 2, told apart by GL_ES) and their constant callbacks; and the one function through
// which the program registers its shader materials.
#include <EMaterialTypes.h>
#include <IShaderConstantSetCallBack.h>

#include <functional>
#include <string>

namespace irr {
class IrrlichtDevice;
namespace video {
class IGPUProgrammingServices;
class IVideoDriver;
class SMaterial;
}  // namespace video
}  // namespace irr

namespace polyshaders {

const char* vertexSource();
// The fragment program; the untextured variant is this source after a line defining NO_TEXTURE.
const char* fragmentSource();
const char* noTextureDefine();  // "#define NO_TEXTURE\n"

}  // namespace polyshaders

// One shader material to register.
struct ShaderMaterialRequest {
    const char* name;  // for the log line
    const char* vertex;
    const char* fragment;
    irr::video::IShaderConstantSetCallBack* callback;  // may be null; the engine takes its own reference
    irr::video::E_MATERIAL_TYPE base;                  // whose render states the shader material takes over
    irr::s32 fallback;                                 // handed out when the program cannot be built
};

// Registers the material with the device's driver and returns its id. When the engine cannot
// compile or link the program (or the driver has no shader services), the fallback is returned
// instead of the engine's -1, and one line carrying the compiler's messages goes to `log`
// (std::cerr when none is given); the engine's own messages of that attempt are swallowed, so a
// failure is exactly one line.
irr::s32 addShaderMaterial(irr::IrrlichtDevice* device, const ShaderMaterialRequest& request,
                           const std::function<void(const std::string&)>& log = nullptr);

// Constants of the untextured stroke material: the world-view-projection matrix and the edge fade,
// which travels in the material's Shininess. This engine sets uniforms by name.
class PolyShaderCallback : public irr::video::IShaderConstantSetCallBack {
public:
    void OnSetMaterial(const irr::video::SMaterial& material) override;
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;
    ~PolyShaderCallback() override {}
    virtual void init(irr::IrrlichtDevice* device);
    // Back to the program-start state: no device, no material, no fade.
    void clear();

    irr::f32 getAADelta() const { return aaDelta; }

protected:
    irr::IrrlichtDevice* device = nullptr;
    irr::video::IVideoDriver* driver = nullptr;
    const irr::video::SMaterial* material = nullptr;
    irr::f32 aaDelta = 0.f;
};

// The textured material also binds its sampler to texture unit 0.
class PolyShaderWithTextureCallback : public PolyShaderCallback {
public:
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;
};
