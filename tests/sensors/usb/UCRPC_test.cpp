// The unit's frame protocol: frames against an independent encoder (Python's zlib.crc32), call
// bookkeeping, resending on the test clock, the send budget, and two endpoints over a lossy line.
#include "sensors/usb/UCRPC.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "common/timing.h"

namespace ucrpc_test {

using Rpc = UCRPC::UCRPC<>;
using Caller = UCRPC::IUCRemoteProcedureCaller;

// Bytes in and out of one side of the line.
class Line : public ICommunicationEndpoint {
public:
    // Hands over at most size bytes from the front of the queue. An idle line gives 0 and an
    // unplugged one -1, so the endpoint can tell silence from loss. The check of gone comes first,
    // so queued bytes stay in place while the device is away.
    int recv(void* buffer, int size) override {
        if (gone) return -1;
        int n = 0;
        auto* out = static_cast<unsigned char*>(buffer);
        while (n < size && !in.empty()) {
            out[n++] = in.front();
            in.pop_front();
        }
        return n;
    }
    // Takes all bytes and reports success each time. They pile up in out across calls, so an
    // expectation on out covers every write since the test last cleared it.
    bool send(const void* data, int length) override {
        const auto* p = static_cast<const unsigned char*>(data);
        out.insert(out.end(), p, p + length);
        ++sends;
        return true;
    }
    void feed(const std::vector<unsigned char>& bytes) { in.insert(in.end(), bytes.begin(), bytes.end()); }
    std::deque<unsigned char> in;
    std::vector<unsigned char> out;
    int sends = 0;
    bool gone = false;  // the device unplugged: every receive fails
};

// Copies the reply bytes instead of keeping the pointer, so that tests can compare them after the
// callback has returned.
struct Results : Caller {
    void OnProcedureResult(const unsigned char* data, uint16_t length, uint16_t functionId) override {
        results.push_back({functionId, std::vector<unsigned char>(data, data + length)});
    }
    void OnProcedureError(ProcedureError error, uint16_t functionId) override { errors.push_back({functionId, error}); }
    std::vector<std::pair<uint16_t, std::vector<unsigned char>>> results;
    std::vector<std::pair<uint16_t, int>> errors;
};

// Answers with its argument bytes each plus one.
struct Echo : UCRPC::IUCRemoteProcedureCallReceiver {
    // Answers from inside the call: returnValue names neither function nor uid, so the answer
    // belongs to the call being handled. An argument byte of 0xFF wraps to 0.
    void callProcedure(UCRPC::IUCRPC* rpc, uint16_t, const unsigned char* data, uint16_t length) override {
        ++calls;
        std::vector<unsigned char> r(data, data + length);
        for (unsigned char& b : r) ++b;
        rpc->returnValue(r.data(), static_cast<uint16_t>(r.size()));
    }
    int calls = 0;
};

// Registers the even ids from 30 (i = 0) down to 2 (i = 14), all with the same receiver. Id 30 is
// therefore a known function in the tests below and 99 an unknown one.
std::array<UCRPC::RegisteredFunction, 15> table(Echo* echo) {
    std::array<UCRPC::RegisteredFunction, 15> t;
    for (size_t i = 0; i < t.size(); ++i) t[i] = {static_cast<uint16_t>(30 - 2 * i), echo};  // unsorted on purpose
    return t;
}

// Two lower-case digits a byte, zero-padded, as Python's hex() prints them; the comparison of the
// two encoders is one of text.
std::string hexOf(const std::vector<unsigned char>& b) {
    std::string s;
    char x[3];
    for (unsigned char v : b) {
        std::snprintf(x, sizeof x, "%02x", v);
        s += x;
    }
    return s;
}

// The frame as an independent encoder writes it.
std::string pythonFrames(const std::string& cases) {
    // The CRC covers id, uid and payload before escaping, and is escaped itself because it joins
    // the body first. 0xAA becomes CC 55 and 0xCC becomes CC 33, so a bare 0xAA can be nothing but
    // a frame boundary. An empty payload leaves an empty third field, which fromhex accepts.
    const std::string script =
        "import sys, zlib\n"
        "for line in sys.stdin.read().split():\n"
        "    fid, uid, payload = line.split(',')\n"
        "    fid = int(fid); uid = int(uid); payload = bytes.fromhex(payload)\n"
        "    body = bytes([fid & 255, fid >> 8, uid]) + payload\n"
        "    body += zlib.crc32(body).to_bytes(4, 'little')\n"
        "    out = bytearray([0xAA])\n"
        "    for b in body:\n"
        "        out += bytes([0xCC, b ^ 0xFF]) if b in (0xAA, 0xCC) else bytes([b])\n"
        "    out.append(0xAA)\n"
        "    print(out.hex())\n";
    const std::string path = ::testing::TempDir() + "/ucrpc_frames.py";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(script.c_str(), f);
    std::fclose(f);
    // The cases hold digits, commas, hex letters and spaces, so single quotes are enough to pass
    // them through the shell as one argument.
    const std::string command = "echo '" + cases + "' | python3 " + path;
    FILE* p = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (p != nullptr && std::fgets(buffer, sizeof buffer, p) != nullptr) output += buffer;
    // If the pipe could not be opened the output stays empty, and the comparison with the expected
    // frames fails.
    if (p != nullptr) pclose(p);
    return output;
}

// The order of the members matters: rpc keeps working with line and functions, and functions
// points at echo, so all three are declared before it and destroyed after it. The clock is
// installed before any endpoint exists.
class Frames : public ::testing::Test {
protected:
    ManualClock clock{1000000000ull};
    ScopedClock scoped{clock};
    Line line;
    Echo echo;
    std::array<UCRPC::RegisteredFunction, 15> functions = table(&echo);
    Rpc rpc{&line, &functions};
    Results caller;

