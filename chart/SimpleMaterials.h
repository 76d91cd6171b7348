#pragma once
// Shader constants of the plain materials that stand in for the fixed-function ones on OpenGL ES
// 2 (one callback shared by "Solid", "VertexAlpha", "TextureAlpha", "Alpha" and "AlphaRef"), of
// the aircraft material, and of "VertexAndTextureColor" (both drivers).
//
// This engine sets uniforms by name on every call, so no uniform ids are looked up or kept.
#include <IShaderConstantSetCallBack.h>

namespace irr {
namespace scene {
class ISceneManager;
}
}  // namespace irr

class OGLES2SimpleCB : public irr::video::IShaderConstantSetCallBack {
public:
    // The global ambient light is the scene manager's (it hands it to the driver every frame; the
    // driver itself offers no getter); without one it is black.
    explicit OGLES2SimpleCB(bool hasTexture = true, irr::scene::ISceneManager* scene = nullptr);

    // Point size (1 for a thickness of 0 or less), ambient and emissive colours of the material.
    void OnSetMaterial(const irr::video::SMaterial& material) override;
    // "uWVPMatrix", "uGlobalAmbient", "uMaterialAmbient", "uMaterialEmissive", "uThickness" and,
    // with a texture, "uTextureUnit0" = 0.
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

    irr::f32 getThickness() const { return thickness; }
    const irr::f32* getAmbient() const { return ambient; }
    const irr::f32* getEmissive() const { return emissive; }

protected:
    bool hasTexture;
    irr::scene::ISceneManager* scene;
    irr::f32 thickness = 1.f;
    irr::f32 ambient[4] = {0.f, 0.f, 0.f, 1.f};
    irr::f32 emissive[4] = {0.f, 0.f, 0.f, 1.f};
    irr::s32 textureUnit0 = 0;
};

// The aircraft material: no texture; also sends "uNMatrix", the world matrix transposed.
class OGLES2PlaneCB : public OGLES2SimpleCB {
public:
    explicit OGLES2PlaneCB(irr::scene::ISceneManager* scene = nullptr);
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;
};

// "uWVPMatrix" and "uTextureUnit0" = 0.
class VertexAndTextureColorCB : public irr::video::IShaderConstantSetCallBack {
public:
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

private:
    irr::s32 textureUnit0 = 0;
};
