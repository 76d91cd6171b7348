// Package downloads from the loopback HTTPS server (rpc_server.py): our download thread (20
// parallel transfers, SHA-256 of every file while it is written) plus the installation, against
// `curl --parallel --parallel-max 20` of the same files followed by `sha256sum -c` (target: within
// 1.5 times its wall time), and beside `curl` of one tar of them, `sha256sum -c` and `tar -x`.
// Also one installation pass of a package of 5,000 stored files (the longest GUI frame it makes,
// against the 36 ms frame pacing) and the catalogue's filter and fill of 5,000 entries (under
// 50 ms).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "RpcServerKit.h"
#include "TempDir.h"
#include "common/IniFile.h"
#include "common/sha2.h"
#include "online/PackageDownloader.h"
#include "online/PackageInstaller.h"
#include "online/UpdateManager.h"

namespace {

using Clock = std::chrono::steady_clock;

// User plus system time of the whole process, every thread counted, so a difference of two
// readings includes the download thread and not just the caller. Microseconds are added as
// fractions: 2 s and 500,000 us give 2.5.
double cpuSeconds() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// On Linux ru_maxrss is in KiB and is the peak since the process began. It never falls, so a
// benchmark that runs later reports at least the peak of those before it, fixtures included.
long maxRssKiB() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}

// count files of size bytes, served from one folder, and their descriptor.
struct Fixture {
    // Being a member, the folder is destroyed after the destructor's body, so the server is
    // deleted before the folder it serves from.
    TempDir files;
    std::vector<std::string> names;
    // Lines in the form sha256sum -c reads: digest, two spaces, bare file name. The names are
    // relative, so the check has to run inside the folder that holds the downloads.
    std::string sums;
    rpcserver::RpcServer* server = nullptr;
    Fixture(int count, size_t size) {
        // The fixed seed gives the same bytes in every run, and one generator runs on through all
        // files, so their contents differ.
        std::mt19937 rng(7);
        std::string body(size, '\0');
        std::string list;
        for (int i = 0; i < count; ++i) {
            for (char& c : body) c = static_cast<char>(rng());
            const std::string name = "f" + std::to_string(i) + ".bin";
            files.write(name, body);
            names.push_back(name);
            sums += sha256(body) + "  " + name + "\n";
        }
        files.write("sums.txt", sums);
        // The pattern f*.bin keeps sums.txt out of the tar. The tar is packed here, so its making
        // is not part of the time curlTar measures.
        std::system(("cd '" + files.path() + "' && tar -cf all.tar f*.bin && sha256sum all.tar > tarsum.txt").c_str());
        server = new rpcserver::RpcServer(R"({"packageDir": ")" + files.path() + R"("})");
    }
    ~Fixture() { delete server; }
    IniFile descriptor() const {
        IniFile d;
        std::string fileNames, checkSums;
        // Both lists keep the order of names, the n-th checksum belonging to the n-th file, and
        // each entry ends with a dollar sign, the last one too: f0.bin$f1.bin$. The digests are
        // computed again from the files on disk, which for the large fixture means reading 256
        // MiB, before any timer starts.
        for (const std::string& n : names) {
            fileNames += n + "$";
            checkSums += sha256(TempDir::read(files / n)) + "$";
        }
        d.set("", "Type", "DATA");
        d.set("", "Vendor", "Bench");
        d.set("", "Name", "P");
        d.set("", "FileNames", fileNames);
        d.set("", "CheckSums", checkSums);
        d.set("", "Mirror", "127.0.0.1:" + std::to_string(server->getPort()));
        d.set("", "MirrorPrefix", "/pkg/");
        return d;
    }
};

