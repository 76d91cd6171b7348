/*
 * Works out which tiles of an area need an image and fetches them one after another with libcurl
 * on a worker thread. The caller's thread fills in the tile list, the mirrors and the folder
 * before it starts the worker, which then has them to itself until it is joined, so they need no
 * lock. State, progress and the cancel flag are shared during the run and go through
 * progressMutex. Each image is written to a temporary file and renamed when complete, so a later
 * run can skip what is there and carry on.
 */
#include "map2d/tiles/OSMTileDownloader.h"

#include <curl/curl.h>
#include <pthread.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>

#include "chart/OSMTileIndex.h"
#include "common/Threading.h"
#include "map2d/tiles/TileMath.h"

namespace {

// Every tile of the area, zoom by zoom, whose content needs an image: the tile's own class and
// those of its ancestors down to zoom 1 are 0 (beyond the table, every tile is class 0 by itself).
std::vector<OSMTileIndex> tilesToFetch(const TileContentLookup& content, ChartPosition northWest,
                                       ChartPosition southEast, unsigned maxZoom) {
    std::vector<OSMTileIndex> tiles;
    runForEachTile(
        [&tiles, &content](const OSMTileIndex& tile) {
            bool wanted = true;
            runForThisAndParents(
                [&wanted, &content](const OSMTileIndex& t) {
                    if (content(t) != kTileOwnImage) wanted = false;
                },
                tile);
            if (wanted) tiles.push_back(tile);
        },
        northWest, southEast, maxZoom);
    return tiles;
}

}  // namespace

class OSMTileDownloaderPrivate {
public:
    OSMTileDownloaderPrivate(TransferPolicy p, TileContentLookup c) : policy(std::move(p)), content(std::move(c)) {
        if (!content) content = getTileContent;
    }

    static void* threadMainWrapper(void* self) {
        static_cast<OSMTileDownloaderPrivate*>(self)->threadMain();
        return nullptr;
    }
    void* setupCURL();
    void threadMain();
    static size_t write_callback(char* data, size_t size, size_t count, void* context);

    const TransferPolicy policy;
    TileContentLookup content;
    unsigned long workerThread = 0;
    bool workerToJoin = false;  // caller's thread only
    std::vector<OSMTileIndex> tiles;
    std::string targetFolder;
    std::vector<std::string> mirrors;
    std::string currentMirror;
    // At most the first 14 bytes of the current answer, kept so that threadMain() can judge what
    // kind of content came.
    std::string responseStart;
    std::ofstream file;

    std::mutex progressMutex;  // guards the three fields below
    std::condition_variable cancelWake;
    bool cancelRequested = false;
    int state = 0;
    double progress = 1.0;
    // Atomic because the transfer is given its address and the worker reads it without the mutex.
    std::atomic<bool> abortTransfer{false};
};

void* OSMTileDownloaderPrivate::setupCURL() {
    // Needs at least one mirror, which downloadTilesForArea() ensures; an empty list would mean a
    // division by zero. Every retry comes through here again and so may draw another mirror.
    currentMirror = mirrors[static_cast<size_t>(std::rand()) % mirrors.size()];
    if (currentMirror.empty() || currentMirror.back() != '/') currentMirror += '/';
    std::cout << "choosing mirror: " << currentMirror << std::endl;
    CURL* easy = curl_easy_init();
    if (easy == nullptr) return nullptr;
    setupTransfer(easy, policy, &abortTransfer);
    curl_assert(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OSMTileDownloaderPrivate::write_callback));
    curl_assert(curl_easy_setopt(easy, CURLOPT_WRITEDATA, this));
    return easy;
}

size_t OSMTileDownloaderPrivate::write_callback(char* data, size_t size, size_t count, void* context) {
    OSMTileDownloaderPrivate* self = static_cast<OSMTileDownloaderPrivate*>(context);
    const size_t bytes = size * count;
    if (self->responseStart.size() < 14)
        self->responseStart.append(data, std::min(bytes, 14 - self->responseStart.size()));
    self->file.write(data, static_cast<std::streamsize>(bytes));
    // libcurl takes a count other than the one it passed in as a write error and ends the
    // transfer, so a failed file write stops the download.
    return self->file.good() ? bytes : 0;
}

