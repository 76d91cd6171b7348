#pragma once
// Plain X client calls on the program's window, as a window manager or xdotool would make them:
// find it by its title, read the title, send keys and the close request.
//
// Include this header last: the X headers define short macro names (None, Bool, Status) that
// clash with other headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <cstring>
#include <string>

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
        return openDisplay && closeDisplay && defaultRootWindow && queryTree && fetchName && free && internAtom &&
               sendEvent && flush && keysymToKeycode;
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
