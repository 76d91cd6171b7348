// The weather server's replies as the web source takes them, each in one frame: a METAR reply of
// 2,000 stations with the server's decoded fields (about 1.5 MB) and its TAF reply, parsed by our
// XML reader into reports; beside expat (Debian libexpat1) reading the same bytes with empty
// handlers. Then what the dialog and the map do with them: the first sky condition of 2,000
// METARs, the dialog's summary of 2,000 airports, 500 cache lookups. Budgets (counters):
// a reply within one 36 ms frame, the summary under 200 ms, the lookups under 1 % of a frame.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <irrlicht.h>

#include <chrono>
#include <cstdio>
#include <list>
#include <memory>
#include <random>
#include <string>

#include "WeatherTestKit.h"
#include "common/XMLParser.h"
#include "common/timing.h"
#include "weather/FISDataManager.h"
#include "weather/FISWebSource.h"
#include "weather/Metar.h"

namespace {

// Also the divisor for the random ids in BM_500CacheLookups and the count the reply checks expect.
// The cache capacity in Manager is a separate number, so a larger value here means raising that
// one too.
constexpr int kStations = 2000;

// Writes i in base 26 with the lowest digit first: 0 gives KAAA, 1 gives KBAA, and 27 (1 + 1 * 26)
// gives KBBA. Three letters keep the names distinct below 26 * 26 * 26 = 17,576; beyond that they
// repeat.
std::string stationName(int i) {
    std::string name = "K";
    for (int k = 0; k < 3; ++k, i /= 26) name += static_cast<char>('A' + i % 26);
    return name;
}

// The reply as the server sends it: per station the raw text and its decoded fields.
std::string makeReply(bool metar) {
    // The fixed seed gives one build the same text on every run, so times can be compared. Both
    // kinds of reply start from it, but a METAR takes nine draws per station and a TAF four, so
    // their winds agree for certain only at the first station.
    std::mt19937 random(19);
    // Gives 0 to n - 1; n must be above zero.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response version=\"1.2\"><data num_results=\"" +
                      std::to_string(kStations) + "\">";
    // Has to hold the longest template below. snprintf would cut a longer one, and since the
    // decoded METAR fields end with the closing tag, the reply would no longer be well formed.
    char buf[1024];
    for (int i = 0; i < kStations; ++i) {
        const std::string id = stationName(i);
        // Directions are 0 to 350 in tens, speeds 0 to 29 knots, and temp, -5 to 24, is the
        // dewpoint; the temperature is written as temp + 5. base counts hundreds of feet from 5 to
        // 44.
        const int dir = pick(36) * 10, speed = pick(30), temp = pick(30) - 5, base = 5 + pick(40);
        if (metar) {
            std::snprintf(buf, sizeof buf, "%s 181853Z %03d%02dKT 10SM FEW%03d SCT%03d %02d/%02d A%04d RMK AO2 SLP%03d",
                          id.c_str(), dir, speed, base, base + 20, temp + 5, temp, 2950 + pick(100), pick(300));
            xml += "<METAR><raw_text>" + std::string(buf) + "</raw_text><station_id>" + id +
                   "</station_id><observation_time>2026-12-18T18:53:00Z</observation_time>";
            // Repeats the wind, temperatures and clouds of the raw text. A base of 12 is FEW012
            // SCT032 there and becomes 1200 and 3200 feet here.
            std::snprintf(buf, sizeof buf,
                          "<latitude>%.4f</latitude><longitude>%.4f</longitude><temp_c>%d.0</temp_c>"
                          "<dewpoint_c>%d.0</dewpoint_c><wind_dir_degrees>%d</wind_dir_degrees>"
                          "<wind_speed_kt>%d</wind_speed_kt><visibility_statute_mi>10+</visibility_statute_mi>"
                          "<altim_in_hg>29.92</altim_in_hg><sea_level_pressure_mb>1013.2</sea_level_pressure_mb>"
                          "<quality_control_flags><auto_station>TRUE</auto_station></quality_control_flags>"
                          "<sky_condition sky_cover=\"FEW\" cloud_base_ft_agl=\"%d\" />"
                          "<sky_condition sky_cover=\"SCT\" cloud_base_ft_agl=\"%d\" />"
                          "<flight_category>VFR</flight_category><metar_type>METAR</metar_type>"
                          "<elevation_m>%d</elevation_m></METAR>",
                          25.0 + pick(2000) / 100.0, -120.0 + pick(5000) / 100.0, temp + 5, temp, dir, speed, base * 100,
                          (base + 20) * 100, pick(2000));
            xml += buf;
        } else {
            // Several forecast groups per station, so the text parser has more than one period to
            // read. The gust is always 10 knots above the drawn speed: 12 gives 12G22KT.
            std::snprintf(buf, sizeof buf,
                          "TAF %s 181720Z 1818/1918 %03d%02dKT P6SM FEW%03d FM190200 %03d%02dG%02dKT 5SM -SHRA "
                          "BKN%03d TEMPO 1904/1908 3SM BR OVC008 FM191200 VRB03KT P6SM SKC",
                          id.c_str(), dir, speed, base, dir, speed, speed + 10, base);
            xml += "<TAF><raw_text>" + std::string(buf) + "</raw_text><station_id>" + id +
                   "</station_id><issue_time>2026-12-18T17:20:00Z</issue_time>"
                   "<valid_time_from>2026-12-18T18:00:00Z</valid_time_from>"
                   "<valid_time_to>2026-12-19T18:00:00Z</valid_time_to></TAF>";
        }
    }
    return xml + "</data></response>\n";
}

// The first call builds both texts and later ones return the same strings. The benchmarks call it
// ahead of their loops, which keeps the building out of the measured time.
const std::string& reply(bool metar) {
    static const std::string metars = makeReply(true);
    static const std::string tafs = makeReply(false);
    return metar ? metars : tafs;
}

// The callback fills the list through its pointer while the parser runs. The caller owns the
// reports returned and has to pass them to deleteAll.
std::list<AMetarTafBase*> parseOurs(const std::string& bytes, bool metar) {
    std::list<AMetarTafBase*> reports;
    MetarTafParseCallback callback(metar, &reports);
    XMLParser parser(&callback);
    // The parser takes one character per call, so a reply of 1.5 MB costs about 1.5 million calls,
    // and that is part of what is measured.
    for (char c : bytes) parser.parse(c);
    return reports;
}

void deleteAll(std::list<AMetarTafBase*>& reports) {
    for (AMetarTafBase* r : reports) delete r;
    reports.clear();
}

// Called in every iteration, each time overwriting the counters, so the output shows the last
// iteration's share and not a mean. A reply that took 9 ms gives 0.009 / 0.036 = 0.25 of a frame.
void replyCounters(benchmark::State& state, const std::string& bytes, double seconds) {
    state.counters["reply_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["frame_share"] = seconds / 0.036;
}

void BM_OursMetarReply(benchmark::State& state) {
    const std::string& bytes = reply(true);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::list<AMetarTafBase*> reports = parseOurs(bytes, true);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // Only the parse lies between the two clock readings; the check and the deletes below are
        // left out.
        state.SetIterationTime(took.count());
        replyCounters(state, bytes, took.count());
        // A parser that drops stations would look fast, so a wrong count marks the run as failed.
        // The reports are still deleted afterwards.
        if (reports.size() != kStations) state.SkipWithError("not every station read");
        deleteAll(reports);
    }
}
// UseManualTime makes the library report what SetIterationTime was given; without it the deletes
// would count as well.
BENCHMARK(BM_OursMetarReply)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OursTafReply(benchmark::State& state) {
    const std::string& bytes = reply(false);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::list<AMetarTafBase*> reports = parseOurs(bytes, false);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        replyCounters(state, bytes, took.count());
        if (reports.size() != kStations) state.SkipWithError("not every station read");
        deleteAll(reports);
    }
}
BENCHMARK(BM_OursTafReply)->UseManualTime()->Unit(benchmark::kMillisecond);

