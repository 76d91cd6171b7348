/*
 * Builds and refills the two terrain meshes centred on a position: a near square grid whose
 * samples crowd towards the centre, and a wide mesh of concentric rings. The flat layouts with
 * their triangle order are made once per size, kept for the life of the program and handed out as
 * independent copies. The build functions then sample the tile tree at each vertex, rewrite
 * heights, colours, texture coordinates and normals, and return the height statistics. They leave
 * the indices alone, so a mesh must come from the matching create function before it is filled.
 * Both move the caller's grid origin first, because the texture coordinates are measured from it.
 */
#include "map3d/TerrainMeshes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "common/mathUtils.h"
#include "map3d/TerrainTree.h"

namespace terrainmesh {

namespace {

using Vec = irr::core::vector3d<irr::f64>;

// Three vertex indices and the length of the triangle's centroid in the flat layout, which is the
// sort key for the drawing order.
struct TemporaryTriangle {
    unsigned a, b, c;
    float distance;
};

// The cast is unchecked: it holds for meshes from the two create functions, whose buffer 0 is an
// SMeshBuffer.
irr::scene::SMeshBuffer* firstBuffer(irr::scene::SMesh* mesh) {
    return static_cast<irr::scene::SMeshBuffer*>(mesh->getMeshBuffer(0));
}

// An offset from the centre can carry a sample over the longitude seam, so positions are brought
// back into range before the tree is asked for them.
ChartPosition normalised(const ChartPosition& p) {
    return {Angle0to360(p.longitude), Latitudinize(p.latitude)};
}

// The texture coordinates of a sample: the grid texture repeats every 100 cells and stays fixed
// to the ground.
irr::core::vector2df gridCoordinates(const ChartPosition& origin, const ChartPosition& sample, double gridSize) {
    const Vec g = ChartPosition2Vector3df64(origin, sample, 0.0, 10000.0);
    // fmod runs in double before the cast to float, so far-off samples keep their precision. It
    // keeps the sign: with a grid size of 1000 the period is 100000, an X of 250000 gives 0.5 and
    // an X of -30000 gives -0.3.
    const double period = 100.0 * gridSize;
    return {static_cast<float>(std::fmod(g.X, period) / period), static_cast<float>(std::fmod(g.Z, period) / period)};
}

// An unknown sample keeps its vertex and is marked by alpha 0, so the index list need not change
// when heights appear or vanish.
irr::video::SColor sampleColour(bool known) {
    return irr::video::SColor(known ? 255 : 0, 255, 255, 255);
}

irr::scene::SMesh* buildNearTerrainMesh(int n);
irr::scene::SMesh* buildWideTerrainMesh();

// The layouts depend on nothing but their size, and a terrain manager holds three copies of each
// (shown, filled, loading): each is built once per program and handed out as copies, which
// spares every start (and every new terrain manager) the build and the sort of the triangles.
const irr::scene::SMesh& sharedLayout(bool wide, int n) {
    // The lock is held during the build too, so a second caller waits for the finished layout
    // instead of building it again.
    static std::mutex lock;
    // Never freed: the copies may be asked for until the program ends.
    static auto* built = new std::map<std::pair<bool, int>, irr::scene::SMesh*>();
    const std::lock_guard<std::mutex> guard(lock);
    // The wide layout has no size parameter, so n is left out of its key. A new key yields a null
    // pointer, which triggers the build; the stored mesh is not changed afterwards, so callers can
    // read it once the lock is released.
    irr::scene::SMesh*& mesh = (*built)[{wide, wide ? 0 : n}];
    if (mesh == nullptr) mesh = wide ? buildWideTerrainMesh() : buildNearTerrainMesh(n);
    return *mesh;
}

// Copies vertices and indices in full, so filling one mesh alters neither the shared layout nor
// the other copies. The caller owns the one reference to the result.
irr::scene::SMesh* copyOfLayout(const irr::scene::SMesh& source) {
    const auto* from = static_cast<const irr::scene::SMeshBuffer*>(source.getMeshBuffer(0));
    auto* buffer = new irr::scene::SMeshBuffer();
    buffer->Vertices = from->Vertices;
    buffer->Indices = from->Indices;
    buffer->BoundingBox = from->BoundingBox;
    buffer->setHardwareMappingHint(irr::scene::EHM_STATIC);
    buffer->setDirty();
    auto* mesh = new irr::scene::SMesh();
    mesh->addMeshBuffer(buffer);
    // The mesh took its own reference in addMeshBuffer; dropping ours leaves the mesh as sole
    // owner, so the buffer goes when the mesh does.
    buffer->drop();
    mesh->setBoundingBox(source.getBoundingBox());
    mesh->setHardwareMappingHint(irr::scene::EHM_STATIC);
    mesh->setDirty();
    return mesh;
}

// Lays n by n vertices over the square from -1 to 1, row 0 at Z = 1 and column 0 at X = -1. n must
// be at least 2, or the division by n - 1 fails, and at most 256, because the indices are 16 bits
// wide. An n of 128 gives 16384 vertices and 32258 triangles.
irr::scene::SMesh* buildNearTerrainMesh(int n) {
    auto* buffer = new irr::scene::SMeshBuffer();
    buffer->Vertices.set_used(static_cast<irr::u32>(n * n));
    const double last = n - 1;
    for (int i = 0; i < n * n; ++i) {
        const int r = i / n, c = i % n;
        irr::video::S3DVertex& v = buffer->Vertices[static_cast<irr::u32>(i)];
        v.Pos.set(static_cast<float>(2.0 * c / last - 1.0), 0.0f, static_cast<float>(1.0 - 2.0 * r / last));
        v.Normal.set(0.0f, 1.0f, 0.0f);
        v.Color = irr::video::SColor(255, 255, 255, 255);
        v.TCoords.set(static_cast<float>(c / last), static_cast<float>(r / last));
    }
    auto index = [n](int row, int column) { return static_cast<unsigned>(row * n + column); };
    std::vector<TemporaryTriangle> triangles;
    triangles.reserve(static_cast<size_t>(2 * (n - 1) * (n - 1)));
    auto add = [&](unsigned a, unsigned b, unsigned c) {
        const irr::core::vector3df centroid =
            (buffer->Vertices[a].Pos + buffer->Vertices[b].Pos + buffer->Vertices[c].Pos) / 3.0f;
        triangles.push_back({a, b, c, centroid.getLength()});
    };
    for (int c = 0; c <= n - 2; ++c) {
        for (int j = 1; j <= n - 1; ++j) {
            // Each cell is split along the diagonal from its upper right to its lower left corner.
            // Both halves run clockwise seen from above, so they face up.
            add(index(j - 1, c), index(j - 1, c + 1), index(j, c));
            add(index(j - 1, c + 1), index(j, c + 1), index(j, c));
        }
    }
    // The stable sort keeps triangles of equal distance in the order they were added, so the same
    // n gives the same index list each time.
    std::stable_sort(triangles.begin(), triangles.end(),
                     [](const TemporaryTriangle& x, const TemporaryTriangle& y) { return x.distance < y.distance; });
    // From the outermost to the innermost: the nearest triangle takes the last three indices.
    buffer->Indices.set_used(static_cast<irr::u32>(triangles.size() * 3));
    // Starts one past the end and steps down by three per triangle, reaching exactly 0 with the
    // last, outermost one.
    irr::u32 slot = buffer->Indices.size();
    for (const TemporaryTriangle& t : triangles) {
        slot -= 3;
        buffer->Indices[slot] = static_cast<irr::u16>(t.a);
        buffer->Indices[slot + 1] = static_cast<irr::u16>(t.b);
        buffer->Indices[slot + 2] = static_cast<irr::u16>(t.c);
    }
    buffer->recalculateBoundingBox();
    buffer->setHardwareMappingHint(irr::scene::EHM_STATIC);
    buffer->setDirty();
    auto* mesh = new irr::scene::SMesh();
    mesh->addMeshBuffer(buffer);
    buffer->drop();
    mesh->recalculateBoundingBox();
    mesh->setHardwareMappingHint(irr::scene::EHM_STATIC);
    mesh->setDirty();
    return mesh;
}

// Places the rings at their final X and Z, unlike the near layout, which is in units of its half
// side. buildWideMesh relies on this: it reads the positions back from the vertices. Vertex i of
// ring k sits at k * kWideRingVertices + i, and the total must fit into 16-bit indices.
irr::scene::SMesh* buildWideTerrainMesh() {
    auto* buffer = new irr::scene::SMeshBuffer();
    buffer->Vertices.set_used(static_cast<irr::u32>(kWideRings * kWideRingVertices));
    for (int k = 0; k < kWideRings; ++k) {
        const double radius = kWideInnerRadius * std::pow(kWideRingFactor, k);
        for (int i = 0; i < kWideRingVertices; ++i) {
            const double angle = i * 6.283185308 / kWideRingVertices;
            irr::video::S3DVertex& v = buffer->Vertices[static_cast<irr::u32>(k * kWideRingVertices + i)];
            v.Pos.set(static_cast<float>(radius * std::sin(angle)), 0.0f, static_cast<float>(radius * std::cos(angle)));
            v.Normal.set(0.0f, 1.0f, 0.0f);
            v.Color = irr::video::SColor(255, 255, 255, 255);
            v.TCoords.set(0.0f, 0.0f);
        }
    }
    // The modulo closes the ring: the vertex after the last one is vertex 0 of the same ring.
    auto vertex = [](int ring, int i) { return static_cast<irr::u16>(ring * kWideRingVertices + i % kWideRingVertices); };
    buffer->Indices.reallocate(static_cast<irr::u32>((kWideRings - 1) * kWideRingVertices * 6));
    // The outermost band comes first and the innermost last, the same far-to-near order as in the
    // near mesh.
    for (int k = kWideRings - 2; k >= 0; --k) {
        for (int i = kWideRingVertices - 1; i >= 0; --i) {
            const irr::u16 outer = vertex(k + 1, i), outerNext = vertex(k + 1, i + 1);
            const irr::u16 inner = vertex(k, i), innerNext = vertex(k, i + 1);
            for (irr::u16 index : {outer, outerNext, innerNext, outer, innerNext, inner}) buffer->Indices.push_back(index);
        }
    }
    buffer->BoundingBox = irr::core::aabbox3df(-1, -1, -1, 1, 1, 1);
    buffer->setHardwareMappingHint(irr::scene::EHM_STATIC);
    buffer->setDirty();
    auto* mesh = new irr::scene::SMesh();
    mesh->addMeshBuffer(buffer);
    buffer->drop();
    const float range = static_cast<float>(kWideTerrainRange);
    mesh->setBoundingBox(irr::core::aabbox3df(-range, 0, -range, range, 0, range));
    mesh->setHardwareMappingHint(irr::scene::EHM_STATIC);
    mesh->setDirty();
    return mesh;
}

}  // namespace

// The result is flat and in unit coordinates until buildNearMesh fills it. That call must get the
// same n, since it addresses n * n vertices without a check.
irr::scene::SMesh* createNearTerrainMesh(int n) {
    return copyOfLayout(sharedLayout(false, n));
}

irr::scene::SMesh* createWideTerrainMesh() {
    return copyOfLayout(sharedLayout(true, 0));
}

// The sampling density to ask the tree for at rho, the distance from the centre after concentrate,
// in half sides. It falls off exponentially: with n = 128 and sigma = 0.4 it is about 71.8 at the
// centre and 20.6 at rho = 1.
double nearSampleDensity(double rho, int n, double sigma) {
    return std::exp(-rho / (2.0 * sigma)) * (n / 2.0) * (n / 2.0) /
           (200.0 * sigma * (1.0 - std::exp(-1.0 / (2.0 * sigma))));
}

// Pulls a point of the unit square towards the centre along its own direction, leaving the rim at
// distance 1 in place. With sigma = 0.4, a distance of 0.5 becomes about 0.35.
void concentrate(double& u, double& v, double sigma) {
    const double rho = std::sqrt(u * u + v * v);
    const double a = (std::exp(-1.0 / (2.0 * sigma)) - 1.0) * rho + 1.0;
    // Towards the corners the distance exceeds 1 and a can drop to zero or below, where the
    // logarithm has no value; such points stay where they are.
    if (a <= 0.0001) return;
    const double remapped = -2.0 * sigma * std::log(a);
    // The lower bound keeps the centre point out, where rho is 0 and the division would fail. The
    // upper bound leaves points at or beyond the rim unmoved, which joins up because distance 1
    // maps to 1.
    if (remapped > 0.0001 && remapped < 0.9999) {
        u *= remapped / rho;
        v *= remapped / rho;
    }
}

void relocateGridOriginIfRequired(const ChartPosition& centre, double g, ChartPosition& origin) {
    if (calcDistance2(centre, origin) <= 2.0 * g) return;
    Vec offset = ChartPosition2Vector3df64(origin, centre, 0.0, 10000.0);
    // Rounds to the nearest multiple of g, halves away from zero: with g = 1000, 2600 becomes 3000
    // and -2500 becomes -3000. Moving the origin by whole cells keeps the grid lines where they
    // were on the ground; any other step would make them jump.
    auto whole = [g](double x) {
        const double cells = x / g;
        return (cells >= 0 ? std::floor(cells + 0.5) : std::ceil(cells - 0.5)) * g;
    };
    offset.X = whole(offset.X);
    offset.Z = whole(offset.Z);
    origin = Vector3df642ChartPosition(origin, offset);
}

// Puts the new centre ahead of p by lead, in the direction of travel from the previous position.
// If p lies 300 east of it and lead is 1000, the offset points west, and its negated unit vector
// times 1000 gives a centre 1000 east of p. Without a previous position the centre is p itself.
ChartPosition rebuildCentre(const ChartPosition& p, const ChartPosition* previous, double lead) {
    if (previous == nullptr) return p;
    Vec offset = ChartPosition2Vector3df64(p, *previous, 0.0, 10000.0);
    offset.Y = 0.0;
    // Climbing in place: no direction to lead in.
    if (offset.getLength() < 1e-9) return p;
    offset.normalize();
    return normalised(Vector3df642ChartPosition(p, offset * -lead));
}

MeshStatistics buildNearMesh(irr::scene::SMesh* mesh, int n, double sigma, ITerrainNode* tree,
                             const ChartPosition& centre, double gridSize, ChartPosition& gridOrigin) {
    relocateGridOriginIfRequired(centre, gridSize, gridOrigin);
    irr::scene::SMeshBuffer* buffer = firstBuffer(mesh);
    const double last = n - 1;
    // Kept apart from the vertices, because an unknown sample gets height 0 and could not be told
    // from real ground at that height.
    std::vector<char> known(static_cast<size_t>(n * n), 0);
    double lowest = 40000.0, highest = -40000.0, sum = 0.0;
    int knownCount = 0;
    for (int i = 0; i < n * n; ++i) {
        const int r = i / n, c = i % n;
        double u = 2.0 * c / last - 1.0, v = 1.0 - 2.0 * r / last;
        // The density is taken from the moved point, so this must come first; the tree is then
        // asked for detail that matches the spacing at the place really sampled.
        concentrate(u, v, sigma);
        const double density = nearSampleDensity(std::sqrt(u * u + v * v), n, sigma);
        const double x = kNearHalfSide * u, z = kNearHalfSide * v;
        const ChartPosition sample = normalised(Vector3df642ChartPosition(centre, Vec(x, 0.0, z)));
        // An infinite height means unknown. Such a sample still gets its position and texture
        // coordinates but stays out of the statistics and the normals.
        const float h = tree->getHeight(sample, density, true, false);
        const bool isKnown = !std::isinf(h);
        irr::video::S3DVertex& vertex = buffer->Vertices[static_cast<irr::u32>(i)];
        vertex.Pos.set(static_cast<float>(x), isKnown ? h : 0.0f, static_cast<float>(z));
        vertex.Color = sampleColour(isKnown);
        vertex.TCoords = gridCoordinates(gridOrigin, sample, gridSize);
        if (!isKnown) continue;
        known[static_cast<size_t>(i)] = 1;
        lowest = std::min(lowest, static_cast<double>(h));
        highest = std::max(highest, static_cast<double>(h));
        sum += h;
        ++knownCount;
    }
    // Normals from the triangles with the known neighbours; level where there are none.
    for (int i = 0; i < n * n; ++i) {
        const int r = i / n, c = i % n;
        const irr::core::vector3df here = buffer->Vertices[static_cast<irr::u32>(i)].Pos;
        // Fails for a neighbour off the grid or without a known height, so the placeholder height
        // 0 does not tilt the normals beside a gap. It needs the finished positions of the rows
        // below and the columns to the right, hence the second pass.
        auto neighbour = [&](int row, int column, irr::core::vector3df& out) {
            if (row < 0 || row >= n || column < 0 || column >= n) return false;
            const int j = row * n + column;
            if (!known[static_cast<size_t>(j)]) return false;
            out = buffer->Vertices[static_cast<irr::u32>(j)].Pos;
            return true;
        };
        irr::core::vector3df up, left, down, right;
        const bool hasUp = neighbour(r - 1, c, up), hasLeft = neighbour(r, c - 1, left);
        const bool hasDown = neighbour(r + 1, c, down), hasRight = neighbour(r, c + 1, right);
        irr::core::vector3df total(0, 0, 0);
        auto addTriangle = [&](bool hasA, const irr::core::vector3df& a, bool hasB, const irr::core::vector3df& b) {
            if (!hasA || !hasB) return;
            irr::core::vector3df normal = (a - here).crossProduct(b - here);
            // Turned upwards, so the order of the two neighbours does not matter. With the right
            // neighbour at (100, 10, 0) and the upper one at (0, 0, 100) from here, the product
            // (1000, -10000, 0) becomes (-1000, 10000, 0), leaning away from the rise.
            if (normal.Y < 0) normal = -normal;
            // Each triangle counts as a unit vector, so large or steep ones weigh no more than the
            // others.
            if (normal.getLength() > 0) total += normal.normalize();
        };
        if (known[static_cast<size_t>(i)]) {
            addTriangle(hasUp, up, hasLeft, left);
            addTriangle(hasLeft, left, hasDown, down);
            addTriangle(hasDown, down, hasRight, right);
            addTriangle(hasRight, right, hasUp, up);
        }
        buffer->Vertices[static_cast<irr::u32>(i)].Normal =
            total.getLength() > 0 ? total.normalize() : irr::core::vector3df(0, 1, 0);
    }
    MeshStatistics result;
    result.wholeUndefined = knownCount == 0;
    result.partlyUndefined = knownCount < n * n;
    // Replaces the start values of the search, which would otherwise reach the statistics and the
    // bounding box.
    if (knownCount == 0) lowest = highest = 0.0;
    result.lowest = lowest;
    // At least 1 and at least 1 above the lowest, so the height range is never empty: flat ground
    // at 50 gives 51, and terrain from -30 to -20 gives 1.
    result.adjustedHighest = std::max(1.0, std::max(highest, lowest + 1.0));
    result.average = knownCount > 0 ? sum / knownCount : 0.0;
    result.centre = centre;
    buffer->BoundingBox = irr::core::aabbox3df(static_cast<float>(-kNearHalfSide), static_cast<float>(lowest),
                                               static_cast<float>(-kNearHalfSide), static_cast<float>(kNearHalfSide),
                                               static_cast<float>(result.adjustedHighest),
                                               static_cast<float>(kNearHalfSide));
    // Only the vertices changed, so the index data need not be uploaded again.
    buffer->setDirty(irr::scene::EBT_VERTEX);
    mesh->setBoundingBox(buffer->getBoundingBox());
    mesh->setDirty(irr::scene::EBT_VERTEX);
    return result;
}

// Fills a mesh from createWideTerrainMesh. X and Z of the vertices stay as laid out; only the
// heights, colours, texture coordinates and normals are renewed around the new centre.
MeshStatistics buildWideMesh(irr::scene::SMesh* mesh, ITerrainNode* tree, const ChartPosition& centre,
                             double gridSize, ChartPosition& gridOrigin, irr::scene::IMeshManipulator* manipulator) {
    relocateGridOriginIfRequired(centre, gridSize, gridOrigin);
    irr::scene::SMeshBuffer* buffer = firstBuffer(mesh);
    double lowest = 9999.0, highest = -9999.0;
    int knownCount = 0;
    for (int k = 0; k < kWideRings; ++k) {
        // Grows from ring to ring by the same factor as the gap between the rings.
        const double spacing = 5.0 * std::pow(kWideRingFactor, k) * (kWideRingFactor - 1.0);
        // One sample per spacing squared, but no less than 2: a spacing of 0.5 asks for 4, a
        // spacing of 1 is raised from 1 to 2.
        const double density = std::max(2.0, 1.0 / (spacing * spacing));
        for (int i = 0; i < kWideRingVertices; ++i) {
            irr::video::S3DVertex& vertex = buffer->Vertices[static_cast<irr::u32>(k * kWideRingVertices + i)];
            const ChartPosition sample = normalised(Vector3df2ChartPosition(centre, vertex.Pos));
            const float h = tree->getHeight(sample, density, true, false);
            const bool isKnown = !std::isinf(h);
            vertex.Pos.Y = isKnown ? h : 0.0f;
            vertex.Color = sampleColour(isKnown);
            vertex.TCoords = gridCoordinates(gridOrigin, sample, gridSize);
            if (!isKnown) continue;
            lowest = std::min(lowest, static_cast<double>(h));
            highest = std::max(highest, static_cast<double>(h));
            ++knownCount;
        }
    }
    // Must precede the lowering of the innermost ring, which would otherwise be computed from the
    // start values 9999 and -9999.
    if (knownCount == 0) lowest = highest = 0.0;
    // Done before the innermost ring is lowered, so its artificial slope does not enter the
    // normals. With heights from 100 to 500 that ring then drops to -300.
    if (manipulator != nullptr) manipulator->recalculateNormals(buffer, true, true);
    // The innermost band slopes down below the lowest terrain, under the near mesh.
    for (int i = 0; i < kWideRingVertices; ++i)
        buffer->Vertices[static_cast<irr::u32>(i)].Pos.Y = static_cast<float>(lowest - (highest - lowest));
    buffer->BoundingBox = irr::core::aabbox3df(-1.0f, static_cast<float>(lowest), -1.0f, 1.0f,
                                               static_cast<float>(highest), 1.0f);
    buffer->setDirty(irr::scene::EBT_VERTEX);
    MeshStatistics result;
    result.wholeUndefined = knownCount == 0;
    result.partlyUndefined = knownCount < kWideRings * kWideRingVertices;
    result.lowest = lowest;
    result.adjustedHighest = std::max(1.0, std::max(highest, lowest + 1.0));
    result.centre = centre;
    return result;
}

}  // namespace terrainmesh
