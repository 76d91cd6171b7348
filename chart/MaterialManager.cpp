#include "chart/MaterialManager.h"

// Placeholder until the shader materials land: every name maps to a built-in engine material.

MaterialManager::MaterialManager(Context* context) : context(context) {}

MaterialManager::~MaterialManager() = default;

irr::video::E_MATERIAL_TYPE MaterialManager::getMaterialType(std::string name) {
    // Both blend the texture's alpha with the vertex colours, which is what the built-in
    // transparent material does too.
    if (name == "Alpha" || name == "VertexAndTextureColor") return irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    return irr::video::EMT_SOLID;
}
