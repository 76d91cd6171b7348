// GDL 90 framing, check sequence and message decoding, on the examples of the GDL 90 interface
// document and on hand-built frames of the extension messages.
#include "sensors/GDL90Parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GDL90Decode.h"
#include "sensors/GDL90Helpers.h"
#include "fusion/RecordBytes.h"

namespace gdl90_parser_test {

namespace {

using gdl90decode::decodeAll;
using gdl90decode::decodeOne;
using Bytes = std::vector<unsigned char>;

// Frames a bare message as a sending device would. The result opens and closes with 0x7E and holds
// the stuffed message followed by its two check bytes, so a message free of 0x7E and 0x7D grows by
// four bytes unless a check byte itself needs stuffing.
Bytes frameOf(const Bytes& message) {
    return createGDL90Message(message.data(), static_cast<unsigned>(message.size()));
}

// Feeds bytes one at a time and returns the indices at which parse returned true.
std::vector<size_t> acceptedAt(GDL90Parser& parser, const Bytes& bytes) {
    // An accepted frame is recorded at the index of its closing flag. Tests therefore see both how
    // many frames were taken and exactly when, and an empty result means that nothing was
    // accepted.
    std::vector<size_t> at;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (parser.parse(bytes[i])) at.push_back(i);
    return at;
}

// Call this after parse has returned true and before the next frame begins. The parser's buffer
// holds the frame already unstuffed, with both flags, so one byte is dropped in front and three at
// the end: two check bytes and the closing flag. For the heartbeat, 11 raw bytes give back 7.
Bytes unstuffedMessage(const GDL90Parser& parser) {
    const unsigned char* raw = parser.getRawData();
    return Bytes(raw + 1, raw + parser.getRawDataSize() - 3);
}

// The one message a framed message decodes to.
template <typename T>
std::unique_ptr<T> decodeAs(const Bytes& message) {
    return decodeOne<T>(frameOf(message));
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A Talos message: id, status, seven spare bytes, the little-endian time stamp, then floats at
// 17, 21, ... (a float placed further out is given by its byte offset).
struct TalosBuilder {
    // The size is that of the bare message, without flags and check bytes. It must be at least 17,
    // because the stamp fills bytes 9 to 16. Everything not set later stays zero, which several
    // range tests rely on.
    TalosBuilder(unsigned char id, size_t size, unsigned char status = 1, double stamp = 12.5) : bytes(size, 0) {
        bytes[0] = id;
        bytes[1] = status;
        // The double is copied in the byte order of the host, so this gives the little-endian
        // stamp on a little-endian machine.
        std::memcpy(&bytes[9], &stamp, 8);
    }
    // Returns the builder so that calls can be chained. The four bytes must lie inside the
    // message: in a 29-byte message, offset 25 is the last one that fits.
    TalosBuilder& f(size_t offset, float v) {
        std::memcpy(&bytes[offset], &v, 4);
        return *this;
    }
    Bytes bytes;
};

// The Heartbeat example of the GDL 90 interface document and its check sequence.
const Bytes kHeartbeat = {0x00, 0x81, 0x41, 0xDB, 0xD0, 0x08, 0x02};

// The Traffic Report example of the interface document: N825V, address 52642511 (octal), at
// 44.90708 N 122.99488 W, 5000 ft, airborne, true track 45 degrees, 123 kt, climbing 64 ft/min,
// NIC 10, NACp 9, light aircraft, no alert.
const Bytes kTrafficReport = {0x14, 0x00, 0xAB, 0x45, 0x49, 0x1F, 0xEF, 0x15, 0xA8, 0x89, 0x78, 0x0F, 0x09, 0xA9,
                              0x07, 0xB0, 0x01, 0x20, 0x01, 0x4E, 0x38, 0x32, 0x35, 0x56, 0x20, 0x20, 0x20, 0x00};

}  // namespace

// ---------------------------------------------------------------- check sequence and framing

TEST(GDL90Framing, HeartbeatExampleOfTheInterfaceDocument) {
    // The check sequence goes out low byte first, so 0x8BB3 appears as B3 8B just before the
    // closing flag.
    EXPECT_EQ(computeGDL90CRC(kHeartbeat.data(), 7), 0x8BB3);
    const Bytes expected = {0x7E, 0x00, 0x81, 0x41, 0xDB, 0xD0, 0x08, 0x02, 0xB3, 0x8B, 0x7E};
    EXPECT_EQ(frameOf(kHeartbeat), expected);

    GDL90Parser parser;
    // The parser reports the frame on its closing flag, index 10 of 11 bytes, and at no earlier
    // byte.
    EXPECT_EQ(acceptedAt(parser, expected), std::vector<size_t>{10});
    EXPECT_EQ(parser.getRawDataSize(), 11u);
    EXPECT_EQ(unstuffedMessage(parser), kHeartbeat);
    // An empty message has the check sequence 0, and the null pointer is not read when the length
    // is 0.
    EXPECT_EQ(computeGDL90CRC(nullptr, 0), 0);
}

TEST(GDL90Framing, BuilderStuffsFlagsAndEscapes) {
    // With no message there is still a complete frame: two flags around the two zero check bytes.
    EXPECT_EQ(frameOf({}), (Bytes{0x7E, 0x00, 0x00, 0x7E}));

    const Bytes message = {0x14, 0x7E, 0x01, 0x7D, 0x7E};
    const Bytes frame = frameOf(message);
    // The check sequence is taken over the message before stuffing. Computing it over the stuffed
    // bytes would give a value that the parser, which removes the stuffing first, could not match.
    const uint16_t crc = computeGDL90CRC(message.data(), 5);
    // Stuffing replaces a flag or an escape by 0x7D and the byte xor 0x20: 0x7E becomes 7D 5E and
    // 0x7D becomes 7D 5D. The first and the last of these five message bytes show that the
    // stuffing starts right after the opening flag and runs to the end of the message.
    Bytes expected = {0x7E, 0x14, 0x7D, 0x5E, 0x01, 0x7D, 0x5D, 0x7D, 0x5E};
    // The check bytes go through the same stuffing as the message, low byte first. The expectation
    // is worked out here and not written as a constant, so it holds whichever bytes the check
    // sequence yields.
    for (unsigned char c : {static_cast<unsigned char>(crc & 0xFF), static_cast<unsigned char>(crc >> 8)}) {
        if (c == 0x7E || c == 0x7D) {
            expected.push_back(0x7D);
            expected.push_back(c ^ 0x20);
        } else {
            expected.push_back(c);
        }
    }
    expected.push_back(0x7E);
    EXPECT_EQ(frame, expected);
}

// Messages chosen so that the low or the high check byte is itself a flag or an escape: the
// builder must stuff them and the parser must undo that.
TEST(GDL90Framing, RoundTripsIncludingStuffedCheckBytes) {
    // The matching functions capture nothing, which lets the lambdas below convert to plain
    // function pointers.
    struct Wanted {
        const char* what;
        bool (*matches)(uint16_t);
    };
    const Wanted wanted[] = {
        {"low 0x7E", [](uint16_t c) { return (c & 0xFF) == 0x7E; }},
        {"low 0x7D", [](uint16_t c) { return (c & 0xFF) == 0x7D; }},
        {"high 0x7E", [](uint16_t c) { return (c >> 8) == 0x7E; }},
        {"high 0x7D", [](uint16_t c) { return (c >> 8) == 0x7D; }},
    };
    std::vector<Bytes> messages;
    for (const Wanted& w : wanted) {
        Bytes found;
        // The two middle bytes run through all 65536 values until the check sequence has the
        // wanted byte. The fixed 0x7E at the end makes the message itself need stuffing too, so
        // message and check bytes are stuffed in one frame.
        for (unsigned v = 0; v < 65536 && found.empty(); ++v) {
            const Bytes candidate = {0x14, static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v), 0x7E};
            if (w.matches(computeGDL90CRC(candidate.data(), 4))) found = candidate;
        }
        // Without this stop, a failed search would add an empty message to the list and the wanted
        // case would silently go untested.
        ASSERT_FALSE(found.empty()) << w.what;
        messages.push_back(found);
    }
    // All 256 byte values in one message show that 0x7D and 0x7E are the ones that need care and
    // that the others pass unchanged.
    Bytes everyByte;
    for (int i = 0; i < 256; ++i) everyByte.push_back(static_cast<unsigned char>(i));
    messages.push_back(everyByte);
    // Stuffing doubles this message on the wire, to more than 6000 bytes, while the parser has to
    // hold 3004 bytes after unstuffing.
    messages.push_back(Bytes(3000, 0x7E));
    messages.push_back({0x65, 0x7D, 0x5E, 0x7D, 0x5D});  // already looks stuffed
    messages.push_back({0x0B});                          // id only

