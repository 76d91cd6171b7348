/*
 * Runs the tile updater against a test https server and checks the outcome on disk: which tiles
 * exist, what they hold and what the dirty flag says. A run test fills a fresh Store with lists,
 * tiles and a flag, hands an updater a TransferPolicy from Waits where it needs one, and lets
 * runToEnd start, poll and join the run. The server, its scripted answers and its request log are
 * shared, so the tests must use different tile coordinates. Text parsing, answer classification
 * and path joining are checked directly, without a run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "TileServerKit.h"
#include "common/IniFile.h"
#include "map2d/tiles/OSMTileUpdater.h"
#include "map2d/tiles/OSMTileUpdaterPrivate.h"

namespace storetest {

using std::chrono::milliseconds;
namespace fs = std::filesystem;

// The zoom is cut to 8 bits, so a zoom of 300 is held as 300 - 256 = 44.
OSMTileIndex tile(uint32_t x, uint32_t y, unsigned zoom) {
    OSMTileIndex t;
    t.x = x;
    t.y = y;
    t.zoom = static_cast<uint8_t>(zoom);
    return t;
}

// List lines, tile file paths and request paths are all built from this form; tile(17, 11, 5)
// gives "5/17/11".
std::string name(const OSMTileIndex& t) {
    return std::to_string(t.zoom) + "/" + std::to_string(t.x) + "/" + std::to_string(t.y);
}

// An images folder with its tiles folder, lists and flag file.
struct Store {
    TempDir dir;
    // The closing slash matters, because file names are appended by plain concatenation.
    std::string images() const { return dir / "Images/"; }
    std::string tiles() const { return dir / "Images/tiles/"; }
    std::string tileFile(const OSMTileIndex& t) const { return tiles() + name(t) + ".png"; }
    // Order and repeats are kept as passed, so a caller can put the same tile into a list twice.
    void list(const std::string& file, const std::vector<OSMTileIndex>& tiles) const {
        std::string text;
        for (const auto& t : tiles) text += name(t) + "\n";
        dir.write("Images/" + file, text);
    }
    // The bytes need not be an image, which lets a test plant recognisable content and see later
    // whether it was replaced.
    void store(const OSMTileIndex& t, const std::string& bytes) const {
        dir.write("Images/tiles/" + name(t) + ".png", bytes);
    }
    void flag(const std::string& text) const { dir.write("Images/tileInfoDirty.ini", text); }
    // Opens the file anew on each call, so the result is what a run left on disk and not what the
    // updater remembers.
    std::string flagValue(const std::string& key = "dirty") const {
        return IniFile(images() + "tileInfoDirty.ini").get("", key);
    }
    bool has(const OSMTileIndex& t) const { return fs::exists(tileFile(t)); }
};

// Short back-off: every wait is recorded and none is slept.
struct Waits {
    // Filled by the hook during a run, so read it only after runToEnd or cancel has returned.
    std::vector<milliseconds> seen;
    // The hook captures this object's address, so a Waits must stay in place and outlive the
    // updater. The tests declare it first, which makes it the later one to be destroyed.
    TransferPolicy policy(const std::string& caFile) {
        TransferPolicy p;
        p.caBundleFile = caFile;
        p.backoffBase = milliseconds(100);
        p.backoffCap = milliseconds(300);
        // A Retry-After of 3 seconds passes as 3000 ms, while 86400 seconds is cut to 5000 ms.
        p.retryAfterCap = milliseconds(5000);
        p.connectTimeoutSeconds = 5;
        p.transferTimeoutSeconds = 30;
        p.waitHook = [this](milliseconds w) {
            seen.push_back(w);
            return milliseconds(0);
        };
        return p;
    }
};

// How the store treats the server's answers for one tile (another tile in the same batch is
// always served). Case i asks for the tiles 3/i/2 (answered as given) and 3/i/3.
struct AnswerCase {
    const char* name;
    // A JSON array pasted into the server's rules; one entry answers one request, in order.
    const char* answers;
    // Also settles the rest of the batch: with IDLE the other tile is stored and the flag becomes
    // 0, otherwise neither happens.
    int state;
    bool stored;
    // Counts the ruled tile's requests only, not those for its neighbour.
    size_t requests;
    // One wait lies between two tries and none follows the last, so three requests give two waits:
    // 100 ms, then 200 ms, still below the cap of 300.
    std::vector<milliseconds> waits;
};
const AnswerCase answerCases[] = {
    {"404 skips the tile", R"(["404"])", OSMTileUpdater::IDLE, false, 1, {}},
    {"410 skips the tile", R"(["410"])", OSMTileUpdater::IDLE, false, 1, {}},
    {"a page is no tile", R"(["html", "html", "html"])", OSMTileUpdater::DOWNLOAD_ERROR, false, 3,
     {milliseconds(100), milliseconds(200)}},
    {"three 500s fail", R"(["500", "500", "500"])", OSMTileUpdater::DOWNLOAD_ERROR, false, 3,
     {milliseconds(100), milliseconds(200)}},
    {"two 500s then a tile", R"(["500", "503", "png"])", OSMTileUpdater::IDLE, true, 3,
     {milliseconds(100), milliseconds(200)}},
    {"429 waits its Retry-After", R"(["429:3", "png"])", OSMTileUpdater::IDLE, true, 2, {milliseconds(3000)}},
    {"a huge Retry-After is capped", R"(["429:86400", "png"])", OSMTileUpdater::IDLE, true, 2,
     {milliseconds(5000)}},
};

// One server for the suite; each test asks for tiles of its own, so the answers it gets and the
// requests it counts are its own.
const tileserver::TileServer& sharedServer() {
    static const tileserver::TileServer server;
    // Initialising this static runs the lambda once, on the first call. Later calls therefore
    // leave the rules and the answers already used up as they are.
    static const bool ruled = [] {
        std::string rules = R"({"default": "png", "paths": {)";
        // Case 0 becomes the key /tiles/3/0/2.png. The comma after each entry is valid JSON only
        // because the fixed entries below follow.
        for (size_t i = 0; i < std::size(answerCases); ++i)
            rules += "\"/tiles/3/" + std::to_string(i) + "/2.png\": " + answerCases[i].answers + ", ";
        // Three failures use up the three tries of one run; after that the default "png" answers,
        // so a second run succeeds.
        rules += R"("/tiles/1/0/0.png": ["500", "500", "500"], "/tiles/1/1/0.png": ["500", "500", "500"], )";
        rules += R"("/tiles/5/0/0.png": ["trickle"]}})";
        server.setRules(rules);
        return true;
    }();
    (void)ruled;
    return server;
}

// Counts over the server's whole life, so the number is meaningful only for a tile that a single
// test asks for.
size_t requestsFor(const OSMTileIndex& t) {
    const auto paths = sharedServer().requestedPaths();
    return static_cast<size_t>(std::count(paths.begin(), paths.end(), "/tiles/" + name(t) + ".png"));
}

// Starts a run and waits until it has ended; the worker is joined before returning.
OSMTileUpdater::Progress runToEnd(OSMTileUpdater& updater) {
    // If a run starts, this call must have left IDLE before it returns; otherwise the loop below
    // would end at once and cancel would cut the run short.
    updater.checkDirtyAndDownload();
    OSMTileUpdater::Progress p = updater.getProgress();
    // Relies on the enum's order: states up to DOWNLOADING mean the run is still going, and IDLE
    // and the errors come after. The sleeps add up to 30 seconds at most, after which the
    // unfinished state is returned and the caller's check fails.
    for (int i = 0; i < 3000 && p.state <= OSMTileUpdater::DOWNLOADING; ++i) {
        std::this_thread::sleep_for(milliseconds(10));
        p = updater.getProgress();
    }
    // The progress was copied before this call, so the caller gets the state the run itself
    // reached.
    updater.cancel();
    return p;
}

// Malformed text gives zeros instead of an error. Three fields are zoom, x and y; with two, the
// first is taken as the zoom and x stays 0.
TEST(TileIndexText, ReadsListLinesAndPathsFromTheEnd) {
    const struct {
        const char* text;
        OSMTileIndex expected;
    } cases[] = {
        {"11/1073/698", tile(1073, 698, 11)},
        {"/app/Images/tiles/11/1073/698.png", tile(1073, 698, 11)},
        {"C:\\maps\\tiles\\11\\1073\\698.png", tile(1073, 698, 11)},
        {"5/17/11\r", tile(17, 11, 5)},
        {"1073/698", tile(0, 698, 49)},  // 1073 read as the zoom, 8 bits
        {"300/1/2", tile(1, 2, 44)},
        {"7", tile(0, 0, 7)},
        {"", tile(0, 0, 0)},
        {"no digits", tile(0, 0, 0)},
        {"tiles/x/1/2.png", tile(1, 2, 0)},  // a field without a number reads 0
        {"/a/12/3/4.png.000", tile(3, 4, 12)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSMTileUpdaterPrivate::parseTileIndex(c.text), c.expected) << '"' << c.text << '"';
}

TEST(TileIndexText, ListAndStoreNameTheSameTile) {
    std::set<OSMTileIndex> wanted;
    // The carriage return does not make a second tile, the blank line reads as 0/0/0, and the last
    // line counts without a newline.
    std::istringstream list("5/17/11\n5/17/11\r\n\n6/1/2");
    OSMTileUpdaterPrivate::readTileList(list, wanted);
    EXPECT_EQ(wanted, (std::set<OSMTileIndex>{tile(17, 11, 5), tile(1, 2, 6), tile(0, 0, 0)}));
    // A stored file must parse to the same index as its list line, or a run would take it for
    // unlisted and delete it.
    EXPECT_EQ(OSMTileUpdaterPrivate::parseTileIndex("/x/Images/tiles/5/17/11.png"), tile(17, 11, 5));
}

TEST(TileAnswers, StatusAndBodyDecideWhatHappensToATile) {
    // Eight signature bytes plus "rest" make 12. This is no complete image, so the signature alone
    // is enough to pass as a tile.
    const std::string png("\x89PNG\r\n\x1a\nrest", 12);
    EXPECT_EQ(classifyTileAnswer(0, 200, png), TileAnswer::Tile);
    EXPECT_EQ(classifyTileAnswer(0, 200, "<html><body>"), TileAnswer::Retry);
    // With status 200 the body decides: an HTML page is worth another try, other text counts as a
    // refusal.
    EXPECT_EQ(classifyTileAnswer(0, 200, "Access denied."), TileAnswer::Refused);
    EXPECT_EQ(classifyTileAnswer(0, 206, png), TileAnswer::Retry);
    for (long s : {401L, 403L, 451L}) EXPECT_EQ(classifyTileAnswer(0, s, ""), TileAnswer::Refused) << s;
    for (long s : {404L, 410L}) EXPECT_EQ(classifyTileAnswer(0, s, ""), TileAnswer::Missing) << s;
    // A PNG body does not rescue a status other than 200.
    for (long s : {429L, 500L, 502L, 503L, 302L}) EXPECT_EQ(classifyTileAnswer(0, s, png), TileAnswer::Retry) << s;
    // A failed transfer outweighs both a good status and a good start of the body.
    EXPECT_EQ(classifyTileAnswer(28 /* timeout */, 200, png), TileAnswer::Retry);
}

