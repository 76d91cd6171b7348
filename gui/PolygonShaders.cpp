#include "gui/PolygonShaders.h"

#include <IGPUProgrammingServices.h>
#include <IMaterialRendererServices.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <SMaterial.h>

#include <algorithm>
#include <iostream>

using namespace irr;

namespace {

// The engine's OpenGL ES 2 driver feeds named attributes and stores colours as BGRA bytes; the
// desktop driver uses the fixed-function inputs.
const char kVertexSource[] = R"(#ifdef GL_ES
attribute vec3 inVertexPosition;
attribute vec4 inVertexColor;
attribute vec2 inTexCoord0;
varying vec4 vVertexColor;
#define VERTEX inVertexPosition
#define VCOLOR inVertexColor.bgra
#define OUTCOLOR vVertexColor
#define TEXCOORD0 inTexCoord0
#else
#define VERTEX gl_Vertex.xyz
#define VCOLOR gl_Color
#define OUTCOLOR gl_FrontColor
#define TEXCOORD0 gl_MultiTexCoord0.xy
#endif
uniform mat4 uWVPMatrix;
varying vec2 vTextureCoord0;
void main()
{
    OUTCOLOR = VCOLOR;
    vTextureCoord0 = TEXCOORD0;
    gl_Position = uWVPMatrix * vec4(VERTEX, 1.0);
}
)";

// v runs from 0 on the stroke's left edge to 1 on its right edge; the alpha fades in over
// uAADelta of the width at both edges.
const char kFragmentSource[] = R"(#ifdef GL_ES
precision mediump float;
varying vec4 vVertexColor;
#define VCOLOR vVertexColor
#else
#define VCOLOR gl_Color
#endif
uniform float uAADelta;
uniform sampler2D uTextureUnit0;
varying vec2 vTextureCoord0;
void main()
{
#ifdef NO_TEXTURE
    vec4 colour = VCOLOR;
#else
    vec4 colour = VCOLOR * texture2D(uTextureUnit0, vTextureCoord0);
#endif
    colour.a *= smoothstep(0.0, uAADelta, vTextureCoord0.y) - smoothstep(1.0 - uAADelta, 1.0, vTextureCoord0.y);
    gl_FragColor = colour;
}
)";

}  // namespace

namespace polyshaders {

const char* vertexSource() {
    return kVertexSource;
}

const char* fragmentSource() {
    return kFragmentSource;
}

const char* noTextureDefine() {
    return "#define NO_TEXTURE\n";
}

s32 addMaterial(video::IGPUProgrammingServices* services, const char* vertex, const char* fragment,
                video::IShaderConstantSetCallBack* callback) {
    if (!services) return video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    const s32 id = services->addHighLevelShaderMaterial(
        vertex, "main", video::EVST_VS_2_0, fragment, "main", video::EPST_PS_2_0, nullptr, "main", video::EGST_GS_4_0,
        scene::EPT_TRIANGLES, scene::EPT_TRIANGLE_STRIP, 0, callback, video::EMT_TRANSPARENT_ALPHA_CHANNEL, 0);
    if (id < 0) {
        std::cerr << "Stroke shader could not be built: strokes are drawn without soft edges." << std::endl;
        return video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    }
    return id;
}

}  // namespace polyshaders

void PolyShaderCallback::init(IrrlichtDevice* deviceIn) {
    device = deviceIn;
    driver = deviceIn ? deviceIn->getVideoDriver() : nullptr;
}

void PolyShaderCallback::clear() {
    device = nullptr;
    driver = nullptr;
    material = nullptr;
    aaDelta = 0.f;
}

void PolyShaderCallback::OnSetMaterial(const video::SMaterial& mat) {
    material = &mat;
    aaDelta = mat.Shininess;
}

void PolyShaderCallback::OnSetConstants(video::IMaterialRendererServices* services, s32 /*userData*/) {
    if (!services || !driver) return;
    core::matrix4 wvp = driver->getTransform(video::ETS_PROJECTION);
    wvp *= driver->getTransform(video::ETS_VIEW);
    wvp *= driver->getTransform(video::ETS_WORLD);
    services->setVertexShaderConstant("uWVPMatrix", wvp.pointer(), 16);
    // A zero fade would make smoothstep's edges coincide (undefined); keep a practically hard edge.
    const f32 fade = std::max(0.0001f, aaDelta);
    services->setPixelShaderConstant("uAADelta", &fade, 1);
}

void PolyShaderWithTextureCallback::OnSetConstants(video::IMaterialRendererServices* services, s32 userData) {
    PolyShaderCallback::OnSetConstants(services, userData);
    if (!services || !driver) return;
    const s32 unit = 0;
    services->setPixelShaderConstant("uTextureUnit0", &unit, 1);
}
