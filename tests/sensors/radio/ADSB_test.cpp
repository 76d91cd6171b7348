// The ADS-B decoder: public example frames, the parity table against plain long division,
// generated scenes, the decoder's rules on the manual clock, and the queues between its threads.
#include "sensors/radio/ADSB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/timing.h"
#include "sensors/radio/IQFileRadio.h"
#include "tools/gen/iq/IqGen.h"

namespace adsb_test {

// Always gives 14 bytes, the length of a long frame. The 14 digits of a short frame fill the first
// 7 and the rest stay zero; digits beyond 28 and an odd last digit are ignored.
std::vector<unsigned char> bytesOf(const std::string& hex) {
    std::vector<unsigned char> b(14, 0);
    for (size_t i = 0; i + 1 < hex.size() && i / 2 < 14; i += 2) b[i / 2] = static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return b;
}

// Prints only the bytes the frame's format has: 14 digits for 56 bits, 28 for 112. The capitals
// matter, because the scene tests compare this text directly with the generator's hex.
std::string hexOf(const modesMessage& mm) {
    std::string s;
    char b[3];
    for (int i = 0; i < mm.bits / 8; ++i) {
        std::snprintf(b, sizeof b, "%02X", mm.msg[i]);
        s += b;
    }
    return s;
}

// Frames queued as the Mirvak unit would hand them over.
class FakeRawSource : public IRawADSBSource {
public:
    // Each queued frame is 15 bytes long: the 14 from bytesOf and a zero byte after them.
    void add(const std::string& hex) {
        std::vector<unsigned char> f = bytesOf(hex);
        f.resize(15, 0);
        frames.push_back(f);
    }
    void lock() override { ++locks; }
    // The frame is moved out of the queue into current, so the returned pointer outlives the pop.
    // It holds until the next frame is fetched. Null tells the decoder that the queue is empty.
    const unsigned char* getNextPackage() override {
        if (frames.empty()) return nullptr;
        current = frames.front();
        frames.pop_front();
        return current.data();
    }
    void unlock() override { ++unlocks; }
    std::deque<std::vector<unsigned char>> frames;
    std::vector<unsigned char> current;
    // Counted so that a test can check that each lock taken by Update was given back.
    int locks = 0, unlocks = 0;
};

// The order of the members matters: the manual clock is installed and the source exists before the
// decoder is built on them, and both outlive it.
class AdsbRules : public ::testing::Test {
protected:
    ManualClock clock{1000000000ull};
    ScopedClock scoped{clock};
    FakeRawSource source;
    ADSB adsb{&source};

    // One frame per Update, so the frame is handled at the clock's present time. Tests that need
    // two frames in the same Update call source.add themselves.
    void feed(const std::string& hex) {
        source.add(hex);
        adsb.Update();
    }
    // Uses find, so asking for an unknown address gives null and does not create a target.
    TrafficElement* target(uint32_t address) {
        auto it = adsb.trafficData().traffic.find(address);
        return it == adsb.trafficData().traffic.end() ? nullptr : &it->second;
    }
};

// The same frame goes through the bare decoder and then through Update. The name keeps its
// padding: eight characters with the trailing space.
TEST_F(AdsbRules, PublicIdentificationExample) {
    ModeSDecoder decoder;
    modesMessage mm;
    decoder.decodeModesMessage(mm, bytesOf("8D4840D6202CC371C32CE0576098").data(), 0);
    EXPECT_TRUE(mm.crcOk);
    EXPECT_EQ(mm.address(), 0x4840D6u);
    EXPECT_STREQ(mm.flight, "KLM1023 ");
    feed("8D4840D6202CC371C32CE0576098");
    ASSERT_NE(target(0x4840D6), nullptr);
    EXPECT_EQ(target(0x4840D6)->name, "KLM1023 ");
    EXPECT_EQ(source.locks, source.unlocks);
}

TEST_F(AdsbRules, PublicPositionPairDecodes) {
    // Odd frame first, the even one newer: the position is the even frame's.
    feed("8D40621D58C386435CC412692AD6");
    // Makes the even frame the newer one; with equal times the odd frame would give the position.
    clock.advanceMilliSecs(100);
    feed("8D40621D58C382D690C8AC2863A7");
    TrafficElement* t = target(0x40621D);
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->latitude, 52.2572, 0.0001);
    EXPECT_NEAR(t->longitude, 3.91937, 0.0001);
    EXPECT_DOUBLE_EQ(t->altitude, 38000.0);
}

