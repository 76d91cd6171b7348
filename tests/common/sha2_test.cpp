#include "common/sha2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ReferenceTool.h"
#include "TempDir.h"

namespace sha2_test {

template <std::size_t N>
std::string hexOf(const unsigned char (&digest)[N]) {
    std::string hex;
    char two[3];
    for (unsigned char b : digest) {
        snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    return hex;
}

}  // namespace sha2_test

namespace {

// Incremental digest as hex, the message passed in pieces of the given size (0 = one call).
template <typename Hash>
std::string incremental(const std::string& message, size_t piece) {
    Hash h;
    const auto* p = reinterpret_cast<const unsigned char*>(message.data());
    if (piece == 0) piece = message.size() ? message.size() : 1;
    for (size_t at = 0; at < message.size(); at += piece) {
        const size_t n = std::min(piece, message.size() - at);
        h.update(p + at, static_cast<unsigned int>(n));
    }
    unsigned char digest[Hash::DIGEST_SIZE];
    h.final(digest);
    return sha2_test::hexOf(digest);
}

// Digest text of each variant in the order 224, 256, 384, 512.
std::vector<std::string> allOneCall(const std::string& m) {
    return {sha224(m), sha256(m), sha384(m), sha512(m)};
}
std::vector<std::string> allIncremental(const std::string& m, size_t piece) {
    return {incremental<SHA224>(m, piece), incremental<SHA256>(m, piece), incremental<SHA384>(m, piece),
            incremental<SHA512>(m, piece)};
}

std::string testBytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 23);
    }
    return s;
}

const std::string kMsg448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string kMsg896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

}  // namespace

