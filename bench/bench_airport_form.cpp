// The settings form of an airport with 10,000 runways (each with its thresholds, elevations,
// glide slopes, designators and an approach at either end), about 250,000 pairs in 10,001
// sections: read (the text loaded into the settings model, then the airport set from it) and
// written (the airport into a fresh model, then its text). Peer: a std::map<std::string,
// std::string> holding the same keys (section and key joined), filled from the same text by a
// plain line splitter and asked for every key the airport reads; written by setting every pair the
// airport writes and printing the map. The least any keyed reader or writer of this form does.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/ChartElementFactories.h"
#include "chart/IChartElement.h"
#include "common/IniFile.h"
#include "common/IniIterator.h"

namespace {

constexpr int kRunways = 10000;

struct Form {
    std::string text;
    // Every (section, key, value) of the form, in the model's order.
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<std::string> values;
};

const Form& form() {
    static const Form built = [] {
        IniFile ini;
        ini.set("", "Type", "AIRPORT");
        ini.set("", "Long", "11.7861");
        ini.set("", "Lat", "48.3538");
        ini.set("", "Ident", "EDDM");
        ini.set("", "Name", "Many Runways");
        ini.set("", "RunCnt", std::to_string(kRunways));
        for (int i = 0; i < kRunways; ++i) {
            const std::string s = "Run" + std::to_string(i);
            const std::string n = std::to_string(i % 36 + 1);
            ini.set(s, "Type", i % 3 ? "SOLID" : "GRASS");
            ini.set(s, "Len", std::to_string(800 + i % 3000));
            ini.set(s, "Width", std::to_string(20 + i % 40));
            ini.set(s, "Dir", std::to_string(i % 360));
            ini.set(s, "TP0", "0");
            ini.set(s, "TP1", "1");
            ini.set(s, "Light", "1");
            ini.set(s, "Long0", "11.7" + std::to_string(i));
            ini.set(s, "Lat0", "48.3" + std::to_string(i));
            ini.set(s, "Long1", "11.8" + std::to_string(i));
            ini.set(s, "Lat1", "48.4" + std::to_string(i));
            ini.set(s, "Ele0", std::to_string(400 + i % 100));
            ini.set(s, "Ele1", std::to_string(410 + i % 100));
            ini.set(s, "Slope0", "3");
            ini.set(s, "Slope1", "3.5");
            ini.set(s, "Name0", n + "L");
            ini.set(s, "Name1", n + "R");
            ini.set(s, "App0Cnt", "1");
            ini.set(s, "App0[0].Name", "ILS " + n + "L");
            ini.set(s, "App0[0].MHZ", "110");
            ini.set(s, "App0[0].KHZ", "300");
            ini.set(s, "App1Cnt", "1");
            ini.set(s, "App1[0].Name", "ILS " + n + "R");
            ini.set(s, "App1[0].MHZ", "109");
            ini.set(s, "App1[0].KHZ", "500");
            ini.set(s, "Accuracy", "2");
        }
        Form f;
        f.text = ini.toString();
        std::unique_ptr<IniIterator> it(ini.createNewIterator());
        for (; it->isSectionAvail(); it->gotoNextSection())
            for (; it->isValueAvail(); it->gotoNextValue()) {
                f.keys.emplace_back(it->getCurrentSection(), it->getCurrentKey());
                f.values.push_back(it->getCurrentValue());
            }
        return f;
    }();
    return built;
}

std::unique_ptr<IChartElement> airport() {
    static AirportFactory factory(nullptr);
    return std::unique_ptr<IChartElement>(factory.Create(nullptr));
}

void BM_AirportFormRead(benchmark::State& state) {
    const Form& f = form();
    for (auto _ : state) {
        IniFile ini;
        ini.setFromString(f.text.c_str());
        std::unique_ptr<IChartElement> a = airport();
        a->setFromIni(&ini);
        benchmark::DoNotOptimize(a.get());
    }
    state.counters["pairs"] = static_cast<double>(f.keys.size());
}
BENCHMARK(BM_AirportFormRead)->Unit(benchmark::kMillisecond);

void BM_PeerMapRead(benchmark::State& state) {
    const Form& f = form();
    for (auto _ : state) {
        std::map<std::string, std::string> pairs;
        std::string section;
        for (size_t at = 0; at < f.text.size();) {
            size_t end = f.text.find('\n', at);
            if (end == std::string::npos) end = f.text.size();
            const std::string line = f.text.substr(at, end - at);
            at = end + 1;
            if (line.empty()) continue;
            if (line[0] == '[') {
                section = line.substr(1, line.size() - 2);
                continue;
            }
            const size_t eq = line.find(" = ");
            if (eq != std::string::npos) pairs[section + '\n' + line.substr(0, eq)] = line.substr(eq + 3);
        }
        size_t found = 0;
        for (const auto& key : f.keys) found += pairs.count(key.first + '\n' + key.second);
        benchmark::DoNotOptimize(found);
    }
    state.counters["pairs"] = static_cast<double>(f.keys.size());
}
BENCHMARK(BM_PeerMapRead)->Unit(benchmark::kMillisecond);

void BM_AirportFormWrite(benchmark::State& state) {
    IniFile source;
    source.setFromString(form().text.c_str());
    std::unique_ptr<IChartElement> a = airport();
    a->setFromIni(&source);
    for (auto _ : state) {
        IniFile ini;
        a->writeToIni(&ini);
        benchmark::DoNotOptimize(ini.toString());
    }
    state.counters["pairs"] = static_cast<double>(form().keys.size());
}
BENCHMARK(BM_AirportFormWrite)->Unit(benchmark::kMillisecond);

void BM_PeerMapWrite(benchmark::State& state) {
    const Form& f = form();
    for (auto _ : state) {
        std::map<std::string, std::string> pairs;
        for (size_t i = 0; i < f.keys.size(); ++i) pairs[f.keys[i].first + '\n' + f.keys[i].second] = f.values[i];
        std::string out;
        for (const auto& pair : pairs) {
            out += pair.first;
            out += " = ";
            out += pair.second;
            out += '\n';
        }
        benchmark::DoNotOptimize(out);
    }
    state.counters["pairs"] = static_cast<double>(f.keys.size());
}
BENCHMARK(BM_PeerMapWrite)->Unit(benchmark::kMillisecond);

// The fuzzing find: "RunCnt = 10000" alone, so every runway key is asked for and missing on
// reading, and every runway written with its defaults.
void BM_AirportCountOnlyReadWrite(benchmark::State& state) {
    for (auto _ : state) {
        IniFile in;
        in.setFromString("RunCnt = 10000\n");
        std::unique_ptr<IChartElement> a = airport();
        a->setFromIni(&in);
        IniFile out;
        a->writeToIni(&out);
        benchmark::DoNotOptimize(out.toString());
    }
}
BENCHMARK(BM_AirportCountOnlyReadWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