void ourInstall(benchmark::State& state, Fixture& f) {
    const IniFile d = f.descriptor();
    for (auto _ : state) {
        // A new root for each iteration, so no file of an earlier download or installation is
        // found there.
        TempDir root;
        for (const char* folder : {"Terrain", "Images", "ChartData", "data/Packages"}) std::filesystem::create_directories(root / folder);
        UpgradeShared shared;
        DownloadSetup setup;
        setup.policy.caBundleFile = rpcserver::RpcServer::caFile();
        setup.poll = std::chrono::milliseconds(1);
        const std::string r = root.path();
        setup.resolve = [r](const std::string& relative) { return r + "/" + relative; };
        setup.makeFolder = [](const std::string& folder) { ::mkdir(folder.c_str(), 0770); };
        // Answers 2^50 bytes (1 PiB) for every folder, whatever the disk really has.
        setup.freeSpace = [](const std::string&) { return int64_t(1) << 50; };
        // Queued before the downloader exists, so no lock is needed yet. The descriptor is copied
        // because the queue takes ownership of its own and d is needed again in the next
        // iteration.
        shared.toUpgrade.push_back(QueuedPackage{root / "data/Packages/P.ini", std::make_unique<IniFile>(d)});
        const double cpu0 = cpuSeconds();
        const auto start = Clock::now();
        // Declared after shared, so it is destroyed first, while the state it works on still
        // exists. The clock already runs, so starting the thread counts.
        PackageDownloader thread(shared, setup);
        {
            std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
            shared.upPause = false;
        }
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
                // The comparison relies on the order of the enumerators: LocalWriteFailed and
                // every state after it end the wait. The lock's scope closes before the sleep, so
                // the downloader can take the mutex meanwhile. The polling adds about a
                // millisecond to the measured time.
                if (!shared.finishedPackages.empty() || shared.downloadState >= UpgradeShared::LocalWriteFailed) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (shared.finishedPackages.empty()) state.SkipWithError("the download failed");
        InstallSetup install{setup.resolve, root / "data/datRenames", [](const std::string&) {}, root / "data/Packages/"};
        // Runs on this thread after the download and before the clock is read, so the time covers
        // both.
        for (FinishedPackage& p : shared.finishedPackages) installPackage(p, install);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(wall);
        state.counters["cpu_s"] = cpuSeconds() - cpu0;
    }
    state.counters["maxrss_MiB"] = static_cast<double>(maxRssKiB()) / 1024.0;
}