    for (const Bytes& message : messages) {
        SCOPED_TRACE(message.size());
        const Bytes frame = frameOf(message);
        // The first and last bytes are skipped, being the flags themselves. A bare 0x7E anywhere
        // between them would end the frame early in the parser.
        for (size_t i = 1; i + 1 < frame.size(); ++i) ASSERT_NE(frame[i], 0x7E) << "flag inside the frame at " << i;
        GDL90Parser parser;
        EXPECT_EQ(acceptedAt(parser, frame), std::vector<size_t>{frame.size() - 1});
        // The size counts unstuffed bytes: the message, two check bytes and two flags. It does not
        // depend on how many bytes were stuffed on the way.
        EXPECT_EQ(parser.getRawDataSize(), message.size() + 4);
        EXPECT_EQ(unstuffedMessage(parser), message);
    }
}

TEST(GDL90Framing, LevilAutopilotFrame) {
    const std::string rmb = "$GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V*20\r\n";
    GDL90Parser parser;
    ASSERT_EQ(acceptedAt(parser, createLevilGDL90GPRMBMessage(0x123456, rmb)).size(), 1u);
    // The number goes in high byte first, so 0x123456 becomes 12 34 56 after the four leading
    // bytes. Then come the length of the sentence in one byte and the sentence itself, with its
    // carriage return and line feed counted.
    Bytes expected = {0x4C, 0x45, 0x0B, 0x09, 0x12, 0x34, 0x56, static_cast<unsigned char>(rmb.size())};
    expected.insert(expected.end(), rmb.begin(), rmb.end());
    EXPECT_EQ(unstuffedMessage(parser), expected);

    // The length byte cannot count past 255: the sentence is cut so the byte stays true.
    ASSERT_EQ(acceptedAt(parser, createLevilGDL90GPRMBMessage(0, std::string(300, 'x'))).size(), 1u);
    const Bytes longOne = unstuffedMessage(parser);
    // Eight bytes precede the sentence, and 255 of its 300 characters remain.
    ASSERT_EQ(longOne.size(), 8u + 255u);
    EXPECT_EQ(longOne[7], 255);
}

// ---------------------------------------------------------------- parser edge cases

TEST(GDL90Parser, StreamEdgeCases) {
    const Bytes hb = frameOf(kHeartbeat);  // 11 bytes
    const Bytes zeroCheck = {0x7E, 0x0B, 0x12, 0x34, 0x00, 0x00, 0x7E};
    Bytes badCheck = hb;
    // Index 8 is the low check byte, 0xB3. Flipping its lowest bit gives 0xB2, which is neither a
    // flag nor an escape, so the frame keeps its shape and fails on the check sequence alone.
    badCheck[8] ^= 0x01;
    Bytes sharedFlag = hb;
    // The second heartbeat is added without its opening flag, so the byte at index 10 would have
    // to close one frame and open the next.
    sharedFlag.insert(sharedFlag.end(), hb.begin() + 1, hb.end());

    struct Case {
        const char* name;
        Bytes stream;
        std::vector<size_t> accepted;
    };
    // The expected indices are those of closing flags. Four noise bytes move the heartbeat's from
    // 10 to 14, and a rejected 11-byte frame moves it to 21. With a shared flag, the flag at 10
    // closes the first frame and opens none, so the following bytes are skipped as noise. In the
    // last case 7D 7E is one data byte, and the frame ends at the flag at 6.
    const Case cases[] = {
        {"noise before the first flag", join({{0x01, 0x7D, 0x00, 0x55}, hb}), {14}},
        {"double flag restarts the frame", join({{0x7E}, hb}), {11}},
        {"id and check bytes only", {0x7E, 0x0A, 0x00, 0x00, 0x7E}, {4}},
        {"too short: three bytes between flags", {0x7E, 0x0A, 0x01, 0x7E, 0x0A, 0x00, 0x00, 0x7E}, {7}},
        {"zero check bytes are taken whatever the content", zeroCheck, {6}},
        {"bad check sequence, then a good frame", join({badCheck, hb}), {21}},
        {"back to back with own flags", join({hb, hb}), {10, 21}},
        {"one flag shared between two frames loses the second", sharedFlag, {10}},
        {"escaped flag does not close", {0x7E, 0x0B, 0x7D, 0x7E, 0x00, 0x00, 0x7E}, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new parser, because a parser remembers whether its stream has carried
        // check sequences and treats zero check bytes accordingly. A shared one would make the
        // results depend on the order of the cases.
        GDL90Parser parser;
        EXPECT_EQ(acceptedAt(parser, c.stream), c.accepted);
    }

    // The escaped flag and the escaped escape are data bytes.
    GDL90Parser parser;
    // The byte after an escape is xored with 0x20 whatever it is: 7D 7E gives 5E, 7D 7D gives 5D
    // and 7D 5E gives 7E. An escaped 0x7E therefore neither closes the frame nor starts a new one.
    acceptedAt(parser, {0x7E, 0x0B, 0x7D, 0x7E, 0x7D, 0x7D, 0x7D, 0x5E, 0x00, 0x00, 0x7E});
    EXPECT_EQ(unstuffedMessage(parser), (Bytes{0x0B, 0x5E, 0x5D, 0x7E}));
}

TEST(GDL90Parser, FrameSplitAcrossReadsAndOverflow) {
    // A serial line or TCP stream delivers frames in arbitrary pieces.
    const Bytes stream = join({frameOf(kTrafficReport), frameOf(kHeartbeat), frameOf(kTrafficReport)});
    GDL90Parser parser;
    std::vector<int> types;
    // The callback receives ownership of the decoded message. Keeping the type is enough here, and
    // the message is freed when the callback returns.
    auto collect = [&](std::unique_ptr<IGDL90Message> m) { types.push_back(m->getType()); };
    // Seven bytes per read are fewer than even the 11-byte heartbeat frame, so frames are cut in
    // the middle and a read can hold the end of one and the start of the next. The minimum keeps
    // the last read within the stream.
    for (size_t at = 0; at < stream.size(); at += 7)
        parser.feed(stream.data() + at, std::min<size_t>(7, stream.size() - at), collect);
    EXPECT_EQ(types, (std::vector<int>{IGDL90Message::TRAFFIC, IGDL90Message::HEARTBEAT, IGDL90Message::TRAFFIC}));

    // An endless frame is dropped once the buffer is full; the parser then finds the next one.
    resetRecordProblemReports();
    // Both streams are captured to show where the report goes: it must appear on the error stream
    // and be absent from standard output. Each capture has to be ended by its matching GetCaptured
    // call.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Bytes endless = {0x7E};
    // 0x41 is plain data, neither flag nor escape, so the frame never closes. Ten bytes more than
    // the buffer size make sure the limit is passed.
    endless.insert(endless.end(), GDL90Parser::kBufferSize + 10, 0x41);
    EXPECT_TRUE(acceptedAt(parser, endless).empty());
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("GDL90 buffer overflow"), std::string::npos);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("GDL90 buffer overflow detected\n"), std::string::npos);
    // The same parser is used without any reset, so it must have recovered from the overflow by
    // itself and started again at the next flag.
    EXPECT_EQ(acceptedAt(parser, frameOf(kHeartbeat)).size(), 1u);
    EXPECT_EQ(parser.createParsedMessage()->getType(), IGDL90Message::HEARTBEAT);
}

