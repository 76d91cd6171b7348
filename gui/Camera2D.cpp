/*
 * Computes the matrices that let pixel coordinates pass through the 3D pipeline and installs them
 * in the driver. A calculator builds a perspective projection from its aspect ratio, takes the far
 * plane's corners from the frustum, and the pixel mapping scales those corners to a nearer plane.
 * set2DTransforms follows the viewport's shape and skips work while a file-wide flag says the
 * transforms are installed; reset2DTransforms clears that flag and puts 3D matrices back. The free
 * functions at the end build world matrices for placed, scaled and rotated drawing.
 */
#include "gui/Camera2D.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>

using namespace irr;

namespace {

// Vertical field of view of the 2D camera: 72 degrees.
constexpr f32 kFieldOfView = 1.2566371f;

// One flag for every calculator: the driver holds one set of transforms.
bool are2DTransformsSet = false;

// Pixel mapping for a target of width x height pixels; shared by the public function and the
// viewport mapping, whose size arrives as floats.
core::matrix4 inverseProjection(const CameraScreenParameters& params, f32 width, f32 height, f32 distance) {
    // Similar triangles: b shrinks the far plane to the wanted distance. With a corner at (-50,
    // 50, 100), a distance of 2 and an xAxis.X of 100, b is 0.02; for a width of 200, m[0] is 0.01
    // and m[8] is -1, so pixel 100 lands at x = 0, the middle. The offsets sit in m[8] and m[9],
    // which are multiplied by z, so points must carry z = 1.
    const f32 b = distance / params.upperLeft.Z;
    core::matrix4 m;
    m[0] = params.xAxis.X * b / width;
    m[5] = params.yAxis.Y * b / height;
    m[8] = params.upperLeft.X * b;
    m[9] = params.upperLeft.Y * b;
    m[10] = params.upperLeft.Z * b;
    return m;
}

}  // namespace

// The aspect ratio is taken without the checks of setAspectRatio, so it must be positive and
// finite. Recalculating here fills the corners before anyone can read them.
Camera2DParameterCalculator::Camera2DParameterCalculator(f32 aspect, f32 nearValue, f32 farValue, f32 epsilon)
    : aspectRatio(aspect), nearValue(nearValue), farValue(farValue), epsilon(epsilon) {
    frustum.cameraPosition = core::vector3df(0.f, 0.f, 0.f);
    recalculate();
}

void Camera2DParameterCalculator::recalculate() {
    // Left uninitialised because the projection builder writes all sixteen elements.
    core::matrix4 projection(core::matrix4::EM4CONST_NOTHING);
    projection.buildProjectionMatrixPerspectiveFovLH(kFieldOfView, aspectRatio, nearValue, farValue);

    frustum.cameraPosition = core::vector3df(0.f, 0.f, 0.f);
    frustum.setFrom(projection);
    // setFrom derives just the planes from the matrix; the matrix itself is stored here, where
    // getProjectionMatrix reads it. No view matrix is multiplied in, so the corners come out in
    // camera space.
    frustum.getTransform(video::ETS_PROJECTION) = projection;

    // The engine's plane intersection leaves the point at zero when the planes are nearly
    // parallel, which is the wanted result for a degenerate projection.
    const core::vector3df upperLeft = frustum.getFarLeftUp();
    screenParameters.upperLeft = upperLeft;
    screenParameters.xAxis = frustum.getFarRightUp() - upperLeft;
    screenParameters.yAxis = frustum.getFarLeftDown() - upperLeft;
}

bool Camera2DParameterCalculator::setAspectRatio(f32 aspect) {
    // An infinite ratio (zero height) would collapse the projection just like a zero one.
    if (!(aspect > 0.f) || !std::isfinite(aspect)) return false;
    const f32 previous = aspectRatio;
    aspectRatio = aspect;
    // With an epsilon of 0.01, going from 1.5 to 1.6 recalculates, while 1.5 to 1.505 keeps the
    // present projection and returns false.
    if (std::fabs(aspect - previous) > epsilon) {
        recalculate();
        return true;
    }
    return false;
}

const core::matrix4& Camera2DParameterCalculator::getProjectionMatrix() const {
    return frustum.getTransform(video::ETS_PROJECTION);
}

const core::matrix4& Camera2DParameterCalculator::getViewMatrix() const {
    // Nothing here writes the frustum's view matrix, so it stays the identity: a camera at the
    // origin looking along +z.
    return frustum.getTransform(video::ETS_VIEW);
}

