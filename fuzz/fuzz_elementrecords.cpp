// Element records come with installed chart data. The first byte picks the reader (mark or
// waypoint), the rest is the record. A record must be read without going past it; one that is
// taken must write itself back to the same bytes and read back to the same element.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "chart/MarkElement.h"
#include "chart/WaypointElement.h"

namespace {
std::string written(IChartElement& e) {
    static const std::string path = "/tmp/vantora-fuzz-records-" + std::to_string(getpid());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        e.write(out);
    }
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // An exact copy, so the address sanitizer sees a read one byte past the record.
    const std::vector<char> record(data + 1, data + size);
    auto make = [&]() -> std::unique_ptr<IChartElement> {
        if (data[0] & 1) return std::make_unique<MarkElement>();
        return std::make_unique<WaypointElement>();
    };
    std::unique_ptr<IChartElement> e = make();
    unsigned offset = 0;
    const unsigned n = static_cast<unsigned>(record.size());
    const bool ok = e->readRecord(record.data(), offset, n);
    if (offset > n) std::abort();
    if (!ok) return 0;
    const std::string bytes = written(*e).substr(4);
    const std::string taken(record.data(), offset);
    // Written back byte for byte, and read back to the same element.
    std::unique_ptr<IChartElement> again = make();
    unsigned offset2 = 0;
    if (!again->readRecord(bytes.data(), offset2, static_cast<unsigned>(bytes.size())) || offset2 != bytes.size())
        std::abort();
    if (written(*again) != written(*e)) std::abort();
    if (bytes != taken) std::abort();
    return 0;
}
