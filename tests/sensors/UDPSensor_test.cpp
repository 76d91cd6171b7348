// The receiving end of record forwarding: datagrams from a real forwarder and hand-built ones
// sent over IPv4 and IPv6 loopback to a sensor bound to a free port; the order test on sequence
// numbers, refused records, the silence time-out, the bounded drain, the kind's settings and its
// place in the program. Nothing leaves loopback.
#include "sensors/UDPSensor.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Context.h"
#include "core/EventReceiver.h"
#include "FakeSensors.h"
#include "sensors/ISensorDataFactory.h"
#include "common/IniFile.h"
#include "common/IrrCompat.h"
#include "core/Logger.h"
#include "GuiTreeSearch.h"
#include "ModalFormClicks.h"
#include "NetTestKit.h"
#include "panels/PanelManager.h"
#include "QuietAppFolder.h"
#include "fusion/RecordBytes.h"
#include "fusion/SensorData.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"
#include "TempDir.h"
#include "sensors/UDPForwarder.h"
#include "sensors/UDPSensorFactory.h"
#include "core/WifiControl.h"
#include "common/timing.h"

namespace udp_sensor_test {

namespace {

using Bytes = std::vector<uint8_t>;

// Appends v as four bytes, lowest first. The cast to unsigned before the shift keeps negative
// values well defined: -1 becomes four bytes of 0xFF, which the bad type and bad length cases
// below rely on.
void putLE(Bytes& b, int32_t v) {
    for (int shift = 0; shift < 32; shift += 8) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
}

// What record() builds from. The defaults give a well-formed altitude record with an empty
// payload; a test changes only the field it wants to damage. The length field follows the payload
// size unless lengthGiven is set, so a record can claim a length it does not have.
struct RecordSpec {
    int32_t type = ISensorData::ALTITUDE;
    Bytes payload;
    uint8_t warning = 0;
    uint8_t sequence = 0;
    bool wrongChecksum = false;
    bool lengthGiven = false;
    int32_t length = 0;  // the length field when lengthGiven
};

// One record built here, independently of the forwarder.
Bytes record(const RecordSpec& s) {
    // The layout is fixed by the order of the appends: the tag in bytes 0 to 3, the type in 4 to
    // 7, the length in 8 to 11, then checksum, warning and sequence number in 12, 13 and 14, and
    // the payload from 15 on.
    Bytes r = {'S', 'D', 'a', 't'};
    putLE(r, s.type);
    putLE(r, s.lengthGiven ? s.length : static_cast<int32_t>(s.payload.size()));
    // Holds the place of the checksum at index 12. It can be filled only when all the other bytes
    // are in.
    r.push_back(0);
    r.push_back(s.warning);
    r.push_back(s.sequence);
    r.insert(r.end(), s.payload.begin(), s.payload.end());
    unsigned sum = 0;
    // The checksum byte itself stays out of the sum; everything else counts, the tag and the
    // payload included.
    for (size_t i = 0; i < r.size(); ++i)
        if (i != 12) sum += r[i];
    // Adding one always gives a different byte, even at the top of the range: a sum of 255 becomes
    // 256, which the cast turns into 0.
    r[12] = static_cast<uint8_t>(sum % 256 + (s.wrongChecksum ? 1 : 0));
    return r;
}

// The serialized form of a record.
template <class Record>
Bytes formOf(Record r) {
    // The record is taken by value because serialize() is called on it, and its bytes are copied
    // out while that copy is still alive. The returned pointer is not freed here.
    int length = 0;
    const auto* bytes = static_cast<const uint8_t*>(r.serialize(&length));
    return Bytes(bytes, bytes + length);
}

// The payload carries the time stamp 7. A warning of 0 is read by the sensor as ISensor::GOOD, so
// a record made with the defaults is a trusted one with sequence number 0.
Bytes altitudeRecord(double metres, uint8_t sequence = 0, uint8_t warning = 0) {
    RecordSpec s;
    s.payload = formOf(Altitude_Data(metres, 7));
    s.sequence = sequence;
    s.warning = warning;
    return record(s);
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Ascending from 0 to TYPE_COUNT - 1. The tests compare lists of types element by element, so
// updatedTypes() inherits this order and expected lists must be written in it.
std::vector<ISensorData::Type> allTypes() {
    std::vector<ISensorData::Type> types;
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) types.push_back(static_cast<ISensorData::Type>(t));
    return types;
}

// The cast is unchecked and the pointer is not tested: the sensor must have been made with
// ALTITUDE among its types, as all sensors here are through allTypes().
double altitudeOf(UDPSensor& sensor) {
    return static_cast<Altitude_Data*>(sensor.getData(ISensorData::ALTITUDE))->altitude;
}

// The search goes on one character behind the last hit, so overlapping matches count too: "aa" is
// found twice in "aaa".
int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A datagram socket of the test that sends to a port on the loopback address of its family.
class Sender {
public:
    // The result of socket() is not looked at here. A failed one leaves handle at -1, and the
    // first send() then reports it. The address storage is already zeroed when the body runs,
    // since member initializers come first, so only family, address and port need setting.
    Sender(bool ipv6, int port) : handle(::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0)) {
        if (ipv6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&target);
            a->sin6_family = AF_INET6;
            a->sin6_addr = in6addr_loopback;
            a->sin6_port = htons(static_cast<uint16_t>(port));
            // The length must be that of the address family in use, not of the larger
            // sockaddr_storage behind it.
            targetLength = sizeof(sockaddr_in6);
        } else {
            auto* a = reinterpret_cast<sockaddr_in*>(&target);
            a->sin_family = AF_INET;
            a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a->sin_port = htons(static_cast<uint16_t>(port));
            targetLength = sizeof(sockaddr_in);
        }
    }
    ~Sender() { ::close(handle); }
    // A copy would close the same descriptor a second time.
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    // ASSERT_EQ needs a function returning void and leaves only this one. After a failed send the
    // test is marked as failed but its body carries on.
    void send(const Bytes& bytes) {
        ASSERT_EQ(
            ::sendto(handle, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&target), targetLength),
            static_cast<ssize_t>(bytes.size()));
    }

