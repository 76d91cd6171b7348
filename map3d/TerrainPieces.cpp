#include "map3d/TerrainPieces.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "map3d/TerrainMeshes.h"

namespace {

constexpr int kPieceSectors = 16;
// Distance classes as shares of the mesh's largest distance from its centre.
constexpr float kPieceRadii[] = {0.1f, 0.25f, 0.5f};
constexpr int kPieceClasses = 4;

int pieceOfTriangle(const irr::core::vector3df& centroid, float largest) {
    float angle = std::atan2(centroid.X, centroid.Z) + irr::core::PI;
    int sector = static_cast<int>(angle / (2.f * irr::core::PI) * kPieceSectors);
    sector = std::clamp(sector, 0, kPieceSectors - 1);
    const float r = std::sqrt(centroid.X * centroid.X + centroid.Z * centroid.Z);
    int band = 0;
    while (band < kPieceClasses - 1 && r >= kPieceRadii[band] * largest) ++band;
    return band * kPieceSectors + sector;
}

}  // namespace

TerrainPieces::~TerrainPieces() {
    release();
}

void TerrainPieces::release() {
    for (irr::scene::SMeshBuffer* piece : pieces) {
        if (driver != nullptr) driver->removeHardwareBuffer(piece);
        piece->drop();
    }
    pieces.clear();
    cutFrom = nullptr;
}

void TerrainPieces::update(const irr::scene::IMeshBuffer* source, irr::u32 droppedTail,
                           const std::vector<irr::u16>* triangles) {
    const bool own = triangles == nullptr;
    if (source == cutFrom && source != nullptr && source->getChangedID_Vertex() == cutVertexState &&
        source->getChangedID_Index() == cutIndexState && droppedTail == cutTail && own == cutOwnTriangles)
        return;
    release();
    if (source == nullptr || source->getVertexType() != irr::video::EVT_STANDARD ||
        source->getIndexType() != irr::video::EIT_16BIT)
        return;
    const irr::u16* indices = own ? source->getIndices() : triangles->data();
    const irr::u32 all = own ? source->getIndexCount() : static_cast<irr::u32>(triangles->size());
    const irr::u32 used = all - std::min(droppedTail, all);
    cut(source, indices, used - used % 3);
    cutFrom = source;
    cutVertexState = source->getChangedID_Vertex();
    cutIndexState = source->getChangedID_Index();
    cutTail = droppedTail;
    cutOwnTriangles = own;
}

void TerrainPieces::cut(const irr::scene::IMeshBuffer* source, const irr::u16* indices, irr::u32 count) {
    const auto* vertices = static_cast<const irr::video::S3DVertex*>(source->getVertices());
    const irr::u32 vertexCount = source->getVertexCount();
    float largest = 0.f;
    for (irr::u32 i = 0; i < vertexCount; ++i)
        largest =
            std::max(largest, std::sqrt(vertices[i].Pos.X * vertices[i].Pos.X + vertices[i].Pos.Z * vertices[i].Pos.Z));

    std::vector<irr::scene::SMeshBuffer*> built(static_cast<std::size_t>(kPieceSectors * kPieceClasses), nullptr);
    std::vector<std::vector<irr::s32>> local(built.size());
    for (irr::u32 t = 0; t + 3 <= count; t += 3) {
        bool inRange = true;
        for (irr::u32 k = 0; k < 3; ++k) inRange = inRange && indices[t + k] < vertexCount;
        if (!inRange) continue;
        const irr::core::vector3df centroid =
            (vertices[indices[t]].Pos + vertices[indices[t + 1]].Pos + vertices[indices[t + 2]].Pos) / 3.f;
        const std::size_t p = static_cast<std::size_t>(pieceOfTriangle(centroid, largest));
        if (built[p] == nullptr) {
            built[p] = new irr::scene::SMeshBuffer();
            local[p].assign(vertexCount, -1);
        }
        irr::scene::SMeshBuffer* piece = built[p];
        for (irr::u32 k = 0; k < 3; ++k) {
            irr::s32& slot = local[p][indices[t + k]];
            if (slot < 0) {
                slot = static_cast<irr::s32>(piece->Vertices.size());
                piece->Vertices.push_back(vertices[indices[t + k]]);
            }
            piece->Indices.push_back(static_cast<irr::u16>(slot));
        }
    }
    // Kept (and drawn) from the outermost distance class inwards, in each the sectors in turn: in
    // every direction the pieces then come in the mesh's own order, from the outermost triangle
    // to the innermost. The wide mesh is drawn at one depth behind the near one, so where its
    // triangles overlap on screen the one drawn last shows; drawn from the innermost class
    // outwards, far valleys were painted over the nearer slopes that hide them.
    for (int band = kPieceClasses - 1; band >= 0; --band)
        for (int sector = 0; sector < kPieceSectors; ++sector) {
            irr::scene::SMeshBuffer* piece = built[static_cast<std::size_t>(band * kPieceSectors + sector)];
            if (piece == nullptr) continue;
            piece->recalculateBoundingBox();
            piece->setHardwareMappingHint(irr::scene::EHM_STATIC);
            piece->setDirty();
            pieces.push_back(piece);
        }
}

