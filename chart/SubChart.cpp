/*
 * Reads a sub-chart's announcement and offset table once, at construction, and afterwards loads
 * single records from a store that stays open. The offset table is accepted as a whole or not at
 * all: elementCount is set after the checks have passed, and loadChartElement goes by that count.
 * Records carry element numbers local to the sub-chart, which OnIndexCorrect turns into chart-wide
 * ids.
 */
#include "chart/SubChart.h"

#include <cstdio>
#include <cstdlib>

#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "chart/IChartElementFactory.h"
#include "common/RelativePath.h"
#include "common/IniFile.h"
#include "core/Logger.h"

bool SubChart::resolveLocation(const std::string& chartDataFolder, const std::string& value, std::string& resolved) {
    if (!files::isContainedRelativePath(value)) return false;
    std::string base = chartDataFolder;
    if (!base.empty() && base.back() != '/') base += '/';
    resolved = base + value;
    // With the folder "charts", the value "north/" gives "charts/north".
    if (resolved.back() == '/') resolved.pop_back();
    return true;
}

SubChart::SubChart(Context* context, IChart* chart, IniFile* sci, int index, const std::string& chartDataFolder)
    : context(context), chart(chart), index(index) {
    version = static_cast<int>(std::strtol(sci->get("", "ChartVersion").c_str(), nullptr, 10));
    vendorName = sci->get("", "Vendor");
    areaName = sci->get("", "AreaName");
    if (!resolveLocation(chartDataFolder, sci->get("", "Location"), location)) location.clear();
    std::printf("SubChart location: %s\n", location.c_str());

    // Opened before readOffsets runs, which compares the last offset with storeSize. A failed size
    // query gives -1 and is stored as 0.
    store.open(location + "/Elements.dat", std::ios::binary);
    if (store.is_open()) {
        store.seekg(0, std::ios::end);
        const std::streamoff end = store.tellg();
        storeSize = end > 0 ? static_cast<uint64_t>(end) : 0;
        store.seekg(0, std::ios::beg);
        store.clear();
    }
    readOffsets();
}

SubChart::~SubChart() = default;

// Leaves an empty sub-chart behind: with a count of 0, loadChartElement returns null for each
// index. The shrink_to_fit asks for the memory back, which clear alone keeps.
void SubChart::refuse(const std::string& why) {
    logLine("SubChart " + areaName + ": " + why);
    formatUpdateRequired = true;
    elementCount = 0;
    offsets.clear();
    offsets.shrink_to_fit();
}

void SubChart::readOffsets() {
    std::ifstream in(location + "/ElementOffsets.dat", std::ios::binary);
    // A missing table means no elements, but unlike a wrong version it does not ask for a format
    // update.
    if (!in.is_open()) return;
    in.seekg(0, std::ios::end);
    const std::streamoff fileSize = in.tellg();
    in.seekg(0, std::ios::beg);
    int32_t fileVersion = 0;
    if (!in.read(reinterpret_cast<char*>(&fileVersion), 4) || fileVersion != 2) {
        formatUpdateRequired = true;
        return;
    }
    // Version and count take 8 bytes, so once both are read fileSize - 8 cannot be negative. A
    // 20-byte file has room for (20 - 8) / 4 = 3 offsets.
    uint32_t n = 0;
    if (!in.read(reinterpret_cast<char*>(&n), 4)) return refuse("element offset table without a count.");
    // Checked against the bytes the file holds before anything is allocated.
    if (static_cast<uint64_t>(n) * 4 > static_cast<uint64_t>(fileSize - 8))
        return refuse("element count " + std::to_string(n) + " does not fit ElementOffsets.dat.");
    if (n > maxElementCount)
        return refuse("more than " + std::to_string(maxElementCount) + " elements cannot be addressed; bad data.");
    offsets.resize(n);
    if (n > 0 && !in.read(reinterpret_cast<char*>(offsets.data()), static_cast<std::streamsize>(n) * 4))
        return refuse("element offset table cut short.");
    // Written as i + 1 < n because n - 1 would wrap around for an empty table. Equal neighbours
    // pass here; loadChartElement turns such an empty record down.
    for (uint32_t i = 0; i + 1 < n; ++i)
        if (offsets[i + 1] < offsets[i]) {
            logLine("Monotony in offsets broken! Bad data!\n");
            return refuse("decreasing element offsets.");
        }
    // The offsets are known to ascend by now, so checking the last one covers them all.
    if (store.is_open() && n > 0 && offsets[n - 1] > storeSize) return refuse("element offset past the end of Elements.dat.");
    elementCount = n;
}

IChartElement* SubChart::loadChartElement(int local) {
    if (local < 0 || static_cast<uint32_t>(local) >= elementCount) return nullptr;
    const uint64_t start = offsets[static_cast<size_t>(local)];
    // A record ends where the next begins, the last one at the end of the store. Offsets 0, 40 and
    // 100 in a store of 130 bytes give records of 40, 60 and 30 bytes, each starting with a 4-byte
    // type.
    const uint64_t end = static_cast<uint32_t>(local) + 1 < elementCount ? offsets[static_cast<size_t>(local) + 1]
                                                                        : storeSize;
    if (end < start + 4 || end > storeSize) return nullptr;
    // An earlier failed read leaves the stream's fail bit set, and seekg would then fail too.
    store.clear();
    store.seekg(static_cast<std::streamoff>(start));
    if (!store) return nullptr;
    int32_t type = -1;
    if (!store.read(reinterpret_cast<char*>(&type), 4)) return nullptr;
    // The type comes from the data, so its range is checked before the cast and before it indexes
    // elementTypeName.
    if (type < 0 || type > 9) return nullptr;
    IChartElementFactory* factory = chart->getChartElementFactory(static_cast<IChartElement::Type>(type));
    if (factory == nullptr) return nullptr;
    IChartElement* element = factory->Create(this);
    if (element == nullptr) return nullptr;
    const uint64_t payload = end - start - 4;
    recordBuffer.resize(static_cast<size_t>(payload));
    unsigned offset = 0;
    if ((payload > 0 && !store.read(recordBuffer.data(), static_cast<std::streamsize>(payload))) ||
        !element->readRecord(recordBuffer.data(), offset, static_cast<unsigned>(payload))) {
        // Ownership passes to the caller with a successful return, so a half-read element has to
        // be freed here.
        delete element;
        if (!damagedRecordLogged) {
            damagedRecordLogged = true;
            logLine("SubChart " + areaName + ": the record of element " + std::to_string(local) + " (" +
                    elementTypeName[type] + ") is shorter than its contents; such elements are left out.");
        }
        return nullptr;
    }
    return element;
}

void SubChart::OnIndexCorrect(int& id, int local) {
    // Negative numbers pass through unchanged, so a -1 in a record stays -1 and is not mixed with
    // the sub-chart's index.
    id = local >= 0 ? composeElementId(index, local) : local;
}

IChartElement* SubChart::getChartElementWhileLoading(int id) {
    return chart->getChartElement(id);
}
