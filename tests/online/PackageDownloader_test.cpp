#include "online/PackageDownloader.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "RpcServerKit.h"
#include "TempDir.h"
#include "common/IniFile.h"
#include "common/sha2.h"

namespace packagedownloader_test {

using namespace std::chrono_literals;

// One loopback server for the whole program; its package folder is filled by each test.
struct Served {
    TempDir files;
    rpcserver::RpcServer server{R"({"packageDir": ")" + files.path() + R"("})"};
};
Served& served() {
    static Served s;
    return s;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 60s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class DownloadThread : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_RPC_SERVER(served().server);
        served().server.setSwitches("{}");
        for (const char* folder : {"Terrain", "Images", "ChartData"}) std::filesystem::create_directories(root / folder);
        setup.policy.caBundleFile = rpcserver::RpcServer::caFile();
        // Generous for a busy machine; the trickle cases shorten it (trickle()).
        setup.policy.lowSpeedBytesPerSecond = 100;
        setup.policy.lowSpeedSeconds = 15;
        setup.policy.packageFileTimeoutSeconds = 20;
        setup.poll = 10ms;
        const std::string r = root.path();
        setup.resolve = [r](const std::string& relative) { return r + "/" + relative; };
        setup.freeSpace = [this](const std::string&) { return freeBytes; };
        setup.makeFolder = [](const std::string& folder) { ::mkdir(folder.c_str(), 0770); };
    }

    // The server's trickle (5 bytes a second) is abandoned after a second.
    void trickle() { setup.policy.lowSpeedSeconds = 1; }

    std::string mirror() const { return "127.0.0.1:" + std::to_string(served().server.getPort()); }

    // Serves count files named prefix + index and returns a descriptor listing them.
    IniFile package(const std::string& type, const std::string& prefix, int count, const std::string& suffix = "") {
        IniFile d;
        std::string names, sums;
        size_t total = 0;
        for (int i = 0; i < count; ++i) {
            const std::string name = prefix + std::to_string(100 + i);
            const std::string body = "content of " + name + std::string(static_cast<size_t>(i * 37), 'z');
            served().files.write(name + suffix, body);
            names += name + "$";
            sums += sha256(body) + "$";
            bodies[name + suffix] = body;
            total += body.size();
        }
        d.set("", "Type", type);
        d.set("", "Vendor", "Acme");
        d.set("", "Name", prefix);
        d.set("", "FileNames", names);
        d.set("", "CheckSums", sums);
        d.set("", "Mirror", mirror());
        d.set("", "MirrorPrefix", "/pkg/");
        d.set("", "Suffix", suffix);
        d.set("", "Size", std::to_string(total));
        d.set("", "SizeMult", "2");
        return d;
    }

    void queue(const std::string& name, const IniFile& d) {
        std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
        shared.toUpgrade.push_back(QueuedPackage{root / ("data/Packages/" + name + ".ini"), std::make_unique<IniFile>(d)});
    }
    void release() {
        std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
        shared.upPause = false;
    }
    template <typename F>
    auto locked(F f) {
        std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
        return f();
    }
    bool waitFinished(size_t count) {
        return waitFor([&] { return locked([&] { return shared.finishedPackages.size() >= count; }); });
    }
    bool waitFailed() {
        return waitFor([&] {
            return locked([&] { return shared.downloadState >= UpgradeShared::LocalWriteFailed; });
        });
    }
    size_t gets(const std::string& what) const {
        size_t n = 0;
        for (const std::string& body : served().server.bodies())
            if (body.find("GET /pkg/" + what) == 0) ++n;
        return n;
    }
    // The byte counts of the server's "SENT" records for files whose names start with prefix.
    std::vector<uint64_t> sentRecords(const std::string& prefix) const {
        std::vector<uint64_t> counts;
        for (const std::string& body : served().server.bodies())
            if (body.find("SENT " + prefix) == 0) counts.push_back(std::stoull(body.substr(body.rfind(' ') + 1)));
        return counts;
    }
    // The temporary files below the root (or below one of its folders).
    std::vector<std::string> leftovers(const std::string& below = "") const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / below))
            if (entry.path().extension() == ".000") found.push_back(entry.path().string());
        return found;
    }

    TempDir root;
    UpgradeShared shared;
    DownloadSetup setup;
    int64_t freeBytes = int64_t(1) << 40;
    std::map<std::string, std::string> bodies;
};