TEST(GDL90Parser, BadFramesAreReportedRateLimitedAndNeverDecoded) {
    // The rate limit outlives a single parser and a single test. Without this reset, a report made
    // shortly before by another test could suppress the one line expected here.
    resetRecordProblemReports();
    Bytes bad = frameOf(kHeartbeat);
    // Index 3 is the second status byte, which changes from 0x41 to 0x01. The check bytes are left
    // as they were, so the received value in the report is still 0x8BB3, or 35763 in decimal.
    bad[3] ^= 0x40;
    GDL90Parser parser;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(acceptedAt(parser, bad).empty());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the diagnostics go to the error stream";
    const std::string out = testing::internal::GetCapturedStderr();
    const std::string expected = "Bad Checksum received: " + std::to_string(0x8BB3) + " calculated: ";
    // A position of 0 means that the output begins with the report. The calculated value after it
    // is left open.
    EXPECT_EQ(out.find(expected), 0u) << out;
    // Searching from index 1 skips the first report, so any match would be a second one.
    EXPECT_EQ(out.find("Bad Checksum", 1), std::string::npos) << "one line per interval, not per frame";
    // Five frames have passed through the buffer but none was accepted, so there is nothing to
    // decode and the result is Unknown.
    EXPECT_EQ(parser.createParsedMessage()->getType(), IGDL90Message::UNKNOWN);

    // Once the next frame has begun, the previous one is gone.
    acceptedAt(parser, frameOf(kTrafficReport));
    // A single flag is enough to begin a frame and give up the accepted one. Callers must fetch
    // the message between the closing flag and the next byte.
    parser.parse(0x7E);
    auto stale = parser.createParsedMessage();
    EXPECT_EQ(stale->getType(), IGDL90Message::UNKNOWN);
    // With no accepted frame there is no id to keep, and 0xFF stands in its place.
    EXPECT_EQ(static_cast<UnknownGDL90Message*>(stale.get())->id, 0xFF);
}

// Check bytes 00 00 mean "no check sequence" only from a receiver that sends none. In a stream
// of checked AHRS frames saying 30 degrees right bank, one damaged frame whose tail reads zero
// once showed 45 degrees left bank: it is refused and reported as a wrong check sequence is.
TEST(GDL90Parser, ZeroCheckBytesAreTakenOnlyFromAReceiverThatSendsNoCheckSequence) {
    // Roll is a signed 16-bit count of tenths of a degree, high byte first: 300 is sent as 01 2C
    // and read as 30.0, and -450 is sent as FE 3E and read as -45.0. The other fields stay fixed,
    // so the frames differ in roll alone.
    auto ahrs = [](int tenthsOfRoll) {
        Bytes m = {0x65, 0x01, 0, 0, 0x00, 0x32, 0x03, 0x84, 0x00, 0x5A, 0x00, 0x5F};  // pitch 5, heading 90
        m[2] = static_cast<unsigned char>((tenthsOfRoll >> 8) & 0xFF);
        m[3] = static_cast<unsigned char>(tenthsOfRoll & 0xFF);
        return m;
    };
    // Nothing is stuffed here, so the message must contain neither 0x7E nor 0x7D. The roll values
    // used below meet this.
    auto unchecked = [](const Bytes& message) {  // as a receiver without a check sequence frames it
        Bytes frame = {0x7E};
        frame.insert(frame.end(), message.begin(), message.end());
        frame.insert(frame.end(), {0x00, 0x00, 0x7E});
        return frame;
    };
    // Collects the roll of each message the parser hands out, in order. A message of another type
    // would appear as -999, so it would be noticed and not dropped from the count.
    auto rolls = [](GDL90Parser& parser, const Bytes& stream) {
        std::vector<double> out;
        parser.feed(stream.data(), stream.size(), [&](std::unique_ptr<IGDL90Message> m) {
            auto* a = dynamic_cast<FFAHRSMessage*>(m.get());
            out.push_back(a ? a->roll : -999.0);
        });
        return out;
    };

    resetRecordProblemReports();
    testing::internal::CaptureStderr();
    GDL90Parser checked;
    // The order matters: two frames with real check sequences come before the one ending in zeros,
    // so the parser already knows that this receiver sends them. The last frame shows that the
    // refusal does not disturb what follows.
    const Bytes stream = join({frameOf(ahrs(300)), frameOf(ahrs(301)), unchecked(ahrs(-450)), frameOf(ahrs(302))});
    const std::vector<double> seen = rolls(checked, stream);
    const std::string out = testing::internal::GetCapturedStderr();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_DOUBLE_EQ(seen[0], 30.0);
    EXPECT_DOUBLE_EQ(seen[1], 30.1);
    EXPECT_DOUBLE_EQ(seen[2], 30.2);
    const Bytes damaged = ahrs(-450);
    // The report must name the check sequence the damaged content would have needed, which is
    // computed here over the message alone.
    const unsigned crc = computeGDL90CRC(damaged.data(), static_cast<unsigned>(damaged.size()));
    EXPECT_NE(out.find("Bad Checksum received: 0 calculated: " + std::to_string(crc)), std::string::npos) << out;

    // A receiver that sends only frames without a check sequence: every one is taken.
    GDL90Parser bare;
    // This parser has never seen a real check sequence, so the same -45 degree frame that the
    // other one refused is accepted here.
    const std::vector<double> bareRolls = rolls(bare, join({unchecked(ahrs(300)), unchecked(ahrs(-450)), unchecked(ahrs(301))}));
    EXPECT_EQ(bareRolls, (std::vector<double>{30.0, -45.0, 30.1}));
    // A frame whose check sequence really is 0 is still taken from a checking receiver.
    Bytes zeroCrc = {0x0B, 0x00, 0x00, 0x00, 0x00};
    // The last two bytes are varied until the check sequence comes out as 0. The assertion after
    // the loop tells a match from a search that ran to its end.
    for (unsigned v = 0; v < 0x10000u; ++v) {
        zeroCrc[3] = static_cast<unsigned char>(v >> 8);
        zeroCrc[4] = static_cast<unsigned char>(v);
        if (computeGDL90CRC(zeroCrc.data(), 5) == 0) break;
    }
    ASSERT_EQ(computeGDL90CRC(zeroCrc.data(), 5), 0);
    // The parser that has already seen check sequences is used on purpose. Here the zeros equal
    // the calculated value, so the frame is accepted as correct and not as one without a check
    // sequence.
    EXPECT_EQ(acceptedAt(checked, unchecked(zeroCrc)).size(), 1u);
}

// ---------------------------------------------------------------- dispatch

// Every kind needs its whole layout (a Levil AoA message its first fields); one byte less is
// Unknown with the id kept.
TEST(GDL90Decode, MessagesShorterThanTheirLayoutAreUnknown) {
    struct Case {
        Bytes head;  // id and sub-ids
        size_t size;
        int type;
    };
    // Sizes count the message from its id to its last byte, without flags and check bytes. The
    // head lists as many leading bytes as are needed to choose the kind.
    const Case cases[] = {
        {{0x00}, 7, IGDL90Message::HEARTBEAT},
        {{0x07}, 436, IGDL90Message::UAT_UPLINK},
        {{0x0A}, 28, IGDL90Message::OWNSHIP},
        {{0x0B}, 5, IGDL90Message::OWNSHIP_GEO_ALT},
        {{0x14}, 28, IGDL90Message::TRAFFIC},
        {{0x65, 0x00}, 39, IGDL90Message::FFID},
        {{0x65, 0x01}, 12, IGDL90Message::FFAHRS},
        {{0xCC}, 2, IGDL90Message::STRATUX_HEARTBEAT},
        {{0x4C, 0x45, 0x01, 0x01}, 22, IGDL90Message::STRATUX_AHRS},
        {{0x4C, 0x45, 0x02, 0x00}, LevilAoAMessage::kShortestSize, IGDL90Message::LEVIL_AOA},
        {{0x4C, 0x45, 0x07}, 10, IGDL90Message::LEVIL_GPS_STATUS},
        {{0x3D}, 35, IGDL90Message::TALOS_PRESSURE},
        {{0x41}, 21, IGDL90Message::TALOS_TEMPERATURE},
        {{0x42}, 37, IGDL90Message::TALOS_GPS},
        {{0x3E}, 29, IGDL90Message::TALOS_GYRO},
        {{0x3F}, 29, IGDL90Message::TALOS_ACC},
        {{0x53}, 49, IGDL90Message::TALOS_AOA},
        {{0x47}, 53, IGDL90Message::TALOS_ATTITUDE},
        {{0x48}, 78, IGDL90Message::TALOS_COMPASS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << int(c.head[0]) << " size " << c.size);
        // The filler 0x11 is arbitrary: the type must follow from the head and the length, not
        // from the field values. A message with nonsense in its fields still gets its type.
        Bytes message(c.size, 0x11);
        std::copy(c.head.begin(), c.head.end(), message.begin());
        auto full = decodeAll(frameOf(message));
        ASSERT_EQ(full.size(), 1u);
        EXPECT_EQ(full[0]->getType(), c.type);

        // Only the last byte is removed and the frame is built again with a new check sequence. It
        // is therefore accepted as a frame, and the length alone makes it Unknown.
        message.pop_back();
        auto shorter = decodeAll(frameOf(message));
        ASSERT_EQ(shorter.size(), 1u);
        ASSERT_EQ(shorter[0]->getType(), IGDL90Message::UNKNOWN);
        EXPECT_EQ(static_cast<UnknownGDL90Message*>(shorter[0].get())->id, c.head[0]);
    }

    // Sub-ids that match no row, and ids no one defines.
    for (const Bytes& message : {Bytes(30, 0x4C), Bytes{0x4C, 0x45, 0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0},
                                 Bytes{0x65, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Bytes(40, 0x99)}) {
        // These messages are long enough that length is not the reason for the result. Thirty
        // bytes of 0x4C have 0x4C as second byte where the Levil and Stratux rows have 0x45, so
        // the first byte by itself does not select a row.
        auto m = decodeAll(frameOf(message));
        ASSERT_EQ(m.size(), 1u);
        ASSERT_EQ(m[0]->getType(), IGDL90Message::UNKNOWN);
        EXPECT_EQ(static_cast<UnknownGDL90Message*>(m[0].get())->id, message[0]);
    }
    // A null pointer with length 0 is allowed and still yields a message object, so callers need
    // not test for an empty result.
    EXPECT_EQ(GDL90Parser::decodeMessage(nullptr, 0)->getType(), IGDL90Message::UNKNOWN);
    // The names are looked up by type number, so table and enumeration must keep the same order. A
    // type inserted in only one of them would shift the names after it.
    EXPECT_STREQ(IGDL90Message::type2Name[IGDL90Message::OWNSHIP_GEO_ALT], "OWNSHIP_GEO_ALT");
    EXPECT_STREQ(IGDL90Message::type2Name[IGDL90Message::LEVIL_GPS_STATUS], "LEVIL_GPS_STATUS");
}

// A short frame after a long one of the same id must not pick up the long one's bytes.
TEST(GDL90Decode, NothingIsReadFromAnEarlierFrame) {
    // 20 of the 28 bytes are kept. The other eight would still be found in a reused buffer if the
    // decoder went by the id and not by the length of the current frame.
    Bytes shortTraffic(kTrafficReport.begin(), kTrafficReport.begin() + 20);
    auto all = decodeAll(join({frameOf(kTrafficReport), frameOf(shortTraffic)}));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->getType(), IGDL90Message::TRAFFIC);
    EXPECT_EQ(all[1]->getType(), IGDL90Message::UNKNOWN);
}

