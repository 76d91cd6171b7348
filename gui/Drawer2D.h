#pragma once
// The program's single 2D renderer. Placeholder until the mesh-based renderer lands: it draws
// textured quads through the engine's 2D vertex path and bars with the engine's rectangles.
#include <EMaterialTypes.h>
#include <SColor.h>
#include <dimension2d.h>
#include <rect.h>
#include <vector2d.h>

namespace irr {
class IrrlichtDevice;
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr

class Drawer2D {
public:
    // Prepares the data shared by every drawer; runs once before the first drawer is made.
    static void initStaticVars();

    explicit Drawer2D(irr::IrrlichtDevice* device);
    ~Drawer2D();

    void setMaterialType(irr::video::E_MATERIAL_TYPE type) { materialType = type; }
    irr::video::E_MATERIAL_TYPE getMaterialType() const { return materialType; }

    // Tint of everything drawn next, all four corners alike.
    void setColor(irr::video::SColor color);
    irr::video::SColor getColor(irr::u32 corner) const { return colors[corner & 3u]; }

    // Draws the texture with the given size so that its pivot (fractions of the size) lies at
    // position, rotated counter-clockwise on screen by rotation degrees about the pivot. Texture
    // coordinates are the four corners upper-left, upper-right, lower-left, lower-right; null
    // means the whole texture.
    void draw(irr::video::ITexture* texture, irr::core::vector2d<float> position, irr::core::dimension2d<float> size,
              float rotation = 0.f, irr::core::vector2d<float> pivot = irr::core::vector2d<float>(0.f, 0.f),
              irr::core::vector2d<float>* textureCoordinates = nullptr);
    void draw(irr::video::ITexture* texture, irr::core::vector2d<int> position, irr::core::dimension2d<int> size,
              float rotation = 0.f, irr::core::vector2d<float> pivot = irr::core::vector2d<float>(0.f, 0.f));

    // A progress bar: its outline around rect with the given line width and, inset by 0.3 of
    // the smaller side, a filled inner bar whose length is progress times the inner length.
    void drawRoundLoadingBar(const irr::video::SColor& color, const irr::core::rect<int>& rect, float progress,
                             float lineWidth);

    irr::IrrlichtDevice* getDevice() const { return device; }

private:
    irr::IrrlichtDevice* device;
    irr::video::IVideoDriver* driver;
    irr::video::SColor colors[4];
    irr::video::E_MATERIAL_TYPE materialType;
};

// A plain progress bar in the colour: the outline of rectangle and, inset by 0.2 of its smaller
// side, a filled bar up to fraction (0..1) of the inner width.
void drawLoadingBar(irr::IrrlichtDevice* device, const irr::video::SColor& colour,
                    const irr::core::rect<int>& rectangle, float fraction);
