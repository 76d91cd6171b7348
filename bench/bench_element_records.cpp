// Reading chart element records: 10^6 records of a realistic mix, each built by its factory, read
// by the element's checked reader and asked for its three static bytes, as the chart database does
// for every element of a sub-chart at its first load (static data) and on every cache miss.
// Peer: memcpy of the same bytes, the least any reader does with them.
//
// The mix, packed here from the record layouts (not by the element writers): 55 % obstacles,
// 30 % waypoints, 14.5 % airports with 1 to 4 runways (a few approaches, frequency groups, an
// IATA code in the remarks), 0.5 % airspaces of 50 to 2,000 vertices (log-uniform, as outlines
// of control zones to those of large areas spread).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "chart/ChartElementFactories.h"
#include "chart/IChartElement.h"

namespace {

// Record starts are kept as 32-bit offsets, so a larger count must still keep all payloads
// together below 4 GiB.
constexpr int kRecordCount = 1000000;

// Appends fields back to back in native byte order with no padding. Callers name the template type
// explicitly because it fixes the field's width: put<uint8_t> of a bool takes one byte,
// put<int32_t> of the same value four.
class Packer {
public:
    template <typename T>
    void put(T v) {
        const size_t at = bytes.size();
        bytes.resize(at + sizeof(T));
        // A field can land on an unaligned offset, which memcpy handles and a store through a cast
        // pointer would not.
        std::memcpy(bytes.data() + at, &v, sizeof(T));
    }
    // A 32-bit length, then the characters without a terminator; an empty string is four zero
    // bytes.
    void str(const std::string& s) {
        put<uint32_t>(static_cast<uint32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    std::vector<char> bytes;
};

// Record i has type types[i] and occupies bytes from starts[i] up to, but not including, starts[i
// + 1].
struct Records {
    std::vector<char> bytes;       // the payloads one after the other
    std::vector<uint32_t> starts;  // where each payload begins; one more entry for the end
    std::vector<int> types;
    // Indexed directly by element type, so each type used in the mix must be below 10.
    size_t countOf[10] = {};
};

// The fixed fields and the string's length take 31 bytes; the one record in four or so that is
// named adds 12 characters and takes 43.
void obstacle(Packer& p, std::mt19937& r) {
    std::uniform_real_distribution<double> lat(45, 55), lon(5, 15);
    std::uniform_int_distribution<int> agl(60, 900);
    const int height = agl(r);
    p.put<double>(lat(r));
    p.put<double>(lon(r));
    p.put<uint8_t>(r() % 10 == 0);  // a group
    p.put<int32_t>(height);
    p.put<int32_t>(height + 300 + static_cast<int>(r() % 2000));
    p.put<uint8_t>(r() % 2);
    p.put<uint8_t>(1);
    p.str(r() % 4 == 0 ? "WIND TURBINE" : "");
}

// Names run from W0 to W99999, so a record has 31 to 35 bytes and its trailing flags sit at
// varying offsets.
void waypoint(Packer& p, std::mt19937& r) {
    std::uniform_real_distribution<double> lat(45, 55), lon(5, 15);
    p.put<double>(lat(r));
    p.put<double>(lon(r));
    p.str("W" + std::to_string(r() % 100000));
    p.str("");
    for (int i = 0; i < 5; ++i) p.put<uint8_t>(r() % 2);
}

// Each variable list is preceded by its count, and runways hold approach lists of their own, so
// the offset of a later field depends on all the lists before it.
void airport(Packer& p, std::mt19937& r) {
    std::uniform_real_distribution<double> lat(45, 55), lon(5, 15);
    const double aLat = lat(r), aLon = lon(r);
    p.put<double>(aLat);
    p.put<double>(aLon);
    p.str("Grass strip closed in winter\x02i=XYZ");
    const int runways = 1 + static_cast<int>(r() % 4);
    p.put<uint32_t>(static_cast<uint32_t>(runways));
    for (int k = 0; k < runways; ++k) {
        const int direction = static_cast<int>(r() % 36) * 10;
        // A braced list is evaluated left to right, so the random draws happen in field order and
        // the record stays reproducible.
        for (int32_t v : {static_cast<int32_t>(r() % 5), 2000 + static_cast<int32_t>(r() % 8000),
                          60 + static_cast<int32_t>(r() % 100), direction, 1, 1})
            p.put<int32_t>(v);
        p.put<uint8_t>(1);
        // One draw sets all six flags of the runway. The values next to them are written even when
        // the flag is 0, so the layout does not change.
        const bool thresholds = r() % 2 == 0;
        // Longitude comes first for runway ends, whereas the airport's own position above starts
        // with latitude.
        p.put<double>(aLon - 0.005);
        p.put<double>(aLat);
        p.put<uint8_t>(thresholds);
        p.put<double>(aLon + 0.005);
        p.put<double>(aLat);
        p.put<uint8_t>(thresholds);
        p.put<int32_t>(400);
        p.put<uint8_t>(thresholds);
        p.put<int32_t>(410);
        p.put<uint8_t>(thresholds);
        p.put<float>(3.0f);
        p.put<uint8_t>(thresholds);
        p.put<float>(3.0f);
        p.put<uint8_t>(thresholds);
        // Direction 0 is named 36; 90 gives "9", without a leading zero.
        p.str(std::to_string(direction / 10 == 0 ? 36 : direction / 10));
        p.str("");
        for (int end = 0; end < 2; ++end) {
            // The first end gets 0 to 2 approaches; the second writes just a zero count.
            const uint32_t approaches = end == 0 ? static_cast<uint32_t>(r() % 3) : 0;
            p.put<uint32_t>(approaches);
            for (uint32_t a = 0; a < approaches; ++a) {
                p.str("ILS");
                p.put<int32_t>(108 + static_cast<int32_t>(r() % 4));
                p.put<int32_t>(static_cast<int32_t>(r() % 40) * 25);
            }
        }
        p.put<uint8_t>(3);
    }
    p.put<int32_t>(static_cast<int32_t>(r() % 3000));
    p.str("ED" + std::to_string(r() % 100));
    p.str("Airfield " + std::to_string(r() % 10000));
    p.str("AVGAS 100LL");
    const uint32_t groups = static_cast<uint32_t>(r() % 3);
    p.put<uint32_t>(groups);
    for (uint32_t g = 0; g < groups; ++g) {
        p.str(g == 0 ? "TWR" : "INFO");
        p.put<uint32_t>(2);
        for (int f = 0; f < 2; ++f) {
            p.put<int32_t>(118 + static_cast<int32_t>(r() % 18));
            p.put<int32_t>(static_cast<int32_t>(r() % 200) * 5);
        }
    }
    for (int i = 0; i < 6; ++i) p.put<uint8_t>(0);
    p.put<int32_t>(1000);
    p.put<uint8_t>(3);
}

// Drawing the logarithm uniformly puts the median near 316 vertices, the square root of 50 * 2000,
// and the mean near 530. At 16 bytes a vertex, these few records carry a large share of all bytes.
void airspace(Packer& p, std::mt19937& r) {
    std::uniform_real_distribution<double> lat(45, 55), lon(5, 15), logCount(std::log(50.0), std::log(2000.0));
    const auto n = static_cast<uint32_t>(std::lround(std::exp(logCount(r))));
    p.put<uint8_t>(0);
    p.put<uint8_t>(1);
    p.put<uint8_t>(0);
    p.put<int32_t>(4500);
    p.put<int32_t>(0);
    p.str(r() % 2 == 0 ? "D" : "CTR");
    p.str("Airspace " + std::to_string(r() % 1000));
    p.str("");
    p.put<uint32_t>(n);
    const double cLat = lat(r), cLon = lon(r), radius = 0.05 + 0.3 * (r() % 100) / 100.0;
    for (uint32_t i = 0; i < n; ++i) {
        // i stops before n, so the last vertex does not repeat the first: 50 vertices are 7.2
        // degrees apart and end at 352.8.
        const double a = 2 * M_PI * i / n;
        // Dividing by the cosine of the latitude keeps the outline round on the ground; at 50
        // degrees north the longitude offsets grow by about 1.56. Longitude is stored before
        // latitude.
        p.put<double>(cLon + radius * std::cos(a) / std::cos(cLat * M_PI / 180));
        p.put<double>(cLat + radius * std::sin(a));
    }
}

// Built on the first call and then shared, so both benchmarks work on the same bytes. Both call it
// before their timed loops, which keeps the packing out of the results.
const Records& records() {
    static const Records made = [] {
        Records out;
        std::mt19937 random(2026);
        Packer p;
        out.starts.reserve(kRecordCount + 1);
        for (int i = 0; i < kRecordCount; ++i) {
            out.starts.push_back(static_cast<uint32_t>(p.bytes.size()));
            // Values 0 to 999 are split at cumulative limits: 849 is still a waypoint, 850 the
            // first airport, and 995 to 999 are airspaces.
            const unsigned pick = random() % 1000;
            int type;
            if (pick < 550) {
                type = IChartElement::OBSTRUCTION;
                obstacle(p, random);
            } else if (pick < 850) {
                type = IChartElement::WAYPOINT;
                waypoint(p, random);
            } else if (pick < 995) {
                type = IChartElement::AIRPORT;
                airport(p, random);
            } else {
                type = IChartElement::AIRSPACE;
                airspace(p, random);
            }
            out.types.push_back(type);
            ++out.countOf[type];
        }
        // This closing entry gives the last record its size by the same subtraction as the others.
        out.starts.push_back(static_cast<uint32_t>(p.bytes.size()));
        out.bytes = std::move(p.bytes);
        return out;
    }();
    return made;
}

// Slots of types outside the mix stay null, and the benchmark calls through the slot unchecked, so
// a type added to records() needs its factory here too.
struct Factories {
    Factories() {
        byType[IChartElement::AIRSPACE] = std::make_unique<AirspaceFactory>(nullptr);
        byType[IChartElement::OBSTRUCTION] = std::make_unique<ObstructionFactory>(nullptr);
        byType[IChartElement::WAYPOINT] = std::make_unique<WaypointFactory>(nullptr);
        byType[IChartElement::AIRPORT] = std::make_unique<AirportFactory>(nullptr);
    }
    std::unique_ptr<IChartElementFactory> byType[10];
};

void BM_ReadRecordsWithStaticBytes(benchmark::State& state) {
    const Records& rec = records();
    Factories factories;
    std::vector<char> buffer(rec.bytes);  // a working copy, as the container reads into its own buffer
    size_t refused = 0;
    unsigned checksum = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports the refusals of one pass rather than a sum
        // that grows with the iterations.
        refused = 0;
        for (size_t i = 0; i < rec.types.size(); ++i) {
            IChartElement* e = factories.byType[rec.types[i]]->Create(nullptr);
            // The pointer passed below already points at the record, so the offset counts from 0
            // and size covers this record alone.
            unsigned offset = 0;
            const unsigned size = rec.starts[i + 1] - rec.starts[i];
            if (e->readRecord(buffer.data() + rec.starts[i], offset, size)) {
                char bytes[3];
                e->writeStaticData(bytes);
                // Summing the three bytes gives their calculation a used result; the unsigned sum
                // may wrap harmlessly.
                checksum += static_cast<unsigned char>(bytes[0] + bytes[1] + bytes[2]);
            } else {
                ++refused;
            }
            // Creating and deleting the element fall inside the timed loop, so allocation is part
            // of the cost per record.
            delete e;
        }
        benchmark::DoNotOptimize(checksum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rec.bytes.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rec.types.size()));
    state.counters["MB"] = static_cast<double>(rec.bytes.size()) / 1e6;
    state.counters["refused"] = static_cast<double>(refused);
    state.counters["obstacles"] = static_cast<double>(rec.countOf[IChartElement::OBSTRUCTION]);
    state.counters["waypoints"] = static_cast<double>(rec.countOf[IChartElement::WAYPOINT]);
    state.counters["airports"] = static_cast<double>(rec.countOf[IChartElement::AIRPORT]);
    state.counters["airspaces"] = static_cast<double>(rec.countOf[IChartElement::AIRSPACE]);
}
BENCHMARK(BM_ReadRecordsWithStaticBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MemcpyPeer(benchmark::State& state) {
    const Records& rec = records();
    // Constructing the vector zero-fills it, so its memory is already touched before timing
    // starts.
    std::vector<char> target(rec.bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), rec.bytes.data(), rec.bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rec.bytes.size()));
    // Counts the same records as the reader's benchmark, so items per second as well as bytes per
    // second compare directly.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rec.types.size()));
    state.counters["MB"] = static_cast<double>(rec.bytes.size()) / 1e6;
}
BENCHMARK(BM_MemcpyPeer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
