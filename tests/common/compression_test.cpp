/*
 * Checks two users of zlib: the blob format, a 4-byte little-endian length followed by a zlib
 * stream, and ZSocket, which sends and receives one continuing zlib stream per direction over an
 * endpoint. The blob tests build input with the helpers below, some of it deliberately cut or
 * damaged, and compare what the reader returns with the source bytes. The socket tests put ZSocket
 * on a real socketpair or on a scripted endpoint that records sends and supplies chosen input.
 * Python's zlib serves as an independent peer where it is installed.
 */
#include "common/Compression.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ReferenceTool.h"
#include "TempDir.h"
#include "common/ZSocket.h"

namespace {

// 1201 x 1201 little-endian 16-bit heights: the size of a terrain node's data.
constexpr int kTerrainBytes = 2884802;

// Heights run from 400 to 1311, so they fit a positive 16-bit value. They are stored low byte
// first: x = 200, y = 300 gives 400 + 500 + 5 = 905 = 0x0389, written as 89 03.
std::string terrainBytes() {
    std::string s(kTerrainBytes, '\0');
    for (int y = 0; y < 1201; ++y) {
        for (int x = 0; x < 1201; ++x) {
            const int h = 400 + ((x * 7 + y * 3) % 900) + ((x * y) % 13);
            s[2 * (y * 1201 + x)] = static_cast<char>(h & 0xFF);
            s[2 * (y * 1201 + x) + 1] = static_cast<char>(h >> 8);
        }
    }
    return s;
}

// A given seed yields the same bytes on every run, because the standard fixes the mt19937
// sequence. Such data hardly compresses, which the tests use to force a minimum size on the wire.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

// Half random, half repetitive: compresses, but not to nothing.
std::string mixedBytes(size_t n) {
    std::string s = randomBytes(n, 3);
    // Only even positions are overwritten, with a value that changes every 1000 bytes and wraps at
    // 256 in longer data. The odd positions stay random.
    for (size_t i = 0; i < n; i += 2) s[i] = static_cast<char>(i / 1000);
    return s;
}

// Uses EXPECT, since gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns a string.
std::string writeBlob(const std::string& data) {
    std::ostringstream out;
    EXPECT_EQ(compressBufferToFile(out, data.data(), static_cast<int>(data.size())), 0);
    return out.str();
}

// Reads a blob from bytes; the data, or "<null>" when the reader refused it.
std::string readBlob(const std::string& blob, int expected, int cap, int* lengthOut = nullptr) {
    std::istringstream in(blob);
    // An unlikely start value, so that a length the reader never set shows up in the caller's
    // comparison.
    int length = -12345;
    // With a null buffer the reader allocates the result itself, and the caller has to release it
    // with delete[].
    unsigned char* data = compressedFileToBuffer(in, length, nullptr, expected, cap);
    if (lengthOut) *lengthOut = length;
    if (!data) return "<null>";
    std::string s(reinterpret_cast<char*>(data), static_cast<size_t>(length));
    delete[] data;
    return s;
}

// Shifts an unsigned copy so that negative lengths work too: 5000 = 0x1388 becomes 88 13 00 00,
// and -5 becomes FB FF FF FF.
std::string lengthPrefix(int32_t n) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<uint32_t>(n) >> (8 * i)) & 0xFF);
    return s;
}

// Compresses in a single deflate call. Z_FINISH yields a complete stream with final block and
// checksum; Z_SYNC_FLUSH makes all data so far decodable but leaves the stream open.
std::string zlibCompress(const std::string& data, int flush) {
    // The zeroed struct matters: deflateInit reads the allocator fields, and null there selects
    // zlib's own allocator.
    z_stream zs{};
    deflateInit(&zs, 9);
    // deflateBound covers a finished stream; the extra 64 bytes leave room for the marker of a
    // sync flush. The string is trimmed to total_out afterwards.
    std::string out(deflateBound(&zs, data.size()) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, flush);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

}  // namespace

