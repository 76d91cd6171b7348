/*
 * Brings the tile store in line with the tile lists on a worker thread. checkDirtyAndDownload
 * starts that thread when the flag file asks for it; threadMain compares lists and store, removes
 * what is surplus, then fetches what is missing in batches over reused libcurl handles. The GUI
 * thread and the worker share the state, the counters and the cancel flag under progressMutex. A
 * run that fails or is cancelled leaves the flag file as it was, so a later check starts again.
 */
#include "map2d/tiles/OSMTileUpdater.h"

#include <curl/curl.h>
#include <dirent.h>
#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "common/IniFile.h"
#include "common/Threading.h"
#include "common/misc.h"
#include "map2d/tiles/OSMTileUpdaterPrivate.h"

namespace {

const char kFlagFile[] = "tileInfoDirty.ini";

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool folderReadable(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return false;
    closedir(dir);
    return true;
}

// Reads the leading digits and ignores the rest, so "698.png" gives 698; a text that starts with
// no number gives 0.
unsigned readUnsignedField(const std::string& text) {
    std::istringstream in(text);
    unsigned value = 0;
    in >> value;
    return value;
}

// One transfer of a batch: its handle is kept for the whole run.
struct Slot {
    CURL* easy = nullptr;
    OSMTileUpdaterPrivate* owner = nullptr;
    std::ofstream file;
    std::string start;  // the first bytes of the answer
    std::string finalPath, tempPath, urlPart;
    bool added = false;
};

}  // namespace

OSMTileUpdaterPrivate::OSMTileUpdaterPrivate(const std::string& tiles, const std::string& images,
                                             const std::string& url, TransferPolicy p)
    : tilesFolder(appendMissingPathDelimeter(tiles)),
      imagesFolder(appendMissingPathDelimeter(images)),
      baseUrl(appendMissingPathDelimeter(url)),
      policy(std::move(p)) {}

// Walks from the end towards the start, so folders before the zoom do not matter:
// ".../11/1073/698.png" gives y 698, x 1073, zoom 11.
OSMTileIndex OSMTileUpdaterPrivate::parseTileIndex(const std::string& text) {
    OSMTileIndex tile;
    long i = static_cast<long>(text.size()) - 1;
    while (i >= 0 && !std::isdigit(static_cast<unsigned char>(text[i]))) --i;
    if (i < 0) return tile;
    size_t end = static_cast<size_t>(i) + 1;  // one past the current number
    for (int field = 0;; ++field) {
        long sep = static_cast<long>(end) - 1;
        while (sep >= 0 && text[sep] != '/' && text[sep] != '\\') --sep;
        // The first field of the text becomes the zoom, whatever its position: "11/1073/698" gives
        // 11, but "1073/698" gives y 698 and zoom 1073 & 0xff = 49.
        if (sep < 0) {
            // The start of the text before the zoom's separator: what is left is the zoom.
            tile.zoom = static_cast<uint8_t>(readUnsignedField(text.substr(0, end)) & 0xff);
            break;
        }
        const unsigned value = readUnsignedField(text.substr(sep + 1, end - static_cast<size_t>(sep) - 1));
        if (field == 0) {
            tile.y = value;
        } else if (field == 1) {
            tile.x = value;
        } else {
            tile.zoom = static_cast<uint8_t>(value & 0xff);
            break;
        }
        end = static_cast<size_t>(sep);
    }
    return tile;
}

void OSMTileUpdaterPrivate::readTileList(std::istream& list, std::set<OSMTileIndex>& wanted) {
    std::string line;
    while (std::getline(list, line)) wanted.insert(parseTileIndex(line));
}

// The inverse of parseTileIndex: zoom 11, x 1073, y 698 gives "11/1073/698.png" below the store.
// The two must agree, since a deletion rebuilds the path from the parsed index.
std::string OSMTileUpdaterPrivate::tilePath(const OSMTileIndex& tile) const {
    return tilesFolder + std::to_string(tile.zoom) + "/" + std::to_string(tile.x) + "/" + std::to_string(tile.y) +
           ".png";
}

