// The unit's frame protocol carrying 1 kHz inertial samples (one 40-byte frame per sample, as a
// reply each) through both endpoints, beside zlib's crc32 over the same bytes (the peer: the least
// any framing with this CRC costs).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <deque>
#include <vector>

#include "sensors/usb/UCRPC.h"

namespace {

// Two of these joined through peer form an in-memory link: send appends to the other side's queue
// and recv drains its own. recv never waits; it returns fewer bytes than asked, or 0, once the
// queue is empty.
class Pipe : public ICommunicationEndpoint {
public:
    int recv(void* buffer, int size) override {
        int n = 0;
        auto* out = static_cast<unsigned char*>(buffer);
        while (n < size && !bytes.empty()) {
            out[n++] = bytes.front();
            bytes.pop_front();
        }
        return n;
    }
    bool send(const void* data, int length) override {
        const auto* p = static_cast<const unsigned char*>(data);
        // Without a peer the bytes are dropped and the call still reports success.
        if (peer != nullptr) peer->bytes.insert(peer->bytes.end(), p, p + length);
        return true;
    }
    Pipe* peer = nullptr;
    std::deque<unsigned char> bytes;
};

struct Sink : UCRPC::IUCRemoteProcedureCallReceiver {
    void callProcedure(UCRPC::IUCRPC*, uint16_t, const unsigned char*, uint16_t length) override { received += length; }
    size_t received = 0;
};

// Byte k is (7i + 13k) mod 256, so sample(1) begins 7, 20, 33: repeatable from run to run, yet
// different between neighbouring samples.
std::vector<unsigned char> sample(int i) {
    std::vector<unsigned char> s(40);
    for (size_t k = 0; k < s.size(); ++k) s[k] = static_cast<unsigned char>(i * 7 + k * 13);
    return s;
}

void BM_UcrpcSecondOfSamples(benchmark::State& state) {
    Pipe unit, app;
    unit.peer = &app;
    app.peer = &unit;
    Sink sink;
    std::array<UCRPC::RegisteredFunction, 15> none{}, functions{};
    // Ids 1 to 15 all lead to the sink, so id 5 written below has a receiver, while the sender's
    // table stays empty.
    for (size_t i = 0; i < functions.size(); ++i) functions[i] = {static_cast<uint16_t>(i + 1), &sink};
    UCRPC::UCRPC<> sender(&unit, &none), receiver(&app, &functions);
    std::vector<std::vector<unsigned char>> samples;
    for (int i = 0; i < 1000; ++i) samples.push_back(sample(i));
    for (auto _ : state) {
        for (const auto& s : samples) {
            sender.writeFunctionPackage(5, 0, s.data(), static_cast<uint16_t>(s.size()), false);
            receiver.update();
        }
        // The sender reads its own queue too, so that bytes sent back to it do not pile up from
        // one iteration to the next.
        sender.update();
        receiver.update();
    }
    // The sink is not reset between iterations, so this total grows with their number, by 40,000
    // for each one delivered in full.
    state.counters["payload_bytes"] = static_cast<double>(sink.received);
}

void BM_Crc32Peer(benchmark::State& state) {
    std::vector<std::vector<unsigned char>> samples;
    for (int i = 0; i < 1000; ++i) samples.push_back(sample(i));
    for (auto _ : state) {
        uLong crc = 0;
        // Each sample gets its own CRC from 0, as separate frames would; the XOR makes every
        // result count towards the value kept alive below.
        for (const auto& s : samples) crc ^= crc32(0L, s.data(), static_cast<uInt>(s.size()));
        benchmark::DoNotOptimize(crc);
    }
}

}  // namespace

BENCHMARK(BM_UcrpcSecondOfSamples)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Crc32Peer)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