void OSMTileDownloaderPrivate::threadMain() {
    CURL* easy = static_cast<CURL*>(setupCURL());
    // mkdir() also fails when the folder is already there, so its result is not looked at; a
    // folder that cannot be made shows up when the file in it cannot be written.
    mkdir(targetFolder.c_str(), 0770);
    size_t done = 0;
    bool failed = easy == nullptr;
    for (const OSMTileIndex& tile : tiles) {
        if (failed) break;
        const std::string zoomFolder = targetFolder + std::to_string(tile.zoom);
        mkdir(zoomFolder.c_str(), 0770);
        mkdir((zoomFolder + "/" + std::to_string(tile.x)).c_str(), 0770);
        const std::string urlPart =
            std::to_string(tile.zoom) + "/" + std::to_string(tile.x) + "/" + std::to_string(tile.y) + ".png";
        const std::string path = targetFolder + urlPart;
        const std::string tempPath = path + ".000";
        struct stat info;
        if (stat(path.c_str(), &info) == 0 && info.st_size > 0) {
            std::cout << "already exists: " << path << " (size: " << info.st_size << ")" << std::endl;
        } else {
            for (unsigned attempt = 0;; ++attempt) {
                responseStart.clear();
                file.clear();
                file.open(tempPath, std::ios::binary | std::ios::trunc);
                const std::string url = currentMirror + urlPart;
                curl_assert(curl_easy_setopt(easy, CURLOPT_URL, url.c_str()));
                std::cout << "downloading: " << path << " -> " << url << std::endl;
                const CURLcode result = curl_easy_perform(easy);
                // Closing flushes the stream's buffer, so a write error may show only here. That
                // is why a good answer is turned into a retry when the close failed.
                file.close();
                const bool closed = !file.fail();
                const long status = transferStatus(easy);
                TileAnswer answer = classifyTileAnswer(result, status, responseStart);
                if (answer == TileAnswer::Tile && !closed) answer = TileAnswer::Retry;
                if (answer == TileAnswer::Tile) {
                    // Both names are in the same folder, so the rename puts the finished tile in
                    // place in one step and no reader of path meets half an image.
                    if (std::rename(tempPath.c_str(), path.c_str()) != 0) {
                        std::cerr << "Error renaming " << tempPath << " to " << path << std::endl;
                        failed = true;
                    }
                    break;
                }
                std::remove(tempPath.c_str());
                // A tile that the server lacks is no failure: the run goes on and counts it as
                // handled.
                if (answer == TileAnswer::Missing) {
                    std::cout << "Tile not on the server (" << status << "): " << url << std::endl;
                    break;
                }
                if (answer == TileAnswer::Refused) {
                    // The server does not want our transfers: we do not try to get past that.
                    std::cerr << "The tile server refused the download (status " << status << "): " << url
                              << std::endl;
                    failed = true;
                    break;
                }
                std::cerr << "Download error (" << curl_easy_strerror(result) << ", status " << status << "): " << url
                          << std::endl;
                // policy.attempts counts all tries, the first included: 3 allows attempts 0, 1 and
                // 2 with two waits between them, and 0 works like 1.
                if (attempt + 1 >= std::max(1u, policy.attempts)) {
                    failed = true;
                    break;
                }
                // transferRetryAfter() needs the handle of the failed transfer, so this has to
                // come before the cleanup below.
                std::chrono::milliseconds wait = backoffDelay(policy, attempt, transferRetryAfter(easy));
                std::cout << "waiting " << wait.count() << " ms before the next attempt" << std::endl;
                if (policy.waitHook) wait = policy.waitHook(wait);
                // cancel() cuts this wait short through cancelWake. A run that gives up here ends
                // in state 2, whereas a cancel noticed after a successfully handled tile ends in
                // state 0.
                if (!waitUnlessCancelled(progressMutex, cancelWake, cancelRequested, wait) || abortTransfer) {
                    failed = true;
                    break;
                }
                curl_easy_cleanup(easy);
                easy = static_cast<CURL*>(setupCURL());
                if (easy == nullptr) {
                    failed = true;
                    break;
                }
            }
        }
        ++done;
        bool cancelled;
        {
            std::lock_guard<std::mutex> lock(progressMutex);
            progress = static_cast<double>(done) / static_cast<double>(tiles.size());
            cancelled = cancelRequested;
        }
        std::cout << "running: " << (cancelled ? 0 : 1) << " cnt: " << done << " totalCnt: " << tiles.size()
                  << std::endl;
        if (cancelled) break;
    }
    if (easy != nullptr) curl_easy_cleanup(easy);
    tiles.clear();
    std::lock_guard<std::mutex> lock(progressMutex);
    state = failed ? 2 : 0;
    progress = 1.0;
}