TEST(TileStore, FetchesMissingTilesInBatchesAndClearsTheFlag) {
    const tileserver::TileServer& server = sharedServer();
    REQUIRE_TILE_SERVER(server);
    Store s;
    // 46 listed tiles over two lists that share some (and name one twice); one is present
    // (damaged, and left alone), one stored tile is no longer listed.
    std::vector<OSMTileIndex> listed;
    // Fills columns 540 to 551 from row 330 to 333, so the vector is already in ascending order;
    // the last entry, i = 45, is x 551, y 331.
    for (uint32_t i = 0; i < 46; ++i) listed.push_back(tile(540 + i / 4, 330 + i % 4, 10));
    s.list("a.tl", std::vector<OSMTileIndex>(listed.begin(), listed.begin() + 30));
    // The first list holds entries 0 to 29 and this one 20 to 45, so ten are shared. With entry 0
    // already stored, 45 downloads remain.
    std::vector<OSMTileIndex> second(listed.begin() + 20, listed.end());
    second.push_back(listed[21]);
    s.list("b.tl", second);
    s.dir.write("Images/notes.txt", "9/9/9\n");  // not a list
    s.store(listed[0], "x");
    const OSMTileIndex unlisted = tile(1, 1, 9);
    s.store(unlisted, "old");
    s.dir.write("Images/tiles/9/1/7.png.000", "partial");
    // The second key shows that clearing the flag keeps the file's other entries.
    s.flag("dirty = 1\nkeep = yes\n");

    Waits waits;
    testing::internal::CaptureStdout();
    OSMTileUpdater updater(s.tiles(), s.images(), server.baseUrl(), waits.policy(tileserver::certificates().caFile()));
    const OSMTileUpdater::Progress end = runToEnd(updater);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(end.state, OSMTileUpdater::IDLE);
    EXPECT_EQ(end.tilesToDownload, 0u);
    EXPECT_EQ(end.tilesDownloaded, 0u);
    EXPECT_EQ(s.flagValue(), "0");
    EXPECT_EQ(s.flagValue("keep"), "yes");
    EXPECT_FALSE(updater.checkDirty());
    EXPECT_EQ(TempDir::read(s.tileFile(listed[0])), "x");
    EXPECT_FALSE(s.has(unlisted));
    EXPECT_TRUE(fs::exists(s.tiles() + "9/1/7.png.000"));
    for (size_t i = 1; i < listed.size(); ++i) {
        // The server writes the request path into the body, so this also catches a tile saved
        // under another tile's name.
        EXPECT_EQ(TempDir::read(s.tileFile(listed[i])), std::string("\x89PNG\r\n\x1a\ntile /tiles/") + name(listed[i]) + ".png")
            << name(listed[i]);
        EXPECT_FALSE(fs::exists(s.tileFile(listed[i]) + ".000"));
    }
    EXPECT_TRUE(waits.seen.empty());

    // Batches of 20, 20 and 5, in ascending tile order, each once, all with the program's agent.
    std::vector<size_t> batches;
    std::istringstream lines(out);
    for (std::string l; std::getline(lines, l);) {
        // Each "retryCount: " line opens a new batch; the emptiness check keeps back() from being
        // called before the first one.
        if (l.rfind("retryCount: ", 0) == 0) batches.push_back(0);
        if (l.rfind("start downloading url: ", 0) == 0 && !batches.empty()) ++batches.back();
    }
    EXPECT_EQ(batches, (std::vector<size_t>{20, 20, 5}));
    std::vector<std::string> requested;
    for (const std::string& p : server.requestedPaths())
        if (p.rfind("/tiles/10/", 0) == 0) requested.push_back(p);
    ASSERT_EQ(requested.size(), 45u);
    // Order inside a batch is left open, hence the sets. Request k belongs to listed[k + 1],
    // because listed[0] was never fetched: the batch from 40 covers entries 41 to 45.
    for (size_t b = 0; b < 45; b += 20) {
        std::set<std::string> got(requested.begin() + b, requested.begin() + std::min<size_t>(b + 20, 45));
        std::set<std::string> expected;
        for (size_t i = b + 1; i < std::min<size_t>(b + 21, 46); ++i) expected.insert("/tiles/" + name(listed[i]) + ".png");
        EXPECT_EQ(got, expected) << "batch from " << b;
    }
    // Only log lines with a tab carry an agent, which is the text after it.
    for (const std::string& l : server.log())
        if (l.find('\t') != std::string::npos) { EXPECT_EQ(l.substr(l.find('\t') + 1), "Vantora/3.3"); }
}

