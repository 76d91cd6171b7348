// The UDP forwarder: datagrams sent to a loopback socket of the test and checked byte by byte,
// its packing and buffer growth, its per-sensor period and pause, the factory's settings, and a
// round trip through the datagram reader. Nothing leaves loopback.
#include "sensors/UDPForwarder.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "CockpitFolder.h"
#include "GuiTreeSearch.h"
#include "ModalFormClicks.h"
#include "gui/BeautifulCheckBox.h"
#include "common/utf8.h"
#include "app/AppContext.h"
#include "EngineInput.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/ISensorFactory.h"
#include "common/IniFile.h"
#include "common/IrrCompat.h"
#include "sensors/LogFileForwarder.h"
#include "NetTestKit.h"
#include "panels/PanelManager.h"
#include "sensors/SDatReader.h"
#include "fusion/SensorData.h"
#include "sensors/SensorManager.h"
#include "fusion/Traffic_Data.h"
#include "core/WifiControl.h"
#include "common/timing.h"
#include "TestPaths.h"

namespace udp_forwarder_test {

namespace {

using Bytes = std::vector<uint8_t>;

// A record whose form is any given byte string.
class BytesRecord : public ISensorData {
public:
    BytesRecord(Type type, Bytes bytes) : type(type), bytes(std::move(bytes)) {}
    Type getType() const override { return type; }
    // The pointer leads into the record itself, so it holds only until the bytes are changed or
    // the record is destroyed.
    const void* serialize(int* length) override {
        *length = static_cast<int>(bytes.size());
        return bytes.empty() ? static_cast<const void*>(this) : bytes.data();  // never null, as real records
    }
    // Copies the bytes, so the caller's buffer may be reused afterwards.
    void deserialize(const void* data, int length) override {
        const auto* b = static_cast<const uint8_t*>(data);
        bytes.assign(b, b + length);
    }
    void print() override {}

