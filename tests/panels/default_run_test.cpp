// The default run: the bundled demo recording (a synthetic flight written through the program's
// own recorder) and, end to end on a virtual X display, the program started the way scripts/run
// starts it, replaying that recording; the instruments are checked on their own page.
#include <IImage.h>
#include <IVideoDriver.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/gen/demo/DemoFlight.h"
#include "tools/seed/DemoReplaySeed.h"
#include "CockpitFolder.h"
#include "common/IniFile.h"
#include "core/StandardConfig.h"
#include "InstrumentProbe.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "SkipOrFailInCi.h"
#include "WaitLimits.h"
#include "XCockpitSession.h"  // last: see XWindowClient.h

namespace fs = std::filesystem;
using namespace demoflight;

namespace {

const std::string kCommittedRecording = testpaths::sourceDir() + "/data/demo/demo_flight.dat";

uint32_t u32At(const std::string& bytes, std::size_t offset) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// The records of a recording read straight from its bytes, by type, with their times relative
// to the first record.
struct Decoded {
    int32_t version = -1;
    uint32_t indexOffset = 0;
    uint32_t indexCount = 0;
    std::size_t recordCount = 0;
    uint32_t firstTime = 0;
    std::map<int, std::vector<std::pair<uint32_t, std::string>>> byType;
};

Decoded decode(const std::string& bytes) {
    Decoded d;
    if (bytes.size() < logfile::kFixedHeaderSize) return d;
    d.version = static_cast<int32_t>(u32At(bytes, 0));
    d.indexOffset = u32At(bytes, 4);
    const uint32_t typeCount = u32At(bytes, 8);
    std::size_t at = logfile::kFixedHeaderSize + 4u * typeCount;
    const std::size_t end = d.indexOffset ? d.indexOffset : bytes.size();
    if (d.indexOffset && d.indexOffset + 4u <= bytes.size()) d.indexCount = u32At(bytes, d.indexOffset);
    while (at + logfile::kRecordHeaderSize <= end) {
        const uint32_t time = u32At(bytes, at);
        const int type = static_cast<int>(u32At(bytes, at + 4));
        const uint32_t length = u32At(bytes, at + 8);
        if (at + logfile::kRecordHeaderSize + length > end) break;
        if (d.recordCount == 0) d.firstTime = time;
        d.byType[type].emplace_back(time - d.firstTime, bytes.substr(at + logfile::kRecordHeaderSize, length));
        ++d.recordCount;
        at += logfile::kRecordHeaderSize + length;
    }
    return d;
}

template <typename Record>
Record as(const std::string& payload) {
    Record r;
    r.deserialize(payload.data(), static_cast<int>(payload.size()));
    return r;
}

struct Angles {
    double pitch, roll, heading;
};

// What the attitude indicator and the other instruments read from an attitude record.
Angles anglesOf(const Attitude_Data& a) {
    const auto f = a.orientation.getForwardVector();
    const auto u = a.orientation.getUpVector();
    const irr::core::vector3df forward(static_cast<float>(f.X), static_cast<float>(f.Y), static_cast<float>(f.Z));
    const irr::core::vector3df up(static_cast<float>(u.X), static_cast<float>(u.Y), static_cast<float>(u.Z));
    return {CalcIndicatedPitch(forward, up), CalcIndicatedRoll(forward, up), CalcHeading(forward, up)};
}

double angleDifference(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    return d;
}

// Metres between two positions (degrees), flat earth: enough for a few kilometres.
double metresBetween(double lat1, double lon1, double lat2, double lon2) {
    const double north = (lat2 - lat1) * kPi / 180.0 * 6371000.0;
    const double east = (lon2 - lon1) * kPi / 180.0 * 6371000.0 * std::cos(lat1 * kPi / 180.0);
    return std::hypot(north, east);
}

}  // namespace

// --- The recording ------------------------------------------------------------------------------

TEST(DemoRecording, CommittedRecordingIsWhatTheGeneratorWrites) {
    TempDir dir;
    const std::string fresh = dir / "demo.dat";
    ASSERT_TRUE(writeDemoRecording(fresh));
    const std::string committed = TempDir::read(kCommittedRecording);
    ASSERT_FALSE(committed.empty()) << kCommittedRecording;
    EXPECT_LT(committed.size(), 2u * 1024u * 1024u);
    // Byte for byte: a change to the flight without a new recording (or the reverse) shows here.
    EXPECT_TRUE(TempDir::read(fresh) == committed)
        << "regenerate: demo_flight_gen data/demo/demo_flight.dat (see tools/gen/demo/README.md)";
}

TEST(DemoRecording, AttitudeMatricesReadBackAsTheirAngles) {
    struct Case {
        double heading, pitch, roll;
    };
    const Case cases[] = {{0, 0, 0}, {90, 10, 0}, {0, 0, 30}, {270, -5, -45}, {135, 20, 60}, {359, 3, -15}};
    for (const Case& c : cases) {
        Attitude_Data record(attitudeMatrix(c.heading, c.pitch, c.roll));
        const Angles a = anglesOf(record);
        EXPECT_NEAR(a.pitch, c.pitch, 1e-3) << c.heading << " " << c.pitch << " " << c.roll;
        EXPECT_NEAR(a.roll, c.roll, 1e-3) << c.heading << " " << c.pitch << " " << c.roll;
        EXPECT_NEAR(angleDifference(a.heading, c.heading), 0.0, 1e-3) << c.heading << " " << c.pitch << " " << c.roll;
    }
}

