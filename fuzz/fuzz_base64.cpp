// Base64 from the server: a text that decodes is the one canonical encoding of its bytes, and
// any bytes encode and decode back to themselves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "online/SyncPayload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string decoded;
    if (decodeBase64(bytes, decoded) && encodeBase64(decoded) != bytes) std::abort();
    std::string back;
    if (!decodeBase64(encodeBase64(bytes), back) || back != bytes) std::abort();
    return 0;
}
