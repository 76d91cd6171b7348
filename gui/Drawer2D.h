#pragma once
// The program's single 2D renderer. Every flat quad, line, stroke, filled polygon, arc and framed
// rectangle is built as a small mesh buffer in pixel coordinates and rendered through the engine's
// 3D pipeline with the 2D camera, so rotation, sub-pixel positions, per-corner colours, shader
// materials and clipping by viewport work the same for all drawing.
//
// Conventions: pixels of the current viewport, origin upper-left, y down; angles in degrees,
// positive counter-clockwise on screen. Quad corners are 0 upper-left, 1 upper-right, 2 lower-left,
// 3 lower-right. All state set here is sticky: set it, draw, and set back what you changed.
#include <EMaterialTypes.h>
#include <SColor.h>
#include <SMaterial.h>
#include <dimension2d.h>
#include <irrArray.h>
#include <rect.h>
#include <vector2d.h>

#include <memory>
#include <vector>

#include "gui/Camera2D.h"

namespace irr {
class IrrlichtDevice;
namespace scene {
class ISceneManager;
template <class T>
class CMeshBuffer;
}  // namespace scene
namespace video {
class ITexture;
class IVideoDriver;
struct S3DVertex;
}  // namespace video
}  // namespace irr

using Drawer2DMeshBuffer = irr::scene::CMeshBuffer<irr::video::S3DVertex>;
using Drawer2DPoints = irr::core::array<irr::core::vector2d<irr::f32>>;

class FilledPolygonCache;
class IDrawer2DRecorder;

class Drawer2D {
public:
    // Forgets the state tied to a previous device (installed transforms, shader materials); call
    // before constructing the drawer of a new device.
    static void initStaticVars();

    // While non-null, every draw, drawLine, drawPolygon, drawFilledPolygon and setColor of any
    // drawer is reported to it first, as called (a call that another one makes on the way is not
    // reported again). For tests; the GUI thread only.
    static IDrawer2DRecorder* recorder;

    explicit Drawer2D(irr::IrrlichtDevice* device);
    ~Drawer2D();
    Drawer2D(const Drawer2D&) = delete;
    Drawer2D& operator=(const Drawer2D&) = delete;

    irr::IrrlichtDevice* getDevice() const { return device; }

    // --- sticky drawing state ---
    void setColor(irr::video::SColor c);
    void setColors(const irr::video::SColor* c);  // corners 0..3
    irr::video::SColor getColor(irr::u32 i) const { return colors[i & 3u]; }

    void setTextureCoordinates(const irr::core::vector2d<irr::f32>* tc);  // corners 0..3
    void setTextureCoordinates();                                         // the whole texture
    // Default coordinates with u and/or v flipped; (false, false) restores the default.
    void setMirrorTexCoords(bool mirrorU, bool mirrorV);
    // Default coordinates turned by degrees about the texture's centre.
    void setTexCoordsRotation(irr::f32 degrees);
    // Flips the current coordinates.
    void setMirroring(bool mirrorU, bool mirrorV);
    const irr::core::vector2d<irr::f32>* getTextureCoordinates() const { return texCoords; }

    void setTextureWrap(irr::video::E_TEXTURE_CLAMP u, irr::video::E_TEXTURE_CLAMP v);
    void setFiltering(bool bilinear, bool trilinear, irr::s32 anisotropic);
    void setMaterialType(irr::video::E_MATERIAL_TYPE t) { material.MaterialType = t; }
    irr::video::E_MATERIAL_TYPE getMaterialType() const { return material.MaterialType; }
    const irr::video::SMaterial& getMaterial() const { return material; }
    // The material itself, for the fields no setter covers (blend function, colour mask); sticky
    // like the rest: set back what you change.
    irr::video::SMaterial& editMaterial() { return material; }

    // While off, the 2D transforms stay installed between draws (batches); switch it on again,
    // then call reset2DTransforms().
    void setAutoResetTransformEnabled(bool on) { autoResetTransforms = on; }
    void reset2DTransforms();

    // Non-null: strokes use *type instead of the soft-edged shader materials; null: off.
    void setOverridePolygonMaterialType(const irr::video::E_MATERIAL_TYPE* type);
    // Edge fade of drawPolygon as a fraction of the stroke width (0: practically hard edges).
    void setDefaultPolygonAAValue(irr::f32 a) { defaultPolygonAAValue = a; }
    irr::f32 getDefaultPolygonAAValue() const { return defaultPolygonAAValue; }