void* OSMTileUpdaterPrivate::threadMainWrapper(void* self) {
    static_cast<OSMTileUpdaterPrivate*>(self)->threadMain();
    return nullptr;
}

// Reports the full byte count to libcurl even after a failed write, so the transfer goes on and
// the failure shows up as WRITE_ERROR, which threadMain reads once the batch has ended.
size_t OSMTileUpdaterPrivate::write_callback(char* data, size_t size, size_t count, void* context) {
    Slot* slot = static_cast<Slot*>(context);
    const size_t bytes = size * count;
    // Keeps at most 16 bytes for classifyTileAnswer, which looks at up to 14: pieces of 10 and 100
    // bytes add 10 and then 6.
    if (slot->start.size() < 16) slot->start.append(data, std::min(bytes, 16 - slot->start.size()));
    if (!slot->file.good()) {
        slot->owner->setState(OSMTileUpdater::WRITE_ERROR);
        return bytes;
    }
    slot->file.write(data, static_cast<std::streamsize>(bytes));
    if (!slot->file.good()) slot->owner->setState(OSMTileUpdater::WRITE_ERROR);
    return bytes;
}

void OSMTileUpdaterPrivate::setState(int newState) {
    std::lock_guard<std::mutex> lock(progressMutex);
    state = newState;
}

// Publishes a phase and checks for a cancel under one lock. With a cancel pending the state ends
// as IDLE, and the caller has to return.
bool OSMTileUpdaterPrivate::enterPhase(int newState, uint32_t toDownload, uint32_t downloaded) {
    std::cout << "update progress: state: " << newState << std::endl;
    std::lock_guard<std::mutex> lock(progressMutex);
    tilesToDownload = toDownload;
    tilesDownloaded = downloaded;
    state = newState;
    if (cancelRequested) {
        state = OSMTileUpdater::IDLE;
        return false;
    }
    return true;
}

bool OSMTileUpdaterPrivate::collect(std::vector<OSMTileIndex>& toDelete, std::vector<OSMTileIndex>& toDownload) const {
    // A list or a folder we cannot read would make its tiles look unwanted (and so deleted) or
    // missing: the run stops before it changes anything.
    std::set<OSMTileIndex> wanted, present;
    bool unreadable = !folderReadable(imagesFolder) || !folderReadable(tilesFolder);
    if (unreadable) {
        std::cerr << "Tile store cannot be read: " << imagesFolder << " or " << tilesFolder << std::endl;
        return false;
    }
    runForAllFiles(
        imagesFolder,
        [&](const std::string& path) {
            if (!endsWith(path, ".tl")) return;
            std::ifstream list(path, std::ios::binary);
            if (list) readTileList(list, wanted);
            // Reading up to the end of the file sets the fail bit as well, so bad() is what tells
            // a real read error from a normal end.
            if (!list.is_open() || list.bad()) {
                std::cerr << "Tile list cannot be read: " << path << std::endl;
                unreadable = true;
            }
        },
        false);
    if (unreadable) return false;
    runForAllFiles(
        tilesFolder,
        [&](const std::string& path) {
            // A leftover download ends in ".png.000" and so does not count as a stored tile.
            if (endsWith(path, ".png")) present.insert(parseTileIndex(path));
        },
        true);
    toDelete.clear();
    toDownload.clear();
    std::set_difference(present.begin(), present.end(), wanted.begin(), wanted.end(), std::back_inserter(toDelete));
    std::set_difference(wanted.begin(), wanted.end(), present.begin(), present.end(), std::back_inserter(toDownload));
    return true;
}

