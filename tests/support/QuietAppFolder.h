#pragma once
// An application folder in which a Context on the null device starts without any dialog: the
// program's media, the first-start flag, the four user-data locations inside the folder,
// automatic sensor selection, remembered preferences and a current configuration (by default
// one without sensors, so no preset chooser). Tests add their own files afterwards. NullDeviceApp starts the Context on
// a null device in such a folder.
#include <IrrlichtDevice.h>
#include <irrlicht.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/AppContext.h"
#include "core/EventReceiver.h"
#include "common/timing.h"
#include "core/SystemManager.h"
#include "sensors/FlightStateIMU.h"
#include "sensors/FlightStateIMUFactory.h"
#include "tools/seed/PreferencesSeed.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "tools/seed/PreferencesSeed.h"

inline const char* const quietConfig = "SensorCount = 0\nmajor = 3\nminor = 3\nseededMarker = 1\n";

inline void seedQuietAppFolder(const TempDir& dir, bool withMedia = true, const std::string& config = quietConfig) {
    if (withMedia) std::filesystem::create_directory_symlink(testpaths::sourceDir() + "/media", dir / "media");
    dir.write(firstStartFlagFile(), "");
    const std::string base = dir.path() + "/";
    dir.write("data/data.ini", "Backgrounds = " + base + "\nData = " + base + "\nLogs = " + base +
                                   "\nTerrain = " + base + "\nVendor = Vantora\n");
    dir.write("data/builtInConfig.ini", "autoSensors = 1\n");
    dir.write("data/config.ini", config);
    seeding::storeUnattendedPreferences(base);
}

// A null device of the given size (engine logging off).
inline irr::IrrlichtDevice* createQuietNullDevice(unsigned width, unsigned height) {
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_NULL;
    params.WindowSize = irr::core::dimension2du(width, height);
    params.LoggingLevel = irr::ELL_NONE;
    return irr::createDeviceEx(params);
}

// The presets probe the device's own sensors at every start. The probe waits on the program's
// clock for a short-lived fusion thread; under a test's manual clock, whose sleeps return at once,
// it gives up and puts an error box over the screen. Probed once on the real clock, the cached
// answer serves every later start.
inline void probeInternalSensorsOnTheRealClock() {
    static bool probed = false;
    if (probed) return;
    probed = true;
    IClock& installed = currentClock();
    setClock(nullptr);
    FlightStateIMUFactory factory(nullptr);
    bool gyro = false, acc = false, mag = false, gps = false;
    checkInternalSensorAvailability(nullptr, &factory, gyro, acc, mag, gps);
    setClock(&installed);
}

// The device and the Context started on it; the Context goes first.
struct NullDeviceApp {
    NullDeviceApp() = default;
    NullDeviceApp(const NullDeviceApp&) = delete;
    NullDeviceApp& operator=(const NullDeviceApp&) = delete;
    ~NullDeviceApp() { stop(); }

    // The program "cockpit" of the folder; what start-up left queued is dropped unless asked not to.
    Context& start(const TempDir& dir, bool loadEverything = true, bool dropQueued = true) {
        probeInternalSensorsOnTheRealClock();
        context = std::make_unique<AppContext>(device, (dir.path() + "/cockpit").c_str(), loadEverything,
                                               batteryRoot.empty() ? nullptr : batteryRoot.c_str());
        if (dropQueued && context->eventReceiver) context->eventReceiver->getEventQueue().clear();
        return *context;
    }
    void stop() {
        context.reset();
        if (device) device->drop();
        device = nullptr;
    }

    irr::IrrlichtDevice* device = nullptr;
    // The battery's sysfs folder the program reads; empty: the system's.
    std::string batteryRoot;
    std::unique_ptr<Context> context;
};
