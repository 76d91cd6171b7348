#pragma once
// The soft-edged stroke materials of Drawer2D: GLSL sources (one each for desktop OpenGL and
// OpenGL ES 2, told apart by GL_ES) and their constant callbacks. Internal to the GUI library.
#include <IShaderConstantSetCallBack.h>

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

// Registers a stroke material with the given program sources. When the engine cannot build the
// program, one line goes to std::cerr and the plain alpha-channel material (whose geometry and
// colours are the same, without the soft edges) is returned instead of the engine's -1.
irr::s32 addMaterial(irr::video::IGPUProgrammingServices* services, const char* vertex, const char* fragment,
                     irr::video::IShaderConstantSetCallBack* callback);

}  // namespace polyshaders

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