// Body of the worker. Each early return has a final state set before it, because
// checkDirtyAndDownload starts no new run while the state is at most DOWNLOADING.
void OSMTileUpdaterPrivate::threadMain() {
    std::vector<OSMTileIndex> toDelete, toDownload;
    if (!collect(toDelete, toDownload)) {
        std::cerr << "Tile update stopped before any change; it is tried again at the next check." << std::endl;
        setState(OSMTileUpdater::DOWNLOAD_ERROR);
        return;
    }

    if (!enterPhase(OSMTileUpdater::DELETING, 0, 0)) return;
    for (const OSMTileIndex& tile : toDelete) {
        const std::string path = tilePath(tile);
        std::cout << "Deleting: " << path << std::endl;
        const int result = std::remove(path.c_str());
        if (result != 0) std::cerr << "ERROR: Unable to remove file: " << path << " result: " << result << std::endl;
    }
    toDelete.clear();

    if (!enterPhase(OSMTileUpdater::DOWNLOADING, static_cast<uint32_t>(toDownload.size()), 0)) return;

    bool stopped = false;
    if (!toDownload.empty()) {
        CURLM* multi = curl_multi_init();
        // Handles are made once and reused: 45 missing tiles use 20 slots in batches of 20, 20 and
        // 5.
        const size_t slotCount = std::min<size_t>(20, toDownload.size());
        // The vector must keep its size from here on: libcurl holds the address of each slot as
        // callback context, and a reallocation would leave it dangling.
        std::vector<Slot> slots(slotCount);
        for (Slot& slot : slots) {
            slot.owner = this;
            slot.easy = curl_easy_init();
            setupTransfer(slot.easy, policy, &abortTransfers);
            curl_assert(curl_easy_setopt(slot.easy, CURLOPT_WRITEFUNCTION, &OSMTileUpdaterPrivate::write_callback));
            curl_assert(curl_easy_setopt(slot.easy, CURLOPT_WRITEDATA, &slot));
        }
        // Ends the transfers of a batch: the files closed, and with rename the finished tiles
        // moved into place (404 and 410 answers are dropped).
        auto finishSlots = [&](size_t used, bool rename) {
            for (size_t s = 0; s < used; ++s) {
                Slot& slot = slots[s];
                // The handle has to leave the multi handle before the next round can add it again.
                if (slot.added) curl_assert(curl_multi_remove_handle(multi, slot.easy));
                slot.added = false;
                slot.file.close();
                const bool closed = !slot.file.fail();
                // Without rename the ".000" files stay behind; the next attempt at the same tile
                // truncates them.
                if (!rename) continue;
                const TileAnswer answer = classifyTileAnswer(CURLE_OK, transferStatus(slot.easy), slot.start);
                if (answer == TileAnswer::Missing) {
                    std::cout << "Tile not on the server (" << transferStatus(slot.easy) << "): " << slot.urlPart
                              << std::endl;
                    std::remove(slot.tempPath.c_str());
                } else if (!closed) {
                    std::cerr << "Error writing file " << slot.tempPath << std::endl;
                } else if (std::rename(slot.tempPath.c_str(), slot.finalPath.c_str()) != 0) {
                    std::cerr << "Error renaming " << slot.tempPath << " to " << slot.finalPath << std::endl;
                }
            }
        };

        size_t next = 0;
        while (next < toDownload.size() && !stopped) {
            const size_t batch = std::min(slotCount, toDownload.size() - next);
            // An attempt covers the whole batch: one bad answer makes its good tiles load again
            // too, as they are renamed only after the batch has succeeded.
            for (unsigned attempt = 0;; ++attempt) {
                std::cout << "retryCount: " << attempt << std::endl;
                for (size_t s = 0; s < batch; ++s) {
                    Slot& slot = slots[s];
                    const OSMTileIndex& tile = toDownload[next + s];
                    const std::string zoomFolder = tilesFolder + std::to_string(tile.zoom);
                    // mkdir makes one level at a time, so the zoom folder comes first. The results
                    // are ignored because the folders may exist already; a real failure shows when
                    // the file cannot be opened.
                    mkdir(zoomFolder.c_str(), 0770);
                    mkdir((zoomFolder + "/" + std::to_string(tile.x)).c_str(), 0770);
                    slot.finalPath = tilePath(tile);
                    slot.tempPath = slot.finalPath + ".000";
                    slot.start.clear();
                    slot.file.clear();
                    slot.file.open(slot.tempPath, std::ios::binary | std::ios::trunc);
                    slot.urlPart = std::to_string(tile.zoom) + "/" + std::to_string(tile.x) + "/" +
                                   std::to_string(tile.y) + ".png";
                    const std::string url = baseUrl + slot.urlPart;
                    curl_assert(curl_easy_setopt(slot.easy, CURLOPT_URL, url.c_str()));
                    std::cout << "start downloading url: " << slot.urlPart << std::endl;
                    curl_assert(curl_multi_add_handle(multi, slot.easy));
                    slot.added = true;
                }
                bool ok = performMultiBlocking(multi);
                // A transfer that ended well may still have brought no tile (an error status, a
                // page instead of an image): that fails the batch like a broken transfer.
                long retryAfter = 0;
                for (size_t s = 0; s < batch && ok; ++s) {
                    const long status = transferStatus(slots[s].easy);
                    const TileAnswer answer = classifyTileAnswer(CURLE_OK, status, slots[s].start);
                    // A missing tile counts as done; otherwise a single 404 would fail the batch
                    // on each attempt. Refused is handled like Retry here.
                    if (answer == TileAnswer::Tile || answer == TileAnswer::Missing) continue;
                    std::cerr << "Unusable answer (status " << status << ") for " << slots[s].urlPart << std::endl;
                    ok = false;
                }
                // Goes over the whole batch, not just up to the first failure, so that
                // backoffDelay gets the longest wait asked for.
                for (size_t s = 0; s < batch; ++s) retryAfter = std::max(retryAfter, transferRetryAfter(slots[s].easy));

                enum { NEXT_BATCH, RETRY, STOP } decision;
                {
                    // The decision is taken under the lock that cancel() uses, so state, counters
                    // and cancelRequested belong to the same moment.
                    std::lock_guard<std::mutex> lock(progressMutex);
                    const bool failedState = state == OSMTileUpdater::WRITE_ERROR || state == OSMTileUpdater::DOWNLOAD_ERROR;
                    if (ok && state == OSMTileUpdater::WRITE_ERROR) {
                        std::cerr << "Error writing file" << std::endl;
                        tilesDownloaded += static_cast<uint32_t>(batch);
                        decision = STOP;
                    } else if (ok && cancelRequested) {
                        tilesDownloaded += static_cast<uint32_t>(batch);
                        // A cancel does not hide an earlier error: WRITE_ERROR stays visible.
                        if (!failedState) state = OSMTileUpdater::IDLE;
                        decision = STOP;
                    } else if (ok) {
                        tilesDownloaded += static_cast<uint32_t>(batch);
                        decision = NEXT_BATCH;
                    } else if (cancelRequested) {
                        // Cancel aborts the transfers: that failure is the user's wish, no error.
                        if (!failedState) state = OSMTileUpdater::IDLE;
                        decision = STOP;
                    } else if (attempt + 1 >= std::max(1u, policy.attempts)) {
                        // The attempts are used up: with policy.attempts 3 this is reached at
                        // attempt 2, and a setting of 0 still allows one try.
                        state = OSMTileUpdater::DOWNLOAD_ERROR;
                        decision = STOP;
                    } else if (state == OSMTileUpdater::WRITE_ERROR) {
                        decision = STOP;
                    } else {
                        decision = RETRY;
                    }
                }
                finishSlots(batch, decision == NEXT_BATCH);
                if (decision == NEXT_BATCH) {
                    next += batch;
                    break;
                }
                if (decision == STOP) {
                    stopped = true;
                    break;
                }
                // The server is struggling or the line is bad: give it time before the batch
                // is tried again.
                std::chrono::milliseconds wait = backoffDelay(policy, attempt, retryAfter);
                std::cout << "waiting " << wait.count() << " ms before the next attempt" << std::endl;
                if (policy.waitHook) wait = policy.waitHook(wait);
                // cancel() wakes this wait through cancelWake, so stopping does not have to sit
                // out the delay.
                if (!waitUnlessCancelled(progressMutex, cancelWake, cancelRequested, wait)) {
                    setState(OSMTileUpdater::IDLE);
                    stopped = true;
                    break;
                }
            }
        }
        for (Slot& slot : slots) {
            if (slot.added) curl_assert(curl_multi_remove_handle(multi, slot.easy));
            curl_easy_cleanup(slot.easy);
        }
        curl_assert(curl_multi_cleanup(multi));
    }
    // The state already tells why the run ended, and the flag file is left unchanged so that a
    // later check starts over.
    if (stopped) return;

    IniFile flag(imagesFolder + kFlagFile);
    flag.set("", "dirty", "0");
    if (!flag.save(imagesFolder + kFlagFile))
        std::cerr << "The tile flag file cannot be saved; the update runs again at the next check." << std::endl;
    std::cout << "update progress: state: " << OSMTileUpdater::IDLE << std::endl;
    // IDLE is set after the flag file is written; the other way round, a check on the GUI thread
    // could still read "1" and start a needless run.
    std::lock_guard<std::mutex> lock(progressMutex);
    tilesToDownload = 0;
    tilesDownloaded = 0;
    state = OSMTileUpdater::IDLE;
}