TEST_F(AdsbRules, PublicVelocityFollowsDo260) {
    feed("8D485020994409940838175B284F");
    TrafficElement* t = target(0x485020);
    ASSERT_NE(t, nullptr);
    // The frame holds 9 for west and 160 for south, each one more than the knots: 8 and 159. The
    // speed is sqrt(8*8 + 159*159) = 159.2, stored as 159, and the track is 180 + atan(8/159) =
    // 182.88 degrees. The rate field is 14 with the sign for descent: -(14 - 1) * 64 = -832
    // ft/min.
    EXPECT_EQ(t->velocity, 159);
    EXPECT_NEAR(t->groundtrack, 182.88, 0.01);
    EXPECT_EQ(t->climbRate, -832);
}

// The parity by plain long division of the 88 (or 32) data bits followed by 24 zeros.
uint32_t longDivision(const unsigned char* msg, int bits) {
    uint64_t rem = 0;
    for (int i = 0; i < bits; ++i) {
        // The last 24 positions feed zeros, so the parity bytes already in the message have no
        // influence on the result.
        const int in = i < bits - 24 ? (msg[i / 8] >> (7 - i % 8)) & 1 : 0;
        rem = (rem << 1) | static_cast<uint64_t>(in);
        // As soon as bit 24 is set, the 25-bit divisor is subtracted by xor, which clears it
        // again. The remainder therefore stays below 2^24 and fits the return type.
        if (rem & (1u << 24)) rem ^= 0x1FFF409;
    }
    return static_cast<uint32_t>(rem);
}

TEST(AdsbParity, TableAgreesWithLongDivision) {
    // The fixed seed makes a failing trial number repeatable.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 400; ++trial) {
        unsigned char msg[14];
        for (unsigned char& b : msg) b = static_cast<unsigned char>(rng());
        // Odd trials check long frames, even trials short ones.
        const int bits = trial % 2 ? 112 : 56;
        EXPECT_EQ(ModeSDecoder::modesChecksum(msg, bits), longDivision(msg, bits)) << trial;
        std::vector<uint8_t> frame(msg, msg + bits / 8);
        // The generator's parity is held to the same reference; otherwise the generator and the
        // decoder could share a mistake and the scenes would still pass.
        EXPECT_EQ(iqgen::modeSParity(frame), longDivision(msg, bits)) << trial;
    }
}

TEST_F(AdsbRules, OneFlippedBitIsRepairedButNotCached) {
    std::vector<uint8_t> f = iqgen::df17Identification(0xABCDEF, "VNT1    ");
    // Bits count from the top of byte 0: byte 6 starts at bit 48, and 0x10 is the fourth bit in
    // it, hence the 51 expected below.
    f[6] ^= 0x10;
    modesMessage mm;
    ModeSDecoder decoder;
    decoder.decodeModesMessage(mm, f.data(), 100);
    EXPECT_TRUE(mm.crcOk);
    EXPECT_EQ(mm.errorBit, 51);
    EXPECT_STREQ(mm.flight, "VNT1    ");
    // A repaired frame may carry a wrongly guessed address, so it must not make that address known
    // for replies that have it only in their parity.
    EXPECT_FALSE(decoder.ICAOAddressWasRecentlySeen(0xABCDEF, 100));
    // A second wrong bit, number 79. Two errors are beyond the repair, so the frame has to be
    // refused.
    f[9] ^= 0x01;
    decoder.decodeModesMessage(mm, f.data(), 100);
    EXPECT_FALSE(mm.crcOk);
}

