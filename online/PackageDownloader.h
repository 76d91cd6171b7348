#pragma once
// The package download thread and the state it shares with the GUI thread. The thread takes the
// front package of the queue, fetches its files over verified HTTPS in batches of up to 20
// parallel transfers, hashes every file while it is written and compares the digest with the
// descriptor before the batch counts as stored, and hands a package over only when all its files
// have arrived. Installation is the frame cycle's work.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/IniFile.h"
#include "net/Transfer.h"
#include "online/PackageFiles.h"

// A descriptor path and its descriptor, owned by whichever list holds the entry.
struct QueuedPackage {
    std::string path;
    std::unique_ptr<IniFile> descriptor;
};

// A package whose every file is stored under its temporary name ("<final path>.000", in
// "FileNames" order, skipped terrain tiles left out).
struct FinishedPackage {
    std::string path;
    std::unique_ptr<IniFile> descriptor;
    std::vector<std::string> files;
};

// Exponentially smoothed download speed (bytes per second): after one second an old value keeps
// a weight of 0.33.
struct SpeedFilter {
    double value = 0.0;
    double lastTime = 0.0;
    bool initialised = false;
    double rate = 1.1086626245216111;
    double minInterval = 0.001;
    void feed(double sample, double now);
};

// Everything the download thread and the GUI thread share; every member under mutexUpgrade.
struct UpgradeShared {
    enum DownloadState : int32_t { Transferring = 0, Idle = 1, LocalWriteFailed = 2, DownloadFailed = 3 };

    std::mutex mutexUpgrade;
    std::condition_variable wake;  // cuts the thread's idle wait short (exit)
    std::list<QueuedPackage> toUpgrade;
    bool upPause = true;
    int32_t downloadState = Idle;
    bool mustExit = false;
    double currentPkgProgress = 0.0;
    bool isTerrainUpgrading = false;
    std::string mirrorOverride;
    std::list<std::wstring> errorMessages;
    std::list<FinishedPackage> finishedPackages;
    SpeedFilter speedFilter;
    uint64_t lastSpeedMeasureBytes = 0;
    double lastSpeedMeasureTime = 0.0;
};

// What the thread needs from the program, replaceable in tests.
struct DownloadSetup {
    // Transfer options (CA bundle, https only, low-speed abort, connect time-out); the overall
    // limit of one file is policy.packageFileTimeoutSeconds.
    TransferPolicy policy;
    // The idle wait between two looks at the queue.
    std::chrono::milliseconds poll{1000};
    packages::FolderResolver resolve;
    // Free bytes of the file system holding a folder; -1 when unknown.
    std::function<int64_t(const std::string& folder)> freeSpace;
    // Creates one folder (an existing one is fine).
    std::function<void(const std::string& folder)> makeFolder;
    // Seeds the mirror choice (drawn once per package).
    unsigned seed = 0;
    // Batches are retried this often in all before the package fails.
    unsigned attempts = 3;
    // Seconds since some fixed start (the speed measurement).
    std::function<double()> now;
};

// The fixed texts of the thread for the pilot.
std::wstring notEnoughSpaceMessage(const std::string& packageName, uint64_t required, int64_t available);
// A file of the package cannot be created (ENAMETOOLONG): storedName is its temporary name (the
// file name with ".000"), folder the package folder and nameMax the longest name the file system
// holds. Says whether the name or the folder's path is too long, counting what was created.
std::wstring nameTooLongMessage(const std::string& packageName, const std::string& folder,
                                const std::string& storedName, size_t nameMax);

class PackageDownloader {
public:
    // Starts the thread; it idles until the queue holds a package and upPause is false.
    PackageDownloader(UpgradeShared& shared, DownloadSetup setup);
    // Stops the running transfers (within about a second: at their next progress report), sets
    // mustExit and joins. A package cut short leaves nothing behind and stays queued.
    ~PackageDownloader();
    PackageDownloader(const PackageDownloader&) = delete;
    PackageDownloader& operator=(const PackageDownloader&) = delete;

    // The URL of one file ("https://" + mirror + prefix + percent-encoded name + suffix).
    static std::string fileUrl(const std::string& mirror, const std::string& prefix, const std::string& name,
                               const std::string& suffix);

    struct Slot;

private:
    void run();
    // Downloads the front package; false when the thread must end.
    bool downloadPackage();

    UpgradeShared& shared;
    DownloadSetup setup;
    std::vector<std::unique_ptr<Slot>> slots;
    void* multi = nullptr;
    std::atomic<bool> stopping{false};
    std::thread thread;
};
