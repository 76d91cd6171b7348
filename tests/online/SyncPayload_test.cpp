/*
 * Checks the sync payload format, a 4-byte little-endian text length followed by a zlib stream
 * that ends in a sync flush, together with Base64 and the export file names. Python's zlib serves
 * as the reference: each side reads what the other wrote, and the bytes must be equal. The
 * remaining payload tests damage the data or its length field and expect an empty result with ok
 * set to false. Inflation is bounded twice, by the declared length and by a fixed maximum.
 */
#include "online/SyncPayload.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "PythonReference.h"
#include "TempDir.h"

namespace {

// Numbered lines repeat after 97, so the text compresses well without being uniform. The final
// resize cuts the last line to reach exactly n bytes; for 0 the loop does not run.
std::string textOf(size_t n) {
    std::string s;
    for (size_t i = 0; s.size() < n; ++i) s += "Panel" + std::to_string(i % 97) + " = gauge\n";
    s.resize(n);
    return s;
}

// Length-prefixed records (8-byte little-endian length, then the bytes), as the python side
// reads and writes them.
std::string records(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) {
        // Widened to 64 bits first, since the shift goes up to 56 and size_t may be narrower.
        for (int i = 0; i < 8; ++i) out += static_cast<char>((static_cast<uint64_t>(item.size()) >> (8 * i)) & 0xFF);
        out += item;
    }
    return out;
}
// The inverse of records. A cut-off last record is dropped silently, so the caller has to check
// the count.
std::vector<std::string> unrecord(const std::string& data) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at + 8 <= data.size()) {
        uint64_t n = 0;
        // Without the unsigned char step, a byte from 0x80 up could be sign-extended and set all
        // the higher bits.
        for (int i = 0; i < 8; ++i) n |= static_cast<uint64_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
        at += 8;
        // Compared with what is left, because at + n could wrap around for a huge n.
        if (n > data.size() - at) break;
        out.push_back(data.substr(at, n));
        at += n;
    }
    return out;
}

// For each pair (text, our payload): python's payload of the text (level 9, a sync flush, no
// end) and python's reading of our payload (decompressobj accepts the unfinished stream).
const char* const kPythonBothWays =
    "import sys,zlib,struct\n"
    "d=open(sys.argv[1],'rb').read(); items=[]\n"
    "while d:\n"
    "  n=struct.unpack('<Q',d[:8])[0]; items.append(d[8:8+n]); d=d[8+n:]\n"
    "out=b''\n"
    "for t,p in zip(items[0::2],items[1::2]):\n"
    "  c=zlib.compressobj(9); theirs=struct.pack('<I',len(t))+c.compress(t)+c.flush(zlib.Z_SYNC_FLUSH)\n"
    "  back=zlib.decompressobj().decompress(p[4:])\n"
    "  for x in (theirs,back): out+=struct.pack('<Q',len(x))+x\n"
    "sys.stdout.buffer.write(out)\n";

TEST(SyncPayload, ByteExactWithPythonZlibBothWays) {
    if (!pyref::havePython()) GTEST_SKIP() << "python3 is missing";
    // The empty text, a length that needs two bytes in the prefix, and a text longer than
    // deflate's 32 KiB window.
    const std::vector<size_t> sizes = {0, 300, 70000};
    std::vector<std::string> input;
    for (size_t n : sizes) {
        input.push_back(textOf(n));
        input.push_back(compressString(input.back()));
    }
    TempDir dir;
    std::string out;
    ASSERT_TRUE(pyref::run(dir, kPythonBothWays, records(input), out));
    const std::vector<std::string> answers = unrecord(out);
    ASSERT_EQ(answers.size(), 2 * sizes.size());
    // For size i, input holds the text at 2i and our payload at 2i + 1; answers holds python's
    // payload at 2i and its reading of ours at 2i + 1.
    for (size_t i = 0; i < sizes.size(); ++i) {
        const std::string& text = input[2 * i];
        EXPECT_EQ(input[2 * i + 1], answers[2 * i]) << sizes[i];  // ours byte for byte
        EXPECT_EQ(decompressString(answers[2 * i]), text) << sizes[i];
        EXPECT_EQ(answers[2 * i + 1], text) << sizes[i];
    }
    // The length is 1 * 256 + 44. The count of 4 keeps the zero bytes, at which a plain C string
    // would end.
    EXPECT_EQ(input[3].substr(0, 4), std::string("\x2c\x01\x00\x00", 4));  // 300 gives 44 1 0 0
}