// ---------------------------------------------------------------- GDL 90 standard messages

TEST(GDL90Decode, Heartbeat) {
    auto hb = decodeAs<HeartbeatGDL90Message>(kHeartbeat);
    ASSERT_TRUE(hb);
    EXPECT_EQ(hb->statusByte1, 0x81);
    EXPECT_EQ(hb->statusByte2, 0x41);
    // The time is little-endian: DB D0 reads as 0xD0DB, or 53467 seconds, which is 14:51:07. Bit 7
    // of the second status byte, 0x41, is clear, so nothing is added.
    EXPECT_EQ(hb->secondsSinceMidnight, 0xD0DBu);
    EXPECT_EQ(hb->messageCount, 0x0208);
    // The seconds since midnight are a field of their own and do not count as the message's time
    // stamp.
    EXPECT_FALSE(hb->isTimeStampAvail());
    EXPECT_TRUE(hb->isValidMsg());

    // Bit 7 of status byte 2 is bit 16 of the time.
    hb = decodeAs<HeartbeatGDL90Message>({0x00, 0x00, 0x80, 0x34, 0x12, 0x00, 0x00});
    ASSERT_TRUE(hb);
    // The 16-bit field ends at 65535, short of the 86400 seconds of a day, hence the extra bit:
    // 0x1234 plus 0x10000 is 70196 seconds.
    EXPECT_EQ(hb->secondsSinceMidnight, 0x11234u);
}

TEST(GDL90Decode, TrafficReportExampleOfTheInterfaceDocument) {
    auto t = decodeAs<TrafficGDL90Message>(kTrafficReport);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->trafficAlertStatus);
    EXPECT_EQ(t->addressType, 0);
    // The leading zero makes this literal octal. It equals 0xAB4549, the three address bytes of
    // the example.
    EXPECT_EQ(t->address, 052642511u);
    // The document gives the position rounded to 5 decimals; one step of the encoding is 2.1e-5.
    EXPECT_NEAR(t->pos.latitude, 44.90708, 2.2e-5);
    EXPECT_NEAR(t->pos.longitude, -122.99488, 2.2e-5);
    EXPECT_TRUE(t->posAvail);
    EXPECT_TRUE(t->altitudeValid);
    // The altitude is the 12-bit value 0x0F0, or 240, in steps of 25 ft from -1000 ft: 240 x 25 -
    // 1000 = 5000 ft. It is stored in metres. The low four bits of the same byte pair hold the
    // miscellaneous flags, here 9.
    EXPECT_NEAR(t->pressureAltitude, 5000 * 0.3048, 1e-9);
    EXPECT_EQ(t->miscId, 1);  // true track
    EXPECT_TRUE(t->isAirborne);
    EXPECT_FALSE(t->isExtrapolated);
    EXPECT_EQ(t->navigationIntegrityCategory, 10);
    EXPECT_EQ(t->navigationAccuracyCategoryPosition, 9);
    EXPECT_TRUE(t->velocityAvailable);
    // Horizontal speed is the 12-bit value 0x07B and stays in knots, unlike altitude and vertical
    // speed, which are converted to metres and metres per second.
    EXPECT_EQ(t->velocity, 123.0);
    EXPECT_TRUE(t->verticalSpeedAvailable);
    // The vertical speed field holds 1, in steps of 64 ft/min, which gives 0.32512 m/s.
    EXPECT_NEAR(t->verticalSpeed, 64 * 0.3048 / 60, 1e-12);
    // The track byte divides the circle into 256 steps: 0x20 is 32, and 32 x 360 / 256 = 45.
    EXPECT_EQ(t->track, 45.0);
    EXPECT_EQ(t->emitterCategory, 1);
    // The call sign occupies eight bytes, and the three trailing blanks are removed.
    EXPECT_EQ(t->callSign, "N825V");
    EXPECT_EQ(t->emergencyPriorityCode, 0);

    // The same layout under the Ownship id.
    Bytes ownship = kTrafficReport;
    ownship[0] = 0x0A;
    auto o = decodeAs<OwnShipGDL90Message>(ownship);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->getType(), IGDL90Message::OWNSHIP);
    EXPECT_EQ(o->callSign, "N825V");
    EXPECT_EQ(o->address, t->address);

    std::ostringstream printed;
    o->print(printed);
    // Searching backwards from position 0 can match only at the very start, so this tests what the
    // printed text begins with.
    EXPECT_EQ(printed.str().rfind("OwnShipGDL90Message", 0), 0u);
    EXPECT_NE(printed.str().find("callSign: N825V"), std::string::npos);
}

