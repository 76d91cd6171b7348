// The RPC sensor: the service's records converted from JSON texts, the calls written into the
// sensor's records (no link needed), the settings, and the whole link against a python service on
// loopback that speaks zlib-compressed JSON-RPC (one service for the program; short time-outs).
#include "sensors/RPCSensor.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GuiTreeSearch.h"
#include "JsonRpcPeerKit.h"
#include "ModalFormClicks.h"
#include "QuietAppFolder.h"
#include "common/utf8.h"
#include "NetTestKit.h"
#include "WaitLimits.h"
#include "common/IniFile.h"
#include "common/JSONParser.h"
#include "common/RPCValues.h"
#include "core/Context.h"
#include "core/ITerrainSource.h"
#include "fusion/SensorData.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/SensorManager.h"

namespace rpc_sensor_test {

using namespace RPCSensorAPI;

// A parse failure is only recorded as a test failure and the function carries on, so the caller
// still gets whatever the parser holds. The caller owns the value. Where a test writes
// json(...).get() inside one declaration, the value dies at the end of that statement, so the
// converted records read afterwards must hold their own copies.
std::unique_ptr<IRPCValue> json(const std::string& text) {
    JSONParser parser;
    EXPECT_EQ(parser.parse(text), 0) << text;
    return std::unique_ptr<IRPCValue>(parser.stealResult());
}

TEST(RPCSensorAPI, EmptyObjectsGiveTheDefaults) {
    const RemoteSensorData d = RemoteSensorData::createNative(json("{}").get());
    EXPECT_EQ(d.longitude, 0);
    EXPECT_EQ(d.satCount, 0);
    // The nine numbers are the identity matrix, so a missing attitude reads as no rotation, unlike
    // the values in the loop below, which read as not available.
    EXPECT_EQ(d.attitude, (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(d.acceleration, (std::vector<double>{0, -9.81, 0}));
    for (double v : {d.trueHeading, d.magneticHeading, d.airspeed, d.pressInside, d.pressOutside, d.tempInside,
                     d.tempOutside, d.loc90, d.loc150, d.gs90, d.gs150, d.aoa, d.maxAoA})
        EXPECT_FALSE(isAvailable(v));
    EXPECT_EQ(d.warningLevel, 2);

    const OverrideValues o = OverrideValues::createNative(json("{}").get());
    // Battery levels and warning levels each default to a list with one entry, 0.0 and 2, while
    // the battery warning levels default to an empty list. Code that walks the lists side by side
    // cannot count on equal lengths.
    EXPECT_EQ(o.batteryLevels, std::vector<float>{0.0f});
    EXPECT_TRUE(o.batteryWarningLevels.empty());
    EXPECT_EQ(o.warningLevels, std::vector<int>{2});
    EXPECT_EQ(o.rangeType, 0);

    const auto traffic = createTrafficList(json("[{}]").get());
    // ASSERT and not EXPECT, because the next lines index entry 0 and must not run on an empty
    // list.
    ASSERT_EQ(traffic.size(), 1u);
    EXPECT_EQ(traffic[0].icaoAddress, 0);
    EXPECT_FALSE(isAvailable(traffic[0].longitude));
    EXPECT_EQ(traffic[0].squawk, -100000);
    EXPECT_EQ(traffic[0].pressureAltitude, -100000);
    EXPECT_EQ(traffic[0].name, "");
}

TEST(RPCSensorAPI, MembersOfEitherNumberKindAndOfWrongKinds) {
    // A number of either kind reads as the member's type; any other kind counts as missing.
    const RemoteSensorData d = RemoteSensorData::createNative(
        json(R"({"satCount":7.9,"altitude":350,"longitude":"10","attitude":[],"acceleration":[1,"x",2.5,3],)"
             R"("warningLevel":4294967297,"airspeed":null,"latitude":52.25})")
            .get());
    // The fraction is cut off, not rounded: 7.9 gives 7.
    EXPECT_EQ(d.satCount, 7);
    EXPECT_EQ(d.altitude, 350.0);
    // The text "10" is not converted to a number, so the longitude keeps its default of 0.
    EXPECT_EQ(d.longitude, 0.0);
    EXPECT_EQ(d.latitude, 52.25);
    EXPECT_TRUE(d.attitude.empty());  // present, so not the identity
    // The "x" is dropped without leaving a gap, so four elements become three and 2.5 moves up to
    // index 1.
    EXPECT_EQ(d.acceleration, (std::vector<double>{1, 2.5, 3}));
    // 4294967297 is 2^32 + 1, which leaves 1.
    EXPECT_EQ(d.warningLevel, 1);  // the low 32 bits
    EXPECT_FALSE(isAvailable(d.airspeed));

    // The radius counts for type 1 only: type 2 with a radius of 500.0 still gives 0.0. Type 257
    // comes out as 1, since 257 = 256 + 1 and the low eight bits are kept. A range that is a list
    // and not an object counts as missing and gives type 0.
    const struct {
        const char* text;
        int type;
        double radius;
    } ranges[] = {{R"({"range":{"type":1}})", 1, 0.0},
                  {R"({"range":{"type":1,"radius":500}})", 1, 500.0},
                  {R"({"range":{"type":2,"radius":500.0}})", 2, 0.0},
                  {R"({"range":{"type":257,"radius":5.0}})", 1, 5.0},
                  {R"({"range":[1]})", 0, 0.0}};
    for (const auto& row : ranges) {
        const OverrideValues o = OverrideValues::createNative(json(row.text).get());
        EXPECT_EQ(o.rangeType, row.type) << row.text;
        EXPECT_EQ(o.rangeRadius, row.radius) << row.text;
    }

    const GenericValues g = GenericValues::createNative(
        json(R"({"singleValues":{"rpm":{"value":"2400"},"bad":3},)"
             R"("multiValues":{"cells":[{"fill":0.5,"value":"50 %","warningLevel":0},7,{"fill":1}]}})")
            .get());
    // "bad" holds a number where an object is needed, so it is left out and "rpm" is the only
    // entry.
    ASSERT_EQ(g.singleValues.size(), 1u);
    EXPECT_EQ(g.singleValues.at("rpm").value, "2400");
    EXPECT_EQ(g.singleValues.at("rpm").warningLevel, 2);
    const auto& cells = g.multiValues.at("cells");
    ASSERT_EQ(cells.size(), 2u);  // the 7 is skipped
    EXPECT_EQ(cells[0].fill, 0.5f);
    EXPECT_EQ(cells[0].value, "50 %");
    EXPECT_EQ(cells[0].warningLevel, 0);
    EXPECT_EQ(cells[1].fill, 1.0f);
}

// A sensor without a link: calls go straight to its receiver.
// A sensor manager with the record factories, as the program has it.
struct Manager : SensorManager {
    Manager() : SensorManager(nullptr, "") { registerSensorDataFactories(this); }
};

// The manager is declared before the sensor because the sensor is given its address: members are
// built in this order and destroyed in reverse, so the manager outlives the sensor.
struct Offline {
    Manager manager;
    RPCSensor sensor{nullptr, RPCSensor::GENERIC, "127.0.0.1", 0, nullptr, &manager};
    // Hands the receiver one parameter and expects no result value. The parsed value stays owned
    // here and is freed on return, so what the tests read later from the records cannot point into
    // it.
    void call(const char* method, const std::string& text) {
        std::unique_ptr<IRPCValue> v(json(text));
        EXPECT_EQ(sensor.getReceiver().callProcedure(method, {v.get()}), nullptr);
    }
    // The cast is unchecked: T must be the record class that belongs to the type, or the reads are
    // undefined. Tests keep the returned pointer over later calls, which relies on the sensor
    // updating its records in place and not replacing them.
    template <typename T>
    T* rec(ISensorData::Type type) {
        return static_cast<T*>(sensor.getData(type));
    }
};

TEST(RPCSensor, SatelliteCountGivesFixQualityAndType) {
    const struct {
        // From 3 satellites the fix type is 2, and from 4 it is 3 with quality 1. Below 3,
        // negative counts included, there is no fix: type 1, quality 0.
        int sats, quality, type;
    } table[] = {{0, 0, 1}, {2, 0, 1}, {3, 0, 2}, {4, 1, 3}, {12, 1, 3}, {-1, 0, 1}, {-2147483647, 0, 1}};
    // One sensor serves all rows, so each call must overwrite the result of the one before: after
    // 12 satellites gave quality 1, the row with -1 has to bring it back to 0.
    Offline s;
    for (const auto& row : table) {
        s.call("updateSensorData", R"({"satCount":)" + std::to_string(row.sats) + "}");
        const auto* gps = s.rec<GPS_Data>(ISensorData::GPS);
        EXPECT_EQ(gps->fixQuality, row.quality) << row.sats;
        EXPECT_EQ(gps->fixType, row.type) << row.sats;
        // The count is stored as sent, even a negative one; only quality and type are derived from
        // it.
        EXPECT_EQ(gps->satellites, row.sats);
    }
}

TEST(RPCSensor, ASampleFillsTheRecords) {
    Offline s;
    auto* airspeed = s.rec<AirSpeed_Data>(ISensorData::AIR_SPEED);
    // Both values are taken before the call so that the checks below can tell a record left alone
    // from one overwritten with a default.
    const double airspeedBefore = airspeed->airSpeed;
    const Matrix3x3 attitudeBefore = s.rec<Attitude_Data>(ISensorData::ATTITUDE)->orientation;
    s.call("updateSensorData",
           R"({"longitude":10.5,"latitude":52.25,"altitude":350.5,"groundspeed":51.4444444,"groundtrack":91.0,)"
           R"("attitude":[1.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0],"acceleration":[0.5,-9.0],"trueHeading":90.0,)"
           R"("pressOutside":1013.25,"loc90":0.2,"loc150":0.3,"gs90":0.1,"aoa":4.0,"maxAoA":15.0,"turnrate":3.0})");
    const auto* gps = s.rec<GPS_Data>(ISensorData::GPS);
    // The service sends metres per second and the record holds knots: 51.4444444 * 3600 / 1852 is
    // 100 to within about 1e-7, hence the tolerance of 1e-6. The position record's neighbour for
    // ground speed gets the same converted value.
    EXPECT_NEAR(gps->groundSpeed, 100.0, 1e-6);
    EXPECT_NEAR(s.rec<GroundSpeed_Data>(ISensorData::GROUND_SPEED)->groundSpeed, 100.0, 1e-6);
    EXPECT_EQ(gps->latitude, 52.25);
    // A sample carries neither time nor date, so only the position and speed parts of the GPS
    // record are marked as available.
    EXPECT_TRUE(gps->positionAvail && gps->speedAvail && !gps->timeAvail && !gps->dateAvail);
    EXPECT_EQ(s.rec<Position_Data>(ISensorData::POSITION)->longitude, 10.5);
    EXPECT_EQ(s.rec<Altitude_Data>(ISensorData::ALTITUDE)->altitude, 350.5);
    EXPECT_EQ(s.rec<TurnRate_Data>(ISensorData::TURN_RATE)->turnRate, 3.0);
    // Eight attitude values and two accelerations: those records stay as they were.
    EXPECT_FALSE(s.sensor.lastTimeUpdated(ISensorData::ATTITUDE));
    EXPECT_EQ(s.rec<Attitude_Data>(ISensorData::ATTITUDE)->orientation.m01, attitudeBefore.m01);
    EXPECT_FALSE(s.sensor.lastTimeUpdated(ISensorData::ACCELERATION));
    EXPECT_TRUE(s.sensor.lastTimeUpdated(ISensorData::POSITION));
    // Without airspeed: value unchanged, time stamp the call's.
    EXPECT_EQ(airspeed->airSpeed, airspeedBefore);
    EXPECT_EQ(airspeed->timeStamp, gps->timeStamp);
    EXPECT_FALSE(s.sensor.lastTimeUpdated(ISensorData::AIR_SPEED));
    // The sample has no "pressInside", and the inside record then reads -300.0. Inside and outside
    // pressure share one record class, and the inside flag tells them apart.
    EXPECT_EQ(s.rec<Pressure_Data>(ISensorData::INSIDE_PRESSURE)->pressure, -300.0);
    EXPECT_EQ(s.rec<Pressure_Data>(ISensorData::OUTSIDE_PRESSURE)->pressure, 1013.25);
    EXPECT_FALSE(s.rec<Pressure_Data>(ISensorData::OUTSIDE_PRESSURE)->inside);
    EXPECT_FLOAT_EQ(s.rec<LocGs_Data>(ISensorData::LOCALIZER)->amplitude150Hz, 0.3f);
    EXPECT_FALSE(s.sensor.lastTimeUpdated(ISensorData::GLIDESLOPE));  // gs150 missing
    EXPECT_FLOAT_EQ(s.rec<AngleOfAttack_Data>(ISensorData::ANGLE_OF_ATTACK)->maxAngle, 15.0f);
    // One heading is enough for this record to count as updated. The missing magnetic heading is
    // stored as NaN, which compares unequal to everything, itself included, so it has to be tested
    // with isnan.
    const auto* hdg = s.rec<ExtendedHeading_Data>(ISensorData::EXTENDED_HEADING);
    EXPECT_EQ(hdg->trueHeading, 90.0f);
    EXPECT_TRUE(std::isnan(hdg->magneticHeading));
    EXPECT_TRUE(s.sensor.lastTimeUpdated(ISensorData::EXTENDED_HEADING));
    EXPECT_EQ(s.sensor.getReceiver().getSensorWideLevel(), ISensor::WRONG);  // no "warningLevel"
}

TEST(RPCSensor, TrafficOverridesGenericValuesAndRefusedCalls) {
    Offline s;
    // The 7 in the list is not an object and is skipped, so three elements give two aircraft.
    s.call("updateTrafficData",
           R"([{"icaoAddress":4231238,"longitude":-80.0,"latitude":52.0,"pressureAltitude":3500,"name":"DEABC"},)"
           R"(7,{"squawk":7000,"groundtrack":270}])");
    auto* traffic = s.rec<Traffic_Data>(ISensorData::TRAFFIC);
    ASSERT_EQ(traffic->traffic.size(), 2u);
    // Negative longitudes are moved up by a full circle: -80 + 360 = 280.
    EXPECT_EQ(traffic->traffic[0].longitude, 280.0);
    EXPECT_EQ(traffic->traffic[0].altitude, 3500.0);
    // A missing squawk is -100000 in the converted message but 0 in the sensor's record.
    EXPECT_EQ(traffic->traffic[0].squawk, 0);
    // The second aircraft came without a position. Its latitude of -360 lies outside the real
    // range of -90 to 90, so it cannot be mistaken for a place.
    EXPECT_EQ(traffic->traffic[1].latitude, -360.0);
    EXPECT_EQ(traffic->traffic[1].squawk, 7000);
    EXPECT_EQ(traffic->traffic[1].groundtrack, 270.0f);
    // An empty list replaces the old one, so the aircraft vanish, and it still counts as an
    // update. Each call carries the whole traffic picture and is not merged with the last.
    s.call("updateTrafficData", "[]");
    EXPECT_TRUE(traffic->traffic.empty());
    EXPECT_TRUE(s.sensor.lastTimeUpdated(ISensorData::TRAFFIC));

    // The levels 0 and 1 map to GOOD and MAYBE_WRONG; 5 and -1 lie outside the scale and become
    // WRONG, so an unknown level never looks better than it is.
    s.call("setOverrideValues",
           R"({"batteryLevels":[0.8,0.25],"warningLevels":[0,1,5,-1],"range":{"type":1,"radius":900.0}})");
    EXPECT_EQ(s.manager.getOverrideBatteryLevels(), (std::vector<float>{0.8f, 0.25f}));
    EXPECT_EQ(s.manager.getOverrideWarningLevels(),
              (std::vector<ISensor::WarningLevel>{ISensor::GOOD, ISensor::MAYBE_WRONG, ISensor::WRONG, ISensor::WRONG}));
    EXPECT_EQ(s.manager.getRangeSpecificationOverride().type, 1);
    EXPECT_EQ(s.manager.getRangeSpecificationOverride().radius, 900.0);

    s.call("setGenericValues", R"({"singleValues":{"rpm":{"value":"2400","warningLevel":0}}})");
    EXPECT_EQ(s.manager.getExtraData()->singleValues.at("rpm").value, "2400");

    // Another name, two parameters, or a parameter of the wrong kind: nothing changes.
    std::unique_ptr<IRPCValue> a(json(R"({"altitude":999.0})")), b(json("{}")), arr(json("[]"));
    // These calls go past the call() helper, which would also check the result; here only the
    // unchanged records matter. The value 999.0 would show up in the altitude if the call with two
    // parameters or the one with the lower-case name were carried out.
    auto& r = s.sensor.getReceiver();
    r.callProcedure("updateSensorData", {a.get(), b.get()});
    r.callProcedure("updateSensorData", {arr.get()});
    r.callProcedure("updatesensordata", {a.get()});
    r.callProcedure("updateTrafficData", {b.get()});
    r.callProcedure("setGenericValues", {arr.get()});
    EXPECT_NE(s.rec<Altitude_Data>(ISensorData::ALTITUDE)->altitude, 999.0);
    // The one entry set above is still there, so the refused list did not clear the generic
    // values.
    EXPECT_EQ(s.manager.getExtraData()->singleValues.size(), 1u);
}

TEST(RPCSensorFactory, Settings) {
    // A missing port gives 48753, but one that is no number gives 0. Port 70000 does not fit 16
    // bits and wraps to 4464. A missing flavor gives GENERIC, while a text that is not known gives
    // ELEKTRA_SOLAR.
    const struct {
        const char* section;
        std::string address;
        int port;
        RPCSensor::Flavor flavor;
    } table[] = {
        {"", "127.0.0.1", 48753, RPCSensor::GENERIC},
        {"port = abc\n", "127.0.0.1", 0, RPCSensor::GENERIC},
        {"port = 70000\nipAddress = 127.0.0.5\n", "127.0.0.5", 70000 % 65536, RPCSensor::GENERIC},
        {"flavor = Elektra Solar\n", "127.0.0.1", 48753, RPCSensor::ELEKTRA_SOLAR},
        {"flavor = Something\n", "127.0.0.1", 48753, RPCSensor::ELEKTRA_SOLAR},
    };
    for (const auto& row : table) {
        IniFile ini;
        ini.setFromString((std::string("[S1]\n") + row.section).c_str());
        Manager manager;
        RPCSensorFactory factory(nullptr, nullptr, &manager);
        factory.loadSetupFromIni(&ini, "S1");
        EXPECT_EQ(factory.getAddress(), row.address) << row.section;
        EXPECT_EQ(factory.getPort(), row.port) << row.section;
        // Create hands over a raw pointer that the caller must delete. The manager is declared
        // earlier in the loop body, so it is still alive when the sensor goes.
        std::unique_ptr<ISensor> sensor(factory.Create());
        auto* rpc = static_cast<RPCSensor*>(sensor.get());
        EXPECT_EQ(rpc->getFlavor(), row.flavor) << row.section;
        EXPECT_EQ(rpc->getServiceAddress().getPort(), row.port);
        EXPECT_EQ(rpc->getSupportedDataTypes().size(), 19u);
        EXPECT_FALSE(rpc->isDataTypeSupported(ISensorData::ENGINE));
    }
}

// ---- Against the loopback service ----

// The ground under the aircraft, as the terrain reports it (lowest float: not known).
class FixedTerrain : public ITerrainSource {
public:
    void Update() override {}
    float getCurrentElevation(bool) const override { return elevation; }
    void calculateSuitableGridSizeForUnit() override {}
    void setPauseThreadRequest(bool) override {}
    bool isThreadPaused() const override { return false; }
    void OnMustFreeMemory() override {}
    // For a float, lowest() is the most negative value; min() would be the smallest positive one
    // and would pass for a real elevation near sea level.
    float elevation = std::numeric_limits<float>::lowest();
};

// Gives the sensor a terrain whose elevation the test can change between two updates. Several
// getters return null, so code run with this context must not use the font, the knob settings or
// the download indicator.
class TerrainContext : public Context {
public:
    explicit TerrainContext(irr::IrrlichtDevice* device) : Context(device) {}
    FlexibleFont* getFlexibleFont() override { return nullptr; }
    void reloadAllSettings(IniFile*, bool) override {}
    void OnMustFreeMemory() override {}
    const IKnobSettings* getKnobSettings() const override { return nullptr; }
    const IDownloadIndicator* getDownloadIndicator() const override { return nullptr; }
    // The method is const but has to return a pointer through which the terrain can be changed,
    // hence the const_cast. The terrain remains a member of the context and must not be deleted by
    // the caller.
    ITerrainSource* getTerrainSource() const override { return const_cast<FixedTerrain*>(&terrain); }
    FixedTerrain terrain;

protected:
    void updateBackgroundWork() override {}
    void onScreenChanged(IniFile*) override {}
    void onChartStyleChanged() override {}
    std::string accountName() const override { return std::string(); }
};

// Reports success without exchanging anything over the endpoint and switches compression on, so
// the service at the other end has to speak compressed data from the first byte.
class CompressingNegotiation : public IMetaProtocolHandler {
public:
    bool tryNegotiate(ICommunicationEndpoint*) override { return true; }
    bool useCompression() const override { return true; }
};

// The retry delay is in seconds and the others are in milliseconds: 0.05 is 50 ms. The short delay
// lets several connection attempts fit into one wait.
RPCSensor::Timing quick() {
    RPCSensor::Timing t;
    t.retrySeconds = 0.05;
    t.pingIntervalMs = 200;
    t.pingTimeoutMs = 1000;
    t.connectTimeoutMs = 2000;
    return t;
}

// Checks done() after each Update and stops at the first success without another Update, so the
// caller sees the sensor exactly as that update left it. This matters for flags that tell only of
// the latest update. The steady clock keeps the time limit independent of changes to the system
// time.
template <typename P>
bool updateUntil(RPCSensor& sensor, P done) {
    const auto end = std::chrono::steady_clock::now() + waitlimits::kAnswer;
    while (std::chrono::steady_clock::now() < end) {
        sensor.Update();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// The service is shared by all tests of the suite, while the negotiation and the manager are new
// for each test. Being fixture members, they outlive the sensors that the test bodies create with
// pointers to them.
class RPCSensorLink : public testing::Test {
protected:
    static void SetUpTestSuite() { peer = new rpcpeer::Peer(true); }
    static void TearDownTestSuite() {
        delete peer;
        peer = nullptr;
    }
    // Updates the sensor and skips the service's lines until a received value holds every part;
    // "" when none came.
    static std::string received(RPCSensor& sensor, const std::vector<std::string>& parts) {
        const auto end = std::chrono::steady_clock::now() + waitlimits::kAnswer;
        while (std::chrono::steady_clock::now() < end) {
            sensor.Update();
            const std::string l = peer->nextLine(std::chrono::milliseconds(10));
            // rfind with position 0 tests whether the line starts with "recv ", without searching
            // the rest.
            bool all = l.rfind("recv ", 0) == 0;
            for (const std::string& part : parts) all = all && l.find(part) != std::string::npos;
            if (all) return l;
        }
        return "";
    }
    // The next count values received that hold the part, updating the sensor meanwhile; fewer
    // when the time is up first.
    static std::vector<std::string> nextReceived(RPCSensor& sensor, const std::string& part, size_t count) {
        std::vector<std::string> lines;
        const auto end = std::chrono::steady_clock::now() + waitlimits::kAnswer;
        while (lines.size() < count && std::chrono::steady_clock::now() < end) {
            sensor.Update();
            const std::string l = peer->nextLine(std::chrono::milliseconds(10));
            if (l.rfind("recv ", 0) == 0 && l.find(part) != std::string::npos) lines.push_back(l);
        }
        return lines;
    }
    static rpcpeer::Peer* peer;
    CompressingNegotiation negotiation;
    Manager manager;
};
rpcpeer::Peer* RPCSensorLink::peer = nullptr;

TEST_F(RPCSensorLink, SamplesLevelsReportsAndReconnection) {
    REQUIRE_RPC_PEER(*peer);
    // Irrlicht devices are reference counted, so the deleter calls drop() instead of delete. The
    // device, the context and the sensor are declared in this order because each uses the one
    // before and must be destroyed first.
    std::unique_ptr<irr::IrrlichtDevice, void (*)(irr::IrrlichtDevice*)> device(
        irr::createDevice(irr::video::EDT_NULL), [](irr::IrrlichtDevice* d) { d->drop(); });
    ASSERT_NE(device, nullptr);
    TerrainContext context(device.get());
    RPCSensor sensor(&context, RPCSensor::ELEKTRA_SOLAR, "127.0.0.1", static_cast<unsigned short>(peer->getPort()),
                     &negotiation, &manager, quick());
    ASSERT_TRUE(updateUntil(sensor, [&] { return sensor.getConnectionState() == IMinimalRPCClient::CONNECTED; }));
    ASSERT_TRUE(peer->expectLine("connected"));
    // Before any sample the sensor-wide level keeps every type WRONG.
    EXPECT_EQ(sensor.getWarning(ISensorData::GPS), ISensor::WRONG);
    // Unknown terrain: the height report says so; known, before a sample: no altitude, so no
    // height either (once, 0 minus the elevation).
    EXPECT_NE(received(sensor, {"updateAltitudeAGL", "[-100000.0]"}), "");
    context.terrain.elevation = 100.0f;
    // Five reports and not one, since a report made before the elevation changed may still be
    // waiting in the queue and would read -100000.0 as well.
    const std::vector<std::string> heights = nextReceived(sensor, "updateAltitudeAGL", 5);
    ASSERT_EQ(heights.size(), 5u);
    for (const std::string& line : heights) EXPECT_NE(line.find("[-100000.0]"), std::string::npos) << line;

    // The command is JSON whose "send" text is itself a JSON-RPC message, hence the escaped quotes
    // inside the raw string.
    peer->command(R"({"send": "{\"jsonrpc\":\"2.0\",\"method\":\"updateSensorData\",\"params\":[{\"altitude\":350.5,)"
                  R"(\"satCount\":4,\"warningLevel\":1,\"attitude\":[1.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0]}],\"id\":7}"})");
    ASSERT_TRUE(updateUntil(sensor, [&] { return sensor.lastTimeUpdated(ISensorData::GPS); }));
    EXPECT_EQ(sensor.getWarning(ISensorData::GPS), ISensor::MAYBE_WRONG);   // the sensor-wide 1 over its 0
    EXPECT_EQ(sensor.getWarning(ISensorData::ATTITUDE), ISensor::WRONG);    // eight values
    EXPECT_EQ(sensor.getWarning(ISensorData::AIR_SPEED), ISensor::WRONG);   // not sent
    EXPECT_TRUE(sensor.hasCurrentData(ISensorData::ALTITUDE));
    EXPECT_NE(received(sensor, {R"("result":null)", R"("id":7)"}), "");  // the call with an id is answered
    // Height above ground is altitude minus elevation: 350.5 - 100.0 = 250.5.
    EXPECT_NE(received(sensor, {"updateAltitudeAGL", "[250.5]"}), "");

    EXPECT_TRUE(sensor.OnWarningLampClick());
    EXPECT_NE(received(sensor, {"updateEvent", "[0]"}), "");

    // Two GOOD levels for the warning lamp, a battery and a range ring.
    peer->command(R"({"send": "{\"jsonrpc\":\"2.0\",\"method\":\"setOverrideValues\",\"params\":[{)"
                  R"(\"warningLevels\":[0,0],\"batteryLevels\":[0.5],\"batteryWarningLevels\":[0],)"
                  R"(\"range\":{\"type\":1,\"radius\":2000.0}}]}"})");
    // The lamp levels, the battery and the range come in one message, so once two levels have
    // arrived the others can be checked without a further wait.
    ASSERT_TRUE(updateUntil(sensor, [&] { return manager.getOverrideWarningLevels().size() == 2; }));
    EXPECT_EQ(manager.getOverrideBatteryLevels().size(), 1u);
    EXPECT_EQ(manager.getRangeSpecificationOverride().type, 1);

    // The service goes away: every type WRONG, the records kept, what it pushed gone (the lamp
    // shows the default sensors again, not its last GOOD), no height reported from its last
    // altitude, and the sensor comes back.
    peer->command(R"({"close": true})");
    ASSERT_TRUE(peer->expectLine("closed"));
    // The wait ends at the first update that finds the link down. No Update runs between here and
    // the next wait, so the checks below see the sensor before it can reconnect.
    ASSERT_TRUE(updateUntil(sensor, [&] { return sensor.getConnectionState() != IMinimalRPCClient::CONNECTED; }));
    EXPECT_EQ(sensor.getWarning(ISensorData::POSITION), ISensor::WRONG);
    EXPECT_FALSE(sensor.hasCurrentData(ISensorData::ALTITUDE));
    // The old altitude stays readable although the sensor no longer calls it current, so readers
    // must ask hasCurrentData() and not judge by the number.
    EXPECT_EQ(static_cast<Altitude_Data*>(sensor.getData(ISensorData::ALTITUDE))->altitude, 350.5);
    EXPECT_TRUE(manager.getOverrideWarningLevels().empty());
    EXPECT_TRUE(manager.getOverrideBatteryLevels().empty());
    EXPECT_TRUE(manager.getOverrideBatteryWarningLevels().empty());
    EXPECT_NE(manager.getRangeSpecificationOverride().type, 1);
    ASSERT_TRUE(updateUntil(sensor, [&] { return sensor.getConnectionState() == IMinimalRPCClient::CONNECTED; }));
    EXPECT_TRUE(peer->expectLine("connected"));
}

TEST_F(RPCSensorLink, NoServiceKeepsTryingQuietly) {
    // The port was found free, so nothing is expected to listen there and each connection attempt
    // fails.
    const int port = freePort(SOCK_STREAM);
    ASSERT_GT(port, 0);
    testing::internal::CaptureStdout();
    {
        // The inner block destroys the sensor before the captured output is read, so anything
        // printed while it shuts down is included.
        RPCSensor sensor(nullptr, RPCSensor::GENERIC, "127.0.0.1", static_cast<unsigned short>(port), &negotiation,
                         &manager, quick());
        bool anyNew = false;
        ASSERT_TRUE(updateUntil(sensor, [&] {
            // Collected over every update, because the flag speaks only of the latest one and a
            // single wrong update could otherwise slip by between two checks.
            anyNew = anyNew || sensor.lastTimeUpdated(ISensorData::GPS);
            return sensor.getConnectAttempts() >= 3;
        }));
        EXPECT_FALSE(anyNew);
        for (ISensorData::Type type : RPCSensor::supportedTypes()) EXPECT_EQ(sensor.getWarning(type), ISensor::WRONG);
        EXPECT_NE(sensor.getSensorDetails().find("127.0.0.1:" + std::to_string(port)), std::string::npos);
    }
    // No height report while unconnected, so no "no connection: " line 30 times a second.
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("updateAltitudeAGL"), std::string::npos);
}


// The settings form takes only an IPv4 address and a port 1 to 65535; a refusal says what it
// takes and nothing reaches the sensor's section.
TEST(RPCSensorForm, RefusesWhatIsNoAddressOrPort) {
    const std::wstring noAddress = L"Error: The IPv4 address must be four numbers from 0 to 255, such as 127.0.0.1.";
    const std::wstring noPort = L"Error: Port must be a number from 1 to 65535.";
    const struct {
        const char* address;
        const char* port;
        const std::wstring* message;  // null: taken
    } cases[] = {{"999.1.1.1", "48753", &noAddress}, {"service.local", "48753", &noAddress},
                 {"127.0.0.1", "99999", &noPort},     {"127.0.0.1", "0", &noPort},
                 {"127.0.0.1", "4000", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address + std::string(" ") + c.port);
        // Folder, app, settings and clock are made anew for each case, so nothing typed or saved
        // in one can reach the next.
        TempDir dir;
        seedQuietAppFolder(dir);
        NullDeviceApp app;
        app.device = createQuietNullDevice(1280, 720);
        Context& context = app.start(dir);
        RPCSensorFactory factory(&context, nullptr, context.sensorManager);
        IniFile ini;
        HookedClock clock{1000ull * 1000 * 1000};
        ScopedClock scoped(clock);
        int step = 0, frames = 0;
        std::vector<std::wstring> boxes;
        irr::gui::IGUIElement* root = app.device->getGUIEnvironment()->getRootGUIElement();
        // factory.setup() below does not return until the form is closed, so the test acts as the
        // user from within the clock's sleep hook. Step 0 fills in the form and confirms it, step
        // 1 reads and closes the message boxes and cancels the form, and step 2 does nothing more.
        clock.onSleep = [&] {
            // A way out if the form never closes: after 500 frames the device is closed, so the
            // test fails instead of hanging.
            if (++frames == 500) app.device->closeDevice();
            if (step == 0) {
                // The form's window: the shown one with an "Ok" button.
                irr::gui::IGUIElement* form = windowOfShownButton(root, L"Ok");
                // The form may not be up yet in this frame; the step stays 0 and the next sleep
                // tries again.
                if (form == nullptr) return;
                std::vector<irr::gui::IGUIElement*> all, edits;
                collect(form, all);
                for (irr::gui::IGUIElement* e : all)
                    if (e->getType() == irr::gui::EGUIET_EDIT_BOX) edits.push_back(e);
                if (edits.size() != 2) return;
                // The two edit boxes are told apart only by their order in the window: address
                // first, then port.
                edits[0]->setText(convertUtf8ToWString(c.address).c_str());
                edits[1]->setText(convertUtf8ToWString(c.port).c_str());
                // The step moves on only if the button could be clicked; otherwise the fields are
                // filled in again on the next frame.
                step = clickButton(context, "confirmation") ? 1 : 0;
            } else if (step == 1) {
                // This pass only collects the texts, and returning false selects no box. The text
                // is taken by value, so turning its line breaks into spaces for the comparison
                // leaves the shown box as it is.
                shownBoxesWhere(root, [&](std::wstring t) {
                    std::replace(t.begin(), t.end(), L'\n', L' ');
                    boxes.push_back(t);
                    return false;
                });
                // The boxes are closed before the form is cancelled. The cancel ends setup()
                // without a result, which is why a refused case returns false.
                for (CMBox* box : shownBoxesWhere(root, [](const std::wstring&) { return true; })) box->OnPositive();
                clickButton(context, "cancellation");
                step = 2;
            }
        };
        const bool taken = factory.setup(&ini, "S1");
        // The hook refers to locals declared after the clock, which are destroyed before it, so it
        // must be cleared before they go.
        clock.onSleep = nullptr;
        if (c.message == nullptr) {
            EXPECT_TRUE(taken);
            EXPECT_EQ(ini.get("S1", "ipAddress"), c.address);
            EXPECT_EQ(ini.get("S1", "port"), c.port);
            continue;
        }
        EXPECT_FALSE(taken);
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), *c.message), boxes.end());
        // Not even an empty section may be left behind, so the check is for the section itself and
        // not for its keys.
        EXPECT_FALSE(ini.isSectionAvailable("S1")) << "nothing written";
    }
}

}  // namespace rpc_sensor_test
