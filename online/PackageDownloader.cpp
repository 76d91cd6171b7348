#include "online/PackageDownloader.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <limits>
#include <random>

#include "common/FileReplace.h"
#include "common/StringHelpers.h"
#include "common/sha2.h"
#include "common/timing.h"
#include "common/utf8.h"
#include "core/Logger.h"
#include "online/ReplyRecords.h"

namespace {

constexpr unsigned kSlots = 20;

}  // namespace

// Named: PackageDownloader::Slot, a class with linkage, points to it.
namespace package_downloader {

// The running batch: the slots' progress shares, its size limits and the flags that abort its
// transfers.
struct Batch {
    UpgradeShared* shared = nullptr;
    const DownloadSetup* setup = nullptr;
    double shares[kSlots] = {};
    unsigned count = 0;
    double base = 0.0;
    double weight = 0.0;
    // A local write failed or a file grew past its limit: the other transfers of the batch stop
    // at their next progress report.
    std::atomic<bool> abort{false};
    // The program is ending: every transfer stops at its next progress report (about once a
    // second even while nothing arrives).
    const std::atomic<bool>* stopping = nullptr;
    // No file may pass fileLimit bytes, and the package's files together (earlier batches:
    // storedBytes, this attempt: attemptBytes) not packageLimit.
    uint64_t fileLimit = std::numeric_limits<uint64_t>::max();
    uint64_t packageLimit = std::numeric_limits<uint64_t>::max();
    uint64_t storedBytes = 0;
    uint64_t attemptBytes = 0;
    // True when a file holding fileBytes cannot take more bytes (the counts never pass the
    // limits: nothing past them is written).
    bool overLimit(uint64_t fileBytes, uint64_t more) const {
        return more > fileLimit - fileBytes || more > packageLimit - storedBytes - attemptBytes;
    }
};

}  // namespace package_downloader

namespace {

using package_downloader::Batch;

std::string hexDigest(SHA256& hash) {
    unsigned char digest[SHA256::DIGEST_SIZE];
    hash.final(digest);
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : digest) {
        text += hex[byte >> 4];
        text += hex[byte & 15];
    }
    return text;
}

// The SHA-256 of a file on disk; empty when it cannot be read.
std::string fileSha256(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string();
    SHA256 hash;
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            ::close(fd);
            return std::string();
        }
        if (n == 0) break;
        hash.update(buffer, static_cast<unsigned>(n));
    }
    ::close(fd);
    return hexDigest(hash);
}

bool fileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

uint64_t saturatingProduct(uint64_t a, uint64_t b) {
    if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a) return std::numeric_limits<uint64_t>::max();
    return a * b;
}

