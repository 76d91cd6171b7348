#pragma once
// The built program started in a scratch application folder on the test's private X server, as a
// pilot starts it, with screenshots taken through its key.
//
// Include this header last: it includes the X headers (see XWindowClient.h).
#include <chrono>
#include <filesystem>
#include <string>

#include "CockpitFolder.h"
#include "Screenshots.h"
#include "TempDir.h"
#include "WaitLimits.h"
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
    bool start(const TempDir& app, const XLib& x, std::chrono::seconds limit = waitlimits::kStart) {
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

    // Presses a key and lets it go, as one keystroke on the window.
    void key(KeySym key) {
        sendKey(*xlib, connection.get(), window, key, true, keyTime);
        sendKey(*xlib, connection.get(), window, key, false, keyTime + 50);
        keyTime += 500;
    }

    // The left mouse button at a point of the window: pressed, or let go.
    void press(int px, int py) {
        sendLeftButton(*xlib, connection.get(), window, px, py, true, keyTime);
        keyTime += 500;
    }
    void release(int px, int py) {
        sendLeftButton(*xlib, connection.get(), window, px, py, false, keyTime);
        keyTime += 500;
    }
    // A short click: pressed and let go at once.
    void click(int px, int py) {
        press(px, py);
        release(px, py);
    }

    // Presses the screenshot key and waits for the picture name (1.png, 2.png, ... in order) to be
    // written whole. The picture is of a frame drawn after every key sent before it was handled,
    // so it also tells that the program has taken those keys.
    bool screenshot(const std::string& name) {
        key(XK_Insert);
        ++taken;
        const std::string path = (shots() / name).string();
        return waitFor([&] { return isCompletePicture(path); }, waitlimits::kAnswer);
    }

    // The next picture in order (see screenshot).
    bool nextScreenshot() { return screenshot(std::to_string(taken + 1) + ".png"); }

    // Takes pictures (the next numbers in order) until accept(path) holds for one or the limit
    // passes; the path of the last picture, empty when one was not written. For a state that comes
    // some time after its cause (values sent reaching the instruments, a flag, a replay moving the
    // pointers): the test waits for the state, not for a time.
    template <typename Accept>
    std::string screenshotUntil(Accept accept, std::chrono::seconds limit = waitlimits::kAnswer) {
        const auto end = std::chrono::steady_clock::now() + limit;
        std::string path;
        do {
            path = (shots() / (std::to_string(taken + 1) + ".png")).string();
            if (!nextScreenshot()) return "";
            if (accept(path)) break;
        } while (std::chrono::steady_clock::now() < end);
        return path;
    }

    // Closes the window as a window manager does; the exit status, or -1 when it did not end.
    int close() {
        sendCloseRequest(*xlib, connection.get(), window);
        if (!waitFor([&] { return run.poll() >= 0; }, waitlimits::kAnswer)) return -1;
        connection.reset();
        return run.poll();
    }

    // The X connection and the program's window, for reading its pixels.
    Display* display() const { return connection.get(); }
    Window programWindow() const { return window; }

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
    int taken = 0;  // pictures asked for
};

}  // namespace probe
