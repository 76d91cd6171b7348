#include "gui/FontShaders.h"

#include <IMaterialRendererServices.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include "gui/FlexibleFontManager.h"

using namespace irr;

// Desktop GLSL 1.10 takes the fixed-function vertex, colour and texture coordinate set 0; the ES
// variant the engine's named attributes, whose colour arrives with red and blue exchanged.
const char* const OGLFontVS = R"(#ifdef GL_ES
attribute vec3 inVertexPosition;
attribute vec3 inVertexNormal;
attribute vec4 inVertexColor;
attribute vec2 inTexCoord0;
varying vec4 vVertexColor;
#endif
uniform mat4 uWVPMatrix;
varying vec2 vTextureCoord0;

void main()
{
#ifdef GL_ES
    gl_Position = uWVPMatrix * vec4(inVertexPosition, 1.0);
    vTextureCoord0 = inTexCoord0;
    vVertexColor = inVertexColor.bgra;
#else
    vTextureCoord0 = gl_MultiTexCoord0.xy;
    gl_FrontColor = gl_Color;
    gl_Position = uWVPMatrix * gl_Vertex;
#endif
}
)";

// The page's alpha is the distance field: it rises towards the inside of a glyph, 0.5 on the
// outline. Coverage ramps over uFatness +- uSmoothing; with a border, the band between the edge
// and uFatness + uBorderSize takes the border colour.
const char* const OGLFontFS = R"(#ifdef GL_ES
precision mediump float;
varying vec4 vVertexColor;
#endif
uniform sampler2D uTextureUnit0;
uniform float uFatness;
uniform float uSmoothing;
uniform vec3 uBorderColor;
uniform float uBorderSize;
#ifdef SHADOWS
uniform vec2 uShadowOffset;
uniform float uShadowSmoothing;
uniform vec4 uShadowColor;
#endif
varying vec2 vTextureCoord0;

void main()
{
#ifdef GL_ES
    vec4 vertexColor = vVertexColor;
#else
    vec4 vertexColor = gl_Color;
#endif
    float d = texture2D(uTextureUnit0, vTextureCoord0).a;
    float coverage = smoothstep(uFatness - uSmoothing, uFatness + uSmoothing, d);
    float borderEdge = uFatness + uBorderSize;
    float inner = smoothstep(borderEdge - uSmoothing, borderEdge + uSmoothing, d);
    vec4 text = vec4(mix(uBorderColor, vertexColor.rgb, inner), coverage * vertexColor.a);
#ifdef SHADOWS
    float s = texture2D(uTextureUnit0, vTextureCoord0 - uShadowOffset).a;
    float shadowCoverage = smoothstep(uFatness - uShadowSmoothing, uFatness + uShadowSmoothing, s);
    vec4 shadow = vec4(uShadowColor.rgb, uShadowColor.a * shadowCoverage);
    gl_FragColor = mix(shadow, text, text.a);
#else
    gl_FragColor = text;
#endif
}
)";

std::string makeShadowFontFragmentSource() {
    return std::string("#define SHADOWS\n") + OGLFontFS;
}

SDFFCallback::SDFFCallback(IrrlichtDevice* deviceIn, FlexibleFontManager* managerIn)
    : device(deviceIn), driver(deviceIn ? deviceIn->getVideoDriver() : nullptr), manager(managerIn) {}

// This engine's services address uniforms by name (it has no location lookup), so there is
// nothing to look up ahead.
void SDFFCallback::OnSetConstants(video::IMaterialRendererServices* services, s32 /*userData*/) {
    if (!services || !manager) return;
    video::IVideoDriver* target = driver ? driver : services->getVideoDriver();
    if (target) {
        core::matrix4 wvp = target->getTransform(video::ETS_PROJECTION);
        wvp *= target->getTransform(video::ETS_VIEW);
        wvp *= target->getTransform(video::ETS_WORLD);
        services->setVertexShaderConstant("uWVPMatrix", wvp.pointer(), 16);
    }
    const s32 textureUnit = 0;
    services->setPixelShaderConstant("uTextureUnit0", &textureUnit, 1);
    const f32 fatness = manager->getFatness();
    services->setPixelShaderConstant("uFatness", &fatness, 1);
    const f32 smoothing = manager->getSmoothing();
    services->setPixelShaderConstant("uSmoothing", &smoothing, 1);
    const video::SColor border = manager->getBorderColor();
    // The border takes the text's own alpha: its alpha byte is not sent.
    const f32 borderColor[3] = {static_cast<f32>(border.getRed()) / 255.f, static_cast<f32>(border.getGreen()) / 255.f,
                                static_cast<f32>(border.getBlue()) / 255.f};
    services->setPixelShaderConstant("uBorderColor", borderColor, 3);
    // No border: the band edge moves so far out that the vertex colour covers every texel.
    const f32 borderSize = manager->getBorderSize() == 0.f ? -1.f : manager->getBorderSize();
    services->setPixelShaderConstant("uBorderSize", &borderSize, 1);
}

void SDFFWithShadowsCallback::OnSetConstants(video::IMaterialRendererServices* services, s32 userData) {
    SDFFCallback::OnSetConstants(services, userData);
    if (!services || !manager) return;
    const FlexibleFontManager::Shadow& shadow = manager->getShadow();
    const f32 offset[2] = {shadow.offset.X, shadow.offset.Y};
    services->setPixelShaderConstant("uShadowOffset", offset, 2);
    services->setPixelShaderConstant("uShadowSmoothing", &shadow.smoothing, 1);
    const f32 color[4] = {
        static_cast<f32>(shadow.color.getRed()) / 255.f, static_cast<f32>(shadow.color.getGreen()) / 255.f,
        static_cast<f32>(shadow.color.getBlue()) / 255.f, static_cast<f32>(shadow.color.getAlpha()) / 255.f};
    services->setPixelShaderConstant("uShadowColor", color, 4);
}