TEST(AdsbParity, EverySingleFlippedBitIsRepairedWhereItWas) {
    const std::vector<std::vector<uint8_t>> frames = {iqgen::df17Identification(0x4840D6, "KLM1023 "),
                                                      iqgen::df11AllCall(0x3C6DD0, 5)};
    for (const std::vector<uint8_t>& good : frames) {
        // Taken from the unpadded frame: 112 for the identification, 56 for the all-call. The copy
        // below is padded to 14 bytes and would hide the difference.
        const int bits = static_cast<int>(good.size()) * 8;
        // From bit 5 on: a flip in the format field makes another format, which is not repaired.
        for (int bit = 5; bit < bits; ++bit) {
            std::vector<uint8_t> f = good;
            f.resize(14, 0);
            f[static_cast<size_t>(bit / 8)] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
            modesMessage mm;
            // A new decoder for each flip, so no address remembered from an earlier one can help.
            ModeSDecoder decoder;
            decoder.decodeModesMessage(mm, f.data(), 100);
            EXPECT_TRUE(mm.crcOk) << bits << " bits, bit " << bit;
            EXPECT_EQ(mm.errorBit, bit);
            EXPECT_TRUE(std::equal(good.begin(), good.end(), mm.msg)) << bits << " bits, bit " << bit;
        }
    }
}

// These replies have their address mixed into the parity, so a damaged one simply looks like
// another aircraft. Only an address heard shortly before makes them credible.
TEST_F(AdsbRules, AddressOnlyInParityNeedsARecentAllCall) {
    feed(iqgen::hex(iqgen::df11AllCall(0x3C6DD0, 5)));
    ASSERT_NE(target(0x3C6DD0), nullptr);
    EXPECT_EQ(target(0x3C6DD0)->capabilityIndex, 5);
    clock.advanceSecs(30);
    feed(iqgen::hex(iqgen::surveillanceReply(4, 0x3C6DD0, 4500, 0)));
    EXPECT_DOUBLE_EQ(target(0x3C6DD0)->altitude, 4500.0);
    // Now 61 s after the all-call but only 31 s after the altitude reply, so this also shows that
    // such a reply does not renew the address.
    clock.advanceSecs(31);
    feed(iqgen::hex(iqgen::surveillanceReply(5, 0x3C6DD0, 0, 7421)));
    EXPECT_EQ(target(0x3C6DD0)->squawk, 0) << "61 s after the all-call the reply is not used";
}

TEST_F(AdsbRules, SquawkFromIdentityReply) {
    feed(iqgen::hex(iqgen::df11AllCall(0x3C6DD0, 5)));
    feed(iqgen::hex(iqgen::surveillanceReply(21, 0x3C6DD0, 0, 7421)));
    // The squawk is kept as a plain number whose decimal digits are the four code digits.
    EXPECT_EQ(target(0x3C6DD0)->squawk, 7421);
}

// The frames come at 0 s (odd), 11 s (even) and 20 s (odd). The first two are too far apart, but
// the even frame is still kept and pairs with the last one, 9 s later.
TEST_F(AdsbRules, PositionPairsWithinTenSeconds) {
    const uint32_t a = 0x400001;
    feed(iqgen::hex(iqgen::df17Position(a, 52.1, 10.2, 3000, true)));
    EXPECT_FALSE(target(a)->hasPosition()) << "an odd frame alone";
    clock.advanceSecs(11);
    feed(iqgen::hex(iqgen::df17Position(a, 52.1, 10.2, 3000, false)));
    EXPECT_FALSE(target(a)->hasPosition()) << "11 s apart";
    clock.advanceSecs(9);
    feed(iqgen::hex(iqgen::df17Position(a, 52.1, 10.2, 3000, true)));
    ASSERT_TRUE(target(a)->hasPosition()) << "9 s apart";
    EXPECT_NEAR(target(a)->latitude, 52.1, 1e-4);
    EXPECT_NEAR(target(a)->longitude, 10.2, 1e-4);
}