OSMTileUpdater::OSMTileUpdater(const std::string& tilesFolder, const std::string& imagesFolder,
                               const std::string& baseUrl, TransferPolicy policy)
    : d(new OSMTileUpdaterPrivate(tilesFolder, imagesFolder, baseUrl, std::move(policy))) {
    mkdir(imagesFolder.c_str(), 0770);
    mkdir(tilesFolder.c_str(), 0770);
}

OSMTileUpdater::~OSMTileUpdater() {
    // The worker uses d until it ends, so it has to be joined before d is deleted.
    cancel();
    delete d;
}

// cancelRequested ends the phases and the pause between attempts, abortTransfers the running
// transfers. Both stay set until the next run starts.
void OSMTileUpdater::cancel() {
    {
        std::lock_guard<std::mutex> lock(d->progressMutex);
        d->cancelRequested = true;
        d->abortTransfers = true;
    }
    d->cancelWake.notify_all();
    // The join happens without the lock, because the worker needs progressMutex to finish.
    if (workerToJoin) {
        pthread_join(static_cast<pthread_t>(d->workerThread), nullptr);
        workerToJoin = false;
    }
}

OSMTileUpdater::Progress OSMTileUpdater::getProgress() const {
    std::lock_guard<std::mutex> lock(d->progressMutex);
    Progress p;
    p.tilesToDownload = d->tilesToDownload;
    p.tilesDownloaded = d->tilesDownloaded;
    p.state = d->state;
    return p;
}