TEST(CompressedBlob, TerrainSizedRoundTripIsACompleteZlibStream) {
    const std::string data = terrainBytes();
    const std::string blob = writeBlob(data);
    EXPECT_EQ(blob.substr(0, 4), lengthPrefix(kTerrainBytes));

    // A standard decoder reads the stream to its end, checksum included.
    std::string raw(data.size(), '\0');
    // Goes in as the capacity of raw and comes back as the number of bytes decoded.
    uLongf rawLen = raw.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawLen, reinterpret_cast<const Bytef*>(blob.data() + 4),
                         blob.size() - 4),
              Z_OK);
    EXPECT_EQ(rawLen, data.size());
    EXPECT_TRUE(raw == data);

    int length = 0;
    EXPECT_TRUE(readBlob(blob, kTerrainBytes, kTerrainBytes, &length) == data);
    EXPECT_EQ(length, kTerrainBytes);

    // Into a caller's buffer.
    std::vector<unsigned char> buffer(kTerrainBytes, 0xAA);
    std::istringstream in(blob);
    // Given a buffer, the reader returns that same pointer and the vector keeps ownership, so
    // nothing is deleted here.
    EXPECT_EQ(compressedFileToBuffer(in, length, buffer.data(), kTerrainBytes, kTerrainBytes), buffer.data());
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), data.begin(),
                           [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }));
}

// Even with no data the blob has 12 bytes: a zero length and a whole 8-byte zlib stream. Reading
// it returns null with length 0, so a null result alone does not prove damage.
TEST(CompressedBlob, EmptyBlob) {
    // python3 -c "import zlib;print(zlib.compress(b'',9).hex())"  ->  78da030000000001
    const std::string expected = std::string(4, '\0') + std::string("\x78\xda\x03\x00\x00\x00\x00\x01", 8);
    std::ostringstream out;
    EXPECT_EQ(compressBufferToFile(out, nullptr, 0), 0);
    EXPECT_EQ(out.str(), expected);
    int length = -1;
    EXPECT_EQ(readBlob(expected, kAnyBlobLength, 1000, &length), "<null>");
    EXPECT_EQ(length, 0);
}

