// What the USB unit link takes from the unit's calls and from the replies to its own calls, on a
// link over a fake USB device. The payloads and the values expected of them come from an
// independent encoder (tests/data/sensors/usb_payloads.py, python's struct module; its output is
// committed beside it); the rest are the unit's own examples and edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FakeUsbDevice.h"
#include "TestPaths.h"
#include "common/timing.h"
#include "sensors/USBSensorPrivate.h"
#include "sensors/radio/IQFileRadio.h"

namespace usb_payloads_test {

using Bytes = std::vector<unsigned char>;

// The endpoint's side of one incoming call: whether it wants a reply (uid not 0), and what the
// handler answered.
struct CallRecorder : UCRPC::IUCRPC {
    uint8_t uid = 0;
    std::vector<int> errors;
    int results = 0;
    bool expectsReturnValue() const override { return uid != 0; }
    void returnValue(const void*, uint16_t) override { ++results; }
    // Drops errors for uid 0, as the real endpoint sends none for such calls. Results are counted
    // whatever the uid, so a handler that answers by mistake is noticed.
    void returnError(UCRPC::IUCRemoteProcedureCaller::ProcedureError error) override {
        if (uid != 0) errors.push_back(error);
    }
};

struct Frame {
    uint16_t functionId;
    uint8_t uid;
    Bytes payload;
};

// The frames in bytes the link sent, unescaped, without their CRC.
std::vector<Frame> framesIn(const Bytes& sent) {
    std::vector<Frame> frames;
    Bytes body;
    bool inFrame = false;
    for (size_t i = 0; i < sent.size(); ++i) {
        const unsigned char b = sent[i];
        // The same byte opens and closes frames. After a closing 0xAA the body is empty, so the
        // next opening one adds nothing. Seven bytes are the least a frame can hold: two of id,
        // one of uid and four of CRC around an empty payload.
        if (b == 0xAA) {
            if (inFrame && body.size() >= 7)
                frames.push_back({static_cast<uint16_t>(body[0] | (body[1] << 8)), body[2],
                                  Bytes(body.begin() + 3, body.end() - 4)});
            body.clear();
            inFrame = true;
            continue;
        }
        // The byte after 0xCC is taken inverted, 0x55 giving 0xAA. It is consumed here and so
        // never reaches the boundary test above.
        if (b == 0xCC && i + 1 < sent.size())
            body.push_back(static_cast<unsigned char>(sent[++i] ^ 0xFF));
        else
            body.push_back(b);
    }
    return frames;
}

// Puts a two-byte length, low byte first, before the text. A declared length of 0 or more replaces
// the true one, so a test can make the length and the payload disagree.
Bytes textPayload(const std::string& text, int declaredLength = -1) {
    const size_t n = declaredLength < 0 ? text.size() : static_cast<size_t>(declaredLength);
    Bytes p{static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8)};
    p.insert(p.end(), text.begin(), text.end());
    return p;
}

// Function 6 as the unit lays it out.
Bytes inertial(int r1, int r2, int r3, int a1, int a2, int a3, uint32_t stamp) {
    // Seventeen bytes: one of 0, six 16-bit values low byte first, and the stamp at offsets 13 to
    // 16. Negative counts go out in two's complement, -30000 as D0 8A.
    Bytes p{0};
    for (int v : {r1, r2, r3, a1, a2, a3}) {
        p.push_back(static_cast<unsigned char>(v & 0xFF));
        p.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
    }
    for (int k = 0; k < 4; ++k) p.push_back(static_cast<unsigned char>(stamp >> (8 * k)));
    return p;
}

Bytes pressure(uint8_t channel, uint32_t pa, uint32_t stamp) {
    // Eleven bytes: channel, pressure in Pa, a fixed 16-bit value of 0x1234 and the stamp, each
    // low byte first.
    Bytes p{channel};
    for (int k = 0; k < 4; ++k) p.push_back(static_cast<unsigned char>(pa >> (8 * k)));
    p.push_back(0x34);
    p.push_back(0x12);
    for (int k = 0; k < 4; ++k) p.push_back(static_cast<unsigned char>(stamp >> (8 * k)));
    return p;
}

// One link over a fake device that is present, with no dongles; the fusion thread is not started,
// so the test is the fusion thread here.
struct Unit {
    std::shared_ptr<FakeUsbDevice> device = std::make_shared<FakeUsbDevice>();
    std::unique_ptr<USBSensorPrivate> link;
    CallRecorder rpc;