TEST_F(AdsbRules, SameMillisecondDecodesFromTheOddFrame) {
    const uint32_t a = 0x400002;
    source.add(iqgen::hex(iqgen::df17Position(a, 52.0, 10.0, 3000, false)));
    source.add(iqgen::hex(iqgen::df17Position(a, 52.001, 10.0, 3000, true)));
    adsb.Update();
    // The two latitudes differ by 0.001 degrees, ten times the tolerance, so the result shows
    // which frame was used.
    EXPECT_NEAR(target(a)->latitude, 52.001, 1e-4);
}

TEST_F(AdsbRules, PairAcrossAZoneBoundaryChangesNothing) {
    // The longitude zone count changes from 49 to 48 at 35.228 degrees.
    const uint32_t a = 0x400003;
    // 35.25 lies in the band with 48 zones and 35.21 in the one with 49. A longitude worked out
    // from such a pair would be wrong, so the target must stay without a position.
    feed(iqgen::hex(iqgen::df17Position(a, 35.25, 10.0, 3000, true)));
    feed(iqgen::hex(iqgen::df17Position(a, 35.21, 10.0, 3000, false)));
    EXPECT_FALSE(target(a)->hasPosition());
}

TEST_F(AdsbRules, TargetsExpireAfter120Seconds) {
    feed("8D4840D6202CC371C32CE0576098");
    // Exactly 120 s is still within the limit; the next step, to 121.5 s, is past it.
    clock.advanceSecs(120);
    adsb.Update();
    EXPECT_NE(target(0x4840D6), nullptr);
    clock.advanceSecs(1.5);
    adsb.Update();
    EXPECT_EQ(target(0x4840D6), nullptr);
}

TEST_F(AdsbRules, AltitudeCodesWithoutValueLeaveTheAltitude) {
    const uint32_t a = 0x3C6DD1;
    feed(iqgen::hex(iqgen::df11AllCall(a, 5)));
    feed(iqgen::hex(iqgen::surveillanceReply(4, a, 4500, 0)));
    ASSERT_DOUBLE_EQ(target(a)->altitude, 4500.0);
    std::vector<uint8_t> metres = iqgen::surveillanceReply(4, a, 4500, 0);
    // M bit set: the frame's altitude is in metres; rebuild the parity around it.
    metres[3] |= 0x40;
    // The last three bytes are the parity xor the address. With the old ones the reply would seem
    // to come from an unknown aircraft and be dropped, and the test would pass without reaching
    // the altitude code.
    const uint32_t p = iqgen::modeSParity(metres) ^ a;
    metres[4] = static_cast<uint8_t>(p >> 16), metres[5] = static_cast<uint8_t>(p >> 8), metres[6] = static_cast<uint8_t>(p);
    feed(iqgen::hex(metres));
    EXPECT_DOUBLE_EQ(target(a)->altitude, 4500.0);
}

// The rate is sent in steps of 64 ft/min: -1 is less than a step and arrives as 0, while -4096 and
// 640 are 64 and 10 whole steps. The cases share one address, so each must replace the rate before
// it.
TEST_F(AdsbRules, VerticalRateSteps) {
    struct Case {
        int fpm;
        int expected;
    } cases[] = {{-1, 0}, {-4096, -4096}, {640, 640}};
    for (const Case& c : cases) {
        feed(iqgen::hex(iqgen::df17Velocity(0x400010, 100, 100, c.fpm)));
        EXPECT_EQ(target(0x400010)->climbRate, c.expected) << c.fpm;
    }
}

