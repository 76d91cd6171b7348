// Web-cache announcements from the LAN: any datagram must be judged without reading past its
// length, and only the token, alone or before a zero byte, is taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "online/PackageFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the datagram's bytes, so a read past the end is caught.
    std::vector<char> datagram(data, data + size);
    const bool taken = packages::isWebCacheAnnouncement(datagram.data(), datagram.size());
    const size_t n = std::strlen(packages::kWebCacheToken);
    const bool expected = size >= n && std::memcmp(data, packages::kWebCacheToken, n) == 0 && (size == n || data[n] == 0);
    if (taken != expected) std::abort();
    const std::string text(datagram.begin(), datagram.end());
    (void)packages::isListedWebCacheHost(text, "127.0.0.2");
    return 0;
}
