/*
 * Settles what must be known before the cockpit window opens: the application folder, the window
 * size and the creation parameters. The folder comes from argument 0 and leads to both the
 * configuration file and the running lock. The size comes from the command line, where it can be
 * cut to the screen, or from the desktop, for which the X connection serves as a second source.
 * That connection also reads the OpenGL renderer's name, which decides whether multisampling stays
 * in the parameters. Such adjustments have to happen before a device is created from them.
 */
#include "core/ProgramEntry.h"

#include <IVideoModeList.h>
#include <IrrlichtDevice.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <irrlicht.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "common/flightMath.h"

// Joins the two texts without asking the file system, so links and ".." stay as they are. A
// program path without a separator, as when the shell found the program through PATH, yields the
// working directory.
std::string appHomePathFrom(const std::string& workingDirectory, const char* programPath) {
    std::string cwd = workingDirectory;
    if (!cwd.empty() && cwd.size() <= 2046 && cwd.back() != '/') cwd += '/';
    const std::string path = programPath ? programPath : "";
    const size_t p = path.find_last_of("/\\");
    if (p == std::string::npos) return cwd;
    if (path[0] == '/') return path.substr(0, p + 1);
    if (path.size() >= 2 && path[0] == '.' && (path[1] == '/' || path[1] == '\\')) {
        if (p < 2) return cwd;
        // Drops the leading "./" and keeps the last separator. For "./bin/app" p is 5, so four
        // characters from index 2 give "bin/"; with the working directory "/home/u/" the result is
        // "/home/u/bin/".
        return cwd + path.substr(2, p - 1);
    }
    return cwd + path.substr(0, p + 1);
}

bool keepLargeBlocksOutOfTheHeap() {
    // Setting the limit fixes it, and also the limit above which the heap's free top goes back
    // to the system, at its default of 128 KiB: the blocks a frame takes and frees would then move
    // the heap's end back and forth, thousands of times a second. That one is set to what the
    // allocator's own rule would have raised it to by then.
    return mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes) == 1 && mallopt(M_TRIM_THRESHOLD, kHeapTrimBytes) == 1;
}

void handBackFreeHeapPages() {
    // The argument 0 asks for no spare room to be kept at the top of the heap.
    malloc_trim(0);
}

std::string getAppHomePathFromArgV0(const char* programPath) {
    char buffer[2048];
    std::string cwd;
    if (getcwd(buffer, sizeof(buffer))) cwd = buffer;
    // Without a readable working directory a relative program path is taken as it stands.
    return appHomePathFrom(cwd, programPath);
}

std::string usageText(const char* programName) {
    const std::string name = programName ? programName : "cockpit";
    return "Usage: " + name + " without parameters or " + name +
           " <resolution width> <resolution height> [<fullscreen 0|1 (optional)>]\n";
}

namespace {

// strtol's reading: leading digits count, anything else gives 0. Values outside int give 0.
int readArgument(const char* text) {
    // "800px" reads as 800 and "wide" as 0, which parseCommandLine then reports as a bad size.
    return static_cast<int>(readInteger(text, INT_MIN, INT_MAX, OutOfRange::Zero));
}

}  // namespace

// Decides by the argument count first: none leaves the size to the configuration, two or three are
// read as numbers, and any other count gives the usage text. Nothing is printed here; the caller
// acts on the form and the message.
CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine result;
    const char* program = argc > 0 && argv && argv[0] ? argv[0] : "cockpit";
    const int arguments = argc - 1;
    if (arguments <= 0) {
        result.form = CommandLine::Form::FromConfig;
        return result;
    }
    if (arguments != 2 && arguments != 3) {
        result.form = CommandLine::Form::Usage;
        result.message = usageText(program);
        return result;
    }
    result.width = readArgument(argv[1]);
    result.height = readArgument(argv[2]);
    // The count is tested first because with two arguments argv[3] is the terminating null. Any
    // non-zero number means full screen, while a word such as "yes" reads as 0.
    result.fullscreen = arguments == 3 && readArgument(argv[3]) != 0;
    if (result.width <= 0 || result.height <= 0) {
        result.form = CommandLine::Form::BadSize;
        result.message = "The window size must be two positive whole numbers, got \"" + std::string(argv[1]) +
                         "\" x \"" + std::string(argv[2]) + "\".\n" + usageText(program);
        return result;
    }
    result.form = CommandLine::Form::FromArguments;
    return result;
}

