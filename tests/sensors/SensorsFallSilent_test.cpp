// Every kind of sensor of the factory table, the main attitude sensor with either engine, and the
// two serial ones, each fed by its own kind of source (loopback sockets, the fake USB unit, a
// pseudo-terminal), then left without data: nothing is current before the first data, what it
// was fed is current while fed and for as long as its time-out allows, and nothing is current
// once the time-out has passed. A record that is not current counts as none for every page, so
// this is what keeps a page from freezing on the last numbers of a source that fell silent.
// The program's clock is held and moved by the test; the sources' threads run in real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FakeMirvakUnit.h"
#include "FakeSensors.h"
#include "FakeUsbUnit.h"
#include "GDL90Stream.h"
#include "HeldClock.h"
#include "JsonRpcPeerKit.h"
#include "LoopbackTCPServer.h"
#include "NetTestKit.h"
#include "PtyPair.h"
#include "QuietAppFolder.h"
#include "TempDir.h"
#include "WaitLimits.h"
#include "common/SimpleSockets.h"
#include "common/timing.h"
#include "fusion/IRawSource.h"
#include "fusion/InternalSensorFusion.h"
#include "fusion/NMEA_Parser.h"
#include "fusion/SensorData.h"
#include "fusion/TurnRate_Data.h"
#include "fusion/VerticalSpeed_Data.h"
#include "panels/WarningLamp.h"
#include "sensors/AutopilotSentences.h"
#include "sensors/ComGPSReceiver.h"
#include "sensors/CurrentRecords.h"
#include "sensors/FlightGearSensor.h"
#include "sensors/FlightGearSocket.h"
#include "sensors/FlightStateIMU.h"
#include "sensors/FlyBoxSensor.h"
#include "sensors/GDL90Sensor.h"
#include "sensors/GDL90SensorFactory.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/LevilSensor.h"
#include "sensors/LogFileForwarder.h"
#include "sensors/LogFileSensor.h"
#include "sensors/PositionSimulationSensor.h"
#include "sensors/RPCSensor.h"
#include "sensors/RecordingFile.h"
#include "sensors/SDatReader.h"
#include "sensors/SensorFusionClient.h"
#include "sensors/SensorManager.h"
#include "sensors/UDPForwarder.h"
#include "sensors/UDPSensor.h"
#include "sensors/USBSensor.h"
#include "sensors/USBSensorPrivate.h"
#include "sensors/XPlaneSensor.h"
#include "sensors/XPlaneSensorFactory.h"

namespace sensors_fall_silent_test {

using Clock = std::chrono::steady_clock;
using Types = std::vector<ISensorData::Type>;
using Bytes = std::vector<unsigned char>;

std::string nmea(const std::string& body) {
    char sum[8];
    std::snprintf(sum, sizeof sum, "*%02X\r\n", calculateNMEAChecksum(body) & 0xFF);
    return "$" + body + sum;
}

// A GGA fix whose time moves on by a tenth of a second with every call, so each one is a new fix.
std::string nextGga(int& tenths) {
    ++tenths;
    char body[128];
    std::snprintf(body, sizeof body, "GPGGA,12%02d%04.1f,4715.0000,N,01121.0000,E,1,08,0.9,600.0,M,46.9,M,,",
                  tenths / 600 % 60, tenths % 600 / 10.0);
    return nmea(body);
}

std::unique_ptr<SensorManager> recordMaker() {
    auto manager = std::make_unique<SensorManager>(nullptr, "/nonexistent/");
    registerSensorDataFactories(manager.get());
    return manager;
}

// A sensor with its source. feed() gives the source one round of data before a frame.
struct Rig {
    virtual ~Rig() = default;
    virtual ISensor& sensor() = 0;
    virtual void feed() = 0;
    // The source stops; the data in flight are taken in.
    virtual void fallSilent() {}
    virtual void frame() { sensor().Update(); }
    // NMEA sentences, for the kinds that read them.
    virtual void sendSentences(const std::string&) {}
    // Run after every frame, as the sensor manager forwards after each update.
    std::function<void()> afterFrame;
};

// What a kind is fed, and for how long after its last data it is current (its time-out,
// milliseconds; negative: none).
struct Fed {
    Types types;
    double silenceMs;
};

struct Env {
    HeldClock& clock;
    TempDir& dir;      // the kind's own
    Context& context;  // a program on the null device, for the sensors that live in one
};

struct Kind {
    const char* name;
    std::function<std::unique_ptr<Rig>(Env&)> make;  // null: the kind cannot run here (said why)
    std::vector<Fed> fed;
    bool dataAtStart = false;  // a recording holds its data from the start
};

// ---- The main attitude sensor's engines ----

// The device's sensors as the built-in engine reads them: acceleration, rotation rate, field
// and a fix with a new time at every pass while talking, nothing otherwise. The fixes climb, so
// the engine computes a vertical speed from them.
class ScriptedUnit : public IRawSource {
public:
    void receiveAndLockData(ThreadInfo*, unsigned int) override {
        if (talking) stamp += 100;
        ++passes;
    }
    void unLock() override {}
    bool getCompatibility() override { return true; }
    bool getAcc(irr::core::vector3d<double>& v) override { return v = {0, -9.81, 0}, talking.load(); }
    bool getGyro(irr::core::vector3d<double>& v) override { return v = {0, 0, 0}, talking.load(); }
    bool getMag(irr::core::vector3d<double>& v) override { return v = {20, -40, 10}, talking.load(); }
    bool getUnCalibratedMag(irr::core::vector3d<double>& v) override { return getMag(v); }
    bool getGPS(GPS_Data& g) override {
        if (!talking || !fixes) return false;
        g = GPS_Data();
        g.timeStamp = stamp;
        g.latitude = 47.25;
        g.longitude = 11.35;
        g.altitude = 600.0 + stamp * 0.001;
        g.fixQuality = 1;
        g.satellites = 8;
        g.pdop = 1.5;
        g.status = 1;
        g.groundSpeed = 90.0;
        g.positionAvail = g.altitudeAvail = g.speedAvail = g.trackAvail = g.timeAvail = true;
        return true;
    }
    bool getIntegratedMatrix(Matrix3x3& m) override { return m = Matrix3x3(), talking.load(); }
    bool getDeltaMatrix(Matrix3x3& d, double& t0, double& t1) override {
        d = Matrix3x3();
        t0 = t1 = getSecs();
        return true;
    }
    std::string getRawNMEA() override { return ""; }
    void setInterpolatedMatrix(ThreadInfo*, const Matrix3x3&) override {}
    void setCalibrationBias(ThreadInfo*, double, double, double, double) override {}
    void setMagCalibration(ThreadInfo*, double, double, double) override {}
    void setCalibrationMatrix(ThreadInfo*, const Matrix3x3&) override {}
    bool receiveUnCorrectedAcc(ThreadInfo*, irr::core::vector3d<double>&) override { return false; }
    bool getConnectivity() override { return true; }
    std::string getName() override { return "scripted unit"; }

