#pragma once
// The default run (the demo seed: the replay of the demo recording over the demo chart) started
// in a scratch application folder on a device of the test's, and the panels tests look at.
#include <irrlicht.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "CockpitFolder.h"
#include "ConsoleToFile.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "WaitLimits.h"
#include "app/AppContext.h"
#include "map2d/Map2D.h"
#include "map2d/labels/ConcurrentRectangleGradientDescent.h"
#include "panels/PanelManager.h"
#include "sensors/SensorManager.h"
#include "tools/seed/DemoReplaySeed.h"
#include "tools/seed/SensorSetupSeed.h"

// Starts the program on the map page as the default run does, or on the flight instruments with
// instrumentPage; null when the folder could not be seeded. With seededPreferences the folder
// starts without preferences, so the demo seed chooses them as in the default run. With
// recordingDeleted the seeded recording is deleted before the start, as a pilot may delete it.
// The start's console output goes to output.txt in the folder.
inline std::unique_ptr<AppContext> startDemoRun(irr::IrrlichtDevice* device, const TempDir& app,
                                                bool instrumentPage = false, bool seededPreferences = false,
                                                bool recordingDeleted = false) {
    seedCockpitFolder(app, "", testpaths::sourceDir());
    writeUserDataLocations(app);
    if (seededPreferences) std::remove((app / "data/preferences.ini").c_str());
    const ConsoleToFile quiet(app / "output.txt");
    if (!seedDemoReplay(app.path())) return nullptr;
    if (instrumentPage && !seeding::startOnInstrumentPage(app.path() + "/")) return nullptr;
    if (recordingDeleted &&
        std::remove((app / (std::string(".Vantora/Logs/") + seeding::kDemoRecordingName)).c_str()) != 0)
        return nullptr;
    return std::make_unique<AppContext>(device, (app / "cockpit").c_str(), true);
}

// The 2D map on the page shown, or null.
inline Map2D* mapOnCurrentPage(PanelManager* panels) {
    Map2D* map = nullptr;
    for (IPanel* panel : panels->getPanels())
        if (panels->getPanelPage(panel) == panels->getCurrentPage())
            if (auto* m = dynamic_cast<Map2D*>(panel)) map = m;
    return map;
}

// The map's pass is drawn and its labels are placed: nothing of it changes until the view does.
inline bool mapDrawnAndLabelled(const Map2D& map) {
    return !map.restartPending && map.passComplete && !map.labelResultPending && !map.labelsDirty &&
           !map.labelOptimizer->isRunning();
}

// The sensors updated until the replay's position is current after an update (at most the
// start's wait limit); whether it is. The records the replay read when it was opened count as
// current until its first update, which on a loaded machine, after a start longer than the 5 s a
// record stays current, finds them too old: asked before any update, the position seemed current
// while the map's first frames found none.
inline bool untilReplayPositionIsCurrent(SensorManager* sensors) {
    const auto until = std::chrono::steady_clock::now() + waitlimits::kStart;
    sensors->Update();
    while (!sensors->hasCurrentData(ISensorData::POSITION) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sensors->Update();
    }
    return sensors->hasCurrentData(ISensorData::POSITION);
}