bool OSMTileUpdater::checkDirty() const {
    const std::string path = d->imagesFolder + kFlagFile;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    IniFile flag(path);
    return flag.get("", "dirty") == "1";
}

bool OSMTileUpdater::isConfigured() const {
    return isHttpsAddress(d->baseUrl);
}

// Relies on the order of the State values: 0 to 2 mean a run is under way, 3 to 5 let a new one
// start, also after an error.
void OSMTileUpdater::checkDirtyAndDownload() {
    if (getProgress().state <= DOWNLOADING || !checkDirty()) return;
    if (!isConfigured()) {
        std::cout << "Map tiles: no https tile server is set (tileServerAddress); the tile store is not updated."
                  << std::endl;
        return;
    }
    // An ended worker still has to be joined, or its thread resources would be kept and its id
    // overwritten below.
    if (workerToJoin) {
        pthread_join(static_cast<pthread_t>(d->workerThread), nullptr);
        workerToJoin = false;
    }
    {
        // Set before the thread exists: the worker must find the cancel flags cleared, and a
        // further call must already see a run under way.
        std::lock_guard<std::mutex> lock(d->progressMutex);
        d->tilesToDownload = 0;
        d->tilesDownloaded = 0;
        d->cancelRequested = false;
        d->abortTransfers = false;
        d->state = COLLECTING;
    }
    if (createThread(d->workerThread, &OSMTileUpdaterPrivate::threadMainWrapper, d, true, 0)) {
        workerToJoin = true;
    } else {
        // No worker came up, so the state goes back to IDLE; left at COLLECTING it would block
        // later runs.
        std::lock_guard<std::mutex> lock(d->progressMutex);
        d->tilesToDownload = 0;
        d->tilesDownloaded = 0;
        d->state = IDLE;
    }
}
