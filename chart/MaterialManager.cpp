#include "chart/MaterialManager.h"

#include <IGPUProgrammingServices.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <iostream>

#include "core/Context.h"

// Placeholder until the shader materials land: every other name maps to a built-in engine material.

namespace {
const char* const kVertexAndTextureColorVS =
    "varying vec2 uv;\n"
    "void main() {\n"
    "    gl_Position = ftransform();\n"
    "    gl_FrontColor = gl_Color;\n"
    "    uv = gl_MultiTexCoord0.xy;\n"
    "}\n";
const char* const kVertexAndTextureColorFS =
    "uniform sampler2D picture;\n"
    "varying vec2 uv;\n"
    "void main() {\n"
    "    gl_FragColor = texture2D(picture, uv) * gl_Color;\n"
    "}\n";
}  // namespace

irr::video::E_MATERIAL_TYPE addVertexAndTextureColorMaterial(irr::video::IVideoDriver* driver) {
    using namespace irr;
    const video::E_MATERIAL_TYPE builtIn = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    if (!driver || driver->getDriverType() != video::EDT_OPENGL) return builtIn;
    video::IGPUProgrammingServices* gpu = driver->getGPUProgrammingServices();
    if (!gpu) return builtIn;
    // The sampler is left at texture unit 0, where the engine binds the material's first texture.
    const s32 id = gpu->addHighLevelShaderMaterial(kVertexAndTextureColorVS, "main", video::EVST_VS_1_1,
                                                   kVertexAndTextureColorFS, "main", video::EPST_PS_1_1, nullptr,
                                                   video::EMT_TRANSPARENT_ALPHA_CHANNEL, 0);
    if (id < 0) {
        std::cerr << "Tinted-picture shader could not be built: see-through tints are drawn opaque." << std::endl;
        return builtIn;
    }
    return static_cast<video::E_MATERIAL_TYPE>(id);
}

MaterialManager::MaterialManager(Context* context) : context(context) {}

MaterialManager::~MaterialManager() = default;

irr::video::E_MATERIAL_TYPE MaterialManager::getMaterialType(std::string name) {
    if (name == "VertexAndTextureColor") {
        if (!vertexAndTextureColorMade) {
            irr::IrrlichtDevice* device = context ? context->getIrrlichtDevice() : nullptr;
            vertexAndTextureColor = addVertexAndTextureColorMaterial(device ? device->getVideoDriver() : nullptr);
            vertexAndTextureColorMade = true;
        }
        return vertexAndTextureColor;
    }
    if (name == "Alpha") return irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    return irr::video::EMT_SOLID;
}