void Camera2DParameterCalculator::set2DTransforms(IrrlichtDevice* device, const core::CMatrix4<f32>* world,
                                                  bool force) {
    video::IVideoDriver* driver = device->getVideoDriver();
    const core::rect<s32>& viewport = driver->getViewPort();
    const f32 w = static_cast<f32>(viewport.getWidth());
    const f32 h = static_cast<f32>(viewport.getHeight());

    bool shapeChanged = false;
    // Only a viewport with area has a shape; an empty one keeps the last ratio.
    if (w > 0.f && h > 0.f) {
        const f32 previous = aspectRatio;
        aspectRatio = w / h;
        if (std::fabs(aspectRatio - previous) > epsilon) {
            recalculate();
            shapeChanged = true;
        }
    }
    // The ratio decides, not the size: going from 800 x 400 to 400 x 200 counts as unchanged, so a
    // caller who needs the pixel mapping for the new size must force or reset first.
    if (!shapeChanged && are2DTransformsSet && !force) return;

    are2DTransformsSet = true;
    driver->setTransform(video::ETS_VIEW, getViewMatrix());
    driver->setTransform(video::ETS_PROJECTION, getProjectionMatrix());
    if (world) {
        driver->setTransform(video::ETS_WORLD, *world);
    } else {
        // An empty viewport shows nothing; a size of one keeps the matrix finite.
        driver->setTransform(video::ETS_WORLD, inverseProjection(screenParameters, w > 0.f ? w : 1.f, h > 0.f ? h : 1.f,
                                                                 getRecommendedInverseProjectionDistance()));
    }
}

void Camera2DParameterCalculator::reset2DTransforms(IrrlichtDevice* device) {
    are2DTransformsSet = false;
    video::IVideoDriver* driver = device->getVideoDriver();
    scene::ICameraSceneNode* camera = device->getSceneManager()->getActiveCamera();
    // Without an active camera the driver keeps its present view and projection; the world matrix
    // becomes the identity either way.
    if (camera) {
        driver->setTransform(video::ETS_VIEW, camera->getViewMatrix());
        driver->setTransform(video::ETS_PROJECTION, camera->getProjectionMatrix());
    }
    driver->setTransform(video::ETS_WORLD, core::matrix4());
}

void Camera2DParameterCalculator::initStaticVars() {
    // Touches no driver, unlike reset2DTransforms, so it needs no device.
    are2DTransformsSet = false;
}

core::CMatrix4<f32> create2DWorldTransformation(const core::vector2d<f32>& pos, const core::vector2d<f32>& scale,
                                                f32 angle, const core::vector2d<f32>& centre) {
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    core::CMatrix4<f32> m;
    m[0] = c * scale.X;
    m[1] = -s * scale.X;
    m[4] = s * scale.Y;
    m[5] = c * scale.Y;
    // Moves the scaled and rotated centre onto pos. With a quarter turn, scale 1, centre (0, 0)
    // and pos (100, 50), the point (10, 0, 1) goes to (100, 40), which is up on the screen because
    // y grows downwards.
    m[8] = pos.X - centre.X * scale.X * c - centre.Y * scale.Y * s;
    m[9] = pos.Y + centre.X * scale.X * s - centre.Y * scale.Y * c;
    m[10] = 1.f;
    return m;
}

core::CMatrix4<f32> create2DInverseProjection(const CameraScreenParameters& params, const core::dimension2d<u32>& size,
                                              f32 distance) {
    // Width and height are divisors and are not replaced when zero, so the size must have an area.
    return inverseProjection(params, static_cast<f32>(size.Width), static_cast<f32>(size.Height), distance);
}

core::CMatrix4<f32> createOptimized2DTransform(const core::vector2d<f32>& pos, const core::vector2d<f32>& scale,
                                               f32 angle, const core::vector2d<f32>& centre,
                                               const CameraScreenParameters& params, const core::dimension2d<u32>& size,
                                               f32 distance) {
    // Here px and py are the camera-space lengths of one pixel at the distance, and py is negative
    // because y is flipped. Each element is the one from create2DWorldTransformation times px or
    // py, plus the corner offset in m[8] and m[9]. A change to the placement or the pixel mapping
    // must be made here as well, or the two routes no longer agree.
    const f32 f = distance / params.upperLeft.Z;
    const f32 px = params.xAxis.X * f / static_cast<f32>(size.Width);
    const f32 py = params.yAxis.Y * f / static_cast<f32>(size.Height);
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    core::CMatrix4<f32> m;
    m[0] = px * scale.X * c;
    m[1] = -py * scale.X * s;
    m[4] = px * scale.Y * s;
    m[5] = py * scale.Y * c;
    m[8] = (pos.X - centre.X * scale.X * c - centre.Y * scale.Y * s) * px + params.upperLeft.X * f;
    m[9] = (pos.Y + centre.X * scale.X * s - centre.Y * scale.Y * c) * py + params.upperLeft.Y * f;
    m[10] = distance;
    return m;
}