TEST(AdsbExtrapolation, MovesAlongTrackAndClimb) {
    TrafficElement t;
    t.latitude = 52.0;
    t.longitude = 10.0;
    t.velocity = 100;
    t.groundtrack = 90.0f;
    t.altitude = 1000;
    t.climbRate = 600;
    // Position and altitude have separate times. 60 s at 100 knots is about 3087 m to the east; 30
    // s at 600 ft/min adds 300 ft.
    extrapolateTrafficElement(&t, 60.0, 30.0);
    const double east = (t.longitude - 10.0) * 111320.0 * std::cos(52.0 * M_PI / 180.0);
    EXPECT_NEAR(east, 100 * 0.514444 * 60, 30.0);
    EXPECT_NEAR(t.latitude, 52.0, 1e-4);
    EXPECT_DOUBLE_EQ(t.altitude, 1300.0);
    TrafficElement west;
    west.latitude = 40.0;
    west.longitude = -5.0;
    west.velocity = 100;
    west.groundtrack = 0.0f;
    extrapolateTrafficElement(&west, 10.0, 0.0);
    EXPECT_NEAR(west.longitude, -5.0, 1e-6) << "western targets stay in -180..180";
}

// Scenes through the whole radio path: blocks as the dongle gives them, the worker's step, Update.
struct SceneRun {
    std::vector<modesMessage> used;
    std::map<uint32_t, TrafficElement> traffic;
};

SceneRun runScene(const iqgen::Scene& scene) {
    ManualClock clock(1000000000ull);
    ScopedClock scoped(clock);
    IQFileRadio radio({IQFileRadio::Recording{}}, IQFileRadio::Options{false, 262144});
    ADSB::Limits limits;
    // Without the worker thread the test calls workOnce itself, so the run is the same every time.
    limits.startWorker = false;
    limits.blockQueue = 64;
    SceneRun run;
    {
        ADSB adsb(&radio, 0, limits);
        adsb.frameObserver = [&](const modesMessage& mm) { run.used.push_back(mm); };
        // The last block may be shorter than the others. Each block is worked off right after its
        // push, so the block queue does not fill up.
        for (size_t at = 0; at < scene.iq.size(); at += ADSB::kBlockLength) {
            const size_t n = std::min<size_t>(ADSB::kBlockLength, scene.iq.size() - at);
            adsb.pushSamples(scene.iq.data() + at, static_cast<unsigned>(n));
            adsb.workOnce();
        }
        // One Update takes all the frames, so until then the message queue has to hold the whole
        // scene.
        adsb.Update();
        EXPECT_EQ(adsb.droppedBlocks(), 0u);
        run.traffic = adsb.trafficData().traffic;
    }
    return run;
}

// The phase-corrected retry scales the first sample of every bit after the first, the last
// bit's too. Here a surveillance reply (address in its parity, so no single-bit repair) comes
// out of phase: the sample before the preamble is high. The last bit is a zero whose first
// sample overshoots its second; scaled by 4/5 after the zero before it, the pair is too close to
// call and repeats that zero. Left unscaled, it reads as a one and the parity fails.
TEST(AdsbDemodulation, PhaseCorrectionReachesTheLastBit) {
    ModeSDecoder decoder;
    // The reply has its address only in the parity, so without this entry it would be refused even
    // when read correctly.
    decoder.addRecentlySeenICAOAddr(0x3C6DD0, 100);
    // A reply whose last two bits are zero.
    std::vector<uint8_t> frame;
    // The parity changes with the altitude, so altitudes are tried until the last two bits come
    // out as zero.
    for (int feet = 1000; feet < 40000; feet += 100) {
        frame = iqgen::surveillanceReply(20, 0x3C6DD0, feet, 0);
        if ((frame[13] & 3) == 0) break;
    }
    ASSERT_EQ(frame[13] & 3, 0);
    const size_t at = 20;
    // Room for 20 samples of lead, 16 of preamble, 224 for 112 bits of two samples each, and 40
    // behind.
    std::vector<uint16_t> m(at + 16 + 224 + 40, 0);
    m[at - 1] = 500;
    for (int p : {0, 2, 7, 9}) m[at + p] = 3000;
    for (int k = 0; k < 112; ++k) {
        const bool one = (frame[k / 8] >> (7 - k % 8)) & 1;
        m[at + 16 + 2 * k] = one ? 3000 : 0;
        m[at + 17 + 2 * k] = one ? 0 : 3000;
    }
    // Unscaled, 3300 against 2500 is a clear one. Scaled by 4/5 it is 2640 against 2500, only 140
    // apart.
    m[at + 16 + 2 * 111] = 3300;
    m[at + 17 + 2 * 111] = 2500;
    const std::vector<uint16_t> before = m;
    std::vector<std::string> found;
    decoder.detectModeS(m.data(), m.size(), 100, [&](const modesMessage& mm) { found.push_back(hexOf(mm)); });
    EXPECT_EQ(found, std::vector<std::string>{iqgen::hex(frame)});
    EXPECT_EQ(m, before) << "the magnitudes are restored after the retry";
}

