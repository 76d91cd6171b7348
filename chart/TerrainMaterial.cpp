/*
 * Two callbacks supply the terrain shaders. Their setters prepare and store height limits and
 * light direction, and OnSetConstants sends the stored values with the driver's current
 * transforms, so a setter takes effect at the next call. Both stretch narrow height ranges in the
 * same way and switch warnings off by sending an altitude far above the terrain. They differ in
 * height units: the 2D one stores multiples of 255 m, the other the values as given.
 */
#include "chart/TerrainMaterial.h"

#include <IMaterialRendererServices.h>
#include <SMaterial.h>

#include <cmath>

#include "chart/ShaderConstants.h"

using namespace irr;

namespace {

// Far above any terrain: no pixel gets warning colours.
constexpr f32 kNoWarningAltitude = 100000.f;

}  // namespace

void correctHeightLimitsForTerrainGradient(float& minimum, float& reference, float& maximum) {
    // The old limits are copied because the parameters are overwritten while the formulas still
    // need them. A range of 1000 or more is left unchanged.
    const float a = minimum, b = reference, c = maximum;
    // Flat terrain gets a made-up range: three limits of 200 become 200, 201 and 1200. With equal
    // limits this also avoids dividing by c - a = 0 below.
    if (std::fabs(a - b) < 0.1f && std::fabs(c - b) < 0.1f) {
        minimum = a;
        maximum = a + 1000.f;
        reference = a + 1.f;
    } else if (c - a < 1000.f) {
        // Halfway between minimum and reference: the low ground keeps more of the ramp.
        const float m = 0.5f * b + 0.5f * a;
        // Both limits move away from m by the same factor, which makes the range 1000. Limits of
        // 0, 200 and 500 give m = 100 and f = 2, hence -100 and 900, with the reference still at
        // 200.
        const float f = 1000.f / (c - a);
        minimum = m - (m - a) * f;
        maximum = m + (c - m) * f;
        reference = b;
    }
}

core::vector3df normalisedLightDirection(const core::vector3df& direction) {
    const double x = direction.X, y = direction.Y, z = direction.Z;
    const double squared = x * x + y * y + z * z;
    // A zero vector has no direction and is returned as it is; scaling it would yield NaN.
    // Otherwise (3, 0, 4) becomes (0.6, 0, 0.8).
    if (squared == 0.0) return direction;
    const double inverse = 1.0 / std::sqrt(squared);
    return core::vector3df(static_cast<f32>(x * inverse), static_cast<f32>(y * inverse), static_cast<f32>(z * inverse));
}

void OGLTerrain2DCB::setAmbientLight(float ambientIn, float ambientWarningsIn) {
    ambient = ambientIn;
    ambientWarnings = ambientWarningsIn;
}

void OGLTerrain2DCB::setLightDirection(core::vector3df direction) {
    lightDir = normalisedLightDirection(direction);
}

void OGLTerrain2DCB::setHeightLimits(float minimum, float reference, float maximum, float ownAltitude) {
    // Has to run before the division by 255, because its thresholds of 0.1 and 1000 are meant for
    // metres. The parameters are copies, so the caller's values do not change.
    correctHeightLimitsForTerrainGradient(minimum, reference, maximum);
    // The 2D shaders decode heights in units of 255 m.
    minH = minimum / 255.f;
    // A maximum of 1020 m is stored as 4.
    maxH = maximum / 255.f;
    referenceH = reference / 255.f;
    altitude = ownAltitude / 255.f;
}

void OGLTerrain2DCB::setAlpha(float normalAlphaIn, float warnAlphaIn) {
    normalAlpha = normalAlphaIn;
    warnAlpha = warnAlphaIn;
}