// The answers table above, one case after another.
TEST(TileStore, ServerAnswersTable) {
    const tileserver::TileServer& server = sharedServer();
    REQUIRE_TILE_SERVER(server);
    for (uint32_t i = 0; i < std::size(answerCases); ++i) {
        const auto& c = answerCases[i];
        SCOPED_TRACE(c.name);
        const OSMTileIndex ruled = tile(i, 2, 3), plain = tile(i, 3, 3);
        Store s;
        s.list("a.tl", {ruled, plain});
        s.flag("dirty = 1\n");
        Waits waits;
        testing::internal::CaptureStdout();
        OSMTileUpdater updater(s.tiles(), s.images(), server.baseUrl(), waits.policy(tileserver::certificates().caFile()));
        const OSMTileUpdater::Progress end = runToEnd(updater);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(end.state, c.state);
        EXPECT_EQ(s.has(ruled), c.stored);
        if (s.has(ruled)) {
            EXPECT_EQ(TempDir::read(s.tileFile(ruled)).substr(0, 4), "\x89PNG");
        }
        const bool done = c.state == OSMTileUpdater::IDLE;
        // The neighbour is served, yet it is not on disk when the ruled tile fails the run.
        EXPECT_EQ(s.has(plain), done);
        EXPECT_EQ(s.flagValue(), done ? "0" : "1");
        EXPECT_EQ(requestsFor(ruled), c.requests);
        EXPECT_EQ(waits.seen, c.waits);
    }
}

