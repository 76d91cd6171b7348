#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdio>
#include <string>

#include "common/sha2.h"

// 10 bytes, then one update of 0xFFFFFFFF: 4 GiB + 9 zero bytes, against
// `head -c 4294967305 /dev/zero | sha256sum`. The waiting bytes and the long length add up past
// 32 bits. The long update reads an anonymous read-only mapping, all of it the one zero page, so it
// costs no memory; this program is optimised and uninstrumented, since the sanitizer build hashes
// at about 26 MB/s (two and a half minutes for this input) and this one in about half a minute.
TEST(Sha2LongInput, UpdateOfNearlyFourGiBAfterBufferedBytes) {
    const unsigned int longest = 0xFFFFFFFFu;
    void* zeros = mmap(nullptr, longest, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(zeros, MAP_FAILED);
    const unsigned char ten[10] = {};
    SHA256 h;
    h.update(ten, sizeof ten);
    h.update(static_cast<const unsigned char*>(zeros), longest);
    unsigned char digest[SHA256::DIGEST_SIZE];
    h.final(digest);
    munmap(zeros, longest);
    std::string hex;
    char two[3];
    for (unsigned char b : digest) {
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    EXPECT_EQ(hex, "e68dd6cb81903ce5183ef32d099589b81453508019dcc8c738cb295497867bd7");
}