// Blobs the reader must refuse, and the ones it takes although their stream has no proper end.
TEST(CompressedBlob, ReaderChecksLengthsAndData) {
    const std::string data = mixedBytes(5000);
    const std::string stream = zlibCompress(data, Z_FINISH);
    const std::string synced = zlibCompress(data, Z_SYNC_FLUSH);  // no final block, no checksum
    // Everything in this stream decodes without error, but it stops after 2500 bytes, so only a
    // comparison with the stored 5000 can reject it.
    const std::string firstHalf = zlibCompress(data.substr(0, 2500), Z_SYNC_FLUSH);
    std::string corrupt = stream;
    // Bytes 0 and 1 are the zlib header and stay valid. Byte 2 opens the first deflate block,
    // whose type sits in bits 1 and 2; 0xFF sets both.
    corrupt[2] = static_cast<char>(0xFF);  // reserved block type
    struct Case {
        const char* name;
        std::string blob;
        int expected;
        int cap;
        bool accepted;
    };
    // A concrete expected length must equal the stored one, while kAnyBlobLength leaves only the
    // cap as limit. The decoded size has to match the stored length exactly: storing 4000 or 5001
    // for 5000 bytes is refused either way. A missing checksum or final block is tolerated once
    // all the data is there.
    const Case cases[] = {
        {"complete", lengthPrefix(5000) + stream, 5000, 5000, true},
        {"any length under the cap", lengthPrefix(5000) + stream, kAnyBlobLength, 6000, true},
        {"bytes after the end are ignored", lengthPrefix(5000) + stream + "garbage", 5000, 5000, true},
        {"sync-flushed, no final block", lengthPrefix(5000) + synced, 5000, 5000, true},
        {"checksum cut off", lengthPrefix(5000) + stream.substr(0, stream.size() - 4), 5000, 5000, true},
        {"stored length differs from the expected one", lengthPrefix(4999) + stream, 5000, 5000, false},
        {"stored length over the cap", lengthPrefix(5000) + stream, kAnyBlobLength, 4999, false},
        {"huge stored length", lengthPrefix(0x7FFFFFFF) + stream, kAnyBlobLength, 1 << 24, false},
        {"negative stored length", lengthPrefix(-5) + stream, kAnyBlobLength, 5000, false},
        {"data longer than stored", lengthPrefix(4000) + stream, kAnyBlobLength, 5000, false},
        {"data shorter than stored", lengthPrefix(5001) + stream, kAnyBlobLength, 6000, false},
        {"stream cut in the data", lengthPrefix(5000) + stream.substr(0, stream.size() / 2), 5000, 5000, false},
        {"sync-flushed stream stops before all data", lengthPrefix(5000) + firstHalf, 5000, 5000, false},
        {"damaged data", lengthPrefix(5000) + corrupt, 5000, 5000, false},
        {"no data after the length", lengthPrefix(5000), 5000, 5000, false},
        {"length cut short", std::string("\x88\x13", 2), 5000, 5000, false},
        {"empty file", std::string(), 5000, 5000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string got = readBlob(c.blob, c.expected, c.cap);
        if (c.accepted) {
            EXPECT_TRUE(got == data);
        } else {
            EXPECT_TRUE(got == "<null>") << "accepted " << got.size() << " bytes";
        }
    }
}

TEST(CompressedBlob, FailureLeavesCallersBufferAlone) {
    const std::string data = mixedBytes(1000);
    // 500 of the 1000 bytes are random, so 40 bytes of stream cannot hold them all and decoding
    // must run out of input.
    const std::string blob = lengthPrefix(1000) + zlibCompress(data, Z_FINISH).substr(0, 40);
    unsigned char buffer[1000];
    std::istringstream in(blob);
    int length = 0;
    EXPECT_EQ(compressedFileToBuffer(in, length, buffer, 1000, 1000), nullptr);
    // The stored length is reported even though decoding failed, so callers must judge success by
    // the returned pointer and not by length.
    EXPECT_EQ(length, 1000);
}

TEST(CompressedBlob, WriterReportsErrors) {
    const std::string data = mixedBytes(1000);
    std::ostream noSink(nullptr);  // every write fails
    EXPECT_EQ(compressBufferToFile(noSink, data.data(), 1000), Z_ERRNO);

    TempDir dir;
    // Opening fails because the folder does not exist, which leaves the stream in a failed state
    // before the first write.
    std::ofstream notOpen(dir / "missing-folder/blob.bin", std::ios::binary);
    EXPECT_EQ(compressBufferToFile(notOpen, data.data(), 1000), Z_ERRNO);

    std::ostringstream out;
    EXPECT_EQ(compressBufferToFile(out, data.data(), -1), Z_STREAM_ERROR);
    EXPECT_EQ(compressBufferToFile(out, nullptr, 10), Z_STREAM_ERROR);
    // Bad arguments are rejected before anything is written, not even the length prefix.
    EXPECT_TRUE(out.str().empty());
}

// Blobs written by python3's zlib are read by us, and ours by it; the data spans several
// 262144-byte pieces on both sides.
TEST(CompressedBlob, InterworksWithPythonZlib) {
    if (!reftool::havePython()) GTEST_SKIP() << "python3 not available";
    TempDir dir;
    // 700000 bytes make two full pieces of 262144 and a third of 175712, so state has to carry
    // over between pieces.
    const std::string data = mixedBytes(700000);
    const std::string input = dir.write("input.bin", data);
    const std::string ours = dir.write("ours.blob", writeBlob(data));
    std::string out;
    ASSERT_TRUE(reftool::runPython(
        "import sys,zlib,struct\n"
        "d=open(sys.argv[1],\"rb\").read()\n"
        "open(sys.argv[2],\"wb\").write(struct.pack(\"<i\",len(d))+zlib.compress(d,9))\n"
        "c=zlib.compressobj(9)\n"
        "open(sys.argv[3],\"wb\").write(struct.pack(\"<i\",len(d))+c.compress(d)+c.flush(zlib.Z_SYNC_FLUSH))\n"
        "b=open(sys.argv[4],\"rb\").read()\n"
        "n=struct.unpack(\"<i\",b[:4])[0]\n"
        "print(n==len(d) and zlib.decompress(b[4:])==d)",
        input + " " + (dir / "py.blob") + " " + (dir / "pysync.blob") + " " + ours, out));
    EXPECT_EQ(out, "True\n");
    EXPECT_TRUE(readBlob(TempDir::read(dir / "py.blob"), 700000, 700000) == data);
    EXPECT_TRUE(readBlob(TempDir::read(dir / "pysync.blob"), 700000, 700000) == data);
}

// ---- ZSocket ----

namespace {

// An endpoint over one end of a socketpair, reading without waiting like the sockets do.
class FdEndpoint : public ICommunicationEndpoint {
public:
    // The descriptor is borrowed: SocketPair closes it, not this class.
    explicit FdEndpoint(int fd) : fd_(fd) {}
    int recv(void* buffer, int size) override {
        ++reads;
        const ssize_t n = ::recv(fd_, buffer, static_cast<size_t>(size), MSG_DONTWAIT);
        // No data ready counts as 0, which ends a drain loop quietly; other errors give -1. A peer
        // that has closed also reads as 0.
        if (n < 0) return errno == EAGAIN ? 0 : -1;
        return static_cast<int>(n);
    }
    bool send(const void* data, int length) override {
        ++sends;
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the test program. A partial write counts as failure.
        return ::send(fd_, data, static_cast<size_t>(length), MSG_NOSIGNAL) == length;
    }
    int reads = 0;
    int sends = 0;

private:
    int fd_;
};

// An endpoint with scripted results.
class ScriptedEndpoint : public ICommunicationEndpoint {
public:
    // The flag is written in the destructor, so it must outlive the endpoint.
    explicit ScriptedEndpoint(bool* deleted = nullptr) : deleted_(deleted) {}
    ~ScriptedEndpoint() override {
        if (deleted_) *deleted_ = true;
    }
    int recv(void* buffer, int size) override {
        ++reads;
        if (recvResult < 1) return recvResult;
        // Hands out at most size bytes and removes them from incoming. When incoming is empty the
        // result is 0, like a socket with nothing ready.
        const int n = std::min<int>(size, static_cast<int>(incoming.size()));
        std::copy(incoming.begin(), incoming.begin() + n, static_cast<char*>(buffer));
        incoming.erase(0, static_cast<size_t>(n));
        return n;
    }
    bool send(const void* data, int length) override {
        // Records the data before returning the scripted result, so tests can inspect sends that
        // were reported as failed.
        sent.emplace_back(static_cast<const char*>(data), static_cast<size_t>(length));
        return sendResult;
    }
    int recvResult = 1;  // below 1: returned by every read
    bool sendResult = true;
    std::string incoming;
    std::vector<std::string> sent;
    int reads = 0;

private:
    bool* deleted_;
};

// Closes both ends only if the pair was created. Tests declare it before their ZSocket objects, so
// the descriptors outlive the endpoints that use them.
struct SocketPair {
    SocketPair() { ok = socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0; }
    ~SocketPair() {
        if (ok) {
            close(fds[0]);
            close(fds[1]);
        }
    }
    bool ok;
    int fds[2] = {-1, -1};
};

// Everything that is ready, read until a call returns 0.
std::string drain(ZSocket& z, int piece = 4096) {
    std::string all;
    std::vector<char> buf(static_cast<size_t>(piece));
    // A negative result ends the loop just as 0 does, so an error shows up only as missing data.
    for (int n; (n = z.recv(buf.data(), piece)) > 0;) all.append(buf.data(), static_cast<size_t>(n));
    return all;
}

std::string readRaw(int fd) {
    std::string all;
    char buf[65536];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0;) all.append(buf, static_cast<size_t>(n));
    return all;
}

}  // namespace