// Treats the ground as flat, with 111320 m to a degree, which is good enough for the few metres
// compared here. It does not wrap at 180 degrees of longitude.
double metresBetween(double lat1, double lon1, double lat2, double lon2) {
    const double dy = (lat2 - lat1) * 111320.0;
    const double dx = (lon2 - lon1) * 111320.0 * std::cos(lat1 * M_PI / 180.0);
    return std::sqrt(dx * dx + dy * dy);
}

TEST(AdsbScenes, HighSnrFindsEveryFrameAndPlacesEveryAircraft) {
    iqgen::SceneOptions o;
    o.seed = 11;
    o.seconds = 2.0;
    o.aircraft = 10;
    o.snrDb = 30;
    o.timingJitter = 0.0;
    const iqgen::Scene scene = iqgen::makeScene(o);
    const SceneRun run = runScene(scene);
    // Multisets, because the same frame may be sent more than once and must then be found as
    // often.
    std::multiset<std::string> found;
    for (const modesMessage& mm : run.used) found.insert(hexOf(mm));
    std::multiset<std::string> sent;
    for (const iqgen::TruthRow& row : scene.truth) sent.insert(row.hex);
    for (const iqgen::TruthRow& row : scene.truth)
        EXPECT_EQ(found.count(row.hex), sent.count(row.hex)) << row.time << " " << row.hex;
    // The loop looks only at frames that were sent; the equal totals rule out additional ones.
    EXPECT_EQ(run.used.size(), scene.truth.size());
    // Every aircraft sits at its last odd position frame (frames used in one Update share a time).
    std::map<uint32_t, const iqgen::TruthRow*> lastOdd;
    for (const iqgen::TruthRow& row : scene.truth)
        if (row.odd) lastOdd[row.icao] = &row;
    for (const auto& [icao, row] : lastOdd) {
        auto it = run.traffic.find(icao);
        ASSERT_NE(it, run.traffic.end());
        ASSERT_TRUE(it->second.hasPosition()) << std::hex << icao;
        // Encoded latitudes come in steps of about 5 m (6 degrees / 131072), so 10 m leaves room
        // for the rounding.
        EXPECT_LT(metresBetween(row->latitude, row->longitude, it->second.latitude, it->second.longitude), 10.0);
    }
}

// A frame that starts half a sample late spreads each pulse evenly over two samples: the shape
// test and the two-sample bit decision alone found none of this scene's frames at 0.5, and lost
// some at 0.4 and 0.6. Aligned frames are the reference.
TEST(AdsbScenes, FramesStartingBetweenSamplesAreFoundAtHighSnr) {
    for (double offset : {0.0, 0.4, 0.5, 0.6}) {
        iqgen::SceneOptions o;
        o.seed = 14;
        o.seconds = 0.25;
        o.aircraft = 8;
        o.framesPerSecond = 40;
        o.snrDb = 30;
        o.carrierOffsetHz = 20000;
        o.fixedOffset = offset;
        const iqgen::Scene scene = iqgen::makeScene(o);
        const SceneRun run = runScene(scene);
        std::multiset<std::string> sent, found;
        for (const iqgen::TruthRow& row : scene.truth) sent.insert(row.hex);
        for (const modesMessage& mm : run.used) found.insert(hexOf(mm));
        // Equal multisets mean that nothing is missing, invented or reported twice.
        EXPECT_EQ(found, sent) << "offset " << offset << ": " << found.size() << " of " << sent.size();
    }
}

