/*
 * Fills the leaves' staticData with three bytes per element id, either from a stored file or by
 * asking an IStaticDataSource, and writes that file. mergeAreaStaticData chooses: a usable file
 * goes through readRecords, otherwise storeAreaStaticData runs calcStaticData from the root. Both
 * ways append, so that entry k of a leaf owns bytes 3k to 3k + 2. This needs sub-charts to be
 * merged one after the other, ids first and then their bytes.
 */
#include "chart/area/AreaStaticData.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "chart/area/AreaLog.h"
#include "chart/area/AreaTree.h"
#include "common/IniFile.h"

namespace {

// A file carrying another number is not read but calculated anew, so a change of the record layout
// needs a new number here.
constexpr int32_t kVersion = 2;

void putLE32(std::ostream& out, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    // Shifting out single bytes gives the same file on any host byte order: 2 becomes 02 00 00 00.
    const char b[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF), static_cast<char>((u >> 16) & 0xFF),
                       static_cast<char>((u >> 24) & 0xFF)};
    out.write(b, 4);
}

bool readLE32(std::istream& in, int32_t& v) {
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
    v = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                             (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
    return true;
}

// Reads the records after the version. Stops at the end, at a leaf index out of range, or at a
// record that does not fit (logged); a record that is not read in full adds nothing.
void readRecords(std::istream& in, int64_t left, const std::string& path, IArea** areas) {
    std::vector<char> bytes;
    while (left >= 8) {
        int32_t leafIndex = -1, count = 0;
        if (!readLE32(in, leafIndex) || !readLE32(in, count)) return;
        left -= 8;
        if (leafIndex < 0 || leafIndex > areatree::kLastAreaIndex) return;
        // The product is formed in 64 bits, since a damaged count near 2^31 times 3 would overflow
        // 32. The check must come before the buffer is sized from the count.
        if (count < 1 || static_cast<int64_t>(count) * 3 > left) {
            areaLog("Static area data " + path + ": the record of area " + std::to_string(leafIndex) + " claims " +
                    std::to_string(count) + " entries, which the file does not hold; the rest is skipped");
            return;
        }
        const std::size_t n = static_cast<std::size_t>(count) * 3;
        left -= static_cast<int64_t>(n);
        IArea* area = areas[leafIndex];
        if (!area || !area->isLeaf()) {
            // The writer never names an inner area; its bytes belong to no leaf.
            in.seekg(static_cast<std::streamoff>(n), std::ios::cur);
            continue;
        }
        bytes.resize(n);
        if (!in.read(bytes.data(), static_cast<std::streamsize>(n))) return;
        std::vector<uint8_t>& data = static_cast<AreaLeaf*>(area)->staticData;
        // Goes behind the bytes of sub-charts merged earlier, in the same order as the ids.
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
}

}  // namespace

std::string staticDataProgressText(const std::string& areaName) {
    return "Calculating vector chart accelerating data structures for:\n\n" + areaName +
           "\n\nThis will take a few minutes.\nFor best speed: Do not exit Vantora.";
}

void calcStaticData(int area, IStaticDataSource& source, std::ostream& out, IArea** areas, int& visited) {
    // Counted before the checks below, so an empty slot advances the progress too.
    ++visited;
    source.onAreaVisited(visited);
    if (area < 0 || area > areatree::kLastAreaIndex || !areas[area]) return;
    IArea* a = areas[area];
    if (!a->isLeaf()) {
        for (int child : static_cast<AreaNode*>(a)->children) calcStaticData(child, source, out, areas, visited);
        return;
    }
    AreaLeaf* leaf = static_cast<AreaLeaf*>(a);
    // With 5 ids and 7 bytes, 2 entries are complete: c becomes 3, the bytes are cut to 6, and
    // entries 2 to 4 get theirs.
    const std::size_t withBytes = leaf->staticData.size() / 3;
    // A complete leaf writes no record; readRecords refuses a count below 1.
    if (leaf->elementIds.size() <= withBytes) return;
    const std::size_t c = leaf->elementIds.size() - withBytes;
    // Bytes past the last complete triple would misalign the new ones.
    leaf->staticData.resize(withBytes * 3);
    std::vector<char> record;
    record.reserve(3 * c);
    for (std::size_t k = withBytes; k < leaf->elementIds.size(); ++k) {
        const int id = leaf->elementIds[k];
        // The low 23 bits are the index within the sub-chart; mergeAreaLeafes puts the sub-chart
        // number above them. That number is not compared here, so the ids still lacking bytes must
        // belong to the sub-chart behind `source`.
        const int local = id & 0x7FFFFF;
        unsigned char bytes[3] = {0, 0, 0};
        if (!source.getStaticData(local, bytes)) {
            std::printf("Something is wrong with the SubChart. Could not load element: %i (%i)\n", local, id);
            bytes[0] = bytes[1] = bytes[2] = 255;
        }
        leaf->staticData.insert(leaf->staticData.end(), bytes, bytes + 3);
        record.insert(record.end(), reinterpret_cast<char*>(bytes), reinterpret_cast<char*>(bytes) + 3);
    }
    putLE32(out, area);
    putLE32(out, static_cast<int32_t>(c));
    out.write(record.data(), static_cast<std::streamsize>(record.size()));
}

bool checkStaticDataSanity(IArea** areas, unsigned area) {
    // Nothing to check counts as sane. A negative child index becomes a large unsigned value and
    // ends here as well.
    if (area > static_cast<unsigned>(areatree::kLastAreaIndex) || !areas[area]) return true;
    IArea* a = areas[area];
    if (a->isLeaf()) {
        AreaLeaf* leaf = static_cast<AreaLeaf*>(a);
        return leaf->staticData.size() == 3 * leaf->elementIds.size();
    }
    for (int child : static_cast<AreaNode*>(a)->children)
        if (!checkStaticDataSanity(areas, static_cast<unsigned>(child))) return false;
    return true;
}

bool storeAreaStaticData(const std::string& dataPath, IArea** areas, IStaticDataSource& source) {
    const std::string tempPath = dataPath + ".tmp";
    std::ofstream out(tempPath, std::ios::binary | std::ios::trunc);
    putLE32(out, kVersion);
    int visited = 0;
    // The leaves get their bytes in memory whether or not the file can be written.
    calcStaticData(0, source, out, areas, visited);
    // Flushing brings out errors of buffered writes before the state is tested; close() can fail
    // too, hence the second test after it.
    out.flush();
    const bool written = out.is_open() && out.good();
    out.close();
    if (!written || out.fail() || std::rename(tempPath.c_str(), dataPath.c_str()) != 0) {
        std::remove(tempPath.c_str());
        return false;
    }
    return true;
}

StaticDataOutcome mergeAreaStaticData(const std::string& dataPath, const std::string& areaName, IArea** areas,
                                      IStaticDataSource& source, bool force) {
    const std::string flagPath = dataPath + ".dirty";
    IniFile flag(flagPath);
    // A flag left at "1" outranks the file, which is then not even opened.
    if (flag.get("", "dirty") == "1") {
        std::printf("DIRTY!!! Static Data for %s\n", areaName.c_str());
    } else if (!force) {
        std::ifstream in(dataPath, std::ios::binary);
        if (in.is_open()) {
            in.seekg(0, std::ios::end);
            const int64_t size = static_cast<int64_t>(in.tellg());
            in.seekg(0, std::ios::beg);
            int32_t version = 0;
            if (size >= 4 && readLE32(in, version) && version == kVersion) {
                readRecords(in, size - 4, dataPath, areas);
                return StaticDataOutcome::Read;
            }
        }
    }

    bool saved = true;
    flag.set("", "dirty", "1");
    // A flag that cannot be saved does not stop the calculation, it only lowers the outcome to
    // CalculatedUnsaved.
    if (!flag.save(flagPath)) {
        areaLog("Static area data: the flag file " + flagPath + " could not be written");
        saved = false;
    }
    std::printf("Calculating static chart acceleration data...\n");
    source.onCalculationStart();
    // On failure the function returns before the flag is reset, so a saved "1" makes the next call
    // calculate again.
    if (!storeAreaStaticData(dataPath, areas, source)) {
        areaLog("Static area data " + dataPath + " could not be written; it is calculated again at the next start");
        return StaticDataOutcome::CalculatedUnsaved;
    }
    flag.set("", "dirty", "0");
    if (!flag.save(flagPath)) {
        areaLog("Static area data: the flag file " + flagPath + " could not be written");
        saved = false;
    }
    return saved ? StaticDataOutcome::Calculated : StaticDataOutcome::CalculatedUnsaved;
}