    Unit() {
        link = std::make_unique<USBSensorPrivate>(
            nullptr, false, device,
            std::make_unique<IQFileRadio>(std::vector<IQFileRadio::Recording>{}, IQFileRadio::Options{}));
    }
    // Takes dataMutex itself, and std::mutex cannot be locked twice by one thread. A test that
    // reads the link's fields under the lock must therefore release it before the next call, reply
    // or sentFrames, which is why many guards sit in a block of their own.
    void call(uint16_t functionId, const Bytes& payload, uint8_t uid = 0) {
        rpc.uid = uid;
        std::lock_guard<std::mutex> guard(link->dataMutex);
        link->callProcedure(&rpc, functionId, payload.data(), static_cast<uint16_t>(payload.size()));
    }
    // Goes straight to the result callback, so no call needs to be pending and any function id and
    // length can be tried.
    void reply(uint16_t functionId, const Bytes& payload) {
        std::lock_guard<std::mutex> guard(link->dataMutex);
        link->OnProcedureResult(payload.data(), static_cast<uint16_t>(payload.size()), functionId);
    }
    // The ADS-B frames waiting for the decoder, taken.
    std::vector<Bytes> adsbFrames() {
        // Uses the source's own lock, not dataMutex. Each frame is copied while that lock is held,
        // until the source returns null.
        std::vector<Bytes> out;
        link->adsbSource.lock();
        while (const unsigned char* f = link->adsbSource.getNextPackage())
            out.emplace_back(f, f + USBSensorPrivate::ADSBSource::frameBytes);
        link->adsbSource.unlock();
        return out;
    }
    // What the link sent to the unit since the last look.
    std::vector<Frame> sentFrames() {
        std::lock_guard<std::mutex> guard(link->dataMutex);
        std::vector<Frame> f = framesIn(device->sent);
        // Empties the record, so each look starts where the last one ended. Tests call this once
        // up front to get rid of the frames sent during construction.
        device->sent.clear();
        return f;
    }
};

// ---- The independent encoder's cases ----------------------------------------------------------------

struct Reference {
    std::string name;
    uint16_t functionId;
    Bytes payload;
    std::vector<double> values;
};

// Picks cases by the start of their name. The underscore in a prefix matters, as f1 alone would
// also match f12 to f16. A missing data file gives an empty list, which the callers catch by
// checking the number of cases.
std::vector<Reference> references(const std::string& prefix) {
    std::vector<Reference> out;
    std::ifstream in(testpaths::sourceDir() + "/tests/data/sensors/usb_payloads.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Reference r;
        std::string hex;
        // Skips lines without a name, a number and a payload, blank ones among them.
        if (!(fields >> r.name >> r.functionId >> hex)) continue;
        if (r.name.compare(0, prefix.size(), prefix) != 0) continue;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            r.payload.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        // Reads numbers up to the end of the line. What each one means depends on the function, so
        // the tests index them by position.
        for (double v; fields >> v;) r.values.push_back(v);
        out.push_back(r);
    }
    return out;
}

// The tolerance is absolute near zero and relative for large values, so an axis expected to be 0
// does not demand an exact match. It reads three doubles from expected on.
void expectVector(const irr::core::vector3d<double>& got, const double* expected, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(got.X, expected[0], 1e-12 * (1 + std::fabs(expected[0])));
    EXPECT_NEAR(got.Y, expected[1], 1e-12 * (1 + std::fabs(expected[1])));
    EXPECT_NEAR(got.Z, expected[2], 1e-12 * (1 + std::fabs(expected[2])));
}

TEST(USBPayloadTables, InertialAxes) {
    const auto cases = references("f6_");
    ASSERT_EQ(cases.size(), 3u);
    for (const Reference& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh link for each case. On a shared one the second sample would be checked against
        // the first and averaged with it.
        Unit u;
        u.call(c.functionId, c.payload);
        std::lock_guard<std::mutex> guard(u.link->dataMutex);
        // The first sample after a read is the average.
        expectVector(u.link->accAverage, &c.values[0], "acceleration");
        expectVector(u.link->accCalibratedAverage, &c.values[0], "acceleration, installed");
        expectVector(u.link->gyroAverage, &c.values[3], "rotation rate");
        EXPECT_TRUE(u.link->firstInertialSeen);
    }
}

TEST(USBPayloadTables, MagnetometerAxes) {
    const auto cases = references("f7_");
    ASSERT_EQ(cases.size(), 3u);
    for (const Reference& c : cases) {
        SCOPED_TRACE(c.name);
        Unit u;
        u.call(c.functionId, c.payload);
        std::lock_guard<std::mutex> guard(u.link->dataMutex);
        // Before any sample the average is (0, 0, 40); the first one has to replace that value,
        // not be mixed with it.
        expectVector(u.link->magAverage, &c.values[0], "field");
        expectVector(u.link->magCalibratedAverage, &c.values[0], "field, calibrated");
    }
}

