// The compressed blob reader on arbitrary file contents: no crash, no read past the input, no
// allocation beyond the cap, and whatever it accepts survives a write and a second read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "common/Compression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // Into a caller's buffer, as the terrain loader does.
    {
        static unsigned char buffer[4096];
        std::istringstream in(bytes);
        int length = 0;
        compressedFileToBuffer(in, length, buffer, kAnyBlobLength, sizeof buffer);
    }

    std::istringstream in(bytes);
    int length = 0;
    unsigned char* out = compressedFileToBuffer(in, length, nullptr, kAnyBlobLength, 1 << 20);
    if (!out) return 0;

    std::ostringstream again;
    if (compressBufferToFile(again, out, length) != 0) __builtin_trap();
    std::istringstream back(again.str());
    int length2 = 0;
    unsigned char* out2 = compressedFileToBuffer(back, length2, nullptr, length, length);
    if (!out2 || length2 != length || std::memcmp(out, out2, static_cast<size_t>(length)) != 0) __builtin_trap();
    delete[] out2;
    delete[] out;
    return 0;
}