TEST(AdsbScenes, SubSampleTimingAndCarrierOffsetStillDecode) {
    iqgen::SceneOptions o;
    o.seed = 12;
    o.seconds = 1.0;
    o.snrDb = 30;
    o.carrierOffsetHz = 50000;
    const iqgen::Scene scene = iqgen::makeScene(o);
    const SceneRun run = runScene(scene);
    std::set<std::string> truth;
    for (const iqgen::TruthRow& row : scene.truth) truth.insert(row.hex);
    for (const modesMessage& mm : run.used) EXPECT_EQ(truth.count(hexOf(mm)), 1u) << hexOf(mm);
    // With shifted frames only more than half have to be found, but each frame that is used must
    // be a true one.
    EXPECT_GT(run.used.size(), scene.truth.size() / 2);
}

TEST(AdsbScenes, LowSnrUsesNoFrameOutsideTheTruth) {
    iqgen::SceneOptions o;
    o.seed = 13;
    o.seconds = 2.0;
    o.aircraft = 20;
    o.snrDb = 8;
    o.overlaps = true;
    o.framesPerSecond = 20;
    const iqgen::Scene scene = iqgen::makeScene(o);
    const SceneRun run = runScene(scene);
    std::set<std::string> truth;
    for (const iqgen::TruthRow& row : scene.truth) truth.insert(row.hex);
    // Noise and overlapping frames may cost any number of frames here; only a used frame that was
    // never sent is a failure.
    for (const modesMessage& mm : run.used) EXPECT_EQ(truth.count(hexOf(mm)), 1u) << hexOf(mm);
}

// One frame at sample offset start (2 MS/s), the rest of the block silent.
std::vector<unsigned char> blockWithFrame(const std::vector<uint8_t>& frame, long start, size_t length) {
    // 127 is the middle of the unsigned sample range and stands for silence.
    std::vector<unsigned char> iq(length, 127);
    std::vector<int> pulses = {0, 2, 7, 9};
    for (int b = 0; b < static_cast<int>(frame.size()) * 8; ++b)
        pulses.push_back(16 + 2 * b + (((frame[static_cast<size_t>(b / 8)] >> (7 - b % 8)) & 1) ? 0 : 1));
    for (int p : pulses) {
        const long n = start + p;
        // A pulse raises only the first byte of the pair. Pulses outside the block are left out,
        // so a negative start gives the tail of a frame begun in the block before.
        if (n >= 0 && static_cast<size_t>(2 * n + 1) < length) iq[static_cast<size_t>(2 * n)] = 227;
    }
    return iq;
}