// The example digests published with FIPS 180-4 (and its companion example documents).
TEST(Sha2, FipsExamples) {
    struct Case {
        std::string message;
        std::vector<std::string> digests;  // 224, 256, 384, 512
    };
    const Case cases[] = {
        {"abc",
         {"23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7",
          "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
          "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7",
          "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643c"
          "e80e2a9ac94fa54ca49f"}},
        {kMsg448,
         {"75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525",
          "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
          "3391fdddfc8dc7393707a65b1b4709397cf8b1d162af05abfe8f450de5f36bc6b0455a8520bc4e6f5fe95b1fe3c8452b",
          "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c33596fd15c13b1b07f9aa1d3bea57789ca031ad85c7a71d"
          "d70354ec631238ca3445"}},
        {kMsg896,
         {"c97ca9a559850ce97a04a96def6d99a9e0e0e2ab14e6b8df265fc0b3",
          "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1",
          "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039",
          "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd"
          "26545e96e55b874be909"}},
        {std::string(1000000, 'a'),
         {"20794655980c91d8bbb4c1ea97618a4bf03f42581948b2ee4ee7ad67",
          "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
          "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985",
          "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c49"
          "aa2e4eadb217ad8cc09b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.size());
        EXPECT_EQ(allOneCall(c.message), c.digests);
        // Pieces of 1000 bytes straddle the block boundaries of both block sizes.
        EXPECT_EQ(allIncremental(c.message, 1000), c.digests);
    }
}

// Every split of a message gives the digest of the one-call form, including pieces that fill
// the block buffer exactly and pieces longer than a block.
TEST(Sha2, IncrementalAgreesWithOneCall) {
    for (size_t len : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 111u, 112u, 127u, 128u, 129u, 300u, 1025u}) {
        const std::string m = testBytes(len, static_cast<unsigned>(len));
        const auto expected = allOneCall(m);
        for (size_t piece : {1u, 3u, 63u, 64u, 65u, 127u, 128u, 200u}) {
            SCOPED_TRACE(testing::Message() << "len " << len << " piece " << piece);
            EXPECT_EQ(allIncremental(m, piece), expected);
        }
    }
}

TEST(Sha2, InitReusesAnObject) {
    SHA256 h;
    const auto* abc = reinterpret_cast<const unsigned char*>("abc");
    unsigned char first[SHA256::DIGEST_SIZE], second[SHA256::DIGEST_SIZE];
    h.update(abc, 3);
    h.final(first);
    h.init();
    h.update(abc, 3);
    h.final(second);
    EXPECT_EQ(std::string(first, first + 32), std::string(second, second + 32));

    SHA384 h384;
    unsigned char d384[SHA384::DIGEST_SIZE];
    h384.update(abc, 2);
    h384.init();  // drops what was fed so far
    h384.update(abc, 3);
    h384.final(d384);
    EXPECT_EQ(d384[0], 0xcb);
    EXPECT_EQ(d384[47], 0xa7);
}

// Differential check against python3's hashlib around both padding boundaries.
TEST(Sha2, AgreesWithPythonHashlib) {
    if (!reftool::havePython()) GTEST_SKIP() << "python3 not available";
    TempDir dir;
    const std::vector<size_t> lengths = {0, 1, 55, 56, 57, 63, 64, 65, 111, 112, 113, 127, 128, 129, 1000, 70000};
    std::string files;
    for (size_t len : lengths) {
        files += " " + dir.write("m" + std::to_string(len), testBytes(len, 7 + static_cast<unsigned>(len)));
    }
    std::string out;
    ASSERT_TRUE(reftool::runPython(
        "import hashlib,sys\n"
        "for f in sys.argv[1:]:\n"
        "    d=open(f,\"rb\").read()\n"
        "    print(*[hashlib.new(h,d).hexdigest() for h in (\"sha224\",\"sha256\",\"sha384\",\"sha512\")])",
        files, out));
    std::istringstream lines(out);
    for (size_t len : lengths) {
        SCOPED_TRACE(len);
        std::vector<std::string> expected(4);
        ASSERT_TRUE(lines >> expected[0] >> expected[1] >> expected[2] >> expected[3]);
        const std::string m = testBytes(len, 7 + static_cast<unsigned>(len));
        EXPECT_EQ(allOneCall(m), expected);
        EXPECT_EQ(allIncremental(m, 1), expected);
    }
}

namespace sha2_test {

// The plan's protected face, to both block sizes.
struct Plan256 : SHA256 {
    using SHA256::planUpdate;
    using SHA256::UpdatePlan;
};
struct Plan512 : SHA512 {
    using SHA512::planUpdate;
    using SHA512::UpdatePlan;
};

// How an update splits into buffered bytes and whole blocks, around the block sizes and for
// lengths near 4 GiB, where the waiting bytes and the length add up past 32 bits.
TEST(Sha2, UpdatePlanCountsInSixtyFourBits) {
    struct Case {
        unsigned int blockSize;
        std::uint32_t buffered;
        unsigned int length;
        unsigned int intoBuffer;
        bool completesBlock;
        std::uint64_t directBlocks;
        std::uint32_t leftWaiting;
    };
    const Case cases[] = {
        {64, 0, 3, 3, false, 0, 3},
        {64, 60, 3, 3, false, 0, 63},
        {64, 60, 4, 4, true, 0, 0},
        {64, 0, 200, 64, true, 2, 8},
        {64, 10, 0xFFFFFFFFu, 54, true, 67108863, 9},
        {64, 63, 0xFFFFFFFFu, 1, true, 67108863, 62},
        {128, 10, 0xFFFFFFFFu, 118, true, 33554431, 9},
        {128, 127, 0xFFFFFFF0u, 1, true, 33554431, 111},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blockSize << ": " << c.buffered << " + " << c.length);
        const auto check = [&c](auto plan) {
            EXPECT_EQ(plan.intoBuffer, c.intoBuffer);
            EXPECT_EQ(plan.completesBlock, c.completesBlock);
            EXPECT_EQ(plan.directBlocks, c.directBlocks);
            EXPECT_EQ(plan.leftWaiting, c.leftWaiting);
            // Every byte is accounted for once.
            const std::uint64_t taken = plan.completesBlock ? c.blockSize + plan.directBlocks * c.blockSize + plan.leftWaiting
                                                            : plan.leftWaiting;
            EXPECT_EQ(taken, std::uint64_t{c.buffered} + c.length);
        };
        if (c.blockSize == 64)
            check(Plan256::planUpdate(c.buffered, c.length));
        else
            check(Plan512::planUpdate(c.buffered, c.length));
    }
}

}  // namespace sha2_test