    Type type;
    Bytes bytes;
};

// A sensor whose records, update flags and warnings the test sets.
class FakeSensor : public ISensor {
public:
    std::string getName() override { return "fake"; }
    // Always reports success; whether a type is new is told by lastTimeUpdated() alone.
    bool Update() override { return true; }
    bool lastTimeUpdated(ISensorData::Type type) override { return updated.count(type) != 0; }
    // Null for a type that was never put in, and the sensor keeps ownership of what it returns.
    ISensorData* getData(ISensorData::Type type) override {
        auto it = data.find(type);
        return it == data.end() ? nullptr : it->second.get();
    }
    bool isDataTypeSupported(ISensorData::Type type) override { return data.count(type) != 0; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override {
        std::vector<ISensorData::Type> types;
        for (const auto& d : data) types.push_back(d.first);
        return types;
    }
    WarningLevel getWarning(ISensorData::Type type) override {
        auto it = warnings.find(type);
        return it == warnings.end() ? GOOD : it->second;
    }

    // Gives the sensor a fresh record of the type and marks it updated.
    void put(ISensorData::Type type, Bytes bytes, WarningLevel warning = GOOD) {
        // The record put in earlier for this type is destroyed here, so pointers obtained from
        // getData() before must not be used any more.
        data[type] = std::make_unique<BytesRecord>(type, std::move(bytes));
        updated.insert(type);
        warnings[type] = warning;
    }

    std::map<ISensorData::Type, std::unique_ptr<ISensorData>> data;
    // Nothing in the sensor clears these flags: a type stays updated through any number of
    // forwards until the test removes it. Repeated forwards are thus held back by the forwarder's
    // own rules only.
    std::set<ISensorData::Type> updated;
    std::map<ISensorData::Type, WarningLevel> warnings;
};

// Neighbouring bytes differ by 7 modulo 256, so a shifted or swapped payload shows up. pattern(3,
// 1) is 1, 8, 15.
Bytes pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
}

// The record as a receiver expects it, built here independently of the forwarder.
Bytes expectedRecord(int type, const Bytes& payload, uint8_t warning, uint8_t sequence) {
    // The header has 15 bytes: the mark (0 to 3), the type (4 to 7), the payload length (8 to 11),
    // the checksum (12), the warning (13) and the sequence (14). The payload follows.
    Bytes r = {'S', 'D', 'a', 't'};
    // Both numbers are written lowest byte first by shifting, so the result does not depend on the
    // byte order of the machine running the test.
    for (int32_t v : {static_cast<int32_t>(type), static_cast<int32_t>(payload.size())})
        for (int shift = 0; shift < 32; shift += 8)
            r.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
    r.push_back(0);
    r.push_back(warning);
    r.push_back(sequence);
    r.insert(r.end(), payload.begin(), payload.end());
    // The checksum is the sum of all other bytes modulo 256. For type 5, payload 1, 8, 15, warning
    // 0 and sequence 142: 364 for the mark, + 5 + 3 + 142 + 24 = 538, which leaves 26.
    r[12] = static_cast<uint8_t>(std::accumulate(r.begin(), r.end(), 0u) % 256);  // r[12] is still 0
    return r;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A datagram socket of the test bound to a loopback address on a free port.
class LoopbackReceiver {
public:
    // The address is zeroed, so the port asked for is 0 and the system picks a free one, which is
    // then read back. If binding fails, port stays 0, and users of the class check for that before
    // sending.
    explicit LoopbackReceiver(bool ipv6) {
        handle = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0);
        sockaddr_storage a{};
        socklen_t length;
        if (ipv6) {
            auto* a6 = reinterpret_cast<sockaddr_in6*>(&a);
            a6->sin6_family = AF_INET6;
            a6->sin6_addr = in6addr_loopback;
            length = sizeof(sockaddr_in6);
        } else {
            auto* a4 = reinterpret_cast<sockaddr_in*>(&a);
            a4->sin_family = AF_INET;
            a4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof(sockaddr_in);
        }
        if (::bind(handle, reinterpret_cast<sockaddr*>(&a), length) == 0) port = localPort(handle);
        // One mebibyte is asked for, so datagrams can queue in the socket until the test drains
        // it.
        int size = 1 << 20;
        ::setsockopt(handle, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    ~LoopbackReceiver() { ::close(handle); }
    // A copy would close the same handle a second time.
    LoopbackReceiver(const LoopbackReceiver&) = delete;
    LoopbackReceiver& operator=(const LoopbackReceiver&) = delete;

    // Every datagram that arrives within waitMs of the previous one.
    std::vector<Bytes> drain(int waitMs = 300) {
        std::vector<Bytes> got;
        pollfd p{handle, POLLIN, 0};
        // waitMs applies to the first datagram only; after it, 50 ms of quiet end the collection.
        // Checking that nothing arrives therefore costs the whole waitMs, which is why such checks
        // pass a shorter one.
        while (::poll(&p, 1, got.empty() ? waitMs : 50) == 1) {
            // Larger than any UDP payload, so no datagram is cut and the sizes compared by the
            // tests are the sizes sent.
            Bytes b(65536);
            const ssize_t n = ::recv(handle, b.data(), b.size(), 0);
            if (n < 0) break;
            b.resize(static_cast<size_t>(n));
            got.push_back(b);
        }
        return got;
    }

    int handle = -1;
    uint16_t port = 0;
};

// The two address families the typed tests run with; a test body takes its loopback address and
// family flag from here.
struct V4 {
    static constexpr bool ipv6 = false;
    static constexpr const char* loopback = "127.0.0.1";
};
struct V6 {
    static constexpr bool ipv6 = true;
    static constexpr const char* loopback = "::1";
};

constexpr uint64_t startMs = 100000;

// The sequence byte counts periods of 37 ms on the program's clock: 100000 / 37 is 2702, and
// modulo 256 that leaves 142. At 100038 ms it is 143.
uint8_t sequenceAt(uint64_t ms) {
    return static_cast<uint8_t>(ms / 37 % 256);
}

// Runs each test once per address family, with the clock held and a receiver of its own.
template <typename F>
class UDPForwarderLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        // The receiver was already constructed as a member, and without ::1 its port is 0. The
        // skip must come before the port check, or a machine without IPv6 would fail the test.
        if (F::ipv6 && !ipv6LoopbackAvailable()) GTEST_SKIP() << "::1 is not available";
        ASSERT_NE(receiver.port, 0);
    }

    // A forwarder aimed at the receiver whose socket is already open (the first forward only
    // opens it).
    std::unique_ptr<UDPForwarder> openForwarder(const SensorForwarderBase::TypeMapping& mapping) {
        // The mapping holds plain pointers to the sensors, so these must outlive the forwarder.
        auto f = std::make_unique<UDPForwarder>(nullptr, F::ipv6, false, F::loopback, receiver.port, mapping);
        f->forward(&sensor);
        return f;
    }

    // In microseconds, hence the factor 1000.
    ManualClock clock{startMs * 1000};
    ScopedClock scoped{clock};
    LoopbackReceiver receiver{F::ipv6};
    FakeSensor sensor;
};
using Families = ::testing::Types<V4, V6>;
// The empty last argument stands for the optional name generator; leaving out the comma as well
// brings a warning about variadic macros from some compilers.
TYPED_TEST_SUITE(UDPForwarderLoopback, Families, );

TYPED_TEST(UDPForwarderLoopback, FirstForwardOnlyOpensTheSocketThenThreeTypesLeaveInOneDatagram) {
    const Bytes altitude = pattern(12, 1), speed = pattern(5, 2), climb = pattern(0, 3);
    this->sensor.put(ISensorData::ALTITUDE, altitude, ISensor::GOOD);
    this->sensor.put(ISensorData::GROUND_SPEED, speed, ISensor::MAYBE_WRONG);
    this->sensor.put(ISensorData::VERTICAL_SPEED, climb, ISensor::WRONG);
    // Listed out of order on purpose: the datagram must carry the records in type order 5, 6, 7.
    SensorForwarderBase::TypeMapping mapping = {{ISensorData::VERTICAL_SPEED, &this->sensor},
                                                {ISensorData::ALTITUDE, &this->sensor},
                                                {ISensorData::GROUND_SPEED, &this->sensor}};
    UDPForwarder forwarder(nullptr, TypeParam::ipv6, false, TypeParam::loopback, this->receiver.port, mapping);
    EXPECT_EQ(forwarder.getName(), "UDPForwarder");
    EXPECT_FALSE(forwarder.hasSocket());

    forwarder.forward(&this->sensor);
    EXPECT_TRUE(forwarder.hasSocket());
    EXPECT_EQ(forwarder.getDestination(), TypeParam::loopback);
    // The updated records are not sent by the call that opens the socket, nor are they lost: the
    // next call sends them, since the sensor's flags are still set.
    EXPECT_TRUE(this->receiver.drain(100).empty());

    forwarder.forward(&this->sensor);
    const uint8_t seq = sequenceAt(startMs);
    const std::vector<Bytes> got = this->receiver.drain();
    ASSERT_EQ(got.size(), 1u);
    // 27 + 20 + 15 = 62 bytes in one datagram. The empty payload still gets its whole header, and
    // GOOD, MAYBE_WRONG and WRONG travel as 0, 1 and 2. The sequence is the same in all three
    // because the clock stands still.
    EXPECT_EQ(got[0], concat({expectedRecord(5, altitude, 0, seq), expectedRecord(6, speed, 1, seq),
                              expectedRecord(7, climb, 2, seq)}));
}

TYPED_TEST(UDPForwarderLoopback, PeriodHoldsEachSensorBackSeparately) {
    FakeSensor other;
    this->sensor.put(ISensorData::ALTITUDE, pattern(3, 1));
    other.put(ISensorData::HEADING, pattern(4, 9));
    // The opening call is made with the first sensor only and does not start its period: the
    // forward right after it, at the same time, is already sent.
    auto forwarder = this->openForwarder({{ISensorData::ALTITUDE, &this->sensor}, {ISensorData::HEADING, &other}});

    // Both sensors report in the same frame: each is forwarded once.
    forwarder->forward(&this->sensor);
    forwarder->forward(&other);
    // Each forward() call sends its own datagram; records of different sensors are not joined,
    // even in the same frame.
    EXPECT_EQ(this->receiver.drain().size(), 2u);

    // Exactly one period later the sensors are still held back; a millisecond after, they leave.
    this->clock.advanceMilliSecs(37);
    forwarder->forward(&this->sensor);
    EXPECT_TRUE(this->receiver.drain(100).empty());
    this->clock.advanceMilliSecs(1);
    forwarder->forward(&this->sensor);
    const std::vector<Bytes> got = this->receiver.drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], expectedRecord(ISensorData::ALTITUDE, pattern(3, 1), 0, sequenceAt(startMs + 38)));