uint64_t readUnsigned(const std::string& text) {
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::numeric_limits<uint64_t>::max();
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

struct PackageDownloader::Slot {
    CURL* easy = nullptr;
    int fd = -1;
    std::string path;      // with the temporary extension
    std::string expected;  // the descriptor's checksum
    SHA256 hash;
    uint64_t written = 0;
    bool writeFailed = false;
    bool oversize = false;  // stopped as it passed its limit
    Batch* batch = nullptr;
    unsigned index = 0;
};

namespace {

size_t writeCallback(char* data, size_t size, size_t nmemb, void* userData) {
    auto* slot = static_cast<PackageDownloader::Slot*>(userData);
    const size_t n = size * nmemb;
    if (n == 0) return 0;
    Batch& batch = *slot->batch;
    if (batch.overLimit(slot->written, n)) {
        // A mirror that sends more than the package lists would fill the disk before the
        // checksum could tell: not one byte past the limit is written.
        slot->oversize = true;
        batch.abort = true;
        return 0;
    }
    slot->written += n;
    batch.attemptBytes += n;
    if (slot->fd < 0 || !files::writeAllTo(slot->fd, std::string_view(data, n))) {
        // A full disk or a vanished folder: this transfer ends now, the others at their next
        // progress report; the batch then fails as a local write failure.
        slot->writeFailed = true;
        slot->batch->abort = true;
        return 0;
    }
    slot->hash.update(reinterpret_cast<const unsigned char*>(data), static_cast<unsigned>(n));
    UpgradeShared& shared = *slot->batch->shared;
    const double now = slot->batch->setup->now();
    std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
    shared.lastSpeedMeasureBytes += n;
    const double elapsed = now - shared.lastSpeedMeasureTime;
    if (elapsed > 0.1 && shared.lastSpeedMeasureBytes > 100) {
        shared.speedFilter.feed(static_cast<double>(shared.lastSpeedMeasureBytes) / elapsed, now);
        shared.lastSpeedMeasureBytes = 0;
        shared.lastSpeedMeasureTime = now;
    }
    return n;
}

int progressCallback(void* userData, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* slot = static_cast<PackageDownloader::Slot*>(userData);
    Batch& batch = *slot->batch;
    if (batch.abort || (batch.stopping != nullptr && *batch.stopping)) return 1;
    // An announced length past the limit stops the transfer before its body arrives.
    const uint64_t announced = dltotal > 0 ? static_cast<uint64_t>(dltotal) : 0;
    if (announced > slot->written && batch.overLimit(slot->written, announced - slot->written)) {
        slot->oversize = true;
        batch.abort = true;
        return 1;
    }
    if (dltotal <= 1) return 0;
    const double share = static_cast<double>(dlnow) / static_cast<double>(dltotal) * batch.weight;
    std::lock_guard<std::mutex> lock(batch.shared->mutexUpgrade);
    batch.shares[slot->index] = share;
    double progress = batch.base;
    for (unsigned i = 0; i < batch.count; ++i) progress += batch.shares[i];
    batch.shared->currentPkgProgress = progress;
    return 0;
}

}  // namespace

void SpeedFilter::feed(double sample, double now) {
    if (!initialised) {
        value = sample;
        lastTime = now;
        initialised = true;
        return;
    }
    if (now - lastTime > minInterval) {
        const double d = std::exp(-(now - lastTime) * rate);
        lastTime = now;
        value = (1.0 - d) * sample + d * value;
    }
}

std::wstring notEnoughSpaceMessage(const std::string& packageName, uint64_t required, int64_t available) {
    std::wstring text = L"Error: Not enough space available for: ";
    for (char c : packageName) text += static_cast<wchar_t>(static_cast<unsigned char>(c));
    text += L"\nRequired: " + getHumanReadableSpace<wchar_t>(static_cast<double>(required), 1000);
    text += L"\nAvailable: ";
    text += available < 1 ? std::wstring(L"n/A") : getHumanReadableSpace<wchar_t>(static_cast<double>(available), 1000);
    text += L"\nSome desired functionality of Vantora will not be available without this package.\n"
            L"However other features can still be used.\n"
            L"To solve this issue please free up some space and try again.";
    return text;
}

std::wstring nameTooLongMessage(const std::string& packageName, const std::string& folder,
                                const std::string& storedName, size_t nameMax) {
    std::wstring what;
    if (storedName.size() > nameMax) {
        what = L"one of its file names is too long for this file system (" + std::to_wstring(storedName.size()) +
               L" bytes with the temporary extension \".000\", at most " + std::to_wstring(nameMax) + L")";
    } else {
        what = L"the path of its folder is too long for this file system (" +
               std::to_wstring(folder.size() + storedName.size()) + L" bytes with the temporary name of a file)";
    }
    return L"Error: The package " + convertUtf8ToWString(packageName) + L" cannot be stored: " + what +
           L".\nSome desired functionality of Vantora will not be available without this package.\n"
           L"However other features can still be used.";
}

std::string PackageDownloader::fileUrl(const std::string& mirror, const std::string& prefix, const std::string& name,
                                       const std::string& suffix) {
    return "https://" + mirror + prefix + packages::percentEncode(name + suffix);
}

PackageDownloader::PackageDownloader(UpgradeShared& s, DownloadSetup d) : shared(s), setup(std::move(d)) {
    if (!setup.now) setup.now = [] { return getSecs(); };
    if (!setup.freeSpace) setup.freeSpace = [](const std::string&) { return int64_t(-1); };
    if (!setup.makeFolder) setup.makeFolder = [](const std::string&) {};
    if (setup.attempts == 0) setup.attempts = 1;
    multi = curl_multi_init();
    for (unsigned i = 0; i < kSlots; ++i) {
        auto slot = std::make_unique<Slot>();
        slot->index = i;
        slot->easy = curl_easy_init();
        setupTransfer(slot->easy, setup.policy, nullptr);
        // A package file may be large: its own overall limit replaces the channel's.
        curl_easy_setopt(slot->easy, CURLOPT_TIMEOUT, setup.policy.packageFileTimeoutSeconds);
        curl_easy_setopt(slot->easy, CURLOPT_WRITEFUNCTION, &writeCallback);
        curl_easy_setopt(slot->easy, CURLOPT_WRITEDATA, slot.get());
        curl_easy_setopt(slot->easy, CURLOPT_XFERINFOFUNCTION, &progressCallback);
        curl_easy_setopt(slot->easy, CURLOPT_XFERINFODATA, slot.get());
        curl_easy_setopt(slot->easy, CURLOPT_NOPROGRESS, 0L);
        slots.push_back(std::move(slot));
    }
    thread = std::thread([this] { run(); });
}

PackageDownloader::~PackageDownloader() {
    Logger::logStringConsole("mustExit true\n");
    // Running transfers end at their next progress report instead of running to their end.
    stopping = true;
    {
        std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
        shared.mustExit = true;
    }
    shared.wake.notify_all();
    Logger::logStringConsole("join\n");
    if (thread.joinable()) thread.join();
    for (auto& slot : slots) curl_easy_cleanup(slot->easy);
    curl_multi_cleanup(multi);
}

void PackageDownloader::run() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(shared.mutexUpgrade);
            shared.wake.wait_for(lock, setup.poll, [this] { return shared.mustExit; });
            if (shared.mustExit) return;
            if (shared.toUpgrade.empty() || shared.upPause) continue;
        }
        if (!downloadPackage()) return;
    }
}