    // --- quads and lines ---
    // Textured quad of the given size whose point centre (fractions of the size) lies at pos,
    // turned by rotation degrees about that point. tc: corner texture coordinates, or the current
    // ones when null. A null texture draws vertex colours only.
    void draw(irr::video::ITexture* tex, irr::core::vector2d<irr::f32> pos, irr::core::dimension2d<irr::f32> size,
              irr::f32 rotation = 0.f, irr::core::vector2d<irr::f32> centre = irr::core::vector2d<irr::f32>(0.f, 0.f),
              const irr::core::vector2d<irr::f32>* tc = nullptr);
    void draw(irr::video::ITexture* tex, irr::core::vector2d<irr::s32> pos, irr::core::dimension2d<irr::s32> size,
              irr::f32 rotation = 0.f, irr::core::vector2d<irr::f32> centre = irr::core::vector2d<irr::f32>(0.f, 0.f));
    // The texture stretched into dest, optionally cut at clip. A clipped draw leaves the wraps of
    // all layers at ETC_REPEAT.
    void draw(irr::video::ITexture* tex, const irr::core::rect<irr::s32>& dest,
              const irr::core::rect<irr::s32>* clip = nullptr);

    // Only the given parts of that quad (shares of the texture, which spans the whole quad), each
    // placed where the whole quad puts it, in corner colour 0: for an image that is mostly
    // transparent, the parts that hold something. With other than the default texture
    // coordinates, or while a recorder is set, the whole quad is drawn.
    void drawParts(irr::video::ITexture* tex, irr::core::vector2d<irr::f32> pos, irr::core::dimension2d<irr::f32> size,
                   irr::f32 rotation, irr::core::vector2d<irr::f32> centre,
                   const irr::core::array<irr::core::rect<irr::f32>>& parts);
    // The cells (cellTexels square, as shares of the texture) of an A8R8G8B8 texture that hold a
    // texel with alpha within `margin` texels; empty when the texture cannot be read.
    static void coveredCells(irr::video::ITexture* tex, irr::s32 cellTexels, irr::s32 margin,
                             irr::core::array<irr::core::rect<irr::f32>>& cells);

    // A quad from `from` to `to`, width pixels wide; centre is the share of the width left of the
    // line when travelling from `from` to `to` (0.5 centres it).
    void drawLine(irr::video::ITexture* tex, irr::core::vector2d<irr::f32> from, irr::core::vector2d<irr::f32> to,
                  irr::f32 width, irr::f32 centre = 0.5f);
    void drawLine(irr::video::ITexture* tex, irr::core::vector2d<irr::s32> from, irr::core::vector2d<irr::s32> to,
                  irr::s32 width, irr::f32 centre = 0.5f);
    // Lines of one texture in one draw, each as drawLine draws it in its own colour: the same
    // pixels as drawing them one after the other in this order, for a software rasteriser at the
    // cost of one draw instead of one each.
    struct Line {
        irr::core::vector2d<irr::f32> from, to;
        irr::f32 width;
        irr::video::SColor colour;
        irr::f32 centre = 0.5f;
    };
    void drawLines(irr::video::ITexture* tex, const std::vector<Line>& lines);

    // A caller-built buffer in pixel coordinates, drawn with the buffer's own material.
    void draw2DMeshBuffer(Drawer2DMeshBuffer* mb);
    // The buffer placed: a vertex p lands at pos + R((p - centre) * scale), R turning by rotation
    // degrees; optionally cut at clip (pos stays in pixels of the whole viewport).
    void draw2DMeshBuffer(Drawer2DMeshBuffer* mb, const irr::core::vector2d<irr::f32>& pos,
                          const irr::core::vector2d<irr::f32>& scale, irr::f32 rotation,
                          const irr::core::vector2d<irr::f32>& centre, const irr::core::rect<irr::s32>* clip = nullptr);

