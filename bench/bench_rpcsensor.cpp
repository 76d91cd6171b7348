// The RPC sensor taking 10^4 "updateSensorData" calls as the link delivers them: the JSON-RPC
// texts cut from the stream and parsed (JSONStreamFramer), converted and written into the
// sensor's records. Peer: nlohmann-json (Debian nlohmann-json3-dev) only parsing the same texts
// into its own tree; ours does that and the rest of the work, so it should stay within a small
// factor of the peer. Both free their trees.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/RPCValues.h"
#include "net/JSONRPC2Client.h"
#include "sensors/RPCSensor.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/SensorManager.h"

namespace {

constexpr int kCalls = 10000;

const std::vector<std::string>& texts() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> out;
        char buf[1024];
        for (int i = 0; i < kCalls; ++i) {
            const double t = i * 0.1;
            std::snprintf(buf, sizeof buf,
                          "{\"jsonrpc\":\"2.0\",\"method\":\"updateSensorData\",\"params\":[{\"longitude\":%.9f,"
                          "\"latitude\":%.9f,\"altitude\":%.3f,\"groundspeed\":%.3f,\"groundtrack\":%.2f,\"satCount\":9,"
                          "\"attitude\":[1.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,1.0],\"indicatedHeading\":%.2f,"
                          "\"trueHeading\":%.2f,\"acceleration\":[0.01,-9.81,0.2],\"verticalSpeed\":%.3f,"
                          "\"turnrate\":-3.0,\"airspeed\":%.3f,\"pressOutside\":%.2f,\"tempOutside\":%.2f,"
                          "\"warningLevel\":0}]}",
                          10.0 + 0.001 * i, 52.0 + 0.0005 * i, 600.0 + t, 36.0 + t * 0.01, 90.0 + t * 0.1,
                          90.0 + t * 0.1, 90.0 + t * 0.1, 1.5, 38.0, 1000.0 + t * 0.01, 10.0 - t * 0.001);
            out.emplace_back(buf);
        }
        return out;
    }();
    return all;
}

void BM_RPCSensorUpdateSensorData(benchmark::State& state) {
    SensorManager manager(nullptr, "");
    registerSensorDataFactories(&manager);
    RPCSensor sensor(nullptr, RPCSensor::GENERIC, "127.0.0.1", 0, nullptr, &manager);
    JSONStreamFramer framer;
    long taken = 0;
    auto onValue = [&](IRPCValue* value) {
        auto* call = static_cast<ObjectValue*>(value);
        auto params = call->fields.find("params");
        if (params != call->fields.end() && params->second->getType() == IRPCValue::TYPE_ARRAY) {
            delete sensor.getReceiver().callProcedure("updateSensorData",
                                                     static_cast<ArrayValue*>(params->second)->elements);
            ++taken;
        }
        delete value;
    };
    for (auto _ : state) {
        for (const std::string& text : texts()) framer.feed(text.data(), text.size(), onValue);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
    state.counters["taken"] = static_cast<double>(taken) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RPCSensorUpdateSensorData)->Unit(benchmark::kMillisecond);

void BM_NlohmannParseSameTexts(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& text : texts()) {
            nlohmann::json j = nlohmann::json::parse(text);
            benchmark::DoNotOptimize(j);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_NlohmannParseSameTexts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