// The peer: a general XML parser over the same bytes, with handlers that only count elements.
void BM_ExpatPeerMetarReply(benchmark::State& state) {
    const std::string& bytes = reply(true);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Creating and freeing the parser is timed, as parseOurs also makes a new XMLParser for
        // each reply.
        XML_Parser parser = XML_ParserCreate(nullptr);
        long elements = 0;
        XML_SetUserData(parser, &elements);
        // Expat makes no callback for a handler that is not set. Setting the start, end and text
        // handlers, even empty ones, brings the cost of those calls into the comparison.
        XML_SetElementHandler(
            parser, [](void* data, const XML_Char*, const XML_Char**) { ++*static_cast<long*>(data); },
            [](void*, const XML_Char*) {});
        XML_SetCharacterDataHandler(parser, [](void*, const XML_Char*, int) {});
        // The final 1 says that no more input follows, so a reply that ends inside an element
        // counts as an error.
        const bool ok = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
        XML_ParserFree(parser);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        replyCounters(state, bytes, took.count());
        if (!ok) state.SkipWithError("expat refused the reply");
        benchmark::DoNotOptimize(elements);
    }
}
BENCHMARK(BM_ExpatPeerMetarReply)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FirstSkyConditionOf2000(benchmark::State& state) {
    const std::string& bytes = reply(true);
    for (auto _ : state) {
        state.PauseTiming();
        // Parsed anew for each pass, so nothing a report might remember from an earlier
        // getSkyCondition call can shorten the next one.
        std::list<AMetarTafBase*> reports = parseOurs(bytes, true);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // The cast rests on the list having been parsed with metar set to true; a TAF list must
        // not come here.
        for (AMetarTafBase* r : reports) benchmark::DoNotOptimize(static_cast<Metar*>(r)->getSkyCondition(-100.0));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        state.counters["frame_share"] = took.count() / 0.036;
        state.PauseTiming();
        deleteAll(reports);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstSkyConditionOf2000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The manager on the null device with a chart of the 2,000 airports, each with a METAR and a TAF.
struct Manager {
    // METARs and TAFs are paired by their place in the two lists, which works because makeReply
    // writes the stations in the same order for both. Ids start at 1, so id 28 has the name
    // stationName(27), KBBA. The parsed reports stay the constructor's own and are deleted after
    // the last addReport.
    Manager() {
        device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2d<irr::u32>(1280, 720));
        context = std::make_unique<weatherkit::TestContext>(device);
        std::list<AMetarTafBase*> metars = parseOurs(reply(true), true);
        std::list<AMetarTafBase*> tafs = parseOurs(reply(false), false);
        manager = std::make_unique<FISDataManager>(context.get(), new weatherkit::FakeSource);
        // Set before the first report goes in, with room for all 2,000 ids.
        manager->fisDataCache.setCapacity(2500);
        int id = 1;
        auto taf = tafs.begin();
        for (AMetarTafBase* metar : metars) {
            const std::string name = stationName(id - 1);
            context->chart.add(id, name, name + " - Airport");
            manager->addReport(id, metar, getSecs());
            if (taf != tafs.end()) manager->addReport(id, *taf++, getSecs());
            manager->requestedIndices.push_back({id, name});
            ++id;
        }
        deleteAll(metars);
        deleteAll(tafs);
    }
    // The manager was built on the context and the context on the device, so they go in the
    // reverse order. The resets are needed because members are destroyed only after this body,
    // when the device has already been dropped.
    ~Manager() {
        manager.reset();
        context.reset();
        device->drop();
    }
    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<weatherkit::TestContext> context;
    std::unique_ptr<FISDataManager> manager;
};

void BM_SummaryOf2000Airports(benchmark::State& state) {
    Manager m;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        m.manager->calcAML();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        state.counters["budget_share"] = took.count() / 0.2;
        // Read after the clock has stopped, so fetching the text is not timed.
        state.counters["aml_MB"] = static_cast<double>(m.manager->getShownAML().size()) / 1e6;
    }
}
BENCHMARK(BM_SummaryOf2000Airports)->UseManualTime()->Unit(benchmark::kMillisecond);

// One manager serves all iterations. The ids run from 1 to 2000, matching those Manager adds, and
// may repeat; drawing them is part of the measured time. The goal of 1 % of a frame is a
// frame_share of 0.01, or 0.36 ms for the 500 lookups.
void BM_500CacheLookups(benchmark::State& state) {
    Manager m;
    std::mt19937 random(7);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 500; ++i)
            benchmark::DoNotOptimize(m.manager->getCachedFISData(1 + static_cast<int>(random() % kStations)));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        state.counters["frame_share"] = took.count() / 0.036;
    }
}
BENCHMARK(BM_500CacheLookups)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
