// A second of the USB unit's traffic (1 kHz inertial samples, 100 Hz magnetometer samples and
// 10 Hz RMC and GGA sentences) through the fake USB device: the link's cycles taking it in and
// handling every payload, beside the peer, the frame protocol alone on the same bytes (its calls
// only counted). Budget: 2 % of a core, 20 ms per second of traffic.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "FakeUsbDevice.h"
#include "fusion/NMEA_Parser.h"
#include "sensors/USBSensorPrivate.h"
#include "sensors/radio/IQFileRadio.h"
#include "sensors/usb/USBSerial.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Stands in for the wire while traffic is composed: what is sent piles up in bytes, and recv
// reports nothing to read.
struct Capture : ICommunicationEndpoint {
    Bytes bytes;
    int recv(void*, int) override { return 0; }
    bool send(const void* data, int length) override {
        bytes.insert(bytes.end(), static_cast<const unsigned char*>(data),
                     static_cast<const unsigned char*>(data) + length);
        return true;
    }
};

// Low byte first, negative values in two's complement: -20 becomes EC FF.
void put16(Bytes& b, int v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
// Also low byte first: 1000 becomes E8 03 00 00.
void put32(Bytes& b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(v >> (8 * k)));
}

// The checksum covers only the body, without the dollar sign and the asterisk. The mask keeps it
// to two hex digits, which fit in sum with the terminator.
std::string sentence(const std::string& body) {
    char sum[4];
    std::snprintf(sum, sizeof sum, "%02X", calculateNMEAChecksum(body) & 0xFF);
    return "$" + body + "*" + sum + "\r\n";
}

constexpr uint16_t kEndMarker = 15;  // outside air temperature: the last call of the second

