/*
 * Forks a Python script with its standard input and output on two pipes, and learns from its first
 * output line which port it serves. After that a test writes commands and reads events through the
 * same object. Output passes through one buffer, so lines are handed out once and in order.
 */
#pragma once
// A loopback JSON-RPC peer for the socket client's tests (jsonrpc_peer.py): commands go to its
// standard input, its events come back as lines. One process per object, ended by its id.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "TestPaths.h"
#include "WaitLimits.h"

namespace rpcpeer {

class Peer {
public:
    explicit Peer(bool zlib = false, bool answer = false) {
        int in[2], out[2];
        if (pipe(in) != 0) return;
        if (pipe(out) != 0) return;
        const std::string script = testpaths::sourceDir() + "/tests/support/jsonrpc_peer.py";
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            // The child must not keep the write end of its own input, or it would never see end of
            // file when the parent closes toPeer.
            for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
            execlp("python3", "python3", "-u", script.c_str(), zlib ? "--zlib" : "", answer ? "--answer" : "",
                   static_cast<char*>(nullptr));
            // Reached only when execlp fails; ends the child without running the test program's
            // exit handlers.
            _exit(127);
        }
        close(in[0]);
        // With this copy open, read() would not report end of file after the child has gone.
        close(out[1]);
        toPeer = in[1];
        fromPeer = out[0];
        const std::string first = nextLine();
        // "port 5123" gives 5123; any other first line, or none in time, leaves port at 0 and ok()
        // false.
        if (first.rfind("port ", 0) == 0) port = std::atoi(first.c_str() + 5);
    }
    ~Peer() {
        if (toPeer >= 0) close(toPeer);
        if (fromPeer >= 0) close(fromPeer);
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool ok() const { return port > 0; }
    int getPort() const { return port; }

    // One JSON command line (see jsonrpc_peer.py).
    void command(const std::string& json) const {
        const std::string line = json + "\n";
        ssize_t ignored = write(toPeer, line.data(), line.size());
        (void)ignored;
    }

    // The next event line; "" when none came within the limit.
    std::string nextLine(std::chrono::milliseconds limit = waitlimits::kAnswer) {
        // Fixed once, so output arriving in pieces does not extend the wait.
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const size_t nl = buffered.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffered.substr(0, nl);
                // One read may bring several lines: from "a\nb\n" this call returns "a" and "b\n"
                // waits for the next.
                buffered.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return "";
            pollfd p{fromPeer, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return "";
            char chunk[4096];
            const ssize_t got = read(fromPeer, chunk, sizeof chunk);
            if (got <= 0) return "";
            buffered.append(chunk, static_cast<size_t>(got));
        }
    }
    // Skips lines until one equals line; true when it came.
    bool expectLine(const std::string& line) {
        // The limit applies anew to each line, so steady other output prolongs the search. Skipped
        // lines are gone for later calls.
        for (std::string l = nextLine(); !l.empty(); l = nextLine())
            if (l == line) return true;
        return false;
    }

private:
    pid_t pid = -1;
    int toPeer = -1;
    int fromPeer = -1;
    int port = 0;
    std::string buffered;
};

}  // namespace rpcpeer

// Both checks return from the calling function, so this belongs directly in a test body.
#define REQUIRE_RPC_PEER(peer)                                                               \
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3"; \
    ASSERT_TRUE((peer).ok()) << "the JSON-RPC peer did not start"