TEST(USBPayloadTables, AirDataAndCounters) {
    Unit u;
    // All records go to one link before anything is checked, so the check also shows that no
    // function overwrites another's fields.
    for (const std::string& prefix : {"f12_", "f8_", "f15_", "f16_"})
        for (const Reference& c : references(prefix)) u.call(c.functionId, c.payload);
    std::lock_guard<std::mutex> guard(u.link->dataMutex);
    USBSensorPrivate& l = *u.link;
    for (const Reference& c : references("f12_")) {
        SCOPED_TRACE(c.name);
        const auto& channel = l.pressureChannels[static_cast<int>(c.values[0])];
        EXPECT_TRUE(channel.valid);
        EXPECT_EQ(channel.channel, c.values[0]);
        // The link keeps whole pascals while the reference is in hPa, hence the division by 100.
        EXPECT_DOUBLE_EQ(channel.pressurePa / 100.0, c.values[1]);
        EXPECT_EQ(channel.value, 0xBEEF);
        EXPECT_EQ(channel.stamp, 2000u);
    }
    const auto air = references("f8_");
    ASSERT_EQ(air.size(), 1u);
    EXPECT_DOUBLE_EQ(l.insidePressure, air[0].values[0]);
    EXPECT_DOUBLE_EQ(l.insideTemperature, air[0].values[1]);
    EXPECT_EQ(l.iaqTimes10, air[0].values[2]);
    EXPECT_EQ(l.iaqAccuracy, air[0].values[3]);
    EXPECT_EQ(l.breathVocTimes10, air[0].values[4]);
    const auto oat = references("f15_");
    ASSERT_EQ(oat.size(), 1u);
    EXPECT_TRUE(l.oatValid);
    EXPECT_DOUBLE_EQ(l.oat, oat[0].values[0]);
    const auto counter = references("f16_");
    ASSERT_EQ(counter.size(), 1u);
    EXPECT_EQ(l.stagedEngine.counters[1].counterNumber, counter[0].values[0]);
    EXPECT_EQ(l.stagedEngine.counters[1].firstValue, counter[0].values[1]);
    EXPECT_EQ(l.stagedEngine.counters[1].pulseCount, counter[0].values[2]);
    // The record names counter 1, so block 0 must still hold its starting value.
    EXPECT_EQ(l.stagedEngine.counters[0].pulseCount, 0u);
    EXPECT_TRUE(l.newEngineData);
}

// Inputs 0-12 as running means of the raw counts, or of the Olvane unit's corrected counts once it
// has identified itself (13 and 14 become 0 and 1).
TEST(USBPayloadTables, AnalogEngineInputsWithAndWithoutTheOlvaneUnit) {
    for (const bool olvane : {false, true}) {
        SCOPED_TRACE(olvane ? "Olvane" : "no Olvane");
        const auto cases = references(olvane ? "f13_olvane_" : "f13_plain_");
        ASSERT_EQ(cases.size(), 3u);
        Unit u;
        // Identification has to come before the samples for the correction to apply to them. Six
        // bytes are the least that reply 11 is accepted with.
        if (olvane) u.reply(11, {1, 0, 0, 0, 2, 3});
        // The cases build on each other: each expected row is the mean of all samples so far, so
        // they must go to one link in file order.
        for (const Reference& c : cases) {
            SCOPED_TRACE(c.name);
            u.call(c.functionId, c.payload);
            std::lock_guard<std::mutex> guard(u.link->dataMutex);
            ASSERT_EQ(c.values.size(), 13u);
            for (int i = 0; i < 13; ++i)
                EXPECT_EQ(static_cast<uint16_t>(u.link->stagedEngine.values[i]), c.values[i]) << i;
            // Value 13 belongs to neither group: function 13 fills 0 to 12 and function 14 fills
            // 14 to 21.
            EXPECT_EQ(u.link->stagedEngine.values[13], 0);
            EXPECT_TRUE(u.link->newEngineData);
        }
        EXPECT_EQ(u.link->analogSamples, 3u);
    }
}

TEST(USBPayloadTables, SignedEngineInputs) {
    const auto cases = references("f14_");
    ASSERT_EQ(cases.size(), 3u);
    Unit u;
    u.reply(11, {1, 0, 0, 0, 2, 3});  // the correction is for the analog inputs only
    for (const Reference& c : cases) {
        SCOPED_TRACE(c.name);
        u.call(c.functionId, c.payload);
        std::lock_guard<std::mutex> guard(u.link->dataMutex);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(u.link->stagedEngine.values[14 + i], c.values[i]) << i;
        EXPECT_EQ(u.link->stagedEngine.values[13], 0);
    }
    EXPECT_EQ(u.link->signedSamples, 3u);
    // The two groups count their samples apart. A shared count would give the running means of
    // both the wrong weights.
    EXPECT_EQ(u.link->analogSamples, 0u);
}

