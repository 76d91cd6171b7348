// Names.dat from any bytes: merged through the loader's window and through a tiny one, and read
// whole. No crash, no read past the window or the file, nesting bounded; a file the whole read
// accepts merges completely in both windows and gives the same trie.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "AreaFuzzKit.h"
#include "chart/area/Trie.h"

namespace {
std::string bytesOf(Trie& t) {
    std::ostringstream out;
    t.save(out);
    return out.str();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (setAreaLogSink(areafuzz::quietLog), true);
    (void)quiet;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = areafuzz::writeInput("Names.dat", bytes);

    Trie* whole = LoadTrie(path);

    Trie windowed;
    windowed.mergeLoad(path, nullptr);

    PartialFile file(path, 13, 3);
    Trie tiny;
    const bool tinyComplete = tiny.mergeLoad(file, nullptr);

    if (whole) {
        // A file in the writer's own form (children sorted, no byte twice) merges completely in
        // any window and gives back exactly its bytes.
        const std::string canonical = bytesOf(*whole);
        if (bytes.compare(0, canonical.size(), canonical) == 0) {
            if (!tinyComplete) __builtin_trap();
            if (bytesOf(windowed) != canonical || bytesOf(tiny) != canonical) __builtin_trap();
        }
        delete whole;
    }
    return 0;
}
