#pragma once
// Helpers of the shader-constant callbacks: the driver's combined transform, colours as floats.
#include <IVideoDriver.h>
#include <SColor.h>
#include <matrix4.h>

namespace shaderconstants {

// projection x view x world of the driver's current transforms.
inline irr::core::matrix4 worldViewProjection(irr::video::IVideoDriver* driver) {
    irr::core::matrix4 m = driver->getTransform(irr::video::ETS_PROJECTION);
    m *= driver->getTransform(irr::video::ETS_VIEW);
    m *= driver->getTransform(irr::video::ETS_WORLD);
    return m;
}

// Red, green and blue bytes divided by 255.
inline void rgb(irr::video::SColor colour, irr::f32 out[3]) {
    out[0] = colour.getRed() / 255.f;
    out[1] = colour.getGreen() / 255.f;
    out[2] = colour.getBlue() / 255.f;
}

}  // namespace shaderconstants