TEST_F(DownloadThread, FortyFiveFilesArriveVerifiedAndAreHandedOverTogether) {
    queue("Data_Big", package("DATA", "Big", 45));
    PackageDownloader thread(shared, setup);
    release();
    ASSERT_TRUE(waitFinished(1));
    const FinishedPackage& done = shared.finishedPackages.front();
    ASSERT_EQ(done.files.size(), 45u);
    for (int i = 0; i < 45; ++i) {
        const std::string name = "Big" + std::to_string(100 + i);
        EXPECT_EQ(done.files[static_cast<size_t>(i)], root / ("ChartData/Acme_Big/" + name + ".000"));
        EXPECT_EQ(TempDir::read(done.files[static_cast<size_t>(i)]), bodies[name]);
    }
    EXPECT_EQ(gets("Big"), 45u);
    EXPECT_TRUE(locked([&] { return shared.toUpgrade.empty() && shared.downloadState == UpgradeShared::Idle; }));
    EXPECT_DOUBLE_EQ(locked([&] { return shared.currentPkgProgress; }), 1.0);
}

TEST_F(DownloadThread, AnExistingTerrainTileIsSkippedOnlyWhenItsHashMatches) {
    const IniFile d = package("TERRAIN", "Ter", 3, ".terr");
    const std::string kept = root / "Terrain/Ter100.terr";
    const std::string stale = root / "Terrain/Ter101.terr";
    root.write("Terrain/Ter100.terr", bodies["Ter100.terr"]);
    root.write("Terrain/Ter101.terr", "an older tile");
    queue("Terrain_Ter", d);
    PackageDownloader thread(shared, setup);
    release();
    ASSERT_TRUE(waitFinished(1));
    EXPECT_EQ(shared.finishedPackages.front().files,
              (std::vector<std::string>{stale + ".000", root / "Terrain/Ter102.terr.000"}));
    EXPECT_EQ(gets("Ter100"), 0u);
    EXPECT_EQ(gets("Ter101"), 1u);
    EXPECT_EQ(TempDir::read(kept), bodies["Ter100.terr"]);
}

TEST_F(DownloadThread, TheMirrorOverrideReplacesTheHostAndKeepsThePrefix) {
    IniFile d = package("DATA", "Over", 2);
    d.set("", "Mirror", "mirror.invalid:9");
    queue("Data_Over", d);
    locked([&] {
        shared.mirrorOverride = mirror();
        return 0;
    });
    PackageDownloader thread(shared, setup);
    release();
    ASSERT_TRUE(waitFinished(1));
    EXPECT_EQ(gets("Over"), 2u);
}

TEST_F(DownloadThread, NotEnoughSpaceDropsThePackageWithAMessageAndNoTransfer) {
    freeBytes = -1;
    IniFile noSpace = package("DATA", "NoSpace", 1);
    noSpace.set("", "Size", "10");
    queue("Data_NoSpace", noSpace);
    queue("Data_Next", package("DATA", "Next", 1));
    setup.freeSpace = [](const std::string& folder) {
        return folder.find("NoSpace") != std::string::npos ? int64_t(-1) : int64_t(1) << 40;
    };
    PackageDownloader thread(shared, setup);
    release();
    ASSERT_TRUE(waitFinished(1));
    EXPECT_EQ(gets("NoSpace"), 0u);
    ASSERT_EQ(shared.errorMessages.size(), 1u);
    EXPECT_EQ(shared.errorMessages.front(),
              L"Error: Not enough space available for: Data_NoSpace\nRequired: 0.02KB\nAvailable: n/A\n"
              L"Some desired functionality of Vantora will not be available without this package.\n"
              L"However other features can still be used.\nTo solve this issue please free up some space and try again.");
    EXPECT_EQ(shared.finishedPackages.front().path, root / "data/Packages/Data_Next.ini");
}

