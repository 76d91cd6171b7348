// A burst of 10,000 GDL 90 datagrams a second for 30 s over loopback (VANTORA_BENCH_BURST_SECONDS
// shortens it) into the GDL 90 sensor, which reads them frame by frame as the program does: one
// Update every 36 ms on the main thread while a second thread sends. Reported: datagrams sent,
// dropped by the system (the socket's drop count) and received (the rest: loopback loses nothing
// else); the receive buffer the socket got; Update's mean (the benchmark's time) and longest run;
// the longest gap between two frames; and the frames in which the sensor did not count as
// connected (the display stays live when that is 0 and Update stays a small part of a frame).
//
// Peer: the same burst into a socket with the system's default receive buffer, drained and parsed
// once a frame the same way; what the sensor had before it asked for a larger buffer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "GDL90Stream.h"
#include "common/SimpleSockets.h"
#include "sensors/GDL90Parser.h"
#include "sensors/GDL90Sensor.h"
#include "sensors/GDL90SensorFactory.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/SensorManager.h"

namespace {

namespace gs = gdl90stream;
using gs::Bytes;
using Clock = std::chrono::steady_clock;

constexpr int kDatagramsPerSecond = 10000;
constexpr auto kFrame = std::chrono::milliseconds(36);

double burstSeconds() {
    const char* text = std::getenv("VANTORA_BENCH_BURST_SECONDS");
    const double s = text ? std::atof(text) : 0.0;
    return s > 0 ? s : 30.0;
}

// A hundred datagrams the sender cycles through: a heartbeat, ten ownship reports, fifty traffic
// targets and thirty-nine AHRS reports.
std::vector<Bytes> datagramCycle() {
    std::vector<Bytes> cycle;
    gs::Heartbeat heartbeat;
    heartbeat.secondsSinceMidnight = 43200;
    cycle.push_back(heartbeat.frame());
    gs::Ownship ownship;
    ownship.address = 0xC0FFEE;
    ownship.latitude = 47.5;
    ownship.longitude = -122.3;
    ownship.pressureAltitudeFt = 3400;
    ownship.nic = 9;
    ownship.nacp = 10;
    ownship.groundSpeedKt = 120;
    ownship.trackDeg = 90;
    ownship.callSign = "N123AB";
    for (int i = 0; i < 10; ++i) cycle.push_back(ownship.frame());
    for (int k = 0; k < 50; ++k) {
        gs::Traffic t;
        t.address = 0xA00000 + static_cast<uint32_t>(k);
        t.latitude = 47.0 + 0.02 * k;
        t.longitude = -122.8 + 0.02 * k;
        t.pressureAltitudeFt = 2000 + 100 * k;
        t.nic = 8;
        t.nacp = 9;
        t.groundSpeedKt = 90 + k;
        t.trackDeg = 7.0 * k;
        t.callSign = "T" + std::to_string(1000 + k);
        cycle.push_back(t.frame());
    }
    gs::StratuxAhrs ahrs;
    ahrs.rollDeg = 12;
    ahrs.pitchDeg = 2;
    ahrs.headingDeg = 91;
    ahrs.gLoad = 1.05;
    ahrs.indicatedAirspeedKt = 110;
    ahrs.pressureAltitudeFt = 3400;
    ahrs.verticalSpeedFpm = 200;
    while (cycle.size() < 100) cycle.push_back(ahrs.frame());
    return cycle;
}

// What a receiver does in the burst: its port, one frame's reading, whether it counts as live,
// and what the system says of its socket (buffer in KiB, datagrams dropped).
struct Receiver {
    int port = 0;
    std::function<void()> frame;
    std::function<bool()> live;
    std::function<std::pair<long long, long long>()> queue;
};

// Sends the burst from a second thread while the receiver reads once a frame; fills the counters.
void runBurst(benchmark::State& state, Receiver& receiver) {
    if (receiver.port <= 0) {
        state.SkipWithError("the receiving socket did not bind");
        return;
    }
    const std::vector<Bytes> cycle = datagramCycle();
    const auto duration = std::chrono::duration<double>(burstSeconds());
    std::atomic<bool> done{false};
    std::atomic<long long> sent{0};

    for (auto _ : state) {
        std::thread sender([&] {
            gs::LoopbackSender out(receiver.port);
            const auto start = Clock::now();
            long long count = 0;
            for (;;) {
                const std::chrono::duration<double> elapsed = Clock::now() - start;
                if (elapsed >= duration) break;
                // Catches up with the rate whenever the thread was held up.
                const auto due = static_cast<long long>(elapsed.count() * kDatagramsPerSecond);
                for (; count < due; ++count) {
                    if (!out.send(cycle[static_cast<size_t>(count % 100)])) break;
                }
                sent.store(count);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            done = true;
        });

        double updateSeconds = 0, longestUpdate = 0, longestGap = 0;
        long long frames = 0, staleFrames = 0;
        auto next = Clock::now() + kFrame;
        auto previous = Clock::now();
        bool heard = false;
        while (!done) {
            std::this_thread::sleep_until(next);
            next += kFrame;
            const auto begin = Clock::now();
            receiver.frame();
            const auto end = Clock::now();
            const double update = std::chrono::duration<double>(end - begin).count();
            updateSeconds += update;
            longestUpdate = std::max(longestUpdate, update);
            longestGap = std::max(longestGap, std::chrono::duration<double>(begin - previous).count());
            previous = begin;
            ++frames;
            const bool live = receiver.live();
            heard = heard || live;
            if (heard && !live) ++staleFrames;
        }
        sender.join();
        // What is still queued is read, not dropped.
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(kFrame);
            receiver.frame();
        }
        state.SetIterationTime(frames > 0 ? updateSeconds / static_cast<double>(frames) : 0.0);

        const auto [bufferKiB, dropped] = receiver.queue();
        state.counters["sent"] = static_cast<double>(sent.load());
        state.counters["dropped"] = static_cast<double>(dropped);
        state.counters["received"] = static_cast<double>(sent.load() - std::max(0LL, dropped));
        state.counters["buffer_KiB"] = static_cast<double>(bufferKiB);
        if (dropped < 0) state.SkipWithError("the system's drop count could not be read");
        state.counters["update_max_ms"] = longestUpdate * 1000.0;
        state.counters["frame_gap_max_ms"] = longestGap * 1000.0;
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["frames_not_live"] = static_cast<double>(staleFrames);
    }
}

// Buffer and drop count as the sensor reports them in its details.
std::pair<long long, long long> queueFromDetails(const std::string& details) {
    std::smatch m;
    static const std::regex line("receive buffer ([0-9]+) KiB, ([0-9]+) datagrams dropped by the system");
    if (!std::regex_search(details, m, line)) return {-1, -1};
    return {std::stoll(m[1]), std::stoll(m[2])};
}

void BM_GDL90SensorBurst(benchmark::State& state) {
    SensorManager manager(nullptr);
    registerSensorDataFactories(&manager);
    GDL90SensorFactory factory{nullptr};
    GDL90Sensor::Source source;
    source.port = 0;
    GDL90Sensor sensor(nullptr, source, &factory, &manager, GDL90Sensor::Generic);
    Receiver receiver;
    receiver.port = sensor.getLocalUdpPort(0);
    receiver.frame = [&sensor] { benchmark::DoNotOptimize(sensor.Update()); };
    receiver.live = [&sensor] { return sensor.isConnected(); };
    receiver.queue = [&sensor] { return queueFromDetails(sensor.getSensorDetails()); };
    runBurst(state, receiver);
}
BENCHMARK(BM_GDL90SensorBurst)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DefaultBufferBurst(benchmark::State& state) {
    IPv4UDPSocket socket;
    const bool bound = socket.bind(0, false);
    GDL90Parser parser;
    std::vector<unsigned char> buffer(2048);
    double lastHeard = -1;
    long long frame = 0;
    Receiver receiver;
    const int handle = socket.getSocketHandle();
    receiver.port = bound ? getLocalPortOfHandle(handle) : 0;
    receiver.queue = [handle] {
        return std::make_pair(getReceiveBufferSizeOfHandle(handle) / 1024LL, getDroppedDatagramsOfHandle(handle));
    };
    receiver.frame = [&] {
        ++frame;
        int n;
        while ((n = socket.recv(buffer.data(), static_cast<int>(buffer.size()))) > 0) {
            parser.feed(buffer.data(), static_cast<size_t>(n), [](std::unique_ptr<IGDL90Message>) {});
            lastHeard = static_cast<double>(frame);
        }
    };
    receiver.live = [&] { return lastHeard >= 0 && static_cast<double>(frame) - lastHeard < 56; };  // 2 s
    runBurst(state, receiver);
}
BENCHMARK(BM_DefaultBufferBurst)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