// The unit's frames for one second starting at the stamp; the last frame carries `marker`.
Bytes secondOfTraffic(uint32_t startStamp, int16_t marker, unsigned& calls) {
    Capture out;
    UCRPC::UCRPC<> unit(&out, nullptr);
    // Set afresh for each second, not added up: 1000 inertial, 100 magnetometer, 20 sentence
    // frames and the end marker make 1121.
    calls = 0;
    for (int ms = 0; ms < 1000; ++ms) {
        // Stamps advance by 1000 per millisecond, so a second starting at 1000 ends with the
        // sample stamped 1,000,000.
        const uint32_t stamp = startStamp + 1000u * static_cast<uint32_t>(ms);
        // A zero byte, six 16-bit values and the stamp: 17 bytes. The order of the put calls is
        // the layout of the payload.
        Bytes p{0};
        put16(p, 30 * (ms % 7));  // a slow turn with some noise
        put16(p, -20);
        put16(p, 10 * (ms % 3));
        put16(p, 100 + ms % 5);
        put16(p, -40);
        put16(p, 5461 + ms % 11);
        put32(p, stamp);
        unit.writeFunctionPackage(6, 0, p.data(), static_cast<uint16_t>(p.size()), false);
        ++calls;
        if (ms % 10 == 0) {
            Bytes m{0};
            put32(m, 128000 + 3200 + static_cast<uint32_t>(ms % 13));
            put32(m, 128000 - 1600);
            put32(m, 128000 + 6400);
            put32(m, stamp);
            unit.writeFunctionPackage(7, 0, m.data(), static_cast<uint16_t>(m.size()), false);
            ++calls;
        }
        if (ms % 100 == 0) {
            for (const std::string& s : {sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
                                         sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,")}) {
                Bytes t;
                // The text follows its 16-bit length, which counts the whole sentence including
                // the checksum and the line end.
                put16(t, static_cast<int>(s.size()));
                t.insert(t.end(), s.begin(), s.end());
                unit.writeFunctionPackage(1, 0, t.data(), static_cast<uint16_t>(t.size()), false);
                ++calls;
            }
        }
    }
    Bytes end;
    put16(end, marker);
    // The marker must be written last, because both benchmarks take its arrival as the sign that
    // the whole second has been handled. It is also the one frame written with true, just before
    // the bytes are copied out.
    unit.writeFunctionPackage(kEndMarker, 0, end.data(), static_cast<uint16_t>(end.size()), true);
    ++calls;
    return out.bytes;
}

void BM_LinkCyclesSecondOfTraffic(benchmark::State& state) {
    auto device = std::make_shared<FakeUsbDevice>();
    USBSensorPrivate link(nullptr, false, device,
                          std::make_unique<IQFileRadio>(std::vector<IQFileRadio::Recording>{}, IQFileRadio::Options{}));
    unsigned calls = 0;
    uint32_t stamp = 1000;
    int16_t marker = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        // Composing the traffic and loading the device stay outside the measured time.
        state.PauseTiming();
        // Runs 1 to 1000 and then starts again at 1, so two successive seconds never share a
        // marker and the value left by the previous one cannot end the wait early.
        marker = static_cast<int16_t>(marker == 1000 ? 1 : marker + 1);
        const Bytes second = secondOfTraffic(stamp, marker, calls);
        // Advanced before the wait, so the check after it has to step back by a second.
        stamp += 1000000;
        device->serve(second);
        device->sent.clear();
        bytes += second.size();
        state.ResumeTiming();
        // Fusion cycles until the second's last call has landed.
        for (;;) {
            // The link's fields are read only between this call and unLock. The outcome goes into
            // a local so that the loop is left after unlocking, not before.
            link.receiveAndLockData(nullptr, 0);
            // The marker arrives as tenths: 123 has to show up as 12.3. The comparison is exact,
            // so it relies on the link arriving at the same double as this division.
            const bool done = link.oatValid && link.oat == marker / 10.0;
            link.unLock();
            if (done) break;
        }
        state.PauseTiming();
        // Every inertial sample of the second landed, the last one included.
        if (link.lastInertialStamp != stamp - 1000000 + 999000 || !link.firstInertialSeen) {
            state.SkipWithError("inertial samples were lost");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["calls_per_second_of_traffic"] = calls;
    // Summed over all iterations and divided by the measured time, unlike the call count above,
    // which is that of a single second.
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsRate);
}

// Keeps the peer's handling to a minimum: apart from counting, it decodes just the end marker,
// which the benchmark waits for.
struct CountingReceiver : UCRPC::IUCRemoteProcedureCallReceiver {
    void callProcedure(UCRPC::IUCRPC*, uint16_t functionId, const unsigned char* data, uint16_t length) override {
        ++calls;
        // Reverses put16; the cast restores the sign, and the length test guards the read of the
        // second byte.
        if (functionId == kEndMarker && length >= 2) last = static_cast<int16_t>(data[0] | (data[1] << 8));
    }
    unsigned calls = 0;
    int16_t last = 0;
};

void BM_FrameProtocolPeer(benchmark::State& state) {
    auto device = std::make_shared<FakeUsbDevice>();
    USBSerial serial(USBSerial::STM32_VCP, 921600, -1, -1, device);
    CountingReceiver receiver;
    std::array<UCRPC::RegisteredFunction, 15> functions{};
    // The table has to include 1, 6, 7 and 15, the ids secondOfTraffic writes; without 15 the wait
    // below would not end.
    const uint16_t ids[15] = {1, 3, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17, 19, 22, 25};
    for (size_t i = 0; i < functions.size(); ++i) functions[i] = {ids[i], &receiver};
    UCRPC::UCRPC<> rpc(&serial, &functions);
    unsigned calls = 0;
    uint32_t stamp = 1000;
    int16_t marker = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The first marker is 1, which differs from the receiver's initial 0, so the first wait
        // does not end before any traffic is read.
        marker = static_cast<int16_t>(marker == 1000 ? 1 : marker + 1);
        const Bytes second = secondOfTraffic(stamp, marker, calls);
        stamp += 1000000;
        device->serve(second);
        device->sent.clear();
        state.ResumeTiming();
        while (receiver.last != marker) rpc.update();
    }
    state.counters["calls_per_second_of_traffic"] = calls;
}

}  // namespace

BENCHMARK(BM_LinkCyclesSecondOfTraffic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameProtocolPeer)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
