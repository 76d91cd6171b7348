// Program entry of the moving-map application: decides the window from the command line or
// "desktopConfig.ini", opens the engine device, builds the Context and runs the frame loop on
// this (the GUI) thread until the window is closed or the program asks to exit.
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <ILogger.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <irrlicht.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/AppContext.h"
#include "app/FrameLoop.h"
#include "core/ProgramEntry.h"
#include "net/URLRetriever.h"
#include "online/UpdateManager.h"
#include "common/timing.h"

namespace {

void drawCleaningUpFrame(irr::video::IVideoDriver* driver, irr::gui::IGUIEnvironment* gui) {
    driver->beginScene(true, true, irr::video::SColor(0xFF000000));
    irr::gui::IGUIFont* font = gui->getSkin() ? gui->getSkin()->getFont() : nullptr;
    if (font)
        font->draw(L"Cleaning up, please wait...", driver->getViewPort(), irr::video::SColor(0xFFFFFFFF), true, true,
                   nullptr);
    driver->endScene();
}

}  // namespace

int main(int argc, char** argv) {
    keepLargeBlocksOutOfTheHeap();
    const char* programPath = argc > 0 && argv[0] ? argv[0] : "";
    const std::string appHome = getAppHomePathFromArgV0(programPath);

    const CommandLine commandLine = parseCommandLine(argc, argv);
    if (commandLine.form == CommandLine::Form::Usage || commandLine.form == CommandLine::Form::BadSize) {
        std::fputs(commandLine.message.c_str(), stdout);
        return 2;
    }

    // Two programs on one folder would write the same settings and log.
    const ApplicationFolderLock folderLock(appHome);
    if (folderLock.state() == ApplicationFolderLock::State::HeldByAnother) {
        std::printf("Vantora is already running from %s; this start ends.\n", appHome.c_str());
        return 1;
    }
    if (folderLock.state() == ApplicationFolderLock::State::Unavailable)
        std::printf("Could not lock %s; a second start from this folder would not be noticed.\n",
                    folderLock.path().c_str());

    // Held until the end: the program is often the X server's only client (see DisplayConnection).
    const DisplayConnection display;

    bool fullscreen = false;
    bool mipmaps = true;
    bool openGLES2Asked = true;
    PixelSize windowSize;
    if (commandLine.form == CommandLine::Form::FromConfig) {
        const DesktopConfig config = readDesktopConfig(appHome);
        fullscreen = config.fullscreen;
        mipmaps = config.mipmaps;
        openGLES2Asked = !config.desktopOpenGL;
        windowSize = windowSizeForDesktop(queryDesktopSize(display), fullscreen);
    } else {
        const PixelSize wanted{static_cast<std::uint32_t>(commandLine.width),
                               static_cast<std::uint32_t>(commandLine.height)};
        const FittedWindow fitted = fitWindowToScreen(wanted, display.screenSize());
        if (fitted.cut) std::fputs(windowCutNotice(wanted, display.screenSize(), fitted.size).c_str(), stdout);
        windowSize = fitted.size;
        fullscreen = commandLine.fullscreen;
    }
    // This engine build has no OpenGL ES 2 driver; the shaders of the desktop variant serve.
    if (openGLES2Asked) std::printf("OpenGL ES 2 was asked for; this build opens desktop OpenGL instead.\n");

    irr::SIrrlichtCreationParameters params = cockpitDeviceParameters(windowSize, fullscreen);
    // Asked on the held connection: a connection of its own would leave the server clientless
    // again when it closed.
    const std::string multisamplingNotice = fitMultisamplingToRenderer(params, display.openGLRenderer());
    if (!multisamplingNotice.empty()) std::fputs(multisamplingNotice.c_str(), stdout);
    irr::IrrlichtDevice* device = irr::createDeviceEx(params);
    if (!device) {
        std::printf("Could not open a %ux%u OpenGL %s.\n", windowSize.width, windowSize.height,
                    fullscreen ? "screen" : "window");
        return 1;
    }
    device->setResizable(!fullscreen);

    // Writes to closed sockets must fail with an error instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    initURLLibraryGlobally();
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, mipmaps);
    const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
    driver->setViewPort(
        irr::core::rect<irr::s32>(0, 0, static_cast<irr::s32>(screen.Width), static_cast<irr::s32>(screen.Height)));
    irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    // The desktop engine has no gyroscope, device-motion or accelerometer events to switch off.
    device->setWindowCaption(L"Vantora");
    device->getLogger()->setLogLevel(irr::ELL_DEBUG);
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    Context* context = new AppContext(device, programPath, true);
    context->updateManager->checkInstalled();
    context->updateManager->continueUpgrades(true);

    int lastFrameRate = -1;
    while (device->run() && !context->shallExit()) {
        runFrame(context, lastFrameRate);

        const int frameRate = driver->getFPS();
        if (frameRate != lastFrameRate) {
            const std::wstring caption =
                L"Vantora [" + std::wstring(driver->getName()) + L"] FPS:" + std::to_wstring(frameRate);
            device->setWindowCaption(caption.c_str());
            lastFrameRate = frameRate;
        }
    }

    drawCleaningUpFrame(driver, gui);
    device->run();
    delete context;
    device->run();
    while (driver->getTextureCount() > 0) driver->removeTexture(driver->getTextureByIndex(0));
    device->run();
    device->run();
    device->closeDevice();
    while (device->run()) delay(1);
    device->drop();
    cleanupURLLibraryGlobally();
    return 0;
}
