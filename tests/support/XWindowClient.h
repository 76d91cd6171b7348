#pragma once
// Plain X client calls on the program's window, as a window manager or xdotool would make them:
// find it by its title, read the title, send keys and the close request.
//
// Include this header last: the X headers define short macro names (None, Bool, Status) that
// clash with other headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "WaitLimits.h"

extern char** environ;

// A virtual X server of the test's own, so tests that look windows up by title and send them
// keys never meet another test's program on a shared display. While it runs, DISPLAY of this
// process (and so of every program it starts) names it.
class PrivateXServer {
public:
    PrivateXServer() = default;
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    ~PrivateXServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (hadDisplay)
            setenv("DISPLAY", savedDisplay.c_str(), 1);
        else if (pid > 0)
            unsetenv("DISPLAY");
    }

    // Starts the server on a free display number; false when it could not be started.
    bool start(const char* screen = "1280x720x24") {
        int fds[2];
        if (pipe(fds) != 0) return false;
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> words{"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            pid = -1;
            close(fds[0]);
            return false;
        }
        // The server writes its display number once it accepts connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        const int limit = static_cast<int>(std::chrono::milliseconds(waitlimits::kStart).count());
        while (number.find('\n') == std::string::npos && poll(&p, 1, limit) > 0) {
            char buffer[16];
            const ssize_t n = read(fds[0], buffer, sizeof(buffer));
            if (n <= 0) break;
            number.append(buffer, static_cast<std::size_t>(n));
        }
        close(fds[0]);
        if (number.empty() || number.find('\n') == std::string::npos) return false;
        number.erase(number.find('\n'));
        if (const char* old = std::getenv("DISPLAY")) {
            hadDisplay = true;
            savedDisplay = old;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }

private:
    pid_t pid = -1;
    bool hadDisplay = false;
    std::string savedDisplay;
};

// The X library is loaded by the engine; its functions are asked for by name rather than
// linking it a second time.
struct XLib {
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    Window (*defaultRootWindow)(Display*) = nullptr;
    Status (*queryTree)(Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
    Status (*fetchName)(Display*, Window, char**) = nullptr;
    int (*free)(void*) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    Status (*sendEvent)(Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*flush)(Display*) = nullptr;
    KeyCode (*keysymToKeycode)(Display*, KeySym) = nullptr;
    Status (*getGeometry)(Display*, Drawable, Window*, int*, int*, unsigned int*, unsigned int*, unsigned int*,
                          unsigned int*) = nullptr;
    XImage* (*getImage)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int) = nullptr;
    XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;

