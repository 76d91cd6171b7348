// End to end on a real X display: the built program opens its window, draws frames, writes a
// screenshot of the drawn frame when it gets the Insert key and ends with status 0 when the
// window manager asks it to close. Keys and the close request are sent with plain X client
// calls, as a window manager or xdotool would send them.
#include <IImage.h>
#include <IVideoDriver.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <irrlicht.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"

// Last: the X headers define short macro names (None, Bool, Status) that clash with the others.
#include <X11/Xlib.h>
#include <X11/keysym.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The X library is loaded by the engine; the test asks for its functions by name rather than
// linking it itself.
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

// The top-level window whose title begins with "Vantora", or 0.
Window findProgramWindow(const XLib& x, Display* display) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!x.queryTree(display, x.defaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (x.fetchName(display, children[i], &name) && name) {
            if (std::strncmp(name, "Vantora", 7) == 0) found = children[i];
            x.free(name);
        }
    }
    if (children) x.free(children);
    return found;
}

void sendKey(const XLib& x, Display* display, Window window, KeySym key, bool press, Time time) {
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

void sendCloseRequest(const XLib& x, Display* display, Window window) {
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

std::string builtProgram() {
    // The test program lives in <build>/tests/, the program in <build>/.
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    const fs::path program = self.parent_path().parent_path() / "cockpit";
    return fs::exists(program) ? program.string() : "";
}

template <typename Predicate>
bool waitFor(Predicate done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

std::vector<fs::path> screenshots(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".png") found.push_back(entry.path());
    return found;
}

// Runs the program from its own application folder (a temporary copy of the run-time layout).
class ProgramRun {
public:
    ~ProgramRun() {
        if (pid > 0 && !ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    bool start(const std::string& appFolder, const std::vector<std::string>& arguments, bool withDisplay = true) {
        std::vector<char*> argv;
        std::vector<std::string> words{appFolder + "/cockpit"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, appFolder.c_str());
        const std::string log = appFolder + "/output.txt";
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // The run's home is its own folder. Leak checking is off in the child: the X server's
        // software OpenGL driver loses two small blocks whenever a multisampled window is made,
        // and it is unloaded before the check, so the leak cannot be suppressed by name. The
        // program's own code is leak-checked by the in-process tests.
        std::vector<std::string> variables;
        std::string asanOptions = "detect_leaks=0";
        for (char** e = environ; *e; ++e) {
            const std::string variable = *e;
            if (variable.rfind("HOME=", 0) == 0) continue;
            if (!withDisplay && variable.rfind("DISPLAY=", 0) == 0) continue;
            if (variable.rfind("ASAN_OPTIONS=", 0) == 0) {
                asanOptions = variable.substr(13) + ":detect_leaks=0";
                continue;
            }
            variables.push_back(variable);
        }
        variables.push_back("HOME=" + appFolder);
        variables.push_back("ASAN_OPTIONS=" + asanOptions);
        std::vector<char*> envp;
        for (std::string& v : variables) envp.push_back(v.data());
        envp.push_back(nullptr);
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0;
    }
    // The exit status, or -1 while it runs.
    int poll() {
        if (ended) return status;
        int raw = 0;
        if (waitpid(pid, &raw, WNOHANG) != pid) return -1;
        ended = true;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return status;
    }

private:
    pid_t pid = -1;
    bool ended = false;
    int status = -1;
};

bool isSkinBackground(irr::video::SColor c) {
    const irr::u32 colour = c.color | 0xFF000000u;
    return colour == 0xFF40465Bu || colour == 0xFFD5D6DDu || colour == 0xFF434343u;
}

// The program in a fresh application folder of its own: the binary, media/ (read only) and a
// copy of the committed data/.
void prepareAppFolder(const TempDir& app, const std::string& program) {
    const std::string source = VANTORA_SOURCE_DIR;
    fs::create_symlink(program, app / "cockpit");
    fs::create_directory_symlink(source + "/media", app / "media");
    fs::copy(source + "/data", app / "data", fs::copy_options::recursive);
}

int runToEnd(ProgramRun& run) {
    waitFor([&] { return run.poll() >= 0; }, std::chrono::seconds(60));
    return run.poll();
}

}  // namespace

TEST(CockpitRun, WrongArgumentsOrNoDisplayEndWithAMessageAndAFailure) {
    const std::string program = builtProgram();
    if (program.empty()) GTEST_SKIP() << "the cockpit program is not built next to the test folder";
    TempDir app;
    prepareAppFolder(app, program);
    const std::string usage = "Usage: " + app.path() + "/cockpit without parameters or ";
    struct Case {
        std::vector<std::string> arguments;
        const char* expected;
    };
    const Case cases[] = {{{"1024"}, usage.c_str()},
                          {{"1024", "600", "1", "2"}, usage.c_str()},
                          {{"0", "600"}, "The window size must be two positive whole numbers"},
                          {{"wide", "tall"}, "The window size must be two positive whole numbers"}};
    for (const Case& c : cases) {
        ProgramRun run;
        ASSERT_TRUE(run.start(app.path(), c.arguments));
        EXPECT_NE(runToEnd(run), 0) << c.arguments[0];
        const std::string output = TempDir::read(app / "output.txt");
        EXPECT_NE(output.find(c.expected), std::string::npos) << output;
    }
    // Nothing was created on the way out.
    EXPECT_FALSE(fs::exists(app / "data/3.3_data_created"));
    EXPECT_FALSE(fs::exists(app / "Screenshots"));

    ProgramRun headless;
    ASSERT_TRUE(headless.start(app.path(), {"800", "600"}, false));
    EXPECT_EQ(runToEnd(headless), 1);
    EXPECT_NE(TempDir::read(app / "output.txt").find("Could not open a 800x600 OpenGL window."), std::string::npos)
        << TempDir::read(app / "output.txt");
}

TEST(CockpitRun, WindowFramesScreenshotAndCleanExit) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run the suite under xvfb-run)";
    const std::string program = builtProgram();
    if (program.empty()) GTEST_SKIP() << "the cockpit program is not built next to the test folder";
    XLib x;
    ASSERT_TRUE(x.load()) << "X library functions not found";

    // User-data locations point into the program's folder too, so the run writes nothing
    // outside it and needs no location dialog.
    TempDir app;
    prepareAppFolder(app, program);
    app.write("data/data.ini", "Backgrounds = " + app.path() + "/\nData = " + app.path() + "/\nLogs = " + app.path() +
                                   "/\nTerrain = " + app.path() + "/\nVendor = Vantora\n\n");

    ProgramRun run;
    ASSERT_TRUE(run.start(app.path(), {"1280", "720"}));
    std::unique_ptr<Display, int (*)(Display*)> connection(x.openDisplay(nullptr), x.closeDisplay);
    Display* display = connection.get();
    ASSERT_NE(display, nullptr);

    Window window = 0;
    // The caption shows the frame rate once the frame loop has drawn frames.
    const bool framesDrawn = waitFor(
        [&] {
            window = findProgramWindow(x, display);
            if (!window) return false;
            char* name = nullptr;
            bool inLoop = false;
            if (x.fetchName(display, window, &name) && name) {
                inLoop = std::strstr(name, "FPS:") != nullptr;
                x.free(name);
            }
            return inLoop || run.poll() >= 0;
        },
        std::chrono::seconds(90));
    ASSERT_TRUE(framesDrawn && window) << TempDir::read(app / "output.txt");
    ASSERT_EQ(run.poll(), -1) << "ended early:\n" << TempDir::read(app / "output.txt");

    sendKey(x, display, window, XK_Insert, true, 1000);
    sendKey(x, display, window, XK_Insert, false, 1100);
    const fs::path folder = app / "Screenshots";
    ASSERT_TRUE(waitFor([&] { return !screenshots(folder).empty(); }, std::chrono::seconds(30)))
        << TempDir::read(app / "output.txt");

    sendCloseRequest(x, display, window);
    ASSERT_TRUE(waitFor([&] { return run.poll() >= 0; }, std::chrono::seconds(60)))
        << TempDir::read(app / "output.txt");
    EXPECT_EQ(run.poll(), 0) << TempDir::read(app / "output.txt");
    connection.reset();

    const std::vector<fs::path> shots = screenshots(folder);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].filename(), "1.png");

    // The picture is the drawn frame, not a black read of the front buffer: its size is the
    // window's and the places the panels leave free show the skin's background colour.
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    irr::video::IImage* image = device->getVideoDriver()->createImageFromFile(shots[0].c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getDimension(), irr::core::dimension2d<irr::u32>(1280, 720));
    const irr::core::vector2d<irr::u32> probes[] = {{640, 360}, {5, 715}, {1275, 715}, {1275, 5}};
    int background = 0;
    for (const auto& p : probes) background += isSkinBackground(image->getPixel(p.X, p.Y)) ? 1 : 0;
    EXPECT_GT(background, 0) << "no probe shows the background; centre pixel " << std::hex
                             << image->getPixel(640, 360).color;
    image->drop();
    device->drop();
}