bool TerrainPieces::inView(std::size_t i, const irr::scene::SViewFrustum& view, const irr::core::matrix4& world,
                           bool withDepthPlanes) const {
    irr::core::aabbox3df box = pieces[i]->getBoundingBox();
    world.transformBoxEx(box);
    irr::core::vector3df corners[8];
    box.getEdges(corners);
    for (int plane = 0; plane < irr::scene::SViewFrustum::VF_PLANE_COUNT; ++plane) {
        if (plane == irr::scene::SViewFrustum::VF_FAR_PLANE) continue;
        if (plane == irr::scene::SViewFrustum::VF_NEAR_PLANE && !withDepthPlanes) continue;
        bool anyInside = false;
        for (const irr::core::vector3df& corner : corners)
            anyInside = anyInside || view.planes[plane].classifyPointRelation(corner) != irr::core::ISREL3D_FRONT;
        if (!anyInside) return false;
    }
    return true;
}

std::size_t TerrainPieces::draw(const irr::scene::SViewFrustum& view, const irr::core::matrix4& world,
                                bool withDepthPlanes) {
    std::size_t drawn = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!inView(i, view, world, withDepthPlanes)) continue;
        if (driver != nullptr) driver->drawMeshBuffer(pieces[i]);
        ++drawn;
    }
    return drawn;
}

std::size_t TerrainPieces::triangleCount() const {
    std::size_t triangles = 0;
    for (const irr::scene::SMeshBuffer* piece : pieces) triangles += piece->getIndexCount() / 3;
    return triangles;
}

