// The terrain tile loader on arbitrary file contents: no crash, no read or write past the grid,
// no allocation beyond it; a tile it takes holds exactly one grid, and a refused one leaves the
// node without grid and not loadable.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <list>
#include <string>

#include "FuzzScratch.h"
#include "map3d/TerrainTree.h"

namespace {
// The scratch folder of this run, removed with its tile when the run ends.
const std::string& folder() {
    static const std::string made = [] {
        char tileFolder[] = "/tmp/fuzz-terraintile-XXXXXX";
        if (mkdtemp(tileFolder) == nullptr) return std::string("/tmp/");
        return fuzzscratch::removedAtExit(tileFolder) + "/";
    }();
    return made;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int counter = 0;
    // One leaf, id 0: its tile is "0.terr".
    static MMTerrainNode leaf(nullptr, {10.0, 48.0}, {11.0, 47.0}, std::list<int>(), std::list<int>(), &counter, nullptr);
    {
        std::ofstream out(folder() + "0.terr", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    leaf.resetLoadable();
    MMData loaded;
    leaf.loadCorrespondingData(folder().c_str(), &loaded, nullptr);
    if (loaded.grid != nullptr) {
        // Every sample was written: reading them all is defined.
        long sum = 0;
        for (int i = 0; i < kTerrainGridSamples; i += 997) sum += loaded.grid[i];
        if (!leaf.isLoadable()) __builtin_trap();
        (void)sum;
    } else if (leaf.isLoadable()) {
        __builtin_trap();
    }
    return 0;
}
