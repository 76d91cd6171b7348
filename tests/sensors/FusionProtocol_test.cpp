// The WiFi unit's packet frame and the parser that joins datagrams into packets.
#include "sensors/FusionProtocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeMirvakUnit.h"
#include "SFPacketReference.h"
#include "fusion/Attitude_Data.h"

namespace fusion_protocol_test {

using fakemirvak::Bytes;

// Takes the string's length rather than stopping at a zero byte, so raw packet bytes can pass
// through it.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Each datagram goes in as its own parse call. The finished packets are copied out and the list
// cleared, so a second call on the same parser returns only what is new, while an incomplete tail
// stays buffered in the parser.
std::vector<Bytes> parseAll(FusionProtocolParser& parser, const std::vector<Bytes>& datagrams) {
    for (const Bytes& d : datagrams) parser.parse(d.data(), static_cast<unsigned>(d.size()));
    std::vector<Bytes> out = parser.packetList;
    parser.packetList.clear();
    return out;
}

TEST(FusionProtocol, FixedPacketsAndTheRadioUseExample) {
    // With no payload the checksum is the type byte itself, so 4 appears twice, and the smallest
    // frame is 4 + 1 + 1 + 4 = 10 bytes.
    EXPECT_EQ(buildSFPacket(4, {}), text(std::string("PREA\x04\x04POST", 10)));
    EXPECT_EQ(buildSFPacket(2, {}), text(std::string("PREA\x02\x02POST", 10)));
    EXPECT_EQ(buildSFPacket(3, {}), text(std::string("PREA\x03\x03POST", 10)));
    // Radio 1, capability 2, 109,500,000 Hz.
    Bytes payload{1, 2};
    // The payload is now 2 + 8 = 10 bytes, which makes the frame 20: PREA at 0, type at 4, radio
    // at 5, capability at 6, frequency at 7 to 14, checksum at 15, POST at 16.
    appendLE(payload, uint64_t{109500000});
    const Bytes p = buildSFPacket(0, payload);
    ASSERT_EQ(p.size(), 20u);
    const Bytes frequency{0x60, 0xd6, 0x86, 0x06, 0, 0, 0, 0};  // 109500000 = 0x0686D660
    EXPECT_EQ(Bytes(p.begin() + 7, p.begin() + 15), frequency);
    // The sum covers type and payload but neither marker: 3 + 96 + 214 + 134 + 6 = 453, and 453 %
    // 256 = 197.
    unsigned sum = 0 + 1 + 2;
    for (unsigned char b : frequency) sum += b;
    EXPECT_EQ(p[15], sum % 256);
    EXPECT_EQ(calcSFChecksum(p.data(), 20), p[15]);
    testing::internal::CaptureStdout();
    // Nine bytes are one short of the smallest frame. A sum can also come out as 0, so the printed
    // line is what tells this case apart.
    EXPECT_EQ(calcSFChecksum(p.data(), 9), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: No valid SF packet.\n");
}

// The test kit's encoders of the unit's packets, which the client tests send, against python's
// struct on the layout tables.
TEST(FusionProtocol, UnitPacketsMatchAnIndependentEncoder) {
    const auto reference = sfPacketReference();
    if (reference.empty()) GTEST_SKIP() << "python3 missing";
    Attitude_Data attitude;
    attitude.timeStamp = 1234;
    int length = 0;
    const void* form = attitude.serialize(&length);
    const std::map<std::string, Bytes> ours = {
        {"status", fakemirvak::status(true, 7, 1.0, 2.0, -3.5, {{1, 0}, {2, 1}})},
        {"record_attitude", fakemirvak::record(1, form, length)},
        {"details", fakemirvak::details("hello")},
        {"message", fakemirvak::message(true, 5000, "alert")},
        {"radio_status", fakemirvak::radioStatus({6, 1}, {2, 1}, {109500000, 1090000000})},
        {"keepalive", buildSFPacket(4, {})},
    };
    for (const auto& [name, bytes] : ours) {
        // Checked first because at() throws on a missing name.
        ASSERT_EQ(reference.count(name), 1u) << name;
        EXPECT_EQ(bytes, reference.at(name)) << name;
    }
    // And every reference packet parses back as one packet.
    FusionProtocolParser parser;
    // One parser takes all the packets in turn, so bytes left over from one would disturb the
    // next.
    for (const auto& [name, bytes] : reference) {
        const auto packets = parseAll(parser, {bytes});
        ASSERT_EQ(packets.size(), 1u) << name;
        EXPECT_EQ(packets[0], bytes) << name;
    }
}

TEST(FusionProtocol, TwoPacketsSplitAtEveryPointArriveWholeAndInOrder) {
    const Bytes a = fakemirvak::message(false, 1000, "first");
    const Bytes b = fakemirvak::details("second");
    // The leading "xx" makes the parser skip noise before the first frame, also when a cut falls
    // inside it.
    const Bytes stream = fakemirvak::join({text("xx"), a, b});
    // Both ends are included: cut 0 and cut size() each hand the parser one empty datagram. Cut 4
    // leaves "xxPR" in the first one.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        FusionProtocolParser parser;
        const auto packets =
            parseAll(parser, {Bytes(stream.begin(), stream.begin() + static_cast<long>(cut)),
                              Bytes(stream.begin() + static_cast<long>(cut), stream.end())});
        ASSERT_EQ(packets.size(), 2u) << "cut at " << cut;  // includes cuts inside "PREA"
        EXPECT_EQ(packets[0], a);
        EXPECT_EQ(packets[1], b);
        EXPECT_EQ(parser.bufferedBytes(), 0u);
    }
}

TEST(FusionProtocol, GarbageIsDroppedButAStartOfPREAWaits) {
    struct Case {
        std::string bytes;
        size_t kept;
    };
    // What stays is the longest tail that could still grow into PREA: "noisePR" keeps 2 bytes,
    // while the X in "noisePRX" rules a start out and keeps none.
    for (const Case& c : {Case{"garbage without a start", 0}, Case{"noiseP", 1}, Case{"noisePR", 2},
                          Case{"noisePRE", 3}, Case{"noisePRX", 0}, Case{"PR", 2}}) {
        FusionProtocolParser parser;
        EXPECT_TRUE(parseAll(parser, {text(c.bytes)}).empty());
        EXPECT_EQ(parser.bufferedBytes(), c.kept) << c.bytes;
    }
}

TEST(FusionProtocol, AWrongChecksumIsReportedAndDroppedAndTheNextPacketStillCounts) {
    Bytes bad = fakemirvak::details("abc");
    // The checksum sits just before the four bytes of POST, hence size() - 5.
    const unsigned char good = bad[bad.size() - 5];
    // The cast wraps 255 to 0, so the byte differs from the right one whatever its value; the
    // expected text below uses the same cast.
    bad[bad.size() - 5] = static_cast<unsigned char>(good + 1);
    const Bytes next = fakemirvak::details("ok");
    FusionProtocolParser parser;
    testing::internal::CaptureStdout();
    // Both packets share one datagram, so the parser must carry on past the bad one within a
    // single call.
    const auto packets = parseAll(parser, {fakemirvak::join({bad, next})});
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0], next);
    EXPECT_NE(out.find("Wrong checksum: calculated: " + std::to_string(good) +
                       " received: " + std::to_string(static_cast<unsigned char>(good + 1)) + "\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("50 52 45 41"), std::string::npos) << "hex dump: " << out;
}

TEST(FusionProtocol, BufferBeyondTwoMebibytesIsDroppedBeforeTheNewBytes) {
    FusionProtocolParser parser;
    Bytes open = text("PREA");
    // 1.5 MiB stays under the limit and is kept whole; the further 1 MiB would make 2.5 MiB, so
    // the old bytes go.
    open.resize(1536 * 1024, 'x');  // a frame that never ends
    parser.parse(open.data(), static_cast<unsigned>(open.size()));
    EXPECT_EQ(parser.bufferedBytes(), open.size());
    Bytes more(1024 * 1024, 'y');
    parser.parse(more.data(), static_cast<unsigned>(more.size()));
    // An upper bound only, since the new bytes hold no start of PREA and may be dropped as garbage
    // too.
    EXPECT_LE(parser.bufferedBytes(), more.size());
    // The lost frame start is given up with its bytes: the next whole packet is found.
    const Bytes p = fakemirvak::details("after");
    const auto packets = parseAll(parser, {p});
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0], p);
}

}  // namespace fusion_protocol_test
