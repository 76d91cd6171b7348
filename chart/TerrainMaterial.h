#pragma once
// Shader constants of the terrain materials: "Terrain" (3D meshes, heights in metres) and the 2D
// map's "Terrain2D" and "Terrain2DForRasterChart" (one instance each; their shaders decode heights
// in units of 255 m, so the 2D class keeps its heights in those units). The map panels set the
// parameters every frame before drawing terrain; the engine asks for the constants whenever it
// binds the material. Uniforms are set by name (this engine looks them up on every call).
#include <IShaderConstantSetCallBack.h>
#include <SColor.h>
#include <vector3d.h>

// Widens a height range narrower than 1000 m to exactly 1000 m, so that the shaders' division by
// (maximum - minimum) stays well away from zero and flat ground still spans the colour ramp:
// flat ground (minimum and maximum within 0.1 m of the reference) becomes minimum .. minimum +
// 1000 with the reference 1 m above the minimum; any other range below 1000 m is stretched about
// the point halfway between minimum and reference. A range of 1000 m or more stays.
void correctHeightLimitsForTerrainGradient(float& minimum, float& reference, float& maximum);

// Stores the direction normalised (in double precision); a zero vector stays zero.
irr::core::vector3df normalisedLightDirection(const irr::core::vector3df& direction);

class OGLTerrain2DCB : public irr::video::IShaderConstantSetCallBack {
public:
    void setAmbientLight(float ambient, float ambientWarnings);
    void setWaterColor(irr::video::SColor colour) { waterColor = colour; }
    void setMinColor(irr::video::SColor colour) { minColor = colour; }
    void setWarningColorsEnabled(bool enabled) { warningColorsEnabled = enabled; }
    void setLightDirection(irr::core::vector3df direction);
    // Metres in; widened (correctHeightLimitsForTerrainGradient), then kept in units of 255 m.
    void setHeightLimits(float minimum, float reference, float maximum, float ownAltitude);
    void setAlpha(float normalAlphaIn, float warnAlphaIn);

    void OnSetMaterial(const irr::video::SMaterial&) override {}
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

    float getMinimumHeight() const { return minH; }
    float getMaximumHeight() const { return maxH; }
    float getReferenceHeight() const { return referenceH; }
    float getOwnAltitude() const { return altitude; }
    irr::core::vector3df getLightDirection() const { return lightDir; }

private:
    bool warningColorsEnabled = true;
    irr::s32 textureUnit0 = 0;  // the terrain image
    irr::s32 textureUnit1 = 1;  // the colour ramp
    float minH = 0.f, maxH = 0.f, referenceH = 0.f, altitude = 0.f;
    float normalAlpha = 1.f;
    float warnAlpha = 1.f;
    irr::core::vector3df lightDir{0.57735026f, -0.57735026f, -0.57735026f};
    irr::video::SColor waterColor{0xff00326c};
    irr::video::SColor minColor{0xff000000};
    float ambient = 0.5f;
    float ambientWarnings = 0.5f;
};

class OGLES2TerrainCB : public irr::video::IShaderConstantSetCallBack {
public:
    // Metres in and kept in metres, widened as in the 2D class.
    void setHeightLimits(float minimum, float reference, float maximum, float ownAltitude);
    void setLightDirection(irr::core::vector3df direction);
    void setWarningColorsEnabled(bool enabled) { warningColorsEnabled = enabled; }

    // The point size: the material's thickness, 1 when it is 0 or less.
    void OnSetMaterial(const irr::video::SMaterial& material) override;
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

    float getMinimumHeight() const { return minH; }
    float getMaximumHeight() const { return maxH; }
    float getReferenceHeight() const { return referenceH; }
    float getOwnAltitude() const { return altitude; }
    irr::core::vector3df getLightDirection() const { return lightDir; }

private:
    bool warningColorsEnabled = true;
    float thickness = 1.f;
    irr::s32 textureUnit0 = 0;  // the colour ramp
    irr::s32 textureUnit1 = 1;  // the detail texture
    float minH = 0.f, maxH = 0.f, referenceH = 0.f, altitude = 0.f;
    irr::core::vector3df lightDir{0.57735026f, -0.57735026f, -0.57735026f};
};
