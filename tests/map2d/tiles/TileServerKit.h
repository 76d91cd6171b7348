#pragma once
// A loopback HTTPS tile server for the tile tests: python's http.server (tile_server.py) with a
// certificate of a throwaway CA that the kit makes with the openssl tool, plus a second CA that
// signed nothing the server shows (a "foreign" bundle).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "TestPaths.h"

namespace tileserver {

inline bool haveTools() {
    return std::system("command -v python3 >/dev/null 2>&1 && command -v openssl >/dev/null 2>&1") == 0;
}

// The CA and server files, made once per test program.
struct Certificates {
    TempDir dir;
    bool ok = false;
    std::string caFile() const { return dir / "ca.pem"; }
    std::string foreignCaFile() const { return dir / "foreign.pem"; }
    std::string certFile() const { return dir / "server.pem"; }
    std::string keyFile() const { return dir / "server.key"; }

    Certificates() {
        const std::string d = dir.path();
        dir.write("ext.cnf", "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
        const std::string ca = " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign";
        const std::string cmd = "cd '" + d + "' && openssl req -x509" + ec + "-keyout ca.key -out ca.pem -days 2 -subj /CN=TileTestCA" + ca +
                                " && openssl req -x509" + ec + "-keyout foreign.key -out foreign.pem -days 2 -subj /CN=OtherCA" + ca +
                                " && openssl req" + ec + "-keyout server.key -out server.csr -subj /CN=localhost" +
                                " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial"
                                " -out server.pem -days 2 -extfile ext.cnf";
        ok = std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
    }
};

inline const Certificates& certificates() {
    static const Certificates made;
    return made;
}

// One server process, ended (by its id) when the object goes.
class TileServer {
public:
    TileServer() {
        const Certificates& certs = certificates();
        if (!certs.ok) return;
        setRules(R"({"default": "png"})");
        std::ofstream(logFile()).flush();
        int out[2];
        if (pipe(out) != 0) return;
        const std::string script = testpaths::sourceDir() + "/tests/map2d/tiles/tile_server.py";
        pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            execlp("python3", "python3", script.c_str(), certs.certFile().c_str(), certs.keyFile().c_str(),
                   rulesFile().c_str(), logFile().c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        port = std::atoi(line.c_str());
    }
    ~TileServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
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
    pid_t pid = -1;
    int port = 0;
};

}  // namespace tileserver

// Skips when python3 or openssl is missing (they are test dependencies; CI has them).
#define REQUIRE_TILE_SERVER(server)                                                         \
    if (!tileserver::haveTools()) GTEST_SKIP() << "python3 or openssl not available";        \
    ASSERT_TRUE(tileserver::certificates().ok) << "the test CA could not be made";          \
    ASSERT_TRUE((server).ok()) << "the tile server did not start"
