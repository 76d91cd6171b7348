/*
 * Passes each line to the sink kept in one atomic pointer, or prints it to standard error with a
 * newline added if missing.
 */
#include "chart/area/AreaLog.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<AreaLogSink> currentSink{nullptr};
}

void setAreaLogSink(AreaLogSink sink) {
    currentSink.store(sink);
}

void areaLog(const std::string& line) {
    AreaLogSink sink = currentSink.load();
    if (sink) {
        sink(line);
        return;
    }
    std::fprintf(stderr, "%s%s", line.c_str(), (!line.empty() && line.back() == '\n') ? "" : "\n");
}
