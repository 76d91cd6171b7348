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
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/seed/DemoChartSeed.h"
#include "tools/seed/GDL90Seed.h"
#include "menu/ConfigOverrides.h"
#include "core/Context.h"
#include "GDL90Stream.h"
#include "common/IniFile.h"
#include "InstrumentProbe.h"
#include "NetTestKit.h"
#include "QuietAppFolder.h"
#include "fusion/ISensorData.h"
#include "sensors/SensorManager.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "SkipOrFailInCi.h"
#include "WaitLimits.h"
#include "XCockpitSession.h"  // last: it includes the X headers

namespace gdl90_end_to_end_test {

namespace fs = std::filesystem;

namespace {

// A scratch application folder whose user data lie inside it, as scripts/run sets it up.
void prepareFolder(const TempDir& app, const std::string& program) {
    seedCockpitFolder(app, program, testpaths::sourceDir());
    writeUserDataLocations(app);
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
    double groundSpeedKt = 100.0;
    double latitude = 47.25, longitude = 11.35;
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
    own.latitude = phase.latitude;
    own.longitude = phase.longitude;
    own.pressureAltitudeFt = phase.altitudeFt;
    own.trackType = Traffic::TrueTrack;
    own.trackDeg = 90.0;
    own.groundSpeedKt = phase.groundSpeedKt;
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

// The framed Uplink messages of the committed FIS-B frame set (tools/gen/fisb), one by one.
std::vector<gdl90stream::Bytes> frameSetUplinks() {
    const std::string all = TempDir::read(testpaths::sourceDir() + "/tests/data/weather/fisb/gdl90.bin");
    std::vector<gdl90stream::Bytes> messages;
    size_t start = std::string::npos;
    for (size_t i = 0; i < all.size(); ++i) {
        if (static_cast<unsigned char>(all[i]) != 0x7E) continue;
        if (start == std::string::npos) {
            start = i;
        } else {
            messages.emplace_back(all.begin() + static_cast<long>(start), all.begin() + static_cast<long>(i) + 1);
            start = std::string::npos;
        }
    }
    return messages;
}

// The program set up with the seeding tool's GDL 90 option and the demo chart installed, started
// once on a virtual X display for the scenarios below and fed by one device stream on loopback.
// Each scenario sends the phases it needs, so any of them also runs alone. Automatic logging opens
// a flight only within 6 NM of a chart airport: the instrument and FIS-B phases fly farther from
// every one, so the logbook scenario alone opens and closes a flight. The program's clean end
// after all of them is checked when the suite ends.
class GDL90EndToEnd : public ::testing::Test {
protected:
    struct Session {
        XLib x;
        PrivateXServer xserver;
        TempDir app;
        int port = 0;
        std::unique_ptr<DeviceStream> stream;
        probe::RunningCockpit run;
        bool running = false;
    };

    void SetUp() override {
        if (builtCockpitProgram().empty() || probe::builtSeedTool().empty())
            SKIP_OR_FAIL_IN_CI() << "cockpit or seed_sensor_setup not built";
        if (!std::getenv("DISPLAY")) SKIP_OR_FAIL_IN_CI() << "needs an X display (run the suite under xvfb-run)";
        if (!session) {
            session = std::make_unique<Session>();
            startError = start(*session);
        }
        ASSERT_EQ(startError, "");
    }

    static void TearDownTestSuite() {
        if (session && session->running) {
            const int status = session->run.close();
            EXPECT_EQ(status, 0) << "the program's end after the scenarios\n" << session->run.output();
        }
        session.reset();
        startError.clear();
    }

    // What kept the program from running on the seeded folder, empty when it runs.
    static std::string start(Session& s) {
        if (!s.x.load()) return "X library functions not found";
        if (!s.xserver.start()) return "could not start a virtual X server of the test's own";
        prepareFolder(s.app, builtCockpitProgram());
        s.port = freeUdpPort();
        if (s.port <= 0) return "no free UDP port";
        {
            ProgramRun seed;
            if (!seed.startProgram(probe::builtSeedTool(), s.app.path(),
                                   {"--gdl90", std::to_string(s.port), s.app.path()}, false) ||
                !waitFor([&] { return seed.poll() >= 0; }, waitlimits::kStart) || seed.poll() != 0)
                return "the seeding tool failed\n" + TempDir::read(s.app / "output.txt");
        }
        const IniFile config(s.app / "data/config.ini");
        if (config.get("S1", "FactoryIndex") != "6" || config.get("S1", "port") != std::to_string(s.port))
            return "the seeded sensor is not the GDL 90 device on port " + std::to_string(s.port) + "\n" +
                   config.toString();
        if (!seeding::installDemoChart(s.app / seeding::kDemoChartSource, s.app / ".Vantora/ChartData") ||
            !fs::exists(s.app / ".Vantora/ChartData/demo.sci"))
            return "the demo chart was not installed";
        // Standing at the logbook scenario's airport until a scenario sends its phases.
        s.stream = std::make_unique<DeviceStream>(s.port, Phase{0.0, 0.0, 53.0, 0.0, 53.6304, 9.98823});
        if (!s.stream->isOpen()) return "the device stream has no socket";
        if (!s.run.start(s.app, s.x)) return s.run.error();
        s.running = true;
        return "";
    }

    static Session& the() { return *session; }

    inline static std::unique_ptr<Session> session;
    inline static std::string startError;
};

// Level at 1000 ft, then in a 30 degree right bank at 2500 ft, over the open Atlantic. Each
// screenshot shows the horizon at the bank sent and the altimeter's pointers where that altitude
// puts them.
TEST_F(GDL90EndToEnd, InstrumentsFollowTheDeviceStream) {
    const Phase level{0.0, 0.0, 1000.0, 100.0, 47.25, -35.0};
    const Phase banked{30.0, 0.0, 2500.0, 100.0, 47.25, -35.0};
    const IniFile config(the().app / "data/config.ini");

    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    const probe::Columns ai = probe::landscapeColumnsOf(config, "AttitudeIndicator", 1280);
    const probe::Columns alt = probe::landscapeColumnsOf(config, "Altimeter", 1280);
    ASSERT_GT(ai.right, ai.left);
    ASSERT_GT(alt.right, alt.left);
    // What is wrong with a picture of the instruments for the phase sent (empty when nothing is):
    // the horizon at the bank sent and the altimeter's pointers where that altitude puts them,
    // not where the other phase's would be.
    const auto misreading = [&](const std::string& path, const Phase& phase, const Phase& other) -> std::string {
        irr::video::IImage* shot = device->getVideoDriver()->createImageFromFile(path.c_str());
        if (!shot) return "no picture " + path;
        std::string wrong;
        const probe::Dial dial = probe::findAttitudeDial(shot, ai);
        const double tilt = dial.diameter > (ai.right - ai.left) / 2 ? probe::horizonTilt(shot, dial) : std::nan("");
        if (dial.diameter <= (ai.right - ai.left) / 2) {
            wrong = "no attitude indicator";
        } else if (std::isnan(tilt)) {
            wrong = "no horizon beside the fixed symbol";
        } else {
            if (std::abs(tilt - phase.rollDeg) > 2.5)
                wrong += "horizon tilted " + std::to_string(tilt) + " for a bank of " + std::to_string(phase.rollDeg) + "; ";
            // The altimeter shares the row of the attitude indicator; its pointers turn clockwise
            // from the top: the long one once per 1000 ft, the short one once per 10000 ft.
            // Between the hub and the numbers only the pointers are light.
            const int cx = (alt.left + alt.right) / 2;
            const int radius = std::min(alt.right - alt.left, dial.diameter) / 2;
            const int from = radius * 2 / 5, to = radius * 11 / 20;
            const auto share = [&](double angle) {
                return probe::pointerShareOnRay(shot, cx, dial.centreY, angle, from, to);
            };
            const auto pointers = [](double feet) {
                return std::pair<double, double>{std::fmod(feet / 1000.0, 1.0) * 360.0,
                                                 std::fmod(feet / 10000.0, 1.0) * 360.0};
            };
            const auto [longPointer, shortPointer] = pointers(phase.altitudeFt);
            const auto [otherLong, otherShort] = pointers(other.altitudeFt);
            std::string pointerFault;
            for (double angle : {longPointer, shortPointer})
                if (share(angle) <= 0.6) pointerFault += "no pointer at " + std::to_string(angle) + "; ";
            for (double angle : {otherLong, otherShort})
                if (share(angle) >= 0.2) pointerFault += "a pointer at " + std::to_string(angle) + "; ";
            if (!pointerFault.empty())
                wrong += pointerFault + "pointers seen at " +
                         probe::pointerDirections(shot, cx, dial.centreY, from, to);
        }
        shot->drop();
        return wrong;
    };

    probe::RunningCockpit& run = the().run;
    // Pictures until the values sent are on the instruments: the stream and the frames take their
    // time on a busy machine.
    the().stream->set(level);
    const std::string first = run.screenshotUntil([&](const std::string& p) { return misreading(p, level, banked).empty(); });
    ASSERT_FALSE(first.empty()) << run.output();
    the().stream->set(banked);
    const std::string second =
        run.screenshotUntil([&](const std::string& p) { return misreading(p, banked, level).empty(); });
    ASSERT_FALSE(second.empty()) << run.output();
    if (const char* keep = std::getenv("VANTORA_KEEP_SCREENSHOTS"))
        for (const std::string& shot : {first, second})
            fs::copy_file(shot, fs::path(keep) / fs::path(shot).filename(), fs::copy_options::overwrite_existing);

    EXPECT_EQ(misreading(first, level, banked), "") << "level at 1000 ft";
    EXPECT_EQ(misreading(second, banked, level), "") << "banked at 2500 ft";
    device->drop();
}

// The logbook in its automatic mode on a real receiver: ownship reports of a take-off from Hamburg
// (EDDH, 53 ft, on the demo chart) and a landing there. The program opens a flight when the
// aircraft climbs away fast and closes it after the roll-out; python's csv module then reads one
// flight from and to EDDH with one landing from data/logbook.csv, saved as the flight closed.
TEST_F(GDL90EndToEnd, LogbookRecordsAFlightFromAndToADemoChartAirport) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) SKIP_OR_FAIL_IN_CI() << "python3 not available";
    const std::string csvFile = the().app / "data/logbook.csv";

