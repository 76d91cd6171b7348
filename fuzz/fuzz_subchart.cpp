// A sub-chart's ElementOffsets.dat and Elements.dat come with installed chart data. The input is
// a 2-byte length n, n bytes of offset table, the rest the element store. Every element the
// sub-chart claims to hold must load or be refused without reading outside the files, and a
// refused table leaves no elements.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "FuzzChart.h"
#include "FuzzScratch.h"
#include "chart/IChartElement.h"
#include "chart/SubChart.h"
#include "common/IniFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

namespace {
const std::string& folder() {
    static const std::string path = [] {
        std::string p = "/tmp/vantora-fuzz-subchart-" + std::to_string(getpid());
        std::system(("mkdir -p " + p + "/s").c_str());
        return fuzzscratch::removedAtExit(p);
    }();
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t n = std::min<size_t>(size - 2, static_cast<size_t>(data[0] | (data[1] << 8)));
    {
        std::ofstream(folder() + "/s/ElementOffsets.dat", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(n));
        std::ofstream(folder() + "/s/Elements.dat", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data + 2 + n), static_cast<std::streamsize>(size - 2 - n));
    }
    static FuzzChart chart;
    IniFile sci;
    sci.set("", "Location", "s");
    sci.set("", "AreaName", "fuzz");
    SubChart subChart(nullptr, &chart, &sci, 3, folder());
    if (subChart.isFormatUpdateRequired() && subChart.getElementCount() != 0) std::abort();
    if (n >= 8 && static_cast<uint64_t>(subChart.getElementCount()) * 4 > n - 8) std::abort();
    for (unsigned i = 0; i < subChart.getElementCount() && i < 4096; ++i) {
        IChartElement* e = subChart.loadChartElement(static_cast<int>(i));
        if (e != nullptr) {
            char bytes[3];
            e->writeStaticData(bytes);
            if ((bytes[0] & 0x3F) != e->getType()) std::abort();
            delete e;
        }
    }
    if (subChart.loadChartElement(-1) != nullptr) std::abort();
    return 0;
}