namespace terrainlevels {

namespace {

struct CoarseTriangle {
    irr::u16 a, b, c;
    float distance;  // of the centroid from the mesh's centre, in the layout's order
};

void emitFarthestFirst(std::vector<CoarseTriangle>& triangles, std::vector<irr::u16>& out) {
    std::stable_sort(triangles.begin(), triangles.end(),
                     [](const CoarseTriangle& x, const CoarseTriangle& y) { return x.distance > y.distance; });
    out.reserve(triangles.size() * 3);
    for (const CoarseTriangle& t : triangles) {
        out.push_back(t.a);
        out.push_back(t.b);
        out.push_back(t.c);
    }
}

// The terrain shader colours a pixel as sea where the height between the samples lies within
// half a metre of 0: a coarser surface across sea and land would move the coast.
bool atSeaLevel(float height) {
    return std::fabs(height) < 0.5f;
}

// The most a square block of size x size cells (rows r0..r0+size, columns c0..c0+size of an
// n x n layout) moves a sample when drawn from its corners, as two triangles split from north-east
// to south-west: each sample's height against the surface at its own place (the layout gathers
// its samples towards the centre, so that a block's samples are not evenly spaced); HUGE_VALF
// when sea and land meet in it or its corners make no surface.
float coarseBlockError(const irr::video::S3DVertex* vertices, int n, int r0, int c0, int size) {
    auto at = [&](int r, int c) -> const irr::core::vector3df& { return vertices[r * n + c].Pos; };
    int water = 0;
    for (int r = r0; r <= r0 + size; ++r)
        for (int c = c0; c <= c0 + size; ++c) water += atSeaLevel(at(r, c).Y);
    if (water != 0 && water != (size + 1) * (size + 1)) return HUGE_VALF;
    const irr::core::vector3df &nw = at(r0, c0), &ne = at(r0, c0 + size), &sw = at(r0 + size, c0),
                               &se = at(r0 + size, c0 + size);
    // The height of triangle (a, b, c) over point p, with p's least barycentric weight (negative
    // outside the triangle).
    auto over = [](const irr::core::vector3df& a, const irr::core::vector3df& b, const irr::core::vector3df& c,
                   const irr::core::vector3df& p, float& height) {
        const float det = (b.X - a.X) * (c.Z - a.Z) - (c.X - a.X) * (b.Z - a.Z);
        if (!(std::fabs(det) > 1e-6f)) return -HUGE_VALF;
        const float wb = ((p.X - a.X) * (c.Z - a.Z) - (c.X - a.X) * (p.Z - a.Z)) / det;
        const float wc = ((b.X - a.X) * (p.Z - a.Z) - (p.X - a.X) * (b.Z - a.Z)) / det;
        const float wa = 1.f - wb - wc;
        height = wa * a.Y + wb * b.Y + wc * c.Y;
        return std::min({wa, wb, wc});
    };
    float worst = 0.f;
    for (int r = r0; r <= r0 + size; ++r)
        for (int c = c0; c <= c0 + size; ++c) {
            if ((r == r0 || r == r0 + size) && (c == c0 || c == c0 + size)) continue;
            const irr::core::vector3df& p = at(r, c);
            float h1 = 0.f, h2 = 0.f;
            const float in1 = over(nw, ne, sw, p, h1), in2 = over(ne, se, sw, p, h2);
            if (in1 == -HUGE_VALF || in2 == -HUGE_VALF) return HUGE_VALF;
            worst = std::max(worst, std::fabs(p.Y - (in1 >= in2 ? h1 : h2)));
        }
    return worst;
}

}  // namespace

std::vector<irr::u16> coarseNearTriangles(const irr::scene::IMeshBuffer& buffer, float from, float flatFrom,
                                          float flatness) {
    std::vector<irr::u16> out;
    const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(buffer.getVertexCount()))));
    if (n < 3 || buffer.getVertexType() != irr::video::EVT_STANDARD || buffer.getIndexType() != irr::video::EIT_16BIT ||
        buffer.getVertexCount() != static_cast<irr::u32>(n * n) ||
        buffer.getIndexCount() != static_cast<irr::u32>(6 * (n - 1) * (n - 1)))
        return out;
    const auto* v = static_cast<const irr::video::S3DVertex*>(buffer.getVertices());
    auto index = [n](int r, int c) { return static_cast<irr::u16>(r * n + c); };
    auto distance = [&](int r, int c) {
        const irr::core::vector3df& p = v[index(r, c)].Pos;
        return std::sqrt(p.X * p.X + p.Z * p.Z);
    };
    // Distances in the layout's unit positions, as the layout orders its triangles.
    const float last = static_cast<float>(n - 1);
    auto unitDistance = [&](float r, float c) {
        const float u = 2.f * c / last - 1.f, w = 1.f - 2.f * r / last;
        return std::sqrt(u * u + w * w);
    };
    // Square blocks of 2, 4, ... cells a side (level 1, 2, ...); cells past the last whole block
    // of a level stay as the level below has them. A block of level 2 and up is one where its
    // four quarters are and it is flat enough as a whole.
    const int cells = n - 1;
    std::vector<std::vector<char>> coarse(static_cast<std::size_t>(kNearFlatLevels) + 1);
    auto perSide = [cells](int level) { return cells >> level; };
    for (int level = 1; level <= kNearFlatLevels; ++level) {
        const int size = 1 << level, blocks = perSide(level);
        std::vector<char>& mine = coarse[static_cast<std::size_t>(level)];
        mine.assign(static_cast<std::size_t>(blocks * blocks), 0);
        for (int br = 0; br < blocks; ++br)
            for (int bc = 0; bc < blocks; ++bc) {
                const int r0 = br * size, c0 = bc * size;
                if (level > 1) {
                    const std::vector<char>& below = coarse[static_cast<std::size_t>(level - 1)];
                    const int half = perSide(level - 1);
                    bool quarters = true;
                    for (const int r : {2 * br, 2 * br + 1})
                        for (const int c : {2 * bc, 2 * bc + 1})
                            quarters = quarters && below[static_cast<std::size_t>(r * half + c)];
                    if (!quarters) continue;
                }
                const float d = distance(r0 + size / 2, c0 + size / 2);
                bool far = level == 1 && d > from;
                if (!far && d > flatFrom) {
                    float nearest = d;
                    for (int r = r0; r <= r0 + size; ++r)
                        for (int c = c0; c <= c0 + size; c += (r == r0 || r == r0 + size) ? 1 : size)
                            nearest = std::min(nearest, distance(r, c));
                    far = coarseBlockError(v, n, r0, c0, size) <= flatness * (nearest - kNearCameraSlack);
                }
                mine[static_cast<std::size_t>(br * blocks + bc)] = far;
            }
    }
    // The level of the largest block each cell lies in (0: the cell as laid out).
    auto levelOf = [&](int r, int c) {
        for (int level = kNearFlatLevels; level >= 1; --level) {
            const int blocks = perSide(level), br = r >> level, bc = c >> level;
            const std::vector<char>& mine = coarse[static_cast<std::size_t>(level)];
            if (br < blocks && bc < blocks && mine[static_cast<std::size_t>(br * blocks + bc)]) return level;
        }
        return 0;
    };
    std::vector<int> levels(static_cast<std::size_t>(cells * cells));
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < cells; ++c) levels[static_cast<std::size_t>(r * cells + c)] = levelOf(r, c);
    // The corners of every block and cell drawn: a block takes those along its sides too, so that
    // no gap opens beside smaller ones.
    std::vector<char> corner(static_cast<std::size_t>(n * n), 0);
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < cells; ++c) {
            const int size = 1 << levels[static_cast<std::size_t>(r * cells + c)];
            if (r % size != 0 || c % size != 0) continue;
            for (const int cr : {r, r + size})
                for (const int cc : {c, c + size}) corner[index(cr, cc)] = 1;
        }
    std::vector<CoarseTriangle> triangles;
    triangles.reserve(static_cast<std::size_t>(2 * cells * cells));
    auto add = [&](irr::u16 a, irr::u16 b, irr::u16 c, float r, float col) {
        triangles.push_back({a, b, c, unitDistance(r, col)});
    };
    std::vector<std::pair<int, int>> outline;
    for (int r0 = 0; r0 < cells; ++r0)
        for (int c0 = 0; c0 < cells; ++c0) {
            const int level = levels[static_cast<std::size_t>(r0 * cells + c0)], size = 1 << level;
            if (level == 0) {
                // The layout's two triangles of the cell, with their centroids.
                add(index(r0, c0), index(r0, c0 + 1), index(r0 + 1, c0), r0 + 1.f / 3.f, c0 + 1.f / 3.f);
                add(index(r0, c0 + 1), index(r0 + 1, c0 + 1), index(r0 + 1, c0), r0 + 2.f / 3.f, c0 + 2.f / 3.f);
                continue;
            }
            if (r0 % size != 0 || c0 % size != 0) continue;
            const int r1 = r0 + size, c1 = c0 + size;
            // The block's outline clockwise seen from above (as the layout's triangles turn).
            outline.clear();
            for (int c = c0; c < c1; ++c)
                if (corner[index(r0, c)]) outline.push_back({r0, c});
            for (int r = r0; r < r1; ++r)
                if (corner[index(r, c1)]) outline.push_back({r, c1});
            for (int c = c1; c > c0; --c)
                if (corner[index(r1, c)]) outline.push_back({r1, c});
            for (int r = r1; r > r0; --r)
                if (corner[index(r, c0)]) outline.push_back({r, c0});
            if (outline.size() == 4) {
                const float third = size / 3.f;
                add(index(r0, c0), index(r0, c1), index(r1, c0), r0 + third, c0 + third);
                add(index(r0, c1), index(r1, c1), index(r1, c0), r0 + 2.f * third, c0 + 2.f * third);
                continue;
            }
            // Beside smaller blocks or cells: a fan around the block's middle.
            const int rm = r0 + size / 2, cm = c0 + size / 2;
            for (std::size_t k = 0; k < outline.size(); ++k) {
                const auto& p = outline[k];
                const auto& q = outline[(k + 1) % outline.size()];
                add(index(rm, cm), index(p.first, p.second), index(q.first, q.second),
                    (rm + p.first + q.first) / 3.f, (cm + p.second + q.second) / 3.f);
            }
        }
    emitFarthestFirst(triangles, out);
    return out;
}

