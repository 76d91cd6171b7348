#pragma once
// The start-up decisions of the program entry, kept apart from main() so they can be checked
// without opening a window: application folder, command line, "desktopConfig.ini" and the
// window size derived from the desktop.
#include <SIrrCreationParameters.h>

#include <chrono>
#include <cstdint>
#include <string>

// The folder of the program (always ending in "/"), from argument 0 and the working directory.
std::string getAppHomePathFromArgV0(const char* programPath);

// Blocks of kLargeBlockBytes and more (images, textures, render targets, terrain meshes) are
// taken from the system and handed back to it when freed. The allocator's default raises that
// limit to the largest block freed so far, up to 32 MiB: once the first render target of 16 MiB
// had gone, such blocks came from the heap, where the images and textures made anew at page
// changes (a map's terrain image when its page shows again) left holes that the heap grew past,
// in steps, over a long flight. Called first thing by main; false when the allocator refused.
constexpr int kLargeBlockBytes = 1 << 20;
constexpr int kHeapTrimBytes = 32 << 20;
bool keepLargeBlocksOutOfTheHeap();
// Hands the free pages inside the heap back to the system (they stay the program's address
// space, and are taken again as they are needed).
void handBackFreeHeapPages();
// The same with the working directory given (as getcwd returns it, with or without "/").
std::string appHomePathFrom(const std::string& workingDirectory, const char* programPath);

struct CommandLine {
    enum class Form {
        FromConfig,     // no arguments: "desktopConfig.ini" and the desktop size decide
        FromArguments,  // width, height [, fullscreen flag]
        Usage,          // wrong argument count: print usageText() and stop
        BadSize         // a width or height that is not a positive number: print message and stop
    };
    Form form = Form::FromConfig;
    int width = 0;
    int height = 0;
    bool fullscreen = false;
    std::string message;  // for Usage and BadSize: the text to print
};

CommandLine parseCommandLine(int argc, const char* const* argv);
std::string usageText(const char* programName);

struct DesktopConfig {
    bool fullscreen = false;
    bool mipmaps = true;
    bool desktopOpenGL = false;  // "driver" = "gl"; anything else asks for OpenGL ES 2
};

// Reads "desktopConfig.ini" in the application folder; a missing file gives the defaults.
DesktopConfig readDesktopConfig(const std::string& appHome);

struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Full screen: the desktop itself. Window: the largest 16:9 rectangle centred in 90 % of it.
PixelSize windowSizeForDesktop(PixelSize desktop, bool fullscreen);

// One connection to the X server, opened before anything else of the program talks to it and held
// until the program ends. An X server resets itself whenever its last client leaves and refuses
// connections meanwhile: a program that is the server's only client (a kiosk cockpit, a virtual
// server) must never leave it clientless between its short look-ups (the desktop size) and the
// window, or the window cannot be opened. Later questions about the screen go through it too.
class DisplayConnection {
public:
    // Opens the display DISPLAY names; while the server refuses (it may still be resetting after
    // its previous client), tries again every 100 ms for up to patience. Without DISPLAY there is
    // nothing to wait for: no connection, at once.
    explicit DisplayConnection(std::chrono::milliseconds patience = std::chrono::seconds(5));
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    bool isOpen() const { return display != nullptr; }
    // The size of the default screen; 0 x 0 without a connection.
    PixelSize screenSize() const;
    // The X library's Display, for further questions about the screen; null without a connection.
    void* handle() const { return display; }
    // The renderer string of the display's OpenGL (GL_RENDERER), read through a throw-away 1 x 1
    // off-screen context on this connection, so the program learns it before its window exists
    // without a connection of its own. Empty when there is no connection or no such context.
    std::string openGLRenderer() const;

private:
    void* display = nullptr;
};

// The desktop resolution as the engine reports it; where it reads 0 x 0 (virtual X servers),
// the size of the connection's screen, and 1280 x 720 when that is unknown too.
PixelSize queryDesktopSize(const DisplayConnection& display);

// A window size asked for on the command line, each side cut to the screen's where it is larger
// (the X server refuses such a window outright). A screen of 0 x 0 (unknown) cuts nothing.
struct FittedWindow {
    PixelSize size;
    bool cut = false;
};
FittedWindow fitWindowToScreen(PixelSize wanted, PixelSize screen);
// The one line that says so.
std::string windowCutNotice(PixelSize wanted, PixelSize screen, PixelSize opened);

// One program at a time per application folder: both would write the same settings and log. The
// lock is the file "data/running.lock" below the folder, locked for the life of this object (and
// so of the program); the system lets go of it when the program ends in any way.
class ApplicationFolderLock {
public:
    enum class State {
        Held,           // this program has the folder
        HeldByAnother,  // another program has it
        Unavailable     // the lock file cannot be made or locked (read-only folder): not checked
    };
    explicit ApplicationFolderLock(const std::string& appHome);
    ~ApplicationFolderLock();
    ApplicationFolderLock(const ApplicationFolderLock&) = delete;
    ApplicationFolderLock& operator=(const ApplicationFolderLock&) = delete;

    State state() const { return lockState; }
    const std::string& path() const { return lockPath; }

private:
    int fd = -1;
    State lockState = State::Unavailable;
    std::string lockPath;
};

// Whether the renderer string names one of Mesa's software rasterisers (llvmpipe, softpipe, swrast).
bool isSoftwareRasteriser(const std::string& renderer);
// A software rasteriser pays for every sample of a multisampled window on the CPU, and the 2D
// shaders already smooth strokes and text: there the window opens without multisampling. Returns
// the one line that says so, or an empty text where the parameters stay as they are.
std::string fitMultisamplingToRenderer(irr::SIrrlichtCreationParameters& params, const std::string& renderer);

// The engine creation settings of the program's window (desktop OpenGL, 32-bit colour, 16x
// anti-aliasing, no vertical sync); the benchmarks open the same window.
irr::SIrrlichtCreationParameters cockpitDeviceParameters(PixelSize size, bool fullscreen);