    Phase standing{0.0, 0.0, 53.0, 0.0, 53.6304, 9.98823};
    Phase climbing = standing;
    climbing.altitudeFt = 1500.0;
    climbing.groundSpeedKt = 110.0;
    Phase rolledOut = standing;
    rolledOut.altitudeFt = 60.0;
    rolledOut.groundSpeedKt = 5.0;

    probe::RunningCockpit& run = the().run;
    const auto logged = [&](const std::string& line) {
        return waitFor([&] { return run.output().find(line) != std::string::npos; }, waitlimits::kStart);
    };
    the().stream->set(standing);
    the().stream->set(climbing);
    ASSERT_TRUE(logged(" opened at EDDH")) << run.output();
    the().stream->set(rolledOut);
    ASSERT_TRUE(logged(" closed at EDDH")) << run.output();
    // Saved (whole, by a rename) right after the line that tells the flight closed.
    ASSERT_TRUE(waitFor([&] { return TempDir::read(csvFile).find("EDDH") != std::string::npos; }, waitlimits::kAnswer))
        << run.output();

    const std::string script =
        "import csv, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))\n"
        "for r in rows[1:]:\n"
        "    print(r[3].split('\\n')[0], r[5].split('\\n')[0], r[9], sep='|')\n";
    const std::string command = "python3 -c \"" + script + "\" " + csvFile;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string flights;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) flights += buffer;
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(flights, "EDDH|EDDH|1\n") << TempDir::read(csvFile);
}