TEST(GDL90Decode, TrafficReportFieldEdges) {
    // Each case patches the document example.
    struct Case {
        const char* name;
        // Pairs of byte offset in the message and new value. Bytes not listed keep the value of
        // the example, so a check can also confirm that neighbouring fields are unaffected.
        std::vector<std::pair<size_t, unsigned char>> patch;
        void (*check)(const TrafficGDL90Message&);
    };
    // Latitude and longitude are signed 24-bit counts of 180 / 2^23 degrees. 0x800000 is -8388608
    // and gives -180, 0x200000 is 2097152 and gives 45, and 0xFFFFFF is -1, one step west of zero.
    // Without sign extension the first and the last would come out positive.
    const Case cases[] = {
        {"latitude -180",
         {{5, 0x80}, {6, 0x00}, {7, 0x00}},
         [](const TrafficGDL90Message& t) { EXPECT_DOUBLE_EQ(t.pos.latitude, -8388608 * 2.14576721191406e-5); }},
        {"latitude 45",
         {{5, 0x20}, {6, 0x00}, {7, 0x00}},
         [](const TrafficGDL90Message& t) { EXPECT_NEAR(t.pos.latitude, 45.0, 1e-9); }},
        {"longitude just west of 0",
         {{8, 0xFF}, {9, 0xFF}, {10, 0xFF}},
         [](const TrafficGDL90Message& t) { EXPECT_NEAR(t.pos.longitude, -2.14576721191406e-5, 1e-15); }},
        {"altitude 0x000 is -1000 ft",
         {{11, 0x00}, {12, 0x09}},
         [](const TrafficGDL90Message& t) {
             EXPECT_TRUE(t.altitudeValid);
             // A raw value of 0 is a real altitude, the bottom of the scale at -1000 ft or -304.8
             // m, and must not be mistaken for a missing one.
             EXPECT_NEAR(t.pressureAltitude, -304.8, 1e-9);
         }},
        {"altitude 0xFFF is not available",
         {{11, 0xFF}, {12, 0xF9}},
         [](const TrafficGDL90Message& t) {
             EXPECT_FALSE(t.altitudeValid);
             EXPECT_EQ(t.pressureAltitude, 0.0);
             // The missing altitude must not affect the flags that share its second byte: the low
             // nibble of 0xF9 is still 9.
             EXPECT_EQ(t.miscId, 1);
         }},
        {"misc: magnetic heading, extrapolated, on ground",
         {{12, 0x06}},
         [](const TrafficGDL90Message& t) {
             // The low nibble 6 is binary 0110: the two lowest bits give 2, the next bit marks
             // extrapolation, and the clear top bit means on the ground.
             EXPECT_EQ(t.miscId, 2);
             EXPECT_TRUE(t.isExtrapolated);
             EXPECT_FALSE(t.isAirborne);
         }},
        {"vertical speed 0x800 is not available",
         {{15, 0xB8}, {16, 0x00}},
         [](const TrafficGDL90Message& t) {
             EXPECT_FALSE(t.verticalSpeedAvailable);
             EXPECT_EQ(t.verticalSpeed, 0.0);
             // Byte 15 is shared. Its high nibble B ends the speed 0x07B, and its low nibble 8
             // begins the vertical speed, so marking the latter as missing leaves 123 kt intact.
             EXPECT_EQ(t.velocity, 123.0);
         }},
        {"vertical speed 0xFFF is -64 ft/min",
         {{15, 0xBF}, {16, 0xFF}},
         [](const TrafficGDL90Message& t) {
             EXPECT_TRUE(t.verticalSpeedAvailable);
             // The 12-bit field is signed, so 0xFFF is -1 and gives -64 ft/min. In the speed field
             // the same bits mean not available; here that mark is 0x800.
             EXPECT_NEAR(t.verticalSpeed, -0.32512, 1e-12);
         }},
        {"velocity 0xFFF is not available",
         {{14, 0xFF}, {15, 0xF0}},
         [](const TrafficGDL90Message& t) {
             EXPECT_FALSE(t.velocityAvailable);
             EXPECT_EQ(t.velocity, 0.0);
         }},
        {"alert, address type 9 reads as 6",
         {{1, 0x19}},
         [](const TrafficGDL90Message& t) {
             EXPECT_TRUE(t.trafficAlertStatus);
             // The high nibble 1 sets the alert. The low nibble 9 lies beyond the known address
             // types and is reduced to 6, so users of the field do not see values above that.
             EXPECT_EQ(t.addressType, 6);
         }},
        {"call sign with spaces and zero bytes",
         {{19, 'A'}, {20, 'B'}, {21, '1'}, {22, '2'}, {23, ' '}, {24, ' '}, {25, 0}, {26, 0}},
         [](const TrafficGDL90Message& t) { EXPECT_EQ(t.callSign, "AB12"); }},
        {"track 255, emitter 14, emergency 5",
         {{17, 0xFF}, {18, 14}, {27, 0x50}},
         [](const TrafficGDL90Message& t) {
             // The largest byte gives 358.59375 degrees. Scaling by 256 and not 255 keeps the
             // track below a full turn.
             EXPECT_DOUBLE_EQ(t.track, 255 * 360.0 / 256);
             EXPECT_EQ(t.emitterCategory, 14);
             EXPECT_EQ(t.emergencyPriorityCode, 5);
         }},
        {"no position: latitude, longitude and NIC zero",
         {{5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}, {13, 0x09}},
         [](const TrafficGDL90Message& t) { EXPECT_FALSE(t.posAvail); }},
        {"NIC alone marks a position",
         {{5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}, {13, 0x1E}},
         [](const TrafficGDL90Message& t) {
             // Zero latitude and longitude are a possible place, so they mean no position only
             // when NIC is zero as well. 0x1E has NIC 1 in the high nibble and NACp 14 in the low
             // one.
             EXPECT_TRUE(t.posAvail);
             EXPECT_EQ(t.navigationAccuracyCategoryPosition, 14);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes message = kTrafficReport;
        // The patch goes into a fresh copy of the example, so no case sees the changes of the one
        // before.
        for (const auto& p : c.patch) message[p.first] = p.second;
        auto t = decodeAs<TrafficGDL90Message>(message);
        ASSERT_TRUE(t);
        c.check(*t);
    }
}

TEST(GDL90Decode, OwnshipGeometricAltitude) {
    struct Case {
        Bytes message;
        double altitude;
        bool warning;
        double vfom;
        bool available;
    };
    // Altitude is a signed count of 5 ft, high byte first: 0x0064 is 100 and gives 500 ft, 0xFF9C
    // is -100 and gives -500 ft. In the second word the top bit is the warning and the other 15
    // bits are the figure of merit, so 0x8032 is a warning with 50. The figure 0x7FFF means not
    // available, but it is still stored.
    const Case cases[] = {
        {{0x0B, 0x00, 0x64, 0x00, 0x0A}, 500 * 0.3048, false, 10, true},
        {{0x0B, 0xFF, 0x9C, 0x80, 0x32}, -500 * 0.3048, true, 50, true},
        {{0x0B, 0x0F, 0xFF, 0x7F, 0xFF}, 4095 * 5 * 0.3048, false, 0x7FFF, false},
        // The warning bit does not make a missing figure of merit available.
        {{0x0B, 0x00, 0x64, 0xFF, 0xFF}, 500 * 0.3048, true, 0x7FFF, false},
    };
    for (const Case& c : cases) {
        auto g = decodeAs<OwnShipGeoAltGDL90Message>(c.message);
        ASSERT_TRUE(g);
        EXPECT_NEAR(g->altitude, c.altitude, 1e-9);
        EXPECT_EQ(g->vfomWarning, c.warning);
        EXPECT_EQ(g->vfom, c.vfom);
        EXPECT_EQ(g->vfomAvailable, c.available);
    }
    // 4095 x 5 ft is the value some devices send for "no altitude".
    EXPECT_NEAR(4095 * 5 * 0.3048, 6240.78, 0.01);
}

TEST(GDL90Decode, UplinkKeepsItsPayload) {
    Bytes message(436, 0);
    message[0] = 0x07;
    message[1] = 0x56;
    message[2] = 0x34;
    message[3] = 0x12;
    // The bytes step by 7 modulo 256, so neighbours differ and the pattern repeats only after 256
    // bytes. A payload copied from a shifted offset would not compare equal.
    for (size_t i = 4; i < message.size(); ++i) message[i] = static_cast<unsigned char>(i * 7);
    auto u = decodeAs<UATUplinkGDL90Message>(message);
    ASSERT_TRUE(u);
    // The three bytes after the id are little-endian, so 56 34 12 reads as 0x123456.
    EXPECT_EQ(u->tor, 0x123456u);
    EXPECT_TRUE(u->torvalid);
    // The 436 bytes are the id, three time bytes and 432 bytes of payload.
    ASSERT_EQ(u->payloadLength, 432u);
    EXPECT_EQ(Bytes(u->payload.get(), u->payload.get() + 432), Bytes(message.begin() + 4, message.end()));

    // All 24 bits set mean that there is no time of reception. The message still decodes, and only
    // its validity flag changes.
    message[1] = message[2] = message[3] = 0xFF;
    u = decodeAs<UATUplinkGDL90Message>(message);
    ASSERT_TRUE(u);
    EXPECT_FALSE(u->torvalid);
}

// ---------------------------------------------------------------- ForeFlight and Stratux

TEST(GDL90Decode, ForeFlightId) {
    Bytes message(39, 0);
    message[0] = 0x65;
    message[2] = 1;  // version
    const Bytes serial = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    std::copy(serial.begin(), serial.end(), message.begin() + 3);
    // The blanks before the short name and after the long one must be removed. The zero bytes that
    // fill the rest of each field must not become part of the name.
    const std::string name = " Box 1", longName = "Box One Pro  ";
    std::copy(name.begin(), name.end(), message.begin() + 11);
    std::copy(longName.begin(), longName.end(), message.begin() + 19);
    auto id = decodeAs<FFIdMessage>(message);
    ASSERT_TRUE(id);
    // The serial number is sent high byte first, unlike the time fields of the heartbeat.
    EXPECT_EQ(id->serialNumber, 0x0123456789ABCDEFull);
    EXPECT_EQ(id->deviceName, "Box 1");
    EXPECT_EQ(id->deviceLongName, "Box One Pro");
    EXPECT_FALSE(id->isOwnShipMSLAltitude);

    message[38] = 0x01;
    // The name now fills bytes 11 to 18 completely, and the long name follows at once at 19. A
    // decoder that looked for a zero byte would run on into "Box One Pro".
    std::fill(message.begin() + 11, message.begin() + 19, 'N');  // eight characters, no terminator
    id = decodeAs<FFIdMessage>(message);
    ASSERT_TRUE(id);
    EXPECT_TRUE(id->isOwnShipMSLAltitude);
    EXPECT_EQ(id->deviceName, "NNNNNNNN");
}

TEST(GDL90Decode, ForeFlightAHRS) {
    // roll -10.0, pitch invalid, heading 0x8384 (magnetic 90.0), IAS 120, TAS invalid
    auto a = decodeAs<FFAHRSMessage>({0x65, 0x01, 0xFF, 0x9C, 0x7F, 0xFF, 0x83, 0x84, 0x00, 0x78, 0xFF, 0xFF});
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->rollValid);
    // 0xFF9C is -100 tenths of a degree.
    EXPECT_DOUBLE_EQ(a->roll, -10.0);
    EXPECT_FALSE(a->pitchValid);
    // An invalid field is stored as 0, and its flag alone tells this apart from a real zero.
    EXPECT_EQ(a->pitch, 0.0);
    EXPECT_TRUE(a->headingValid);
    // The top bit of the heading word marks a magnetic heading and must be removed before scaling:
    // 0x8384 leaves 0x0384, or 900 tenths.
    EXPECT_FALSE(a->isTrueHeading);
    EXPECT_DOUBLE_EQ(a->heading, 90.0);
    EXPECT_TRUE(a->indicatedAirspeedValid);
    EXPECT_EQ(a->indicatedAirspeed, 120.0);
    EXPECT_FALSE(a->trueAirspeedValid);

    a = decodeAs<FFAHRSMessage>({0x65, 0x01, 0x00, 0x64, 0xFF, 0x38, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x82});
    ASSERT_TRUE(a);
    EXPECT_DOUBLE_EQ(a->roll, 10.0);
    EXPECT_DOUBLE_EQ(a->pitch, -20.0);
    // 0xFFFF has the magnetic bit set too, so the invalid mark has to be recognised as a whole
    // word and not read as a heading with that bit.
    EXPECT_FALSE(a->headingValid);
    EXPECT_EQ(a->heading, 0.0);
    EXPECT_FALSE(a->indicatedAirspeedValid);
    EXPECT_TRUE(a->trueAirspeedValid);
    EXPECT_EQ(a->trueAirspeed, 130.0);

    a = decodeAs<FFAHRSMessage>({0x65, 0x01, 0, 0, 0, 0, 0x0E, 0x0F, 0, 0, 0, 0});
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->isTrueHeading);
    // 0x0E0F is 3599 tenths, and the clear top bit makes the heading true.
    EXPECT_DOUBLE_EQ(a->heading, 359.9);
}

