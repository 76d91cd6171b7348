#pragma once
// The 2D camera: all 2D drawing runs through the engine's 3D pipeline. A fixed perspective
// projection looks down +z; world matrices place homogeneous pixel points (x, y, 1) on a plane in
// front of the camera so that, once projected, they land exactly on those pixels of the viewport.
#include <SViewFrustum.h>
#include <dimension2d.h>
#include <matrix4.h>
#include <vector2d.h>
#include <vector3d.h>

namespace irr {
class IrrlichtDevice;
}  // namespace irr

// The far plane of the camera as a corner and two edges, in camera space.
struct CameraScreenParameters {
    irr::core::vector3df upperLeft;  // far plane's upper-left corner
    irr::core::vector3df xAxis;      // to the upper-right corner (points right)
    irr::core::vector3df yAxis;      // to the lower-left corner (points down: negative y)
};

class Camera2DParameterCalculator {
public:
    Camera2DParameterCalculator(irr::f32 aspect, irr::f32 nearValue, irr::f32 farValue, irr::f32 epsilon);

    // Rebuilds projection, frustum and far-plane corners from the stored values.
    void recalculate();

    // Stores a positive finite aspect ratio; true when it moved by more than epsilon, which
    // recalculates. Anything else is refused without effect.
    bool setAspectRatio(irr::f32 aspect);

    const CameraScreenParameters& getCameraScreenParameters() const { return screenParameters; }
    const irr::core::matrix4& getProjectionMatrix() const;
    const irr::core::matrix4& getViewMatrix() const;
    // Distance of the plane that the pixel mapping places points on: just beyond the near plane.
    irr::f32 getRecommendedInverseProjectionDistance() const { return 1.f + nearValue; }

    // Installs view, projection and world (the pixel mapping of the whole viewport when world is
    // null). Skipped while the transforms are installed, the viewport's shape is unchanged and
    // force is false, so a caller passing its own world matrix must force.
    void set2DTransforms(irr::IrrlichtDevice* device, const irr::core::CMatrix4<irr::f32>* world, bool force);
    // Gives the driver back the active 3D camera's view and projection and an identity world.
    static void reset2DTransforms(irr::IrrlichtDevice* device);

    // Forgets that the 2D transforms are installed (a new device has none).
    static void initStaticVars();

private:
    CameraScreenParameters screenParameters;
    irr::scene::SViewFrustum frustum;
    irr::f32 aspectRatio;
    irr::f32 nearValue;
    irr::f32 farValue;
    irr::f32 epsilon;
};

// World matrix of a 2D placement: a point p (z = 1) goes to pos + R((p - centre) * scale), with
// R turning counter-clockwise on screen by angle radians; z stays 1.
irr::core::CMatrix4<irr::f32> create2DWorldTransformation(const irr::core::vector2d<irr::f32>& pos,
                                                          const irr::core::vector2d<irr::f32>& scale, irr::f32 angle,
                                                          const irr::core::vector2d<irr::f32>& centre);

// Maps pixel (x, y, 1) of a target of the given size to the point at the given distance from the
// camera that projects onto that pixel.
irr::core::CMatrix4<irr::f32> create2DInverseProjection(const CameraScreenParameters& params,
                                                        const irr::core::dimension2d<irr::u32>& size,
                                                        irr::f32 distance);

// The placement followed by the pixel mapping, built without a matrix product.
irr::core::CMatrix4<irr::f32> createOptimized2DTransform(const irr::core::vector2d<irr::f32>& pos,
                                                         const irr::core::vector2d<irr::f32>& scale, irr::f32 angle,
                                                         const irr::core::vector2d<irr::f32>& centre,
                                                         const CameraScreenParameters& params,
                                                         const irr::core::dimension2d<irr::u32>& size,
                                                         irr::f32 distance);