    // A type that is not updated is not sent, and a sensor with nothing updated sends nothing.
    this->clock.advanceMilliSecs(100);
    this->sensor.updated.clear();
    forwarder->forward(&this->sensor);
    EXPECT_TRUE(this->receiver.drain(100).empty());

    // A sensor the forwarder was not built with is never sent.
    FakeSensor stranger;
    stranger.put(ISensorData::ALTITUDE, pattern(3, 5));
    forwarder->forward(&stranger);
    EXPECT_TRUE(this->receiver.drain(100).empty());
}

TYPED_TEST(UDPForwarderLoopback, PausedForwarderSendsNothingAndKeepsItsSocket) {
    this->sensor.put(ISensorData::ALTITUDE, pattern(3, 1));
    auto forwarder = this->openForwarder({{ISensorData::ALTITUDE, &this->sensor}});
    forwarder->setPause(true);
    for (int i = 0; i < 3; ++i) {
        // Each step is longer than the period, so only the pause can hold the records back.
        this->clock.advanceMilliSecs(100);
        forwarder->forward(&this->sensor);
    }
    EXPECT_TRUE(forwarder->hasSocket());
    EXPECT_TRUE(this->receiver.drain(100).empty());
    forwarder->setPause(false);
    // The clock has not moved since the last paused call, so a paused call does not start a new
    // period; otherwise this one would be held back.
    forwarder->forward(&this->sensor);
    EXPECT_EQ(this->receiver.drain().size(), 1u);
}

TYPED_TEST(UDPForwarderLoopback, SequenceByteFollowsTheClockAndThePeriod) {
    this->sensor.put(ISensorData::ALTITUDE, pattern(2, 1));
    auto forwarder = this->openForwarder({{ISensorData::ALTITUDE, &this->sensor}});
    // The period also divides the clock for the sequence byte, so changing it changes the
    // numbering.
    forwarder->setForwardPeriod(100);
    // 9 500 ms apart: 95 steps of the 100 ms period.
    this->clock.advanceMilliSecs(9500);
    forwarder->forward(&this->sensor);
    std::vector<Bytes> got = this->receiver.drain();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].size(), 17u);
    // 109500 / 100 is 1095, which leaves 71 modulo 256. The datagram is 15 bytes of header and 2
    // of payload.
    EXPECT_EQ(got[0][14], static_cast<uint8_t>((startMs + 9500) / 100 % 256));

    // A period of 0 sends every time and numbers by the millisecond instead of dividing by zero.
    forwarder->setForwardPeriod(0);
    this->clock.advanceMilliSecs(1);
    forwarder->forward(&this->sensor);
    got = this->receiver.drain();
    ASSERT_EQ(got.size(), 1u);
    // 109501 modulo 256 is 189.
    EXPECT_EQ(got[0][14], static_cast<uint8_t>((startMs + 9501) % 256));
}