TEST_F(DownloadThread, AServerFaultFailsThePackageAfterThreeAttemptsAndLeavesNoTemporaryFile) {
    for (const std::string mode : {"404", "cut", "wrong", "trickle"}) {
        SCOPED_TRACE(mode);
        UpgradeShared fresh;
        const std::string name = "Fault" + mode;
        const IniFile d = package("DATA", name, 2);
        {
            std::lock_guard<std::mutex> lock(fresh.mutexUpgrade);
            fresh.toUpgrade.push_back(QueuedPackage{root / ("data/Packages/" + name + ".ini"), std::make_unique<IniFile>(d)});
            fresh.upPause = false;
        }
        served().server.setSwitches(R"({"files": ")" + mode + R"("})");
        if (mode == "trickle") trickle();
        {
            PackageDownloader thread(fresh, setup);
            ASSERT_TRUE(waitFor([&] {
                std::lock_guard<std::mutex> lock(fresh.mutexUpgrade);
                return fresh.downloadState == UpgradeShared::DownloadFailed;
            }));
        }
        EXPECT_EQ(gets(name + "100"), 3u);
        EXPECT_EQ(fresh.toUpgrade.size(), 1u) << "the package stays queued for the frame cycle";
        EXPECT_TRUE(fresh.finishedPackages.empty());
        EXPECT_TRUE(fresh.upPause);
        EXPECT_EQ(leftovers(), std::vector<std::string>());
    }
}

TEST_F(DownloadThread, ABatchThatSucceedsAtItsThirdAttemptIsStored) {
    served().server.setSwitches(R"({"files": "404", "filesFailCount": 2})");
    queue("Data_Third", package("DATA", "Third", 1));
    PackageDownloader thread(shared, setup);
    release();
    ASSERT_TRUE(waitFinished(1));
    EXPECT_EQ(gets("Third"), 3u);
    EXPECT_EQ(TempDir::read(shared.finishedPackages.front().files.at(0)), bodies["Third100"]);
}

TEST_F(DownloadThread, AnUnwritableFolderIsALocalWriteFailure) {
    // A file where the package folder belongs: nothing can be created in it, not even by root.
    root.write("ChartData/Acme_Locked", "not a folder");
    queue("Data_Locked", package("DATA", "Locked", 2));
    PackageDownloader thread(shared, setup);
    release();
    ASSERT_TRUE(waitFailed());
    EXPECT_EQ(locked([&] { return shared.downloadState; }), UpgradeShared::LocalWriteFailed);
    EXPECT_EQ(gets("Locked"), 0u);
}

TEST_F(DownloadThread, AFailingWriteIsALocalWriteFailure) {
    // The file size limit stands in for a full disk: every write past 8 bytes fails (EFBIG here,
    // ENOSPC there), and the transfer must end as a local write failure.
    queue("Data_Full", package("DATA", "Full", 1));
    struct FileSizeLimit {
        rlimit saved{};
        void (*savedSignal)(int) = nullptr;
        FileSizeLimit() {
            ::getrlimit(RLIMIT_FSIZE, &saved);
            savedSignal = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = saved;
            small.rlim_cur = 8;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        ~FileSizeLimit() {
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, savedSignal);
        }
    };
    {
        const FileSizeLimit limit;
        PackageDownloader thread(shared, setup);
        release();
        ASSERT_TRUE(waitFailed());
    }
    EXPECT_EQ(locked([&] { return shared.downloadState; }), UpgradeShared::LocalWriteFailed);
    EXPECT_EQ(leftovers(), std::vector<std::string>());
}

