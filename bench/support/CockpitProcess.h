#pragma once
// The program made inside a benchmark process the way app/main.cpp makes it: a scratch
// application folder seeded like scripts/run does (the demo replay), a 1280 x 720 OpenGL window
// with the multisampling the program chooses for the renderer, and the whole Context. Without a
// DISPLAY the null device is used: its frames cost no drawing, so they show the program's own
// work, and where() says so.
#include <irrlicht.h>

#include <cstdlib>
#include <string>

#include "CockpitFolder.h"
#include "ConsoleToFile.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "app/AppContext.h"
#include "core/ProgramEntry.h"
#include "tools/seed/DemoReplaySeed.h"

class CockpitProcess {
public:
    // The page the program starts on: the demo's own, or the page of the six flight gauges.
    enum StartPage { DEMO_START, INSTRUMENT_PAGE };

    explicit CockpitProcess(StartPage start = DEMO_START) {
        keepLargeBlocksOutOfTheHeap();
        seedCockpitFolder(folder, "", testpaths::sourceDir());
        const std::string base = folder.path() + "/";
        folder.write("data/data.ini", "Backgrounds = " + base + "\nData = " + base + "\nLogs = " + base +
                                          "\nTerrain = " + base + "\nVendor = Vantora\n\n");
        const ConsoleToFile quiet(folder / "output.txt");
        if (!seedDemoReplay(folder.path())) return;
        if (start == INSTRUMENT_PAGE && !seeding::startOnInstrumentPage(base)) return;
        withDisplay = std::getenv("DISPLAY") != nullptr;
        irr::SIrrlichtCreationParameters params = cockpitDeviceParameters({1280, 720}, false);
        if (!withDisplay) params.DriverType = irr::video::EDT_NULL;
        if (withDisplay) {
            renderer = display.openGLRenderer();
            fitMultisamplingToRenderer(params, renderer);
        }
        antiAlias = params.AntiAlias;
        device = irr::createDeviceEx(params);
        if (!device) return;
        context = new AppContext(device, (folder / "cockpit").c_str(), true);
    }
    ~CockpitProcess() {
        const ConsoleToFile quiet(folder / "output.txt");
        delete context;
        if (!device) return;
        device->closeDevice();
        device->run();
        device->drop();
    }
    CockpitProcess(const CockpitProcess&) = delete;
    CockpitProcess& operator=(const CockpitProcess&) = delete;

    bool started() const { return context != nullptr; }
    // Return pressed and released, as the pilot answers the replay's notice ("A logfile is in
    // use."); the next frames take it.
    void pressReturn() const {
        for (bool down : {true, false}) {
            irr::SEvent key{};
            key.EventType = irr::EET_KEY_INPUT_EVENT;
            key.KeyInput.Key = irr::KEY_RETURN;
            key.KeyInput.Char = L'\r';
            key.KeyInput.PressedDown = down;
            device->postEventFromUser(key);
        }
    }
    // "<renderer> 1280x720" or the null device.
    std::string where() const {
        if (!withDisplay) return "null device (DISPLAY unset)";
        return (renderer.empty() ? std::string("OpenGL") : renderer) + " 1280x720";
    }

    TempDir folder;
    DisplayConnection display;
    std::string renderer;
    int antiAlias = 0;
    bool withDisplay = false;
    irr::IrrlichtDevice* device = nullptr;
    Context* context = nullptr;
};
