// Synced aircraft profiles are outside input: replacing or merging from any text must be
// survived, with damaged counts taken as the profiles present.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "aircraft/Aircraft.h"
#include "aircraft/AircraftManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool merge = (data[0] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    AircraftManager manager(nullptr);
    if (merge)
        manager.importData("aircraftCount = 1\n[A0]\nName = Own\nListCount = 1\nL0.Name = Start\nL0 = a|b\n", false);
    manager.importData(text, merge);
    if (manager.getAircraftCount() > Aircraft::maxStoredCount + (merge ? 1 : 0) + 2000) std::abort();
    // What was taken exports and reads back the same.
    const std::string exported = manager.exportData();
    AircraftManager again(nullptr);
    again.importData(exported, false);
    if (again.getAircraftCount() != manager.getAircraftCount()) std::abort();
    return 0;
}
