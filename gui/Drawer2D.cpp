#include "Drawer2D.h"

#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <S3DVertex.h>
#include <SMaterial.h>

#include <algorithm>
#include <cmath>

using namespace irr;

void Drawer2D::initStaticVars() {}

Drawer2D::Drawer2D(IrrlichtDevice* deviceIn)
    : device(deviceIn),
      driver(deviceIn ? deviceIn->getVideoDriver() : nullptr),
      materialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL) {
    setColor(video::SColor(0xFFFFFFFF));
}

Drawer2D::~Drawer2D() = default;

void Drawer2D::setColor(video::SColor color) {
    std::fill(colors, colors + 4, color);
}

void Drawer2D::draw(video::ITexture* texture, core::vector2d<float> position, core::dimension2d<float> size,
                    float rotation, core::vector2d<float> pivot, core::vector2d<float>* textureCoordinates) {
    if (!driver || !texture) return;
    static const core::vector2d<float> wholeTexture[4] = {{0.f, 0.f}, {1.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}};
    const core::vector2d<float>* tc = textureCoordinates ? textureCoordinates : wholeTexture;

    if (rotation == 0.f && tc[0].X <= tc[1].X && tc[0].Y <= tc[2].Y && tc[1].Y == tc[0].Y && tc[2].X == tc[0].X) {
        // Upright and unmirrored: the engine's image drawing blends by the texture's alpha.
        const core::dimension2d<u32> textureSize = texture->getOriginalSize();
        const float w = static_cast<float>(textureSize.Width);
        const float h = static_cast<float>(textureSize.Height);
        const core::rect<s32> source(static_cast<s32>(tc[0].X * w), static_cast<s32>(tc[0].Y * h),
                                     static_cast<s32>(tc[3].X * w), static_cast<s32>(tc[3].Y * h));
        const float left = position.X - pivot.X * size.Width;
        const float top = position.Y - pivot.Y * size.Height;
        const core::rect<s32> destination(static_cast<s32>(left), static_cast<s32>(top),
                                          static_cast<s32>(left + size.Width), static_cast<s32>(top + size.Height));
        // The engine orders the corner colours upper-left, lower-left, lower-right, upper-right.
        const video::SColor cornerColors[4] = {colors[0], colors[2], colors[3], colors[1]};
        driver->draw2DImage(texture, destination, source, nullptr, cornerColors, true);
        return;
    }

    // Corners relative to the pivot, turned counter-clockwise on screen (y points down).
    const double radians = rotation / 57.29577950560105;
    const float c = static_cast<float>(std::cos(radians));
    const float s = static_cast<float>(std::sin(radians));
    const float left = -pivot.X * size.Width;
    const float top = -pivot.Y * size.Height;
    const core::vector2d<float> corners[4] = {
        {left, top}, {left + size.Width, top}, {left, top + size.Height}, {left + size.Width, top + size.Height}};
    video::S3DVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        const core::vector2d<float>& p = corners[i];
        vertices[i] = video::S3DVertex(position.X + p.X * c + p.Y * s, position.Y - p.X * s + p.Y * c, 0.f, 0.f, 0.f,
                                       -1.f, colors[i], tc[i].X, tc[i].Y);
    }
    static const u16 indices[6] = {0, 2, 1, 1, 2, 3};

    // The engine's 2D vertex path uses the driver's current material for the texture.
    video::SMaterial material;
    material.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    material.Lighting = false;
    material.ZBuffer = video::ECFN_NEVER;
    material.ZWriteEnable = false;
    material.BackfaceCulling = false;
    material.setTexture(0, texture);
    driver->setMaterial(material);
    driver->draw2DVertexPrimitiveList(vertices, 4, indices, 2, video::EVT_STANDARD, scene::EPT_TRIANGLES,
                                      video::EIT_16BIT);
}

void Drawer2D::draw(video::ITexture* texture, core::vector2d<int> position, core::dimension2d<int> size, float rotation,
                    core::vector2d<float> pivot) {
    draw(texture, core::vector2d<float>(static_cast<float>(position.X), static_cast<float>(position.Y)),
         core::dimension2d<float>(static_cast<float>(size.Width), static_cast<float>(size.Height)), rotation, pivot,
         nullptr);
}

void Drawer2D::drawRoundLoadingBar(const video::SColor& color, const core::rect<int>& rect, float progress,
                                   float lineWidth) {
    if (!driver) return;
    // Placeholder look: square ends. The outline is drawn lineWidth pixels thick inside rect.
    const s32 line = std::max(1, static_cast<s32>(lineWidth));
    for (s32 i = 0; i < line; ++i) {
        const core::rect<s32> frame(rect.UpperLeftCorner.X + i, rect.UpperLeftCorner.Y + i, rect.LowerRightCorner.X - i,
                                    rect.LowerRightCorner.Y - i);
        if (frame.getWidth() <= 0 || frame.getHeight() <= 0) break;
        driver->draw2DRectangleOutline(frame, color);
    }
    const s32 m = static_cast<s32>(std::min(rect.getWidth(), rect.getHeight()) * 0.3);
    const core::rect<s32> inner(rect.UpperLeftCorner.X + m, rect.UpperLeftCorner.Y + m, rect.LowerRightCorner.X - m,
                                rect.LowerRightCorner.Y - m);
    const s32 xLimit = static_cast<s32>(inner.getWidth() * progress + inner.UpperLeftCorner.X);
    const core::rect<s32> filled(inner.UpperLeftCorner.X, inner.UpperLeftCorner.Y,
                                 std::min(xLimit, inner.LowerRightCorner.X), inner.LowerRightCorner.Y);
    if (filled.getWidth() > 0 && filled.getHeight() > 0) driver->draw2DRectangle(color, filled);
}

void drawLoadingBar(IrrlichtDevice* device, const video::SColor& colour, const core::rect<int>& rectangle,
                    float fraction) {
    video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    if (!driver) return;
    const s32 width = rectangle.getWidth();
    const s32 m = static_cast<s32>(std::min(width, rectangle.getHeight()) * 0.2);
    driver->draw2DRectangleOutline(rectangle, colour);
    const s32 right = static_cast<s32>((width - 2 * m) * fraction + rectangle.UpperLeftCorner.X + m);
    driver->draw2DRectangle(colour, core::rect<s32>(rectangle.UpperLeftCorner.X + m, rectangle.UpperLeftCorner.Y + m,
                                                    right, rectangle.LowerRightCorner.Y - m));
}
