/*
 * Feeds the tunnel shader on every call: the combined and world matrices, the light direction kept
 * from setLightDirection, and the radius limits with their slope.
 */
#include "chart/ProcedureMaterial.h"

#include <IMaterialRendererServices.h>

#include "chart/ShaderConstants.h"
#include "chart/TerrainMaterial.h"

using namespace irr;

void ProcedureShaderCallback::setLightDirection(core::vector3df direction) {
    lightDir = normalisedLightDirection(direction);
}

void ProcedureShaderCallback::OnSetConstants(video::IMaterialRendererServices* services, s32 /*userData*/) {
    video::IVideoDriver* driver = services ? services->getVideoDriver() : nullptr;
    // Without services or a driver no transform can be read, so no uniform is set.
    if (!driver) return;
    const core::matrix4 wvp = shaderconstants::worldViewProjection(driver);
    services->setVertexShaderConstant("uWVPMatrix", wvp.pointer(), 16);
    services->setPixelShaderConstant("uLightDir", &lightDir.X, 3);
    services->setVertexShaderConstant("uRadius", &radius, 1);
    services->setVertexShaderConstant("uMaxRadius", &maximumRadius, 1);
    // Passed by address, so it needs a local; the default values give (33 - 0.165) / 4000, about
    // 0.0082.
    const f32 slope = getSlope();
    services->setVertexShaderConstant("uSlope", &slope, 1);
    const core::matrix4 world = driver->getTransform(video::ETS_WORLD);
    services->setVertexShaderConstant("uWMatrix", world.pointer(), 16);
}
