/*
 * Limits how often the same problem is reported, with one state per key in a map shared by all
 * callers. The length check and the stdout version both end in the overload that takes a writer.
 * That one decides under the mutex and writes after releasing it, so a slow writer holds up no
 * other thread's report.
 */
#include "fusion/RecordBytes.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "common/timing.h"

namespace {
struct ReportState {
    double lastReport = 0.0;
    unsigned suppressed = 0;
};

std::mutex reportMutex;
// Built on first use, so it exists even for a report made during static initialisation.
std::map<std::string, ReportState>& reportStates() {
    static std::map<std::string, ReportState> states;
    return states;
}
}  // namespace

void reportRecordProblem(const std::string& key, const std::string& message) {
    reportRecordProblem(key, message, [](const std::string& line) {
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
    });
}

void reportRecordProblem(const std::string& key, const std::string& message, void (*write)(const std::string& line)) {
    const double now = getSecs();
    std::string line;
    {
        std::lock_guard<std::mutex> lock(reportMutex);
        auto inserted = reportStates().emplace(key, ReportState());
        ReportState& state = inserted.first->second;
        // A key's first report passes whatever the clock says. Reports at 100, 103, 107 and 111 s
        // write the first and the last, the latter with "(2 more since the last report)".
        if (!inserted.second && now - state.lastReport < kRecordWarningInterval) {
            ++state.suppressed;
            return;
        }
        line = message;
        if (state.suppressed > 0) {
            // The line break moves behind the count, keeping both on one line.
            if (!line.empty() && line.back() == '\n') line.pop_back();
            line += " (" + std::to_string(state.suppressed) + " more since the last report)\n";
        }
        state.lastReport = now;
        state.suppressed = 0;
    }
    if (write) write(line);
}

bool recordFormFits(const char* recordName, const void* data, int length, int needed) {
    if (data && length >= needed) return true;
    reportRecordProblem(recordName, std::string(recordName) + ": serialized form of " +
                                        std::to_string(data ? length : 0) + " bytes is shorter than " +
                                        std::to_string(needed) + ", ignored\n");
    return false;
}

void resetRecordProblemReports() {
    std::lock_guard<std::mutex> lock(reportMutex);
    reportStates().clear();
}