private:
    int handle;
    // Large enough and suitably aligned for both address families, which is why one member serves
    // either branch of the constructor.
    sockaddr_storage target{};
    socklen_t targetLength = 0;
};

// The two family types are the parameters of the typed suite: each loopback test runs once with
// the flag and the address text of either one.
struct V4 {
    static constexpr bool ipv6 = false;
    static constexpr const char* loopback = "127.0.0.1";
};
struct V6 {
    static constexpr bool ipv6 = true;
    static constexpr const char* loopback = "::1";
};

// The frozen start of the test clock in milliseconds; the clocks themselves take microseconds,
// hence the factor 1000 where they are made. The sequence number expected from the forwarder is
// worked out from this value.
constexpr uint64_t startMs = 100000;

// The program's log in a folder of the test, and the record managers the program registers.
class LoggedRecords : public ::testing::Test {
protected:
    // The clock is installed before anything reads the time. The record factories must be
    // registered before a sensor is made from the manager. The limits on problem reports live
    // outside the sensors, so they are reset here and again at the end; otherwise a report in one
    // test could swallow the line another test waits for.
    LoggedRecords() : scoped(clock) {
        registerSensorDataFactories(&manager);
        resetRecordProblemReports();
        log = std::make_unique<Logger>(logDir.path());
    }
    ~LoggedRecords() override { resetRecordProblemReports(); }

    // Reads the file afresh on each call, so a test sees the lines written up to that moment.
    std::string logText() const { return TempDir::read(logDir / "log.txt"); }
    // A sensor whose socket is not opened: records go in through readDatagram.
    std::unique_ptr<UDPSensor> unopenedSensor(int timeOutMs = 500) {
        // Update() is what opens the socket, so as long as a test does not call it, no datagram
        // can come in from outside and the records fed by hand are the only input.
        return std::make_unique<UDPSensor>(nullptr, false, 0, 0, timeOutMs, allTypes(), &manager);
    }

    // The order of these members matters, since they are destroyed from the last to the first: the
    // logger goes before the folder its file lies in, and the clock outlives the ScopedClock that
    // refers to it.
    ManualClock clock{startMs * 1000};
    ScopedClock scoped;
    TempDir logDir;
    std::unique_ptr<Logger> log;
    SensorManager manager{nullptr};
};

template <typename F>
class UDPSensorLoopback : public LoggedRecords {
protected:
    // A skip or a fatal failure in SetUp keeps the test body from running, so the tests can use
    // sensor and sender without checking them.
    void SetUp() override {
        if (F::ipv6 && !ipv6LoopbackAvailable()) GTEST_SKIP() << "::1 is not available";
        // Port 0 lets the system pick a free port, so test runs side by side do not collide. The
        // sender can be made only after the first poll, when the chosen port is known.
        sensor = std::make_unique<UDPSensor>(nullptr, F::ipv6, 0, 0, 500, allTypes(), &manager);
        // The first poll only opens the socket.
        EXPECT_FALSE(sensor->Update());
        ASSERT_TRUE(sensor->isBound());
        ASSERT_GT(sensor->getLocalPort(), 0);
        sender = std::make_unique<Sender>(F::ipv6, sensor->getLocalPort());
    }

    // Every datagram is sent before the single poll, so all of them are waiting in the socket's
    // queue when Update() drains it. The result is that of Update(), which tells whether records
    // were found, not whether one was stored.
    bool sendAndUpdate(const std::vector<Bytes>& datagrams) {
        for (const Bytes& d : datagrams) sender->send(d);
        return sensor->Update();
    }
    // The types renewed by the latest poll only; each Update() starts with the flags cleared.
    std::vector<ISensorData::Type> updatedTypes() {
        std::vector<ISensorData::Type> types;
        for (ISensorData::Type t : allTypes())
            if (sensor->lastTimeUpdated(t)) types.push_back(t);
        return types;
    }

    std::unique_ptr<UDPSensor> sensor;
    std::unique_ptr<Sender> sender;
};
using Families = ::testing::Types<V4, V6>;
// The trailing comma passes an empty argument for the optional name generator, which avoids a
// pedantic warning about a variadic macro called without one.
TYPED_TEST_SUITE(UDPSensorLoopback, Families, );