TEST(TileStore, AFailedRunKeepsTheFlagAndTheNextRunStartsAfresh) {
    const tileserver::TileServer& server = sharedServer();
    REQUIRE_TILE_SERVER(server);
    Store s;
    s.list("a.tl", {tile(0, 0, 1), tile(1, 0, 1)});
    s.flag("dirty = 1\n");
    Waits waits;
    testing::internal::CaptureStdout();
    OSMTileUpdater updater(s.tiles(), s.images(), server.baseUrl(), waits.policy(tileserver::certificates().caFile()));
    EXPECT_EQ(runToEnd(updater).state, OSMTileUpdater::DOWNLOAD_ERROR);
    EXPECT_TRUE(updater.checkDirty());
    // The same updater is used again, so its count of tries must start from zero for this run to
    // succeed.
    EXPECT_EQ(runToEnd(updater).state, OSMTileUpdater::IDLE);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(s.has(tile(0, 0, 1)));
    EXPECT_TRUE(s.has(tile(1, 0, 1)));
    EXPECT_EQ(s.flagValue(), "0");
}

TEST(TileStore, AServerCertificateOfAnotherCaIsRefused) {
    const tileserver::TileServer& server = sharedServer();
    REQUIRE_TILE_SERVER(server);
    Store s;
    s.list("a.tl", {tile(0, 0, 2)});
    s.flag("dirty = 1\n");
    Waits waits;
    testing::internal::CaptureStdout();
    OSMTileUpdater updater(s.tiles(), s.images(), server.baseUrl(),
                           waits.policy(tileserver::certificates().foreignCaFile()));
    EXPECT_EQ(runToEnd(updater).state, OSMTileUpdater::DOWNLOAD_ERROR);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(s.has(tile(0, 0, 2)));
    EXPECT_EQ(requestsFor(tile(0, 0, 2)), 0u);  // no request got past the handshake
    EXPECT_EQ(s.flagValue(), "1");
}

