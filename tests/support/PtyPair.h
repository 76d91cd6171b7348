#pragma once
// A linked pair of pseudo-terminals made by socat, as a serial device and the far end of its
// line; socat is stopped (by its process id) at the end.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "WaitLimits.h"

extern char** environ;

class PtyPair {
public:
    explicit PtyPair(const std::string& folder) : a(folder + "/ttyA"), b(folder + "/ttyB") {
        const std::string left = "pty,raw,echo=0,link=" + a;
        const std::string right = "pty,raw,echo=0,link=" + b;
        const char* argv[] = {"socat", left.c_str(), right.c_str(), nullptr};
        if (posix_spawnp(&pid, "socat", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) pid = -1;
        const auto end = std::chrono::steady_clock::now() + waitlimits::kAnswer;
        while (pid > 0 && !ready() && std::chrono::steady_clock::now() < end) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) pid = -1;  // it gave up
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~PtyPair() {
        if (farEnd >= 0) ::close(farEnd);
        if (pid <= 0) return;
        // socat ends on SIGTERM after closing its ptys; one that has not ended within two seconds
        // (busy, or started with SIGTERM ignored) is killed, so a test never waits for it for ever.
        kill(pid, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    static bool socatAvailable() { return std::system("command -v socat >/dev/null 2>&1") == 0; }
    bool ready() const { return std::filesystem::exists(a) && std::filesystem::exists(b); }

    // The far end (b), opened raw and non-blocking on first use.
    int far() {
        if (farEnd < 0) {
            farEnd = ::open(b.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            termios raw{};
            if (farEnd >= 0 && tcgetattr(farEnd, &raw) == 0) {
                cfmakeraw(&raw);
                tcsetattr(farEnd, TCSANOW, &raw);
            }
        }
        return farEnd;
    }
    bool write(const std::string& bytes) { return ::write(far(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()); }
    // What arrived at the far end until `lines` line ends came or the limit passed.
    std::string readLines(int lines) {
        std::string text;
        const auto end = std::chrono::steady_clock::now() + waitlimits::kAnswer;
        int seen = 0;
        while (seen < lines && std::chrono::steady_clock::now() < end) {
            pollfd p{far(), POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            char buffer[512];
            const ssize_t n = ::read(far(), buffer, sizeof buffer);
            for (ssize_t i = 0; i < n; ++i) {
                text += buffer[i];
                seen += buffer[i] == '\n';
            }
        }
        return text;
    }

    // Writes the bytes at the far end and updates the sensor until it reports new data, again and
    // again until the limit passes: the line delivers asynchronously, and a device being opened
    // drops what waited for it.
    template <class Sensor>
    bool feedUntilUpdated(Sensor& sensor, const std::string& bytes) {
        const auto end = std::chrono::steady_clock::now() + waitlimits::kAnswer;
        while (std::chrono::steady_clock::now() < end) {
            write(bytes);
            for (int i = 0; i < 10; ++i) {
                if (sensor.Update()) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        return false;
    }

    const std::string a, b;
    pid_t pid = -1;

private:
    int farEnd = -1;
};
