/*
 * Runs area downloads against a local HTTPS server with fixed answers for chosen paths, then
 * compares the requests made, the files on disk, the planned waits and the final state. AreaRun
 * joins a temporary folder, a transfer policy and a downloader; its fetch starts a run and polls
 * while the state is 1. Afterwards 0 means the run completed, and 2 that it was refused, gave up
 * or was cancelled. The tests share the server's request list, so counts are right only while base
 * paths stay distinct.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "TileServerKit.h"
#include "map2d/tiles/OSMTileDownloader.h"
#include "map2d/tiles/TileMath.h"

namespace areatest {

using std::chrono::milliseconds;
namespace fs = std::filesystem;

// Longitude comes first: at(10, 50) is 10 E 50 N.
ChartPosition at(double lon, double lat) {
    ChartPosition p;
    p.longitude = lon;
    p.latitude = lat;
    return p;
}

// One server for the suite; each test uses a base path of its own.
const tileserver::TileServer& server() {
    static const tileserver::TileServer s;
    static const bool ruled = [] {
        // Each list holds a path's answers in the order of its requests: /later gets a 429 asking
        // for 2 seconds, then an image. Paths without a rule get an image. /busy lists five
        // failures although three requests are expected, so the run must end by its own limit and
        // not because the failures ran out.
        s.setRules(R"({"default": "png", "paths": {
            "/refuse0/0/0/0.png": ["403"], "/refuse1/0/0/0.png": ["401"], "/refuse2/0/0/0.png": ["451"],
            "/refuse3/0/0/0.png": ["denied"],
            "/busy/0/0/0.png": ["500", "503", "500", "500", "500"],
            "/later/0/0/0.png": ["429:2", "png"],
            "/slow/0/0/0.png": ["trickle"]}})");
        return true;
    }();
    (void)ruled;
    return s;
}

// Swaps the trailing tiles/ of the server's URL for the given base: with "busy", tile 0/0/0 is
// requested as /busy/0/0/0.png.
std::string mirrorFor(const std::string& base) {
    const std::string url = server().baseUrl();  // https://127.0.0.1:PORT/tiles/
    return url.substr(0, url.size() - std::string("tiles/").size()) + base + "/";
}

// Counts exact matches over all requests since the server started, those of earlier tests
// included.
size_t requests(const std::string& path) {
    size_t n = 0;
    for (const std::string& p : server().requestedPaths()) n += p == path;
    return n;
}

// A content table of the program's layout, all class 0 but for the tiles given.
struct ContentTable {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kTileContentTableSize, 0);
    // Two bits per tile, four tiles to a byte, row by row within a level. Tile 4/7 at zoom 3 has k
    // = 7 * 8 + 4 = 60, so it sits in byte 120 / 8 = 15 of its level at shift 0; its right
    // neighbour shares the byte at shift 2. The bits are ORed in, so set a tile once only, with a
    // class below 4 and a zoom the table covers.
    void set(const OSMTileIndex& t, uint8_t cls) {
        const uint32_t k = (t.y << t.zoom) + t.x;
        bytes[tileContentLevelOffset(t.zoom) + 2 * k / 8] |= static_cast<uint8_t>(cls << (2 * k % 8));
    }
    // The function keeps a pointer to this table and copies nothing: the table must outlive the
    // downloader using it, and later set calls show through.
    TileContentLookup lookup() const {
        return [this](const OSMTileIndex& t) { return tileContentIn(bytes.data(), bytes.size(), t); };
    }
};

OSMTileIndex tile(uint32_t x, uint32_t y, unsigned zoom) {
    OSMTileIndex t;
    t.x = x;
    t.y = y;
    t.zoom = static_cast<uint8_t>(zoom);
    return t;
}

// The downloader is declared last so that it is built after, and destroyed before, the list its
// wait hook writes to. The hook holds this, so an AreaRun must stay where it was built.
struct AreaRun {
    std::vector<milliseconds> waits;
    TempDir dir;
    OSMTileDownloader downloader;
    explicit AreaRun(TileContentLookup content = TileContentLookup()) : downloader(policy(), std::move(content)) {}
    TransferPolicy policy() {
        TransferPolicy p;
        p.caBundleFile = tileserver::certificates().caFile();
        p.backoffBase = milliseconds(100);
        p.backoffCap = milliseconds(150);
        p.transferTimeoutSeconds = 30;
        // Records the wait asked for and returns zero, so tests compare planned waits instead of
        // measuring time. Read waits only after fetch has returned, since a run adds to it.
        p.waitHook = [this](milliseconds w) {
            waits.push_back(w);
            return milliseconds(0);
        };
        return p;
    }
    std::string folder() const { return dir / "tiles"; }
    // Fetches the area around 10.5 E 49.5 N up to zoom 1: tiles 0/0/0 and 1/1/0.
    int fetch(const std::string& base, unsigned maxZoom = 1, ChartPosition nw = at(10, 50), ChartPosition se = at(11, 49)) {
        // GoogleTest allows one capture per stream at a time, so fetch must not be called while a
        // test holds its own.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool started = downloader.downloadTilesForArea(folder(), {mirrorFor(base)}, nw, se, maxZoom);
        EXPECT_TRUE(started);
        // Gives up after about 30 seconds (3000 polls of 10 ms); the state returned is then still
        // 1, which no test expects.
        for (int i = 0; i < 3000 && downloader.getState() == 1; ++i) std::this_thread::sleep_for(milliseconds(10));
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        return downloader.getState();
    }
    bool has(const std::string& tile) const { return fs::exists(folder() + "/" + tile + ".png"); }
};

TEST(AreaTiles, ARefusalEndsTheRunWithoutRetrying) {
    REQUIRE_TILE_SERVER(server());
    for (int i = 0; i < 4; ++i) {
        const std::string base = "refuse" + std::to_string(i);
        SCOPED_TRACE(base);
        AreaRun run;
        EXPECT_EQ(run.fetch(base), 2);
        // One request and no recorded wait show that a refusal is not retried; the zoom-1 tile is
        // never asked for because the whole run ends.
        EXPECT_EQ(requests("/" + base + "/0/0/0.png"), 1u);
        EXPECT_EQ(requests("/" + base + "/1/1/0.png"), 0u);
        EXPECT_FALSE(run.has("0/0/0"));
        EXPECT_FALSE(fs::exists(run.folder() + "/0/0/0.png.000"));
        EXPECT_TRUE(run.waits.empty());
        // Progress reads 1.0 after a failed run too, so only the state tells success from failure.
        EXPECT_EQ(run.downloader.getProgress(), 1.0);
    }
}

TEST(AreaTiles, FailuresRetryWithABoundedBackoff) {
    REQUIRE_TILE_SERVER(server());
    AreaRun busy;
    EXPECT_EQ(busy.fetch("busy"), 2);
    EXPECT_EQ(requests("/busy/0/0/0.png"), 3u);
    // Three requests have two waits between them: the base of 100 ms, then the cap of 150 ms.
    EXPECT_EQ(busy.waits, (std::vector<milliseconds>{milliseconds(100), milliseconds(150)}));
    EXPECT_FALSE(busy.has("0/0/0"));

    AreaRun later;
    EXPECT_EQ(later.fetch("later"), 0);
    // The 2000 ms are far above the 150 ms cap, so the cap does not shorten a wait the server
    // names.
    EXPECT_EQ(later.waits, (std::vector<milliseconds>{milliseconds(2000)}));  // the server's Retry-After
    EXPECT_TRUE(later.has("0/0/0"));
    EXPECT_TRUE(later.has("1/1/0"));
    // Lines without a tab, such as the "aborted" entries, are passed over.
    for (const std::string& l : server().log())
        if (l.find('\t') != std::string::npos) {
            EXPECT_EQ(l.substr(l.find('\t') + 1), "Vantora/3.3");
        }
}

TEST(AreaTiles, KeepsStoredTilesAndFetchesEmptyOnes) {
    REQUIRE_TILE_SERVER(server());
    AreaRun run;
    // The text is no image, which shows that a stored tile is kept for not being empty, whatever
    // it holds. The empty file below counts as missing.
    run.dir.write("tiles/0/0/0.png", "kept");
    run.dir.write("tiles/1/1/0.png", "");
    EXPECT_EQ(run.fetch("keep"), 0);
    EXPECT_EQ(requests("/keep/0/0/0.png"), 0u);
    EXPECT_EQ(requests("/keep/1/1/0.png"), 1u);
    EXPECT_EQ(TempDir::read(run.folder() + "/0/0/0.png"), "kept");
    // The server puts the requested path into the image body, so this also proves that the right
    // tile landed under this name.
    EXPECT_EQ(TempDir::read(run.folder() + "/1/1/0.png"), "\x89PNG\r\n\x1a\ntile /keep/1/1/0.png");
    EXPECT_EQ(run.downloader.getProgress(), 1.0);
}

TEST(AreaTiles, SkipsUniformTilesAndEverythingBelowThem) {
    REQUIRE_TILE_SERVER(server());
    // Deep in Antarctica: the zoom-3 tile is uniformly land, so neither it nor its children are
    // fetched, although the table gives them images of their own.
    ContentTable table;
    // Only the zoom-3 tile is marked; zooms 4 and 5 keep class 0 and would be requested if the run
    // looked at each tile's class alone.
    table.set(tile(4, 7, 3), kTileLand);
    AreaRun run(table.lookup());
    EXPECT_EQ(run.fetch("ice", 5, at(10, -80), at(11, -81)), 0);
    std::vector<std::string> asked;
    for (const std::string& p : server().requestedPaths())
        if (p.rfind("/ice/", 0) == 0) asked.push_back(p);
    // Sorted because the test is about which tiles are requested, not their order.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"/ice/0/0/0.png", "/ice/1/1/1.png", "/ice/2/2/3.png"}));
}

TEST(AreaTiles, CancelCutsARunningTransferShort) {
    REQUIRE_TILE_SERVER(server());
    AreaRun run;
    // Captured here rather than through fetch, which would block until the run had ended and leave
    // no moment to cancel.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(run.downloader.downloadTilesForArea(run.folder(), {mirrorFor("slow")}, at(10, 50), at(11, 49), 1));
    EXPECT_FALSE(run.downloader.downloadTilesForArea(run.folder(), {mirrorFor("slow")}, at(10, 50), at(11, 49), 1));
    // Cancelling before the request reached the server would leave no transfer to cut short, and
    // the "aborted" entry awaited below would not appear.
    ASSERT_TRUE(server().waitForLog([](const std::string& l) { return l.rfind("/slow/0/0/0.png", 0) == 0; }));
    run.downloader.cancel();
    for (int i = 0; i < 3000 && run.downloader.getState() == 1; ++i) std::this_thread::sleep_for(milliseconds(10));
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.downloader.getState(), 2);
    EXPECT_TRUE(server().waitForLog([](const std::string& l) { return l == "aborted /slow/0/0/0.png"; }));
    EXPECT_FALSE(run.has("0/0/0"));
    EXPECT_EQ(requests("/slow/1/1/0.png"), 0u);
}

TEST(AreaTiles, RefusesToStartWithoutHttpsMirrorOrFolder) {
    OSMTileDownloader downloader;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(downloader.downloadTilesForArea("/tmp/x", {}, at(10, 50), at(11, 49), 1));
    EXPECT_FALSE(downloader.downloadTilesForArea("", {"https://127.0.0.1:1/"}, at(10, 50), at(11, 49), 1));
    EXPECT_FALSE(downloader.downloadTilesForArea("/tmp/x", {"http://127.0.0.1:1/"}, at(10, 50), at(11, 49), 1));
    testing::internal::GetCapturedStderr();
    // A refused start leaves the downloader as it was before any run: state 0, progress 1.0.
    EXPECT_EQ(downloader.getState(), 0);
    EXPECT_EQ(downloader.getProgress(), 1.0);
}

TEST(AreaTiles, SpaceEstimateCountsTilesWithImagesOfTheirOwn) {
    // Open sea south of the area's zoom-3 tile: its zoom-5 tiles are water, the zoom-3 tile
    // itself is marked land; the estimate goes by each tile's own class, so the zoom-4 tiles
    // below the "land" still count.
    const ChartPosition nw = at(-120, -40), se = at(-110, -45);
    ContentTable table;
    // Indexed by zoom, 0 to 12.
    size_t perZoom[13] = {};
    runForEachTile([&](const OSMTileIndex& t) {
        ++perZoom[t.zoom];
        if (t.zoom == 5) table.set(t, kTileWater);
        if (t.zoom == 3) table.set(t, kTileLand);
    }, nw, se, 12);
    const OSMTileDownloader downloader(TransferPolicy(), table.lookup());
    const auto tiles = [&](unsigned from, unsigned to) {
        size_t n = 0;
        for (unsigned z = from; z <= to; ++z) n += perZoom[z];
        return n;
    };
    EXPECT_EQ(downloader.estimateSpaceRequirements(nw, se, 4, 1000), (tiles(0, 4) - perZoom[3]) * 1000);
    // Going from zoom 4 to 5 adds nothing, since every zoom-5 tile here is water.
    EXPECT_EQ(downloader.estimateSpaceRequirements(nw, se, 5, 1000), (tiles(0, 4) - perZoom[3]) * 1000);
    EXPECT_EQ(downloader.estimateSpaceRequirements(nw, se, 12, 7), (tiles(0, 12) - perZoom[3] - perZoom[5]) * 7);
    // Zoom 12 lies beyond the table: every one of its tiles counts.
    EXPECT_EQ(downloader.estimateSpaceRequirements(nw, se, 12, 1) - downloader.estimateSpaceRequirements(nw, se, 11, 1),
              perZoom[12]);
}

// With the built-in table, an inland area has every tile to fetch and to count: none of its land
// is left to the plain land texture.
TEST(AreaTiles, SpaceEstimateOverInlandAreaCountsEveryTile) {
    const ChartPosition nw = at(8.4, 50.3), se = at(9.0, 49.9);  // around Frankfurt
    size_t all = 0;
    runForEachTile([&](const OSMTileIndex&) { ++all; }, nw, se, 11);
    // The braces matter: with round ones this line would declare a function.
    const OSMTileDownloader downloader{TransferPolicy()};
    EXPECT_EQ(downloader.estimateSpaceRequirements(nw, se, 11, 1), all);
}

}  // namespace areatest