TYPED_TEST(UDPForwarderLoopback, RecordsPackIntoFewDatagramsAndTheBufferGrowsForBigOnes) {
    struct Case {
        const char* name;
        std::vector<size_t> payloads;       // one per type, in type order
        std::vector<size_t> datagramSizes;  // what arrives
        int bufferSize;
    };
    // Each record needs 15 bytes more than its payload. Three times 415 is 1245, beyond 1024, so
    // two leave together as 830. A payload of 1009 makes exactly 1024 and still grows the buffer:
    // a record must be smaller than the buffer, not equal to it.
    const Case cases[] = {
        {"two fit, the third leaves in a second datagram", {400, 400, 400}, {830, 415}, 1024},
        {"a record that exactly fills the buffer makes it grow", {1009}, {1024}, 2048},
        {"a record of 1100 bytes: the one before leaves first", {100, 1100}, {115, 1115}, 2048},
        {"a small record after a big one fits behind it", {1100, 10}, {1140}, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sensor and forwarder are new in each case, so the buffer starts at 1024 again; the
        // receiver and the clock are carried on.
        FakeSensor sensor;
        SensorForwarderBase::TypeMapping mapping;
        for (size_t i = 0; i < c.payloads.size(); ++i) {
            // The types are simply numbered from 0 by position, so the order of the payloads is
            // the type order.
            const auto type = static_cast<ISensorData::Type>(i);
            sensor.put(type, pattern(c.payloads[i], static_cast<uint8_t>(i)));
            mapping[type] = &sensor;
        }
        UDPForwarder forwarder(nullptr, TypeParam::ipv6, false, TypeParam::loopback, this->receiver.port, mapping);
        forwarder.forward(&sensor);
        EXPECT_EQ(forwarder.getBufferSize(), 1024);
        this->clock.advanceMilliSecs(100);
        forwarder.forward(&sensor);
        std::vector<size_t> sizes;
        Bytes all;
        for (const Bytes& d : this->receiver.drain()) {
            sizes.push_back(d.size());
            all.insert(all.end(), d.begin(), d.end());
        }
        // In the third case both records would fit the grown buffer together (115 + 1115 = 1230),
        // but the first was sent before the buffer grew. In the last one the growth comes first,
        // and 1115 + 25 = 1140 leave as one.
        EXPECT_EQ(sizes, c.datagramSizes);
        EXPECT_EQ(forwarder.getBufferSize(), c.bufferSize);
        // Split or not, the records arrive whole and in type order.
        Bytes expected;
        // The pointer difference is the index of the case. The clock advances 100 ms per case and
        // is not reset, so the first case is sent at 100100 ms and the next one 100 ms later.
        const uint8_t seq = sequenceAt(startMs + 100 * (&c - cases + 1));
        for (size_t i = 0; i < c.payloads.size(); ++i) {
            const Bytes r =
                expectedRecord(static_cast<int>(i), pattern(c.payloads[i], static_cast<uint8_t>(i)), 0, seq);
            expected.insert(expected.end(), r.begin(), r.end());
        }
        EXPECT_EQ(all, expected);
    }
}

TYPED_TEST(UDPForwarderLoopback, TrafficOfFortyTargetsGrowsTheBufferInTwoSteps) {
    auto traffic = std::make_unique<Traffic_Data>();
    for (uint32_t i = 0; i < 40; ++i) {
        TrafficElement& t = traffic->traffic[0x400000 + i];
        t.icaoAddress = 0x400000 + i;
        t.latitude = 48.0 + i * 0.01;
        t.longitude = 11.0;
        t.name = "T" + std::to_string(i);
    }
    int length = 0;
    traffic->serialize(&length);
    // The length is pinned because the sizes below rest on it: 2121 + 15 = 2136 bytes, more than
    // 2048, so the buffer goes from 1024 over 2048 to 3072.
    ASSERT_EQ(length, 2121);
    // put() only makes records of raw bytes, so the real one is placed directly and its flag set
    // by hand. Its warning reads as GOOD, as none is stored.
    this->sensor.data[ISensorData::TRAFFIC] = std::move(traffic);
    this->sensor.updated.insert(ISensorData::TRAFFIC);
    auto forwarder = this->openForwarder({{ISensorData::TRAFFIC, &this->sensor}});
    forwarder->forward(&this->sensor);
    const std::vector<Bytes> got = this->receiver.drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].size(), 2136u);
    EXPECT_EQ(forwarder->getBufferSize(), 3072);
}

TYPED_TEST(UDPForwarderLoopback, PortOutsideTheRangeIsNeverCutTo16Bits) {
    this->sensor.put(ISensorData::ALTITUDE, pattern(3, 1));
    // Cut to 16 bits, this number would be the receiver's own port again and the datagrams would
    // arrive, so the silence below shows that it was not cut.
    UDPForwarder forwarder(nullptr, TypeParam::ipv6, false, TypeParam::loopback, this->receiver.port + 65536,
                           {{ISensorData::ALTITUDE, &this->sensor}});
    forwarder.forward(&this->sensor);
    forwarder.forward(&this->sensor);
    EXPECT_TRUE(this->receiver.drain(100).empty());
    // A refused port leaves the forwarder without a socket even after several calls, and the
    // reason can be read from its problems.
    EXPECT_FALSE(forwarder.hasSocket());
    EXPECT_EQ(forwarder.getProblems().getText(), "The target port " + std::to_string(this->receiver.port + 65536) +
                                                     " is not a port from 1 to 65535: nothing is sent.");
}

