/*
 * Turns repeated readings of a text file into a one-time signal. poll limits how often read runs,
 * read takes both figures out of the text through meminfoValue, and poll compares the result with
 * the remembered low state, so only the change to low is reported.
 */
#include "common/MemoryWatcher.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/FileReplace.h"
#include "common/timing.h"

namespace {

// The kB value of a "Name:   123 kB" line of meminfo; false when the line is absent or not in that
// form.
bool meminfoValue(const std::string& text, const char* name, uint64_t& kib) {
    const std::string key = std::string(name) + ":";
    std::size_t at = 0;
    while ((at = text.find(key, at)) != std::string::npos) {
        // A match counts only at the start of a line; inside a longer name the search goes on
        // behind it.
        if (at == 0 || text[at - 1] == '\n') break;
        at += key.size();
    }
    if (at == std::string::npos) return false;
    const char* start = text.c_str() + at + key.size();
    while (*start == ' ' || *start == '\t') ++start;
    // strtoull would accept a minus sign and wrap the value to a huge one, so a digit is required
    // first.
    if (*start < '0' || *start > '9') return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it, so an old ERANGE would reject a good
    // value.
    errno = 0;
    const unsigned long long value = std::strtoull(start, &end, 10);
    if (errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (std::strncmp(end, "kB", 2) != 0) return false;
    kib = value;
    return true;
}

}  // namespace

MemoryWatcher::MemoryWatcher(std::string procRoot) {
    if (procRoot.empty()) return;
    if (procRoot.back() != '/') procRoot += '/';
    meminfoPath = procRoot + "meminfo";
}

bool MemoryWatcher::read() {
    std::string text;
    if (meminfoPath.empty() || !files::readWholeFile(meminfoPath, text)) return false;
    // Locals keep the last good pair intact when either figure is missing or implausible.
    uint64_t availableNow = 0;
    uint64_t totalNow = 0;
    if (!meminfoValue(text, "MemTotal", totalNow) || !meminfoValue(text, "MemAvailable", availableNow)) return false;
    if (totalNow == 0 || availableNow > totalNow) return false;
    available = availableNow;
    total = totalNow;
    return true;
}

bool MemoryWatcher::poll() {
    const uint64_t now = getMilliSecs();
    // A clock set back (a test's own) counts as a period passed.
    if (everPolled && now >= lastPollMs && now - lastPollMs < pollPeriodMs) return false;
    everPolled = true;
    // Stamped before reading, so a failed reading also waits a full period.
    lastPollMs = now;
    if (!read()) return false;
    const bool low = static_cast<double>(available) < lowShare * static_cast<double>(total);
    // With a total of 1000, readings of 120, 90, 80, 100 and 95 answer false, true, false, false
    // and true.
    const bool fell = low && !below;
    below = low;
    return fell;
}

MemoryWatcher& systemMemoryWatcher() {
    static MemoryWatcher watcher;
    return watcher;
}