    bool load() {
        auto get = [](const char* name) { return dlsym(RTLD_DEFAULT, name); };
        openDisplay = reinterpret_cast<decltype(openDisplay)>(get("XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype(closeDisplay)>(get("XCloseDisplay"));
        defaultRootWindow = reinterpret_cast<decltype(defaultRootWindow)>(get("XDefaultRootWindow"));
        queryTree = reinterpret_cast<decltype(queryTree)>(get("XQueryTree"));
        fetchName = reinterpret_cast<decltype(fetchName)>(get("XFetchName"));
        free = reinterpret_cast<decltype(free)>(get("XFree"));
        internAtom = reinterpret_cast<decltype(internAtom)>(get("XInternAtom"));
        sendEvent = reinterpret_cast<decltype(sendEvent)>(get("XSendEvent"));
        flush = reinterpret_cast<decltype(flush)>(get("XFlush"));
        keysymToKeycode = reinterpret_cast<decltype(keysymToKeycode)>(get("XKeysymToKeycode"));
        getGeometry = reinterpret_cast<decltype(getGeometry)>(get("XGetGeometry"));
        getImage = reinterpret_cast<decltype(getImage)>(get("XGetImage"));
        setErrorHandler = reinterpret_cast<decltype(setErrorHandler)>(get("XSetErrorHandler"));
        return openDisplay && closeDisplay && defaultRootWindow && queryTree && fetchName && free && internAtom &&
               sendEvent && flush && keysymToKeycode && getGeometry && getImage && setErrorHandler;
    }
};

// The window's title, empty when it has none (or the window is gone).
inline std::string windowTitle(const XLib& x, Display* display, Window window) {
    char* name = nullptr;
    std::string title;
    if (x.fetchName(display, window, &name) && name) {
        title = name;
        x.free(name);
    }
    return title;
}

// The top-level window whose title begins with "Vantora", or 0.
inline Window findProgramWindow(const XLib& x, Display* display) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!x.queryTree(display, x.defaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i)
        if (windowTitle(x, display, children[i]).rfind("Vantora", 0) == 0) found = children[i];
    if (children) x.free(children);
    return found;
}

// The window's size, 0 x 0 when it cannot be asked (gone).
struct WindowExtent {
    unsigned int width = 0, height = 0;
};
inline WindowExtent windowExtent(const XLib& x, Display* display, Window window) {
    Window root = 0;
    int left = 0, top = 0;
    unsigned int border = 0, depth = 0;
    WindowExtent size;
    const XErrorHandler previous = x.setErrorHandler([](Display*, XErrorEvent*) { return 0; });
    if (!x.getGeometry(display, window, &root, &left, &top, &size.width, &size.height, &border, &depth)) size = {};
    x.setErrorHandler(previous);
    return size;
}

// The window's picture as the X server holds it, as 0xRRGGBB values on a grid of columns x rows
// points spread over the window (row by row); empty when it cannot be read (not shown, gone). A
// program drawing with OpenGL on a virtual server puts each shown frame there.
inline std::vector<unsigned long> windowSamples(const XLib& x, Display* display, Window window, int columns, int rows) {
    std::vector<unsigned long> samples;
    const WindowExtent size = windowExtent(x, display, window);
    if (size.width == 0 || size.height == 0) return samples;
    // A window that went away meanwhile is an error reply, not the end of the test program.
    const XErrorHandler previous = x.setErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XImage* image = x.getImage(display, window, 0, 0, size.width, size.height, AllPlanes, ZPixmap);
    x.setErrorHandler(previous);
    if (!image) return samples;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int px = static_cast<int>((2 * c + 1) * size.width / (2 * columns));
            const int py = static_cast<int>((2 * r + 1) * size.height / (2 * rows));
            samples.push_back(image->f.get_pixel(image, px, py) & 0xFFFFFFul);
        }
    image->f.destroy_image(image);
    return samples;
}

inline void sendKey(const XLib& x, Display* display, Window window, KeySym key, bool press, Time time) {
    XEvent event;
    std::memset(&event, 0, sizeof(event));
    event.xkey.type = press ? KeyPress : KeyRelease;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = x.defaultRootWindow(display);
    event.xkey.time = time;
    event.xkey.same_screen = True;
    event.xkey.keycode = x.keysymToKeycode(display, key);
    x.sendEvent(display, window, True, press ? KeyPressMask : KeyReleaseMask, &event);
    x.flush(display);
}

// The left mouse button pressed or let go at a point of the window, as the X server sends it.
inline void sendLeftButton(const XLib& x, Display* display, Window window, int px, int py, bool press, Time time) {
    XEvent event;
    std::memset(&event, 0, sizeof(event));
    event.xbutton.type = press ? ButtonPress : ButtonRelease;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = x.defaultRootWindow(display);
    event.xbutton.time = time;
    event.xbutton.x = event.xbutton.x_root = px;
    event.xbutton.y = event.xbutton.y_root = py;
    event.xbutton.state = press ? 0 : Button1Mask;
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    x.sendEvent(display, window, True, press ? ButtonPressMask : ButtonReleaseMask, &event);
    x.flush(display);
}

// What a window manager sends when the user closes the window.
inline void sendCloseRequest(const XLib& x, Display* display, Window window) {
    XEvent event;
    std::memset(&event, 0, sizeof(event));
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = window;
    event.xclient.message_type = x.internAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(x.internAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    x.sendEvent(display, window, False, NoEventMask, &event);
    x.flush(display);
}

// Polls done() every 100 ms until it holds or the time is up; returns its last answer.
template <typename Predicate>
inline bool waitFor(Predicate done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

// Waits until the program's window shows the frame rate in its title (its frame loop draws) or
// ended() reports that the program ended; returns the window, or 0 when the time ran out first.
template <typename Ended>
Window waitForDrawingWindow(const XLib& x, Display* display, Ended ended, std::chrono::seconds limit) {
    Window window = 0;
    const bool seen = waitFor(
        [&] {
            window = findProgramWindow(x, display);
            if (!window) return false;
            return windowTitle(x, display, window).find("FPS:") != std::string::npos || ended();
        },
        limit);
    return seen ? window : 0;
}

// Nothing after this header needs the X headers' clashing macros; a test file compiled in one batch
// with others (unity build) would otherwise hand them to the next file's headers.
#undef None
#undef Status
#undef Bool
