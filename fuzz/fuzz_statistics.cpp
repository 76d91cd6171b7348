// The usage statistics file: any text reads without a fault and without a giant field list, and
// the record written and read again stays the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/IniFile.h"
#include "online/AppTracker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    IniFile ini;
    ini.setFromString(bytes.c_str());
    AppTracker::AppTrackerData record("inst");
    record.readFromIni(&ini);
    if (record.additionalFields.size() > 1024) std::abort();
    (void)record.calcCSVLine();
    IniFile written;
    record.writeToIni(&written);
    IniFile again;
    again.setFromString(written.toString().c_str());
    AppTracker::AppTrackerData back("inst");
    back.readFromIni(&again);
    if (back.calcCSVLine() != record.calcCSVLine()) std::abort();
    return 0;
}