OSMTileDownloader::OSMTileDownloader(TransferPolicy policy, TileContentLookup content)
    : d(new OSMTileDownloaderPrivate(std::move(policy), std::move(content))) {}

OSMTileDownloader::~OSMTileDownloader() {
    cancel();
    if (d->workerToJoin) pthread_join(static_cast<pthread_t>(d->workerThread), nullptr);
    delete d;
}

void OSMTileDownloader::cancel() {
    {
        // Set under the mutex, so that a worker about to wait cannot check the flag just before it
        // changes and then miss the wake-up. A cancel without a run has no lasting effect, as the
        // next start clears both flags.
        std::lock_guard<std::mutex> lock(d->progressMutex);
        d->cancelRequested = true;
        d->abortTransfer = true;
    }
    d->cancelWake.notify_all();
}

int OSMTileDownloader::getState() const {
    std::lock_guard<std::mutex> lock(d->progressMutex);
    return d->state;
}

double OSMTileDownloader::getProgress() const {
    std::lock_guard<std::mutex> lock(d->progressMutex);
    return d->progress;
}

uint64_t OSMTileDownloader::estimateSpaceRequirements(ChartPosition northWest, ChartPosition southEast,
                                                      unsigned maxZoom, uint64_t bytesPerTile) const {
    uint64_t count = 0;
    runForEachTile(
        [this, &count](const OSMTileIndex& tile) {
            // Unlike tilesToFetch(), this asks only about the tile itself, not its ancestors, and
            // takes no notice of files on disk, so it can count more tiles than a run transfers.
            if (d->content(tile) == kTileOwnImage) ++count;
        },
        northWest, southEast, maxZoom);
    return count * bytesPerTile;
}

bool OSMTileDownloader::downloadTilesForArea(const std::string& targetFolder, const std::vector<std::string>& mirrors,
                                             ChartPosition northWest, ChartPosition southEast, unsigned maxZoom) {
    if (getState() == 1) return false;
    std::vector<std::string> usable;
    for (const std::string& mirror : mirrors) {
        if (isHttpsAddress(mirror))
            usable.push_back(mirror);
        else
            std::cerr << "Tile mirror left out, it is no https address: " << mirror << std::endl;
    }
    if (usable.empty() || targetFolder.empty()) return false;
    // A worker that ended by itself still has to be joined. Doing it here also makes sure that it
    // no longer touches the fields filled next.
    if (d->workerToJoin) {
        pthread_join(static_cast<pthread_t>(d->workerThread), nullptr);
        d->workerToJoin = false;
    }
    d->tiles = tilesToFetch(d->content, northWest, southEast, maxZoom);
    d->mirrors = usable;
    d->targetFolder = targetFolder.back() == '/' ? targetFolder : targetFolder + "/";
    {
        // Must precede the start of the thread: a quick worker could otherwise finish first, and
        // its final state would be overwritten with 1 for good, which would block each later
        // start.
        std::lock_guard<std::mutex> lock(d->progressMutex);
        d->cancelRequested = false;
        d->abortTransfer = false;
        d->progress = 0.0;
        d->state = 1;
    }
    if (createThread(d->workerThread, &OSMTileDownloaderPrivate::threadMainWrapper, d, true, 0)) {
        d->workerToJoin = true;
        return true;
    }
    // No worker exists to end this run, so the state set above is changed here; workerToJoin stays
    // false and nothing is joined.
    std::lock_guard<std::mutex> lock(d->progressMutex);
    d->state = 2;
    d->progress = 1.0;
    return false;
}
