#pragma once
// A loopback HTTPS tile server for the tile tests: python's http.server (tile_server.py) with a
// certificate of the tests' throwaway CA (TestCertificates.h).
#include <gtest/gtest.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PythonServerProcess.h"
#include "TempDir.h"
#include "TestCertificates.h"
#include "TestPaths.h"

namespace tileserver {

using testcerts::certificates;
using testcerts::haveTools;

// One server process, ended (by its id) when the object goes.
class TileServer {
public:
    TileServer() {
        const testcerts::Certificates& certs = certificates();
        if (!certs.ok) return;
        setRules(R"({"default": "png"})");
        std::ofstream(logFile()).flush();
        process = std::make_unique<PythonServerProcess>(
            testpaths::sourceDir() + "/tests/map2d/tiles/tile_server.py",
            std::vector<std::string>{certs.certFile(), certs.keyFile(), rulesFile(), logFile()});
        port = process->getPort();
    }
    TileServer(const TileServer&) = delete;
    TileServer& operator=(const TileServer&) = delete;

    bool ok() const { return port > 0; }
    std::string baseUrl() const { return "https://127.0.0.1:" + std::to_string(port) + "/tiles/"; }
    void setRules(const std::string& json) const { std::ofstream(rulesFile()) << json; }

    // The logged lines: "PATH\tAGENT" per request, "aborted PATH" per broken-off trickle.
    std::vector<std::string> log() const {
        std::vector<std::string> lines;
        std::ifstream in(logFile());
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    std::vector<std::string> requestedPaths() const {
        std::vector<std::string> paths;
        for (const std::string& l : log())
            if (l.find('\t') != std::string::npos) paths.push_back(l.substr(0, l.find('\t')));
        return paths;
    }
    // Waits (up to 10 s) until a logged line satisfies the predicate.
    template <typename P>
    bool waitForLog(P predicate) const {
        for (int i = 0; i < 1000; ++i) {
            for (const std::string& l : log())
                if (predicate(l)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    std::string rulesFile() const { return dir / "rules.json"; }
    std::string logFile() const { return dir / "requests.log"; }
    TempDir dir;
    std::unique_ptr<PythonServerProcess> process;
    int port = 0;
};

}  // namespace tileserver

// Skips when python3 or openssl is missing (they are test dependencies; CI has them).
#define REQUIRE_TILE_SERVER(server)                                                         \
    if (!tileserver::haveTools()) GTEST_SKIP() << "python3 or openssl not available";        \
    ASSERT_TRUE(tileserver::certificates().ok) << "the test CA could not be made";          \
    ASSERT_TRUE((server).ok()) << "the tile server did not start"