TEST(GDL90Decode, StratuxHeartbeatAndAHRS) {
    auto hb = decodeAs<StratuxHeartbeatMessage>({0xCC, 0x0B});
    ASSERT_TRUE(hb);
    EXPECT_TRUE(hb->isGPSValid);
    EXPECT_TRUE(hb->isAHRSValid);
    // The two lowest bits of 0x0B are the validity flags and the version sits above them: 0x0B
    // shifted right by two is 2.
    EXPECT_EQ(hb->protocolVersion, 2);

    const Bytes head = {0x4C, 0x45, 0x01, 0x01};
    // roll 10.0, pitch -5.0, heading 270.0, slip 0.5, yaw rate -3.0, 1.1 g, 95 kt, 5000 raw,
    // +640 ft/min
    auto a = decodeAs<StratuxAHRSMessage>(join({head,
                                                {0x00, 0x64, 0xFF, 0xCE, 0x0A, 0x8C, 0x00, 0x32, 0xFF, 0xE2, 0x00, 0x0B,
                                                 0x00, 0x5F, 0x13, 0x88, 0x02, 0x80}}));
    ASSERT_TRUE(a);
    EXPECT_DOUBLE_EQ(a->roll, 10.0);
    EXPECT_DOUBLE_EQ(a->pitch, -5.0);
    EXPECT_DOUBLE_EQ(a->heading, 270.0);
    EXPECT_DOUBLE_EQ(a->slipSkid, 0.5);
    EXPECT_DOUBLE_EQ(a->yawRate, -3.0);
    // The load 0x000B is 11 tenths of g and is stored in m/s2, so 1.1 becomes 10.791.
    EXPECT_NEAR(a->gLoad, 1.1 * 9.81, 1e-12);
    EXPECT_EQ(a->indicatedAirspeed, 95.0);
    // The raw altitude counts feet from -5000.5 ft. 5000 therefore lies half a foot below zero,
    // which is -0.1524 m.
    EXPECT_NEAR(a->pressureAltitude, -0.1524, 1e-9);
    EXPECT_NEAR(a->verticalSpeed, 640 * 0.3048 / 60, 1e-12);
    for (bool v : {a->rollValid, a->pitchValid, a->headingValid, a->slipSkidValid, a->yawRateValid, a->gLoadValid,
                   a->indicatedAirspeedValid, a->pressureAltitudeValid, a->verticalSpeedValid})
        EXPECT_TRUE(v);

    // 0x7FFF marks every field invalid except the altitude, where 0xFFFF does.
    Bytes invalid = head;
    // Nine fields of two bytes follow the four head bytes and make up the 22 bytes the message
    // needs.
    for (int i = 0; i < 9; ++i) invalid.insert(invalid.end(), {0x7F, 0xFF});
    a = decodeAs<StratuxAHRSMessage>(invalid);
    ASSERT_TRUE(a);
    for (bool v : {a->rollValid, a->pitchValid, a->headingValid, a->slipSkidValid, a->yawRateValid, a->gLoadValid,
                   a->indicatedAirspeedValid, a->verticalSpeedValid})
        EXPECT_FALSE(v);
    EXPECT_TRUE(a->pressureAltitudeValid);
    // For the altitude 0x7FFF is an ordinary value: 32767 - 5000.5 is 27766.5 ft. The field is
    // unsigned and has its own mark for invalid.
    EXPECT_NEAR(a->pressureAltitude, (32767 - 5000.5) * 0.3048, 1e-9);
    EXPECT_EQ(a->gLoad, 0.0);
    // Altitude is the eighth of the two-byte fields, so it starts at 4 + 7 x 2 = 18.
    invalid[18] = invalid[19] = 0xFF;
    a = decodeAs<StratuxAHRSMessage>(invalid);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->pressureAltitudeValid);
}

// ---------------------------------------------------------------- Levil

