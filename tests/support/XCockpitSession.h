#pragma once
// The built program started in a scratch application folder on the test's private X server, as a
// pilot starts it, with screenshots taken through its key.
//
// Include this header last: it includes the X headers (see XWindowClient.h).
#include <chrono>
#include <filesystem>
#include <string>

#include "CockpitFolder.h"
#include "TempDir.h"
#include "XWindowClient.h"

namespace probe {

// The program started in an application folder on the private X server, as a pilot starts it, its
// window found once its frame loop draws. Screenshots go to Screenshots/ in the folder.
class RunningCockpit {
public:
    RunningCockpit() = default;
    RunningCockpit(const RunningCockpit&) = delete;
    RunningCockpit& operator=(const RunningCockpit&) = delete;

    // False (with the reason in error()) when the X library, the display or the window is missing
    // or the program ended early.
    bool start(const TempDir& app, const XLib& x, std::chrono::seconds limit = std::chrono::seconds(90)) {
        folder = app.path();
        if (!run.start(folder, {"1280", "720"})) return fail("could not start the program");
        connection.close = x.closeDisplay;
        connection.reset(x.openDisplay(nullptr));
        if (!connection) return fail("could not open the display");
        xlib = &x;
        window = waitForDrawingWindow(
            x, connection.get(), [&] { return run.poll() >= 0; }, limit);
        if (!window) return fail("no drawing window");
        if (run.poll() != -1) return fail("ended early");
        return true;
    }

    // Presses the screenshot key and waits for the picture name (1.png, 2.png, ... in order).
    bool screenshot(const std::string& name) {
        sendKey(*xlib, connection.get(), window, XK_Insert, true, keyTime);
        sendKey(*xlib, connection.get(), window, XK_Insert, false, keyTime + 100);
        keyTime += 1000;
        return waitFor([&] { return std::filesystem::exists(shots() / name); }, std::chrono::seconds(30));
    }

    // Closes the window as a window manager does; the exit status, or -1 when it did not end.
    int close() {
        sendCloseRequest(*xlib, connection.get(), window);
        if (!waitFor([&] { return run.poll() >= 0; }, std::chrono::seconds(60))) return -1;
        connection.reset();
        return run.poll();
    }

    std::filesystem::path shots() const { return std::filesystem::path(folder) / "Screenshots"; }
    std::string output() const { return TempDir::read(folder + "/output.txt"); }
    const std::string& error() const { return why; }

private:
    bool fail(const std::string& reason) {
        why = reason + "\n" + output();
        return false;
    }

    std::string folder, why;
    ProgramRun run;
    const XLib* xlib = nullptr;
    // The X connection, closed before the program is stopped.
    struct Connection {
        Connection() = default;
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;
        void reset(Display* d = nullptr) {
            if (display && close) close(display);
            display = d;
        }
        Display* get() const { return display; }
        explicit operator bool() const { return display != nullptr; }
        ~Connection() { reset(); }
        Display* display = nullptr;
        int (*close)(Display*) = nullptr;
    } connection;
    Window window = 0;
    Time keyTime = 1000;
};

}  // namespace probe
