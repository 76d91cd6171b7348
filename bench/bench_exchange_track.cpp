// Exporting the track of a three-hour recording as GPX, KML and IGC, as `exchange track` does it
// (reading the current fixes, writing the file atomically and to disk), against a plain read of
// the same file in 1 MiB blocks, the peer: the export should stay well under a second.
//
// The recording is written at start to a temporary folder by the program's recorder, from the
// demo flight's sensor (tools/gen/demo/DemoFlight.h) flown for three hours: an attitude record
// every 100 ms, eight air-data, rate and engine records every 200 ms, the GNSS fix with three
// more every second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "TempDir.h"
#include "bench/support/BlockRead.h"
#include "common/FileReplace.h"
#include "exchange/TrackExport.h"
#include "exchange/TrackFormats.h"
#include "exchange/TrackReader.h"
#include "tools/gen/demo/DemoFlight.h"

namespace {

constexpr uint32_t kRecordingMs = 3u * 3600u * 1000u;

struct Recording {
    TempDir dir;
    std::string path;
    uint64_t size = 0;
    bool written = false;

    Recording() {
        using namespace demoflight;
        path = dir / "three-hours.dat";
        ManualClock clock(10u * 1000u * 1000u);
        ScopedClock scoped(clock);
        DemoFlightSensor sensor;
        FlightModel model;
        SensorForwarderBase::TypeMapping mapping;
        for (ISensorData::Type t : DemoFlightSensor::kTypes) mapping[t] = &sensor;
        {
            LogFileForwarder recorder(path, mapping);
            for (uint32_t elapsed = 0; elapsed < kRecordingMs; elapsed += kAttitudePeriodMs) {
                clock.advanceMilliSecs(kAttitudePeriodMs);
                if (elapsed > 0) model.advance(kAttitudePeriodMs / 1000.0);
                sensor.set(model.state(), static_cast<uint32_t>(getMilliSecs()), elapsed);
                recorder.forward(&sensor);
            }
            written = recorder.isRecording();
        }
        std::string bytes;
        if (files::readWholeFile(path, bytes)) size = bytes.size();
    }
};

Recording& recording() {
    static Recording r;
    return r;
}

void BM_ExportTrack(benchmark::State& state, TrackFormat format) {
    Recording& r = recording();
    if (!r.written) {
        state.SkipWithError("the recording could not be written");
        return;
    }
    const std::string out = r.dir / (std::string("track") + exchange::trackExtension(format));
    size_t points = 0;
    for (auto _ : state) {
        exchange::Track track;
        std::string error;
        if (!exchange::readRecordingTrack(r.path, track, error) ||
            !exchange::writeTrackFile(out, exchange::trackText(track, format, "three hours", {}), error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        points = track.pointCount();
    }
    state.counters["points"] = static_cast<double>(points);
    state.counters["recording_MB"] = static_cast<double>(r.size) / (1 << 20);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(r.size));
}
BENCHMARK_CAPTURE(BM_ExportTrack, gpx, TrackFormat::Gpx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ExportTrack, kml, TrackFormat::Kml)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ExportTrack, igc, TrackFormat::Igc)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading the current fixes alone, without a file written.
void BM_ReadTrack(benchmark::State& state) {
    Recording& r = recording();
    for (auto _ : state) {
        exchange::Track track;
        std::string error;
        benchmark::DoNotOptimize(exchange::readRecordingTrack(r.path, track, error));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(r.size));
}
BENCHMARK(BM_ReadTrack)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same file read from start to end in 1 MiB blocks.
void BM_PlainRead(benchmark::State& state) {
    benchpeer::readInBlocks(state, recording().path, recording().size);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
