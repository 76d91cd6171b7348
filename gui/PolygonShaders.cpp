/*
 * Supplies the GLSL text and uniform values for strokes with soft edges, and registers shader
 * materials with a fallback for a failed build. addShaderMaterial puts a temporary event receiver
 * on the device to catch error messages during the build, then puts the former one back. At draw
 * time the engine first hands a callback the material, whose Shininess is kept as the fade width,
 * and then asks for the constants, which come from the driver's current transforms. A callback
 * needs init before that, since without a driver it sets nothing.
 */
#include "gui/PolygonShaders.h"

#include <IEventReceiver.h>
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

}  // namespace polyshaders

namespace {

// Collects the engine's error messages while a program is built; everything else goes on to the
// receiver that was installed before.
class ShaderLogCapture : public IEventReceiver {
public:
    explicit ShaderLogCapture(IEventReceiver* previous) : previous(previous) {}
    bool OnEvent(const SEvent& event) override {
        // Only error-level log events are kept; warnings and input events take the path to the
        // previous receiver below.
        if (event.EventType == EET_LOG_TEXT_EVENT && event.LogEvent.Level == ELL_ERROR) {
            if (!messages.empty()) messages += " | ";
            messages += event.LogEvent.Text ? event.LogEvent.Text : "";
            // Reporting the event as handled keeps the engine from printing the message as well.
            return true;
        }
        return previous && previous->OnEvent(event);
    }
    std::string oneLine() const {
        // Works on a copy: "error\r\n" becomes "error" once both breaks are blanks and the
        // trailing blanks are cut.
        std::string line = messages;
        std::replace(line.begin(), line.end(), '\n', ' ');
        std::replace(line.begin(), line.end(), '\r', ' ');
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line;
    }

private:
    IEventReceiver* previous;
    std::string messages;
};

}  // namespace

s32 addShaderMaterial(IrrlichtDevice* device, const ShaderMaterialRequest& request,
                      const std::function<void(const std::string&)>& log) {
    const auto report = [&](const std::string& why) {
        const std::string line = std::string("Shader material \"") + (request.name ? request.name : "") +
                                 "\" could not be built, the built-in material stands in: " + why;
        if (log)
            log(line);
        else
            std::cerr << line << std::endl;
    };
    video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    video::IGPUProgrammingServices* services = driver ? driver->getGPUProgrammingServices() : nullptr;
    // A null device or driver ends up here too, so the device can be used unchecked below.
    if (!services) {
        report("the video driver has no shader services");
        return request.fallback;
    }
    IEventReceiver* previous = device->getEventReceiver();
    ShaderLogCapture capture(previous);
    // capture lives in this stack frame, so the former receiver has to be back before the function
    // returns; the build is the only call between the two switches.
    device->setEventReceiver(&capture);
    // The null geometry source means no geometry program, so the geometry arguments after it have
    // no effect.
    const s32 id = services->addHighLevelShaderMaterial(
        request.vertex, "main", video::EVST_VS_2_0, request.fragment, "main", video::EPST_PS_2_0, nullptr, "main",
        video::EGST_GS_4_0, scene::EPT_TRIANGLES, scene::EPT_TRIANGLE_STRIP, 0, request.callback, request.base, 0);
    device->setEventReceiver(previous);
    if (id < 0) {
        const std::string messages = capture.oneLine();
        report(messages.empty() ? "no message from the compiler" : messages);
        return request.fallback;
    }
    // A program can be built and still leave error-level messages; they are logged, but the new id
    // is returned.
    if (!capture.oneLine().empty()) {
        const std::string line = std::string("Shader material \"") + (request.name ? request.name : "") +
                                 "\" built with messages: " + capture.oneLine();
        if (log)
            log(line);
        else
            std::cerr << line << std::endl;
    }
    return id;
}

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
    // Only the address is kept, so the pointer is good no longer than the engine's material; the
    // fade is copied, and OnSetConstants needs just that.
    material = &mat;
    aaDelta = mat.Shininess;
}

void PolyShaderCallback::OnSetConstants(video::IMaterialRendererServices* services, s32 /*userData*/) {
    if (!services || !driver) return;
    // Built as projection * view * world, so that a vertex meets the world matrix first; another
    // order would put it in the wrong place.
    core::matrix4 wvp = driver->getTransform(video::ETS_PROJECTION);
    wvp *= driver->getTransform(video::ETS_VIEW);
    wvp *= driver->getTransform(video::ETS_WORLD);
    services->setVertexShaderConstant("uWVPMatrix", wvp.pointer(), 16);
    // A zero fade would make smoothstep's edges coincide (undefined); keep a practically hard edge.
    const f32 fade = std::max(0.0001f, aaDelta);
    // With a fade of 0.1 the alpha factor is 0 at v = 0, half at 0.05, full from 0.1 to 0.9 and 0
    // again at 1.
    services->setPixelShaderConstant("uAADelta", &fade, 1);
}

void PolyShaderWithTextureCallback::OnSetConstants(video::IMaterialRendererServices* services, s32 userData) {
    PolyShaderCallback::OnSetConstants(services, userData);
    // The base method's early return does not end this one, so the check is repeated.
    if (!services || !driver) return;
    const s32 unit = 0;
    services->setPixelShaderConstant("uTextureUnit0", &unit, 1);
}
