/*
 * Feeds the uniforms of the plain materials. OnSetMaterial copies thickness and colours into
 * members and OnSetConstants sends those members with the driver's current transforms, so a call
 * without a preceding OnSetMaterial sends the previous or default values. The plane callback runs
 * the base one and adds a matrix.
 */
#include "chart/SimpleMaterials.h"

#include <IMaterialRendererServices.h>
#include <ISceneManager.h>
#include <SMaterial.h>

#include "chart/ShaderConstants.h"

using namespace irr;

namespace {

// Writes red, green, blue, alpha in that order, whereas SColor packs alpha first; a byte of 128
// becomes about 0.502.
void channels(video::SColor colour, f32 out[4]) {
    constexpr f32 kByte = 0.003921569f;  // 1/255
    out[0] = colour.getRed() * kByte;
    out[1] = colour.getGreen() * kByte;
    out[2] = colour.getBlue() * kByte;
    out[3] = colour.getAlpha() * kByte;
}

}  // namespace

OGLES2SimpleCB::OGLES2SimpleCB(bool hasTexture, scene::ISceneManager* scene) : hasTexture(hasTexture), scene(scene) {}

void OGLES2SimpleCB::OnSetMaterial(const video::SMaterial& material) {
    thickness = material.Thickness > 0.f ? material.Thickness : 1.f;
    channels(material.AmbientColor, ambient);
    channels(material.EmissiveColor, emissive);
}

void OGLES2SimpleCB::OnSetConstants(video::IMaterialRendererServices* services, s32 /*userData*/) {
    video::IVideoDriver* driver = services ? services->getVideoDriver() : nullptr;
    if (!driver) return;
    const core::matrix4 wvp = shaderconstants::worldViewProjection(driver);
    services->setVertexShaderConstant("uWVPMatrix", wvp.pointer(), 16);
    // Read from the scene at each call, so a changed ambient light shows at the next one.
    video::SColorf global(0.f, 0.f, 0.f, 1.f);
    if (scene) global = scene->getAmbientLight();
    const f32 globalAmbient[4] = {global.r, global.g, global.b, global.a};
    services->setVertexShaderConstant("uGlobalAmbient", globalAmbient, 4);
    services->setVertexShaderConstant("uMaterialAmbient", ambient, 4);
    services->setVertexShaderConstant("uMaterialEmissive", emissive, 4);
    services->setVertexShaderConstant("uThickness", &thickness, 1);
    if (hasTexture) services->setPixelShaderConstant("uTextureUnit0", &textureUnit0, 1);
}

OGLES2PlaneCB::OGLES2PlaneCB(scene::ISceneManager* scene) : OGLES2SimpleCB(false, scene) {}

void OGLES2PlaneCB::OnSetConstants(video::IMaterialRendererServices* services, s32 userData) {
    // The base method returns early without reporting it, so services and driver are checked again
    // before use here.
    OGLES2SimpleCB::OnSetConstants(services, userData);
    video::IVideoDriver* driver = services ? services->getVideoDriver() : nullptr;
    if (!driver) return;
    // Kept in a local because pointer() points into the matrix, which must live until the call is
    // done.
    const core::matrix4 normalMatrix = driver->getTransform(video::ETS_WORLD).getTransposed();
    services->setVertexShaderConstant("uNMatrix", normalMatrix.pointer(), 16);
}

void VertexAndTextureColorCB::OnSetConstants(video::IMaterialRendererServices* services, s32 /*userData*/) {
    video::IVideoDriver* driver = services ? services->getVideoDriver() : nullptr;
    if (!driver) return;
    const core::matrix4 wvp = shaderconstants::worldViewProjection(driver);
    services->setVertexShaderConstant("uWVPMatrix", wvp.pointer(), 16);
    services->setPixelShaderConstant("uTextureUnit0", &textureUnit0, 1);
}