TEST(TileStore, ATileThatCannotBeWrittenStopsTheRun) {
    const tileserver::TileServer& server = sharedServer();
    REQUIRE_TILE_SERVER(server);
    Store s;
    s.list("a.tl", {tile(0, 0, 4)});
    s.flag("dirty = 1\n");
    // A directory of that name blocks the open even for root, which permission bits would not.
    fs::create_directories(s.tiles() + "4/0/0.png.000");  // the download's file cannot be opened
    Waits waits;
    testing::internal::CaptureStdout();
    OSMTileUpdater updater(s.tiles(), s.images(), server.baseUrl(), waits.policy(tileserver::certificates().caFile()));
    EXPECT_EQ(runToEnd(updater).state, OSMTileUpdater::WRITE_ERROR);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(s.has(tile(0, 0, 4)));
    EXPECT_EQ(s.flagValue(), "1");
}

TEST(TileStore, CancelAbortsATricklingTransfer) {
    const tileserver::TileServer& server = sharedServer();
    REQUIRE_TILE_SERVER(server);
    Store s;
    s.list("a.tl", {tile(0, 0, 5)});
    s.flag("dirty = 1\n");
    Waits waits;
    testing::internal::CaptureStdout();
    OSMTileUpdater updater(s.tiles(), s.images(), server.baseUrl(), waits.policy(tileserver::certificates().caFile()));
    // Started without runToEnd, because cancel has to arrive while the transfer is under way.
    updater.checkDirtyAndDownload();
    // Without this wait, cancel could come before the request and the abort would go unchecked.
    ASSERT_TRUE(server.waitForLog([](const std::string& l) { return l.rfind("/tiles/5/0/0.png", 0) == 0; }));
    updater.cancel();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(updater.getProgress().state, OSMTileUpdater::IDLE);
    // The server saw the transfer broken off long before its end.
    EXPECT_TRUE(server.waitForLog([](const std::string& l) { return l == "aborted /tiles/5/0/0.png"; }));
    EXPECT_FALSE(s.has(tile(0, 0, 5)));
    // A cancelled run also ends in IDLE, so the flag is what tells it from a completed one.
    EXPECT_EQ(s.flagValue(), "1");
    EXPECT_TRUE(waits.seen.empty());
}