void curlParallel(benchmark::State& state, Fixture& f) {
    const std::string base = "https://127.0.0.1:" + std::to_string(f.server->getPort()) + "/pkg/";
    for (auto _ : state) {
        TempDir out;
        std::string cmd = "cd '" + out.path() + "' && curl -s --fail --parallel --parallel-max 20 --cacert '" +
                          rpcserver::RpcServer::caFile() + "'";
        // Each -o names the output of the URL after it. With 1,000 files at about 50 bytes each
        // the command is near 50 KB; the shell gets it as one argument, which Linux limits to 128
        // KiB, so some 2,500 files would be too many.
        for (const std::string& n : f.names) cmd += " -o " + n + " " + base + n;
        cmd += " 2>/dev/null";
        cmd += " && sha256sum --quiet -c '" + (f.files / "sums.txt") + "'";
        const auto start = Clock::now();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("curl or sha256sum failed");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

void curlTar(benchmark::State& state, Fixture& f) {
    const std::string url = "https://127.0.0.1:" + std::to_string(f.server->getPort()) + "/pkg/all.tar";
    for (auto _ : state) {
        TempDir out;
        // The tar is saved as all.tar because tarsum.txt lists it by that name. The steps are
        // joined with &&, so a failure in any of them gives a nonzero result.
        const std::string cmd = "cd '" + out.path() + "' && curl -s --fail --cacert '" + rpcserver::RpcServer::caFile() +
                                "' -o all.tar " + url + " && sha256sum --quiet -c '" + (f.files / "tarsum.txt") +
                                "' && tar -xf all.tar";
        const auto start = Clock::now();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("curl, sha256sum or tar failed");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

// Built on first use and then shared by the three benchmarks of this size, so a filtered run makes
// only the fixture it needs.
Fixture& small() {
    static Fixture f(1000, 16 * 1024);
    return f;
}
Fixture& large() {
    static Fixture f(4, 64u * 1024u * 1024u);
    return f;
}

void BM_Ours_1000x16KiB(benchmark::State& s) { ourInstall(s, small()); }
void BM_CurlParallel_1000x16KiB(benchmark::State& s) { curlParallel(s, small()); }
void BM_CurlTar_1000x16KiB(benchmark::State& s) { curlTar(s, small()); }
void BM_Ours_4x64MiB(benchmark::State& s) { ourInstall(s, large()); }
void BM_CurlParallel_4x64MiB(benchmark::State& s) { curlParallel(s, large()); }
void BM_CurlTar_4x64MiB(benchmark::State& s) { curlTar(s, large()); }
BENCHMARK(BM_Ours_1000x16KiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CurlParallel_1000x16KiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CurlTar_1000x16KiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Ours_4x64MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CurlParallel_4x64MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CurlTar_4x64MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The frame-cycle passes that install a package of 5,000 stored files, each moving the cycle's
// default number of files; the time reported is the longest pass (peer: the 36 ms pacing), the
// counters give the number of passes and the whole installation's wall time.
void BM_InstallPassOf5000StoredFiles(benchmark::State& state) {
    const size_t perPass = UpdateManager::Seams().installFilesPerPass;
    double passes = 0, total = 0;
    for (auto _ : state) {
        // The whole body runs with the timer paused; the reported time comes from SetIterationTime
        // alone.
        state.PauseTiming();
        TempDir root;
        const std::string r = root.path();
        packages::FolderResolver resolve = [r](const std::string& relative) { return r + "/" + relative; };
        auto d = std::make_unique<IniFile>();
        d->set("", "Type", "TILES");
        d->set("", "Name", "T");
        std::string names, sums;
        FinishedPackage p{root / "data/Packages/T.ini", nullptr, {}};
        std::filesystem::create_directories(root / "Images");
        std::filesystem::create_directories(root / "data/Packages");
        for (int i = 0; i < 5000; ++i) {
            const std::string n = "t" + std::to_string(i) + ".png";
            names += n + "$";
            // 64 letters have the length of a SHA-256 digest in hex, but this is not the digest of
            // the content "x".
            sums += std::string(64, 'a') + "$";
            p.files.push_back(root.write("Images/" + n + ".000", "x"));
        }
        d->set("", "FileNames", names);
        d->set("", "CheckSums", sums);
        p.descriptor = std::move(d);
        InstallSetup install{resolve, root / "data/datRenames", [](const std::string&) {}, root / "data/Packages/"};
        // Lives across the passes, since each call continues the same installation.
        PackageInstall job;
        job.package = std::move(p);
        double longest = 0;
        passes = 0;
        const auto start = Clock::now();
        InstallProgress progress = InstallProgress::Moving;
        while (progress == InstallProgress::Moving) {
            const auto passStart = Clock::now();
            // Set anew for each pass, so nothing a call does to it carries over to the next.
            size_t budget = perPass;
            progress = continueInstall(job, install, budget);
            longest = std::max(longest, std::chrono::duration<double>(Clock::now() - passStart).count());
            ++passes;
        }
        total = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(longest);
        state.ResumeTiming();
    }
    state.counters["passes"] = passes;
    state.counters["total_ms"] = total * 1e3;
}
BENCHMARK(BM_InstallPassOf5000StoredFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The catalogue reply of 5,000 entries against 1,000 installed packages (peer: 50 ms).
void BM_CatalogueFilterAndFill5000(benchmark::State& state) {
    std::vector<SubscriptionDataElement> offered, installed;
    const char* prefixes[] = {"Data-", "OSM-", "Terrain-", "Image-", "Tiles-"};
    for (int i = 0; i < 5000; ++i) offered.push_back({std::string(prefixes[i % 5]) + std::to_string(i), 2, 1000000 + i});
    // Every fifth entry is installed, 1,000 in all. As the prefixes also repeat every five, all of
    // them are "Data-" names: Data-0, Data-5, Data-10.
    for (int i = 0; i < 5000; i += 5) installed.push_back({offered[static_cast<size_t>(i)].name, 1, 0});
    for (auto _ : state) benchmark::DoNotOptimize(buildCatalogue(offered, installed));
}
BENCHMARK(BM_CatalogueFilterAndFill5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
