// The frame cost of a busy GDL 90 receiver: 200 datagrams a second over loopback UDP, carrying a
// heartbeat, one uplink, 50 traffic targets (each reported once a second), ownship position and
// geometric altitude at 10 Hz and a Stratux AHRS report in every other slot. One iteration is one
// 36 ms frame: the frame's share of the datagrams is sent to the sensor's port (not timed), then
// GDL90Sensor::Update is timed as the sensor manager would call it.
//
// Peers: the 36 ms frame period the program paces to (the share_of_budget counter), and
// BM_GDL90ParserOnly, which feeds the same bytes frame by frame to a GDL90Parser and drops the
// decoded messages, i.e. the framing and decoding share of the sensor's work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "sensors/GDL90Parser.h"
#include "sensors/GDL90Sensor.h"
#include "sensors/GDL90SensorFactory.h"
#include "GDL90Stream.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/SensorManager.h"
#include "common/timing.h"

namespace {

namespace gs = gdl90stream;
using gs::Bytes;

constexpr int kSlotsPerSecond = 200;  // one datagram every 5 ms
constexpr int kSlotMs = 1000 / kSlotsPerSecond;
constexpr int kFrameMs = 36;
constexpr int kTargets = 50;

// One second of the stream, slot by slot.
std::vector<Bytes> oneSecondOfDatagrams() {
    gs::Heartbeat heartbeat;
    heartbeat.secondsSinceMidnight = 43200;

    gs::Ownship ownship;
    ownship.address = 0xC0FFEE;
    ownship.latitude = 47.5;
    ownship.longitude = -122.3;
    ownship.pressureAltitudeFt = 3400;
    ownship.nic = 9;
    ownship.nacp = 10;
    ownship.groundSpeedKt = 120;
    ownship.verticalSpeedFpm = 0;
    ownship.trackDeg = 90;
    ownship.callSign = "N123AB";
    gs::OwnshipGeoAltitude geo;
    geo.altitudeFt = 3500;
    geo.vfomMetres = 10;
    const Bytes ownshipDatagram = gs::join({ownship.frame(), geo.frame()});

    gs::StratuxAhrs ahrs;
    ahrs.rollDeg = 12;
    ahrs.pitchDeg = 2;
    ahrs.headingDeg = 91;
    ahrs.slipSkid = 0;
    ahrs.yawRateDegS = 3;
    ahrs.gLoad = 1.05;
    ahrs.indicatedAirspeedKt = 110;
    ahrs.pressureAltitudeFt = 3400;
    ahrs.verticalSpeedFpm = 200;
    const Bytes ahrsDatagram = ahrs.frame();

    gs::Uplink uplink;
    for (int i = 0; i < 432; ++i) uplink.payload.push_back(static_cast<unsigned char>(i * 37));

    std::vector<Bytes> slots(kSlotsPerSecond);
    for (int slot = 0; slot < kSlotsPerSecond; ++slot) {
        if (slot == 0) {
            slots[slot] = heartbeat.frame();
        } else if (slot == kSlotsPerSecond / 2) {
            slots[slot] = uplink.frame();
        } else if (slot % 4 == 1) {
            gs::Traffic t;
            const int k = slot / 4;
            t.address = 0xA00000 + static_cast<uint32_t>(k);
            t.latitude = 47.0 + 0.02 * k;
            t.longitude = -122.8 + 0.02 * k;
            t.pressureAltitudeFt = 2000 + 100 * k;
            t.nic = 8;
            t.nacp = 9;
            t.groundSpeedKt = 90 + k;
            t.verticalSpeedFpm = 64 * (k % 5 - 2);
            t.trackDeg = 7.0 * k;
            t.callSign = "T" + std::to_string(1000 + k);
            slots[slot] = t.frame();
        } else if (slot % 20 == 2) {
            slots[slot] = ownshipDatagram;
        } else {
            slots[slot] = ahrsDatagram;
        }
    }
    return slots;
}

// The slots whose send time falls into frame number `frame`: [first, last).
void slotsOfFrame(int64_t frame, int64_t& first, int64_t& last) {
    first = frame * kFrameMs / kSlotMs;
    last = (frame + 1) * kFrameMs / kSlotMs;
}

void setCounters(benchmark::State& state, double seconds, double datagrams, double bytes) {
    const double frames = static_cast<double>(state.iterations());
    if (frames <= 0) return;
    const double meanMs = seconds * 1000.0 / frames;
    state.counters["budget_ms"] = kFrameMs;
    state.counters["mean_ms"] = meanMs;
    state.counters["share_of_budget"] = meanMs / kFrameMs;
    state.counters["datagrams_per_frame"] = datagrams / frames;
    state.counters["bytes_per_frame"] = bytes / frames;
}

void BM_GDL90SensorFrame(benchmark::State& state) {
    ManualClock clock(1000ull * 1000 * 1000);
    ScopedClock scoped(clock);
    SensorManager manager(nullptr);
    registerSensorDataFactories(&manager);
    GDL90SensorFactory factory{nullptr};
    GDL90Sensor::Source source;
    source.port = 0;
    GDL90Sensor sensor(nullptr, source, &factory, &manager, GDL90Sensor::Generic);
    const int port = sensor.getLocalUdpPort(0);
    if (port <= 0) {
        state.SkipWithError("the sensor's UDP socket did not bind");
        return;
    }
    gs::LoopbackSender sender(port);
    const std::vector<Bytes> slots = oneSecondOfDatagrams();

    int64_t frame = 0;
    double seconds = 0, datagrams = 0, bytes = 0;
    for (auto _ : state) {
        int64_t first, last;
        slotsOfFrame(frame++, first, last);
        for (int64_t s = first; s < last; ++s) {
            const Bytes& d = slots[static_cast<std::size_t>(s % kSlotsPerSecond)];
            if (!sender.send(d)) {
                state.SkipWithError("loopback send failed");
                return;
            }
            datagrams += 1;
            bytes += static_cast<double>(d.size());
        }
        clock.advanceMilliSecs(kFrameMs);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sensor.Update());
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    const auto* traffic = sensor.getData(ISensorData::TRAFFIC);
    state.SetLabel(traffic && sensor.isConnected() ? "connected" : "NOT CONNECTED: the stream did not arrive");
    setCounters(state, seconds, datagrams, bytes);
}
BENCHMARK(BM_GDL90SensorFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_GDL90ParserOnly(benchmark::State& state) {
    const std::vector<Bytes> slots = oneSecondOfDatagrams();
    GDL90Parser parser;
    unsigned messages = 0;
    auto drop = [&messages](std::unique_ptr<IGDL90Message>) { ++messages; };

    int64_t frame = 0;
    double seconds = 0, datagrams = 0, bytes = 0;
    for (auto _ : state) {
        int64_t first, last;
        slotsOfFrame(frame++, first, last);
        const auto start = std::chrono::steady_clock::now();
        for (int64_t s = first; s < last; ++s) {
            const Bytes& d = slots[static_cast<std::size_t>(s % kSlotsPerSecond)];
            parser.feed(d.data(), d.size(), drop);
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        for (int64_t s = first; s < last; ++s) {
            datagrams += 1;
            bytes += static_cast<double>(slots[static_cast<std::size_t>(s % kSlotsPerSecond)].size());
        }
    }
    benchmark::DoNotOptimize(messages);
    setCounters(state, seconds, datagrams, bytes);
}
BENCHMARK(BM_GDL90ParserOnly)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