TEST(GDL90Decode, LevilAoAAndGPSStatus) {
    Bytes aoa(25, 0);
    // The fields after the head have different scales. Byte 4 is in hundredths, 0x32 giving 0.5,
    // and byte 5 is offset by 50, 0x96 or 150 giving 100. Bytes 7 and 8 hold a signed word, 0xFF38
    // or -200, and bytes 9 and 10 hold 0x3039 or 12345.
    const Bytes head = {0x4C, 0x45, 0x02, 0x00, 0x32, 0x96, 0x00, 0xFF, 0x38, 0x30, 0x39};
    std::copy(head.begin(), head.end(), aoa.begin());
    aoa[24] = 0xF6;
    auto a = decodeAs<LevilAoAMessage>(aoa);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->aoaValid);
    EXPECT_FLOAT_EQ(a->aoa, 0.5f);
    EXPECT_TRUE(a->outsideTempValid);
    EXPECT_EQ(a->outsideTemp, 100.0f);
    EXPECT_EQ(a->altitudeOffset, -200.0f);
    EXPECT_EQ(a->turbineSpeed, 12345.0f);
    // The last byte is signed: 0xF6 is -10.
    EXPECT_EQ(a->speedOffset, -10.0f);

    aoa[4] = aoa[5] = 0xFF;
    a = decodeAs<LevilAoAMessage>(aoa);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->aoaValid);
    EXPECT_FALSE(a->outsideTempValid);
    // Unlike the ForeFlight fields, these keep the scaled raw value, 255 hundredths, when invalid.
    // Users must look at the flag, since the number alone looks plausible.
    EXPECT_FLOAT_EQ(a->aoa, 2.55f);  // still stored
    EXPECT_EQ(a->outsideTemp, 205.0f);

    // A box may end the frame early: frames (flags and check bytes counted) of 12, 20, 25 and 29
    // bytes carry the fields up to byte 5, 10, 10 and 24.
    struct Short {
        size_t frame;
        bool altitudeOffset, turbineSpeed, speedOffset;
    };
    // The two bytes were overwritten with the invalid mark above and are set back, so that the cut
    // frames below have valid values to show.
    aoa[4] = 0x32;
    aoa[5] = 0x96;
    for (const Short& c : {Short{12, false, false, false}, Short{20, true, true, false}, Short{25, true, true, false},
                           Short{29, true, true, true}}) {
        SCOPED_TRACE(c.frame);
        // Four bytes of the frame are flags and check bytes, so 12 leaves an 8-byte message. It
        // ends between the two bytes of the altitude offset, which must then count as absent and
        // not be built from one half. The 29-byte frame leaves 25, just enough to include byte 24.
        a = decodeAs<LevilAoAMessage>(Bytes(aoa.begin(), aoa.begin() + static_cast<long>(c.frame - 4)));
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->aoaValid);
        EXPECT_FLOAT_EQ(a->aoa, 0.5f);
        EXPECT_TRUE(a->outsideTempValid);
        EXPECT_EQ(a->outsideTemp, 100.0f);
        EXPECT_EQ(a->altitudeOffsetValid, c.altitudeOffset);
        EXPECT_EQ(a->altitudeOffset, c.altitudeOffset ? -200.0f : 0.0f);
        EXPECT_EQ(a->turbineSpeedValid, c.turbineSpeed);
        EXPECT_EQ(a->turbineSpeed, c.turbineSpeed ? 12345.0f : 0.0f);
        EXPECT_EQ(a->speedOffsetValid, c.speedOffset);
        EXPECT_EQ(a->speedOffset, c.speedOffset ? -10.0f : 0.0f);
    }

    auto g = decodeAs<LevilGPSStatus>({0x4C, 0x45, 0x07, 0x00, 0x03, 0x0C, 0x00, 0x78, 0x05, 0x00});
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->sbasValid);
    EXPECT_EQ(g->numSats, 12);
    // Bytes 6 and 7 hold 0x0078, or 120 tenths.
    EXPECT_FLOAT_EQ(g->power, 12.0f);
    EXPECT_EQ(g->outputRate, 5);
}

// ---------------------------------------------------------------- Talos

TEST(GDL90Decode, TalosMessagesAndTheirRangeTests) {
    struct Case {
        const char* name;
        Bytes message;
        int type;
        bool valid;
    };
    // 0.001 degree is about 1.745e-5 radians, so this value is not zero but still below the limit.
    const float kTooLow = 1e-5f;  // below 0.001 degree in radians
    // Floats that a case does not set are 0, so the kinds whose all-zero fields are valid need to
    // set only the one under test. Attitude and compass refuse an exact 0, so their cases fill the
    // other angles with plausible values. The NaN case matters because every ordered comparison
    // with NaN is false: a test for being out of range would let it through, a test for being in
    // range does not.
    const Case cases[] = {
        {"pressure", TalosBuilder(0x3D, 35).f(17, 1013.2f).f(21, 3.5f).f(25, 51.0f).bytes, 10, true},
        {"pressure, status 2", TalosBuilder(0x3D, 35, 2).f(17, 1013.2f).bytes, 10, false},
        {"pressure, negative airspeed", TalosBuilder(0x3D, 35).f(17, 1013.2f).f(25, -0.01f).bytes, 10, false},
        {"pressure, NaN", TalosBuilder(0x3D, 35).f(17, std::nanf("")).bytes, 10, false},
        {"temperature", TalosBuilder(0x41, 21).f(17, -40.0f).bytes, 11, true},
        {"temperature below absolute zero", TalosBuilder(0x41, 21).f(17, -274.0f).bytes, 11, false},
        {"gps", TalosBuilder(0x42, 37).f(17, 47.5f).f(21, -122.3f).f(25, 500.0f).f(29, 60.0f).f(33, 270.0f).bytes, 12,
         true},
        {"gps, latitude 91", TalosBuilder(0x42, 37).f(17, 91.0f).bytes, 12, false},
        {"gps, groundspeed -11", TalosBuilder(0x42, 37).f(29, -11.0f).bytes, 12, false},
        {"gyro", TalosBuilder(0x3E, 29).f(17, 0.1f).f(21, -6.28f).f(25, 6.28f).bytes, 13, true},
        {"gyro, z beyond a turn per second", TalosBuilder(0x3E, 29).f(25, 6.3f).bytes, 13, false},
        {"acc", TalosBuilder(0x3F, 29).f(17, 0.2f).f(21, -9.81f).f(25, 98.0f).bytes, 14, true},
        {"acc, 10 g", TalosBuilder(0x3F, 29).f(21, -98.1f).bytes, 14, false},
        {"aoa", TalosBuilder(0x53, 49).f(17, 4.0f).f(41, 15.0f).f(45, 12.0f).bytes, 15, true},
        {"aoa, 361", TalosBuilder(0x53, 49).f(45, 361.0f).bytes, 15, false},
        {"attitude", TalosBuilder(0x47, 53).f(17, 0.1745f).f(21, -0.05f).f(25, 3.0f).bytes, 16, true},
        {"attitude, roll exactly 0", TalosBuilder(0x47, 53).f(17, 0.0f).f(21, -0.05f).f(25, 3.0f).bytes, 16, false},
        {"attitude, pitch stuck near 0", TalosBuilder(0x47, 53).f(17, 0.1f).f(21, kTooLow).f(25, 3.0f).bytes, 16,
         false},
        {"attitude, yaw a full turn", TalosBuilder(0x47, 53).f(17, 0.1f).f(21, 0.1f).f(25, 6.2833f).bytes, 16, false},
        {"compass", TalosBuilder(0x48, 78).f(17, 350.0f).f(21, 355.0f).bytes, 17, true},
        {"compass, heading exactly 0", TalosBuilder(0x48, 78).f(17, 0.0f).f(21, 355.0f).bytes, 17, false},
        {"compass, 360 is still a heading", TalosBuilder(0x48, 78).f(17, 10.0f).f(21, 360.0f).bytes, 17, true},
        {"compass, true heading 361", TalosBuilder(0x48, 78).f(17, 10.0f).f(21, 361.0f).bytes, 17, false},
    };
    resetRecordProblemReports();
    // Reports about record contents are expected on standard output, while the parser's framing
    // diagnostics go to the error stream.
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto all = decodeAll(frameOf(c.message));
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0]->getType(), c.type);
        // A value out of range makes the message invalid but does not turn it into Unknown: it is
        // still delivered with its type and time stamp.
        EXPECT_EQ(all[0]->isValidMsg(), c.valid);
        EXPECT_TRUE(all[0]->isTimeStampAvail());
        EXPECT_EQ(all[0]->getTimeStampIfAvail(), 12.5);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    // One report per kind of bad record per interval, however many arrived.
    EXPECT_EQ(out.find("Bad angles: roll: 0 pitch: "), 0u) << out;
    // Three attitude cases fail, but only the first, with roll 0, is printed. The refused compass
    // headings are a kind of their own and get a separate line.
    EXPECT_EQ(out.find("Bad angles", 1), std::string::npos) << out;
    EXPECT_NE(out.find("Invalid heading: 0 trueHeading: 355"), std::string::npos) << out;
}