// The datagram reader takes back exactly what the forwarder sent, through the real record classes.
TYPED_TEST(UDPForwarderLoopback, ReaderRestoresTheForwardedRecords) {
    FakeSensor sensor;
    sensor.data[ISensorData::ALTITUDE] = std::make_unique<Altitude_Data>(1234.5, 77);
    sensor.data[ISensorData::GROUND_SPEED] = std::make_unique<GroundSpeed_Data>();
    static_cast<GroundSpeed_Data*>(sensor.data[ISensorData::GROUND_SPEED].get())->groundSpeed = 42.25;
    sensor.updated = {ISensorData::ALTITUDE, ISensorData::GROUND_SPEED};
    sensor.warnings[ISensorData::GROUND_SPEED] = ISensor::MAYBE_WRONG;
    auto forwarder = std::make_unique<UDPForwarder>(
        nullptr, TypeParam::ipv6, false, TypeParam::loopback, this->receiver.port,
        SensorForwarderBase::TypeMapping{{ISensorData::ALTITUDE, &sensor}, {ISensorData::GROUND_SPEED, &sensor}});
    // The first call opens the socket, the second sends both records.
    forwarder->forward(&sensor);
    forwarder->forward(&sensor);
    const std::vector<Bytes> got = this->receiver.drain();
    ASSERT_EQ(got.size(), 1u);

    SensorManager manager(nullptr);
    // The reader is given the manager, whose factories make the records for the types it meets;
    // both forwarded types are registered before anything is read.
    manager.addSensorDataFactory(ISensorData::ALTITUDE, new SensorDataFactory<Altitude_Data>("Altitude"));
    manager.addSensorDataFactory(ISensorData::GROUND_SPEED, new SensorDataFactory<GroundSpeed_Data>("GroundSpeed"));
    SDatReader reader(&manager);
    const auto& items = reader.read(got[0].data(), static_cast<int>(got[0].size()));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].type, ISensorData::ALTITUDE);
    EXPECT_EQ(items[1].type, ISensorData::GROUND_SPEED);
    EXPECT_EQ(items[1].warning, ISensor::MAYBE_WRONG);
    EXPECT_EQ(items[0].sequence, sequenceAt(startMs));
    auto* altitude = static_cast<Altitude_Data*>(items[0].record);
    // Compared exactly: 1234.5 and 42.25 have exact binary forms, and the bytes are carried over
    // without any conversion.
    EXPECT_EQ(altitude->altitude, 1234.5);
    EXPECT_EQ(altitude->timeStamp, 77u);
    EXPECT_EQ(static_cast<GroundSpeed_Data*>(items[1].record)->groundSpeed, 42.25);
    EXPECT_EQ(reader.getDroppedCount(), 0u);
}

TEST(UDPForwarderSocket, DestinationFollowsTheBroadcastAndFamilySettings) {
    struct Case {
        bool ipv6;
        bool broadcast;
        const char* target;
        const char* destination;
    };
    // Only the socket is made (no datagram is sent), so the broadcast destinations are safe here.
    for (const Case& c : {Case{false, true, "127.0.0.1", "255.255.255.255"}, Case{true, true, "::1", "FF02::1"},
                          Case{false, false, "127.0.0.1", "127.0.0.1"}, Case{true, false, "::1", "::1"}}) {
        SCOPED_TRACE(c.destination);
        UDPForwarder forwarder(nullptr, c.ipv6, c.broadcast, c.target, 1991, {});
        forwarder.setupSocket();
        EXPECT_TRUE(forwarder.hasSocket());
        EXPECT_EQ(forwarder.getDestination(), c.destination);
    }
}

// True inside a network namespace whose only interface is loopback (the namespace's own list is
// /proc/net/dev; /sys/class/net may still show the host's).
bool insideLoopbackOnlyNamespace() {
    std::ifstream dev("/proc/net/dev");
    std::string line;
    std::vector<std::string> names;
    while (std::getline(dev, line)) {
        const size_t colon = line.find(':');
        // The two heading lines of the file contain no colon and are passed over this way.
        if (colon == std::string::npos) continue;
        const size_t start = line.find_first_not_of(' ');
        names.push_back(line.substr(start, colon - start));
    }
    // If the file cannot be read, the list is empty and the answer is false, so in doubt no
    // broadcast is sent.
    return names == std::vector<std::string>{"lo"};
}

TEST(UDPForwarderSocket, BroadcastForwardingInsideTheLoopbackOnlyNamespace) {
    if (!insideLoopbackOnlyNamespace()) GTEST_SKIP() << "broadcasts are sent only inside a loopback-only namespace";
    // Bound to every address, but the namespace has nothing besides loopback.
    int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
    // Zeroed, this means any address and a port chosen by the system, which is read back below.
    sockaddr_in any{};
    any.sin_family = AF_INET;
    ASSERT_EQ(::bind(handle, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    const uint16_t port = localPort(handle);
    ManualClock clock(startMs * 1000);
    ScopedClock scoped(clock);
    FakeSensor sensor;
    sensor.put(ISensorData::ALTITUDE, pattern(4, 1));
    UDPForwarder forwarder(nullptr, false, true, "", port, {{ISensorData::ALTITUDE, &sensor}});
    // This call only opens the socket; the three in the loop, each more than a period after the
    // last, are the ones that try to send.
    forwarder.forward(&sensor);
    EXPECT_EQ(forwarder.getDestination(), "255.255.255.255");
    // Without a route for the limited broadcast the send fails; either way the forwarder goes on
    // and keeps its socket, and whatever arrives is the well-formed record.
    for (int i = 0; i < 3; ++i) {
        clock.advanceMilliSecs(100);
        forwarder.forward(&sensor);
    }
    EXPECT_TRUE(forwarder.hasSocket());
    pollfd p{handle, POLLIN, 0};
    while (::poll(&p, 1, 100) == 1) {
        Bytes b(2048);
        const ssize_t n = ::recv(handle, b.data(), b.size(), 0);
        // 15 bytes of header and 4 of payload. The loop may also run zero times, since arrival is
        // not required.
        ASSERT_EQ(n, 19);
        b.resize(19);
        EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), Bytes({'S', 'D', 'a', 't'}));
    }
    ::close(handle);
}

