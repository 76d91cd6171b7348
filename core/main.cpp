// Program entry of the moving-map application. For now it opens the window and runs an empty
// frame loop until the window is closed; the application context grows around it.
#include <IrrlichtDevice.h>
#include <IVideoDriver.h>
#include <IVideoModeList.h>
#include <irrlicht.h>

#include <csignal>
#include <cstdio>

#include "timing.h"

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    irr::core::dimension2du size(1280, 720);
    {
        irr::IrrlichtDevice* probe = irr::createDevice(irr::video::EDT_NULL);
        if (probe) {
            const irr::core::dimension2du desktop = probe->getVideoModeList()->getDesktopResolution();
            if (desktop.Width > 0 && desktop.Height > 0) size = desktop * 9 / 10;
            probe->drop();
        }
    }
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_OPENGL, size, 32, false, false, true);
    if (!device) {
        std::fprintf(stderr, "Could not open the OpenGL window.\n");
        return 1;
    }
    device->setWindowCaption(L"Vantora");
    while (device->run()) {
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        driver->beginScene(true, true, irr::video::SColor(255, 24, 28, 34));
        driver->endScene();
        delay(36);
    }
    device->closeDevice();
    device->run();
    device->drop();
    return 0;
}
