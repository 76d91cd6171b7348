#pragma once
// The registry of named materials.
#include <EMaterialTypes.h>

#include <string>

class Context;

namespace irr {
namespace video {
class IVideoDriver;
}
}  // namespace irr

// A transparent material whose colour and alpha are the texture's times the vertex colour's, so
// that a tint with alpha makes the picture partly or fully see-through (the engine's built-in
// transparent material takes alpha from the texture alone). Added to the driver's materials on
// each call; the built-in transparent material where the driver has no shaders.
irr::video::E_MATERIAL_TYPE addVertexAndTextureColorMaterial(irr::video::IVideoDriver* driver);

class MaterialManager {
public:
    explicit MaterialManager(Context* context);
    ~MaterialManager();

    // The engine material of a named material; always something drawable.
    irr::video::E_MATERIAL_TYPE getMaterialType(std::string name);

private:
    Context* context;
    // Built at the first request.
    bool vertexAndTextureColorMade = false;
    irr::video::E_MATERIAL_TYPE vertexAndTextureColor = irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
};