TEST(UDPForwarderFactorySettings, SaveAndLoadRoundTrip) {
    struct Case {
        std::map<std::string, std::string> keys;  // as stored
        bool ipv6;
        bool broadcast;
        std::string target;
        int port;
    };
    // Flags are read as numbers: "2" and "-1" are true, a leading blank does no harm, and "yes" is
    // no number and reads as false. A missing port stays 0, whereas one that is present but
    // unusable becomes 1991.
    const Case cases[] = {
        {{{"Ipv6", "1"}, {"Broadcast", "0"}, {"TargetAddress", "127.0.0.1"}, {"TargetPort", "4000"}},
         true,
         false,
         "127.0.0.1",
         4000},
        // Missing keys read as 0 / empty; any non-zero number counts as true.
        {{}, false, false, "", 0},
        // Stored ports that are no port are refused, never cut: the form's 1991.
        {{{"Ipv6", "2"}, {"Broadcast", "-1"}, {"TargetPort", "70000"}}, true, true, "", 1991},
        {{{"Ipv6", "yes"}, {"Broadcast", " 1"}, {"TargetPort", "12ab"}}, false, true, "", 1991},
    };
    for (const Case& c : cases) {
        IniFile file;
        // Saving below goes to another section of another file, so a value found there can only
        // have come through the factory.
        for (const auto& k : c.keys) file.set("F1", k.first, k.second);
        UDPForwarderFactory factory(nullptr);
        EXPECT_EQ(factory.getName(), "UDP");
        ASSERT_TRUE(factory.loadSetupFromIni(&file, "F1"));
        EXPECT_EQ(factory.getIpv6(), c.ipv6);
        EXPECT_EQ(factory.getBroadcast(), c.broadcast);
        EXPECT_EQ(factory.getTargetAddress(), c.target);
        EXPECT_EQ(factory.getTargetPort(), c.port);

        IniFile saved;
        ASSERT_TRUE(factory.saveSetupToIni(&saved, "F2"));
        // Saving writes the flags in one form: a stored "2" or "-1" comes back as "1".
        EXPECT_EQ(saved.get("F2", "Ipv6"), c.ipv6 ? "1" : "0");
        EXPECT_EQ(saved.get("F2", "Broadcast"), c.broadcast ? "1" : "0");
        EXPECT_EQ(saved.get("F2", "TargetAddress"), c.target);
        EXPECT_EQ(saved.get("F2", "TargetPort"), std::to_string(c.port));
    }
}

TEST(UDPForwarderFactorySettings, FreshFactoryBroadcastsOnPort1991) {
    UDPForwarderFactory factory(nullptr);
    IniFile saved;
    ASSERT_TRUE(factory.saveSetupToIni(&saved, "F0"));
    EXPECT_EQ(saved.get("F0", "Ipv6"), "0");
    EXPECT_EQ(saved.get("F0", "Broadcast"), "1");
    EXPECT_EQ(saved.get("F0", "TargetAddress"), "255.255.255.255");
    EXPECT_EQ(saved.get("F0", "TargetPort"), "1991");
    // Create() hands over a plain pointer that the caller must delete.
    std::unique_ptr<ISensorForwarder> forwarder(factory.Create());
    ASSERT_NE(forwarder, nullptr);
    EXPECT_EQ(forwarder->getName(), "UDPForwarder");
}

// The program's context on the null device, in a scratch application folder of its own.
struct ProgramOnNullDevice {
    // The destructor's body deletes the context first; only then do the null device and the folder
    // go, in reverse order of declaration. The context was made on both, so they are declared
    // before it.
    TempDir app;
    NullDevice null;
    Context* context = nullptr;
    ProgramOnNullDevice() {
        // The folder must be filled and the user data pointed into it before the context is made,
        // since the context is given the cockpit folder at construction.
        seedCockpitFolder(app, "", testpaths::sourceDir());
        pointUserDataIntoFolder(app);
        context = new AppContext(null.device, (app / "cockpit").c_str(), false);
        // The network setup dialog that a forwarder shows before its socket opens is answered at
        // once with the back key, its Cancel.
        context->wifiControl->onDialogPass = [this](int) {
            irr::SEvent key{};
            key.EventType = irr::EET_KEY_INPUT_EVENT;
            key.KeyInput.Key = irrcompat::KEY_BROWSER_BACK;
            // The event is the release of the key, not the press.
            key.KeyInput.PressedDown = false;
            null.device->postEventFromUser(key);
        };
    }
    ~ProgramOnNullDevice() { delete context; }
};