TEST(AdsbQueues, FrameAcrossBlocksIsFoundButNeverAcrossADrop) {
    ManualClock clock(1000000000ull);
    ScopedClock scoped(clock);
    IQFileRadio radio({IQFileRadio::Recording{}}, IQFileRadio::Options{false, 262144});
    ADSB::Limits limits;
    limits.startWorker = false;
    const std::vector<uint8_t> frame = iqgen::df17Identification(0x4A0001, "SPLIT   ");
    const unsigned len = ADSB::kBlockLength;
    const long pairs = len / 2;
    // The frame starts 60 samples before the end of the first block.
    const std::vector<unsigned char> first = blockWithFrame(frame, pairs - 60, len);
    const std::vector<unsigned char> second = blockWithFrame(frame, -60, len);
    const std::vector<unsigned char> silent(len, 127);
    {
        ADSB adsb(&radio, 0, limits);
        int used = 0;
        adsb.frameObserver = [&](const modesMessage&) { ++used; };
        adsb.pushSamples(first.data(), len);
        adsb.pushSamples(second.data(), len);
        adsb.workOnce();
        adsb.Update();
        EXPECT_EQ(used, 1);
    }
    {
        ADSB adsb(&radio, 0, limits);
        int used = 0;
        adsb.frameObserver = [&](const modesMessage&) { ++used; };
        adsb.pushSamples(first.data(), len);
        // Empties the queue, so the nine pushes that follow overfill it by exactly one block.
        adsb.workOnce();
        for (int i = 0; i < 8; ++i) adsb.pushSamples(silent.data(), len);
        adsb.pushSamples(second.data(), len);  // the first silent block is dropped: a gap before the second
        EXPECT_EQ(adsb.droppedBlocks(), 1u);
        adsb.workOnce();
        adsb.Update();
        EXPECT_EQ(used, 0);
    }
}

TEST(AdsbQueues, FullMessageQueueCountsDrops) {
    ManualClock clock(1000000000ull);
    ScopedClock scoped(clock);
    IQFileRadio radio({IQFileRadio::Recording{}}, IQFileRadio::Options{false, 262144});
    ADSB::Limits limits;
    limits.startWorker = false;
    // Five frames meet a queue for two: three are counted as dropped and two reach Update.
    limits.messageQueue = 2;
    ADSB adsb(&radio, 0, limits);
    std::vector<unsigned char> iq(ADSB::kBlockLength, 127);
    const std::vector<uint8_t> frame = iqgen::df17Identification(0x4A0002, "MANY    ");
    for (int k = 0; k < 5; ++k) {
        // Starts are 400 samples apart and a frame takes 240, so the frames do not overlap when
        // merged.
        const std::vector<unsigned char> one = blockWithFrame(frame, 1000 + 400 * k, ADSB::kBlockLength);
        for (size_t i = 0; i < iq.size(); ++i)
            if (one[i] != 127) iq[i] = one[i];
    }
    adsb.pushSamples(iq.data(), ADSB::kBlockLength);
    adsb.workOnce();
    EXPECT_EQ(adsb.droppedMessages(), 3u);
    adsb.Update();
    EXPECT_EQ(adsb.framesDecoded(), 2u);
}

TEST(AdsbRadio, SilentRadioRestartsAfterTenThenEveryFiveSeconds) {
    ManualClock clock(1000000000ull);
    ScopedClock scoped(clock);
    IQFileRadio radio({IQFileRadio::Recording{}}, IQFileRadio::Options{false, 262144});
    // Set before the decoder is built, so its first attempt to open already fails; failed attempts
    // are counted too.
    radio.setUnplugged(0, true);
    ADSB adsb(&radio, 0);
    EXPECT_EQ(radio.openAttempts(0), 1u);
    clock.advanceSecs(9.9);
    adsb.Update();
    EXPECT_EQ(radio.openAttempts(0), 1u);
    // 10.1 s after the start: the first wait is over. From here the limit is 5 s from the latest
    // attempt, so the check at 15.0 s does nothing and the one at 15.2 s tries again.
    clock.advanceSecs(0.2);
    adsb.Update();
    EXPECT_EQ(radio.openAttempts(0), 2u);
    radio.setUnplugged(0, false);
    clock.advanceSecs(4.9);
    adsb.Update();
    EXPECT_EQ(radio.openAttempts(0), 2u);
    clock.advanceSecs(0.2);
    adsb.Update();
    EXPECT_EQ(radio.openAttempts(0), 3u);
    EXPECT_TRUE(adsb.isRadioOpen());
    clock.advanceSecs(5.1);  // open but silent
    adsb.Update();
    // Opening the radio is not enough: without samples for 5 s it is opened anew.
    EXPECT_EQ(radio.openAttempts(0), 4u);
    EXPECT_TRUE(adsb.isRadioOpen());
}

}  // namespace adsb_test