    // --- strokes and filled polygons ---
    // innerFraction is the share of the width left of the path as seen on screen; texScale maps
    // path length to texture u; joined: one continuous strip (false: one quad per segment so a
    // pattern is not sheared at the joins).
    void drawPolygon(const Drawer2DPoints& points, irr::video::SColor color, irr::f32 width = 1.f,
                     irr::f32 texScale = 0.01f, irr::video::ITexture* texture = nullptr, bool closed = false,
                     irr::f32 innerFraction = 0.5f, bool joined = true);
    // Builds the stroke into mb (vertices, indices and the stroke material fields) without drawing;
    // mb ends empty for fewer than two usable points or more than 65536 vertices.
    void fillPolygonMeshBuffer(Drawer2DMeshBuffer* mb, const Drawer2DPoints& points, irr::video::SColor color,
                               irr::f32 width, irr::f32 texScale, irr::video::ITexture* texture, bool closed,
                               irr::f32 innerFraction, bool joined, irr::f32 aaValue);
    // The simple polygon filled; texture coordinates run from texOrigin (0, 0) to texEnd (1, 1),
    // times texScale. A contour that cannot be fully triangulated draws the triangles found. The
    // triangles are kept until the outline changes (see FilledPolygonCache), and an outline of
    // any number of corners is drawn in full, in as many buffers as it takes.
    void drawFilledPolygon(const Drawer2DPoints& points, irr::video::SColor color,
                           irr::core::vector2d<irr::f32> texOrigin = irr::core::vector2d<irr::f32>(0.f, 0.f),
                           irr::core::vector2d<irr::f32> texEnd = irr::core::vector2d<irr::f32>(1.f, 1.f),
                           irr::video::ITexture* texture = nullptr, irr::f32 texScale = 1.f);

    // --- shapes ---
    // Nine-slice rectangle around the inner rectangle: corner squares of cornerSize pixels outside
    // its corners showing the texture's corner squares of side cornerTexFraction.
    static void fillRectWithCornerMeshBuffer(Drawer2DMeshBuffer* mb, const irr::core::rect<irr::f32>& inner,
                                             irr::f32 cornerTexFraction, irr::f32 cornerSize,
                                             irr::video::ITexture* texture, irr::video::SColor color);
    // The part of a nine-slice image that is one colour: all of it but a band of texInset (a share
    // of the texture's width and height, at most the corner share) along each edge.
    struct PlainInside {
        irr::video::SColor color;  // that colour times the tint
        irr::core::vector2d<irr::f32> texInset;
    };
    // plain non-null: the part of the rectangle that shows the image's one-coloured inside is
    // filled with plain->color and no texture, the band around it textured as usual. The caller
    // vouches that every texel the inside's filtering reaches has that colour; a software
    // rasteriser pays a fraction of a textured fill for a plain one.
    void drawRectWithCorner(const irr::core::rect<irr::f32>& inner, irr::f32 cornerTexFraction, irr::f32 cornerSize,
                            irr::video::ITexture* texture, irr::video::SColor color,
                            const irr::core::rect<irr::s32>* clip = nullptr, const PlainInside* plain = nullptr);

    // innerFraction of the width lies outside the rectangle's edges.
    void drawRectOutline(irr::core::rect<irr::f32> r, irr::video::SColor color, irr::f32 width = 1.f,
                         irr::f32 texScale = 0.01f, irr::video::ITexture* texture = nullptr,
                         irr::f32 innerFraction = 0.5f, bool joined = true);
    void drawRectOutline(irr::core::rect<irr::s32> r, irr::video::SColor color, irr::f32 width = 1.f,
                         irr::f32 texScale = 0.01f, irr::video::ITexture* texture = nullptr,
                         irr::f32 innerFraction = 0.5f, bool joined = true);

    // Regular polygon starting at the top; innerFraction of the width lies inside the radius.
    void drawCircle(irr::core::vector2d<irr::f32> centre, irr::f32 radius, irr::s32 segments, irr::video::SColor color,
                    irr::f32 width = 1.f, irr::f32 texScale = 0.01f, irr::video::ITexture* texture = nullptr,
                    irr::f32 innerFraction = 0.5f);