TEST(ZSocket, SendOfNothingTouchesNothing) {
    // The raw pointer stays usable for checks because z, told to own the endpoint, deletes it only
    // at the end of the test.
    auto* ep = new ScriptedEndpoint;
    ZSocket z(ep, 1024, 1024, 9, true);
    EXPECT_TRUE(z.send("x", 0));
    EXPECT_TRUE(ep->sent.empty());
}

TEST(ZSocket, TenBytesArriveAsOneDecodablePiece) {
    SocketPair pair;
    ASSERT_TRUE(pair.ok);
    auto* senderEp = new FdEndpoint(pair.fds[0]);
    ZSocket sender(senderEp, 1048576, 1048576, 9, true);
    ZSocket receiver(new FdEndpoint(pair.fds[1]), 1048576, 1048576, 9, true);

    ASSERT_TRUE(sender.send("0123456789", 10));
    EXPECT_EQ(senderEp->sends, 1);
    char buf[64];
    EXPECT_EQ(receiver.recv(buf, sizeof buf), 10);
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    EXPECT_EQ(receiver.recv(buf, sizeof buf), 0);  // nothing more on the wire

    // The streams go on: later sends decode the same way, in both directions.
    ASSERT_TRUE(receiver.send("pong", 4));
    ASSERT_TRUE(sender.send("second", 6));
    EXPECT_EQ(drain(receiver), "second");
    EXPECT_EQ(drain(sender), "pong");
}