    // Builds a frame with an endpoint and a line of its own, so the uids, pending calls and output
    // of rpc are not touched. With true as the last argument the bytes are in capture at once,
    // without an update. Many tests take the result as the expected value, which rests on the
    // comparison with Python's encoder below.
    std::vector<unsigned char> frame(uint16_t fid, uint8_t uid, const std::vector<unsigned char>& payload) {
        Line capture;
        std::array<UCRPC::RegisteredFunction, 15> none{};
        Rpc writer(&capture, &none);
        writer.writeFunctionPackage(fid, uid, payload.data(), static_cast<uint16_t>(payload.size()), true);
        return capture.out;
    }
};

TEST_F(Frames, CrcIsZlibs) {
    // 0xCBF43926 is the published check value of CRC-32 for these nine digits.
    EXPECT_EQ(Rpc::crc(reinterpret_cast<const unsigned char*>("123456789"), 9), 0xCBF43926u);
}

TEST_F(Frames, MatchAnIndependentEncoder) {
    struct Case {
        uint16_t fid;
        uint8_t uid;
        std::vector<unsigned char> payload;
    };
    // The second case needs escapes in id, uid and payload, and also carries 0x55 and 0x33, which
    // are what 0xAA and 0xCC turn into after the escape byte and must pass unchanged when they
    // stand alone. The last payload doubles from 265 to 530 bytes on the line.
    std::vector<Case> cases = {{1, 0, {0x00}},
                               {0xAACC, 0xAA, {0xAA, 0xCC, 0x55, 0x33, 0x00, 0xFF}},
                               {0x8003, 200, {}},
                               {0x4007, 9, {3}},
                               {12, 255, std::vector<unsigned char>(265, 0xAA)}};
    // A payload whose CRC holds 0xAA or 0xCC bytes too.
    for (int k = 0; k < 300 && cases.size() < 8; ++k) {
        // The bytes the CRC of the case {5, 1, {k}} is taken over: id low, id high, uid, payload.
        // They have to match the case pushed below, or the search would look at the CRC of another
        // frame.
        std::vector<unsigned char> body = {5, 0, 1, static_cast<unsigned char>(k)};
        const uint32_t c = Rpc::crc(body.data(), body.size());
        for (int s = 0; s < 32; s += 8)
            if (((c >> s) & 0xFF) == 0xAA || ((c >> s) & 0xFF) == 0xCC) {
                cases.push_back({5, 1, {static_cast<unsigned char>(k)}});
                // One entry for each k, even when two of its CRC bytes need an escape.
                break;
            }
    }
    std::string input, expected;
    for (const Case& c : cases) {
        input += std::to_string(c.fid) + "," + std::to_string(c.uid) + "," + hexOf(c.payload) + " ";
        expected += hexOf(frame(c.fid, c.uid, c.payload)) + "\n";
    }
    // Five cases are fixed, so a sixth proves that the search found at least one CRC with an
    // escaped byte.
    ASSERT_GE(cases.size(), 6u);
    EXPECT_EQ(pythonFrames(input), expected);
}

TEST_F(Frames, CallWithoutArgumentsCarriesOneZeroByte) {
    rpc.callRemoteProcedure(7, &caller);
    EXPECT_EQ(line.out, frame(7, 1, {0x00}));
    line.out.clear();
    // The second call takes uid 2 and its integer goes out low byte first, as 1, 2, 3, 4. The
    // string after it carries a two-byte length, 2 and 0, before its characters.
    rpc.callRemoteProcedure(8, 0x04030201u, &caller);
    EXPECT_EQ(line.out, frame(8, 2, {1, 2, 3, 4}));
    line.out.clear();
    rpc.callRemoteProcedure(9, UCRPC::String("ab"), &caller);
    EXPECT_EQ(line.out, frame(9, 3, {2, 0, 'a', 'b'}));
}

TEST_F(Frames, UidsWrapToOneAndSkipPendingOnes) {
    rpc.callRemoteProcedure(1, &caller);  // uid 1 stays pending
    // These 254 calls use the uids 2 to 255. The reply id is the function id with 0x8000 set,
    // 0x8002 for function 2, and each reply frees its uid before the next call.
    for (int i = 0; i < 254; ++i) {
        rpc.callRemoteProcedure(2, &caller);
        line.feed(frame(0x8002, static_cast<uint8_t>(2 + i), {}));  // answered at once
        rpc.update();
    }
    ASSERT_EQ(rpc.pendingCalls(), 1u);
    line.out.clear();
    rpc.callRemoteProcedure(3, &caller);
    EXPECT_EQ(line.out, frame(3, 2, {0})) << "after 255 comes 1, which is still pending";
}

TEST_F(Frames, RepliesFindTheirCalls) {
    rpc.callRemoteProcedure(4, &caller);
    line.feed(frame(0x8004, 9, {1}));  // no such uid: dropped
    line.feed(frame(0x4004, 9, {1}));  // no such uid: reported on the console
    line.feed(frame(0x4004, 1, {}));   // no error code: the call stays
    rpc.update();
    EXPECT_TRUE(caller.results.empty());
    EXPECT_TRUE(caller.errors.empty());
    EXPECT_EQ(rpc.pendingCalls(), 1u);
    // The payload byte is the error code: 3 arrives as PAYLOAD_TOO_LONG under the plain id 4,
    // without the 0x4000 bit, and the call stops being pending.
    line.feed(frame(0x4004, 1, {3}));
    rpc.update();
    ASSERT_EQ(caller.errors.size(), 1u);
    EXPECT_EQ(caller.errors[0], (std::pair<uint16_t, int>{4, Caller::PAYLOAD_TOO_LONG}));
    EXPECT_EQ(rpc.pendingCalls(), 0u);
}

TEST_F(Frames, UnknownFunctionAnswersOnlyCallsThatWantAReply) {
    line.feed(frame(99, 0, {0}));
    rpc.update();
    // Answers are batched and leave in an update after the clock has moved. Without this wait an
    // empty line would prove nothing about a uid of 0.
    clock.advanceMilliSecs(20);
    rpc.update();
    EXPECT_TRUE(line.out.empty());
    line.feed(frame(99, 5, {0}));
    rpc.update();
    clock.advanceMilliSecs(20);
    rpc.update();
    EXPECT_EQ(line.out, frame(99 | 0x4000, 5, {0}));
}

TEST_F(Frames, NoiseAndSplitFramesResynchronise) {
    std::vector<unsigned char> bytes = {1, 2, 3, 0x55};
    const std::vector<unsigned char> call = frame(30, 7, {41});
    // The first five bytes are 0xAA, 30, 0, 7 and 41, so the cut falls between payload and CRC and
    // the endpoint has to keep the half frame until the next update.
    bytes.insert(bytes.end(), call.begin(), call.begin() + 5);
    line.feed(bytes);
    rpc.update();
    EXPECT_EQ(echo.calls, 0);
    line.feed(std::vector<unsigned char>(call.begin() + 5, call.end()));
    rpc.update();
    EXPECT_EQ(echo.calls, 1);
    std::vector<unsigned char> damaged = frame(30, 8, {41});
    // Index 4 is the payload byte, as nothing before it needs an escape. It turns from 41 into 40
    // while the frame around it stays well formed, so the CRC alone can refuse it.
    damaged[4] ^= 1;
    line.feed(damaged);
    rpc.update();
    EXPECT_EQ(echo.calls, 1) << "bad CRC";
}

TEST_F(Frames, FullBufferWithoutEndIsEmptied) {
    // A frame start followed by bytes that never end the frame. If they stayed in the buffer, the
    // good frame fed afterwards would find no room.
    std::vector<unsigned char> junk(Rpc::kBufferSize, 0x11);
    junk[0] = 0xAA;
    line.feed(junk);
    rpc.update();
    line.feed(frame(30, 0, {1}));
    rpc.update();
    EXPECT_EQ(echo.calls, 1);
}

TEST_F(Frames, AGoneDeviceIsReportedOnceEachTimeItGoes) {
    // Runs the given number of updates with the device gone or present and counts how often the
    // message appears in what they wrote to stderr.
    auto errorsDuring = [&](bool gone, int passes) {
        line.gone = gone;
        testing::internal::CaptureStderr();
        for (int i = 0; i < passes; ++i) rpc.update();
        const std::string err = testing::internal::GetCapturedStderr();
        int n = 0;
        for (size_t at = err.find("Error while receiving data."); at != std::string::npos;
             at = err.find("Error while receiving data.", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(errorsDuring(true, 500), 1);
    EXPECT_EQ(errorsDuring(false, 3), 0);
    line.feed(frame(30, 0, {1}));
    EXPECT_EQ(errorsDuring(false, 1), 0);
    EXPECT_EQ(echo.calls, 1) << "back: frames are taken again";
    EXPECT_EQ(errorsDuring(true, 500), 1) << "gone again: told again";
}

TEST_F(Frames, SilentUnitGetsNoMoreThanTheBudgetOfBatchedOutput) {
    // Replies to calls that want one are batched; the unit never sends anything else.
    std::vector<unsigned char> calls;
    for (int i = 0; i < 200; ++i) {
        const std::vector<unsigned char> c = frame(30, static_cast<uint8_t>(1 + i % 200), {1, 2, 3, 4, 5, 6, 7, 8});
        calls.insert(calls.end(), c.begin(), c.end());
    }
    line.feed(calls);
    rpc.update();
    line.out.clear();
    for (int i = 0; i < 100; ++i) {
        rpc.returnError(Caller::UNKNOWN_FUNCTION);  // not in a call: nothing
        const unsigned char one = 0;
        // With false the frame stays in the batch, and update flushes it as the clock moves.
        // Nothing is fed to the line in this loop, so the budget is never renewed.
        rpc.writeFunctionPackage(40, 0, &one, 1, false);
        clock.advanceMilliSecs(11);
        rpc.update();
    }
    // Periodic (budgeted) flushes stop at the budget, counted since the last bytes came in.
    EXPECT_LE(line.out.size(), 1024u);
    const size_t before = line.out.size();
    rpc.callRemoteProcedure(3, &caller);
    EXPECT_GT(line.out.size(), before) << "a call's first transmission goes out anyway";
}

TEST_F(Frames, UnansweredCallIsSentTenTimesThenReported) {
    rpc.callRemoteProcedure(6, &caller);
    // Starts at 1 because the call itself sends the first frame. Each 50 ms step counts once if
    // output grew, so nine resends bring the count to ten.
    int transmissions = 1;
    for (int step = 0; step < 100 && caller.errors.empty(); ++step) {
        const size_t before = line.out.size();
        clock.advanceMilliSecs(50);
        rpc.update();
        if (line.out.size() > before) ++transmissions;
    }
    EXPECT_EQ(transmissions, 10);
    ASSERT_EQ(caller.errors.size(), 1u);
    EXPECT_EQ(caller.errors[0], (std::pair<uint16_t, int>{6, Caller::NO_RESPONSE}));
}

TEST_F(Frames, TooManyPendingCalls) {
    for (int i = 0; i < 200; ++i) rpc.callRemoteProcedure(1, &caller);
    // Two hundred unanswered calls use up the places. The next one is refused through its callback
    // before callRemoteProcedure returns, so no update is needed to see the error.
    rpc.callRemoteProcedure(2, &caller);
    ASSERT_EQ(caller.errors.size(), 1u);
    EXPECT_EQ(caller.errors[0], (std::pair<uint16_t, int>{2, Caller::NO_FREE_CALL}));
}

TEST_F(Frames, TwoEndpointsOverALossyLine) {
    Line a, b;
    Echo echoA, echoB;
    auto tableA = table(&echoA), tableB = table(&echoB);
    Rpc left(&a, &tableA), right(&b, &tableB);
    Results results;
    // The ids cycle through 2 to 30, all in the table. Each argument is one byte repeated four
    // times: 5 goes out as 05 05 05 05 and comes back as 06 06 06 06, so a mixed-up reply shows as
    // unequal bytes.
    for (uint32_t i = 0; i < 40; ++i) left.callRemoteProcedure(static_cast<uint16_t>(2 * (i % 15 + 1)), i * 0x01010101u, &results);
    // The count of moved bytes runs on over both directions and all steps, so losses fall at
    // changing places and a resent frame is not hit at the same byte each time.
    size_t dropped = 0, moved = 0;
    for (int step = 0; step < 400 && results.results.size() < 40; ++step) {
        // Every 97th byte each way is lost.
        for (unsigned char c : a.out)
            if (++moved % 97 != 0) b.in.push_back(c); else ++dropped;
        for (unsigned char c : b.out)
            if (++moved % 97 != 0) a.in.push_back(c); else ++dropped;
        // Cleared before the updates, which write the next output; otherwise the bytes just
        // carried over would be delivered again.
        a.out.clear();
        b.out.clear();
        left.update();
        right.update();
        clock.advanceMilliSecs(25);
    }
    EXPECT_GT(dropped, 0u);
    // A call is resent when its reply is lost as well, so the far side can handle it twice. The
    // caller must still get one result a call, and no call may run out of transmissions.
    ASSERT_EQ(results.results.size(), 40u);
    EXPECT_TRUE(results.errors.empty());
    for (const auto& [fid, bytes] : results.results) {
        ASSERT_EQ(bytes.size(), 4u);
        EXPECT_EQ(bytes[0], bytes[1]);
    }
}

}  // namespace ucrpc_test
