// One step of automatic logging (LogbookManager::update, once per frame) in the mode Auto with a
// receiver that may log: the default sensors' records and the closest airport within 6 NM from the
// chart, asked every frame. Over the demo chart at its densest airport (the airport with the most
// others within 6 NM) and over 10^6 synthetic elements (waypoints and marks of the chart fixture,
// 20,000 of them airports, ten within 6 NM of the aircraft). The aircraft taxies at 10 kt, in the
// band where nothing opens or closes, so every frame does the same work.
// Peer: 1 % of the 36 ms frame (counter budget_us = 360), the share a once-per-frame step may take.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "../sensors/FakeSensors.h"
#include "ChartTestContext.h"
#include "TestPaths.h"
#include "aircraft/LogbookManager.h"
#include "chart/AirportElement.h"
#include "chart/ExtendedChart.h"
#include "common/IniFile.h"
#include "fusion/Altitude_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Position_Data.h"
#include "panels/ChartElementLookup.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/SensorManager.h"
#include "tools/chartfixture/ChartFixture.h"

namespace {

namespace fs = std::filesystem;

constexpr double kBudgetMicroseconds = 360.0;

class Receiver : public FakeSensor {
public:
    using FakeSensor::FakeSensor;
    bool isUsableForAutomaticLogging() const override { return true; }
};

// What the program's lookup answers, over a chart held here instead of the panel manager's.
struct ChartLookup : IChartElementLookup {
    explicit ChartLookup(ExtendedChart* chart) : chart(chart) {}
    int getStaticElementCount() override { return chart->getStaticElementCount(); }
    bool getElementPosition(int, ChartPosition&) override { return false; }
    bool findClosestAirport(ChartPosition at, NearbyAirport& out) override {
        return findClosestAirportOnChart(chart, at, out);
    }
    ExtendedChart* chart;
};

// A chart in a fresh application folder, a receiver as the default of every type and a logbook.
struct Scene {
    Scene() { app.dir.write("data/data.ini", "Vendor = Vantora\n"); }
    void start(ChartPosition at, int airportElevationFeet) {
        chart = std::make_unique<ExtendedChart>(app.context.get(), true, nullptr, 100000, 80);
        app.context->chartLookup = std::make_unique<ChartLookup>(chart.get());
        registerSensorDataFactories(&sensors);
        auto* factory = new ScriptedSensorFactory();
        sensors.addSensorFactory(factory);
        auto* receiver = new Receiver("receiver");
        receiver->add(new GroundSpeed_Data(10.0, 0));
        receiver->add(new Position_Data(at.longitude, at.latitude, 0));
        receiver->add(new Altitude_Data((airportElevationFeet + 5) * 0.3048, 0));
        factory->pending.push_back(receiver);
        std::string text = "SensorCount = 2\n";
        for (int type = 0; type <= 22; ++type) text += "D" + std::to_string(type) + " = 1\n";
        text += "[S1]\nFactoryIndex = 0\n";
        IniFile ini;
        ini.setFromString(text.c_str());
        sensors.loadSensorSettingsFromIni(&ini, false);
        app.context->sensorManager = &sensors;
        fs::create_directories(app.dir / "data");
        logbook = std::make_unique<LogbookManager>(app.context.get());
    }
    ~Scene() {
        logbook.reset();
        app.context->sensorManager = nullptr;
        app.context->chartLookup.reset();
        chart.reset();
    }
    ChartTestApp app;
    SensorManager sensors{nullptr, app.dir / "power_supply/"};
    std::unique_ptr<ExtendedChart> chart;
    std::unique_ptr<LogbookManager> logbook;
};

void run(benchmark::State& state, Scene& scene) {
    // The step reaches the chart only with a receiver that may log as the default sensors, and
    // only while its speed, altitude and position are current.
    ISensor* speed = scene.sensors.getDefaultSensor(ISensorData::GROUND_SPEED);
    if (speed == nullptr || !speed->isUsableForAutomaticLogging()) {
        state.SkipWithError("the receiver is not the default ground-speed sensor");
        return;
    }
    if (!scene.sensors.currentRecord(ISensorData::POSITION) || !scene.sensors.currentRecord(ISensorData::ALTITUDE) ||
        !scene.sensors.currentRecord(ISensorData::GROUND_SPEED)) {
        state.SkipWithError("the receiver's records are not current");
        return;
    }
    for (auto _ : state) {
        scene.logbook->update();
        benchmark::ClobberMemory();
    }
    if (scene.logbook->isLogging() || !scene.logbook->getEntries().empty()) state.SkipWithError("a flight was logged");
    state.counters["budget_us"] = kBudgetMicroseconds;
}

void BM_LogbookUpdateDemoChartDensestAirport(benchmark::State& state) {
    static Scene scene;
    static ChartPosition densest;
    static int elevation = 0, neighbours = 0;
    if (!scene.chart) {
        const std::string source = testpaths::sourceDir() + "/data/demo/chart";
        fs::copy(source + "/demo.sci", scene.app.dir / "ChartData/demo.sci");
        fs::copy(source + "/demo", scene.app.dir / "ChartData/demo", fs::copy_options::recursive);
        // The chart once, to find the airport with the most others within 6 NM.
        {
            ExtendedChart chart(scene.app.context.get(), true, nullptr, 100000, 80);
            for (int id = 0; id < chart.getStaticElementCount(); ++id) {
                auto* a = dynamic_cast<AirportElement*>(chart.getChartElement(id));
                if (a == nullptr) continue;
                const int n = static_cast<int>(chart.findChartElementsInVicinity(a->getPosition(), 6.0, true, false).size());
                if (n > neighbours) {
                    neighbours = n;
                    densest = a->getPosition();
                    elevation = a->elevation;
                }
            }
        }
        scene.start(densest, elevation);
    }
    run(state, scene);
    state.counters["airports_within_6nm"] = neighbours;
    state.counters["elements"] = scene.chart->getStaticElementCount();
}
BENCHMARK(BM_LogbookUpdateDemoChartDensestAirport)->Unit(benchmark::kMicrosecond);

void BM_LogbookUpdateMillionSyntheticElements(benchmark::State& state) {
    static Scene scene;
    static const ChartPosition aircraft{10.0, 50.0};
    if (!scene.chart) {
        constexpr int kElements = 1000000, kAirports = 20000, kNearby = 10;
        std::string description = chartfixture::syntheticDescription(kElements - kAirports, 42, 5.0, 45.0, 15.0, 55.0,
                                                                     "Vantora", "synthetic");
        std::mt19937 random(7);
        std::uniform_real_distribution<double> lon(5.0, 15.0), lat(45.0, 55.0), angle(0.0, 2 * M_PI), nm(0.5, 5.5);
        std::ostringstream airports;
        airports.precision(10);
        for (int i = 0; i < kAirports; ++i) {
            double x = lon(random), y = lat(random);
            if (i < kNearby) {
                const double a = angle(random), d = nm(random) / 60.0;
                x = aircraft.longitude + d * std::sin(a) / std::cos(aircraft.latitude * M_PI / 180.0);
                y = aircraft.latitude + d * std::cos(a);
            }
            airports << "---\nType = AIRPORT\nIdent = S" << i << "\nName = Synthetic " << i << "\nLong = " << x
                     << "\nLat = " << y << "\nEle = 500\nRunCnt = 0\nFreqCnt = 0\n";
        }
        description += airports.str();
        const auto written =
            chartfixture::writeSubChart(description, scene.app.dir / "ChartData", "synthetic.sci", true);
        if (!written.ok) {
            state.SkipWithError(written.error.c_str());
            return;
        }
        scene.start(aircraft, 500);
    }
    run(state, scene);
    state.counters["elements"] = scene.chart->getStaticElementCount();
}
BENCHMARK(BM_LogbookUpdateMillionSyntheticElements)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
