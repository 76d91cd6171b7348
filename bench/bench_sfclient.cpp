// The WiFi sensor unit's fusion client at 1 MiB/s of datagrams: one frame's share (36 ms, about
// 37 KiB in 1 KiB datagrams of attitude, acceleration and GNSS records) is sent over loopback,
// then one Update reads, joins and decodes it, as a frame of the program does. Reported: Update's
// time and its share of the 36 ms frame (frame_share_percent; the aim is below 1 %).
//
// Peer: memchr for "PREA" over the same bytes, already in memory: the least any reader must do.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FakeMirvakUnit.h"
#include "NetTestKit.h"
#include "fusion/Acceleration_Data.h"
#include "fusion/Attitude_Data.h"
#include "fusion/GPS_Data.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/SensorFusionClient.h"
#include "sensors/SensorManager.h"

namespace {

constexpr double kFrameSeconds = 0.036;
constexpr size_t kBytesPerFrame = static_cast<size_t>(1048576 * kFrameSeconds);

// One datagram of about 1 KiB: records of three kinds in turn.
fakemirvak::Bytes makeDatagram() {
    Attitude_Data attitude;
    Acceleration_Data acceleration;
    GPS_Data gps;
    fakemirvak::Bytes datagram;
    int i = 0;
    while (datagram.size() < 1000) {
        int length = 0;
        const void* form = nullptr;
        unsigned char type = 0;
        switch (i++ % 3) {
            case 0: form = attitude.serialize(&length); type = ISensorData::ATTITUDE; break;
            case 1: form = acceleration.serialize(&length); type = ISensorData::ACCELERATION; break;
            default: form = gps.serialize(&length); type = ISensorData::GPS; break;
        }
        const auto packet = fakemirvak::record(type, form, length);
        datagram.insert(datagram.end(), packet.begin(), packet.end());
    }
    return datagram;
}

void BM_FusionClientUpdate(benchmark::State& state) {
    SensorManager records(nullptr);
    registerSensorDataFactories(&records);
    const int port = freePort();
    // The unit's address without a unit behind it: the control link only retries.
    SensorFusionClient client(&records, nullptr, "127.0.0.1", freePort(SOCK_STREAM), port, 70000, 0);
    std::string message;
    int duration = 0;
    bool alert = false;
    client.Update(message, duration, alert);  // binds
    fakemirvak::UdpSender unit;
    const auto datagram = makeDatagram();
    const size_t perFrame = kBytesPerFrame / datagram.size();
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < perFrame; ++i) unit.sendTo(port, datagram);
        state.ResumeTiming();
        benchmark::DoNotOptimize(client.Update(message, duration, alert));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * perFrame * datagram.size()));
    // Seconds per Update over the frame's seconds, in percent: the inverse of a rate of
    // iterations x frame / 100.
    state.counters["frame_share_percent"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrameSeconds / 100.0,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FusionClientUpdate)->Unit(benchmark::kMicrosecond);

void BM_PeerMemchrForFrameStarts(benchmark::State& state) {
    const auto datagram = makeDatagram();
    const size_t perFrame = kBytesPerFrame / datagram.size();
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i < perFrame; ++i) bytes.insert(bytes.end(), datagram.begin(), datagram.end());
    for (auto _ : state) {
        size_t starts = 0;
        const unsigned char* p = bytes.data();
        const unsigned char* end = p + bytes.size();
        while (p + 4 <= end) {
            p = static_cast<const unsigned char*>(std::memchr(p, 'P', static_cast<size_t>(end - p)));
            if (!p || p + 4 > end) break;
            if (std::memcmp(p, "PREA", 4) == 0) ++starts;
            ++p;
        }
        benchmark::DoNotOptimize(starts);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_PeerMemchrForFrameStarts)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