TEST(USBPayloadTables, NMEATextRefreshesTheFix) {
    const auto cases = references("f1_");
    ASSERT_EQ(cases.size(), 1u);
    Unit u;
    u.call(cases[0].functionId, cases[0].payload);
    std::lock_guard<std::mutex> guard(u.link->dataMutex);
    EXPECT_NEAR(u.link->gps.latitude, cases[0].values[0], 1e-9);
    EXPECT_NEAR(u.link->gps.longitude, cases[0].values[1], 1e-9);
    EXPECT_TRUE(u.link->nmeaHook.goodSentence);
}

// ---- Function 3 -------------------------------------------------------------------------------------

TEST(USBPayloadADSBText, TheUnitsExampleInOneCallAndSplit) {
    const auto reference = references("f3_");
    ASSERT_EQ(reference.size(), 1u);
    const Bytes expected = {0x8D, 0x48, 0x40, 0xD6, 0x20, 0x2C, 0xC3, 0x71, 0xC3, 0x2C, 0xE0, 0x57, 0x60, 0x98, 0x00};
    // Ties the literal above to the independent encoder. The 28 hex digits give fourteen bytes;
    // the fifteenth is the zero that fills up the frame.
    ASSERT_EQ(Bytes(reference[0].values.begin(), reference[0].values.end()), expected);
    const std::string text = "*8D4840D6202CC371C32CE0576098;\r\n";
    // 0: one call; else the text split there over two calls. Every case starts a frame afresh, so
    // they can follow each other on one link.
    Unit u;
    // The text has 32 characters, and the splits cover each state of the parser: after the star
    // (1), between digits (9), before and after the semicolon (29, 30) and between carriage return
    // and line feed (31). The parser must carry its state from one call to the next.
    for (size_t split : {size_t(0), size_t(1), size_t(9), size_t(29), size_t(30), size_t(31)}) {
        SCOPED_TRACE(split);
        if (split == 0) {
            u.call(3, reference[0].payload);
        } else {
            u.call(3, textPayload(text.substr(0, split)));
            u.call(3, textPayload(text.substr(split)));
        }
        const auto frames = u.adsbFrames();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0], expected);
    }
}