    std::atomic<bool> talking{false};
    std::atomic<bool> fixes{true};  // while talking, a fix comes with every pass
    std::atomic<uint32_t> stamp{1000};
    std::atomic<int> passes{0};
};

struct BuiltInEngineRig : Rig {
    explicit BuiltInEngineRig(Env& env) {
        FusionSettings settings;
        settings.timeout = 2000;
        // On the held clock the fixes come without time between them, which the plausibility
        // filter refuses once they move.
        settings.useGPSFilter = false;
        imu = std::make_unique<FlightStateIMU>(FlightStateIMU::ASK_USER, &env.context, nullptr, settings);
        IRotationEstimation* none[InternalSensorFusion::kEstimatorCount] = {};
        // The engine makes an attitude; the sensor is told it does not, so that no gyro
        // calibration prompt waits for an answer.
        imu->useEngine(std::make_unique<InternalSensorFusion>(nullptr, &unit, nullptr, none,
                                                              env.dir / "calibration.ini", settings, nullptr),
                       false);
    }
    ~BuiltInEngineRig() override { imu.reset(); }  // the engine's thread ends before the unit goes
    ISensor& sensor() override { return *imu; }
    void feed() override { unit.talking = true; }
    void fallSilent() override {
        unit.talking = false;
        // Two passes of the fusion thread after the change: none of them delivered anything.
        const int seen = unit.passes;
        const auto limit = Clock::now() + waitlimits::kAnswer;
        while (unit.passes < seen + 2 && Clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ScriptedUnit unit;
    std::unique_ptr<FlightStateIMU> imu;
};

struct WifiUnitRig : Rig {
    explicit WifiUnitRig(Env& env) {
        udpPort = freePort();
        imu = std::make_unique<FlightStateIMU>(FlightStateIMU::ASK_USER, &env.context, nullptr, FusionSettings());
        imu->useEngine(std::make_unique<SensorFusionClient>(records.get(), nullptr, unit.address, unit.fusion.port(),
                                                            udpPort, 70000, 0),
                       false);
    }
    ISensor& sensor() override { return *imu; }
    void feed() override {
        for (ISensorData* r : {static_cast<ISensorData*>(&attitude), static_cast<ISensorData*>(&position)}) {
            int length = 0;
            const void* form = r->serialize(&length);
            unit.data.sendTo(udpPort, fakemirvak::record(static_cast<unsigned char>(r->getType()), form, length));
        }
    }
    std::unique_ptr<SensorManager> records = recordMaker();
    fakemirvak::Unit unit;
    int udpPort = 0;
    Attitude_Data attitude;
    Position_Data position{11.35, 47.25, 1};
    std::unique_ptr<FlightStateIMU> imu;
};

// ---- The receivers ----

struct ReplayRig : Rig {
    ReplayRig(Env& env, HeldClock& clock) : clock(clock) {
        // Altitude and heading every 100 ms for two seconds.
        std::string bytes;
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        u32(1);
        u32(0);
        u32(ISensorData::TYPE_COUNT);
        for (uint32_t t = 0; t < ISensorData::TYPE_COUNT; ++t) u32(t);
        for (uint32_t i = 0; i < 20; ++i) {
            Altitude_Data altitude(100.0 + i, 1000 + 100 * i);
            Heading_Data heading(90.0, 1000 + 100 * i);
            for (ISensorData* r : {static_cast<ISensorData*>(&altitude), static_cast<ISensorData*>(&heading)}) {
                int length = 0;
                const void* form = r->serialize(&length);
                u32(1000 + 100 * i);
                u32(static_cast<uint32_t>(r->getType()));
                u32(static_cast<uint32_t>(length));
                bytes.append(static_cast<const char*>(form), static_cast<size_t>(length));
            }
        }
        manager->setPlaybackLoop(false);
        testing::internal::CaptureStdout();
        replay = std::make_unique<LogFileSensor>(nullptr, env.dir.write("flight.dat", bytes), manager.get(),
                                                 ISensor::MAYBE_WRONG);
        testing::internal::GetCapturedStdout();
    }
    ISensor& sensor() override { return *replay; }
    void feed() override {}
    // The recording plays to its end: that is where its data stop.
    void fallSilent() override {
        clock.advanceMs(3000);
        replay->Update();
    }
    HeldClock& clock;
    std::unique_ptr<SensorManager> manager = recordMaker();
    std::unique_ptr<LogFileSensor> replay;
};

struct UdpRig : Rig {
    UdpRig() {
        udp = std::make_unique<UDPSensor>(nullptr, false, 0, 0, 500, Types{ISensorData::ALTITUDE, ISensorData::ATTITUDE},
                                          manager.get());
        udp->Update();  // the first poll opens the socket
        sender = std::make_unique<gdl90stream::LoopbackSender>(udp->getLocalPort());
    }
    ISensor& sensor() override { return *udp; }
    // A forwarded record: "SDat", type, length, a checksum over the rest, warning, sequence, form.
    Bytes record(const ISensorData& data) {
        int length = 0;
        const auto* form = static_cast<const unsigned char*>(const_cast<ISensorData&>(data).serialize(&length));
        Bytes r = {'S', 'D', 'a', 't'};
        for (int32_t v : {static_cast<int32_t>(data.getType()), static_cast<int32_t>(length)})
            for (int shift = 0; shift < 32; shift += 8) r.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> shift));
        r.push_back(0);
        r.push_back(0);
        r.push_back(++sequence);
        r.insert(r.end(), form, form + length);
        unsigned sum = 0;
        for (size_t i = 0; i < r.size(); ++i)
            if (i != 12) sum += r[i];
        r[12] = static_cast<unsigned char>(sum % 256);
        return r;
    }
    void feed() override {
        sender->send(record(Altitude_Data(300.0, 1)));
        sender->send(record(Attitude_Data(Matrix3x3())));
    }
    std::unique_ptr<SensorManager> manager = recordMaker();
    std::unique_ptr<UDPSensor> udp;
    std::unique_ptr<gdl90stream::LoopbackSender> sender;
    unsigned char sequence = 0;
};

struct FlyBoxRig : Rig {
    // In a program (context and factory given) the sensor also sends the autopilot sentences.
    explicit FlyBoxRig(HeldClock& clock, Context* context = nullptr, ISensorFactory* factory = nullptr) : clock(clock) {
        FlyBoxEndpoint endpoint;
        endpoint.address = "127.0.0.1";
        endpoint.port = box.port();
        endpoint.silenceLimit = 600.0;  // the link stays up: the records' own silence is looked at
        endpoint.retryDelay = 0.05;
        flybox = std::make_unique<FlyBoxSensor>(context, factory, endpoint);
        accepted = box.accept();
    }
    ISensor& sensor() override { return *flybox; }
    // Ten times a second, as the box sends: a turn rate needs two headings some time apart.
    void feed() override {
        clock.advanceMs(100);
        box.write(nmea("PFBX,5,-10,45,45,1000,500,1013.25,90,0.1") +
                  nmea("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"));
    }
    void sendSentences(const std::string& text) override { box.write(text); }
    void fallSilent() override {
        // What the link's thread read last reaches the sensor.
        const auto until = Clock::now() + std::chrono::milliseconds(100);
        while (Clock::now() < until) {
            flybox->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    HeldClock& clock;
    LoopbackTCPServer box;
    bool accepted = false;
    std::unique_ptr<FlyBoxSensor> flybox;
};

struct FlightGearRig : Rig {
    FlightGearRig() {
        auto socket = std::make_unique<FlightGearSocket>(0, "127.0.0.1");
        sender = std::make_unique<gdl90stream::LoopbackSender>(localPort(socket->getSocketHandle()));
        flightgear = std::make_unique<FlightGearSensor>(nullptr, std::move(socket));
    }
    ISensor& sensor() override { return *flightgear; }
    void feed() override { send(0.0); }
    void send(double headingDegrees) {
        FlightGearData d;
        d.latitude = 47.25;
        d.longitude = 11.35;
        d.altitude = 2000.0;
        d.rotation[1] = headingDegrees / 57.29577950560105;
        unsigned char wire[kFlightGearRecordLength];
        encodeFlightGearRecord(d, wire);
        sender->send(wire, sizeof wire);
    }
    std::unique_ptr<gdl90stream::LoopbackSender> sender;
    std::unique_ptr<FlightGearSensor> flightgear;
};

struct XPlaneRig : Rig {
    XPlaneRig() : factory(nullptr, manager.get()) {
        xplane = std::make_unique<XPlaneSensor>(&factory, manager.get(), ISensor::GOOD, 0, XPlaneSensorFactory::kBufferSize);
        sender = std::make_unique<gdl90stream::LoopbackSender>(xplane->getLocalPort());
    }
    ISensor& sensor() override { return *xplane; }
    // Groups 17 (pitch, bank, heading) and 20 (latitude, longitude, altitude).
    void feed() override {
        Bytes datagram = {'D', 'A', 'T', 'A', '*'};
        auto group = [&](int32_t index, std::vector<float> values) {
            values.resize(8, 0.0f);
            const auto* raw = reinterpret_cast<const unsigned char*>(&index);
            datagram.insert(datagram.end(), raw, raw + 4);
            const auto* v = reinterpret_cast<const unsigned char*>(values.data());
            datagram.insert(datagram.end(), v, v + 32);
        };
        group(17, {2.0f, -5.0f, 90.0f});
        group(20, {47.25f, 11.35f, 3000.0f});
        sender->send(datagram);
    }
    std::unique_ptr<SensorManager> manager = recordMaker();
    XPlaneSensorFactory factory;
    std::unique_ptr<XPlaneSensor> xplane;
    std::unique_ptr<gdl90stream::LoopbackSender> sender;
};

struct Gdl90Rig : Rig {
    Gdl90Rig() : factory(nullptr) {
        GDL90Sensor::Source source;
        source.port = 0;
        gdl90 = std::make_unique<GDL90Sensor>(nullptr, source, &factory, manager.get(), GDL90Sensor::Generic);
        sender = std::make_unique<gdl90stream::LoopbackSender>(gdl90->getLocalUdpPort(0));
    }
    ISensor& sensor() override { return *gdl90; }
    // A heartbeat, an AHRS report and an ownship report with a position.
    void feed() override {
        gdl90stream::ForeFlightAhrs ahrs;
        ahrs.rollDeg = 10.0;
        ahrs.pitchDeg = 2.0;
        ahrs.headingDeg = 90.0;
        gdl90stream::Ownship ownship;
        ownship.latitude = 47.25;
        ownship.longitude = 11.35;
        ownship.nic = 8;
        ownship.nacp = 9;
        sender->send(gdl90stream::join({gdl90stream::Heartbeat().frame(), ahrs.frame(), ownship.frame()}));
    }
    std::unique_ptr<SensorManager> manager = recordMaker();
    GDL90SensorFactory factory;
    std::unique_ptr<GDL90Sensor> gdl90;
    std::unique_ptr<gdl90stream::LoopbackSender> sender;
};

// The simulated position: "fed" by placing it; a simulation never falls silent.
struct SimulationRig : Rig {
    explicit SimulationRig(Env& env) : simulation(std::make_unique<PositionSimulationSensor>(&env.context)) {}
    ISensor& sensor() override { return *simulation; }
    void feed() override {
        if (!placed) simulation->setSimulation(ChartPosition{11.35, 47.25}, 90, 900);
        placed = true;
    }
    std::unique_ptr<PositionSimulationSensor> simulation;
    bool placed = false;
};

struct RpcRig : Rig {
    RpcRig() {
        RPCSensor::Timing timing;
        timing.retrySeconds = 0.05;
        timing.pingIntervalMs = 200;
        timing.pingTimeoutMs = 1000;
        timing.connectTimeoutMs = 2000;
        rpc = std::make_unique<RPCSensor>(nullptr, RPCSensor::ELEKTRA_SOLAR, "127.0.0.1",
                                          static_cast<unsigned short>(peer.getPort()), nullptr, manager.get(), timing);
    }
    ISensor& sensor() override { return *rpc; }
    // At most ten samples a second: the service writes what it is told in its own time, and what
    // is still queued when the test stops feeding would reach the sensor after it fell silent.
    void feed() override {
        if (rpc->getConnectionState() != IMinimalRPCClient::CONNECTED || Clock::now() < nextSample) return;
        nextSample = Clock::now() + std::chrono::milliseconds(100);
        peer.command(R"({"send": "{\"jsonrpc\":\"2.0\",\"method\":\"updateSensorData\",\"params\":[{\"altitude\":350.5,)"
                     R"(\"latitude\":47.25,\"longitude\":11.35,\"satCount\":8,\"warningLevel\":0}]}"})");
    }
    void fallSilent() override {
        const auto until = Clock::now() + std::chrono::milliseconds(300);
        while (Clock::now() < until) {
            rpc->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    rpcpeer::Peer peer;
    std::unique_ptr<SensorManager> manager = recordMaker();
    std::unique_ptr<RPCSensor> rpc;
    Clock::time_point nextSample = Clock::now();
};

struct UsbRig : Rig {
    explicit UsbRig(Env& env) {
        USBSensorDevices devices;
        devices.usb = unit.device;
        devices.makeRadios = [] { return fakeusbunit::noDongles(); };
        usb = std::make_unique<USBSensor>(&env.context, nullptr, false, devices);
    }
    ~UsbRig() override { usb.reset(); }
    ISensor& sensor() override { return *usb; }
    // The unit's samples and a new fix, as the unit sends them.
    void feed() override { sendSentences(nextGga(tenths)); }
    void sendSentences(const std::string& text) override {
        std::lock_guard<std::mutex> guard(usb->getLink()->dataMutex);
        unit.pump();
        for (int i = 0; i < 5; ++i) unit.call(6, fakeusbunit::inertial(0, 0, 0, 0, 0, -5461, stamp += 2000));
        unit.call(1, fakeusbunit::text(text));
    }
    void fallSilent() override {
        // Whatever the unit sent last is taken in by the fusion thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        usb->Update();
    }
    fakeusbunit::FakeUsbUnit unit;
    std::unique_ptr<USBSensor> usb;
    uint32_t stamp = 0;
    int tenths = 0;
};

// The serial ones on a pseudo-terminal: the far end writes what a device would send.
struct SerialRig : Rig {
    SerialRig(Env& env, const std::function<ISensor*(const std::string&)>& open, std::function<std::string()> sentences)
        : pty(env.dir.path()), sentences(std::move(sentences)) {
        if (pty.ready()) serial.reset(open(pty.a));
    }
    ISensor& sensor() override { return *serial; }
    void feed() override { pty.write(sentences()); }
    void sendSentences(const std::string& text) override { pty.write(text); }
    void fallSilent() override {
        const auto until = Clock::now() + std::chrono::milliseconds(100);
        while (Clock::now() < until) {
            serial->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    PtyPair pty;
    std::function<std::string()> sentences;
    std::unique_ptr<ISensor> serial;
};

std::unique_ptr<Rig> serialRig(Env& env, const std::function<ISensor*(const std::string&)>& open,
                               std::function<std::string()> sentences) {
    if (!PtyPair::socatAvailable()) {
        ADD_FAILURE() << "socat is not installed";
        return nullptr;
    }
    auto rig = std::make_unique<SerialRig>(env, open, std::move(sentences));
    if (!rig->serial) ADD_FAILURE() << "no pseudo-terminal pair";
    return rig->serial ? std::move(rig) : nullptr;
}

std::unique_ptr<Rig> flyBoxRig(Env& env) {
    auto rig = std::make_unique<FlyBoxRig>(env.clock);
    if (!rig->accepted) ADD_FAILURE() << "the FlyBox link did not connect";
    return rig->accepted ? std::move(rig) : nullptr;
}

std::unique_ptr<Rig> rpcRig(Env&) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) {
        std::printf("JSON-RPC sensor left out: no python3 for its loopback service\n");
        return nullptr;
    }
    auto rig = std::make_unique<RpcRig>();
    if (!rig->peer.ok()) ADD_FAILURE() << "the JSON-RPC peer did not start";
    return rig->peer.ok() ? std::move(rig) : nullptr;
}

std::unique_ptr<Rig> serialGnssRig(Env& env) {
    return serialRig(
        env, [](const std::string& device) { return new ComGPSReceiver(device, 256, 1000, 4800, 1.0, 10.0); },
        [] {
            return nmea("GPGGA,120000.00,4715.0000,N,01121.0000,E,1,08,0.9,600.0,M,46.9,M,,") +
                   nmea("GPRMC,120000.00,A,4715.0000,N,01121.0000,E,090.0,045.0,181226,,,A");
        });
}

const Types kAll = [] {
    Types all;
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) all.push_back(static_cast<ISensorData::Type>(t));
    return all;
}();

std::vector<Kind> kinds() {
    using T = ISensorData;
    return {
        {"main attitude sensor, built-in engine",
         [](Env& env) { return std::make_unique<BuiltInEngineRig>(env); },
         {{{T::ATTITUDE, T::HEADING, T::TURN_RATE, T::ACCELERATION, T::RAW}, 2000},
          {{T::GPS, T::POSITION, T::ALTITUDE, T::GROUND_SPEED, T::VERTICAL_SPEED}, 3000}}},
        {"main attitude sensor, WiFi unit", [](Env& env) { return std::make_unique<WifiUnitRig>(env); },
         {{{T::ATTITUDE, T::POSITION}, 2000}}},
        {"replay", [](Env& env) { return std::make_unique<ReplayRig>(env, env.clock); },
         {{{T::ALTITUDE, T::HEADING}, 5000}}, true},
        {"UDP", [](Env&) { return std::make_unique<UdpRig>(); }, {{{T::ALTITUDE, T::ATTITUDE}, 500}}},
        {"FlyBox", flyBoxRig,
         {{{T::ATTITUDE, T::HEADING, T::TURN_RATE, T::ACCELERATION, T::AIR_SPEED, T::OUTSIDE_PRESSURE}, 2000},
          {{T::GPS, T::POSITION, T::GROUND_SPEED}, 3000}}},
        {"FlightGear", [](Env&) { return std::make_unique<FlightGearRig>(); },
         {{{T::ATTITUDE, T::POSITION, T::ALTITUDE}, 999}}},
        {"X-Plane", [](Env&) { return std::make_unique<XPlaneRig>(); },
         {{{T::ATTITUDE, T::HEADING, T::POSITION, T::ALTITUDE}, 999}}},
        // Silent, the device is disconnected after its 2 s; its messages would last longer.
        {"GDL 90", [](Env&) { return std::make_unique<Gdl90Rig>(); }, {{{T::ATTITUDE, T::POSITION}, 2000}}},
        {"position simulation", [](Env& env) { return std::make_unique<SimulationRig>(env); },
         {{{T::POSITION, T::ALTITUDE, T::HEADING, T::ATTITUDE}, -1}}},
        {"JSON-RPC sensor", rpcRig,
         // Silent, the service misses its pings: the connection ends after the ping time-out.
         {{{T::ALTITUDE, T::POSITION}, 1000}}},
        // Silent, the link counts the unit as gone after 1.5 s.
        {"USB unit", [](Env& env) { return std::make_unique<UsbRig>(env); },
         {{{T::ATTITUDE, T::HEADING, T::ACCELERATION, T::POSITION, T::ALTITUDE}, 1500}}},
        {"serial GNSS receiver", serialGnssRig,
         {{{T::GPS, T::POSITION, T::ALTITUDE, T::GROUND_SPEED, T::HEADING}, 1000}}},
        {"serial Levil AHRS",
         [](Env& env) {
             return serialRig(
                 env, [](const std::string& device) { return new LevilSensor(device, 256, 1000, 4800); },
                 [] { return std::string("$RPYL,100,-50,900,0,30,1000,0,0\r\n"); });
         },
         {{{T::ATTITUDE, T::HEADING, T::ACCELERATION, T::TURN_RATE}, 1000}}},
    };
}

// The types of the list that the sensor has current data of, e.g. "1 4".
std::string current(ISensor& sensor, const Types& types) {
    std::string list;
    for (ISensorData::Type t : types)
        if (sensor.hasCurrentData(t)) list += (list.empty() ? "" : " ") + std::to_string(t);
    return list;
}

// The types of the list, e.g. "1 4".
std::string names(const Types& types) {
    std::string list;
    for (ISensorData::Type t : types) list += (list.empty() ? "" : " ") + std::to_string(t);
    return list;
}

// Frames (fed or not) until the state holds or the limit passes in real time.
bool framesUntil(Rig& rig, bool feeding, const std::function<bool()>& state,
                 std::chrono::milliseconds limit = std::chrono::duration_cast<std::chrono::milliseconds>(waitlimits::kAnswer)) {
    const auto until = Clock::now() + limit;
    for (;;) {
        if (feeding) rig.feed();
        rig.frame();
        if (rig.afterFrame) rig.afterFrame();
        if (state()) return true;
        if (Clock::now() > until) return false;
        // Not faster than the sources are read: nothing fed may wait in a queue when they stop.
        std::this_thread::sleep_for(std::chrono::milliseconds(feeding ? 10 : 2));
    }
}

void settle(Rig& rig) {
    framesUntil(rig, false, [] { return false; }, std::chrono::milliseconds(50));
}

// Every kind runs in a program on the null device, on the held clock.
class SensorsFallSilent : public ::testing::Test {
protected:
    void SetUp() override {
        seedQuietAppFolder(appDir);
        app.device = createQuietNullDevice(1280, 720);
        ASSERT_NE(app.device, nullptr);
        program = &app.start(appDir);
    }

    HeldClock clock{static_cast<uint64_t>(getSecs() * 1e9) + 1000000000000ull};
    ScopedClock scoped{clock};
    TempDir appDir;
    NullDeviceApp app;
    Context* program = nullptr;
};

TEST_F(SensorsFallSilent, NothingBeforeTheFirstDataWhatWasFedUntilItsTimeOutNothingAfter) {
    Context& context = *program;
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        TempDir dir;
        Env env{clock, dir, context};
        std::unique_ptr<Rig> rig = kind.make(env);
        if (!rig) continue;
        Types fed;
        for (const Fed& f : kind.fed) fed.insert(fed.end(), f.types.begin(), f.types.end());

        // Before the first data: nothing, however long it waits (a recording: nothing it lacks).
        Types never;
        for (ISensorData::Type t : kAll)
            if (!kind.dataAtStart || std::find(fed.begin(), fed.end(), t) == fed.end()) never.push_back(t);
        settle(*rig);
        if (!kind.dataAtStart) {
            clock.advanceMs(10000);
            settle(*rig);
        }
        EXPECT_EQ(current(rig->sensor(), never), "") << "before the first data";

        // Fed: what it was fed.
        std::string all;
        for (ISensorData::Type t : fed) all += (all.empty() ? "" : " ") + std::to_string(t);
        EXPECT_TRUE(framesUntil(*rig, true, [&] { return current(rig->sensor(), fed) == all; }))
            << "fed, current: " << current(rig->sensor(), fed) << " of " << all;

        // Silent: each group current just within its time-out and not just after it.
        rig->fallSilent();
        settle(*rig);
        std::vector<Fed> groups = kind.fed;
        std::sort(groups.begin(), groups.end(), [](const Fed& a, const Fed& b) { return a.silenceMs < b.silenceMs; });
        double elapsed = 0.0;
        bool timesOut = true;
        for (const Fed& g : groups) {
            std::string names;
            for (ISensorData::Type t : g.types) names += (names.empty() ? "" : " ") + std::to_string(t);
            if (g.silenceMs < 0) {
                clock.advanceMs(3600000.0);
                settle(*rig);
                EXPECT_EQ(current(rig->sensor(), g.types), names) << "without a time-out, an hour later";
                timesOut = false;
                continue;
            }
            clock.advanceMs(g.silenceMs - 100.0 - elapsed);
            settle(*rig);
            EXPECT_EQ(current(rig->sensor(), g.types), names) << "100 ms before the time-out of " << g.silenceMs << " ms";
            clock.advanceMs(200.0);
            EXPECT_TRUE(framesUntil(*rig, false, [&] { return current(rig->sensor(), g.types).empty(); }))
                << "100 ms after the time-out of " << g.silenceMs << " ms: " << current(rig->sensor(), g.types);
            elapsed = g.silenceMs + 100.0;
        }
        if (timesOut) EXPECT_EQ(current(rig->sensor(), kAll), "") << "after every time-out";
        rig.reset();
    }
}

// A receiver that loses its fix goes on sending, at the last position: RMC status V, GGA
// quality 0, GSA fix type 1, once a second. Every kind that reads NMEA takes one such sentence
// every 5 s; none of them may bring a position, altitude, speed or track, so once the last fix's
// time-out has passed they stay not current until a fix comes again.
// A fix: the GGA (position, altitude), the GSA and the RMC (position, speed, track), or the
// GSA with only one of them, as when a receiver's other sentence stops.
std::string fixAt(int second, bool gga = true, bool rmc = true) {
    char body[3][128];
    std::snprintf(body[0], sizeof body[0], "GPGGA,1200%02d.00,4715.0000,N,01121.0000,E,1,08,0.9,600.0,M,46.9,M,,", second);
    std::snprintf(body[1], sizeof body[1], "GPGSA,A,3,04,05,09,12,24,,,,,,,,1.8,0.9,1.5");
    std::snprintf(body[2], sizeof body[2], "GPRMC,1200%02d.00,A,4715.0000,N,01121.0000,E,100.0,045.0,181226,,,A", second);
    return (gga ? nmea(body[0]) : std::string()) + nmea(body[1]) + (rmc ? nmea(body[2]) : std::string());
}

std::string noFixAt(int second) {
    char body[3][128];
    std::snprintf(body[0], sizeof body[0], "GPRMC,1200%02d.00,V,4715.0000,N,01121.0000,E,,,181226,,,N", second);
    std::snprintf(body[1], sizeof body[1], "GPGGA,1200%02d.00,4715.0000,N,01121.0000,E,0,00,99.9,600.0,M,46.9,M,,", second);
    std::snprintf(body[2], sizeof body[2], "GPGSA,A,1,,,,,,,,,,,,,99.9,99.9,99.9");
    return nmea(body[0]) + nmea(body[1]) + nmea(body[2]);
}

TEST_F(SensorsFallSilent, SentencesWithoutAFixBringNothingOfAFix) {
    Context& context = *program;
    using T = ISensorData;
    struct NmeaKind {
        const char* name;
        std::function<std::unique_ptr<Rig>(Env&)> make;
        Types fixTypes;  // what a fix makes current
        double timeOutMs;
        Types fromRmc;  // of them, what only an RMC brings
        Types fromGga;  // and what only a GGA brings
    };
    const NmeaKind kinds[] = {
        {"FlyBox", flyBoxRig, {T::GPS, T::POSITION, T::ALTITUDE, T::GROUND_SPEED}, 3000, {T::GROUND_SPEED}, {T::ALTITUDE}},
        {"fusion engine, NMEA from the USB unit", [](Env& env) { return std::make_unique<UsbRig>(env); },
         {T::POSITION, T::ALTITUDE, T::GROUND_SPEED}, 3000, {T::GROUND_SPEED}, {T::ALTITUDE}},
        {"serial GNSS receiver", serialGnssRig,
         {T::GPS, T::POSITION, T::ALTITUDE, T::GROUND_SPEED, T::HEADING, T::TURN_RATE, T::VERTICAL_SPEED}, 1000,
         {T::GROUND_SPEED, T::HEADING, T::TURN_RATE}, {T::ALTITUDE, T::VERTICAL_SPEED}},
    };
    for (const NmeaKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        TempDir dir;
        Env env{clock, dir, context};
        std::unique_ptr<Rig> rig = kind.make(env);
        if (!rig) continue;
        std::string all;
        for (ISensorData::Type t : kind.fixTypes) all += (all.empty() ? "" : " ") + std::to_string(t);
        // Fixes once a second until every type is current.
        int second = 0;
        auto fixedUntilCurrent = [&] {
            for (int i = 0; i < 3; ++i) {
                rig->sendSentences(fixAt(second++));
                clock.advanceMs(i < 2 ? 1000 : 0);
                settle(*rig);
            }
            return framesUntil(*rig, false, [&] { return current(rig->sensor(), kind.fixTypes) == all; });
        };
        ASSERT_TRUE(fixedUntilCurrent()) << current(rig->sensor(), kind.fixTypes);
        // 15 s without a fix.
        for (int s = 1; s <= 15; ++s) {
            clock.advanceMs(1000);
            rig->sendSentences(noFixAt(second++));
            settle(*rig);
            if (s * 1000.0 > kind.timeOutMs)
                EXPECT_EQ(current(rig->sensor(), kind.fixTypes), "") << s << " s after the last fix";
        }
        clock.advanceMs(1000);
        EXPECT_TRUE(fixedUntilCurrent()) << "a fix again: " << current(rig->sensor(), kind.fixTypes);

        // One of the two sentences stops, the other goes on: what only the stopped one brought
        // times out, the rest stays current. The flags keep what the stopped one brought last,
        // and a GGA once made the last RMC's speed and track current for ever, an RMC the last
        // GGA's altitude.
        for (const bool ggaGoesOn : {true, false}) {
            SCOPED_TRACE(ggaGoesOn ? "the RMC stops" : "the GGA stops");
            const Types& lost = ggaGoesOn ? kind.fromRmc : kind.fromGga;
            Types kept;
            for (ISensorData::Type t : kind.fixTypes)
                if (std::find(lost.begin(), lost.end(), t) == lost.end()) kept.push_back(t);
            for (int s = 1; s <= 5; ++s) {
                clock.advanceMs(1000);
                rig->sendSentences(fixAt(second++, ggaGoesOn, !ggaGoesOn));
                settle(*rig);
                if (s * 1000.0 <= kind.timeOutMs) continue;
                EXPECT_TRUE(framesUntil(*rig, false, [&] { return current(rig->sensor(), kept) == names(kept); }))
                    << s << " s on: " << current(rig->sensor(), kept) << " of " << names(kept);
                EXPECT_EQ(current(rig->sensor(), lost), "") << s << " s after the last one";
            }
            clock.advanceMs(1000);
            EXPECT_TRUE(fixedUntilCurrent()) << "both again: " << current(rig->sensor(), kind.fixTypes);
        }
        rig.reset();
    }
}

// A turn or a climb is current only once the values it is made from were received: the first
// track, heading or altitude gives none and leaves its record as it was; the second gives the
// change over the time between them, nothing of a start value in it. Once, the serial receiver's
// first fix was taken against a start value of 0 at midnight (a climb of 0.0126 m/s from 545 m
// at noon, current), and FlightGear's first record made a turn rate of 0 current, then blurred
// its first rates with that 0 (5.0 deg/s for a turn of 10).
TEST_F(SensorsFallSilent, ATurnOrAClimbComesFromTwoReceivedValues) {
    Context& context = *program;
    using T = ISensorData;
    struct DerivedKind {
        const char* name;
        std::function<std::unique_ptr<Rig>(Env&)> make;
        T::Type from, derived;
        std::function<void(Rig&, int)> send;  // the value number i, half a second after the one before
        double expected;                       // the derived value from the values 0 and 1
    };
    // The receiver's own clock runs in its sentences, a second apart.
    auto rmc = [](int i) {
        char body[128];
        std::snprintf(body, sizeof body, "GPRMC,1200%02d.00,A,4715.0000,N,01121.0000,E,090.0,%05.1f,181226,,,A", i,
                      std::fmod(350.0 + 20.0 * i, 360.0));
        return nmea(body);
    };
    auto gga = [](int i) {
        char body[128];
        std::snprintf(body, sizeof body, "GPGGA,1200%02d.00,4715.0000,N,01121.0000,E,1,08,0.9,%.1f,M,46.9,M,,", i,
                      545.0 + 5.0 * i);
        return nmea(body);
    };
    const DerivedKind kinds[] = {
        {"serial GNSS receiver, turn across north", serialGnssRig, T::HEADING, T::TURN_RATE,
         [&](Rig& rig, int i) { rig.sendSentences(rmc(i)); }, 20.0},
        {"serial GNSS receiver, climb", serialGnssRig, T::ALTITUDE, T::VERTICAL_SPEED,
         [&](Rig& rig, int i) { rig.sendSentences(gga(i)); }, 5.0},
        {"FlightGear, turn across north", [](Env&) { return std::make_unique<FlightGearRig>(); }, T::HEADING,
         T::TURN_RATE, [](Rig& rig, int i) { static_cast<FlightGearRig&>(rig).send(355.0 + 10.0 * i); }, 20.0},
    };
    // The derived record's value and time stamp.
    auto derived = [](ISensor& sensor, T::Type type) {
        ISensorData* data = sensor.getData(type);
        if (type == T::TURN_RATE) {
            const auto* turn = static_cast<TurnRate_Data*>(data);
            return std::make_pair(turn->turnRate, turn->timeStamp);
        }
        const auto* climb = static_cast<VerticalSpeed_Data*>(data);
        return std::make_pair(climb->verticalSpeed, climb->timeStamp);
    };
    for (const DerivedKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        TempDir dir;
        Env env{clock, dir, context};
        std::unique_ptr<Rig> rig = kind.make(env);
        if (!rig) continue;
        ISensor& sensor = rig->sensor();
        bool pushed = false;
        kind.send(*rig, 0);
        ASSERT_TRUE(framesUntil(*rig, false, [&] {
            pushed = pushed || sensor.lastTimeUpdated(kind.derived);
            return sensor.hasCurrentData(kind.from);
        }));
        settle(*rig);
        EXPECT_FALSE(sensor.hasCurrentData(kind.derived)) << "from the first value alone";
        EXPECT_FALSE(pushed || sensor.lastTimeUpdated(kind.derived)) << "a record renewed from the first value";
        EXPECT_EQ(derived(sensor, kind.derived), std::make_pair(0.0, 0u)) << "the record as it was";

        clock.advanceMs(500);
        kind.send(*rig, 1);
        ASSERT_TRUE(framesUntil(*rig, false, [&] { return sensor.hasCurrentData(kind.derived); }));
        EXPECT_NEAR(derived(sensor, kind.derived).first, kind.expected, 1e-9);
        rig.reset();
    }
}

// ---- One kind of data stops while the rest go on ----

// A rig's sensor lent to the program's sensor manager as the default of every type, so that the
// warning lamp and the autopilot read it. The rig keeps it and runs its frames.
class LentSensor : public ISensor {
public:
    explicit LentSensor(ISensor& sensor) : sensor(sensor) {}
    std::string getName() override { return sensor.getName(); }
    bool Update() override { return false; }
    bool lastTimeUpdated(ISensorData::Type type) override { return sensor.lastTimeUpdated(type); }
    ISensorData* getData(ISensorData::Type type) override { return sensor.getData(type); }
    bool isDataTypeSupported(ISensorData::Type type) override { return sensor.isDataTypeSupported(type); }
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return sensor.getSupportedDataTypes(); }
    WarningLevel getWarning(ISensorData::Type type) override { return sensor.getWarning(type); }
    bool hasCurrentData(ISensorData::Type type) override { return sensor.hasCurrentData(type); }

private:
    ISensor& sensor;
};

// The program's sensor manager with a kind of its own that hands out lent sensors.
struct Lender {
    explicit Lender(SensorManager& manager) : manager(manager), factory(new ScriptedSensorFactory("lent")) {
        manager.addSensorFactory(factory);
        index = manager.getSensorFactoryCount() - 1;
    }
    ~Lender() { load("SensorCount = 1\n"); }
    void lend(ISensor& sensor) {
        factory->pending.push_back(new LentSensor(sensor));
        std::string text = "SensorCount = 2\n";
        for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) text += "D" + std::to_string(t) + " = 1\n";
        load(text + "[S1]\nFactoryIndex = " + std::to_string(index) + "\n");
    }
    // Only the null sensor: nothing lent any more.
    void giveBack() { load("SensorCount = 1\n"); }
    void load(const std::string& text) {
        manager.unload();
        IniFile ini;
        ini.setFromString(text.c_str());
        manager.loadSensorSettingsFromIni(&ini, false);
    }
    SensorManager& manager;
    ScriptedSensorFactory* factory;  // the manager's
    unsigned index = 0;
};

// The warning lamp of the default sensors after a frame of the manager, as its colour.
irr::u32 lampColour(Context& context) {
    context.sensorManager->Update();
    const WarningLamp lamp(&context, WarningLamp::DEFAULTSENSORS, false, false);
    const std::vector<irr::video::SColor> colours = lamp.lampColours();
    return colours.size() == 1 ? colours[0].color : 0;
}
constexpr irr::u32 kGreen = 0xFF00FF00;

// The types of the list whose warning is not WRONG, e.g. "1 4".
std::string notWrong(ISensor& sensor, const Types& types) {
    std::string list;
    for (ISensorData::Type t : types)
        if (sensor.getWarning(t) != ISensor::WRONG) list += (list.empty() ? "" : " ") + std::to_string(t);
    return list;
}

// A UDP datagram of X-Plane's data output with the groups given (index, values).
Bytes xplaneDatagram(const std::vector<std::pair<int32_t, std::vector<float>>>& groups) {
    Bytes datagram = {'D', 'A', 'T', 'A', '*'};
    for (auto group : groups) {
        group.second.resize(8, 0.0f);
        const auto* raw = reinterpret_cast<const unsigned char*>(&group.first);
        datagram.insert(datagram.end(), raw, raw + 4);
        const auto* v = reinterpret_cast<const unsigned char*>(group.second.data());
        datagram.insert(datagram.end(), v, v + 32);
    }
    return datagram;
}

// A receiver's RMC output stops while its GGA goes on, a unit's attitude records stop while its
// positions go on, a simulator's position group is switched off: each time the record of what
// stopped keeps its last values, and once stood for the present as long as anything else came.
// What only the stopped kind brought turns not current and WRONG after the time-out, what the
// others bring stays current, and the warning lamp is not green when one of its types is lost
// (a green lamp over a heading nothing measures: the receiver's warnings read the flags the last
// RMC left). Kinds with one message for everything (FlightGear, Levil, the simulation) have
// nothing to stop on its own; a replay is a recording.
// Datagrams on a loopback port of its own: the types of the forwarded records in them.
struct DatagramCatcher {
    DatagramCatcher() {
        if (socket.bind(0, false)) port = getLocalPortOfHandle(socket.getSocketHandle());
    }
    std::set<int> types() {
        std::set<int> seen;
        std::vector<unsigned char> buffer(65536);
        for (;;) {
            const int n = socket.recv(buffer.data(), static_cast<int>(buffer.size()), false);
            if (n <= 0) break;
            scanSDatDatagram(buffer.data(), n, [&](const SDatFrame& frame) { seen.insert(frame.type); });
        }
        return seen;
    }
    IPv4UDPSocket socket;
    int port = 0;
};

// What a recording holds: the types of its records, and whether a fix record among them says
// its altitude, speed or track is measured.
struct Written {
    std::set<int> types;
    std::map<int, int> counts;
    bool fixAltitude = false, fixSpeed = false, fixTrack = false;
};

Written readRecording(const std::string& path) {
    Written w;
    RecordingFile file(path);
    std::vector<unsigned char> payload;
    for (int k = 0; k < file.getRecordCount(); ++k) {
        ISensorData::Type type;
        if (!file.readRecord(k, type, payload)) continue;
        w.types.insert(type);
        ++w.counts[type];
        if (type != ISensorData::GPS) continue;
        GPS_Data fix;
        fix.deserialize(payload.data(), static_cast<int>(payload.size()));
        w.fixAltitude = w.fixAltitude || fix.altitudeAvail;
        w.fixSpeed = w.fixSpeed || fix.speedAvail;
        w.fixTrack = w.fixTrack || fix.trackAvail;
    }
    return w;
}

// The types that are current at any time while the recording is replayed to its end.
std::set<int> replayedCurrent(const std::string& path, HeldClock& clock) {
    std::unique_ptr<SensorManager> manager = recordMaker();
    manager->setPlaybackLoop(false);
    testing::internal::CaptureStdout();
    LogFileSensor replay(nullptr, path, manager.get(), ISensor::MAYBE_WRONG);
    testing::internal::GetCapturedStdout();
    std::set<int> seen;
    for (int i = 0; i < 80; ++i) {
        clock.advanceMs(50);
        replay.Update();
        for (int t = 0; t < ISensorData::TYPE_COUNT; ++t)
            if (replay.hasCurrentData(static_cast<ISensorData::Type>(t))) seen.insert(t);
    }
    return seen;
}

// The types of the list that are in the set, e.g. "1 4".
std::string among(const std::set<int>& set, const Types& types) {
    std::string list;
    for (ISensorData::Type t : types)
        if (set.count(t)) list += (list.empty() ? "" : " ") + std::to_string(t);
    return list;
}

TEST_F(SensorsFallSilent, WhatOneKindOfDataBroughtTimesOutWhileTheRestGoOn) {
    Context& context = *program;
    Lender lender(*context.sensorManager);
    using T = ISensorData;
    using Send = std::function<void(Rig&, int)>;  // one round, number i
    struct Stop {
        const char* name;
        std::function<std::unique_ptr<Rig>(Env&)> make;
        Send all, rest;
        Types lost, kept;
        double timeOutMs;  // of the lost types
        bool lampNotGreen;  // a lost type is one the lamp shows, or one the sensor judges the rest by
        bool estimates = false;  // an engine that makes its own fix at every update between the received ones
    };
    const std::string pfbx = nmea("PFBX,5,-10,45,45,1000,500,1013.25,90,0.1");
    auto udp = [](Rig& rig, bool altitude) {
        auto& u = static_cast<UdpRig&>(rig);
        if (altitude) u.sender->send(u.record(Altitude_Data(300.0, 1)));
        u.sender->send(u.record(Attitude_Data(Matrix3x3())));
    };
    auto xplane = [](Rig& rig, bool position) {
        std::vector<std::pair<int32_t, std::vector<float>>> groups = {{17, {2.0f, -5.0f, 90.0f}}};
        if (position) groups.push_back({20, {47.25f, 11.35f, 3000.0f}});
        static_cast<XPlaneRig&>(rig).sender->send(xplaneDatagram(groups));
    };
    auto rpc = [](Rig& rig, bool samples) {
        auto& r = static_cast<RpcRig&>(rig);
        if (samples) r.feed();
        r.peer.command(R"({"send": "{\"jsonrpc\":\"2.0\",\"method\":\"updateTrafficData\",\"params\":[[]]}"})");
    };
    // With the unit's status: its levels of attitude and position.
    auto wifi = [](Rig& rig, bool attitude) {
        auto& w = static_cast<WifiUnitRig&>(rig);
        w.unit.data.sendTo(w.udpPort, fakemirvak::status(false, 1, 0, 0, 0, {{1, 0}, {4, 0}}));
        // Each a new measurement, as the unit stamps them.
        ++w.position.timeStamp;
        ++w.attitude.timeStamp;
        for (ISensorData* r : {static_cast<ISensorData*>(&w.attitude), static_cast<ISensorData*>(&w.position)}) {
            if (r == &w.attitude && !attitude) continue;
            int length = 0;
            const void* form = r->serialize(&length);
            w.unit.data.sendTo(w.udpPort, fakemirvak::record(static_cast<unsigned char>(r->getType()), form, length));
        }
    };
    auto engine = [](Rig& rig, bool fixes) {
        auto& e = static_cast<BuiltInEngineRig&>(rig);
        e.unit.fixes = fixes;
        e.feed();
    };
    const Stop stops[] = {
        {"serial GNSS receiver, the RMC stops", serialGnssRig,
         [](Rig& rig, int i) { rig.sendSentences(fixAt(i)); },
         [](Rig& rig, int i) { rig.sendSentences(fixAt(i, true, false)); },
         {T::GROUND_SPEED, T::HEADING, T::TURN_RATE}, {T::GPS, T::POSITION, T::ALTITUDE}, 1000, true},
        {"serial GNSS receiver, the GGA stops", serialGnssRig,
         [](Rig& rig, int i) { rig.sendSentences(fixAt(i)); },
         [](Rig& rig, int i) { rig.sendSentences(fixAt(i, false, true)); },
         {T::ALTITUDE, T::VERTICAL_SPEED}, {T::GPS, T::POSITION, T::GROUND_SPEED, T::HEADING}, 1000, true},
        {"FlyBox, the RMC stops", flyBoxRig,
         [&](Rig& rig, int i) { rig.sendSentences(pfbx + fixAt(i)); },
         [&](Rig& rig, int i) { rig.sendSentences(pfbx + fixAt(i, true, false)); },
         {T::GROUND_SPEED}, {T::GPS, T::POSITION, T::ALTITUDE, T::ATTITUDE, T::HEADING}, 3000, true},
        {"FlyBox, the box's own sentence stops", flyBoxRig,
         [&](Rig& rig, int i) { rig.sendSentences(pfbx + fixAt(i)); },
         [](Rig& rig, int i) { rig.sendSentences(fixAt(i)); },
         {T::ATTITUDE, T::HEADING, T::TURN_RATE, T::ACCELERATION, T::AIR_SPEED, T::OUTSIDE_PRESSURE, T::VERTICAL_SPEED},
         {T::GPS, T::POSITION, T::ALTITUDE, T::GROUND_SPEED}, 3000, true},
        {"fusion engine, NMEA from the USB unit, the RMC stops", [](Env& env) { return std::make_unique<UsbRig>(env); },
         [](Rig& rig, int i) { rig.sendSentences(fixAt(i)); },
         [](Rig& rig, int i) { rig.sendSentences(fixAt(i, true, false)); },
         {T::GROUND_SPEED}, {T::POSITION, T::ALTITUDE, T::ATTITUDE}, 3000, false, true},
        {"main attitude sensor, built-in engine, the fixes stop",
         [](Env& env) { return std::make_unique<BuiltInEngineRig>(env); },
         [&](Rig& rig, int) { engine(rig, true); }, [&](Rig& rig, int) { engine(rig, false); },
         {T::GPS, T::POSITION, T::ALTITUDE, T::GROUND_SPEED, T::VERTICAL_SPEED}, {T::ATTITUDE, T::ACCELERATION}, 3000,
         true},
        {"main attitude sensor, WiFi unit, the attitude stops",
         [](Env& env) { return std::make_unique<WifiUnitRig>(env); }, [&](Rig& rig, int) { wifi(rig, true); },
         [&](Rig& rig, int) { wifi(rig, false); }, {T::ATTITUDE}, {T::POSITION}, 2000, true},
        {"UDP, the altitude stops", [](Env&) { return std::make_unique<UdpRig>(); },
         [&](Rig& rig, int) { udp(rig, true); }, [&](Rig& rig, int) { udp(rig, false); }, {T::ALTITUDE},
         {T::ATTITUDE}, 3000, true},
        {"X-Plane, the position group is switched off", [](Env&) { return std::make_unique<XPlaneRig>(); },
         [&](Rig& rig, int) { xplane(rig, true); }, [&](Rig& rig, int) { xplane(rig, false); },
         {T::POSITION, T::ALTITUDE}, {T::ATTITUDE, T::HEADING}, 3000, true},
        {"JSON-RPC sensor, the samples stop while the traffic lists go on",
         rpcRig, [&](Rig& rig, int) { rpc(rig, true); },
         [&](Rig& rig, int) { rpc(rig, false); }, {T::GPS, T::POSITION, T::ALTITUDE, T::GROUND_SPEED, T::HEADING},
         {T::TRAFFIC}, 3000, true},
    };
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.name);
        TempDir dir;
        Env env{clock, dir, context};
        std::unique_ptr<Rig> rig = stop.make(env);
        if (!rig) continue;
        ISensor& sensor = rig->sensor();
        lender.lend(sensor);
        Types both = stop.lost;
        both.insert(both.end(), stop.kept.begin(), stop.kept.end());
        // Everything, every half second, until all of it is current.
        int round = 0;
        bool fed = false;
        for (int tries = 0; tries < 40 && !fed; ++tries) {
            clock.advanceMs(500);
            stop.all(*rig, round++);
            fed = framesUntil(*rig, false, [&] { return current(sensor, both) == names(both); },
                              std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(fed) << current(sensor, both) << " of " << names(both);
        EXPECT_EQ(notWrong(sensor, stop.lost), names(stop.lost)) << "while everything comes";

        // The rest only, every half second, until half a second after the time-out.
        for (double since = 500; since <= stop.timeOutMs + 500; since += 500) {
            clock.advanceMs(500);
            stop.rest(*rig, round++);
            settle(*rig);
        }
        EXPECT_TRUE(framesUntil(*rig, false, [&] { return current(sensor, stop.kept) == names(stop.kept); }))
            << "what goes on: " << current(sensor, stop.kept) << " of " << names(stop.kept);
        EXPECT_EQ(current(sensor, stop.lost), "") << "what stopped";
        EXPECT_EQ(notWrong(sensor, stop.lost), "") << "the warnings of what stopped";
        if (stop.lampNotGreen) EXPECT_NE(lampColour(context), kGreen) << "the warning lamp";

        // What leaves the program from here on: a recording, and datagrams to a peer on
        // loopback, forwarded after every update as the manager does. Of what stopped, nothing.
        SensorForwarderBase::TypeMapping mapping;
        for (int t = 0; t < ISensorData::TYPE_COUNT; ++t)
            if (sensor.isDataTypeSupported(static_cast<ISensorData::Type>(t))) mapping[static_cast<ISensorData::Type>(t)] = &sensor;
        const std::string path = dir.path() + "/after.dat";
        DatagramCatcher peer;
        ASSERT_GT(peer.port, 0);
        testing::internal::CaptureStdout();
        auto recorder = std::make_unique<LogFileForwarder>(path, mapping);
        UDPForwarder forwarder(nullptr, false, false, "127.0.0.1", peer.port, mapping);
        testing::internal::GetCapturedStdout();
        recorder->setForwardPeriod(0);
        forwarder.setForwardPeriod(0);
        forwarder.forward(&sensor, {});  // the first call opens its socket
        rig->afterFrame = [&] {
            const Types renewed = renewedCurrentTypes(sensor);
            if (renewed.empty()) return;
            clock.advanceMs(1);  // a forwarder sends once per millisecond of the held clock
            recorder->forward(&sensor, renewed);
            forwarder.forward(&sensor, renewed);
        };
        for (int i = 0; i < 4; ++i) {
            clock.advanceMs(500);
            stop.rest(*rig, round++);
            settle(*rig);
        }
        rig->afterFrame = nullptr;
        testing::internal::CaptureStdout();
        recorder.reset();  // writes the index
        testing::internal::GetCapturedStdout();

        const Written recorded = readRecording(path);
        EXPECT_EQ(among(recorded.types, stop.lost), "") << "recorded after the time-out";
        EXPECT_NE(among(recorded.types, stop.kept), "") << "the rest is recorded";
        // A part of a fix is recorded once per fix that brought it, not at every update between
        // the fixes (four rounds, each with at most a GGA and an RMC).
        for (ISensorData::Type t : {T::POSITION, T::ALTITUDE, T::GROUND_SPEED})
            if (!stop.estimates) EXPECT_LE(recorded.counts.count(t) ? recorded.counts.at(t) : 0, 8) << "records of type " << t;
        // No fix record vouches for a part of it that stopped.
        auto lostOne = [&](ISensorData::Type t) {
            return std::find(stop.lost.begin(), stop.lost.end(), t) != stop.lost.end();
        };
        EXPECT_FALSE(recorded.fixAltitude && lostOne(T::ALTITUDE)) << "a fix recorded with its altitude as measured";
        EXPECT_FALSE(recorded.fixSpeed && lostOne(T::GROUND_SPEED)) << "a fix recorded with its speed as measured";
        EXPECT_FALSE(recorded.fixTrack && lostOne(T::HEADING)) << "a fix recorded with its track as measured";
        const std::set<int> sent = peer.types();
        EXPECT_EQ(among(sent, stop.lost), "") << "sent to the peer after the time-out";
        EXPECT_NE(among(sent, stop.kept), "") << "the rest is sent";
        EXPECT_EQ(among(replayedCurrent(path, clock), stop.lost), "") << "current in the replay";
        lender.giveBack();
        rig.reset();
    }
}

// The autopilot steers on what it is sent. A FlyBox on TCP whose RMC output stops while its GGA,
// GSA and box sentences go on: once its ground speed and track are no longer current, every
// GPRMC the program sends back is the invalid one, while the GGA goes on with the fix; once
// everything stops, nothing of the fix goes out. Once, 16 of 16 GPRMC sent 5 to 9 s after the
// last RMC said status A with the last speed and track.
TEST_F(SensorsFallSilent, TheAutopilotIsSentOnlyWhatIsCurrent) {
    Context& context = *program;
    Lender lender(*context.sensorManager);
    ISensorFactory* flyboxKind = context.sensorManager->getSensorFactory(3);
    ASSERT_NE(flyboxKind, nullptr);
    auto rig = std::make_unique<FlyBoxRig>(clock, &context, flyboxKind);
    ASSERT_TRUE(rig->accepted);
    lender.lend(rig->sensor());
    const std::string pfbx = nmea("PFBX,5,-10,45,45,1000,500,1013.25,90,0.1");
    const std::string voidRmc = autopilot::voidGPRMC + "\n";
    // The sentences the box receives over a stretch of rounds half a second apart, each round
    // sending what is given.
    int round = 0;
    auto sentencesOver = [&](int rounds, const std::function<std::string(int)>& send) {
        rig->box.received().clear();
        for (int i = 0; i < rounds; ++i) {
            clock.advanceMs(500);
            rig->sendSentences(send(round++));
            settle(*rig);
            rig->box.readFor(std::chrono::milliseconds(20));
        }
        std::vector<std::string> lines;
        std::string text = rig->box.received();
        for (size_t at = 0, next; at < text.size(); at = next + 1) {
            next = text.find('\n', at);
            if (next == std::string::npos) break;
            lines.push_back(text.substr(at, next + 1 - at));
        }
        return lines;
    };
    auto count = [](const std::vector<std::string>& lines, const std::string& start) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    };
    auto statusA = [&](const std::vector<std::string>& lines) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.rfind("$GPRMC,", 0) == 0 && l != voidRmc; });
    };

    // Everything comes: the fix goes out.
    std::vector<std::string> sent = sentencesOver(6, [&](int i) { return pfbx + fixAt(i); });
    EXPECT_GT(statusA(sent), 0) << testing::PrintToString(sent);
    EXPECT_GT(count(sent, "$GPGGA,"), 0);

    // The RMC stops; from its time-out on, the GPRMC is void, the GGA still carries the fix.
    sentencesOver(6, [&](int i) { return pfbx + fixAt(i, true, false); });
    sent = sentencesOver(8, [&](int i) { return pfbx + fixAt(i, true, false); });
    EXPECT_GT(count(sent, "$GPRMC,"), 0);
    EXPECT_EQ(statusA(sent), 0) << testing::PrintToString(sent);
    EXPECT_GT(count(sent, "$GPGGA,"), 0) << "the fix is still current";

    // Both again, then nothing at all: void, and no GGA, from the time-out on.
    sent = sentencesOver(6, [&](int i) { return pfbx + fixAt(i); });
    EXPECT_GT(statusA(sent), 0) << "RMCs again";
    sentencesOver(6, [](int) { return std::string(); });
    sent = sentencesOver(8, [](int) { return std::string(); });
    EXPECT_GT(count(sent, "$GPRMC,"), 0);
    EXPECT_EQ(statusA(sent), 0) << testing::PrintToString(sent);
    EXPECT_EQ(count(sent, "$GPGGA,"), 0);
    EXPECT_EQ(count(sent, "$PGRMZ,"), 0);
    lender.giveBack();
    rig.reset();
}

}  // namespace sensors_fall_silent_test
