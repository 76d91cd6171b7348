#pragma once
// The demo terrain of the default run: the committed tiles of data/demo/terrain/ (coarse public
// relief around the demo flight, not for navigation; see SOURCES.md there) installed into a user
// data folder's Terrain folder, where the terrain service finds them.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace seeding {

// The committed terrain, relative to the application folder (the build copies data/ there).
constexpr const char* kDemoTerrainSource = "data/demo/terrain";

// Copies the .terr tiles of `source` into `terrain` when that folder holds no .terr file yet (the
// pilot's own terrain stays as it is). Nothing is ever overwritten. Each tile is copied under a
// temporary name and renamed, so an interrupted copy leaves no damaged tile. False, with a line
// on standard error, when a copy failed; a missing source is said and is no failure.
inline bool installDemoTerrain(const std::string& source, const std::string& terrain) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(source, ec)) {
        std::fprintf(stderr, "The demo terrain %s is missing: the map shows no terrain\n", source.c_str());
        return true;
    }
    fs::create_directories(terrain, ec);
    for (fs::directory_iterator it(terrain, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".terr") return true;  // the pilot's own terrain
    if (ec) {
        std::fprintf(stderr, "Could not list the terrain folder %s: %s\n", terrain.c_str(), ec.message().c_str());
        return false;
    }
    std::vector<fs::path> tiles;
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".terr") tiles.push_back(it->path());
    for (const fs::path& tile : tiles) {
        const fs::path target = fs::path(terrain) / tile.filename();
        if (fs::exists(target, ec)) continue;
        const fs::path part = fs::path(terrain) / (tile.filename().string() + ".part");
        fs::copy_file(tile, part, fs::copy_options::overwrite_existing, ec);
        if (!ec) fs::rename(part, target, ec);
        if (ec) {
            fs::remove(part, ec);
            std::fprintf(stderr, "Could not copy the demo terrain %s into %s\n", tile.c_str(), terrain.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace seeding