TEST(ZSocket, LargeSendThroughSmallBuffers) {
    SocketPair pair;
    ASSERT_TRUE(pair.ok);
    int buffer = 1 << 20;
    // The whole send finishes before the receiver reads, on one thread. With too little kernel
    // buffer space the blocking send would wait forever.
    setsockopt(pair.fds[0], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    setsockopt(pair.fds[1], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    auto* senderEp = new FdEndpoint(pair.fds[0]);
    ZSocket sender(senderEp, 1000, 1000, 6, true);
    ZSocket receiver(new FdEndpoint(pair.fds[1]), 700, 700, 6, true);
    const std::string data = mixedBytes(100000);
    ASSERT_TRUE(sender.send(data.data(), static_cast<int>(data.size())));
    // The data holds 50000 random bytes that cannot shrink, so pieces of at most 1000 bytes must
    // number more than 50.
    EXPECT_GT(senderEp->sends, 50);  // the compressed data left in many buffer-sized pieces
    EXPECT_TRUE(drain(receiver, 333) == data);
}

// Ten decoded bytes leave in portions of 4, 4 and 2. The later calls are served from what the
// first read brought in, hence a single endpoint read.
TEST(ZSocket, SmallCallerBufferGetsTheRestWithoutReadingAgain) {
    auto* ep = new ScriptedEndpoint;
    ep->incoming = zlibCompress("abcdefghij", Z_SYNC_FLUSH);
    ZSocket z(ep, 1024, 1024, 9, true);
    char buf[4];
    EXPECT_EQ(z.recv(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    EXPECT_EQ(z.recv(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "efgh");
    EXPECT_EQ(z.recv(buf, 4), 2);
    EXPECT_EQ(std::string(buf, 2), "ij");
    EXPECT_EQ(ep->reads, 1);
}

TEST(ZSocket, EndpointResultsBelowOnePassThrough) {
    for (int result : {0, -1}) {
        auto* ep = new ScriptedEndpoint;
        ep->recvResult = result;
        ZSocket z(ep, 1024, 1024, 9, true);
        char buf[16];
        EXPECT_EQ(z.recv(buf, sizeof buf), result);
    }
}

// Leaving out a piece after a failure would break the stream for the peer, as later output
// continues the same compressor state. Joining the recorded pieces and decoding them shows that
// none is missing.
TEST(ZSocket, FailedEndpointSendIsReportedButTheRestIsSent) {
    auto* ep = new ScriptedEndpoint;
    ep->sendResult = false;
    ZSocket z(ep, 64, 1024, 9, true);
    const std::string data = randomBytes(1000, 5);
    EXPECT_FALSE(z.send(data.data(), 1000));
    ASSERT_GT(ep->sent.size(), 1u);
    std::string wire;
    for (const auto& s : ep->sent) wire += s;
    // All of it still reached the endpoint, decodable.
    auto* in = new ScriptedEndpoint;
    in->incoming = wire;
    ZSocket reader(in, 1024, 4096, 9, true);
    EXPECT_TRUE(drain(reader) == data);
}

// The text fails zlib's header check: its first two bytes, 0x7468 = 29800, are not a multiple of
// 31. The call reports 0 rather than -1, and the next input, which begins with its own header,
// decodes only because the inflater was reset.
TEST(ZSocket, InflateErrorRestartsTheStream) {
    auto* ep = new ScriptedEndpoint;
    ep->incoming = "this is no zlib stream";
    ZSocket z(ep, 1024, 1024, 9, true);
    char buf[64];
    // Capturing has to start before the read, since the message is printed during it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(z.recv(buf, sizeof buf), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: zlib inflate error: " + std::to_string(Z_DATA_ERROR) + "\n");
    ep->incoming = zlibCompress("fresh start", Z_SYNC_FLUSH);
    EXPECT_EQ(drain(z), "fresh start");
}

// The order matters: the first socket leaves the endpoint alive, so the second can take the same
// pointer and delete it.
TEST(ZSocket, OwnsEndpointOnlyWhenAsked) {
    bool deleted = false;
    auto* ep = new ScriptedEndpoint(&deleted);
    { ZSocket z(ep, 1024, 1024, 9, false); }
    EXPECT_FALSE(deleted);
    { ZSocket z(ep, 1024, 1024, 9, true); }
    EXPECT_TRUE(deleted);
}

// zlib accepts levels -1 to 9. With 42 the object can still be constructed, but its sends return
// false and nothing reaches the endpoint.
TEST(ZSocket, BadCompressionLevelFailsSends) {
    auto* ep = new ScriptedEndpoint;
    ZSocket z(ep, 1024, 1024, 42, true);
    EXPECT_FALSE(z.send("data", 4));
    EXPECT_TRUE(ep->sent.empty());
}

// Our stream decoded by python3's zlib, and python's sync-flushed pieces decoded by us.
TEST(ZSocket, InterworksWithPythonZlib) {
    if (!reftool::havePython()) GTEST_SKIP() << "python3 not available";
    SocketPair pair;
    ASSERT_TRUE(pair.ok);
    ZSocket z(new FdEndpoint(pair.fds[0]), 1048576, 1048576, 9, true);
    // Mixes short, long, one-byte and incompressible sends, all of which have to join into one
    // stream for a single decompressor.
    const std::vector<std::string> pieces = {"{\"method\":\"hello\"}", mixedBytes(30000), "x", randomBytes(5000, 8)};
    std::string all;
    for (const auto& p : pieces) {
        ASSERT_TRUE(z.send(p.data(), static_cast<int>(p.size())));
        all += p;
    }
    TempDir dir;
    const std::string wire = dir.write("wire.bin", readRaw(pair.fds[1]));
    const std::string plain = dir.write("plain.bin", all);
    std::string out;
    ASSERT_TRUE(
        reftool::runPython("import sys,zlib\n"
                           "w=open(sys.argv[1],\"rb\").read()\n"
                           "d=zlib.decompressobj()\n"
                           "print(d.decompress(w)==open(sys.argv[2],\"rb\").read(), w[-4:].hex())\n"
                           "c=zlib.compressobj(9)\n"
                           "out=b\"\"\n"
                           "for part in (b\"first \", b\"second \"*1000, b\"third\"):\n"
                           "    out+=c.compress(part)+c.flush(zlib.Z_SYNC_FLUSH)\n"
                           "open(sys.argv[3],\"wb\").write(out)",
                           wire + " " + plain + " " + (dir / "py.bin"), out));
    // Every send ends with the empty stored block of a sync flush.
    EXPECT_EQ(out, "True 0000ffff\n");

    const std::string pyWire = TempDir::read(dir / "py.bin");
    // Writes straight to the other end, bypassing ZSocket. z has only sent so far, so its
    // receiving side meets a stream header here for the first time.
    ASSERT_EQ(::send(pair.fds[1], pyWire.data(), pyWire.size(), MSG_NOSIGNAL), static_cast<ssize_t>(pyWire.size()));
    std::string expected = "first ";
    for (int i = 0; i < 1000; ++i) expected += "second ";
    expected += "third";
    EXPECT_EQ(drain(z, 1000), expected);
}
