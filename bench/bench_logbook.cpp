// A logbook of 100,000 flights: loading it from CSV text and saving it atomically, the save on
// the GUI thread after every landing (budget 300 ms). Peer: python3's csv module on the same file
// in the same run, its reader and its QUOTE_ALL writer (reported as the counters python_read_ms
// and python_write_ms of the first benchmark).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "aircraft/LogbookManager.h"

namespace {

constexpr int kRows = 100000;

// Starts from what an empty logbook exports, so the rows appended here must keep that export's
// column order.
std::string makeLogbookText() {
    LogbookManager logbook(nullptr);
    std::string text = logbook.exportCSV();
    char row[512];
    for (int i = 0; i < kRows; ++i) {
        // Eight flights a day, one per hour from 6 o'clock. For i = 803, day is 100 and slot 3,
        // which gives 1990-04-17, 09:23 to 10:23, D-E803 and EDF3. The day of the month stays
        // within 1 to 28, so every date is valid in any month.
        const int day = i / 8, slot = i % 8;
        // The line breaks, commas and doubled quotes inside the fields are deliberate: a parser
        // that splits at line ends or commas would miscount rows or columns.
        std::snprintf(row, sizeof row,
                      "\"%04d-%02d-%02d\",\"C172 Skyhawk\",\"D-E%03d\",\"EDF%d\nFrankfurt, Hessen\",\"%02d:%02d:00\","
                      "\"EDDS\nStuttgart\",\"%02d:%02d:00\",\"01:00:00\",\"1.0\",\"1\",\"cross-wind, \"\"gusty\"\"\"\r\n",
                      1990 + day / 365, 1 + day / 31 % 12, 1 + day % 28, i % 1000, i % 10, 6 + slot, i % 60,
                      7 + slot, i % 60);
        text += row;
    }
    return text;
}

// Built on the first call and kept, since the library may call a benchmark function several times.
// Callers fetch it before their timed loop.
const std::string& logbookText() {
    static const std::string text = makeLogbookText();
    return text;
}

std::string tempPath(const char* name) { return std::string("/tmp/vantora-bench-logbook-") + name; }

void BM_LogbookLoad(benchmark::State& state) {
    const std::string& text = logbookText();
    const std::string file = tempPath("peer.csv");
    FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    // Closing flushes the text, so the Python process finds the complete file.
    std::fclose(f);
    size_t entries = 0;
    for (auto _ : state) {
        // A new logbook each time, so no import meets the entries of the one before.
        LogbookManager logbook(nullptr);
        logbook.importCSV(text, false);
        entries = logbook.getEntries().size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["rows"] = static_cast<double>(entries);
    state.counters["bytes_per_row"] = static_cast<double>(text.size()) / kRows;
    // The peer, once, on the same file.
    const std::string script = tempPath("peer.py");
    f = std::fopen(script.c_str(), "w");
    // newline='' keeps the line breaks inside quoted fields unchanged. The write time includes
    // closing the file, as the with block ends before the clock is read.
    std::fputs("import csv, sys, time\n"
               "t = time.perf_counter()\n"
               "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))\n"
               "r = time.perf_counter() - t\n"
               "t = time.perf_counter()\n"
               "with open(sys.argv[1] + '.out', 'w', newline='', encoding='utf-8') as o:\n"
               "    csv.writer(o, quoting=csv.QUOTE_ALL, lineterminator='\\r\\n').writerows(rows)\n"
               "w = time.perf_counter() - t\n"
               "print(r * 1000, w * 1000)\n",
               f);
    std::fclose(f);
    FILE* pipe = popen(("python3 " + script + " " + file).c_str(), "r");
    double readMs = -1, writeMs = -1;
    if (pipe != nullptr) {
        // Without two numbers, for instance when python3 cannot run, both counters show -1 instead
        // of a half result.
        if (std::fscanf(pipe, "%lf %lf", &readMs, &writeMs) != 2) readMs = writeMs = -1;
        pclose(pipe);
    }
    state.counters["python_read_ms"] = readMs;
    state.counters["python_write_ms"] = writeMs;
    std::remove(script.c_str());
    std::remove((file + ".out").c_str());
    std::remove(file.c_str());
}
BENCHMARK(BM_LogbookLoad)->Unit(benchmark::kMillisecond);

void BM_LogbookAtomicSave(benchmark::State& state) {
    LogbookManager logbook(nullptr);
    logbook.importCSV(logbookText(), false);
    const std::string file = tempPath("save.csv");
    // Every pass writes the same path, and the import stays outside the timing.
    for (auto _ : state) benchmark::DoNotOptimize(logbook.exportCSVToFile(file));
    std::remove(file.c_str());
}
BENCHMARK(BM_LogbookAtomicSave)->Unit(benchmark::kMillisecond);

// The export to memory alone, to set beside the save to a file.
void BM_LogbookExportText(benchmark::State& state) {
    LogbookManager logbook(nullptr);
    logbook.importCSV(logbookText(), false);
    for (auto _ : state) benchmark::DoNotOptimize(logbook.exportCSV());
}
BENCHMARK(BM_LogbookExportText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