TEST(UDPForwarderInProgram, AsksForANetworkAndSetupGivesUpOnAScreenChange) {
    ProgramOnNullDevice program;
    Context* context = program.context;
    ASSERT_NE(context->panelManager, nullptr);
    {
        UDPForwarder forwarder(context, false, false, "127.0.0.1", 9, {});
        // The message is looked up by the forwarder's address, under which its constructor left
        // it.
        const PanelManager::MessageContent* message = context->panelManager->getMessage(&forwarder);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text, L"A network connection (e.g. via a wifi hotspot) is required for UDP.");
        EXPECT_EQ(message->colour, PanelManager::GREY);
        EXPECT_EQ(message->duration, 40000);
    }

    UDPForwarderFactory factory(context);
    IniFile stored;
    stored.set("F3", "Ipv6", "1");
    stored.set("F3", "Broadcast", "0");
    stored.set("F3", "TargetAddress", "::1");
    stored.set("F3", "TargetPort", "4000");
    ASSERT_TRUE(factory.loadSetupFromIni(&stored, "F3"));
    // The screen changes while the form is open: the form is cancelled and the factory keeps
    // what it had.
    const bool modalBefore = context->panelManager->messagesHidden;
    // setup() returns only when its form is closed, so the new size has to be set before the call.
    program.null.device->getVideoDriver()->OnResize(irr::core::dimension2du(800, 600));
    EXPECT_FALSE(factory.setup());
    EXPECT_TRUE(factory.getIpv6());
    EXPECT_FALSE(factory.getBroadcast());
    EXPECT_EQ(factory.getTargetAddress(), "::1");
    EXPECT_EQ(factory.getTargetPort(), 4000);
    // The flag hiding the panel messages must be back where it was once the form is gone.
    EXPECT_EQ(context->panelManager->messagesHidden, modalBefore);
}

// The setup form refuses a target that is no address of the chosen family, saying what it
// takes: the form stays open, and a cancel after it leaves the factory as it was. A right one is
// taken.
TEST(UDPForwarderInProgram, SetupRefusesATargetThatIsNoAddress) {
    ProgramOnNullDevice program;
    Context* context = program.context;
    const std::wstring v4 =
        L"Error: The target address must be an IPv4 address of four numbers from 0 to 255, such as 192.168.1.20 "
        L"(names are not looked up; tick \"Use Ipv6\" for an IPv6 address).";
    const std::wstring v6 = L"Error: The target address must be an IPv6 address, such as fd00::2 (names are not looked up).";
    // Each family refuses the other's loopback address, and a host name is refused like any
    // malformed text. The last two cases show that the same addresses are taken with the matching
    // family.
    const struct {
        const char* address;
        bool ipv6;
        const std::wstring* message;  // null: taken
    } cases[] = {{"999.1.1.1", false, &v4}, {"gateway.local", false, &v4}, {"::1", false, &v4},
                 {"", false, &v4},          {"127.0.0.1", true, &v6},      {"127.0.0.1", false, nullptr},
                 {"::1", true, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        UDPForwarderFactory factory(context);
        // setup() runs its own loop until the form closes, so the test can only act from within
        // it: the clock calls onSleep whenever that loop sleeps.
        HookedClock clock{1000ull * 1000 * 1000};
        ScopedClock scoped(clock);
        int step = 0, frames = 0;
        std::vector<std::wstring> boxes;
        irr::gui::IGUIElement* root = program.null.device->getGUIEnvironment()->getRootGUIElement();
        clock.onSleep = [&] {
            // A way out if the form never closes: after 500 sleeps the device is closed, so the
            // test fails instead of hanging.
            if (++frames == 500) program.null.device->closeDevice();
            if (step == 0) {
                // The form's window: the shown one with an "Ok" button.
                irr::gui::IGUIElement* form = windowOfShownButton(root, L"Ok");
                if (form == nullptr) return;  // not shown yet
                std::vector<irr::gui::IGUIElement*> all, edits;
                std::vector<BeautifulCheckBox*> ticks;
                collect(form, all);
                for (irr::gui::IGUIElement* e : all) {
                    if (auto* box = dynamic_cast<BeautifulCheckBox*>(e)) ticks.push_back(box);
                    if (e->getType() == irr::gui::EGUIET_EDIT_BOX) edits.push_back(e);
                }
                // The form is used only once both tick boxes and both edit fields are there. They
                // are then addressed by position: IPv6 and broadcast, address and port.
                if (ticks.size() != 2 || edits.size() != 2) return;  // not shown yet
                ticks[0]->setChecked(c.ipv6);
                ticks[1]->setChecked(false);  // no broadcast
                edits[0]->setText(convertUtf8ToWString(c.address).c_str());
                // If the button cannot be clicked yet, step stays 0 and the whole entry is
                // repeated at the next sleep.
                step = clickButton(*context, "confirmation") ? 1 : 0;
            } else if (step == 1) {
                // Every text of the shown boxes, unwrapped (a box breaks its text at blanks).
                shownBoxesWhere(root, [&](std::wstring t) {
                    // t is a copy, so the text of the box on screen is left alone. Returning false
                    // selects no box; the search is used here only to visit the texts.
                    std::replace(t.begin(), t.end(), L'\n', L' ');
                    boxes.push_back(t);
                    return false;
                });
                // The error box is closed first, then the form is cancelled. Without the cancel
                // setup() would go on waiting, because a refused target leaves the form open.
                for (CMBox* box : shownBoxesWhere(root, [](const std::wstring&) { return true; })) box->OnPositive();
                clickButton(*context, "cancellation");
                step = 2;
            }
        };
        const bool taken = factory.setup();
        // The hook refers to local variables of this round and must not be called after them.
        clock.onSleep = nullptr;
        if (c.message == nullptr) {
            EXPECT_TRUE(taken);
            EXPECT_EQ(factory.getTargetAddress(), c.address);
            EXPECT_FALSE(factory.getBroadcast());
            continue;
        }
        EXPECT_FALSE(taken);
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), *c.message), boxes.end());
        EXPECT_EQ(factory.getTargetAddress(), "255.255.255.255") << "the factory keeps what it had";
        // The broadcast tick was cleared in the form before the refusal, so a true here shows that
        // nothing of a cancelled form is stored.
        EXPECT_TRUE(factory.getBroadcast());
    }
}