// The recorded values fit together as those of one coordinated aircraft in still air, and the
// end of the loop meets its start.
TEST(DemoRecording, FlightIsCoherentAndItsLoopCloses) {
    const Decoded d = decode(TempDir::read(kCommittedRecording));
    ASSERT_EQ(d.version, 1);
    // Indexed already, so the replay sensor never needs to write into it.
    ASSERT_GT(d.indexOffset, 0u);
    EXPECT_EQ(d.indexCount, d.recordCount);
    const auto& attitude = d.byType.at(ISensorData::ATTITUDE);
    ASSERT_EQ(attitude.size(), 6000u);
    EXPECT_EQ(attitude.back().first, 599900u);

    // Per recording time: the 5 Hz air data and rates beside the attitude of the same time.
    std::map<uint32_t, double> altitude, pressure, verticalSpeed, airspeed, heading, turnRate, load;
    for (const auto& [t, p] : d.byType.at(ISensorData::ALTITUDE)) altitude[t] = as<Altitude_Data>(p).altitude;
    for (const auto& [t, p] : d.byType.at(ISensorData::OUTSIDE_PRESSURE)) pressure[t] = as<Pressure_Data>(p).pressure;
    for (const auto& [t, p] : d.byType.at(ISensorData::VERTICAL_SPEED))
        verticalSpeed[t] = as<VerticalSpeed_Data>(p).verticalSpeed;
    for (const auto& [t, p] : d.byType.at(ISensorData::AIR_SPEED)) airspeed[t] = as<AirSpeed_Data>(p).airSpeed;
    for (const auto& [t, p] : d.byType.at(ISensorData::HEADING)) heading[t] = as<Heading_Data>(p).heading;
    for (const auto& [t, p] : d.byType.at(ISensorData::TURN_RATE)) turnRate[t] = as<TurnRate_Data>(p).turnRate;
    for (const auto& [t, p] : d.byType.at(ISensorData::ACCELERATION)) load[t] = -as<Acceleration_Data>(p).y / kGravity;
    ASSERT_EQ(altitude.size(), 3000u);

    double minRoll = 0, maxRoll = 0, maxLoad = 0;
    for (const auto& [t, p] : attitude) {
        const Angles a = anglesOf(as<Attitude_Data>(p));
        minRoll = std::min(minRoll, a.roll);
        maxRoll = std::max(maxRoll, a.roll);
        if (!altitude.count(t)) continue;
        SCOPED_TRACE("t = " + std::to_string(t) + " ms");
        // The bank of a coordinated turn at the recorded rate and true airspeed, give or take
        // the turbulence (under 1 degree).
        const double alt = altitude[t];
        const double tas = FlightModel::trueAirspeed(airspeed[t], alt) * kMetresPerSecondPerKnot;
        const double bank = std::atan(tas * turnRate[t] * kPi / 180.0 / kGravity) * 180.0 / kPi;
        ASSERT_NEAR(a.roll, bank, 1.0);
        ASSERT_NEAR(angleDifference(a.heading, heading[t]), 0.0, 0.01);
        // The load of that bank.
        ASSERT_NEAR(load[t], 1.0 / std::cos(bank * kPi / 180.0), 0.05);
        maxLoad = std::max(maxLoad, load[t]);
        // Pressure and altitude under the one sea-level pressure of the flight.
        ASSERT_NEAR(calcAltitudeFromPressure(pressure[t], kSeaLevelPressure), alt, 0.5);
        // The vertical speed is the altitude's rate of change (200 ms on either side).
        if (altitude.count(t - 200) && altitude.count(t + 200)) {
            ASSERT_NEAR(verticalSpeed[t], (altitude[t + 200] - altitude[t - 200]) / 0.4, 0.1);
        }
    }
    // Both turn directions, a steep turn and a climb and descent of over a thousand feet.
    EXPECT_LT(minRoll, -12.0);
    EXPECT_GT(maxRoll, 25.0);
    EXPECT_GT(maxLoad, 1.1);
    const auto [low, high] = std::minmax_element(altitude.begin(), altitude.end(),
                                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_GT((high->second - low->second) / kMetresPerFoot, 1800.0);

    // The fix and the position agree, and successive positions lie a ground speed apart.
    const auto& fixes = d.byType.at(ISensorData::GPS);
    const auto& positions = d.byType.at(ISensorData::POSITION);
    ASSERT_EQ(fixes.size(), positions.size());
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        const GPS_Data fix = as<GPS_Data>(fixes[i].second);
        const Position_Data position = as<Position_Data>(positions[i].second);
        ASSERT_EQ(fix.fixType, 3);
        ASSERT_TRUE(fix.positionAvail && fix.timeAvail && fix.altitudeAvail);
        ASSERT_EQ(fix.latitude, position.latitude);
        ASSERT_EQ(fix.longitude, position.longitude);
        if (i == 0) continue;
        const GPS_Data before = as<GPS_Data>(fixes[i - 1].second);
        const double metres = metresBetween(before.latitude, before.longitude, fix.latitude, fix.longitude);
        // A turn shortens the chord of one second's arc a little.
        ASSERT_NEAR(metres, (before.groundSpeed + fix.groundSpeed) / 2 * kMetresPerSecondPerKnot, 1.0) << i;
    }

    // Across the loop's seam the values move as little as in any other 100 ms.
    const Angles first = anglesOf(as<Attitude_Data>(attitude.front().second));
    const Angles last = anglesOf(as<Attitude_Data>(attitude.back().second));
    EXPECT_NEAR(angleDifference(first.heading, last.heading), 0.0, 0.5);
    EXPECT_NEAR(first.roll, last.roll, 1.0);
    EXPECT_NEAR(first.pitch, last.pitch, 0.5);
    EXPECT_NEAR(altitude.begin()->second, altitude.rbegin()->second, 1.0);
    const GPS_Data a = as<GPS_Data>(fixes.front().second), b = as<GPS_Data>(fixes.back().second);
    // The last fix is one second before the seam.
    EXPECT_LT(metresBetween(a.latitude, a.longitude, b.latitude, b.longitude), 250.0);
}

// --- The seeding of the default run -------------------------------------------------------------

