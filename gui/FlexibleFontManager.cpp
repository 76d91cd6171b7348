#include "gui/FlexibleFontManager.h"

#include <IFileSystem.h>
#include <IGPUProgrammingServices.h>
#include <ILogger.h>
#include <IReadFile.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <string>

#include "gui/FlexibleFont.h"
#include "gui/FontShaders.h"
#include "gui/IFontLoader.h"

using namespace irr;

namespace {

// The engine numbers of the drivers that run the text shaders: desktop OpenGL and OpenGL ES 2
// (the latter is not in this engine build's list, so it is named by its number).
constexpr s32 kDesktopOpenGL = video::EDT_OPENGL;
constexpr s32 kOpenGLES2 = 7;

}  // namespace

FlexibleFontManager::FlexibleFontManager(IrrlichtDevice* deviceIn)
    : device(deviceIn),
      sdffMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL),
      sdffWithShadowsMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL) {
    video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    const s32 driverType = driver ? static_cast<s32>(driver->getDriverType()) : -1;
    video::IGPUProgrammingServices* gpu =
        driverType == kDesktopOpenGL || driverType == kOpenGLES2 ? driver->getGPUProgrammingServices() : nullptr;
    if (gpu) {
        const std::string shadowSource = makeShadowFontFragmentSource();
        // Each registered material grabs this manager as its callback.
        const auto add = [&](const char* fragment) {
            return gpu->addHighLevelShaderMaterial(OGLFontVS, "main", video::EVST_VS_2_0, fragment, "main",
                                                   video::EPST_PS_2_0, nullptr, "main", video::EGST_GS_4_0,
                                                   scene::EPT_TRIANGLES, scene::EPT_TRIANGLE_STRIP, 0, this,
                                                   video::EMT_TRANSPARENT_ALPHA_CHANNEL, 0);
        };
        const s32 plain = add(OGLFontFS);
        const s32 shadowed = add(shadowSource.c_str());
        // A material that did not compile would hand out -1 as a material type: text then draws
        // with the plain transparent material instead (coarse edges, but visible).
        if (plain >= 0) sdffMaterialType = plain;
        if (shadowed >= 0) sdffWithShadowsMaterialType = shadowed;
        if ((plain < 0 || shadowed < 0) && device->getLogger())
            device->getLogger()->log("Distance-field text shader unavailable: text drawn without it.", ELL_ERROR);
    }

    // With equal types (no shaders) the shadow callback is the one left in the table.
    SDFFCallback* plainCallback = new SDFFCallback(device, this);
    callbacks[sdffMaterialType] = plainCallback;
    SDFFCallback* shadowCallback = new SDFFWithShadowsCallback(device, this);
    const auto previous = callbacks.find(sdffWithShadowsMaterialType);
    if (previous != callbacks.end()) previous->second->drop();
    callbacks[sdffWithShadowsMaterialType] = shadowCallback;
}

FlexibleFontManager::~FlexibleFontManager() {
    for (auto& entry : fonts) entry.second->drop();
    fonts.clear();
    for (IFontLoader* loader : loaders) loader->drop();
    loaders.clear();
    for (auto& entry : callbacks) entry.second->drop();
    callbacks.clear();
    currentCallback = nullptr;
}

FlexibleFont* FlexibleFontManager::getFont(const core::stringc& fileName) {
    const auto cached = fonts.find(fileName);
    if (cached != fonts.end()) return cached->second;

    for (IFontLoader* loader : loaders) {
        if (!loader->isALoadableFileExtension(fileName)) continue;
        // Only the first loader that accepts the name is asked.
        io::IReadFile* file = loader->fileSystem ? loader->fileSystem->createAndOpenFile(fileName) : nullptr;
        if (!file) return nullptr;
        FlexibleFont* font = loader->loadFont(file);
        file->drop();
        if (font) fonts[fileName] = font;
        return font;
    }
    return nullptr;
}

void FlexibleFontManager::removeFont(FlexibleFont* font) {
    for (auto it = fonts.begin(); it != fonts.end(); ++it) {
        if (it->second == font) {
            fonts.erase(it);
            return;
        }
    }
}

void FlexibleFontManager::addFontLoader(IFontLoader* loader) {
    if (!loader) return;
    loader->grab();
    loaders.push_back(loader);
}

void FlexibleFontManager::OnSetMaterial(const video::SMaterial& material) {
    const auto found = callbacks.find(static_cast<s32>(material.MaterialType));
    currentCallback = found == callbacks.end() ? nullptr : found->second;
    if (currentCallback) currentCallback->OnSetMaterial(material);
}

void FlexibleFontManager::OnSetConstants(video::IMaterialRendererServices* services, s32 userData) {
    if (currentCallback) currentCallback->OnSetConstants(services, userData);
}