int firstMergedWideRing(double twice) {
    int k = 0;
    double radius = terrainmesh::kWideInnerRadius;
    while (k < terrainmesh::kWideRings - 1 && radius <= twice) {
        ++k;
        radius *= terrainmesh::kWideRingFactor;
    }
    return k;
}

std::vector<irr::u16> coarseWideTriangles(const irr::scene::IMeshBuffer& buffer, double twice, double fourTimes,
                                          double flatFrom, double flatness) {
    std::vector<irr::u16> out;
    const int rings = terrainmesh::kWideRings, around = terrainmesh::kWideRingVertices;
    if (buffer.getVertexType() != irr::video::EVT_STANDARD || buffer.getIndexType() != irr::video::EIT_16BIT ||
        buffer.getVertexCount() != static_cast<irr::u32>(rings * around) ||
        buffer.getIndexCount() != static_cast<irr::u32>((rings - 1) * around * 6))
        return out;
    const auto* v = static_cast<const irr::video::S3DVertex*>(buffer.getVertices());
    const int two = firstMergedWideRing(twice), four = std::max(two, firstMergedWideRing(fourTimes));
    // The bands every direction has, from the innermost out; the last ends at the outermost ring.
    std::vector<std::pair<int, int>> bands;
    for (int k = 0; k < rings - 1;) {
        const int step = k >= four ? 4 : k >= two ? 2 : 1;
        const int outer = std::min(k + step, rings - 1);
        bands.push_back({k, outer});
        k = outer;
    }
    auto vertex = [](int ring, int i) {
        return static_cast<irr::u16>(ring * terrainmesh::kWideRingVertices + i % terrainmesh::kWideRingVertices);
    };
    // The rings' radii as the layout placed them.
    std::vector<double> radius(static_cast<std::size_t>(rings));
    for (int k = 0; k < rings; ++k) {
        const irr::core::vector3df& p = v[vertex(k, 0)].Pos;
        radius[static_cast<std::size_t>(k)] = std::hypot(static_cast<double>(p.X), static_cast<double>(p.Z));
    }
    // Whether the band from ring a to ring c moves no sample of the radial lines at i and i + 1 by
    // more than the flatness allows, all of them known and none where sea meets land.
    auto flatBetween = [&](int i, int a, int c) {
        const double ra = radius[static_cast<std::size_t>(a)], rc = radius[static_cast<std::size_t>(c)];
        const double allowed = flatness * (ra - kWideCameraSlack);
        if (!(allowed > 0.0)) return false;
        for (const int line : {i, i + 1}) {
            const float ha = v[vertex(a, line)].Pos.Y, hc = v[vertex(c, line)].Pos.Y;
            int water = 0;
            for (int x = a; x <= c; ++x) {
                const irr::video::S3DVertex& p = v[vertex(x, line)];
                if (p.Color.getAlpha() < 128) return false;
                water += atSeaLevel(p.Pos.Y);
                const double t = (radius[static_cast<std::size_t>(x)] - ra) / (rc - ra);
                if (std::fabs(p.Pos.Y - (ha + t * (hc - ha))) > allowed) return false;
            }
            if (water != 0 && water != c - a + 1) return false;
        }
        return true;
    };
    // Each direction's own bands: two neighbouring bands of the same span beyond flatFrom are one
    // where the ground is flat enough, and two such again, up to kWideFlatJoins times; the pairs
    // counted from the start of each span.
    const int flatRing = flatness > 0.0 ? firstMergedWideRing(flatFrom) : rings;
    auto spanStart = [&](int a) { return a >= four ? four : a >= two ? two : flatRing; };
    std::vector<std::vector<int>> cuts(static_cast<std::size_t>(around));  // ring ends, innermost first
    for (int i = 0; i < around; ++i) {
        std::vector<std::pair<int, int>> own = bands;
        for (int join = 0; join < kWideFlatJoins && flatRing < rings; ++join) {
            std::vector<std::pair<int, int>> joined;
            for (std::size_t b = 0; b < own.size();) {
                const int a = own[b].first, span = own[b].second - a;
                const bool pairStart = b + 1 < own.size() && a >= flatRing &&
                                       own[b + 1].second - own[b + 1].first == span &&
                                       spanStart(own[b + 1].first) == spanStart(a) &&
                                       ((a - spanStart(a)) / span) % 2 == 0;
                if (pairStart && flatBetween(i, a, own[b + 1].second)) {
                    joined.push_back({a, own[b + 1].second});
                    b += 2;
                } else {
                    joined.push_back(own[b]);
                    b += 1;
                }
            }
            own.swap(joined);
        }
        std::vector<int>& c = cuts[static_cast<std::size_t>(i)];
        c.push_back(0);
        for (const auto& band : own) c.push_back(band.second);
    }
    // The ring ends on each radial line: those of the directions on both sides of it, so that a
    // band over two rings beside two bands meets them at the ring between (no gap opens).
    std::vector<std::vector<int>> lines(static_cast<std::size_t>(around));
    for (int j = 0; j < around; ++j) {
        const std::vector<int>& left = cuts[static_cast<std::size_t>((j + around - 1) % around)];
        const std::vector<int>& right = cuts[static_cast<std::size_t>(j)];
        std::vector<int>& line = lines[static_cast<std::size_t>(j)];
        std::set_union(left.begin(), left.end(), right.begin(), right.end(), std::back_inserter(line));
    }
    // Each band of each direction as a strip between the ring ends of its two lines, from its
    // outer ring in; the bands drawn from the outermost in, each ring of directions from the last.
    struct Cell {
        int outer, direction;
        std::vector<irr::u16> triangles;
    };
    std::vector<Cell> cells;
    for (int i = 0; i < around; ++i) {
        const std::vector<int>& c = cuts[static_cast<std::size_t>(i)];
        for (std::size_t b = 0; b + 1 < c.size(); ++b) {
            const int a = c[b], o = c[b + 1];
            auto within = [&](const std::vector<int>& line) {
                std::vector<int> w;
                for (auto it = line.rbegin(); it != line.rend(); ++it)
                    if (*it >= a && *it <= o) w.push_back(*it);
                return w;
            };
            const std::vector<int> L = within(lines[static_cast<std::size_t>(i)]);
            const std::vector<int> R = within(lines[static_cast<std::size_t>((i + 1) % around)]);
            Cell cell{o, i, {}};
            std::size_t l = 0, r = 0;
            while (l + 1 < L.size() || r + 1 < R.size()) {
                if (r + 1 < R.size() && (l + 1 == L.size() || R[r + 1] >= L[l + 1])) {
                    cell.triangles.insert(cell.triangles.end(),
                                          {vertex(L[l], i), vertex(R[r], i + 1), vertex(R[r + 1], i + 1)});
                    ++r;
                } else {
                    cell.triangles.insert(cell.triangles.end(),
                                          {vertex(L[l], i), vertex(R[r], i + 1), vertex(L[l + 1], i)});
                    ++l;
                }
            }
            cells.push_back(std::move(cell));
        }
    }
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& x, const Cell& y) {
        return x.outer != y.outer ? x.outer > y.outer : x.direction > y.direction;
    });
    for (const Cell& cell : cells) out.insert(out.end(), cell.triangles.begin(), cell.triangles.end());
    return out;
}

}  // namespace terrainlevels
