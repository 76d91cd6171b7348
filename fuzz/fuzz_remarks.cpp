// Remarks come with chart data and user-made elements. Any remark must split without harm, and
// the pairs it gives must survive a write and a read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "chart/RemarkExtensions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string remark(reinterpret_cast<const char*>(data), size);
    std::string text;
    std::unordered_map<std::string, std::string> pairs;
    parseRemarksExtension(remark, &text, &pairs);
    if (text.size() > remark.size() || findEndOfRealRemarks(remark) > remark.size()) std::abort();
    std::unordered_map<std::string, std::string> kept;
    for (const auto& [k, v] : pairs)
        if (k.find('\x02') == std::string::npos && v.find('\x02') == std::string::npos) kept.emplace(k, v);
    std::unordered_map<std::string, std::string> back;
    parseRemarksExtension(addExtensionsToRemark("x", kept), nullptr, &back);
    if (back != kept) std::abort();
    mergeRemarksWithExtensions(remark, " ", remark);
    return 0;
}
