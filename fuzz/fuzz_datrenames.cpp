// The rename list of chart files ("data/datRenames"): any text must run without a fault, rename
// only absolute ".000" paths without ".." to the same path less that extension, and keep exactly
// the lines whose rename failed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "online/PackageFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string failed;
    packages::RenameOps ops;
    // Every other existing file fails to rename (by its length).
    ops.exists = [](const std::string& p) { return p.size() % 3 != 0; };
    ops.rename = [&failed](const std::string& from, const std::string& to) {
        if (from.size() < 5 || from[0] != '/' || from.find("/../") != std::string::npos ||
            from.compare(from.size() - 4, 4, ".000") != 0 || to + ".000" != from)
            std::abort();
        if (from.size() % 2 == 0) return true;
        failed += from + "\n";
        return false;
    };
    ops.log = [](const std::string&) {};
    if (packages::runDatRenames(text, ops) != failed) std::abort();
    return 0;
}