// A link planted at a temporary name must not make the download write through it: the link goes
// and the file is made new, whether the bytes then turn out right or wrong.
TEST_F(DownloadThread, ALinkAtTheTemporaryNameIsReplacedAndWhatItPointsToStaysUntouched) {
    TempDir outside;
    for (const std::string mode : {"", "wrong"}) {
        SCOPED_TRACE("files: " + mode);
        UpgradeShared fresh;
        const std::string name = "Link" + mode;
        const IniFile d = package("DATA", name, 2);
        const std::string victim = outside.write(name + "-victim", "the pilot's own file");
        std::filesystem::create_directories(root / ("ChartData/Acme_" + name));
        const std::string planted = root / ("ChartData/Acme_" + name + "/" + name + "100.000");
        std::filesystem::create_symlink(victim, planted);
        {
            std::lock_guard<std::mutex> lock(fresh.mutexUpgrade);
            fresh.toUpgrade.push_back(QueuedPackage{root / ("data/Packages/" + name + ".ini"), std::make_unique<IniFile>(d)});
            fresh.upPause = false;
        }
        served().server.setSwitches(mode.empty() ? "{}" : R"({"files": ")" + mode + R"("})");
        {
            PackageDownloader thread(fresh, setup);
            ASSERT_TRUE(waitFor([&] {
                std::lock_guard<std::mutex> lock(fresh.mutexUpgrade);
                return !fresh.finishedPackages.empty() || fresh.downloadState == UpgradeShared::DownloadFailed;
            }));
        }
        EXPECT_EQ(TempDir::read(victim), "the pilot's own file");
        EXPECT_FALSE(std::filesystem::is_symlink(planted));
        if (mode.empty()) {
            ASSERT_EQ(fresh.finishedPackages.size(), 1u);
            EXPECT_EQ(TempDir::read(planted), bodies[name + "100"]);
        } else {
            EXPECT_TRUE(fresh.finishedPackages.empty());
            EXPECT_EQ(leftovers("ChartData/Acme_" + name), std::vector<std::string>());
        }
    }
}

// A mirror that sends far more than the package lists is stopped at the listed size (without
// one, at the policy's limit), whether it announces the length or not; nothing is stored.
TEST_F(DownloadThread, AnOversizedFileIsStoppedAtItsListedSizeAndNothingIsStored) {
    const uint64_t sent = 64u << 20;
    struct Case {
        const char* mode;
        bool sizeListed;
    };
    for (const Case c : {Case{"oversize", true}, Case{"endless", true}, Case{"endless", false}}) {
        SCOPED_TRACE(std::string(c.mode) + (c.sizeListed ? ", size listed" : ", no size listed"));
        UpgradeShared fresh;
        const std::string name = std::string("Big") + c.mode + (c.sizeListed ? "L" : "N");
        IniFile d = package("DATA", name, 2);
        DownloadSetup limited = setup;
        if (!c.sizeListed) {
            d.set("", "Size", "");
            limited.policy.packageFileMaxBytes = 9000;
        }
        {
            std::lock_guard<std::mutex> lock(fresh.mutexUpgrade);
            fresh.toUpgrade.push_back(QueuedPackage{root / ("data/Packages/" + name + ".ini"), std::make_unique<IniFile>(d)});
            fresh.upPause = false;
        }
        served().server.setSwitches(R"({"files": ")" + std::string(c.mode) + R"(", "oversizeBytes": )" +
                                    std::to_string(sent) + "}");
        {
            PackageDownloader thread(fresh, limited);
            ASSERT_TRUE(waitFor([&] {
                std::lock_guard<std::mutex> lock(fresh.mutexUpgrade);
                return fresh.downloadState == UpgradeShared::DownloadFailed;
            }));
        }
        EXPECT_TRUE(fresh.finishedPackages.empty());
        EXPECT_EQ(fresh.toUpgrade.size(), 1u);
        EXPECT_EQ(leftovers(), std::vector<std::string>());
        // What the server got rid of before the connection closed: what the client took up to
        // its stop plus what the loopback buffers held, far from all of it.
        // (A transfer the batch's stop reaches before its request went out sends nothing.)
        EXPECT_GE(gets(name), 3u) << "three attempts";
        ASSERT_TRUE(waitFor([&] { return sentRecords(name).size() == gets(name); }));
        uint64_t most = 0;
        for (uint64_t bytes : sentRecords(name)) most = std::max(most, bytes);
        std::printf("%s: the server got at most %llu of %llu bytes out\n", name.c_str(),
                    static_cast<unsigned long long>(most), static_cast<unsigned long long>(sent));
        EXPECT_LT(most, sent / 2);
    }
}

