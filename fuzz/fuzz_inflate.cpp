// Sync payloads from files and the server: inflation must stop at its cap and never fault, and
// a text deflated again must come back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "online/SyncPayload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    bool ok = false;
    const std::string text = decompressString(bytes, &ok);
    if (text.size() > kMaxInflatedPayload) std::abort();
    if (decompressString(compressString(bytes)) != bytes) std::abort();
    (void)text;
    return 0;
}
