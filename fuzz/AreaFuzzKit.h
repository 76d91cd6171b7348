#pragma once
// Shared by the area file fuzz targets: one tree for the whole run, a scratch folder, and the
// input written to a file there (the readers take paths, as the chart loader hands them).
#include <cstdlib>
#include <fstream>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/area/AreaLog.h"
#include "chart/area/AreaTree.h"
#include "FuzzScratch.h"

namespace areafuzz {

inline const std::string& scratchFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/vantora-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        return made ? fuzzscratch::removedAtExit(made) : std::string("/tmp");
    }();
    return folder;
}

inline std::string writeInput(const std::string& name, const std::string& bytes) {
    const std::string path = scratchFolder() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

inline void quietLog(const std::string&) {}

inline AreaTree& tree() {
    static AreaTree* made = [] {
        setAreaLogSink(quietLog);
        return new AreaTree();
    }();
    return *made;
}

// The leaves an input can have filled: a reader takes a leaf index from four bytes of the file,
// so every index it used is one of the input's little-endian 32-bit windows. A scan of these
// instead of the whole tree keeps the runs fast.
inline std::vector<AreaLeaf*> leavesNamedIn(const std::string& bytes) {
    std::vector<AreaLeaf*> out;
    IArea** areas = tree().areas();
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) {
        const uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) |
                           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8) |
                           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 2])) << 16) |
                           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 3])) << 24);
        if (v <= static_cast<uint32_t>(areatree::kLastAreaIndex) && areas[v]->isLeaf())
            out.push_back(static_cast<AreaLeaf*>(areas[v]));
    }
    return out;
}

}  // namespace areafuzz