// Closing the program while a mirror trickles: the transfers stop at once instead of running on
// to their low-speed limit (15 s here, 72 s seen in the field), and nothing of the package stays.
TEST_F(DownloadThread, ExitDuringATrickleEndsTheThreadAtOnceAndKeepsNothing) {
    served().server.setSwitches(R"({"files": "trickle"})");
    queue("Data_Slow", package("DATA", "Slow", 3));
    auto thread = std::make_unique<PackageDownloader>(shared, setup);
    release();
    // Bytes have arrived: the transfers are under way, not still connecting.
    ASSERT_TRUE(waitFor([&] {
        std::error_code ec;
        return std::filesystem::file_size(root / "ChartData/Acme_Slow/Slow100.000", ec) > 0 && !ec;
    }));
    const auto stop = std::chrono::steady_clock::now();
    thread.reset();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - stop;
    std::printf("the thread ended %.3f s after it was asked to\n", took.count());
    EXPECT_LT(took.count(), 2.0) << "seconds";
    EXPECT_LE(gets("Slow"), 3u) << "no further attempt";
    EXPECT_TRUE(shared.finishedPackages.empty());
    EXPECT_EQ(shared.toUpgrade.size(), 1u) << "the package waits for the next start";
    EXPECT_EQ(leftovers(), std::vector<std::string>());
}

// A name the file system cannot hold is named as the cause (not as a write failure), counting
// the temporary extension the file is created with, and the other packages go on. Names are
// measured against the file system's 255 bytes: 251 bytes and ".000" fit, 252 do not; a vendor
// name too long for a folder makes the folder's path the cause.
TEST_F(DownloadThread, ANameTooLongForTheFileSystemIsSaidSo) {
    if (::pathconf(root.path().c_str(), _PC_NAME_MAX) != 255) GTEST_SKIP() << "the cases are for 255-byte names";
    struct Case {
        const char* package;
        size_t nameBytes;
        std::string vendor;
        const wchar_t* cause;  // nullptr: stored
    };
    const Case cases[] = {
        {"Data_Fits", 251, "Acme", nullptr},
        {"Data_Long", 252, "Acme",
         L"one of its file names is too long for this file system (256 bytes with the temporary extension \".000\", "
         L"at most 255)"},
        {"Data_Deep", 8, std::string(250, 'v'), nullptr},
    };
    std::map<std::string, std::string> fileOf;
    for (const Case& c : cases) {
        IniFile d = package("DATA", c.package, 1);
        const std::string name = c.nameBytes == 8 ? std::string("Deep.txt") : std::string(c.nameBytes, 'n');
        const std::string body = "content of " + std::string(c.package);
        served().files.write(name, body);
        d.set("", "Vendor", c.vendor);
        d.set("", "FileNames", name + "$");
        d.set("", "CheckSums", sha256(body) + "$");
        queue(c.package, d);
        fileOf[c.package] = name;
    }
    PackageDownloader thread(shared, setup);
    release();
    ASSERT_TRUE(waitFor([&] { return locked([&] { return shared.toUpgrade.empty(); }); }));
    const std::string deepFolder = root / ("ChartData/" + std::string(250, 'v') + "_Data_Deep/");
    const std::wstring tail =
        L".\nSome desired functionality of Vantora will not be available without this package.\n"
        L"However other features can still be used.";
    EXPECT_EQ(locked([&] { return shared.errorMessages; }),
              (std::list<std::wstring>{
                  L"Error: The package Data_Long cannot be stored: " + std::wstring(cases[1].cause) + tail,
                  L"Error: The package Data_Deep cannot be stored: the path of its folder is too long for this file "
                  L"system (" + std::to_wstring(deepFolder.size() + 12) + L" bytes with the temporary name of a file)" +
                      tail}));
    ASSERT_EQ(shared.finishedPackages.size(), 1u);
    EXPECT_EQ(shared.finishedPackages.front().path, root / "data/Packages/Data_Fits.ini");
    EXPECT_EQ(shared.finishedPackages.front().files,
              std::vector<std::string>{root / ("ChartData/Acme_Data_Fits/" + fileOf["Data_Fits"] + ".000")});
    EXPECT_EQ(shared.downloadState, UpgradeShared::Idle);
    EXPECT_EQ(gets(fileOf["Data_Long"]), 0u);
    EXPECT_EQ(gets("Deep.txt"), 0u);
}