TEST(DemoSeed, FirstStartReplaysTheRecordingOnTheMapPageAndLaterRunsKeepTheirSettings) {
    TempDir app;
    seedCockpitFolder(app, "", testpaths::sourceDir());
    writeUserDataLocations(app);
    // Without the recording nothing happens, so a later seeding can still do its work.
    EXPECT_FALSE(seedDemoReplay(app.path(), app / "nowhere.dat"));
    EXPECT_FALSE(fs::exists(app / firstStartFlagFile()));

    ASSERT_TRUE(seedDemoReplay(app.path()));
    EXPECT_TRUE(fs::exists(app / firstStartFlagFile()));
    EXPECT_TRUE(TempDir::read(app / ".Vantora/Logs/demo_flight.dat") == TempDir::read(kCommittedRecording));
    // The new user data hold the demo chart as the program's own vendor's chart.
    EXPECT_EQ(IniFile(app / ".Vantora/ChartData/demo.sci").get("", "Vendor"), "Vantora");
    EXPECT_TRUE(fs::exists(app / ".Vantora/ChartData/demo/Elements.dat"));
    // And the demo terrain: the root tile and the Brocken's leaf among them.
    EXPECT_TRUE(fs::exists(app / ".Vantora/Terrain/0.terr"));
    EXPECT_EQ(TempDir::read(app / ".Vantora/Terrain/27757.terr"),
              TempDir::read(testpaths::sourceDir() + "/data/demo/terrain/27757.terr"));
    IniFile config(app / "data/config.ini");
    EXPECT_EQ(config.get("", "SensorCount"), "2");
    EXPECT_EQ(config.get("S1", "FactoryIndex"), "1");  // the replay sensor
    EXPECT_EQ(config.get("S1", "fileName"), "demo_flight.dat");
    EXPECT_EQ(config.get("S1", "level"), "WRONG");
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) EXPECT_EQ(config.get("", "D" + std::to_string(t)), "1") << t;
    // The start page is the landscape page whose map fills the screen; the other settings of the
    // built-in device stay. Every map of the layout draws the coastlines and the low airways
    // with their fixes (the demo chart's layers the built-in layout leaves off).
    const IniFile device(app / "data/builtInConfig.ini");
    const int page = seeding::firstFullScreenLandscapePageOf(config, "2D-Map");
    EXPECT_EQ(page, 3);
    EXPECT_EQ(device.get("", "startPage"), std::to_string(page));
    IniFile standard;
    standard.setFromString(standardConfigINI);
    const int panels = std::atoi(config.get("", "PanelCount").c_str());
    int maps = 0;
    for (int n = 0; n < panels; ++n) {
        const std::string section = "P" + std::to_string(n);
        if (config.get(section, "FactoryName") != "2D-Map") continue;
        ++maps;
        IniSectionMap keys = config.getSection(section);
        IniSectionMap built = standard.getSection(section);
        for (const char* layer : {"coastlines", "airways", "lowIFR"}) {
            EXPECT_EQ(standard.get(section, layer), "0") << section << " " << layer;
            EXPECT_EQ(config.get(section, layer), "1") << section << " " << layer;
            keys.erase(layer);
            built.erase(layer);
        }
        // The seed changes no other key of the map sections.
        EXPECT_EQ(keys, built) << section;
    }
    EXPECT_GT(maps, 10);
    EXPECT_EQ(device.get("", "autoSensors"),
              IniFile(testpaths::sourceDir() + "/data/builtInConfig.ini").get("", "autoSensors"));

    config.set("S1", "fileName", "mine.dat");
    ASSERT_TRUE(config.save(app / "data/config.ini"));
    EXPECT_TRUE(seedDemoReplay(app.path()));
    EXPECT_EQ(IniFile(app / "data/config.ini").get("S1", "fileName"), "mine.dat");
}

// --- The default run ---------------------------------------------------------------------------

namespace {

using probe::builtSeedTool;
using probe::Columns;
using probe::landscapeColumnsOf;
using probe::Rgb;
using probe::rgbAt;

// The flight instruments of the start page, by their stored kind names.
const char* const kInstrumentKinds[] = {"Ground/AirSpeedIndicator", "AttitudeIndicator", "Altimeter",
                                        "TurnCoordinator",          "Compass",           "VerticalSpeedIndicator"};

// An application folder seeded the way scripts/run seeds it (the demo replay), with its user
// data inside it, starting on the instrument page instead of the map.
void seedDemoFolder(const TempDir& app, const std::string& program, const std::string& seedTool) {
    seedCockpitFolder(app, program, testpaths::sourceDir());
    const std::string base = app.path() + "/";
    writeUserDataLocations(app);
    ProgramRun seed;
    ASSERT_TRUE(seed.startProgram(seedTool, app.path(), {"--demo", app.path()}, false));
    ASSERT_TRUE(waitFor([&] { return seed.poll() >= 0; }, waitlimits::kStart));
    ASSERT_EQ(seed.poll(), 0) << TempDir::read(app / "output.txt");
    ASSERT_TRUE(seeding::startOnInstrumentPage(base));
}

// The recorded roll over the first `seconds` of the recording.
std::pair<double, double> recordedRollRange(double seconds) {
    const Decoded d = decode(TempDir::read(kCommittedRecording));
    double low = 1e9, high = -1e9;
    for (const auto& [t, p] : d.byType.at(ISensorData::ATTITUDE)) {
        if (t > seconds * 1000.0) break;
        const double roll = anglesOf(as<Attitude_Data>(p)).roll;
        low = std::min(low, roll);
        high = std::max(high, roll);
    }
    return {low, high};
}

}  // namespace

