#pragma once
// Terrain tiles for tests, written with the program's own tile writer: constant leaves, cones and
// grids with a hole without data; and, through python3's zlib, tiles in the exact byte forms a
// reader must take (with and without the stream's final block) or refuse.
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ReferenceTool.h"
#include "TempDir.h"
#include "map3d/TerrainManager.h"
#include "map3d/TerrainTree.h"

namespace terrainfixture {

using Grid = std::unique_ptr<short[]>;

// A grid whose sample (row, column) is f(row, column).
inline Grid makeGrid(const std::function<int(int, int)>& f) {
    Grid grid(new short[kTerrainGridSamples]);
    for (int r = 0; r < kTerrainGridSide; ++r)
        for (int c = 0; c < kTerrainGridSide; ++c) grid[r * kTerrainGridSide + c] = static_cast<short>(f(r, c));
    return grid;
}

inline Grid constantGrid(int height) {
    return makeGrid([height](int, int) { return height; });
}

// A cone of the given top at the grid's centre falling by slope metres per sample, never below 0.
inline Grid coneGrid(int top, double slope) {
    return makeGrid([top, slope](int r, int c) {
        const double d = std::hypot(r - 600.0, c - 600.0);
        return static_cast<int>(std::lround(std::max(0.0, top - slope * d)));
    });
}

// The grid with a square of no-data samples, rows and columns [from, to).
inline Grid withHole(Grid grid, int from, int to) {
    for (int r = from; r < to; ++r)
        for (int c = from; c < to; ++c) grid[r * kTerrainGridSide + c] = static_cast<short>(kTerrainNoData);
    return grid;
}

// The node with the id (ids are pre-order, so the search descends into one child per level).
inline ITerrainNode* findNode(ITerrainNode* root, int id) {
    ITerrainNode* node = root;
    while (node != nullptr && node->getId() != id) {
        ITerrainNode* next = nullptr;
        for (int i = 0; i < node->getChildrenCount(); ++i) {
            if (node->getChild(i)->getId() <= id) next = node->getChild(i);
        }
        node = next;
    }
    return node;
}

// Writes the grid as the tile of the node with that id, through the program's writer.
inline void writeTile(TerrainManager& terrain, int id, const Grid& grid) {
    auto* node = static_cast<MMTerrainNode*>(findNode(terrain.getTerrainTree(), id));
    MMData data(grid.get());
    node->saveCorrespondingData(terrain.getTerrainPath().c_str(), &data);
    data.grid = nullptr;  // the caller's
}

// The same grid as the tiles of all the ids: written once, copied.
inline void writeTiles(TerrainManager& terrain, const std::vector<int>& ids, const Grid& grid) {
    if (ids.empty()) return;
    writeTile(terrain, ids[0], grid);
    ITerrainNode* root = terrain.getTerrainTree();
    const std::string folder = terrain.getTerrainPath();
    const std::string first = static_cast<MMTerrainNode*>(findNode(root, ids[0]))->tilePath(folder.c_str());
    for (size_t i = 1; i < ids.size(); ++i)
        std::filesystem::copy_file(first, static_cast<MMTerrainNode*>(findNode(root, ids[i]))->tilePath(folder.c_str()),
                                   std::filesystem::copy_options::overwrite_existing);
}

// One terrain service (its tree of 133,151 nodes takes a while to build) for a whole test
// program, over a folder of its own; its thread is stepped by the tests.
inline TempDir& sharedTerrainDir() {
    static TempDir folder;
    return folder;
}
inline TerrainManager& sharedTerrain() {
    static TerrainManager service(TerrainManager::Stepping::Manual, nullptr, sharedTerrainDir().path(), false,
                                  TerrainManager::TREE_DEFAULT, 22);
    return service;
}
// Empties the shared folder and cache and makes every node loadable again.
inline void sharedTerrainReset() {
    for (const auto& entry : std::filesystem::directory_iterator(sharedTerrainDir().path()))
        std::filesystem::remove_all(entry);
    sharedTerrain().dropCachedGrids();
    static_cast<MMTerrainNode*>(sharedTerrain().getTerrainTree())->resetLoadable();
}

// A tile file as python3's zlib writes it: the stated length field, then the deflated bytes of
// `samples` samples all of `height`. finalBlock false ends the stream with a full flush and no
// final block or checksum, as a writer that stops early leaves it.
struct PythonTile {
    std::string path;
    int lengthField, samples, height;
    bool finalBlock;
};
// Writes them all with one run of python3 (its start is the expensive part).
inline bool writePythonTiles(const std::vector<PythonTile>& tiles) {
    const std::string program =
        "import sys,struct,zlib\n"
        "a=sys.argv[1:]\n"
        "for k in range(0,len(a),5):\n"
        " p,l,n,h,f=a[k],int(a[k+1]),int(a[k+2]),int(a[k+3]),a[k+4]==\"1\"\n"
        " c=zlib.compressobj(9)\n"
        " raw=struct.pack(\"<h\",h)*n\n"
        " z=c.compress(raw)+(c.flush() if f else c.flush(zlib.Z_FULL_FLUSH))\n"
        " open(p,\"wb\").write(struct.pack(\"<i\",l)+z)\n";
    std::string args, out;
    for (const PythonTile& t : tiles)
        args += " " + t.path + " " + std::to_string(t.lengthField) + " " + std::to_string(t.samples) + " " +
                std::to_string(t.height) + " " + (t.finalBlock ? "1" : "0");
    return reftool::runPython(program, args, out);
}

}  // namespace terrainfixture