    // Arc stroke from startAngle to endAngle (degrees; 0 left of the centre, 90 above, running
    // clockwise on screen) with points at most angleStep apart; innerFraction of the width lies
    // outside the radius. The caller keeps and draws mb.
    void fillArcMeshBuffer(Drawer2DMeshBuffer* mb, irr::video::ITexture* texture, irr::core::vector2d<irr::f32> centre,
                           irr::f32 radius, irr::f32 startAngle, irr::f32 endAngle, irr::f32 angleStep,
                           irr::video::SColor color, irr::f32 width, irr::f32 innerFraction, irr::f32 texScale,
                           bool joined, irr::f32 aaValue);
    // Arc stroke in corner colour 0, edges fading over a tenth of the width.
    void drawArc(irr::video::ITexture* texture, irr::core::vector2d<irr::s32> centre, irr::f32 radius,
                 irr::f32 startAngle, irr::f32 endAngle, irr::f32 angleStep, irr::s32 width,
                 irr::f32 innerFraction = 0.5f);

    // Rounded progress bar: a stadium frame and, inset by 0.3 of the smaller side, the filled
    // stadium cut at progress (0..1) of the inner width.
    void drawRoundLoadingBar(const irr::video::SColor& color, const irr::core::rect<irr::s32>& r, irr::f32 progress,
                             irr::f32 width);

private:
    void renderMeshBuffer(Drawer2DMeshBuffer* mb);
    // Quads in one draw (drawParts, drawLines): start with the drawer's material and tex, add
    // each quad's corners in the order of defaultTexCoords, finish draws them.
    void startQuads(irr::video::ITexture* tex);
    void addQuad(const irr::video::S3DVertex* corners);
    void finishQuads();
    void setupPolygonShaders();

    irr::IrrlichtDevice* device;
    irr::scene::ISceneManager* sceneManager;
    irr::video::IVideoDriver* driver;
    Drawer2DMeshBuffer* polygonBuffer;
    Drawer2DMeshBuffer* quadBuffer;
    irr::video::SColor colors[4];
    irr::video::SMaterial material;
    irr::core::vector2d<irr::f32> defaultTexCoords[4];
    irr::core::vector2d<irr::f32> texCoords[4];
    std::unique_ptr<FilledPolygonCache> filledPolygons;
    Camera2DParameterCalculator camera;
    bool autoResetTransforms;
    irr::f32 defaultPolygonAAValue;
    irr::video::E_MATERIAL_TYPE overridePolygonMaterialType;
    bool overridePolygonMaterial;
    Drawer2DPoints polygonPoints;
    Drawer2DPoints shapePoints;            // scratch of the shape operations
    irr::video::SMaterial renderMaterial;  // scratch of the render step
};

// The 2D material: no depth test or write, no lighting, no culling, simple anti-aliasing,
// bilinear and trilinear filtering with full anisotropy, the given wraps and type. Other fields
// keep their values. Also used for other 2D mesh buffers of the program.
void set2DMaterialParams(irr::video::SMaterial& material, irr::video::E_TEXTURE_CLAMP wrapU,
                         irr::video::E_TEXTURE_CLAMP wrapV,
                         irr::video::E_MATERIAL_TYPE type = irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL);

// Gives every texture layer of the material a texture matrix of its own (the identity, which is
// what a layer without one stands for), so the material draws the same. The engine's driver asks
// its current material for each layer's matrix in the form that makes one, so it holds matrices
// all the time; copying a material without them into it frees them and the next draw makes them
// again, several heap allocations per draw. Materials that all hold them copy without any.
void keepTextureMatrices(irr::video::SMaterial& material);

// Prepares a stroke's points: drops points closer than 0.01 * width to the previous one and
// splits corners sharper than 90 degrees so the inside of the turn closes where its edges meet.
void preprocessPoly(const Drawer2DPoints& in, Drawer2DPoints& out, irr::f32 width, irr::f32 innerFraction, bool closed);

// Removes, in place, points whose removal changes the outline by less than tolerance (nearly
// straight runs, spikes). The ends of an open path are kept; fewer than 3 points stay.
void optimizePolygon(Drawer2DPoints& points, irr::f32 tolerance, bool closed);

// Plain progress bar with the engine's 2D rectangles: the outline of r and, inset by 0.2 of its
// smaller side, a bar filled to progress (0..1).
void drawLoadingBar(irr::IrrlichtDevice* device, const irr::video::SColor& color, const irr::core::rect<irr::s32>& r,
                    irr::f32 progress);