void OGLTerrain2DCB::OnSetConstants(video::IMaterialRendererServices* services, s32 /*userData*/) {
    video::IVideoDriver* driver = services ? services->getVideoDriver() : nullptr;
    if (!driver) return;
    const core::matrix4 wvp = shaderconstants::worldViewProjection(driver);
    services->setVertexShaderConstant("uWVPMatrix", wvp.pointer(), 16);
    services->setPixelShaderConstant("uTextureUnit0", &textureUnit0, 1);
    services->setPixelShaderConstant("uTextureUnit1", &textureUnit1, 1);
    services->setPixelShaderConstant("uMinH", &minH, 1);
    services->setPixelShaderConstant("uMaxH", &maxH, 1);
    // The stored altitude is left alone, so turning the warnings on again brings it back. The
    // substitute is sent undivided; counted in units of 255 m it lies higher still.
    const f32 shownAltitude = warningColorsEnabled ? altitude : kNoWarningAltitude;
    services->setPixelShaderConstant("uAltitude", &shownAltitude, 1);
    services->setPixelShaderConstant("normalAlpha", &normalAlpha, 1);
    services->setPixelShaderConstant("warnAlpha", &warnAlpha, 1);
    // Passes three floats from the address of X, relying on X, Y and Z lying next to each other in
    // the vector.
    services->setPixelShaderConstant("lightDir", &lightDir.X, 3);
    services->setPixelShaderConstant("uAmbient", &ambient, 1);
    services->setPixelShaderConstant("uAmbientWarnings", &ambientWarnings, 1);
    // One buffer serves both colours, so each must be sent before the next is converted.
    f32 colour[3];
    shaderconstants::rgb(waterColor, colour);
    services->setPixelShaderConstant("uWaterColor", colour, 3);
    shaderconstants::rgb(minColor, colour);
    services->setPixelShaderConstant("uMinColor", colour, 3);
}

// Limits and altitude keep their unit here; if one of them were scaled, the shader's comparison
// with the others would no longer hold.
void OGLES2TerrainCB::setHeightLimits(float minimum, float reference, float maximum, float ownAltitude) {
    correctHeightLimitsForTerrainGradient(minimum, reference, maximum);
    minH = minimum;
    maxH = maximum;
    referenceH = reference;
    altitude = ownAltitude;
}

void OGLES2TerrainCB::setLightDirection(core::vector3df direction) {
    lightDir = normalisedLightDirection(direction);
}

void OGLES2TerrainCB::OnSetMaterial(const video::SMaterial& material) {
    // A thickness of 0 or less is replaced by 1, so the value sent is positive.
    thickness = material.Thickness > 0.f ? material.Thickness : 1.f;
}

void OGLES2TerrainCB::OnSetConstants(video::IMaterialRendererServices* services, s32 /*userData*/) {
    video::IVideoDriver* driver = services ? services->getVideoDriver() : nullptr;
    if (!driver) return;
    const f32 shownAltitude = warningColorsEnabled ? altitude : kNoWarningAltitude;
    services->setPixelShaderConstant("uAltitude", &shownAltitude, 1);
    // These are references to the driver's own matrices, so no transform may be set on the driver
    // before their last use below.
    const core::matrix4& world = driver->getTransform(video::ETS_WORLD);
    const core::matrix4& view = driver->getTransform(video::ETS_VIEW);
    const core::matrix4 wvp = shaderconstants::worldViewProjection(driver);
    services->setVertexShaderConstant("uWVPMatrix", wvp.pointer(), 16);
    // Copied because the multiplication changes its left side, and the plain view is needed again
    // for the camera. The product applies world first, then view.
    core::matrix4 wv = view;
    wv *= world;
    services->setVertexShaderConstant("uWVMatrix", wv.pointer(), 16);
    services->setVertexShaderConstant("uWMatrix", world.pointer(), 16);
    services->setVertexShaderConstant("uThickness", &thickness, 1);
    services->setPixelShaderConstant("uTextureUnit0", &textureUnit0, 1);
    services->setPixelShaderConstant("uTextureUnit1", &textureUnit1, 1);
    services->setPixelShaderConstant("uMinH", &minH, 1);
    services->setPixelShaderConstant("uMaxH", &maxH, 1);
    services->setPixelShaderConstant("lightDir", &lightDir.X, 3);
    // The view matrix takes world points into camera space, where the camera sits at the origin.
    // Its inverse takes that origin back, so the translation part is the camera's position in the
    // world.
    core::matrix4 inverseView;
    view.getInverse(inverseView);
    const core::vector3df camera = inverseView.getTranslation();
    services->setVertexShaderConstant("camPos", &camera.X, 3);
}
