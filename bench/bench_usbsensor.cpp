// The Mirvak unit on USB.
//
// BM_USBLinkSecond: one second of the unit's traffic (1 kHz inertial samples, 100 Hz magnetometer
// samples and five NMEA sentences) through the fake USB device into the link, in 500 fusion
// cycles; the time per run is the link's share of a core (the aim is below 2 %). Peer,
// BM_FrameProtocolSecond: the frame protocol alone on the same bytes, its calls only counted.
//
// BM_USBSensorUpdate: one frame of the sensor with 1,000 targets in the ADS-B decoder's map and 50
// FLARM targets (published anew every frame); frame_share_percent is its share of the 36 ms
// frame (the aim is below 1 %). BM_MergeDongleTargets adds 200 dongle targets to such a merged
// map, the part of Update a frame with dongles adds. Peer, BM_CopyDecoderMap: copying the
// decoder's map of 1,000 targets, which every frame does at least.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <irrlicht.h>

#include "FakeUsbUnit.h"
#include "FolderContext.h"
#include "TempDir.h"
#include "common/timing.h"
#include "fusion/NMEA_Parser.h"
#include "sensors/USBSensor.h"
#include "sensors/USBSensorPrivate.h"
#include "sensors/radio/ADSB.h"

namespace {

constexpr double kFrameSeconds = 0.036;

std::string nmeaSentence(const std::string& body) {
    char sum[4];
    std::snprintf(sum, sizeof sum, "%02X", calculateNMEAChecksum(body) & 0xFF);
    return "$" + body + "*" + sum + "\r\n";
}

// One second of the unit's calls, as the frames it would send, split into 500 cycles' worth.
std::vector<std::vector<unsigned char>> unitSecond() {
    // The frames are made by a unit-side endpoint writing into a plain buffer.
    struct Capture : ICommunicationEndpoint {
        int recv(void*, int) override { return 0; }
        bool send(const void* data, int length) override {
            const auto* p = static_cast<const unsigned char*>(data);
            bytes.insert(bytes.end(), p, p + length);
            return true;
        }
        std::vector<unsigned char> bytes;
    } capture;
    std::array<UCRPC::RegisteredFunction, 1> none{};
    UCRPC::UCRPC<ICommunicationEndpoint, 1, 265, 10, 1u << 30, 200, 10, 0, 0> unit(&capture, &none);
    const std::string gga = nmeaSentence("GPGGA,120000.00,5230.0000,N,01320.0000,E,1,08,0.9,500.0,M,46.9,M,,");
    std::vector<std::vector<unsigned char>> cycles;
    uint32_t stamp = 1000;
    for (int cycle = 0; cycle < 500; ++cycle) {
        capture.bytes.clear();
        for (int k = 0; k < 2; ++k) {
            stamp += 1000;
            const auto sample = fakeusbunit::inertial(66, -20, 5, 30, 12, -5461, stamp);
            unit.writeFunctionPackage(6, 0, sample.data(), static_cast<uint16_t>(sample.size()), true);
        }
        if (cycle % 5 == 0) {
            const auto sample = fakeusbunit::magnetometer(128000, 128100, 127900, stamp);
            unit.writeFunctionPackage(7, 0, sample.data(), static_cast<uint16_t>(sample.size()), true);
        }
        if (cycle % 100 == 0) {
            const auto text = fakeusbunit::text(gga);
            unit.writeFunctionPackage(1, 0, text.data(), static_cast<uint16_t>(text.size()), true);
        }
        cycles.push_back(capture.bytes);
    }
    return cycles;
}

void BM_USBLinkSecond(benchmark::State& state) {
    ManualClock clock(1000000);
    ScopedClock scoped(clock);
    fakeusbunit::FakeUsbUnit unit;
    USBSensorPrivate link(nullptr, false, unit.device, fakeusbunit::noDongles());
    const auto cycles = unitSecond();
    for (auto _ : state) {
        for (const auto& bytes : cycles) {
            clock.advanceMilliSecs(2);
            unit.device->serve(bytes);
            link.receiveAndLockData(nullptr, 0);
            irr::core::vector3d<double> v;
            link.getAcc(v);
            link.getGyro(v);
            link.getMag(v);
            link.unLock();
        }
        unit.device->sent.clear();
    }
    // Every sample was taken: the averages hold the last cycle's samples.
    if (!link.firstInertialSeen || link.samplePeriod <= 0.0) state.SkipWithError("no inertial sample reached the link");
    // Seconds per simulated second, in percent.
    state.counters["core_share_percent"] = benchmark::Counter(static_cast<double>(state.iterations()) / 100.0,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_USBLinkSecond)->Unit(benchmark::kMillisecond);

void BM_FrameProtocolSecond(benchmark::State& state) {
    struct Pipe : ICommunicationEndpoint {
        int recv(void* buffer, int size) override {
            const int n = std::min<int>(size, static_cast<int>(bytes.size() - read));
            if (n <= 0) return 0;
            std::memcpy(buffer, bytes.data() + read, static_cast<size_t>(n));
            read += static_cast<size_t>(n);
            return n;
        }
        bool send(const void*, int) override { return true; }
        std::vector<unsigned char> bytes;
        size_t read = 0;
    } pipe;
    struct Sink : UCRPC::IUCRemoteProcedureCallReceiver {
        void callProcedure(UCRPC::IUCRPC*, uint16_t, const unsigned char*, uint16_t length) override {
            received += length;
        }
        size_t received = 0;
    } sink;
    std::array<UCRPC::RegisteredFunction, 15> functions{};
    const uint16_t ids[] = {1, 3, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17, 19, 22, 25};
    for (size_t i = 0; i < functions.size(); ++i) functions[i] = {ids[i], &sink};
    UCRPC::UCRPC<> endpoint(&pipe, &functions);
    const auto cycles = unitSecond();
    for (auto _ : state) {
        for (const auto& bytes : cycles) {
            pipe.bytes = bytes;
            pipe.read = 0;
            while (endpoint.update()) {
            }
        }
    }
    benchmark::DoNotOptimize(sink.received);
    // Seconds per simulated second, in percent.
    state.counters["core_share_percent"] = benchmark::Counter(static_cast<double>(state.iterations()) / 100.0,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameProtocolSecond)->Unit(benchmark::kMillisecond);

TrafficElement target(uint32_t key, double offset, int32_t capability) {
    TrafficElement e;
    e.icaoAddress = key;
    e.longitude = 10.0 + offset;
    e.latitude = 52.0 + offset;
    e.altitude = 3000.0 + offset * 1000.0;
    e.velocity = 120;
    e.climbRate = 0;
    e.groundtrack = 90.0f;
    e.capabilityIndex = capability;
    return e;
}

std::map<uint32_t, TrafficElement> decoderTargets() {
    std::map<uint32_t, TrafficElement> map;
    for (uint32_t i = 0; i < 1000; ++i) map[0x400000 + i] = target(0x400000 + i, i * 0.001, 3);
    return map;
}

void BM_USBSensorUpdate(benchmark::State& state) {
    fakeusbunit::FakeUsbUnit unit;
    USBSensorDevices devices;
    devices.usb = unit.device;
    devices.makeRadios = [] { return fakeusbunit::noDongles(); };
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(640, 480));
    TempDir dir;
    FolderContext context(device, dir.path());
    auto sensor = std::make_unique<USBSensor>(&context, nullptr, false, devices);
    USBSensorPrivate* link = sensor->getLink();
    link->getADSB()->trafficData().traffic = decoderTargets();
    sensor->Update();  // starts the fusion thread
    for (auto _ : state) {
        state.PauseTiming();
        {
            std::lock_guard<std::mutex> guard(link->dataMutex);
            const double now = getSecs();
            for (uint32_t i = 0; i < 50; ++i) {
                USBSensorPrivate::FlarmTrafficElement& f = link->incomingFlarm[0x80000000u | i];
                f.element = target(0x80000000u | i, i * 0.002, 1000);
                f.receiveTime = f.extrapolationTime = now;
            }
            link->flarmChanged = true;
        }
        state.ResumeTiming();
        sensor->Update();
    }
    sensor.reset();
    device->drop();
    state.counters["frame_share_percent"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrameSeconds / 100.0,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_USBSensorUpdate)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MergeDongleTargets(benchmark::State& state) {
    std::map<uint32_t, TrafficElement> base = decoderTargets();
    std::vector<TrafficElement> dongles;
    for (uint32_t i = 0; i < 200; ++i) dongles.push_back(target(0x400000 + i * 7, i * 0.003, 5));
    for (auto _ : state) {
        state.PauseTiming();
        std::map<uint32_t, TrafficElement> merged = base;
        state.ResumeTiming();
        for (const TrafficElement& e : dongles) mergeTraffic(merged, e);
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_MergeDongleTargets)->Unit(benchmark::kMicrosecond);

void BM_CopyDecoderMap(benchmark::State& state) {
    const std::map<uint32_t, TrafficElement> decoder = decoderTargets();
    std::map<uint32_t, TrafficElement> merged;
    for (auto _ : state) {
        merged = decoder;
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_CopyDecoderMap)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
