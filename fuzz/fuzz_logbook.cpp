// Imported and synced logbooks are outside input: any bytes must be survived, and a logbook read
// from any text must come back unchanged through our own export and import.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "aircraft/LogbookManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool merge = (data[0] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    LogbookManager logbook(nullptr);
    if (merge) logbook.importCSV("\"Date\",\"x\",\"x\",\"x\",\"Departure Time\"\r\n\"2024-01-01\",\"a\",\"\",\"\",\"10:00:00\"\r\n", false);
    logbook.importCSV(text, merge);
    LogbookManager again(nullptr);
    again.importCSV(logbook.exportCSV(), false);
    if (again.getEntries() != logbook.getEntries()) std::abort();
    return 0;
}
