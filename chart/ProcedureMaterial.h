#pragma once
// Shader constants of the procedure tunnel material "Procedure3D": the tube radius grows with the
// depth in front of the camera, from `radius` at depth 0 to `maximumRadius` at
// `distanceOfMaximumRadius` and beyond (world units, metres), so far parts of the tunnel stay
// visible and near parts stay thin. Uniforms are set by name on every call.
#include <IShaderConstantSetCallBack.h>
#include <vector3d.h>

class ProcedureShaderCallback : public irr::video::IShaderConstantSetCallBack {
public:
    // Stored normalised; a zero vector stays zero.
    void setLightDirection(irr::core::vector3df direction);

    // "uWVPMatrix", "uLightDir", "uRadius", "uMaxRadius", "uSlope", "uWMatrix".
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

    irr::core::vector3df getLightDirection() const { return lightDir; }
    // The radius' growth per metre of depth.
    float getSlope() const { return (maximumRadius - radius) / distanceOfMaximumRadius; }

private:
    irr::core::vector3df lightDir{0.f, -1.f, 0.f};  // straight down
    float radius = 0.165f;
    float maximumRadius = 33.0f;
    float distanceOfMaximumRadius = 4000.0f;
};