// A sensor kind of the test: its sensor delivers altitude and ground speed on every update.
class FakeSensorFactory : public NoSetupGUISensorFactory {
public:
    FakeSensorFactory() : NoSetupGUISensorFactory("fake", {ISensorData::ALTITUDE, ISensorData::GROUND_SPEED}) {}
    ISensor* Create() override {
        // The manager reads the default sensors' records as their real classes.
        auto* sensor = new FakeSensor;
        // These records go through the real serialize(), unlike the raw bytes used in the other
        // tests.
        sensor->data[ISensorData::ALTITUDE] = std::make_unique<Altitude_Data>(1500.0, 9);
        sensor->data[ISensorData::GROUND_SPEED] = std::make_unique<GroundSpeed_Data>(88.5, 9);
        // The flags are never cleared, so every frame update finds both types new and only the
        // forwarder's period limits the sending.
        sensor->updated = {ISensorData::ALTITUDE, ISensorData::GROUND_SPEED};
        sensor->warnings[ISensorData::GROUND_SPEED] = ISensor::MAYBE_WRONG;
        return sensor;
    }
};

// From the stored settings to datagrams: the sensor manager restores the forwarder of an "F"
// section, maps the default sensors (never the null sensor) and its frame update sends them.
TEST(UDPForwarderInProgram, StoredForwarderSendsTheDefaultSensorsFromTheFrameUpdate) {
    ProgramOnNullDevice program;
    SensorManager* manager = program.context->sensorManager;
    ASSERT_NE(manager, nullptr);
    // Starts from an empty set of sensors and forwarders, so that the counts and indices below
    // come from this test's settings.
    manager->unload();
    // A context made without the full program registers no kinds: register the two forwarder
    // kinds at their stored positions.
    if (manager->getForwarderFactoryCount() == 0) {
        // The order gives the stored index: the log file forwarder is 0 and the UDP forwarder 1,
        // the number written under ForwarderFactory below.
        manager->addSensorForwarderFactory(new LogFileForwarderFactory(program.context));
        manager->addSensorForwarderFactory(new UDPForwarderFactory(program.context));
    }
    // Read before the factory is added, so it is the index the new one will get.
    const unsigned factoryIndex = manager->getSensorFactoryCount();
    manager->addSensorFactory(new FakeSensorFactory);
    LoopbackReceiver receiver(false);
    ASSERT_NE(receiver.port, 0);

    IniFile config;
    // The null sensor takes index 0, so the one configured sensor is number 1 with its settings in
    // section S1.
    config.set("", "SensorCount", "2");
    config.set("S1", "FactoryIndex", std::to_string(factoryIndex));
    // D followed by a type number names the default sensor for that type: 5 is altitude, 6 is
    // ground speed, and both point to sensor 1.
    config.set("", "D5", "1");
    config.set("", "D6", "1");
    config.set("", "ForwarderCount", "1");
    config.set("F0", "ForwarderFactory", "1");
    config.set("F0", "Ipv6", "0");
    config.set("F0", "Broadcast", "0");
    config.set("F0", "TargetAddress", "127.0.0.1");
    config.set("F0", "TargetPort", std::to_string(receiver.port));
    manager->loadSensorSettingsFromIni(&config, false);

    ASSERT_EQ(manager->getSensorForwarderCount(), 1);
    EXPECT_EQ(manager->getSensorForwarder(0)->getName(), "UDPForwarder");
    auto* factory = dynamic_cast<UDPForwarderFactory*>(manager->getForwarderFactory(1));
    ASSERT_NE(factory, nullptr);
    ISensor* sensor = manager->getSensorInterface(1);
    ASSERT_NE(sensor, nullptr);
    const SensorForwarderBase::TypeMapping expected = {{ISensorData::ALTITUDE, sensor},
                                                       {ISensorData::GROUND_SPEED, sensor}};
    // Types without a configured default do not appear in the mapping.
    EXPECT_EQ(factory->getTypeMapping(), expected);

    manager->Update();  // opens the socket
    EXPECT_TRUE(receiver.drain(100).empty());
    manager->Update();
    const std::vector<Bytes> got = receiver.drain();
    ASSERT_EQ(got.size(), 1u);
    // Two records of 27 bytes, each 15 of header and 12 of payload. The clock is not held in this
    // test, so the sequence bytes, and with them the checksums, are not compared.
    ASSERT_EQ(got[0].size(), 54u);
    EXPECT_EQ(got[0][4], ISensorData::ALTITUDE);
    // The second record starts at 27; its type begins 4 bytes in and its warning is 13 bytes in.
    // The types are small, so their lowest byte is enough.
    EXPECT_EQ(got[0][27 + 4], ISensorData::GROUND_SPEED);
    EXPECT_EQ(got[0][27 + 13], ISensor::MAYBE_WRONG);
    manager->unload();
}

}  // namespace

}  // namespace udp_forwarder_test