bool PackageDownloader::downloadPackage() {
    IniFile d;
    std::string descriptorPath;
    const IniFile* taken = nullptr;
    std::string mirrorOverride;
    {
        std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
        if (shared.toUpgrade.empty()) return true;
        QueuedPackage& front = shared.toUpgrade.front();
        descriptorPath = front.path;
        taken = front.descriptor.get();
        d = *front.descriptor;
        shared.currentPkgProgress = 0.0;
        shared.isTerrainUpgrading = d.get("", "Type") == "TERRAIN";
        mirrorOverride = shared.mirrorOverride;
    }
    const std::string packageName = stripExt(stripDir(descriptorPath));
    // Every descriptor is checked when it is stored or read; this is the last line before the
    // server's names become paths.
    const std::string refused = packages::checkDescriptor(d, packageName);
    const std::vector<std::string> names = packages::descriptorList(d, "FileNames");
    const std::vector<std::string> sums = packages::descriptorList(d, "CheckSums");
    const std::string& suffix = d.get("", "Suffix");
    const std::string folder = packages::packageFolder(setup.resolve, d);
    const std::string base = packages::baseFolder(setup.resolve, d.get("", "Type"));

    auto dropFront = [&](const std::wstring& message) {
        std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
        if (!message.empty()) shared.errorMessages.push_back(message);
        if (!shared.toUpgrade.empty() && shared.toUpgrade.front().descriptor.get() == taken)
            shared.toUpgrade.pop_front();
    };
    if (!refused.empty()) {
        logLine("Package " + packageName + " refused: " + refused + "\n");
        std::wstring text = L"The package ";
        for (char c : packageName) text += static_cast<wchar_t>(static_cast<unsigned char>(c));
        dropFront(text + L" was refused: its description is not valid.");
        return true;
    }

    setup.makeFolder(folder);
    const int64_t available = setup.freeSpace(folder);
    logLine("availableSpace: " + std::to_string(available) + "\n");
    const uint64_t listedSize = readUnsigned(d.get("", "Size"));
    const uint64_t required = saturatingProduct(listedSize, readUnsigned(d.get("", "SizeMult")));
    if (required > 0 && (available < 0 || static_cast<uint64_t>(available) < required)) {
        std::fprintf(stderr, "Not enough space for %s availableSpace: %lld requiredSpace: %llu\n", packageName.c_str(),
                     static_cast<long long>(available), static_cast<unsigned long long>(required));
        dropFront(notEnoughSpaceMessage(packageName, required, available));
        return true;
    }

    std::string mirror, prefix;
    const std::vector<std::string> mirrors = packages::descriptorList(d, "Mirror");
    const std::vector<std::string> prefixes = packages::descriptorList(d, "MirrorPrefix");
    if (!mirrors.empty() && !prefixes.empty()) {
        std::mt19937 rng(setup.seed);
        const size_t k = rng() % mirrors.size();
        setup.seed = rng();
        if (k < prefixes.size()) {
            mirror = mirrors[k];
            prefix = prefixes[k];
        }
    }
    if (!mirrorOverride.empty()) mirror = mirrorOverride;
    Logger::logStringConsole("finalMirror: " + mirror + "\n");
    {
        std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
        shared.lastSpeedMeasureBytes = 0;
        shared.speedFilter.value = 0.0;
        shared.speedFilter.initialised = false;
        shared.lastSpeedMeasureTime = setup.now();
    }

    std::vector<std::string> stored;  // this package's files so far, with the temporary extension
    auto removeStored = [&stored] {
        for (const std::string& path : stored) ::unlink(path.c_str());
        stored.clear();
    };
    const size_t n = names.size();
    size_t position = 0;
    Batch batch;
    batch.shared = &shared;
    batch.setup = &setup;
    batch.stopping = &stopping;
    // The package's listed download size holds for its files together; without one, each file
    // is held to the policy's limit.
    if (listedSize > 0) {
        batch.packageLimit = listedSize;
    } else {
        batch.fileLimit = setup.policy.packageFileMaxBytes;
    }
    bool packageOk = true;
    int32_t failState = UpgradeShared::DownloadFailed;
    while (position < n && packageOk) {
        size_t next = position;
        std::vector<std::string> batchFiles;
        // Every temporary file an attempt of this batch opened: a retry reopens and truncates
        // them, a batch that fails for good deletes them.
        std::vector<std::string> touched;
        auto removeTouched = [&touched] {
            for (const std::string& path : touched) ::unlink(path.c_str());
        };
        bool batchOk = false;
        bool localFailure = false;
        for (unsigned attempt = 0; attempt < setup.attempts && !batchOk; ++attempt) {
            {
                std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
                shared.currentPkgProgress = static_cast<double>(position) / static_cast<double>(n);
                if (shared.mustExit) {
                    removeStored();
                    removeTouched();
                    return false;
                }
                shared.downloadState = UpgradeShared::Transferring;
                batch.base = static_cast<double>(position) / static_cast<double>(n);
                batch.weight = 1.0 / static_cast<double>(n);
                batch.count = 0;
                for (double& share : batch.shares) share = 0.0;
            }
            batch.abort = false;
            batch.attemptBytes = 0;
            batchFiles.clear();
            localFailure = false;
            next = position;
            unsigned used = 0;
            bool openFailed = false;
            int openError = 0;
            while (used < kSlots && next < n) {
                const std::string path = folder + names[next] + suffix;
                if (!packages::isPathUnder(base, path)) {
                    openFailed = true;
                    break;
                }
                // A terrain tile already on disk is kept only when it is the one the package
                // lists: an updated package must replace its changed tiles.
                if (path.size() >= 4 && path.compare(path.size() - 4, 4, "terr") == 0 && fileExists(path) &&
                    packages::sameSha256(fileSha256(path), sums[next])) {
                    Logger::logStringConsole("File already exists: " + path + "\n");
                    ++next;
                    continue;
                }
                Slot& slot = *slots[used];
                slot.path = path + ".000";
                // Whatever lies at the temporary name (a leftover, or a link planted to make us
                // write elsewhere) goes, without following it; the file is then made new, and
                // only by us.
                ::unlink(slot.path.c_str());
                slot.fd = ::open(slot.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
                if (slot.fd < 0) {
                    openError = errno;
                    openFailed = true;
                    break;
                }
                slot.expected = sums[next];
                slot.hash.init();
                slot.written = 0;
                slot.writeFailed = false;
                slot.oversize = false;
                slot.batch = &batch;
                const std::string url = fileUrl(mirror, prefix, names[next], suffix);
                Logger::logStringConsole("start downloading: " + url + "\n");
                curl_easy_setopt(slot.easy, CURLOPT_URL, url.c_str());
                curl_multi_add_handle(static_cast<CURLM*>(multi), slot.easy);
                batchFiles.push_back(slot.path);
                if (std::find(touched.begin(), touched.end(), slot.path) == touched.end()) touched.push_back(slot.path);
                ++used;
                ++next;
            }
            {
                std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
                batch.count = used;
            }
            bool ok = !openFailed;
            if (ok && used > 0) ok = performMultiBlocking(multi);
            for (unsigned i = 0; i < used; ++i) {
                Slot& slot = *slots[i];
                curl_multi_remove_handle(static_cast<CURLM*>(multi), slot.easy);
                const bool closed = ::close(slot.fd) == 0;
                slot.fd = -1;
                if (slot.writeFailed || !closed) {
                    localFailure = true;
                    ok = false;
                }
                if (slot.oversize) {
                    logLine("Package file " + slot.path + ": stopped after " + std::to_string(slot.written) +
                            " bytes, more than the package lists (" +
                            std::to_string(listedSize > 0 ? listedSize : batch.fileLimit) + " bytes)\n");
                    ok = false;
                }
                if (!ok) continue;
                const long status = transferStatus(slot.easy);
                if (status != 200) {
                    logLine("Package file " + slot.path + ": HTTP status " + std::to_string(status) + "\n");
                    ok = false;
                    continue;
                }
                const std::string digest = hexDigest(slot.hash);
                if (!packages::sameSha256(digest, slot.expected)) {
                    logLine("Package file " + slot.path + ": SHA-256 " + digest + " is not the listed " +
                            slot.expected + "\n");
                    ok = false;
                }
            }
            if (stopping) {
                // Ended by the program's exit: nothing of the package stays, it is fetched again
                // at the next start.
                removeStored();
                removeTouched();
                return false;
            }
            if (openFailed && openError == ENAMETOOLONG) {
                // No retry can help: the file system cannot hold the name.
                removeStored();
                removeTouched();
                const std::string storedName = names[next] + suffix + ".000";
                const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
                const size_t nameMax = limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
                logLine("Package " + packageName + ": " + folder + storedName + " cannot be created: " +
                        (storedName.size() > nameMax ? "the name" : "the folder's path") + " is too long\n");
                {
                    std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
                    shared.downloadState = UpgradeShared::Idle;
                }
                dropFront(nameTooLongMessage(packageName, folder, storedName, nameMax));
                return true;
            }
            if (openFailed) localFailure = true;
            if (ok) {
                batchOk = true;
            } else {
                Logger::logStringConsole("Unsuccessful transfer #" + std::to_string(attempt) + "\n");
            }
        }
        if (!batchOk) {
            removeTouched();
            packageOk = false;
            failState = localFailure ? UpgradeShared::LocalWriteFailed : UpgradeShared::DownloadFailed;
            break;
        }
        stored.insert(stored.end(), batchFiles.begin(), batchFiles.end());
        batch.storedBytes += batch.attemptBytes;
        position = next;
        std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
        shared.downloadState = UpgradeShared::Idle;
        shared.currentPkgProgress = static_cast<double>(position) / static_cast<double>(n);
    }

    std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
    if (!packageOk) {
        // Nothing of a failed package is kept: its files would otherwise mix with the next try.
        removeStored();
        shared.downloadState = failState;
        // The frame cycle ends the download cycle on this state; until it does, the same package
        // is not tried again.
        shared.upPause = true;
        return true;
    }
    shared.downloadState = UpgradeShared::Idle;
    if (shared.mustExit) {
        // The program is ending: a package it will not install is not handed over either.
        removeStored();
        return false;
    }
    if (!shared.toUpgrade.empty() && shared.toUpgrade.front().descriptor.get() == taken) {
        QueuedPackage& front = shared.toUpgrade.front();
        shared.finishedPackages.push_back(FinishedPackage{front.path, std::move(front.descriptor), stored});
        shared.toUpgrade.pop_front();
    } else {
        // The queue was emptied meanwhile (a failure ended the cycle): the files are not wanted.
        removeStored();
    }
    return true;
}
