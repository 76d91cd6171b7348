// One frame of UDP forwarding with a busy traffic picture: a sensor reports 500 traffic targets
// and the forwarder serializes them, frames them as an "SDat" record and sends the datagram to a
// loopback socket. Peer: a plain memcpy of the same number of bytes into a buffer followed by one
// send of it to the same loopback socket, i.e. the cost of the datagram alone.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "fusion/ISensor.h"
#include "fusion/Traffic_Data.h"
#include "sensors/UDPForwarder.h"
#include "common/timing.h"

namespace {

constexpr int targetCount = 500;

class TrafficSensor : public ISensor {
public:
    TrafficSensor() {
        for (uint32_t i = 0; i < targetCount; ++i) {
            TrafficElement& t = traffic.traffic[0x400000 + i];
            t.icaoAddress = 0x400000 + i;
            t.latitude = 48.0 + i * 0.001;
            t.longitude = 11.0 + i * 0.001;
            t.altitude = 3000 + i;
            t.name = "BENCH";
        }
    }
    std::string getName() override { return "traffic"; }
    bool Update() override { return true; }
    bool lastTimeUpdated(ISensorData::Type type) override { return type == ISensorData::TRAFFIC; }
    ISensorData* getData(ISensorData::Type type) override { return type == ISensorData::TRAFFIC ? &traffic : nullptr; }
    bool isDataTypeSupported(ISensorData::Type type) override { return type == ISensorData::TRAFFIC; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return {ISensorData::TRAFFIC}; }
    WarningLevel getWarning(ISensorData::Type) override { return GOOD; }

    Traffic_Data traffic;
};

// A loopback socket that swallows the datagrams; drained now and then so sends never fail.
struct Sink {
    Sink() {
        handle = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(handle, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t length = sizeof a;
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin_port);
        address = a;
    }
    ~Sink() { ::close(handle); }
    void drain() {
        static char buffer[65536];
        while (::recv(handle, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
        }
    }
    int handle;
    uint16_t port;
    sockaddr_in address;
};

void BM_ForwardTraffic(benchmark::State& state) {
    ManualClock clock(1000000);
    ScopedClock scoped(clock);
    Sink sink;
    TrafficSensor sensor;
    UDPForwarder forwarder(nullptr, false, false, "127.0.0.1", sink.port, {{ISensorData::TRAFFIC, &sensor}});
    forwarder.forward(&sensor);  // opens the socket
    for (auto _ : state) {
        clock.advanceMilliSecs(40);  // one period on
        forwarder.forward(&sensor);
        state.PauseTiming();
        sink.drain();
        state.ResumeTiming();
    }
    int length = 0;
    sensor.traffic.serialize(&length);
    state.SetBytesProcessed(state.iterations() * (length + sdatHeaderSize));
}
BENCHMARK(BM_ForwardTraffic);

void BM_PeerMemcpyAndSend(benchmark::State& state) {
    Sink sink;
    TrafficSensor sensor;
    int length = 0;
    const void* form = sensor.traffic.serialize(&length);
    const int size = length + sdatHeaderSize;
    std::vector<char> source(static_cast<const char*>(form), static_cast<const char*>(form) + length);
    source.resize(static_cast<size_t>(size));
    std::vector<char> buffer(static_cast<size_t>(size));
    const int out = ::socket(AF_INET, SOCK_DGRAM, 0);
    for (auto _ : state) {
        std::memcpy(buffer.data(), source.data(), static_cast<size_t>(size));
        benchmark::DoNotOptimize(::sendto(out, buffer.data(), buffer.size(), 0,
                                          reinterpret_cast<const sockaddr*>(&sink.address), sizeof sink.address));
        state.PauseTiming();
        sink.drain();
        state.ResumeTiming();
    }
    ::close(out);
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_PeerMemcpyAndSend);

}  // namespace

BENCHMARK_MAIN();