TYPED_TEST(UDPSensorLoopback, ForwardedRecordsArriveWithTheirWarningsAndOtherTypesStayWrong) {
    EXPECT_NE(this->logText().find("Creating server socket...\n"), std::string::npos);
    FakeSensor source("source");
    source.updateResult = true;
    source.add(new GPS_Data());
    auto* gps = static_cast<GPS_Data*>(source.records[ISensorData::GPS]);
    gps->latitude = 47.25;
    gps->longitude = 8.5;
    gps->positionAvail = true;
    source.add(new Altitude_Data(1234.5, 42));
    source.add(new GroundSpeed_Data(88.5, 43));
    source.warnings[ISensorData::GROUND_SPEED] = ISensor::MAYBE_WRONG;
    // The forwarder asks this table which sensor supplies each type. Types left out have no
    // source, so HEADING below stands for those that never get current data.
    SensorForwarderBase::TypeMapping mapping = {
        {ISensorData::GPS, &source}, {ISensorData::ALTITUDE, &source}, {ISensorData::GROUND_SPEED, &source}};
    UDPForwarder forwarder(nullptr, TypeParam::ipv6, false, TypeParam::loopback, this->sensor->getLocalPort(), mapping);
    forwarder.forward(&source);  // opens the socket
    forwarder.forward(&source);

    // Fetched before the poll, so that the comparison further down can show that receiving fills
    // the existing record instead of replacing it. Callers may therefore hold on to the pointer.
    ISensorData* heldAltitude = this->sensor->getData(ISensorData::ALTITUDE);
    ASSERT_TRUE(this->sensor->Update());
    EXPECT_EQ(this->updatedTypes(),
              (std::vector<ISensorData::Type>{ISensorData::GPS, ISensorData::ALTITUDE, ISensorData::GROUND_SPEED}));
    // Received into the records made at construction.
    EXPECT_EQ(this->sensor->getData(ISensorData::ALTITUDE), heldAltitude);
    auto* got = static_cast<GPS_Data*>(this->sensor->getData(ISensorData::GPS));
    EXPECT_DOUBLE_EQ(got->latitude, 47.25);
    EXPECT_DOUBLE_EQ(got->longitude, 8.5);
    EXPECT_TRUE(got->positionAvail);
    EXPECT_DOUBLE_EQ(altitudeOf(*this->sensor), 1234.5);
    EXPECT_EQ(static_cast<Altitude_Data*>(heldAltitude)->timeStamp, 42u);
    EXPECT_DOUBLE_EQ(static_cast<GroundSpeed_Data*>(this->sensor->getData(ISensorData::GROUND_SPEED))->groundSpeed,
                     88.5);
    // The number comes from the clock, which stands still here: 100000 / 37 is 2702, and 2702 %
    // 256 is 142.
    EXPECT_EQ(this->sensor->getLastSequenceNumber(), static_cast<uint8_t>(startMs / 37 % 256));

    EXPECT_EQ(this->sensor->getWarning(ISensorData::GPS), ISensor::GOOD);
    EXPECT_EQ(this->sensor->getWarning(ISensorData::GROUND_SPEED), ISensor::MAYBE_WRONG);
    // A type that never came has only its default record, which must not look good.
    EXPECT_EQ(this->sensor->getWarning(ISensorData::HEADING), ISensor::WRONG);
    EXPECT_FALSE(this->sensor->hasCurrentData(ISensorData::HEADING));
    EXPECT_TRUE(this->sensor->hasCurrentData(ISensorData::GROUND_SPEED));
    ASSERT_NE(this->sensor->getData(ISensorData::HEADING), nullptr);
    EXPECT_DOUBLE_EQ(static_cast<Heading_Data*>(this->sensor->getData(ISensorData::HEADING))->heading,
                     Heading_Data().heading);

    // A poll without datagrams clears the flags and keeps the data.
    EXPECT_FALSE(this->sensor->Update());
    // The flags tell of one poll, while data and warnings stay until a new record or the time-out
    // changes them.
    EXPECT_TRUE(this->updatedTypes().empty());
    EXPECT_DOUBLE_EQ(altitudeOf(*this->sensor), 1234.5);
    EXPECT_EQ(this->sensor->getWarning(ISensorData::GROUND_SPEED), ISensor::MAYBE_WRONG);
}

// The sender's word on a record: one it marks WRONG (as it marks every type it has no current
// data of) is no current value here either, however recently an earlier one came.
TYPED_TEST(UDPSensorLoopback, ARecordTheSenderMarksWrongIsNotCurrent) {
    // The sequence numbers rise by one through the test, so the order test never refuses a record
    // and only the warning decides.
    ASSERT_TRUE(this->sendAndUpdate({altitudeRecord(500.0, 1, ISensor::GOOD)}));
    EXPECT_TRUE(this->sensor->hasCurrentData(ISensorData::ALTITUDE));
    EXPECT_TRUE(this->sensor->lastTimeUpdated(ISensorData::ALTITUDE));
    // Update() still answers true: a record was found, even though it brought nothing current.
    ASSERT_TRUE(this->sendAndUpdate({altitudeRecord(510.0, 2, ISensor::WRONG)}));
    EXPECT_FALSE(this->sensor->hasCurrentData(ISensorData::ALTITUDE));
    EXPECT_FALSE(this->sensor->lastTimeUpdated(ISensorData::ALTITUDE)) << "nothing current renewed";
    EXPECT_EQ(this->sensor->getWarning(ISensorData::ALTITUDE), ISensor::WRONG);
    // A record it trusts again is current again.
    ASSERT_TRUE(this->sendAndUpdate({altitudeRecord(520.0, 3, ISensor::MAYBE_WRONG)}));
    EXPECT_TRUE(this->sensor->hasCurrentData(ISensorData::ALTITUDE));
    EXPECT_EQ(this->sensor->getWarning(ISensorData::ALTITUDE), ISensor::MAYBE_WRONG);
    EXPECT_DOUBLE_EQ(altitudeOf(*this->sensor), 520.0);
}

