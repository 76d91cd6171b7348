#include "core/ProgramEntry.h"

#include <IVideoModeList.h>
#include <IrrlichtDevice.h>
#include <dlfcn.h>
#include <irrlicht.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "common/flightMath.h"

std::string appHomePathFrom(const std::string& workingDirectory, const char* programPath) {
    std::string cwd = workingDirectory;
    if (!cwd.empty() && cwd.size() <= 2046 && cwd.back() != '/') cwd += '/';
    const std::string path = programPath ? programPath : "";
    const size_t p = path.find_last_of("/\\");
    if (p == std::string::npos) return cwd;
    if (path[0] == '/') return path.substr(0, p + 1);
    if (path.size() >= 2 && path[0] == '.' && (path[1] == '/' || path[1] == '\\')) {
        if (p < 2) return cwd;
        return cwd + path.substr(2, p - 1);
    }
    return cwd + path.substr(0, p + 1);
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
    return static_cast<int>(readInteger(text, INT_MIN, INT_MAX, OutOfRange::Zero));
}

}  // namespace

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
    config.fullscreen = ini.get("", "fullscreen") == "yes";
    config.mipmaps = ini.get("", "mipmaps") != "no";
    config.desktopOpenGL = ini.get("", "driver") == "gl";
    return config;
}

PixelSize windowSizeForDesktop(PixelSize desktop, bool fullscreen) {
    if (fullscreen) return desktop;
    const irr::core::rect<irr::s32> area(0, 0, static_cast<irr::s32>(9 * desktop.width / 10),
                                         static_cast<irr::s32>(9 * desktop.height / 10));
    const irr::core::rect<irr::s32> window = makeXic(area, 16.0f / 9.0f);
    PixelSize size;
    size.width = static_cast<std::uint32_t>(window.getWidth());
    size.height = static_cast<std::uint32_t>(window.getHeight());
    return size;
}

namespace {

// The X display's screen size, asked through the X library the engine already loaded (the
// program does not link it itself). 0 x 0 when there is no display.
PixelSize xDisplaySize() {
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    using DefaultScreen = int (*)(void*);
    using DisplayDimension = int (*)(void*, int);
    auto open = reinterpret_cast<OpenDisplay>(dlsym(RTLD_DEFAULT, "XOpenDisplay"));
    auto close = reinterpret_cast<CloseDisplay>(dlsym(RTLD_DEFAULT, "XCloseDisplay"));
    auto screenOf = reinterpret_cast<DefaultScreen>(dlsym(RTLD_DEFAULT, "XDefaultScreen"));
    auto widthOf = reinterpret_cast<DisplayDimension>(dlsym(RTLD_DEFAULT, "XDisplayWidth"));
    auto heightOf = reinterpret_cast<DisplayDimension>(dlsym(RTLD_DEFAULT, "XDisplayHeight"));
    PixelSize size;
    if (!open || !close || !screenOf || !widthOf || !heightOf) return size;
    void* display = open(nullptr);
    if (!display) return size;
    const int screen = screenOf(display);
    const int w = widthOf(display, screen);
    const int h = heightOf(display, screen);
    close(display);
    if (w > 0 && h > 0) {
        size.width = static_cast<std::uint32_t>(w);
        size.height = static_cast<std::uint32_t>(h);
    }
    return size;
}

}  // namespace

PixelSize queryDesktopSize() {
    PixelSize size;
    irr::SIrrlichtCreationParameters params;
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
        probe->drop();
    }
    if (size.width > 0 && size.height > 0) return size;
    size = xDisplaySize();
    if (size.width > 0 && size.height > 0) return size;
    size.width = 1280;
    size.height = 720;
    return size;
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
