// A GDL 90 device end to end: the seeding option that sets a folder up as the "Generic GDL90
// Device" preset does (on a port of its own), and the program started on it on a virtual X
// display, following an AHRS and ownship stream sent over loopback: the attitude indicator and the
// altimeter show the values sent.
#include <IVideoDriver.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "tools/seed/GDL90Seed.h"
#include "menu/ConfigOverrides.h"
#include "core/Context.h"
#include "GDL90Stream.h"
#include "common/IniFile.h"
#include "InstrumentProbe.h"
#include "NetTestKit.h"
#include "QuietAppFolder.h"
#include "sensors/SensorManager.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "SkipOrFailInCi.h"
#include "XCockpitSession.h"  // last: it includes the X headers

namespace gdl90_end_to_end_test {

namespace fs = std::filesystem;

namespace {

// A scratch application folder whose user data lie inside it, as scripts/run sets it up.
void prepareFolder(const TempDir& app, const std::string& program) {
    seedCockpitFolder(app, program, testpaths::sourceDir());
    const std::string base = app.path() + "/";
    app.write("data/data.ini", "Backgrounds = " + base + "\nData = " + base + "\nLogs = " + base +
                                   "\nTerrain = " + base + "\nVendor = Vantora\n\n");
}

// A UDP port that is free on loopback now: bound as port 0 and read back, then given up so the
// program can take it (IPv4 when the namespace has no IPv6).
int freeUdpPort() {
    const int handle = ipv6LoopbackAvailable() ? ::socket(AF_INET6, SOCK_DGRAM, 0) : ::socket(AF_INET, SOCK_DGRAM, 0);
    if (handle < 0) return 0;
    sockaddr_storage address{};
    socklen_t length = 0;
    if (ipv6LoopbackAvailable()) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&address);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        length = sizeof(sockaddr_in6);
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&address);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof(sockaddr_in);
    }
    const int port = ::bind(handle, reinterpret_cast<sockaddr*>(&address), length) == 0 ? localPort(handle) : 0;
    ::close(handle);
    return port;
}

// What the device reports in one phase of the flight.
struct Phase {
    double rollDeg, pitchDeg, altitudeFt;
};

// The datagram a GDL 90 AHRS receiver sends several times a second: heartbeat, its identity (the
// geometric altitude is above mean sea level), the ownship report with position and true track,
// the geometric altitude and the ForeFlight AHRS message.
gdl90stream::Bytes datagramOf(const Phase& phase, uint32_t secondsSinceMidnight) {
    using namespace gdl90stream;
    Heartbeat heartbeat;
    heartbeat.secondsSinceMidnight = secondsSinceMidnight;
    ForeFlightId id;
    id.name = "Probe";
    id.longName = "Probe AHRS";
    id.geoAltitudeIsMsl = true;
    Ownship own;
    own.address = 0xABCDEF;
    own.latitude = 47.25;
    own.longitude = 11.35;
    own.pressureAltitudeFt = phase.altitudeFt;
    own.trackType = Traffic::TrueTrack;
    own.trackDeg = 90.0;
    own.groundSpeedKt = 100.0;
    own.verticalSpeedFpm = 0.0;
    own.nic = 9;
    own.nacp = 10;
    OwnshipGeoAltitude geo;
    geo.altitudeFt = phase.altitudeFt;
    geo.vfomMetres = 10;
    ForeFlightAhrs ahrs;
    ahrs.rollDeg = phase.rollDeg;
    ahrs.pitchDeg = phase.pitchDeg;
    ahrs.headingDeg = 90.0;
    return join({heartbeat.frame(), id.frame(), own.frame(), geo.frame(), ahrs.frame()});
}