TEST(TileStore, WithoutListsEveryStoredTileGoes) {
    Store s;
    s.store(tile(1, 1, 9), "a");
    s.store(tile(2, 1, 9), "b");
    s.dir.write("Images/tiles/9/1/5.png.000", "partial");
    s.flag("dirty = 1\n");
    testing::internal::CaptureStdout();
    // A server that does not exist: nothing is to be fetched.
    OSMTileUpdater updater(s.tiles(), s.images(), "https://127.0.0.1:1/tiles/");
    // No lists means an empty set of wanted tiles: everything stored is deleted, nothing is
    // fetched, and the run still counts as complete and clears the flag.
    const OSMTileUpdater::Progress end = runToEnd(updater);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(end.state, OSMTileUpdater::IDLE);
    EXPECT_FALSE(s.has(tile(1, 1, 9)));
    EXPECT_FALSE(s.has(tile(2, 1, 9)));
    EXPECT_TRUE(fs::exists(s.tiles() + "9/1/5.png.000"));
    EXPECT_EQ(s.flagValue(), "0");
}

TEST(TileStore, AListThatCannotBeReadStopsBeforeAnyDeletion) {
    Store s;
    s.list("a.tl", {tile(1, 1, 9)});
    s.store(tile(1, 1, 9), "a");
    s.store(tile(2, 1, 9), "b");  // listed only in the unreadable list, perhaps
    // A dangling link shows up in the folder as a list but fails to open, for root as well.
    fs::create_symlink(s.dir / "missing.tl", s.images() + "b.tl");
    s.flag("dirty = 1\n");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    OSMTileUpdater updater(s.tiles(), s.images(), "https://127.0.0.1:1/tiles/");
    const OSMTileUpdater::Progress end = runToEnd(updater);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Tile list cannot be read"), std::string::npos);
    EXPECT_EQ(end.state, OSMTileUpdater::DOWNLOAD_ERROR);
    // Had the unreadable list been taken as empty, this tile would look unlisted and be gone.
    EXPECT_TRUE(s.has(tile(2, 1, 9)));
    EXPECT_EQ(s.flagValue(), "1");
}

TEST(TileStore, NothingRunsWithoutAnHttpsServerOrWithoutTheFlag) {
    for (const char* address : {"", "http://127.0.0.1:1/tiles/"}) {
        Store s;
        // No list names this tile, so any run would delete it; its survival proves that none took
        // place.
        s.store(tile(1, 1, 9), "a");
        s.flag("dirty = 1\n");
        testing::internal::CaptureStdout();
        OSMTileUpdater updater(s.tiles(), s.images(), address);
        EXPECT_FALSE(updater.isConfigured());
        EXPECT_EQ(runToEnd(updater).state, OSMTileUpdater::IDLE);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("no https tile server"), std::string::npos);
        EXPECT_TRUE(s.has(tile(1, 1, 9))) << address;
        EXPECT_EQ(s.flagValue(), "1");
    }
    for (const char* flag : {"", "dirty = 0\n", "dirty = yes\n"}) {
        Store s;
        s.store(tile(1, 1, 9), "a");
        // The empty string stands for no flag file at all. Of the values tried here, 0 and "yes"
        // do not count as dirty.
        if (*flag) s.flag(flag);
        OSMTileUpdater updater(s.tiles(), s.images(), "https://127.0.0.1:1/tiles/");
        EXPECT_FALSE(updater.checkDirty());
        EXPECT_EQ(runToEnd(updater).state, OSMTileUpdater::IDLE);
        EXPECT_TRUE(s.has(tile(1, 1, 9))) << flag;
    }
}

TEST(TileStore, PathDelimiter) {
    // An empty path becomes the root, and a slash already present is not doubled.
    EXPECT_EQ(appendMissingPathDelimeter(std::string("")), "/");
    EXPECT_EQ(appendMissingPathDelimeter(std::string("/a")), "/a/");
    EXPECT_EQ(appendMissingPathDelimeter(std::string("/a/")), "/a/");
}

}  // namespace storetest
