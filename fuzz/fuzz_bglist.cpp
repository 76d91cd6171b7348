// Background list files from any bytes: read without a crash; what was read, written back,
// reads back the same; a merge onto the input lists the union once each, ascending; the input
// taken as an image name is recognised only in the image names' form.
#include <cstddef>
#include <cstdint>
#include <list>
#include <set>
#include <string>

#include "AreaFuzzKit.h"
#include "chart/area/BackgroundList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = areafuzz::writeInput("in.bg", bytes);

    std::string vendor, second, trailer;
    IArea::BgType type;
    bool common;
    const std::list<int> indices = parseBgFile(path, &vendor, &second, &type, &common, &trailer);

    // Written back and read again: the same vendor, kind (5 is written as "ifrh"), flag and indices.
    if (!vendor.empty()) {
        const std::string copy = areafuzz::scratchFolder() + "/copy.bg";
        if (!writeBgFile(copy, vendor, type, common, indices)) __builtin_trap();
        std::string v2, s2, t2;
        IArea::BgType type2;
        bool common2;
        const std::list<int> again = parseBgFile(copy, &v2, &s2, &type2, &common2, &t2);
        const IArea::BgType written = type == IArea::VFR || type == IArea::IFR ? type : IArea::IFRH;
        if (again != indices || v2 != vendor || s2 != "Placeholder" || t2 != "Placeholder" || type2 != written ||
            common2 != common)
            __builtin_trap();
    }

    // A merge onto the input: the union, ascending, once each.
    const std::list<int> extra = {7, 3, 7};
    if (!mergeBgFile(path, "M", IArea::VFR, false, extra)) __builtin_trap();
    std::set<int> all(indices.begin(), indices.end());
    all.insert(extra.begin(), extra.end());
    if (parseBgFile(path, nullptr, nullptr, nullptr, nullptr, nullptr) != std::list<int>(all.begin(), all.end()))
        __builtin_trap();

    IArea::BgType kind;
    int index;
    if (parseBgFileName(bytes, kind, index)) {
        if (bytes.size() <= 8 || bytes.find(".png") == std::string::npos) __builtin_trap();
    }
    return 0;
}
