/*
 * Finds an outline by its coordinates and returns mesh buffers holding its triangles,
 * triangulating only on a miss. buffersFor() drives the rest: a miss goes through build(), which
 * fixes the indices and the corner behind each vertex, and then evict(); a hit just moves the
 * entry to the front. In both cases writeVertices() runs if the colour or texture mapping differs
 * from what the vertices carry. The entry in use is at the front and eviction takes from the back,
 * so the returned buffers survive it.
 */
#include "gui/FilledPolygonCache.h"

#include <CMeshBuffer.h>
#include <IVideoDriver.h>
#include <S3DVertex.h>

#include <cstring>

#include "common/Triangulate.h"

using namespace irr;

namespace {

// Compares bytes, not values: 0 and -0 count as different, which costs one more triangulation but
// never a wrong match. The size check comes first so that memcmp() stays within both arrays.
bool sameOutline(const std::vector<core::vector2d<f32>>& kept, const Drawer2DPoints& outline) {
    return kept.size() == outline.size() &&
           (kept.empty() || std::memcmp(kept.data(), outline.const_pointer(), kept.size() * sizeof(kept[0])) == 0);
}

}  // namespace

FilledPolygonCache::FilledPolygonCache(video::IVideoDriver* driverIn) : driver(driverIn) {}

FilledPolygonCache::~FilledPolygonCache() {
    // The driver may be gone already: its copies of the buffers hold references of their own and
    // go with it.
    for (Entry& entry : entries)
        for (Drawer2DMeshBuffer* mb : entry.buffers) mb->drop();
}

const std::vector<Drawer2DMeshBuffer*>& FilledPolygonCache::buffersFor(const Drawer2DPoints& outline,
                                                                       video::SColor color,
                                                                       core::vector2d<f32> texOrigin,
                                                                       core::vector2d<f32> texEnd, f32 texScale) {
    auto it = entries.begin();
    while (it != entries.end() && !sameOutline(it->outline, outline)) ++it;
    if (it == entries.end()) {
        entries.emplace_front();
        Entry& entry = entries.front();
        entry.outline.assign(outline.const_pointer(), outline.const_pointer() + outline.size());
        // Counted before evict(), which weighs the new outline against the budget; release()
        // subtracts the same number.
        corners += outline.size();
        build(entry, outline);
        evict();
    } else if (it != entries.begin()) {
        // splice() relinks the list node, so neither the entry nor its buffers are copied.
        entries.splice(entries.begin(), entries, it);
    }
    Entry& entry = entries.front();
    // written is tested as well because a new entry's default attributes could happen to equal the
    // requested ones while its buffers still have no vertices.
    if (!entry.written || entry.color != color || entry.texOrigin != texOrigin || entry.texEnd != texEnd ||
        entry.texScale != texScale) {
        entry.color = color;
        entry.texOrigin = texOrigin;
        entry.texEnd = texEnd;
        entry.texScale = texScale;
        writeVertices(entry);
    }
    return entry.buffers;
}

// Triangles go into the current buffer as long as the corners they add fit; a buffer lists each
// corner it uses once.
void FilledPolygonCache::build(Entry& entry, const Drawer2DPoints& outline) {
    ++triangulations;
    Triangulate::Indices(outline, triangles);

    const u32 n = static_cast<u32>(entry.outline.size());
    // stamp holds the number of the last buffer that took a corner. Buffers count from 1, so 0
    // means none yet, and a new buffer makes all older stamps stale without clearing them.
    stamp.assign(n, 0);
    local.resize(n);
    Drawer2DMeshBuffer* mb = nullptr;
    std::vector<u32>* used = nullptr;
    for (size_t t = 0; t < triangles.size(); t += 3) {
        u32 fresh = 0;
        if (mb)
            for (size_t k = 0; k < 3; ++k) fresh += stamp[triangles[t + k]] != entry.buffers.size() ? 1 : 0;
        // With 65534 vertices used, two new corners still fit and the last gets index 65535, the
        // highest a u16 holds; three would not, so the whole triangle starts a new buffer.
        if (!mb || used->size() + fresh > kMaxVerticesPerBuffer) {
            mb = new Drawer2DMeshBuffer();
            mb->setHardwareMappingHint(scene::EHM_STATIC, scene::EBT_VERTEX_AND_INDEX);
            entry.buffers.push_back(mb);
            entry.corners.emplace_back();
            // Renewed with each buffer, as emplace_back() may move the earlier lists.
            used = &entry.corners.back();
        }
        const u32 buffer = static_cast<u32>(entry.buffers.size());
        for (size_t k = 0; k < 3; ++k) {
            const u32 corner = triangles[t + k];
            if (stamp[corner] != buffer) {
                stamp[corner] = buffer;
                // A corner's index is its position in used. A square cut into 0,1,2 and 0,2,3
                // stores four vertices and six indices, since the second triangle adds only corner
                // 3.
                local[corner] = static_cast<u32>(used->size());
                used->push_back(corner);
            }
            mb->Indices.push_back(static_cast<u16>(local[corner]));
        }
    }
    entry.written = false;
}

// Rewrites vertices in the order build() recorded, so the indices stay valid. With texOrigin.X 0,
// texEnd.X 200 and texScale 2, a corner at X 50 gets the coordinate 0.5.
void FilledPolygonCache::writeVertices(Entry& entry) {
    const f32 spanX = entry.texEnd.X - entry.texOrigin.X;
    const f32 spanY = entry.texEnd.Y - entry.texOrigin.Y;
    for (size_t b = 0; b < entry.buffers.size(); ++b) {
        Drawer2DMeshBuffer* mb = entry.buffers[b];
        const std::vector<u32>& used = entry.corners[b];
        mb->Vertices.set_used(static_cast<u32>(used.size()));
        for (size_t i = 0; i < used.size(); ++i) {
            const core::vector2d<f32>& p = entry.outline[used[i]];
            mb->Vertices[static_cast<u32>(i)] = video::S3DVertex(
                p.X, p.Y, 1.f, 0.f, 0.f, -1.f, entry.color, (p.X - entry.texOrigin.X) / spanX * entry.texScale,
                (p.Y - entry.texOrigin.Y) / spanY * entry.texScale);
        }
        // Tells the driver that its hardware copy is out of date.
        mb->setDirty();
        mb->recalculateBoundingBox();
    }
    entry.written = true;
}

void FilledPolygonCache::release(Entry& entry) {
    for (Drawer2DMeshBuffer* mb : entry.buffers) {
        // The driver looks its copy up by the buffer, so this comes before drop() gives up our
        // reference.
        if (driver) driver->removeHardwareBuffer(mb);
        mb->drop();
    }
    corners -= static_cast<u32>(entry.outline.size());
}

void FilledPolygonCache::evict() {
    // The newest outline stays, however large.
    while (entries.size() > 1 && (entries.size() > kMaxOutlines || corners > kCornerBudget)) {
        release(entries.back());
        entries.pop_back();
    }
}
