#pragma once
// The triangles of filled outlines, kept in mesh buffers until the outline changes.
//
// A chart, a gauge or a map fills the same outlines frame after frame; triangulating one takes
// milliseconds once it has thousands of corners, comparing it with the kept copy microseconds.
// Each outline keeps its vertices and triangles ready to draw (with the engine's hint that they
// rarely change, so a GL driver keeps them on the card); a new colour or new texture coordinates
// rewrite the vertices, a new outline triangulates again. The least recently drawn outlines go
// when more than kMaxOutlines or, together, more than kCornerBudget corners are kept.
//
// Mesh buffers index their vertices with 16 bits, so one buffer holds at most 65,536 vertices: an
// outline with more corners is spread over several buffers, each with the corners its triangles
// use.
#include <SColor.h>
#include <irrTypes.h>

#include <list>
#include <vector>

#include "gui/Drawer2D.h"

namespace irr {
namespace video {
class IVideoDriver;
}  // namespace video
}  // namespace irr

class FilledPolygonCache {
public:
    static constexpr irr::u32 kMaxVerticesPerBuffer = 65536;
    static constexpr irr::u32 kMaxOutlines = 128;
    static constexpr irr::u32 kCornerBudget = 262144;

    // driver (may be null) is told when buffers it may hold copies of are given up.
    explicit FilledPolygonCache(irr::video::IVideoDriver* driver);
    ~FilledPolygonCache();
    FilledPolygonCache(const FilledPolygonCache&) = delete;
    FilledPolygonCache& operator=(const FilledPolygonCache&) = delete;

    // The buffers that fill the outline (see Triangulate: a simple outline in full, another one
    // with the triangles found), vertices in colour color with texture coordinates running from
    // texOrigin (0, 0) to texEnd (1, 1), times texScale. Their materials are the caller's to set.
    // They belong to the cache and stay valid until the next call; empty for an outline without
    // triangles.
    const std::vector<Drawer2DMeshBuffer*>& buffersFor(const Drawer2DPoints& outline, irr::video::SColor color,
                                                       irr::core::vector2d<irr::f32> texOrigin,
                                                       irr::core::vector2d<irr::f32> texEnd, irr::f32 texScale);

    // Outlines triangulated since construction.
    irr::u32 getTriangulationCount() const { return triangulations; }
    irr::u32 getOutlineCount() const { return static_cast<irr::u32>(entries.size()); }

private:
    struct Entry {
        std::vector<irr::core::vector2d<irr::f32>> outline;
        std::vector<Drawer2DMeshBuffer*> buffers;
        std::vector<std::vector<irr::u32>> corners;  // the corner of each vertex, per buffer
        irr::video::SColor color;
        irr::core::vector2d<irr::f32> texOrigin, texEnd;
        irr::f32 texScale = 0.f;
        bool written = false;  // vertices carry the attributes above
    };

    void build(Entry& entry, const Drawer2DPoints& outline);
    void writeVertices(Entry& entry);
    void release(Entry& entry);
    void evict();

    irr::video::IVideoDriver* driver;
    std::list<Entry> entries;  // most recently drawn first
    irr::u32 corners = 0;      // kept in all entries
    irr::u32 triangulations = 0;
    std::vector<irr::u32> triangles;  // scratch of a triangulation
    std::vector<irr::u32> stamp;      // scratch of the split into buffers
    std::vector<irr::u32> local;
};
