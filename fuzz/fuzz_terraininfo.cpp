// The terrain info file reader on arbitrary bytes: no crash, and what it reads writes back to
// bytes it reads the same way.
#include <cstddef>
#include <cstdint>
#include <list>
#include <sstream>
#include <string>

#include "map3d/TerrainInfoFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::list<int> ids;
    std::string text, tail;
    if (!parseTIText(bytes, ids, text, tail)) return 0;
    // An empty text value or a tail with line ends does not survive a round trip.
    if (text.empty() || tail.find('\n') != std::string::npos) return 0;
    std::ostringstream again;
    again << "0\n" << text << '\n';
    for (int id : ids) again << id << '\n';
    again << tail;
    std::list<int> ids2;
    std::string text2, tail2;
    if (!parseTIText(again.str(), ids2, text2, tail2) || ids2 != ids || text2 != text || tail2 != tail)
        __builtin_trap();
    return 0;
}
