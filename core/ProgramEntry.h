#pragma once
// The start-up decisions of the program entry, kept apart from main() so they can be checked
// without opening a window: application folder, command line, "desktopConfig.ini" and the
// window size derived from the desktop.
#include <SIrrCreationParameters.h>

#include <cstdint>
#include <string>

// The folder of the program (always ending in "/"), from argument 0 and the working directory.
std::string getAppHomePathFromArgV0(const char* programPath);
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

// The desktop resolution as the engine reports it; where it reads 0 x 0 (virtual X servers),
// the size of the X display's default screen, and 1280 x 720 when that is unknown too.
PixelSize queryDesktopSize();

// The engine creation settings of the program's window (desktop OpenGL, 32-bit colour, 16x
// anti-aliasing, no vertical sync); the benchmarks open the same window.
irr::SIrrlichtCreationParameters cockpitDeviceParameters(PixelSize size, bool fullscreen);
