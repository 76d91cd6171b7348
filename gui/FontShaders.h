#pragma once
// The distance-field text shaders and the callbacks that feed them. One source per stage serves
// desktop OpenGL and OpenGL ES 2: the ES parts stand under GL_ES, which only the ES compiler
// defines; the fragment stage draws a drop shadow when SHADOWS is defined in front of it.
#include <IShaderConstantSetCallBack.h>

#include <string>

namespace irr {
class IrrlichtDevice;
namespace video {
class IVideoDriver;
}  // namespace video
}  // namespace irr
class FlexibleFontManager;

extern const char* const OGLFontVS;
extern const char* const OGLFontFS;

// The fragment source of the shadow material: "#define SHADOWS" in front of OGLFontFS.
std::string makeShadowFontFragmentSource();

// Sends the manager's drawing parameters and the combined transform for the plain text material.
class SDFFCallback : public irr::video::IShaderConstantSetCallBack {
public:
    SDFFCallback(irr::IrrlichtDevice* device, FlexibleFontManager* manager);
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

protected:
    irr::IrrlichtDevice* device;
    irr::video::IVideoDriver* driver;
    FlexibleFontManager* manager;
};

// The same, plus the manager's shadow, for the shadow material.
class SDFFWithShadowsCallback : public SDFFCallback {
public:
    using SDFFCallback::SDFFCallback;
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;
};