DesktopConfig readDesktopConfig(const std::string& appHome) {
    const IniFile ini(appHome + "desktopConfig.ini");
    DesktopConfig config;
    // The comparisons follow the defaults: full screen and desktop OpenGL need their exact word,
    // whereas mipmaps stay on for anything but "no".
    config.fullscreen = ini.get("", "fullscreen") == "yes";
    config.mipmaps = ini.get("", "mipmaps") != "no";
    config.desktopOpenGL = ini.get("", "driver") == "gl";
    return config;
}

PixelSize windowSizeForDesktop(PixelSize desktop, bool fullscreen) {
    if (fullscreen) return desktop;
    // Multiplying before dividing keeps the precision of the integer arithmetic: a width of 1366
    // gives 1229, while dividing first would give 1224.
    const irr::core::rect<irr::s32> area(0, 0, static_cast<irr::s32>(9 * desktop.width / 10),
                                         static_cast<irr::s32>(9 * desktop.height / 10));
    const irr::core::rect<irr::s32> window = makeXic(area, 16.0f / 9.0f);
    PixelSize size;
    size.width = static_cast<std::uint32_t>(window.getWidth());
    size.height = static_cast<std::uint32_t>(window.getHeight());
    return size;
}

namespace {

// The X library is loaded with the engine; the program asks for its functions by name rather
// than linking it a second time.
template <typename Function>
Function xFunction(const char* name) {
    // The result is null when no loaded library has the name, so callers test it before calling.
    // The function type is taken on trust from the caller and must match the C declaration.
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

DisplayConnection::DisplayConnection(std::chrono::milliseconds patience) {
    using OpenDisplay = void* (*)(const char*);
    const auto open = xFunction<OpenDisplay>("XOpenDisplay");
    const char* name = std::getenv("DISPLAY");
    if (!open || !name || !*name) return;
    // The deadline is set before the first attempt, so time spent inside that attempt counts as
    // well. The first attempt is made even with a patience of zero. A steady clock keeps the wait
    // unaffected by changes to the system time.
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    // A null name makes Xlib use DISPLAY itself; the variable is read above to see whether waiting
    // makes sense and to name the display in the message.
    display = open(nullptr);
    if (!display) std::printf("The X display %s does not accept a connection yet; trying again.\n", name);
    while (!display && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        display = open(nullptr);
    }
}

DisplayConnection::~DisplayConnection() {
    using CloseDisplay = int (*)(void*);
    if (display) {
        if (const auto close = xFunction<CloseDisplay>("XCloseDisplay")) close(display);
    }
}

PixelSize DisplayConnection::screenSize() const {
    using DefaultScreen = int (*)(void*);
    using DisplayDimension = int (*)(void*, int);
    const auto screenOf = xFunction<DefaultScreen>("XDefaultScreen");
    const auto widthOf = xFunction<DisplayDimension>("XDisplayWidth");
    const auto heightOf = xFunction<DisplayDimension>("XDisplayHeight");
    PixelSize size;
    if (!display || !screenOf || !widthOf || !heightOf) return size;
    const int screen = screenOf(display);
    const int w = widthOf(display, screen);
    const int h = heightOf(display, screen);
    if (w > 0 && h > 0) {
        size.width = static_cast<std::uint32_t>(w);
        size.height = static_cast<std::uint32_t>(h);
    }
    return size;
}

// Builds the smallest set-up in which glGetString can answer: a configuration, a 1 x 1 pbuffer and
// a context made current on it. Every failure on the way ends in an empty string, and what was
// created until then is released. On success the calling thread is left without a current context,
// so call this before the thread has one it needs.
std::string DisplayConnection::openGLRenderer() const {
    // GLX 1.3 by name, as the X functions above; GLX's own types stand as void* and ints.
    using QueryExtension = int (*)(void*, int*, int*);
    using DefaultScreen = int (*)(void*);
    using ChooseFBConfig = void** (*)(void*, int, const int*, int*);
    using CreatePbuffer = unsigned long (*)(void*, void*, const int*);
    using DestroyPbuffer = void (*)(void*, unsigned long);
    using CreateNewContext = void* (*)(void*, void*, int, void*, int);
    using DestroyContext = void (*)(void*, void*);
    using MakeContextCurrent = int (*)(void*, unsigned long, unsigned long, void*);
    using Free = int (*)(void*);
    using GetString = const unsigned char* (*)(unsigned);
    constexpr int glxDrawableType = 0x8010, glxPbufferBit = 0x4, glxRenderType = 0x8011, glxRgbaBit = 0x1;
    constexpr int glxPbufferWidth = 0x8041, glxPbufferHeight = 0x8040, glxRgbaType = 0x8014;
    constexpr unsigned glRenderer = 0x1F01;

    const auto queryExtension = xFunction<QueryExtension>("glXQueryExtension");
    const auto screenOf = xFunction<DefaultScreen>("XDefaultScreen");
    const auto chooseConfig = xFunction<ChooseFBConfig>("glXChooseFBConfig");
    const auto createPbuffer = xFunction<CreatePbuffer>("glXCreatePbuffer");
    const auto destroyPbuffer = xFunction<DestroyPbuffer>("glXDestroyPbuffer");
    const auto createContext = xFunction<CreateNewContext>("glXCreateNewContext");
    const auto destroyContext = xFunction<DestroyContext>("glXDestroyContext");
    const auto makeCurrent = xFunction<MakeContextCurrent>("glXMakeContextCurrent");
    const auto xFree = xFunction<Free>("XFree");
    const auto getString = xFunction<GetString>("glGetString");
    if (!display || !queryExtension || !screenOf || !chooseConfig || !createPbuffer || !destroyPbuffer ||
        !createContext || !destroyContext || !makeCurrent || !xFree || !getString)
        return std::string();
    int errorBase = 0, eventBase = 0;
    // The other GLX calls need the extension on the server, so it is asked for first.
    if (!queryExtension(display, &errorBase, &eventBase)) return std::string();

    // Attribute lists are name and value pairs ended by 0.
    const int configAttributes[] = {glxDrawableType, glxPbufferBit, glxRenderType, glxRgbaBit, 0};
    int count = 0;
    void** configs = chooseConfig(display, screenOf(display), configAttributes, &count);
    if (!configs) return std::string();
    std::string renderer;
    if (count > 0) {
        const int pbufferAttributes[] = {glxPbufferWidth, 1, glxPbufferHeight, 1, 0};
        const unsigned long pbuffer = createPbuffer(display, configs[0], pbufferAttributes);
        void* context = pbuffer ? createContext(display, configs[0], glxRgbaType, nullptr, 1) : nullptr;
        if (context && makeCurrent(display, pbuffer, pbuffer, context)) {
            // The text belongs to the OpenGL implementation, so it is copied while the context is
            // still current.
            if (const unsigned char* text = getString(glRenderer)) renderer = reinterpret_cast<const char*>(text);
            // The context is released before it is destroyed; GLX puts off the destruction of a
            // current one.
            makeCurrent(display, 0, 0, nullptr);
        }
        if (context) destroyContext(display, context);
        if (pbuffer) destroyPbuffer(display, pbuffer);
    }
    // The array came from Xlib and has to go back through XFree, also when it holds no entries.
    xFree(configs);
    return renderer;
}

bool isSoftwareRasteriser(const std::string& renderer) {
    std::string lower = renderer;
    // The cast to unsigned char is required: tolower is undefined for negative values, which bytes
    // above 127 become where char is signed.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The names are searched inside the text because a renderer string carries more than the name,
    // such as a version in brackets. An empty string matches none and so counts as hardware.
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

std::string fitMultisamplingToRenderer(irr::SIrrlichtCreationParameters& params, const std::string& renderer) {
    if (params.AntiAlias == 0 || !isSoftwareRasteriser(renderer)) return std::string();
    params.AntiAlias = 0;
    return "The OpenGL renderer \"" + renderer + "\" draws in software; the window opens without multisampling.\n";
}

PixelSize queryDesktopSize(const DisplayConnection& display) {
    PixelSize size;
    irr::SIrrlichtCreationParameters params;
    // The null driver renders nothing; this device exists just to reach the video mode list.
    params.DriverType = irr::video::EDT_NULL;
    params.WindowSize = irr::core::dimension2d<irr::u32>(640, 480);
    params.Bits = 32;
    params.Fullscreen = false;
    params.Stencilbuffer = true;
    params.Vsync = false;
    params.EventReceiver = nullptr;
    if (irr::IrrlichtDevice* probe = irr::createDeviceEx(params)) {
        if (irr::video::IVideoModeList* modes = probe->getVideoModeList()) {
            const irr::core::dimension2d<irr::u32> desktop = modes->getDesktopResolution();
            size.width = desktop.Width;
            size.height = desktop.Height;
        }
        // The mode list belongs to the probe, so the size is copied out before this drop.
        probe->drop();
    }
    // Both sides must be known: a result with one side 0 is discarded and the next source is
    // asked.
    if (size.width > 0 && size.height > 0) return size;
    size = display.screenSize();
    if (size.width > 0 && size.height > 0) return size;
    size.width = 1280;
    size.height = 720;
    return size;
}

// Each side is cut on its own, so the proportions can change: 2000 x 700 on a 1920 x 1080 screen
// becomes 1920 x 700 with cut set.
FittedWindow fitWindowToScreen(PixelSize wanted, PixelSize screen) {
    FittedWindow fitted;
    fitted.size = wanted;
    if (screen.width == 0 || screen.height == 0) return fitted;
    if (wanted.width > screen.width) fitted.size.width = screen.width;
    if (wanted.height > screen.height) fitted.size.height = screen.height;
    fitted.cut = fitted.size.width != wanted.width || fitted.size.height != wanted.height;
    return fitted;
}

std::string windowCutNotice(PixelSize wanted, PixelSize screen, PixelSize opened) {
    auto text = [](PixelSize s) { return std::to_string(s.width) + "x" + std::to_string(s.height); };
    return "The window size " + text(wanted) + " is larger than the screen (" + text(screen) + "); opening " +
           text(opened) + " instead.\n";
}

ApplicationFolderLock::ApplicationFolderLock(const std::string& appHome) {
    const std::string data = appHome + "data";
    ::mkdir(data.c_str(), 0770);  // made on the first start anyway; an existing one stays
    lockPath = data + "/running.lock";
    // O_CLOEXEC keeps the descriptor out of programs started from this one; an inherited copy
    // would hold the lock on after this program has ended.
    fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
    if (fd < 0) return;
    // LOCK_NB makes the call return at once instead of waiting for the other program. The lock is
    // what counts, not the file: a lock file left over from an earlier run does not block a start.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lockState = State::Held;
        return;
    }
    // errno is read before close, which may change it.
    lockState = errno == EWOULDBLOCK ? State::HeldByAnother : State::Unavailable;
    ::close(fd);
    // Marks the descriptor as gone, so the destructor does not close a number that may since
    // belong to another file.
    fd = -1;
}

ApplicationFolderLock::~ApplicationFolderLock() {
    if (fd >= 0) ::close(fd);  // closing lets go of the lock
}

irr::SIrrlichtCreationParameters cockpitDeviceParameters(PixelSize size, bool fullscreen) {
    irr::SIrrlichtCreationParameters params;
    params.DeviceType = irr::EIDT_BEST;
    params.DriverType = irr::video::EDT_OPENGL;
    params.WindowSize = irr::core::dimension2d<irr::u32>(size.width, size.height);
    params.Bits = 32;
    params.ZBufferBits = 24;
    params.Fullscreen = fullscreen;
    params.Stencilbuffer = false;
    params.Vsync = false;
    // This is a request for the best case; fitMultisamplingToRenderer sets it to 0 for a software
    // renderer.
    params.AntiAlias = 16;
    params.HandleSRGB = false;
    params.WithAlphaChannel = false;
    params.Doublebuffer = true;
    params.IgnoreInput = false;
    params.Stereobuffer = false;
    params.HighPrecisionFPU = false;
    params.EventReceiver = nullptr;  // the Context installs its EventReceiver
    params.WindowId = nullptr;
    params.LoggingLevel = irr::ELL_DEBUG;
    params.DisplayAdapter = 0;
    params.DriverMultithreaded = false;
    params.UsePerformanceTimer = true;
    return params;
}