// scripts/run's start: the seeding tool with --demo on a folder whose user data lie inside it,
// then the program. Its first frames show the replayed flight on the instrument page: the
// attitude indicator's horizon tilts as the recorded roll says, and the altimeter's pointers turn
// while the recording climbs. Then the pilot's keys drive the menu and show the 3D view (one
// start serves all).
TEST(DefaultRun, ReplayMovesTheInstrumentsAndKeysDriveTheMenu) {
    const std::string program = builtCockpitProgram();
    const std::string seedTool = builtSeedTool();
    if (program.empty() || seedTool.empty()) SKIP_OR_FAIL_IN_CI() << "cockpit or seed_sensor_setup not built";
    if (!std::getenv("DISPLAY")) SKIP_OR_FAIL_IN_CI() << "needs an X display (run the suite under xvfb-run)";
    XLib x;
    ASSERT_TRUE(x.load()) << "X library functions not found";
    PrivateXServer xserver;
    ASSERT_TRUE(xserver.start()) << "could not start a virtual X server of the test's own";

    TempDir app;
    seedCockpitFolder(app, program, testpaths::sourceDir());
    const std::string base = app.path() + "/";
    writeUserDataLocations(app);
    {
        ProgramRun seed;
        ASSERT_TRUE(seed.startProgram(seedTool, app.path(), {"--demo", app.path()}, false));
        ASSERT_TRUE(waitFor([&] { return seed.poll() >= 0; }, waitlimits::kStart));
        ASSERT_EQ(seed.poll(), 0) << TempDir::read(app / "output.txt");
    }
    // The demo starts on the map; the instruments are checked on their own page.
    ASSERT_TRUE(seeding::startOnInstrumentPage(base));
    const IniFile config(app / "data/config.ini");
    ASSERT_EQ(config.get("S1", "FactoryIndex"), "1");
    ASSERT_TRUE(fs::exists(app / ".Vantora/Logs/demo_flight.dat"));

    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    const auto load = [&](const std::string& path) { return device->getVideoDriver()->createImageFromFile(path.c_str()); };
    const int width = 1280, height = 720;
    const Columns ai = landscapeColumnsOf(config, "AttitudeIndicator", width);
    ASSERT_GT(ai.right, ai.left);
    const Columns alt = landscapeColumnsOf(config, "Altimeter", width);
    ASSERT_GT(alt.right, alt.left);
    const int page = seeding::firstLandscapePageOf(config, "AttitudeIndicator");

    // What is wrong with the first picture (empty when nothing is), `elapsed` seconds after the
    // start at most. The attitude indicator: its columns come from the layout, its dial from the
    // ring around it (see findAttitudeDial: the replay's message box may hide the lower part);
    // beside the wings of the fixed symbol, inside the ring, a right bank lifts the right end.
    // The replay began after the start, so the shown roll lies among those recorded up to then;
    // the recording opens with a left orbit, so that is a clear left bank.
    const auto horizonFault = [&](irr::video::IImage* shot, double elapsed) -> std::string {
        const probe::Dial dial = probe::findAttitudeDial(shot, ai);
        if (dial.diameter <= (ai.right - ai.left) / 2)
            return "no attitude indicator in columns " + std::to_string(ai.left) + "-" + std::to_string(ai.right);
        const double tilt = probe::horizonTilt(shot, dial);
        if (std::isnan(tilt)) return "no horizon beside the attitude indicator's centre";
        const auto [low, high] = recordedRollRange(elapsed);
        const std::string seen = "tilt " + std::to_string(tilt) + ", recorded roll " + std::to_string(low) + " to " +
                                 std::to_string(high) + " in the first " + std::to_string(elapsed) + " s";
        if (tilt < low - 2.5 || tilt > high + 2.5) return seen;
        if (elapsed < 100.0 && tilt >= -4.0) return "the horizon stays level: " + seen;
        return "";
    };
    // Every instrument of the page shows a value of the recording: no failure flag on any.
    const auto flagged = [&](irr::video::IImage* shot) {
        std::string kinds;
        for (const char* kind : kInstrumentKinds) {
            const irr::core::rect<int> panel = probe::landscapePanelOn(config, kind, page, width, height);
            if (panel.getArea() <= 0 || probe::flagRedInGauge(shot, panel) != 0) kinds += std::string(kind) + " ";
        }
        return kinds;
    };
    // The altimeter stands on the same row of the layout as the attitude indicator: the recording
    // climbs all the while, so its pointers move between two pictures.
    const auto altimeterChange = [&](irr::video::IImage* first, irr::video::IImage* second) {
        const probe::Dial dial = probe::findAttitudeDial(first, ai);
        int changed = 0;
        for (int y = dial.top; y <= std::min(dial.top + dial.diameter, height - 1); ++y)
            for (int px = alt.left; px < alt.right; ++px) {
                const Rgb a = rgbAt(first, px, y), b = rgbAt(second, px, y);
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60) ++changed;
            }
        return changed;
    };

    probe::RunningCockpit run;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(run.start(app, x)) << run.error();
    const auto secondsSinceStart = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };

    // Pictures until the replayed flight shows: the first with the horizon tilted as recorded,
    // then one in which the altimeter has moved and no instrument is flagged.
    double firstElapsed = 0.0;
    const std::string firstPath = run.screenshotUntil([&](const std::string& path) {
        firstElapsed = secondsSinceStart();  // taken before this moment
        irr::video::IImage* shot = load(path);
        const bool good = shot && horizonFault(shot, firstElapsed).empty();
        if (shot) shot->drop();
        return good;
    });
    ASSERT_FALSE(firstPath.empty()) << run.output();
    irr::video::IImage* first = load(firstPath);
    ASSERT_NE(first, nullptr);
    const std::string secondPath = run.screenshotUntil([&](const std::string& path) {
        irr::video::IImage* shot = load(path);
        const bool good = shot && altimeterChange(first, shot) > 50 && flagged(shot).empty();
        if (shot) shot->drop();
        return good;
    });
    ASSERT_FALSE(secondPath.empty()) << run.output();

    // The same run goes on driven by X key events alone: the replay's warning is answered, the
    // bar's keys reach the menu, the pages go round, and the open menu's Escape, Tab and Return
    // lead into the layout editor. Each key is followed by a picture, taken in a frame after the
    // key was handled, so the next key meets the screen the last one led to, however slowly the
    // frames come.
    const auto press = [&](KeySym key) {
        run.key(key);
        return run.nextScreenshot();
    };
    // Page keys need no picture each: the program takes the keys queued during a frame one after
    // the other, so the picture after the last shows the page they all lead to (a picture of a 3D
    // page costs the most).
    const auto pressTimes = [&](KeySym key, int times) {
        for (int i = 0; i < times; ++i) run.key(key);
        return run.nextScreenshot();
    };
    // The colours across the bar row (ten samples, one per bar button).
    const auto barRow = [&] {
        const std::vector<unsigned long> all = windowSamples(x, run.display(), run.programWindow(), 10, 30);
        return all.size() < 10 ? std::vector<unsigned long>() : std::vector<unsigned long>(all.end() - 10, all.end());
    };
    // The replay's warning box is up from the first frame on and, modal, covers the bar: its keys
    // act only once the pilot has answered it (Return on its focused Ok).
    ASSERT_TRUE(press(XK_Return)) << run.output();
    // F5 opens the flight plan window, which lists the plan on opening.
    ASSERT_TRUE(press(XK_F5)) << run.output();
    EXPECT_TRUE(waitFor([&] { return run.output().find("updateProcedureListBox") != std::string::npos; },
                        waitlimits::kAnswer))
        << run.output();
    ASSERT_TRUE(press(XK_F5)) << run.output();
    // The 3D view: on page 2 alone, sky above the terrain beside the speed tape, whose readout
    // box is dark; on page 0 beside the map. The same run, no second start.
    const auto viewFault = [&](irr::video::IImage* shot, const irr::core::rect<int>& panel) -> std::string {
        if (panel.getArea() <= 0) return "no 3D view on the page";
        const int w = panel.getWidth(), h = panel.getHeight();
        const int edge = panel.UpperLeftCorner.X + w / 20;
        int sky = 0, ground = 0, dark = 0;
        for (int y = panel.UpperLeftCorner.Y + h / 8; y < panel.UpperLeftCorner.Y + h / 4; ++y)
            sky += probe::isSky(rgbAt(shot, edge, y)) ? 1 : 0;
        // The layout's fractions are of the whole screen, the panels share it with the menu's bar
        // along the bottom: the ground is looked for above that, the readout around the middle.
        for (int y = panel.UpperLeftCorner.Y + h * 5 / 8; y < panel.UpperLeftCorner.Y + h * 3 / 4; ++y) {
            const Rgb c = rgbAt(shot, edge, y);
            ground += c.g > c.b + 20 ? 1 : 0;
        }
        // The speed tape's readout, one seventh in, near the panel's middle height.
        for (int y = panel.UpperLeftCorner.Y + h * 2 / 5; y < panel.UpperLeftCorner.Y + h * 3 / 5; ++y) {
            int row = 0;
            for (int x = panel.UpperLeftCorner.X + w / 7; x < panel.UpperLeftCorner.X + w * 2 / 7; ++x) {
                const Rgb c = rgbAt(shot, x, y);
                row += c.r + c.g + c.b < 60 ? 1 : 0;
            }
            dark = std::max(dark, row);
        }
        if (sky < h / 16) return "no sky: " + std::to_string(sky);
        if (ground < h / 16) return "no terrain: " + std::to_string(ground);
        if (dark < w / 50) return "no speed readout: " + std::to_string(dark);
        return "";
    };
    const int viewPage = 2;
    ASSERT_TRUE(pressTimes(XK_F7, page - viewPage)) << run.output();
    std::string fault = "no picture";
    const irr::core::rect<int> fullView = probe::landscapePanelOn(config, "3D-Map", viewPage, width, height);
    // Pictures until one shows the view; the fault of the last one when none did.
    run.screenshotUntil([&](const std::string& path) {
        irr::video::IImage* shot = load(path);
        fault = shot ? viewFault(shot, fullView) : "unreadable";
        if (shot) shot->drop();
        return fault.empty();
    });
    EXPECT_EQ(fault, "") << "page " << viewPage;
    ASSERT_TRUE(pressTimes(XK_F7, viewPage)) << run.output();
    const irr::core::rect<int> halfView = probe::landscapePanelOn(config, "3D-Map", 0, width, height);
    const irr::core::rect<int> map = probe::landscapePanelOn(config, "2D-Map", 0, width, height);
    EXPECT_GT(map.getArea(), 0) << "the map beside the 3D view";
    fault = "no picture";
    run.screenshotUntil([&](const std::string& path) {
        irr::video::IImage* shot = load(path);
        fault = shot ? viewFault(shot, halfView) : "unreadable";
        if (shot) shot->drop();
        return fault.empty();
    });
    EXPECT_EQ(fault, "") << "page 0";
    // The demo's own start page, the map under a top row of one-value panels: the ones the
    // replay feeds show readings, not the "n/A" of a value without a source. No procedure is
    // flown, so the distance and time en route show "n/A": the two show the same text, and a
    // panel whose value half matches theirs (a pixel or two of centring aside) shows it too.
    const int valuesPage = 3;
    const auto oneValuePanel = [&](const std::string& type) -> irr::core::rect<int> {
        const int count = std::atoi(config.get("", "PanelCount", "0").c_str());
        for (int n = 0; n < count; ++n) {
            const std::string s = "P" + std::to_string(n);
            if (config.get(s, "FactoryName") != "OneSegmentPanel" || config.get(s, "Portrait", "0") != "0" ||
                std::atoi(config.get(s, "Page", "0").c_str()) != valuesPage || config.get(s, "Type") != type)
                continue;
            const auto at = [&](const char* key, int size) {
                return static_cast<int>(size * std::atof(config.get(s, key).c_str()));
            };
            return {at("ViewPortSX", width), at("ViewPortSY", height), at("ViewPortTX", width), at("ViewPortTY", height)};
        }
        return {};
    };
    const auto isText = [](const Rgb& c) { return c.r > 150 && c.g > 150 && c.b > 150; };
    // The text pixels of a panel's lower half, the value's, as a mask of rows.
    const auto valueMask = [&](irr::video::IImage* shot, const irr::core::rect<int>& panel) {
        std::vector<std::vector<bool>> mask;
        for (int y = panel.UpperLeftCorner.Y + panel.getHeight() / 2; y < panel.LowerRightCorner.Y - 2; ++y) {
            mask.emplace_back();
            for (int px = panel.UpperLeftCorner.X + 3; px < panel.LowerRightCorner.X - 3; ++px)
                mask.back().push_back(isText(rgbAt(shot, px, y)));
        }
        return mask;
    };
    const auto textCount = [](const std::vector<std::vector<bool>>& m) {
        int n = 0;
        for (const auto& row : m) n += static_cast<int>(std::count(row.begin(), row.end(), true));
        return n;
    };
    // Pixels in which two masks differ, at the best of a few sideways shifts.
    const auto mismatch = [](const std::vector<std::vector<bool>>& a, const std::vector<std::vector<bool>>& b) {
        int best = 1 << 30;
        for (int shift = -3; shift <= 3; ++shift) {
            int n = 0;
            for (std::size_t y = 0; y < std::min(a.size(), b.size()); ++y)
                for (int px = 3; px + 3 < static_cast<int>(std::min(a[y].size(), b[y].size())); ++px)
                    n += a[y][static_cast<std::size_t>(px)] != b[y][static_cast<std::size_t>(px + shift)] ? 1 : 0;
            best = std::min(best, n);
        }
        return best;
    };
    const irr::core::rect<int> distance = oneValuePanel("DISTANCE"), ete = oneValuePanel("ETE");
    ASSERT_GT(distance.getArea(), 0);
    ASSERT_GT(ete.getArea(), 0);
    const char* readingTypes[] = {"HEADING", "GROUNDSPEED", "ALTITUDE", "UTC", "SATCOUNT"};
    for (const char* type : readingTypes) ASSERT_GT(oneValuePanel(type).getArea(), 0) << type;
    // Empty when every reading panel shows a reading; else what was seen.
    const auto unreadValues = [&](irr::video::IImage* shot) -> std::string {
        const auto reference = valueMask(shot, distance);
        const int referenceText = textCount(reference);
        if (referenceText < 20) return "no n/A in the distance panel";
        if (mismatch(reference, valueMask(shot, ete)) > referenceText / 10) return "distance and ETE differ";
        std::string shown;
        for (const char* type : readingTypes)
            if (mismatch(reference, valueMask(shot, oneValuePanel(type))) <= referenceText / 5)
                shown += std::string(type) + " ";
        return shown.empty() ? "" : "n/A in " + shown;
    };
    ASSERT_TRUE(pressTimes(XK_F8, valuesPage)) << run.output();
    std::string values = "no picture";
    run.screenshotUntil([&](const std::string& path) {
        irr::video::IImage* shot = load(path);
        values = shot ? unreadValues(shot) : "unreadable";
        if (shot) shot->drop();
        return values.empty();
    });
    EXPECT_EQ(values, "") << "page " << valuesPage;
    // The side view beside the map, three pages on: its sky runs from a deep blue at the top
    // towards grey lower down, the terrain under the path rises from its lower edge and the
    // aircraft (white, with its nose line) stands in it, right of the scale's labels. The layout's
    // fractions are of the panel area above the menu's bar, so the panel's rows are probed where
    // they lie inside it either way, or by colours the bar has not.
    int sidePage = valuesPage + 1;
    while (sidePage < page + 3 &&
           probe::landscapePanelOn(config, "SideViewPanel", sidePage, width, height).getArea() <= 0)
        ++sidePage;
    const irr::core::rect<int> side = probe::landscapePanelOn(config, "SideViewPanel", sidePage, width, height);
    ASSERT_GT(side.getArea(), 0) << "no side view after page " << valuesPage;
    ASSERT_TRUE(pressTimes(XK_F8, sidePage - valuesPage)) << run.output();
    const auto sideFault = [&](irr::video::IImage* shot) -> std::string {
        const int w = side.getWidth(), h = side.getHeight(), x0 = side.UpperLeftCorner.X, y0 = side.UpperLeftCorner.Y;
        // The median colour of a few columns near the right edge, where no label or aircraft stands.
        const auto skyAt = [&](int y) {
            std::vector<Rgb> row;
            for (int px = x0 + w * 85 / 100; px < x0 + w * 95 / 100; px += 4) row.push_back(rgbAt(shot, px, y));
            std::sort(row.begin(), row.end(),
                      [](const Rgb& a, const Rgb& b) { return a.r + a.g + a.b < b.r + b.g + b.b; });
            return row[row.size() / 2];
        };
        const Rgb upper = skyAt(y0 + h * 15 / 100), lower = skyAt(y0 + h * 50 / 100);
        if (upper.b < upper.r + 30) return "no blue sky at the top";
        if (lower.r + lower.g < upper.r + upper.g + 20) return "no gradient down the sky";
        // Terrain colours are green to brown: warmer than the sky, unlike the greys of the
        // menu's bar (which the lowest rows may reach) and the white of the aircraft and labels.
        int ground = 0;
        for (int px = x0; px < x0 + w; ++px)
            for (int y = y0 + h / 2; y < std::min(y0 + h, height); ++y) {
                const Rgb c = rgbAt(shot, px, y);
                if (c.g > c.b + 10 || c.r > c.b + 10) {
                    ++ground;
                    break;
                }
            }
        if (ground < w / 3) return "no terrain along the lower edge: " + std::to_string(ground) + " columns";
        int aircraft = 0;
        for (int y = y0 + h * 5 / 100; y < y0 + h * 68 / 100; ++y)
            for (int px = x0 + w / 12; px < x0 + w * 3 / 4; ++px) aircraft += isText(rgbAt(shot, px, y)) ? 1 : 0;
        if (aircraft < 30) return "no aircraft";
        return "";
    };
    std::string sideSeen = "no picture";
    run.screenshotUntil([&](const std::string& path) {
        irr::video::IImage* shot = load(path);
        sideSeen = shot ? sideFault(shot) : "unreadable";
        if (shot) shot->drop();
        return sideSeen.empty();
    });
    EXPECT_EQ(sideSeen, "") << "page " << sidePage;
    // The checklist page: the Default profile is named in the aircraft box, it has no
    // checklists, so both lists are empty (no text, no selected row), and New stands below.
    const int checklistPage = seeding::firstLandscapePageOf(config, "CheckListPanel");
    ASSERT_GT(checklistPage, valuesPage);
    ASSERT_LT(checklistPage, page + 3);
    const irr::core::rect<int> checklists =
        probe::landscapePanelOn(config, "CheckListPanel", checklistPage, width, height);
    ASSERT_GT(checklists.getArea(), 0);
    ASSERT_GT(checklistPage, sidePage);
    ASSERT_TRUE(pressTimes(XK_F8, checklistPage - sidePage)) << run.output();
    const auto marksIn = [&](irr::video::IImage* shot, double x0, double y0, double x1, double y1) {
        const int w = checklists.getWidth(), h = checklists.getHeight();
        int n = 0;
        for (int y = checklists.UpperLeftCorner.Y + static_cast<int>(y0 * h);
             y < checklists.UpperLeftCorner.Y + static_cast<int>(y1 * h); ++y)
            for (int px = checklists.UpperLeftCorner.X + static_cast<int>(x0 * w);
                 px < checklists.UpperLeftCorner.X + static_cast<int>(x1 * w); ++px) {
                const Rgb c = rgbAt(shot, px, y);
                // White text, or the warm yellow of a selected row.
                n += isText(c) || (c.r > 150 && c.r > c.b + 60) ? 1 : 0;
            }
        return n;
    };
    std::string checklistFault = "no picture";
    run.screenshotUntil([&](const std::string& path) {
        irr::video::IImage* shot = load(path);
        if (shot == nullptr) return false;
        const int aircraftName = marksIn(shot, 0.52, 0.0, 0.72, 0.15);
        const int nameList = marksIn(shot, 0.03, 0.2, 0.23, 0.6);
        const int itemList = marksIn(shot, 0.3, 0.2, 0.97, 0.9);
        const int newButton = marksIn(shot, 0.03, 0.65, 0.23, 0.85);
        shot->drop();
        checklistFault = aircraftName < 30 ? "no aircraft named in the box"
                         : nameList != 0   ? "the checklist list is not empty: " + std::to_string(nameList)
                         : itemList != 0   ? "the item list is not empty: " + std::to_string(itemList)
                         : newButton < 30  ? "no New, Edit, Remove"
                                           : "";
        return checklistFault.empty();
    });
    EXPECT_EQ(checklistFault, "") << "page " << checklistPage;
    // Three pages past the instruments, the engine band along the bottom fifth: its gauges follow
    // the recording's engine records, so two pictures of it differ.
    ASSERT_TRUE(pressTimes(XK_F8, page + 3 - checklistPage)) << run.output();
    const std::string engineFirst = run.screenshotUntil([](const std::string&) { return true; });
    ASSERT_FALSE(engineFirst.empty()) << run.output();
    irr::video::IImage* engineBefore = load(engineFirst);
    ASSERT_NE(engineBefore, nullptr);
    const auto bandChange = [&](irr::video::IImage* a, irr::video::IImage* b) {
        int changed = 0;
        for (int y = height * 8 / 10 + 2; y < height - 2; ++y)
            for (int px = 0; px < width; ++px) {
                const Rgb p = rgbAt(a, px, y), q = rgbAt(b, px, y);
                if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60) ++changed;
            }
        return changed;
    };
    const std::string engineSecond = run.screenshotUntil([&](const std::string& path) {
        irr::video::IImage* shot = load(path);
        const bool moved = shot && bandChange(engineBefore, shot) > 20;
        if (shot) shot->drop();
        return moved;
    });
    ASSERT_FALSE(engineSecond.empty()) << run.output();
    {
        irr::video::IImage* engineAfter = load(engineSecond);
        ASSERT_NE(engineAfter, nullptr);
        EXPECT_GT(bandChange(engineBefore, engineAfter), 20) << "no engine gauge moved on page 8";
        // The gauges' green ranges in the pure green they are drawn in.
        int green = 0;
        for (int y = height * 8 / 10 + 2; y < height * 9 / 10; ++y)
            for (int px = 0; px < width; ++px) {
                const Rgb c = rgbAt(engineAfter, px, y);
                green += c.g > 200 && c.r < 60 && c.b < 60 ? 1 : 0;
            }
        EXPECT_GT(green, 500) << "no green range on page 8";
        engineAfter->drop();
    }
    engineBefore->drop();
    // On to the details page: it fills its pane and writes its texts (no destination yet: the
    // description says so, the weather view that none is held); an empty pane would be one colour.
    const int detailsPage = seeding::firstLandscapePageOf(config, "Details");
    ASSERT_GT(detailsPage, page + 3);
    const irr::core::rect<int> details = probe::landscapePanelOn(config, "Details", detailsPage, width, height);
    ASSERT_GT(details.getArea(), 0);
    ASSERT_TRUE(pressTimes(XK_F8, detailsPage - (page + 3))) << run.output();
    // Pixels of a quarter of the pane far from its first pixel's colour: text on the background.
    const auto marks = [&](irr::video::IImage* shot, int qx, int qy) {
        const int w = details.getWidth() / 2, h = details.getHeight() / 2;
        const int x0 = details.UpperLeftCorner.X + qx * w, y0 = details.UpperLeftCorner.Y + qy * h;
        const Rgb ground = rgbAt(shot, x0 + w / 20, y0 + h / 10);
        int n = 0;
        for (int y = y0 + h / 10; y < y0 + h - h / 10; ++y)
            for (int px = x0 + w / 20; px < x0 + w - w / 20; ++px) {
                const Rgb c = rgbAt(shot, px, y);
                if (std::abs(c.r - ground.r) + std::abs(c.g - ground.g) + std::abs(c.b - ground.b) > 150) ++n;
            }
        return n;
    };
    int description = 0, weather = 0;
    const std::string detailsShot = run.screenshotUntil([&](const std::string& path) {
        irr::video::IImage* shot = load(path);
        if (shot == nullptr) return false;
        description = marks(shot, 0, 1);
        weather = marks(shot, 1, 1);
        shot->drop();
        return description > 200 && weather > 50;
    });
    // The wait hands back its last picture when time runs out: the marks of that picture decide.
    EXPECT_TRUE(description > 200 && weather > 50) << "details page: description " << description << ", weather " << weather;
    if (const char* keep = std::getenv("VANTORA_KEEP_SCREENSHOTS"); keep != nullptr && !detailsShot.empty())
        fs::copy_file(detailsShot, fs::path(keep) / "details.png", fs::copy_options::overwrite_existing);
    // Back to the instruments, round the twelve pages, and on back to the map page before them
    // (no 3D view there, whose frames would slow every picture of the menu's keys).
    for (int i = page; i < detailsPage; ++i) run.key(XK_F7);
    for (int i = 0; i < 12; ++i) run.key(XK_F8);
    ASSERT_TRUE(pressTimes(XK_F7, 2)) << run.output();
    // A picture is read before its frame is shown: one more picture, and the window shows a frame
    // after F7's.
    ASSERT_TRUE(run.nextScreenshot()) << run.output();
    const std::vector<unsigned long> before = barRow();
    ASSERT_EQ(before.size(), 10u);
    // The open menu's Escape is its Setup; the third entry is the layout editor.
    for (KeySym key : {XK_F10, XK_Escape, XK_Tab, XK_Tab, XK_Tab, XK_Return}) ASSERT_TRUE(press(key)) << run.output();
    int changed = 0;
    waitFor(
        [&] {
            const std::vector<unsigned long> inEditor = barRow();
            if (inEditor.size() != 10u) return false;
            changed = 0;
            for (size_t i = 0; i < 10; ++i) changed += before[i] != inEditor[i] ? 1 : 0;
            return changed >= 3;
        },
        waitlimits::kAnswer);
    EXPECT_GE(changed, 3) << "the layout editor's bar replaces the menu's";

    EXPECT_EQ(run.close(), 0) << run.output();
    if (const char* keep = std::getenv("VANTORA_KEEP_SCREENSHOTS"))
        for (const auto& [path, name] : {std::pair{firstPath, "1.png"}, std::pair{secondPath, "2.png"}})
            fs::copy_file(path, fs::path(keep) / name, fs::copy_options::overwrite_existing);

    irr::video::IImage* second = load(secondPath);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(horizonFault(first, firstElapsed), "");
    EXPECT_GT(altimeterChange(first, second), 50) << "the altimeter did not move";
    EXPECT_EQ(flagged(second), "") << "flagged instruments";

    first->drop();
    second->drop();
    device->drop();
}