TEST(SyncPayload, ShortAndDamagedPayloadsGiveNothing) {
    bool ok = true;
    EXPECT_EQ(decompressString("", &ok), "");
    EXPECT_FALSE(ok);
    const std::string good = compressString("hello");
    testing::internal::CaptureStderr();
    // Just the length prefix, with no stream behind it.
    EXPECT_EQ(decompressString(good.substr(0, 4), &ok), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // too short: no message
    std::string damaged = good;
    // Byte 4 is the first of the zlib header, normally 0x78. The two header bytes, read as one
    // big-endian number, must divide by 31; adding 256 leaves a remainder of 8.
    damaged[4] = '\x79';  // the header's check bits no longer fit
    testing::internal::CaptureStderr();
    EXPECT_EQ(decompressString(damaged, &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ERROR: zlib inflate error: -3"), std::string::npos);
    EXPECT_EQ(decompressString(good, &ok), "hello");
    EXPECT_TRUE(ok);
}

TEST(SyncPayload, InflationStopsAtTheDeclaredLength) {
    const std::string text(5000, 'a');
    std::string payload = compressString(text);
    payload[0] = static_cast<char>(100);  // claims 100 bytes, holds 5000
    payload[1] = payload[2] = payload[3] = 0;
    bool ok = true;
    testing::internal::CaptureStderr();
    // Too much data is a failure, so not even the first 100 bytes are returned.
    EXPECT_EQ(decompressString(payload, &ok), "");
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
}

TEST(SyncPayload, InflationStopsAt64MiBWhateverTheLengthFieldSays) {
    // 65 MiB of zeros (deflated quickly at level 1 to about 65 KiB); the field claims 4 GiB - 1.
    std::string payload("\xff\xff\xff\xff", 4);
    const std::string zeros(1024 * 1024, '\0');
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 1), Z_OK);
    std::string out(1 << 20, '\0');
    // With the limit at 64 MiB and blocks of 1 MiB, the <= gives 65 rounds, one block past the
    // limit.
    for (size_t mib = 0; mib <= kMaxInflatedPayload / zeros.size(); ++mib) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(zeros.size());
        // A full output buffer may mean that more is pending, so deflate runs again until it
        // leaves room.
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, Z_SYNC_FLUSH);
            payload.append(out.data(), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    bool ok = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(decompressString(payload, &ok), "");
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
}

TEST(Base64, RfcVectorsAndRejections) {
    const std::pair<const char*, const char*> vectors[] = {{"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},    {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (const auto& v : vectors) {
        EXPECT_EQ(encodeBase64(v.first), v.second);
        std::string back;
        EXPECT_TRUE(decodeBase64(v.second, back));
        EXPECT_EQ(back, v.first);
    }
    const std::string binary("\x00\xff\xfe\x80\x7f", 5);
    std::string back;
    EXPECT_TRUE(decodeBase64(encodeBase64(binary), back));
    EXPECT_EQ(back, binary);
    // The bits 111110 111111 1111(00) are 62, 63 and 60, which covers both symbols of the alphabet
    // that are neither letters nor digits.
    EXPECT_EQ(encodeBase64("\xfb\xff"), "+/8=");
    // Bad padding, line breaks, spaces and the URL alphabet are refused. So is Zh==: h is 33,
    // binary 100001, and its low four bits belong to no byte and must be zero, as in Zg==.
    for (const char* bad : {"Zg=", "Zg", "Z===", "====", "Zm9v\n", "Zh==", "Zm8=Zm8=", "Zm-v", "Zm 9"})
        EXPECT_FALSE(decodeBase64(bad, back)) << bad;
}

TEST(SyncKinds, FileNamesAndPatterns) {
    EXPECT_EQ(syncFileName(0), "export.aircrafts");
    EXPECT_EQ(syncFileName(2), "export.logbook");
    EXPECT_EQ(syncFileName(7), "export.panel");
    EXPECT_TRUE(std::regex_match("a.flightplans", calcRegexFromSelected(1)));
    // The pattern has to cover the whole name, so a further extension rules it out.
    EXPECT_FALSE(std::regex_match("a.flightplans.bak", calcRegexFromSelected(1)));
    // The index -1 names no single kind but still gives a pattern, one that accepts panel files.
    EXPECT_TRUE(std::regex_match("mine.panel", calcRegexFromSelected(-1)));
}

}  // namespace
