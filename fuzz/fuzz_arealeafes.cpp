// AreaLeafes.dat and AreaLeafesAcc.dat from any bytes: the first is merged as a sub-chart's leaf
// lists, the second read back as its static data (led by version 2, so the reader, not the
// calculation, is what runs). No crash, no read past the file, no allocation beyond it, every
// id within its sub-chart's range, and static bytes only in whole triples.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AreaFuzzKit.h"
#include "chart/area/AreaStaticData.h"

namespace {
class NoElements : public IStaticDataSource {
public:
    bool getStaticData(int, unsigned char*) override { return false; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    IArea** areas = areafuzz::tree().areas();

    const std::string leafes = areafuzz::writeInput("AreaLeafes.dat", bytes);
    const std::size_t added = mergeAreaLeafes(leafes, 5, areas);
    if (added * 4 > size) __builtin_trap();

    const std::string acc = areafuzz::writeInput("AreaLeafesAcc.dat", std::string("\x02\x00\x00\x00", 4) + bytes);
    areafuzz::writeInput("AreaLeafesAcc.dat.dirty", "dirty = 0\n");
    NoElements none;
    mergeAreaStaticData(acc, "fuzz", areas, none, false);

    std::size_t seen = 0;
    for (AreaLeaf* leaf : areafuzz::leavesNamedIn(bytes)) {
        if (leaf->staticData.size() % 3 != 0) __builtin_trap();
        for (int32_t id : leaf->elementIds)
            if ((id >> 23) != 5) __builtin_trap();
        seen += leaf->elementIds.size();
        leaf->elementIds.clear();
        leaf->staticData.clear();
    }
    // Every id the merge added sits in a leaf named in the input.
    if (seen < added) __builtin_trap();
    return 0;
}
