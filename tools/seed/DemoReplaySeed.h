#pragma once
// The default run: an application folder after its first start whose sensor setup replays the
// bundled demo recording (data/demo/demo_flight.dat, a synthetic flight) through the replay
// sensor, so a first start shows the demo flight without any hardware and without asking
// anything, and whose new user data hold the demo chart (DemoChartSeed.h) when they hold no
// chart data yet. The replay loops (the sensor manager's playback starts playing, looped). The start
// page is the landscape page of the default layout whose moving map fills the screen, and the
// maps of the layout draw what the demo chart holds that the built-in layout leaves off: the
// coastlines, and the airways with their fixes of the low altitude network.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/IniFile.h"
#include "tools/seed/DemoChartSeed.h"
#include "tools/seed/DemoTerrainSeed.h"
#include "tools/seed/SensorSetupSeed.h"

namespace seeding {

// The name the recording gets in the recordings folder.
constexpr const char* kDemoRecordingName = "demo_flight.dat";
// The committed recording, relative to the application folder (the build copies data/ there).
constexpr const char* kDemoRecordingSource = "data/demo/demo_flight.dat";

// The Page of the first landscape section of the layout whose FactoryName is factoryName and
// whose panel covers the whole screen, or -1.
inline int firstFullScreenLandscapePageOf(const IniFile& config, const std::string& factoryName) {
    const int count = std::atoi(config.get("", "PanelCount", "0").c_str());
    for (int n = 0; n < count; ++n) {
        const std::string section = "P" + std::to_string(n);
        if (config.get(section, "FactoryName") != factoryName) continue;
        if (std::atoi(config.get(section, "Portrait", "0").c_str()) != 0) continue;
        if (std::atof(config.get(section, "ViewPortSX", "1").c_str()) != 0.0 ||
            std::atof(config.get(section, "ViewPortSY", "1").c_str()) != 0.0 ||
            std::atof(config.get(section, "ViewPortTX", "0").c_str()) != 1.0 ||
            std::atof(config.get(section, "ViewPortTY", "0").c_str()) != 1.0)
            continue;
        return std::atoi(config.get(section, "Page", "0").c_str());
    }
    return -1;
}

// The demo run starts on the full-screen map, and every map of the layout draws the coastlines
// and the low airways with their fixes. False when the settings could not be written.
inline bool startOnMapPage(const std::string& base) {
    const std::string path = base + "data/config.ini";
    IniFile config(path);
    const int count = std::atoi(config.get("", "PanelCount", "0").c_str());
    for (int n = 0; n < count; ++n) {
        const std::string section = "P" + std::to_string(n);
        if (config.get(section, "FactoryName") != "2D-Map") continue;
        for (const char* layer : {"coastlines", "airways", "lowIFR"}) config.set(section, layer, "1");
    }
    if (!config.save(path)) return false;
    const std::string builtIn = base + "data/builtInConfig.ini";
    IniFile device(builtIn);
    const int page = firstFullScreenLandscapePageOf(config, "2D-Map");
    if (page >= 0) device.set("", "startPage", std::to_string(page));
    return device.save(builtIn);
}

}  // namespace seeding

// A folder whose first start already happened keeps its settings. recording is the demo
// recording to replay (empty: the one below the folder). False, with a line on standard error,
// when the recording cannot be copied or the settings cannot be written.
inline bool seedDemoReplay(const std::string& appFolder, std::string recording = "") {
    namespace fs = std::filesystem;
    const std::string base = seeding::withSlash(appFolder);
    // The demo keeps its panels' own settings (the demo chart's layers among them) rather
    // than a usage profile's.
    if (seeding::firstStartDone(base)) return seeding::storeUnattendedPreferences(base, "0");
    if (recording.empty()) recording = base + seeding::kDemoRecordingSource;
    // Checked before the first start: once that has happened, a later seeding keeps the folder.
    std::error_code ec;
    if (!fs::is_regular_file(recording, ec)) {
        std::fprintf(stderr, "The demo recording %s is missing\n", recording.c_str());
        return false;
    }
    std::string chartData, terrain;
    const std::string logs = seeding::runFirstStart(base, &chartData, &terrain);
    if (!seeding::installDemoChart(base + seeding::kDemoChartSource, chartData)) return false;
    if (!seeding::installDemoTerrain(base + seeding::kDemoTerrainSource, terrain)) return false;
    // A copy: the replay sensor writes into a recording it opens (it indexes one that has no
    // index), and the pilot may delete or replace it like any other recording.
    fs::create_directories(logs, ec);
    fs::copy_file(recording, logs + seeding::kDemoRecordingName, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "Could not copy the demo recording %s into %s: %s\n", recording.c_str(), logs.c_str(),
                     ec.message().c_str());
        return false;
    }
    // The replay is not the aircraft's situation: its data carry the warning level WRONG.
    if (!seeding::storeTwoSensorSetup(
            base, {{"FactoryIndex", "1"}, {"fileName", seeding::kDemoRecordingName}, {"level", "WRONG"}}))
        return false;
    return seeding::startOnMapPage(base) && seeding::storeUnattendedPreferences(base, "0");
}