TYPED_TEST(UDPSensorLoopback, RecordsAreFoundBehindGarbageAndTinyDatagramsAreIgnored) {
    RecordSpec position;
    position.type = ISensorData::POSITION;
    // The longitude comes first in this constructor and the latitude second, as the check on 46.5
    // at the end shows.
    position.payload = formOf(Position_Data(8.75, 46.5, 3));
    RecordSpec gps;
    gps.type = ISensorData::GPS;
    gps.payload = formOf(GPS_Data());
    // Holds two broken beginnings of the tag, "SDa" followed by 0 and "SD" followed by 1. A search
    // that gave up after a false start would miss the real record behind it.
    const Bytes garbage = {'x', 'S', 'D', 'a', 0, 'S', 'D', 1, 2};
    struct Case {
        const char* name;
        std::vector<Bytes> datagrams;
        bool found;
        std::vector<ISensorData::Type> updated;
    };
    // The cases run in this order on one sensor, and all records carry sequence number 0, since a
    // repeated number counts as in order. The four-byte case is the bare tag, which is too short
    // to be a record.
    const Case cases[] = {
        {"two records in one datagram",
         {concat({record(gps), record(position)})},
         true,
         {ISensorData::GPS, ISensorData::POSITION}},
        {"garbage first", {concat({garbage, altitudeRecord(321.0)})}, true, {ISensorData::ALTITUDE}},
        {"four bytes and fewer", {Bytes{'S', 'D', 'a', 't'}, Bytes{'S', 'D', 'a'}, Bytes{'S'}}, false, {}},
        {"garbage only", {garbage}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(this->sendAndUpdate(c.datagrams), c.found);
        EXPECT_EQ(this->updatedTypes(), c.updated);
    }
    // Read after the last case: the datagrams without a record left the values of the earlier ones
    // untouched.
    EXPECT_DOUBLE_EQ(static_cast<Position_Data*>(this->sensor->getData(ISensorData::POSITION))->latitude, 46.5);
    EXPECT_DOUBLE_EQ(altitudeOf(*this->sensor), 321.0);
    // Garbage and tiny datagrams are passed over silently; only something recognised as a record
    // can lead to a complaint about its length.
    EXPECT_EQ(this->logText().find("does not fit"), std::string::npos);
}

TYPED_TEST(UDPSensorLoopback, WrongChecksumIsLoggedAndSkippedButItsSequenceNumberCounts) {
    RecordSpec damaged;
    damaged.payload = formOf(Altitude_Data(999.0, 1));
    damaged.sequence = 250;
    damaged.wrongChecksum = true;
    // True although nothing is stored: the damaged record was found, and that is what the result
    // reports.
    EXPECT_TRUE(this->sendAndUpdate({record(damaged)}));
    EXPECT_FALSE(this->sensor->lastTimeUpdated(ISensorData::ALTITUDE));
    EXPECT_DOUBLE_EQ(altitudeOf(*this->sensor), Altitude_Data().altitude);
    EXPECT_EQ(this->sensor->getWarning(ISensorData::ALTITUDE), ISensor::WRONG);
    EXPECT_NE(this->logText().find("Wrong checksum\n"), std::string::npos);
    EXPECT_EQ(this->sensor->getLastSequenceNumber(), 250);

    // 20 after 250 counts as late: the damaged record moved the order state.
    this->sendAndUpdate({altitudeRecord(100.0, 20)});
    EXPECT_FALSE(this->sensor->lastTimeUpdated(ISensorData::ALTITUDE));
    // The difference is taken over the wrap: 20 - 250 is -230, and adding 256 gives 26, too far
    // ahead to be in order.
    EXPECT_NE(this->logText().find("outOfOrder: seqNr=20 oldSeqNr=250 Diff=26 Counter=1\n"), std::string::npos);
}

TYPED_TEST(UDPSensorLoopback, ADrainTakesABoundedNumberOfDatagramsAndTheRestWait) {
    const int extra = 10;
    // The altitude is the running number of the datagram, so the value left after a poll tells
    // which one was taken last. With the sequence number 0 throughout, the order test lets all of
    // them pass.
    for (int i = 1; i <= UDPSensor::kMaxDatagramsPerUpdate + extra; ++i) this->sender->send(altitudeRecord(i));
    EXPECT_TRUE(this->sensor->Update());
    EXPECT_DOUBLE_EQ(altitudeOf(*this->sensor), UDPSensor::kMaxDatagramsPerUpdate);
    // The second poll takes the ten that were left over, and the third finds the queue empty.
    EXPECT_TRUE(this->sensor->Update());
    EXPECT_DOUBLE_EQ(altitudeOf(*this->sensor), UDPSensor::kMaxDatagramsPerUpdate + extra);
    EXPECT_FALSE(this->sensor->Update());
}

TYPED_TEST(UDPSensorLoopback, SilenceLongerThanTheTimeOutMakesEveryTypeWrongUntilDataReturn) {
    EXPECT_FALSE(this->sensor->hasCurrentData(ISensorData::ALTITUDE)) << "nothing received yet";
    ASSERT_TRUE(this->sendAndUpdate({altitudeRecord(10.0, 1, ISensor::MAYBE_WRONG)}));
    // One millisecond short of the limit of 500, so the data still hold and the warning is the one
    // the sender gave.
    this->clock.advanceMilliSecs(499);
    EXPECT_EQ(this->sensor->getWarning(ISensorData::ALTITUDE), ISensor::MAYBE_WRONG);
    EXPECT_TRUE(this->sensor->hasCurrentData(ISensorData::ALTITUDE));
    EXPECT_THAT(this->sensor->getSensorDetails(), testing::StartsWith("Last Update: 499 ms\n"));
    EXPECT_TRUE(hasLargeQuietReceiveQueue(this->sensor->getSensorDetails()));
    // Damaged records do not count as a sign of life.
    RecordSpec damaged;
    damaged.sequence = 2;
    damaged.wrongChecksum = true;
    // Arrives at 499 ms. Had it restarted the silence, the details one millisecond later would
    // speak of an update 1 ms ago instead of a time-out at 500 ms.
    this->sendAndUpdate({record(damaged)});
    // The age is now exactly 500 ms, which already counts as timed out: data are trusted only
    // while their age is below the limit.
    this->clock.advanceMilliSecs(1);
    for (ISensorData::Type t : allTypes()) EXPECT_EQ(this->sensor->getWarning(t), ISensor::WRONG) << t;
    EXPECT_FALSE(this->sensor->hasCurrentData(ISensorData::ALTITUDE));
    EXPECT_THAT(this->sensor->getSensorDetails(), testing::StartsWith("Timeout: 500 ms\n"));

    ASSERT_TRUE(this->sendAndUpdate({altitudeRecord(20.0, 3, ISensor::GOOD)}));
    EXPECT_EQ(this->sensor->getWarning(ISensorData::ALTITUDE), ISensor::GOOD);
    EXPECT_TRUE(this->sensor->hasCurrentData(ISensorData::ALTITUDE));
    EXPECT_THAT(this->sensor->getSensorDetails(), testing::StartsWith("Last Update: 0 ms\n"));
}

TEST_F(LoggedRecords, SequenceNumbersDecideWhichRecordsAreInOrder) {
    struct Case {
        uint8_t previous;
        uint8_t next;
        bool inOrder;
    };
    // The step from previous to next is wrapped into the range -128 to 127. Steps of 9 and 10
    // pass, 11 and more do not, and steps back pass. For example 0 then 255 is a step of -1, and
    // 130 then 0 is -130 + 256 = 126.
    const Case cases[] = {
        {250, 3, true},                                                   // over the wrap, 9 steps on
        {250, 20, false},                                                 // over the wrap, 26 steps on
        {100, 50, true},                                                  // 50 back
        {10, 10, true},   {10, 11, true}, {0, 255, true}, {20, 9, true},  // 11 back
        {130, 0, false},                                                  // 126 on
        {246, 0, true},                                                   // 10 on
        {245, 0, false},                                                  // 11 on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.previous) + " then " + std::to_string(c.next));
        // A new sensor alone is not enough for a fresh start, because the limit on log lines is
        // kept outside it.
        resetRecordProblemReports();
        auto sensor = unopenedSensor();
        const Bytes first = altitudeRecord(1.0, c.previous), second = altitudeRecord(2.0, c.next);
        EXPECT_EQ(sensor->readDatagram(first.data(), static_cast<int>(first.size())), 1);
        ASSERT_EQ(sensor->getLastSequenceNumber(), c.previous);
        // The result counts the records found in the datagram, so a late one that is not stored
        // still gives 1.
        EXPECT_EQ(sensor->readDatagram(second.data(), static_cast<int>(second.size())), 1);
        EXPECT_DOUBLE_EQ(altitudeOf(*sensor), c.inOrder ? 2.0 : 1.0);
        // A refused record leaves the last number alone, so the next one is again compared with
        // the last accepted number.
        EXPECT_EQ(sensor->getLastSequenceNumber(), c.inOrder ? c.next : c.previous);
        EXPECT_EQ(sensor->getOutOfOrderCount(), c.inOrder ? 0 : 1);
    }
    // The new number goes first, the old one second. The casts give the raw bytes as char, and the
    // result must not depend on whether char is signed: 3 - 250 + 256 and 3 - (-6) are both 9.
    EXPECT_EQ(UDPSensor::SeqNrDiff(static_cast<char>(3), static_cast<char>(250)), 9);
    EXPECT_EQ(UDPSensor::SeqNrDiff(static_cast<char>(20), static_cast<char>(250)), 26);
    EXPECT_EQ(UDPSensor::SeqNrDiff(static_cast<char>(50), static_cast<char>(100)), -50);
    // Numbers 128 apart could be read as either direction; the result is the negative one, so the
    // range is -128 to 127.
    EXPECT_EQ(UDPSensor::SeqNrDiff(static_cast<char>(0), static_cast<char>(128)), -128);
}

TEST_F(LoggedRecords, AfterTwentySevenLateRecordsInARowTheNextIsTaken) {
    auto sensor = unopenedSensor();
    const Bytes first = altitudeRecord(1.0, 250);
    sensor->readDatagram(first.data(), static_cast<int>(first.size()));
    // Each late record has its own altitude, 101 to 127, so storing any of them would show at
    // once. The number 20 is 26 steps ahead of 250 every time, as refused records do not move the
    // comparison.
    for (int i = 1; i <= 27; ++i) {
        const Bytes late = altitudeRecord(100.0 + i, 20);
        sensor->readDatagram(late.data(), static_cast<int>(late.size()));
        ASSERT_EQ(sensor->getOutOfOrderCount(), i);
        ASSERT_DOUBLE_EQ(altitudeOf(*sensor), 1.0);
    }
    // By its difference this record would be late as well: 21 - 250 + 256 is 27. It is taken
    // because 27 refusals in a row came before it; the order then restarts from 21 and the count
    // from 0. This lets the sensor follow a sender whose numbering has jumped.
    const Bytes taken = altitudeRecord(500.0, 21);
    sensor->readDatagram(taken.data(), static_cast<int>(taken.size()));
    EXPECT_DOUBLE_EQ(altitudeOf(*sensor), 500.0);
    EXPECT_EQ(sensor->getLastSequenceNumber(), 21);
    EXPECT_EQ(sensor->getOutOfOrderCount(), 0);
    // 27 late records, one line: the rest are counted into the next line.
    const std::string log = logText();
    EXPECT_EQ(countOf(log, "outOfOrder: "), 1);
    EXPECT_NE(log.find("outOfOrder: seqNr=20 oldSeqNr=250 Diff=26 Counter=1\n"), std::string::npos);
}

TEST_F(LoggedRecords, RecordsOfUnknownTypeOrLyingLengthStoreNothing) {
    const Bytes payload = formOf(Altitude_Data(77.0, 1));
    RecordSpec type23, negativeType, negativeLength, pastTheEnd, hugeLength;
    type23.type = 23;
    negativeType.type = -1;
    negativeLength.lengthGiven = true;
    negativeLength.length = -1;
    pastTheEnd.lengthGiven = true;
    // One byte more than the datagram holds behind the header, the smallest length that runs past
    // the end.
    pastTheEnd.length = static_cast<int32_t>(payload.size()) + 1;
    hugeLength.lengthGiven = true;
    // The largest int: a bounds check that added an offset to it in int arithmetic would overflow.
    hugeLength.length = INT32_MAX;
    struct Case {
        const char* name;
        RecordSpec spec;
        const char* logged;
    };
    const Case cases[] = {
        {"type 23", type23, "unknown type 23"},
        {"type -1", negativeType, "unknown type -1"},
        {"negative length", negativeLength, "does not fit"},
        {"length past the end", pastTheEnd, "does not fit"},
        {"huge length", hugeLength, "does not fit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetRecordProblemReports();
        auto sensor = unopenedSensor();
        // The cases share one payload, put into a copy of the spec here because the table is
        // const.
        RecordSpec spec = c.spec;
        spec.payload = payload;
        // The checksum is computed over the false type or length, so it is correct, and the
        // refusal can only come from the field under test.
        const Bytes bytes = record(spec);
        EXPECT_EQ(sensor->readDatagram(bytes.data(), static_cast<int>(bytes.size())), 1);
        for (ISensorData::Type t : allTypes()) {
            EXPECT_FALSE(sensor->lastTimeUpdated(t)) << t;
            EXPECT_EQ(sensor->getWarning(t), ISensor::WRONG) << t;
        }
        EXPECT_DOUBLE_EQ(altitudeOf(*sensor), Altitude_Data().altitude);
        EXPECT_NE(logText().find(c.logged), std::string::npos);
    }
}

TEST_F(LoggedRecords, BadRecordsAreLoggedAtALimitedRate) {
    auto sensor = unopenedSensor();
    RecordSpec damaged;
    damaged.wrongChecksum = true;
    // All five lie in one datagram and the clock stands still, so the first is logged and the
    // other four are only counted.
    const Bytes five = concat({record(damaged), record(damaged), record(damaged), record(damaged), record(damaged)});
    sensor->readDatagram(five.data(), static_cast<int>(five.size()));
    EXPECT_EQ(countOf(logText(), "Wrong checksum"), 1);
    // One second beyond the interval, so the next damaged record may be logged again and its line
    // reports the four held back.
    clock.advanceSecs(kRecordWarningInterval + 1.0);
    const Bytes one = record(damaged);
    sensor->readDatagram(one.data(), static_cast<int>(one.size()));
    EXPECT_EQ(countOf(logText(), "Wrong checksum"), 2);
    EXPECT_NE(logText().find("Wrong checksum (4 more since the last report)\n"), std::string::npos);
}

TEST_F(LoggedRecords, AnUnboundSensorReportsEveryTypeWrongAndNeverReceives) {
    // A port held by a socket without address reuse cannot be bound again.
    const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    // The port stays 0, so the system chooses one, and localPort() reads it back for the sensor to
    // collide with.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    const int taken = localPort(holder);
    ASSERT_GT(taken, 0);
    // One port is in use and two are outside the 16-bit range. Cutting them to 16 bits would turn
    // 70000 into 4464 and -1 into 65535, which might well bind; they have to fail instead.
    for (int port : {taken, 70000, -1}) {
        SCOPED_TRACE(port);
        UDPSensor sensor(nullptr, false, port, 0, 500, allTypes(), &manager);
        EXPECT_FALSE(sensor.Update());
        EXPECT_FALSE(sensor.isBound());
        EXPECT_EQ(sensor.getLocalPort(), 0);
        // A second poll does not complain again: the log holds three lines at the end, one for
        // each sensor, though each was polled twice.
        EXPECT_FALSE(sensor.Update());
        // Even a record fed past the socket does not make the sensor trustworthy.
        const Bytes bytes = altitudeRecord(5.0, 1);
        sensor.readDatagram(bytes.data(), static_cast<int>(bytes.size()));
        for (ISensorData::Type t : allTypes()) EXPECT_EQ(sensor.getWarning(t), ISensor::WRONG) << t;
    }
    EXPECT_EQ(countOf(logText(), "Socket bind failed.\n"), 3);
    ::close(holder);
}

TEST_F(LoggedRecords, SensorAnswersForTheTwentyThreeTypesOnly) {
    auto sensor = unopenedSensor();
    EXPECT_EQ(sensor->getName(), "UDPSensor");
    for (ISensorData::Type t : allTypes()) {
        EXPECT_TRUE(sensor->isDataTypeSupported(t));
        ASSERT_NE(sensor->getData(t), nullptr);
        EXPECT_EQ(sensor->getData(t)->getType(), t);
    }
    // The values just outside the range on either side and one far beyond. A caller gets null,
    // false or WRONG for them, so a type from outside may be asked about without a check first,
    // but the pointer from getData() must be tested.
    for (int t : {-1, 23, 1000}) {
        const auto type = static_cast<ISensorData::Type>(t);
        EXPECT_FALSE(sensor->isDataTypeSupported(type));
        EXPECT_EQ(sensor->getData(type), nullptr);
        EXPECT_FALSE(sensor->lastTimeUpdated(type));
        EXPECT_EQ(sensor->getWarning(type), ISensor::WRONG);
    }
    // The kind's list, then the types 0 to 21 once more.
    const std::vector<ISensorData::Type> types = sensor->getSupportedDataTypes();
    // 23 types from the kind's list and 22 more, 0 to 21, make 45. Index 23 is type 0 again and
    // index 44 is type 21, so callers must expect duplicates.
    ASSERT_EQ(types.size(), 45u);
    for (size_t i = 0; i < types.size(); ++i) EXPECT_EQ(types[i], static_cast<int>(i < 23 ? i : i - 23));
}

TEST_F(LoggedRecords, FactorySettingsAndDefaults) {
    UDPSensorFactory fresh(nullptr, &manager);
    EXPECT_EQ(fresh.getName(), "UDP (forwarded data)");
    EXPECT_FALSE(fresh.getIpv6());
    EXPECT_EQ(fresh.getBindPort(), 1991);
    EXPECT_EQ(fresh.getBufferSize(), 1048576);
    EXPECT_EQ(fresh.getTimeOut(), 500);
    EXPECT_EQ(fresh.getSupportedDataTypes(), allTypes());
    EXPECT_TRUE(fresh.isDataTypeSupported(ISensorData::WIDEBAND));
    // Each field is a key, a label, a default and a kind, closed by a semicolon. The defaults
    // repeat what the getters of a fresh factory gave above, and the keys are the names read from
    // the ini file below.
    EXPECT_STREQ(UDPSensorFactory::formSpec,
                 L"ipv6,Use IPv6,0,BOOLEAN;bindPort,Bind to port:,1991,INT;bufferSize,Buffer Size:,1048576,INT;"
                 L"timeOut,Timeout (milliseconds):,500,INT;");

    struct Case {
        const char* section;
        bool ipv6;
        int port;
        int buffer;
        int timeOut;
    };
    IniFile ini;
    // S0 lacks all keys, S1 is valid throughout, S2 has a port too large for an int, and S3 has
    // text where numbers belong.
    ini.setFromString(
        "[S0]\n"
        "[S1]\nipv6 = 1\nbindPort = 4000\nbufferSize = 2048\ntimeOut = 750\n"
        "[S2]\nipv6 = 2\nbindPort = 99999999999\ntimeOut = -5\n"
        "[S3]\nipv6 = yes\nbindPort = 12ab\n");
    // A missing key gives 0, not the default of the form, while a port that is present but
    // unusable gives 1991. "12ab" is thus not read as 12. Any number other than 0 switches ipv6
    // on, "yes" does not, and a negative time-out is kept as it is.
    const Case cases[] = {
        {"S0", false, 0, 0, 0},
        {"S1", true, 4000, 2048, 750},
        // Stored values that are no port are refused, never cut: the form's 1991.
        {"S2", true, 1991, 0, -5},
        {"S3", false, 1991, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        // A new factory for each section, so no value can be left over from the section before.
        UDPSensorFactory factory(nullptr, &manager);
        factory.loadSetupFromIni(&ini, c.section);
        EXPECT_EQ(factory.getIpv6(), c.ipv6);
        EXPECT_EQ(factory.getBindPort(), c.port);
        EXPECT_EQ(factory.getBufferSize(), c.buffer);
        EXPECT_EQ(factory.getTimeOut(), c.timeOut);
    }
}

TEST_F(LoggedRecords, EmptySettingsGiveAnEphemeralPortAndNoTimeToTrustAnything) {
    IniFile ini;
    ini.setFromString("[S1]\n");
    UDPSensorFactory factory(nullptr, &manager);
    factory.loadSetupFromIni(&ini, "S1");
    // The caller owns what Create() returns. The cast below only looks at the same object, so made
    // must outlive sensor.
    std::unique_ptr<ISensor> made(factory.Create());
    auto* sensor = dynamic_cast<UDPSensor*>(made.get());
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->getTimeOut(), 0);
    EXPECT_EQ(sensor->getBufferSizeSetting(), 0);
    // This poll only opens the socket, on a port the system picks because the missing setting
    // reads as 0.
    sensor->Update();
    ASSERT_TRUE(sensor->isBound());
    ASSERT_GT(sensor->getLocalPort(), 0);
    Sender sender(false, sensor->getLocalPort());
    sender.send(altitudeRecord(3.0, 1));
    EXPECT_TRUE(sensor->Update());
    // The record was accepted and its flag set, yet the warning is WRONG: an age of 0 ms is not
    // below a limit of 0 ms, so the data are timed out the moment they arrive.
    EXPECT_TRUE(sensor->lastTimeUpdated(ISensorData::ALTITUDE));
    EXPECT_EQ(sensor->getWarning(ISensorData::ALTITUDE), ISensor::WRONG);
    EXPECT_THAT(sensor->getSensorDetails(), testing::StartsWith("Timeout: 0 ms\n"));
}

// One start of the application on the null device serves both tests; each makes its own sensor or
// form, and the hooks it sets on the clock and the network dialog go after it.
class UDPSensorInTheProgram : public ::testing::Test {
protected:
    // The clock and the seeded folder must be in place before the application starts, as it uses
    // both. Without a device the start is left out.
    static void SetUpTestSuite() {
        scoped = std::make_unique<ScopedClock>(clock);
        dir = std::make_unique<TempDir>();
        seedQuietAppFolder(*dir);
        app.device = createQuietNullDevice(1280, 720);
        if (app.device != nullptr) app.start(*dir);
    }
    // Runs in the reverse order: the application stops while its folder and its clock still exist.
    static void TearDownTestSuite() {
        app.stop();
        dir.reset();
        scoped.reset();
    }
    void SetUp() override {
        ASSERT_NE(app.context, nullptr);
        // The application is shared, so events left over from the test before would otherwise
        // reach the dialog or form of this one.
        app.context->eventReceiver->getEventQueue().clear();
    }
    // The hooks capture local variables of a test body by reference, and the clock and the
    // application outlive that body. Clearing them here also covers a test that an ASSERT ended
    // early.
    void TearDown() override {
        clock.onSleep = nullptr;
        if (app.context) app.context->wifiControl->onDialogPass = nullptr;
    }

    inline static HookedClock clock{startMs * 1000};
    inline static std::unique_ptr<ScopedClock> scoped;
    inline static std::unique_ptr<TempDir> dir;
    inline static NullDeviceApp app;
    Context& context = *app.context;
};

TEST_F(UDPSensorInTheProgram, KindTwoMakesTheSensorWhichAsksForANetworkBeforeItsSocketOpens) {
    ASSERT_NE(context.sensorManager, nullptr);
    // The number is the place of this kind in the sensor manager, so it has to change along with
    // the order of registration.
    auto* factory = dynamic_cast<UDPSensorFactory*>(context.sensorManager->getSensorFactory(2));
    ASSERT_NE(factory, nullptr);

    IniFile ini;
    ini.setFromString("[S1]\ntimeOut = 500\n");  // without a port: an ephemeral one
    factory->loadSetupFromIni(&ini, "S1");
    std::unique_ptr<ISensor> made(factory->Create());
    auto* sensor = dynamic_cast<UDPSensor*>(made.get());
    ASSERT_NE(sensor, nullptr);
    // The message is filed under the sensor's address and is there as soon as Create() returns,
    // before the first poll.
    const PanelManager::MessageContent* message = context.panelManager->getMessage(sensor);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text, L"A network connection (e.g. via a wifi hotspot) is required for UDP.");
    EXPECT_EQ(message->colour, PanelManager::GREY);
    EXPECT_EQ(message->duration, 40000);

    // The network dialog comes first; the pilot dismisses it with the back key.
    int passes = 0;
    // Called on each pass of the dialog while Update() is waiting in it, so the test can act from
    // inside the blocking call. Only the first pass posts the key, as further ones would stay in
    // the queue; the count shows afterwards that the dialog did appear.
    context.wifiControl->onDialogPass = [&](int) {
        if (passes++ > 0) return;
        irr::SEvent key{};
        key.EventType = irr::EET_KEY_INPUT_EVENT;
        key.KeyInput.Key = irrcompat::KEY_BROWSER_BACK;
        key.KeyInput.PressedDown = false;
        app.device->postEventFromUser(key);
    };
    EXPECT_FALSE(sensor->isBound());
    // False because no record came, but the dialog has been shown and the socket opened within
    // this call; only the next poll can receive.
    EXPECT_FALSE(sensor->Update());
    EXPECT_GT(passes, 0);
    ASSERT_TRUE(sensor->isBound());
    Sender sender(false, sensor->getLocalPort());
    sender.send(altitudeRecord(654.0, 1));
    EXPECT_TRUE(sensor->Update());
    EXPECT_DOUBLE_EQ(altitudeOf(*sensor), 654.0);
    EXPECT_EQ(sensor->getWarning(ISensorData::ALTITUDE), ISensor::GOOD);
}

TEST_F(UDPSensorInTheProgram, SettingsFormWritesTheSectionOnlyWhenConfirmed) {
    auto* factory = dynamic_cast<UDPSensorFactory*>(context.sensorManager->getSensorFactory(2));
    ASSERT_NE(factory, nullptr);

    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        IniFile ini;
        bool clicked = false;
        // setup() does not return until the form is closed, so the click has to come from the
        // clock's sleep hook. It is tried at each sleep until the button is found, and then not
        // again.
        clock.onSleep = [&] {
            if (!clicked) clicked = clickButton(context, ok ? "confirmation" : "cancellation");
        };
        EXPECT_EQ(factory->setup(&ini, "S4"), ok);
        clock.onSleep = nullptr;
        EXPECT_TRUE(clicked);
        if (ok) {
            // Confirming an untouched form stores its defaults as text, under the keys that
            // loadSetupFromIni() reads.
            EXPECT_EQ(ini.get("S4", "ipv6"), "0");
            EXPECT_EQ(ini.get("S4", "bindPort"), "1991");
            EXPECT_EQ(ini.get("S4", "bufferSize"), "1048576");
            EXPECT_EQ(ini.get("S4", "timeOut"), "500");
        } else {
            EXPECT_FALSE(ini.isAvailable("S4", "bindPort"));
        }
    }
    // The port must be one: 88888 keeps the form open with a message and writes nothing;
    // 65535 is stored.
    {
        IniFile ini;
        // Counts the stages done: 0 until the bad port has been confirmed, 1 while the message is
        // awaited, 2 once the good port has been confirmed.
        int step = 0;
        irr::gui::IGUIElement* portBox = nullptr;
        clock.onSleep = [&] {
            irr::gui::IGUIElement* root = context.device->getGUIEnvironment()->getRootGUIElement();
            if (step == 0) {
                std::vector<irr::gui::IGUIElement*> all;
                collect(root, all);
                // The port box is recognised by its default text 1991. Once found it is
                // remembered, so a later pass still has it after the text has changed to 88888.
                for (irr::gui::IGUIElement* e : all)
                    if (e->getType() == irr::gui::EGUIET_EDIT_BOX && e->isVisible() && e->getText() &&
                        std::wstring(e->getText()) == L"1991")
                        portBox = e;
                // The form may not be built yet at this sleep; the next one looks again.
                if (portBox == nullptr) return;
                portBox->setText(L"88888");
                if (clickButton(context, "confirmation")) step = 1;
            } else if (step == 1) {
                // The message may take further passes to appear. Nothing must have been written by
                // then, and it has to be dismissed before the form can be confirmed again.
                const auto boxes = boxesSaying(root, L"Error: Bind to port must be a number from 1 to 65535.");
                if (boxes.empty()) return;
                EXPECT_FALSE(ini.isAvailable("S6", "bindPort"));
                boxes[0]->OnPositive();
                // The same box as before: the form stayed open, so the pointer is still valid.
                // 65535 is the highest port the message allows.
                portBox->setText(L"65535");
                if (clickButton(context, "confirmation")) step = 2;
            }
        };
        EXPECT_TRUE(factory->setup(&ini, "S6"));
        clock.onSleep = nullptr;
        // Proves that the form went through the refusal first and was not simply confirmed.
        EXPECT_EQ(step, 2);
        EXPECT_EQ(ini.get("S6", "bindPort"), "65535");
    }
    // Without a device there is no form.
    UDPSensorFactory headless(nullptr);
    IniFile ini;
    EXPECT_FALSE(headless.setup(&ini, "S5"));
}

}  // namespace

}  // namespace udp_sensor_test