TEST(GDL90Decode, TalosFieldsAreKeptEvenWhenInvalid) {
    auto p =
        decodeAs<TalosPressureMessage>(TalosBuilder(0x3D, 35, 0, -1.0).f(17, 990.5f).f(21, 2.25f).f(25, 40.0f).bytes);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->isValidMsg());
    // The stamp is stored as received, even when it is negative.
    EXPECT_EQ(p->timeStamp, -1.0);
    EXPECT_EQ(p->staticPressure, 990.5f);
    EXPECT_EQ(p->pitotPressure, 2.25f);
    EXPECT_EQ(p->airspeed, 40.0f);
    std::ostringstream printed;
    p->print(printed);
    // An invalid message prints a single line without its values, although the fields can still be
    // read from the object.
    EXPECT_EQ(printed.str(), "TalosPressureMessage invalid\n");

    TalosBuilder gps(0x42, 37);
    gps.f(17, 47.5f).f(21, -122.25f).f(25, 512.0f).f(29, 60.5f).f(33, 270.0f);
    const Bytes header = {1, 9, 14, 5, 59, 0xE7, 0x03};  // fix, 9 satellites, 14:05:59.999
    // The header fills bytes 2 to 8, between the status byte and the time stamp at 9, so the stamp
    // and the floats stay as they were built.
    std::copy(header.begin(), header.end(), gps.bytes.begin() + 2);
    auto g = decodeAs<TalosGPSMessage>(gps.bytes);
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->isValidMsg());
    EXPECT_TRUE(g->hasFix);
    EXPECT_EQ(g->numberOfSatellites, 9);
    EXPECT_EQ(g->hour, 14);
    EXPECT_EQ(g->minute, 5);
    EXPECT_EQ(g->second, 59);
    EXPECT_EQ(g->millisecond, 999);  // little-endian 0x03E7
    EXPECT_TRUE(g->timeValid);
    EXPECT_EQ(g->latitude, 47.5f);
    EXPECT_EQ(g->longitude, -122.25f);
    EXPECT_EQ(g->altitude, 512.0f);
    EXPECT_EQ(g->groundspeed, 60.5f);
    EXPECT_EQ(g->groundtrack, 270.0f);

    // Clearing the header removes the fix and the time together. The message itself still decodes,
    // so users must look at both flags before relying on position or clock.
    std::fill(gps.bytes.begin() + 2, gps.bytes.begin() + 9, 0);
    g = decodeAs<TalosGPSMessage>(gps.bytes);
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->hasFix);
    EXPECT_FALSE(g->timeValid);

    // Nine different values in nine neighbouring floats: two fields swapped, or read from the
    // wrong offset, would show at once.
    auto a = decodeAs<TalosAttitudeMessage>(TalosBuilder(0x47, 53)
                                                .f(17, 0.5f)
                                                .f(21, 0.25f)
                                                .f(25, 1.5f)
                                                .f(29, 0.1f)
                                                .f(33, 0.2f)
                                                .f(37, 0.3f)
                                                .f(41, 0.4f)
                                                .f(45, 0.5f)
                                                .f(49, 0.6f)
                                                .bytes);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->roll, 0.5f);
    EXPECT_EQ(a->pitch, 0.25f);
    EXPECT_EQ(a->yaw, 1.5f);
    EXPECT_EQ(a->slipBall, 0.1f);
    EXPECT_EQ(a->turnCoordinator, 0.2f);
    EXPECT_EQ(a->qx, 0.3f);
    EXPECT_EQ(a->qy, 0.4f);
    EXPECT_EQ(a->qz, 0.5f);
    EXPECT_EQ(a->qw, 0.6f);

    // The second and third values sit at 41 and 45, not right after the first at 17. The floats
    // between them stay zero, so reading the wrong offset would fail here.
    auto aoa = decodeAs<TalosAoAMessage>(TalosBuilder(0x53, 49).f(17, 4.5f).f(41, -1.0f).f(45, 15.0f).bytes);
    ASSERT_TRUE(aoa);
    EXPECT_EQ(aoa->AoA, 4.5f);
    EXPECT_EQ(aoa->cleanAoA, -1.0f);
    EXPECT_EQ(aoa->dirtyAoA, 15.0f);
}


namespace gdl90_uplink_print_test {

// 6-bit DLAC codes of a text of A-Z, blanks, digits and punctuation, packed 4 codes to 3 bytes.
Bytes dlacOf(const std::string& text) {
    // A letter becomes its place in the alphabet, and digits and punctuation keep their ASCII
    // value, which lies below 64 and fits six bits. The text must stay within that set: a
    // lower-case letter would need a seventh bit and spoil the code before it.
    std::vector<unsigned> codes;
    for (char c : text) codes.push_back(c == ' ' ? 0u : (c >= 'A' && c <= 'Z') ? unsigned(c - 'A' + 1) : unsigned(c));
    Bytes out;
    unsigned bits = 0, count = 0;
    for (unsigned code : codes) {
        // Old bits drift upwards and are never cleared, which does no harm: the low count bits
        // alone are still to be written, and the cast to a byte drops the rest. META has the codes
        // 13, 5, 20 and 1 and becomes 34 55 01.
        bits = (bits << 6) | code;
        count += 6;
        while (count >= 8) {
            out.push_back(static_cast<unsigned char>(bits >> (count - 8)));
            count -= 8;
        }
    }
    // Leftover bits are moved to the top of a last byte and padded with zeros. The 26 characters
    // of the report below take 156 bits, so four bits remain after 19 bytes and the result has 20.
    if (count > 0) out.push_back(static_cast<unsigned char>(bits << (8 - count)));
    return out;
}

TEST(GDL90Print, UplinkShowsHeaderFramesAndText) {
    Bytes message(436, 0);
    message[0] = 0x07;
    message[1] = message[2] = message[3] = 0xFF;
    Bytes payload(432, 0);
    // Ground station at 45 N, 270 E (raw 0x200000 and 0xC00000), position valid, slot 3, site 2.
    const Bytes header = {0x40, 0x00, 0x01, 0x80, 0x00, 0x01, 0xA3, 0x20};
    // The latitude takes 23 bits, so the longitude begins with the lowest bit of the third byte
    // and ends in the sixth, whose last bit marks the position as valid. The low five bits of 0xA3
    // are the slot, 3, and the high nibble of 0x20 is the site, 2.
    std::copy(header.begin(), header.end(), payload.begin());
    // One FIS-B frame: product 413, time option 0 at 18:53, DLAC text.
    Bytes apdu = {0x06, 0x74, 0x00 | (18 << 2) | (53 >> 4), static_cast<unsigned char>((53 & 15) << 4)};
    const Bytes text = dlacOf("METAR KBOS 121854Z 24015KT");
    apdu.insert(apdu.end(), text.begin(), text.end());
    // The frame length has nine bits: eight in this byte and the lowest one at the top of the
    // next. The 24 bytes here, 4 of header and 20 of text, give 12 and 0. The remaining bits of
    // the second byte stay zero, which is frame type 0.
    payload[8] = static_cast<unsigned char>(apdu.size() >> 1);
    payload[9] = static_cast<unsigned char>((apdu.size() & 1) << 7);
    std::copy(apdu.begin(), apdu.end(), payload.begin() + 10);
    // The payload starts after the id and the three time bytes. Behind the one frame it is all
    // zero, and the expected output shows that this is not printed as further frames.
    std::copy(payload.begin(), payload.end(), message.begin() + 4);
    auto u = decodeAs<UATUplinkGDL90Message>(message);
    ASSERT_TRUE(u);
    std::ostringstream out;
    u->print(out);
    const std::string printed = out.str();
    // The comparison starts at the uplink header, so whatever is printed before it is not fixed by
    // this test. From there on the text must match to the last character, line breaks included.
    const size_t start = printed.find("UATUplinkHeader: ");
    ASSERT_NE(start, std::string::npos) << printed;
    EXPECT_EQ(printed.substr(start),
              "UATUplinkHeader: \npositionValid: 1\nutcCoupled: 1\nappDataValid: 1\nsitePos: 270.000000, 45.000000\n"
              "slotId: 3\ntisbSiteId: 2\n"
              "offset: 8, frameType: 0, length: 24\n"
              "UATFISBHeader:\na_flag: 0 g_flag: 0 p_flag: 0 s_flag: 0monthday_valid: 0 seconds_valid: 0\n"
              "product_id: 413 product name: Generic Textual Data Product APDU Payload Format Type 2 format: "
              "FISB_TEXT_DLAC\nmonth: 0 day: 0 hours: 18 minutes: 53 seconds: 0\nlength: 20\n"
              "Dlac text:\nMETAR KBOS 121854Z 24015KT\n");
}

}  // namespace gdl90_uplink_print_test

}  // namespace gdl90_parser_test