// FIS-B over the receiver: flying over Massachusetts Bay, 18 NM east of Boston, and passing on the
// frame set's ground uplinks. The weather manager takes the texts from the "UAT Uplink" sensor and
// files them under the demo chart's airports: the Boston METAR, the winds of "BOS", found as
// KBOS through the IATA table, and La Guardia's METAR, sent as two segments, once both are in.
TEST_F(GDL90EndToEnd, FisBTextsReachTheWeatherOfDemoChartAirports) {
    ASSERT_EQ(IniFile(the().app / "data/config.ini").get("", "D" + std::to_string(ISensorData::UAT_UPLINK)), "1");

    const std::vector<gdl90stream::Bytes> uplinks = frameSetUplinks();
    ASSERT_EQ(uplinks.size(), 7u);
    the().stream->set(Phase{0.0, 0.0, 3000.0, 120.0, 42.35, -70.60});
    gdl90stream::LoopbackSender sender(the().port);
    std::atomic<bool> stopped{false};
    // The uplinks again every half second, as a ground station repeats its products.
    std::thread uplinker([&] {
        while (!stopped) {
            for (const auto& message : uplinks) sender.send(message);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    });
    struct Stop {
        std::atomic<bool>& flag;
        std::thread& thread;
        ~Stop() {
            flag = true;
            thread.join();
        }
    } stopUplinks{stopped, uplinker};

    probe::RunningCockpit& run = the().run;
    const auto filed = [&] {
        const std::string out = run.output();
        const size_t winds = out.find(", BOS, KBOS\n");
        const size_t lineStart = winds == std::string::npos ? winds : out.rfind("isWinds: ", winds);
        return out.find("addTextFISData: \"METAR KBOS 121254Z") != std::string::npos && lineStart != std::string::npos &&
               out.compare(lineStart, 20, "isWinds: -2147483648") != 0 &&
               out.find("addTextFISData: \"METAR KLGA 121251Z 20010KT 10SM BKN040 21/14 A3001\"") != std::string::npos;
    };
    ASSERT_TRUE(waitFor(filed, waitlimits::kStart)) << run.output();
    const std::string out = run.output();
    // Every DLAC text of the set was offered to the intake; the plain-text product and the text
    // behind the zero-length frame were not.
    EXPECT_NE(out.find("addTextFISData: \"TAF.AMD KJFK"), std::string::npos);
    EXPECT_NE(out.find("addTextFISData: \"METAR EDDV"), std::string::npos);
    EXPECT_EQ(out.find("PLAIN TEXT PRODUCT"), std::string::npos);
    EXPECT_EQ(out.find("METAR KEWR"), std::string::npos);
    // A segment alone never reaches the intake.
    EXPECT_EQ(out.find("addTextFISData: \"METAR KLGA 121251Z 20010KT\""), std::string::npos);
}

}  // namespace gdl90_end_to_end_test