TEST(USBPayloadADSBText, FramesTheParserTakesAndRefuses) {
    struct Case {
        const char* name;
        std::string text;
        int declaredLength;  // -1: the text's
        std::vector<Bytes> frames;
    };
    const Bytes example = {0x8D, 0x48, 0x40, 0xD6, 0x20, 0x2C, 0xC3, 0x71, 0xC3, 0x2C, 0xE0, 0x57, 0x60, 0x98, 0x00};
    // A short frame is filled with zeros, and from the fifteenth byte on a long one keeps writing
    // the last place, so EE is replaced by FF. A declared length of 10 covers the star and nine
    // digits, which never completes a frame. One of 200 is limited to the 8 bytes that are there.
    const Case cases[] = {
        {"lower case", "*8d4840d6202cc371c32ce0576098;\r\n", -1, {example}},
        {"digit after plus dropped", "+F8D4840D6202CC371C32CE0576098;\r\n", -1, {example}},
        {"new star restarts", "*FFFF*8D4840D6202CC371C32CE0576098;\r\n", -1, {example}},
        {"short frame", "*5D4840D6;\r\n", -1, {{0x5D, 0x48, 0x40, 0xD6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"long frame overwrites its last byte",
         "*00112233445566778899AABBCCDDEEFF;\r\n",
         -1,
         {{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xFF}}},
        {"two frames",
         "*5D;\r\n*8D;\r\n",
         -1,
         {{0x5D, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0x8D, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"bad digit", "*8D4G40;\r\n", -1, {}},
        {"odd digit count", "*8D4;\r\n", -1, {}},
        {"no carriage return", "*8D48;\n", -1, {}},
        {"nothing after the return", "*8D48;\rX\n", -1, {}},
        {"declared length cuts the text", "*8D4840D6202CC371C32CE0576098;\r\n", 10, {}},
        {"declared length beyond the payload",
         "*8D48;\r\n",
         200,
         {{0x8D, 0x48, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
    };
    // Each text starts with a frame start, which resets the parser: the cases share one link.
    Unit u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        u.call(3, textPayload(c.text, c.declaredLength));
        EXPECT_EQ(u.adsbFrames(), c.frames);
    }
}

// The unit's texts and the air-quality values become log lines of one line each, each kind at
// most once a second with the count of those held back.
TEST(USBPayloadADSBText, LogLines) {
    ManualClock clock(1000000);
    ScopedClock scoped(clock);
    Unit u;
    const auto air = references("f8_");
    ASSERT_EQ(air.size(), 1u);
    testing::internal::CaptureStdout();
    u.call(9, textPayload("hello\r\n"));
    // Comes within the same second as the first text, so it is counted instead of printed. The
    // lines of the other two kinds follow at the same clock time and do appear, as each kind is
    // throttled by itself.
    u.call(9, textPayload("held"));
    u.call(3, textPayload("*8D48;\r\n"));
    u.call(8, air[0].payload);
    // Exactly one second is enough to let the next text through, and it reports the one held back.
    clock.advanceSecs(1.0);
    u.call(9, textPayload("again"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "debug: hello\n"
              "gns-adsb: *8D48;\n"
              "BME680: pressure [Pa]: 98765 humidity [%]: 45 temperature [\xC2\xB0"
              "C]: -12.3 gasResistance [Ohm]: 150000 iaq: 151.2 iaqAccuracy: 3 staticIaq: 98.7 co2Equivalent [ppm]: "
              "654.3 breathVocEquivalent [ppm]: 3.1\n"
              "debug: again (1 more)\n");
}

// ---- Sample times and plausibility ------------------------------------------------------------------

// The averages are weighted by each sample's step from the one before, a wrapped stamp included.
TEST(USBPayloadInertial, AveragesAreTimeWeightedAcrossTheStampWrap) {
    struct Case {
        uint32_t s0, s1, s2;
        double period;  // s2 - s1
    };
    // Stamps are in microseconds and wrap at 2^32. In the second case the step from 4294967000 to
    // 2704 is 296 + 2704 = 3000, so unsigned subtraction gives 3 ms as in the first case.
    const Case cases[] = {
        {1000, 2000, 5000, 0.003},
        {4294966000u, 4294967000u, 2704, 0.003},
        {4294965295u, 4294966295u, 1999, 0.003},
    };
    // Acceleration per count: a range of 6 g over 32768 counts. The 5461 counts used throughout
    // these tests are therefore close to 1 g.
    const double a = 9.80665 * 6.0 / 32768.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s2);
        Unit u;
        u.call(6, inertial(0, 0, 0, 0, 0, 5461, c.s0));
        {
            std::lock_guard<std::mutex> guard(u.link->dataMutex);
            // With the weight at 0 the first sample no longer counts in the average but still
            // supplies the stamp from which the second one's step is measured.
            u.link->inertialWeight = 0.0;  // what a read does
        }
        u.call(6, inertial(0, 0, 0, 100, 0, 5461, c.s1));
        u.call(6, inertial(0, 0, 0, 500, 0, 5461, c.s2));
        std::lock_guard<std::mutex> guard(u.link->dataMutex);
        EXPECT_NEAR(u.link->samplePeriod, c.period, 1e-12);
        // The weight is the time covered so far: 1 ms for the second sample and 3 ms for the
        // third.
        EXPECT_NEAR(u.link->inertialWeight, 0.001 + c.period, 1e-12);
        // 1 ms of 100 counts and 3 ms of 500.
        EXPECT_NEAR(u.link->accAverage.Z, (0.25 * 100 + 0.75 * 500) * a, 1e-9);
        EXPECT_NEAR(u.link->accAverage.Y, -5461 * a, 1e-9);
    }
}

TEST(USBPayloadInertial, TheRotationIntegratesFromTheSecondSample) {
    Unit u;
    // 6554 counts are about 100 degrees a second, or 1.745 rad/s, so the 10 ms step below turns by
    // about one degree.
    const double rate = 6554 / 65.536 / 57.29577950560105;  // about z
    u.call(6, inertial(6554, 0, 0, 0, 0, 5461, 1000));
    {
        std::lock_guard<std::mutex> guard(u.link->dataMutex);
        const Matrix3x3& m = u.link->accumulatingMatrix;
        // A trace of 3 means no rotation yet: the first sample has no earlier stamp to integrate
        // from.
        EXPECT_DOUBLE_EQ(m.m00 + m.m11 + m.m22, 3.0);
    }
    u.call(6, inertial(6554, 0, 0, 0, 0, 5461, 11000));
    std::lock_guard<std::mutex> guard(u.link->dataMutex);
    const Matrix3x3& m = u.link->accumulatingMatrix;
    // A rotation by rate x 10 ms about z: trace 1 + 2 cos, z kept.
    EXPECT_NEAR(m.m00 + m.m11 + m.m22, 1.0 + 2.0 * std::cos(rate * 0.01), 1e-12);
    EXPECT_NEAR(m.m22, 1.0, 1e-12);
    // The size of the off-diagonal term is checked without its sign, so this test leaves the sense
    // of the rotation open.
    EXPECT_NEAR(std::fabs(m.m01), std::sin(rate * 0.01), 1e-12);
}

// A sample changing faster than its stream may, measured from the last accepted one, is dropped
// with one throttled message; after 10 rejections in a row the next sample is taken unchecked. A sample with the stamp
// of the one before is too close to compare.
TEST(USBPayloadInertial, RejectionsAndTheBypassAfterTen) {
    struct Case {
        const char* name;
        Bytes jump;  // at 200 us steps after the first sample: still too fast at the eleventh
        unsigned rejections;
    };
    const Case cases[] = {
        {"acceleration jump", inertial(0, 0, 0, 0, 0, -30000, 0), 10},
        {"rotation rate jump", inertial(30000, 0, 0, 0, 0, 5461, 0), 10},
        {"steady", inertial(0, 0, 0, 0, 0, 5461, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock(1000000);
        ScopedClock scoped(clock);
        Unit u;
        u.call(6, inertial(0, 0, 0, 0, 0, 5461, 1000));
        testing::internal::CaptureStderr();
        for (unsigned i = 1; i <= 11; ++i) {
            Bytes sample = c.jump;
            // The eleventh sample is just 2.2 ms after the accepted one, so the jump is still too
            // fast then. It is taken because ten rejections came before it, not because enough
            // time has passed.
            const uint32_t stamp = 1000 + 200 * i;
            // Writes the stamp over the last four bytes of the payload, low byte first; the cases
            // are built with a stamp of 0.
            for (int k = 0; k < 4; ++k) sample[13 + k] = static_cast<unsigned char>(stamp >> (8 * k));
            {
                std::lock_guard<std::mutex> guard(u.link->dataMutex);
                u.link->inertialWeight = 0.0;
            }
            u.call(6, sample);
            std::lock_guard<std::mutex> guard(u.link->dataMutex);
            // For a jump, samples 1 to 10 are refused and the stamp stays at 1000, so later
            // samples are still measured from the accepted one. The steady case is taken from the
            // first sample on.
            const bool taken = i > c.rejections;
            EXPECT_EQ(u.link->lastInertialStamp, taken ? stamp : 1000u) << i;
        }
        const std::string err = testing::internal::GetCapturedStderr();
        const bool messaged = c.rejections > 0;
        EXPECT_EQ(err, messaged ? "Sanity check acc or gyro failed.\n" : "");
        // The test clock stands still, so one of the ten messages is printed and nine are held
        // back.
        if (messaged) EXPECT_EQ(u.link->dataLines.heldBack("Sanity check acc or gyro failed."), c.rejections - 1);
    }
    {
        Unit u;
        u.call(6, inertial(0, 0, 0, 0, 0, 5461, 1000));
        // A change of a single count is refused when the stamps are equal, since there is no
        // interval to measure its speed over. The average stays at the first sample's 0.
        u.call(6, inertial(0, 0, 0, 1, 0, 5461, 1000));
        std::lock_guard<std::mutex> guard(u.link->dataMutex);
        EXPECT_EQ(u.link->accCheck.rejections, 1u);
        EXPECT_DOUBLE_EQ(u.link->accAverage.Z, 0.0);
    }
}

// A first sample whose stamp is 0 has no duration: it still becomes the average (no 0 / 0).
TEST(USBPayloadInertial, FirstSampleAtStampZero) {
    Unit u;
    u.call(6, inertial(0, 0, 0, 200, 0, 5461, 0));
    std::lock_guard<std::mutex> guard(u.link->dataMutex);
    // The sample has to be taken whole, although the time it would be weighted with is 0.
    EXPECT_NEAR(u.link->accAverage.Z, 200 * 9.80665 * 6.0 / 32768.0, 1e-12);
    EXPECT_TRUE(std::isfinite(u.link->gyroAverage.X));
}

TEST(USBPayloadPressure, ChannelsCheckedOneByOne) {
    struct Step {
        Bytes payload;
        bool staticValid;
        uint32_t staticPa;
        bool totalValid;
        uint32_t totalPa;
    };
    // Each row gives both channels after its call, so a refused sample repeats the values before
    // it. The last row is compared with the accepted sample at 110000, not the refused one at
    // 110050: 10 Pa in about 100 ms is slow enough to be taken.
    const Step steps[] = {
        {pressure(2, 101325, 0), false, 0, false, 0},           // no such channel
        {pressure(0, 101325, 0), true, 101325, false, 0},       // a first sample is taken
        {pressure(0, 101300, 100000), true, 101300, false, 0},  // 2.5 hPa/s
        {pressure(0, 50000, 110000), true, 101300, false, 0},   // 51300 hPa/s: dropped, silently
        {pressure(1, 102000, 110000), true, 101300, true, 102000},
        {pressure(1, 102010, 110050), true, 101300, true, 102000},  // 50 us after: too close
        {pressure(1, 102010, 210050), true, 101300, true, 102010},
    };
    Unit u;
    testing::internal::CaptureStderr();
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        u.call(12, steps[i].payload);
        std::lock_guard<std::mutex> guard(u.link->dataMutex);
        EXPECT_EQ(u.link->pressureChannels[0].valid, steps[i].staticValid);
        EXPECT_EQ(u.link->pressureChannels[0].pressurePa, steps[i].staticPa);
        EXPECT_EQ(u.link->pressureChannels[1].valid, steps[i].totalValid);
        EXPECT_EQ(u.link->pressureChannels[1].pressurePa, steps[i].totalPa);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(USBPayloadEngine, CounterNumbers) {
    struct Case {
        uint8_t number;
        int block;  // -1: none written
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, -1}, Case{255, -1}}) {
        SCOPED_TRACE(int(c.number));
        Unit u;
        u.call(16, {c.number, 1, 0, 0, 0, 2, 0, 0, 0});
        std::lock_guard<std::mutex> guard(u.link->dataMutex);
        // The flag is set even for the numbers 2 and 255, which write to neither block. New data
        // therefore does not imply that a counter changed.
        EXPECT_TRUE(u.link->newEngineData);
        for (int b = 0; b < 2; ++b) {
            const bool written = b == c.block;
            EXPECT_EQ(u.link->stagedEngine.counters[b].counterNumber,
                      written ? c.number : b);  // an unwritten block keeps its index
            EXPECT_EQ(u.link->stagedEngine.counters[b].firstValue, written ? 1u : 0u);
            EXPECT_EQ(u.link->stagedEngine.counters[b].pulseCount, written ? 2u : 0u);
        }
    }
}

// ---- Short payloads ---------------------------------------------------------------------------------

// One byte short of its function's least payload: an error to a caller that wants a reply, and no
// change; the least payload itself is taken.
TEST(USBPayloadShort, AnsweredWithBadArgumentSizeAndDropped) {
    struct Case {
        uint16_t functionId;
        uint16_t least;
    };
    // Function id and the fewest bytes its handler takes. The inertial figure of 17, for instance,
    // is the full length of the payload inertial() builds.
    const Case cases[] = {{6, 17}, {7, 17}, {8, 32}, {12, 11}, {13, 26}, {14, 18}, {15, 2}, {16, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.functionId);
        Unit u;
        for (uint8_t uid : {uint8_t(0), uint8_t(9)}) {
            // Filling with ones makes the leading channel or counter number 1, which is why
            // pressure channel 1 is the one checked below.
            Bytes payload(c.least - 1, 0x01);
            u.rpc.errors.clear();
            u.call(c.functionId, payload, uid);
            EXPECT_EQ(u.rpc.errors,
                      uid ? std::vector<int>{UCRPC::IUCRemoteProcedureCaller::BAD_ARGUMENT_SIZE} : std::vector<int>{});
            std::lock_guard<std::mutex> guard(u.link->dataMutex);
            const USBSensorPrivate& l = *u.link;
            EXPECT_FALSE(l.firstInertialSeen);
            // These are the values a link starts with. Any difference would mean that part of a
            // short payload had been stored before its length was checked.
            EXPECT_EQ(l.magAverage, irr::core::vector3d<double>(0, 0, 40));
            EXPECT_EQ(l.insidePressure, 1013.25);
            EXPECT_FALSE(l.pressureChannels[1].valid);
            EXPECT_FALSE(l.newEngineData);
            EXPECT_FALSE(l.oatValid);
        }
        Bytes payload(c.least, 0x01);
        u.rpc.errors.clear();
        u.call(c.functionId, payload, 9);
        EXPECT_TRUE(u.rpc.errors.empty());
        // Even with a uid that wants a reply, these handlers send no result for an accepted
        // payload.
        EXPECT_EQ(u.rpc.results, 0);
    }
}

// The unit's own example, through the frames on the wire: a 16-byte function-6 payload is answered
// with an error frame carrying 4 when its uid is not 0, and with nothing when it is 0.
TEST(USBPayloadShort, ErrorFrameOnTheWire) {
    ManualClock clock(1000000);
    ScopedClock scoped(clock);
    for (uint8_t uid : {uint8_t(0), uint8_t(7)}) {
        SCOPED_TRACE(int(uid));
        Unit u;
        // Drops what was sent during construction, so later frames come from the exchange under
        // test.
        u.sentFrames();  // the identification calls
        // The unit's frame, made by an endpoint of its own.
        struct Capture : ICommunicationEndpoint {
            Bytes bytes;
            int recv(void*, int) override { return 0; }
            bool send(const void* data, int length) override {
                bytes.insert(bytes.end(), static_cast<const unsigned char*>(data),
                             static_cast<const unsigned char*>(data) + length);
                return true;
            }
        } unitSide;
        // This endpoint has no function table, as it is used for nothing but encoding one frame.
        UCRPC::UCRPC<> unit(&unitSide, nullptr);
        const Bytes sample = inertial(1, 2, 3, 4, 5, 6, 1000);
        // The length is given as 16 although the sample has 17 bytes, which cuts off the last byte
        // of the stamp. The frame's CRC is still right, so the handler refuses the payload, not
        // the frame check.
        unit.writeFunctionPackage(6, uid, sample.data(), 16, true);
        u.device->serve(unitSide.bytes);
        // The call is read in one pass, but its answer is batched and needs the clock to move
        // before a later update sends it. The inner loop repeats update until it returns false.
        for (int pass = 0; pass < 3; ++pass) {
            clock.advanceMilliSecs(20);
            std::lock_guard<std::mutex> guard(u.link->dataMutex);
            while (u.link->getRpc()->update()) {
            }
        }
        std::vector<Frame> errors;
        // Keeps frames with the error bit and ignores whatever else the link has sent in the
        // meantime.
        for (const Frame& f : u.sentFrames())
            if (f.functionId & 0x4000) errors.push_back(f);
        if (uid == 0) {
            EXPECT_TRUE(errors.empty());
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].functionId, 6 | 0x4000);
            EXPECT_EQ(errors[0].uid, uid);
            EXPECT_EQ(errors[0].payload, Bytes{4});
        }
        std::lock_guard<std::mutex> guard(u.link->dataMutex);
        EXPECT_FALSE(u.link->firstInertialSeen);
        // Shows that the frame reached the link, so the missing sample is due to its length and
        // not to a frame lost on the way.
        EXPECT_GT(u.link->lastCallTime, 1.0);  // the call did arrive
    }
}

// ---- Replies ----------------------------------------------------------------------------------------

TEST(USBPayloadReplies, ConfigurationRecordOfZerosSetsTheUnitUp) {
    struct Case {
        const char* name;
        Bytes record;
        bool setUp;
    };
    // The first five bytes decide, and all of them must be 0. The cases share a link, and the
    // first two both trigger the set-up, so it is not limited to once per link.
    const Case cases[] = {
        {"unconfigured", {0, 0, 0, 0, 0}, true},
        {"bytes beyond the five are not looked at", {0, 0, 0, 0, 0, 9}, true},
        {"last byte set", {0, 0, 0, 0, 1}, false},
        {"first byte set", {1, 0, 0, 0, 0}, false},
        {"too short", {0, 0, 0, 0}, false},
    };
    Unit u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        u.sentFrames();  // the identification calls, or the case before
        testing::internal::CaptureStdout();
        u.reply(27, c.record);
        const std::string out = testing::internal::GetCapturedStdout();
        std::vector<Frame> calls = u.sentFrames();
        if (!c.setUp) {
            EXPECT_TRUE(calls.empty());
            EXPECT_EQ(out, "");
            continue;
        }
        EXPECT_EQ(out, "Setup required, setting up...\n");
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].functionId, 4);
        // The text is sent as a string argument: its length of 7 in two bytes, then the seven
        // characters including the carriage return.
        EXPECT_EQ(calls[0].payload, (Bytes{7, 0, '#', '4', '9', '-', '0', '3', '\r'}));
        // A uid other than 0 means that the link waits for an answer to this call and will resend
        // it; the same is asked of the second one.
        EXPECT_NE(calls[0].uid, 0);
        EXPECT_EQ(calls[1].functionId, 28);
        EXPECT_EQ(calls[1].payload, (Bytes{0x00, 0x01, 0x00, 0x00, 0x00}));
        EXPECT_NE(calls[1].uid, 0);
    }
}

TEST(USBPayloadReplies, Identification) {
    struct Case {
        uint16_t functionId;
        Bytes reply;
        const char* line;
        bool olvane;
    };
    // The hardware id is read low byte first: 12 34 56 78 is 0x78563412, printed as 2018915346. It
    // is unsigned, so four bytes of FF do not come out as -1. Bytes after the sixth are ignored,
    // as the 9 shows.
    const Case cases[] = {
        {10, {0x12, 0x34, 0x56, 0x78, 3, 7}, "Mirvak hardwareID: 2018915346 hardwareVersion: 3 apiVersion: 7\n", false},
        {11,
         {0xFF, 0xFF, 0xFF, 0xFF, 255, 0, 9},
         "Olvane hardwareID: 4294967295 hardwareVersion: 255 apiVersion: 0\n",
         true},
        {11, {1, 0, 0, 0, 2}, "", false},  // too short
        {12, {1, 0, 0, 0, 2, 3}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new link for each case, so that an Olvane unit identified in one case cannot carry
        // over to the next.
        Unit u;
        testing::internal::CaptureStdout();
        u.reply(c.functionId, c.reply);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_EQ(u.link->olvanePresent, c.olvane);
    }
}

}  // namespace usb_payloads_test