// The recording deleted after the seeding: the replay has nothing, and no instrument shows a
// made-up value (0 ft, wings level, north): every one of them is flagged.
TEST(DefaultRun, WithoutItsRecordingEveryInstrumentIsFlagged) {
    const std::string program = builtCockpitProgram();
    const std::string seedTool = builtSeedTool();
    if (program.empty() || seedTool.empty()) GTEST_SKIP() << "cockpit or seed_sensor_setup not built";
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run the suite under xvfb-run)";
    XLib x;
    ASSERT_TRUE(x.load()) << "X library functions not found";
    PrivateXServer xserver;
    ASSERT_TRUE(xserver.start()) << "could not start a virtual X server of the test's own";

    TempDir app;
    seedDemoFolder(app, program, seedTool);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(fs::remove(app / ".Vantora/Logs/demo_flight.dat"));

    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    const IniFile config(app / "data/config.ini");
    const int page = seeding::firstLandscapePageOf(config, "AttitudeIndicator");
    // The instruments not (yet) flagged in a picture, by kind.
    const auto unflagged = [&](irr::video::IImage* shot) {
        std::string kinds;
        for (const char* kind : kInstrumentKinds) {
            const irr::core::rect<int> panel = probe::landscapePanelOn(
                config, kind, page, static_cast<int>(shot->getDimension().Width),
                static_cast<int>(shot->getDimension().Height));
            if (panel.getArea() <= 0 || probe::flagRedInGauge(shot, panel) <= 100) kinds += std::string(kind) + " ";
        }
        return kinds;
    };

    probe::RunningCockpit run;
    ASSERT_TRUE(run.start(app, x)) << run.error();
    // Pictures until every instrument is flagged (or the limit passes).
    const std::string path = run.screenshotUntil([&](const std::string& p) {
        irr::video::IImage* shot = device->getVideoDriver()->createImageFromFile(p.c_str());
        const bool all = shot && unflagged(shot).empty();
        if (shot) shot->drop();
        return all;
    });
    ASSERT_FALSE(path.empty()) << run.output();
    EXPECT_EQ(run.close(), 0) << run.output();
    if (const char* keep = std::getenv("VANTORA_KEEP_SCREENSHOTS"))
        fs::copy_file(path, fs::path(keep) / "no-recording.png", fs::copy_options::overwrite_existing);

    irr::video::IImage* shot = device->getVideoDriver()->createImageFromFile(path.c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(unflagged(shot), "") << "instruments that show no flag";
    shot->drop();
    device->drop();
}