// Sends the current phase's datagram to the port ten times a second until stopped.
class DeviceStream {
public:
    DeviceStream(int port, Phase first) : sender(port), phase(first) {
        worker = std::thread([this] {
            uint32_t tick = 0;
            while (!stopped) {
                Phase now;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    now = phase;
                }
                sender.send(datagramOf(now, 43200 + tick / 10));
                ++tick;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    ~DeviceStream() {
        stopped = true;
        worker.join();
    }
    DeviceStream(const DeviceStream&) = delete;
    DeviceStream& operator=(const DeviceStream&) = delete;

    bool isOpen() const { return sender.isOpen(); }
    void set(Phase next) {
        std::lock_guard<std::mutex> lock(mutex);
        phase = next;
    }

private:
    gdl90stream::LoopbackSender sender;
    std::mutex mutex;
    Phase phase;
    std::atomic<bool> stopped{false};
    std::thread worker;
};

}  // namespace

// --- The seeding option -------------------------------------------------------------------------

TEST(GDL90Seed, PortTextMustBeADecimalUdpPort) {
    const struct {
        const char* text;
        unsigned port;
    } cases[] = {{"4000", 4000}, {"1", 1},   {"65535", 65535}, {"00080", 80}, {"0", 0}, {"65536", 0},
                 {"-1", 0},      {"+80", 0}, {" 80", 0},       {"80a", 0},    {"", 0},  {"4294971296", 0}};
    for (const auto& c : cases) EXPECT_EQ(seeding::parseUdpPort(c.text), c.port) << "'" << c.text << "'";
}

// The seeded settings are those the preset chooser's "Generic GDL90 Device" writes into the
// settings of a first start, with the port of the caller; the start page is the flight
// instruments'; a folder that started before keeps its settings.
TEST(GDL90Seed, WritesWhatTheGenericPresetWritesWithItsOwnPort) {
    TempDir seeded;
    prepareFolder(seeded, "");
    EXPECT_FALSE(seedGDL90Device(seeded.path(), 0));
    EXPECT_FALSE(seedGDL90Device(seeded.path(), 65536));
    EXPECT_FALSE(fs::exists(seeded / firstStartFlagFile()));
    ASSERT_TRUE(seedGDL90Device(seeded.path(), 47001));
    EXPECT_TRUE(fs::exists(seeded / firstStartFlagFile()));

    // The preset itself, run by the program on the null device, on the settings of another
    // folder's first start.
    TempDir reference;
    prepareFolder(reference, "");
    seeding::runFirstStart(reference.path() + "/");
    IniFile expected(reference / "data/config.ini");
    TempDir quiet;
    seedQuietAppFolder(quiet);
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(quiet);
    ASSERT_NE(context.sensorManager, nullptr);
    GDL90Config preset(&context);
    EXPECT_EQ(preset.getName(), L"Generic GDL90 Device");
    ASSERT_TRUE(preset.OnConfigChosen(&expected));
    EXPECT_EQ(expected.get("S1", "port"), "4000");
    expected.set("S1", "port", "47001");

    const IniFile config(seeded / "data/config.ini");
    EXPECT_EQ(config.toString(), expected.toString());
    EXPECT_EQ(config.get("S1", "FactoryIndex"), "6");
    EXPECT_EQ(config.get("", "D" + std::to_string(ISensorData::ATTITUDE)), "1");

    const IniFile device(seeded / "data/builtInConfig.ini");
    const int page = seeding::firstLandscapePageOf(config, "AttitudeIndicator");
    ASSERT_GT(page, 0);
    EXPECT_EQ(device.get("", "startPage"), std::to_string(page));

    IniFile changed(seeded / "data/config.ini");
    changed.set("S1", "port", "4000");
    ASSERT_TRUE(changed.save(seeded / "data/config.ini"));
    EXPECT_TRUE(seedGDL90Device(seeded.path(), 47002));
    EXPECT_EQ(IniFile(seeded / "data/config.ini").get("S1", "port"), "4000");
}

// --- The program on a loopback stream -----------------------------------------------------------

// The program set up with the seeding tool's GDL 90 option, fed by a device stream on loopback:
// level at 1000 ft, then in a 30 degree right bank at 2500 ft. Each screenshot shows the horizon
// at the bank sent and the altimeter's pointers where that altitude puts them.
TEST(GDL90EndToEnd, InstrumentsFollowTheDeviceStream) {
    const std::string program = builtCockpitProgram();
    const std::string seedTool = probe::builtSeedTool();
    if (program.empty() || seedTool.empty()) SKIP_OR_FAIL_IN_CI() << "cockpit or seed_sensor_setup not built";
    if (!std::getenv("DISPLAY")) SKIP_OR_FAIL_IN_CI() << "needs an X display (run the suite under xvfb-run)";
    XLib x;
    ASSERT_TRUE(x.load()) << "X library functions not found";
    PrivateXServer xserver;
    ASSERT_TRUE(xserver.start()) << "could not start a virtual X server of the test's own";

    TempDir app;
    prepareFolder(app, program);
    const int port = freeUdpPort();
    ASSERT_GT(port, 0);
    {
        ProgramRun seed;
        ASSERT_TRUE(seed.startProgram(seedTool, app.path(), {"--gdl90", std::to_string(port), app.path()}, false));
        ASSERT_TRUE(waitFor([&] { return seed.poll() >= 0; }, std::chrono::seconds(60)));
        ASSERT_EQ(seed.poll(), 0) << TempDir::read(app / "output.txt");
    }
    const IniFile config(app / "data/config.ini");
    ASSERT_EQ(config.get("S1", "FactoryIndex"), "6");
    ASSERT_EQ(config.get("S1", "port"), std::to_string(port));

    const Phase level{0.0, 0.0, 1000.0};
    const Phase banked{30.0, 0.0, 2500.0};
    DeviceStream stream(port, level);
    ASSERT_TRUE(stream.isOpen());

    probe::RunningCockpit run;
    ASSERT_TRUE(run.start(app, x)) << run.error();
    // Long enough for several datagrams and frames after the window first drew.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_TRUE(run.screenshot("1.png")) << run.output();
    stream.set(banked);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_TRUE(run.screenshot("2.png")) << run.output();
    EXPECT_EQ(run.close(), 0) << run.output();
    if (const char* keep = std::getenv("VANTORA_KEEP_SCREENSHOTS"))
        for (const char* name : {"1.png", "2.png"})
            fs::copy_file(run.shots() / name, fs::path(keep) / name, fs::copy_options::overwrite_existing);

    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    irr::video::IImage* shots[2] = {device->getVideoDriver()->createImageFromFile((run.shots() / "1.png").c_str()),
                                    device->getVideoDriver()->createImageFromFile((run.shots() / "2.png").c_str())};
    ASSERT_TRUE(shots[0] && shots[1]);
    const int width = static_cast<int>(shots[0]->getDimension().Width);

    const probe::Columns ai = probe::landscapeColumnsOf(config, "AttitudeIndicator", width);
    const probe::Columns alt = probe::landscapeColumnsOf(config, "Altimeter", width);
    ASSERT_GT(ai.right, ai.left);
    ASSERT_GT(alt.right, alt.left);
    const Phase phases[2] = {level, banked};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("screenshot " + std::to_string(i + 1));
        irr::video::IImage* shot = shots[i];
        const probe::Dial dial = probe::findAttitudeDial(shot, ai);
        ASSERT_GT(dial.diameter, (ai.right - ai.left) / 2) << "no attitude indicator";
        const double tilt = probe::horizonTilt(shot, dial);
        ASSERT_FALSE(std::isnan(tilt)) << "no horizon beside the fixed symbol";
        EXPECT_NEAR(tilt, phases[i].rollDeg, 2.5);

        // The altimeter shares the row of the attitude indicator; its pointers turn clockwise
        // from the top: the long one once per 1000 ft, the short one once per 10000 ft. Between the
        // hub and the numbers only the pointers are light.
        const int cx = (alt.left + alt.right) / 2;
        const int radius = std::min(alt.right - alt.left, dial.diameter) / 2;
        const int from = radius * 2 / 5, to = radius * 11 / 20;
        const double feet = phases[i].altitudeFt;
        const double longPointer = std::fmod(feet / 1000.0, 1.0) * 360.0;
        const double shortPointer = std::fmod(feet / 10000.0, 1.0) * 360.0;
        const double otherLong = std::fmod(phases[1 - i].altitudeFt / 1000.0, 1.0) * 360.0;
        const double otherShort = std::fmod(phases[1 - i].altitudeFt / 10000.0, 1.0) * 360.0;
        const std::string seen = "pointers seen at " + probe::pointerDirections(shot, cx, dial.centreY, from, to);
        const auto share = [&](double angle) {
            return probe::pointerShareOnRay(shot, cx, dial.centreY, angle, from, to);
        };
        EXPECT_GT(share(longPointer), 0.6) << longPointer << "; " << seen;
        EXPECT_GT(share(shortPointer), 0.6) << shortPointer << "; " << seen;
        EXPECT_LT(share(otherLong), 0.2) << otherLong << "; " << seen;
        EXPECT_LT(share(otherShort), 0.2) << otherShort << "; " << seen;
    }
    for (irr::video::IImage* shot : shots) shot->drop();
    device->drop();
}

}  // namespace gdl90_end_to_end_test
