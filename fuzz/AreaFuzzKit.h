#pragma once
// Shared by the area file fuzz targets: one tree for the whole run, a scratch folder, and the
// input written to a file there (the readers take paths, as the chart loader hands them).
#include <cstdlib>
#include <fstream>
#include <string>

#include "chart/area/AreaLog.h"
#include "chart/area/AreaTree.h"

namespace areafuzz {

inline const std::string& scratchFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/vantora-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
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

// Empties every leaf an input filled, so inputs do not pile up.
inline void clearLeaves() {
    IArea** areas = tree().areas();
    for (int i = 0; i < areatree::kAreaCount; ++i) {
        if (!areas[i]->isLeaf()) continue;
        AreaLeaf* leaf = static_cast<AreaLeaf*>(areas[i]);
        if (!leaf->elementIds.empty() || !leaf->staticData.empty()) {
            leaf->elementIds.clear();
            leaf->staticData.clear();
        }
    }
}

}  // namespace areafuzz