TEST_F(DownloadThread, APausedQueueIsNotTouched) {
    queue("Data_Paused", package("DATA", "Paused", 1));
    PackageDownloader thread(shared, setup);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(gets("Paused"), 0u);
    EXPECT_EQ(locked([&] { return shared.toUpgrade.size(); }), 1u);
}

TEST_F(DownloadThread, ADescriptorWithoutFilesIsFinishedWithoutATransfer) {
    IniFile d = package("TILES", "Empty", 0);
    queue("OSM_Empty", d);
    PackageDownloader thread(shared, setup);
    release();
    ASSERT_TRUE(waitFinished(1));
    EXPECT_TRUE(shared.finishedPackages.front().files.empty());
}

TEST(PackageUrl, NamesArePercentEncodedAfterThePrefix) {
    EXPECT_EQ(PackageDownloader::fileUrl("m.example:8443", "/p/", "a b", ".terr"), "https://m.example:8443/p/a%20b.terr");
}

TEST(SpeedFilterTest, AfterOneSecondTheOldValueKeepsAThird) {
    SpeedFilter f;
    f.feed(1000.0, 10.0);
    EXPECT_DOUBLE_EQ(f.value, 1000.0);
    f.feed(0.0, 11.0);
    EXPECT_NEAR(f.value, 330.0, 1e-9);
    f.feed(5000.0, 11.0005);
    EXPECT_NEAR(f.value, 330.0, 1e-9) << "samples closer than the minimum interval are ignored";
}

}  // namespace packagedownloader_test

namespace packagedownloader_test {

// The LAN web cache as the pilot's network has it: a second server on 127.0.0.2, port 443, which
// the mirror override names without a port. Binding port 443 needs root (as CI runs).
TEST_F(DownloadThread, ALanCacheOnTheOverrideHostServesTheFilesOverVerifiedTls) {
    if (::geteuid() != 0) GTEST_SKIP() << "port 443 needs root";
    rpcserver::RpcServer cache(R"({"packageDir": ")" + served().files.path() + R"("})", false, "127.0.0.2:443");
    ASSERT_TRUE(cache.ok()) << "the cache stand-in did not start on 127.0.0.2:443";
    IniFile d = package("DATA", "Cached", 2);
    d.set("", "Mirror", "mirror.invalid");
    queue("Data_Cached", d);
    locked([&] {
        shared.mirrorOverride = "127.0.0.2";
        return 0;
    });
    PackageDownloader thread(shared, setup);
    release();
    ASSERT_TRUE(waitFinished(1));
    size_t fromCache = 0;
    for (const std::string& body : cache.bodies())
        if (body.find("GET /pkg/Cached") == 0) ++fromCache;
    EXPECT_EQ(fromCache, 2u);
    EXPECT_EQ(gets("Cached"), 0u);
}

}  // namespace packagedownloader_test
