/*
 * Packs a memory buffer into a length-prefixed zlib blob on an output stream and unpacks such a
 * blob from an input stream. Both directions handle the four length bytes first, then loop over
 * one heap chunk: packing lets zlib fill it and writes it out, unpacking fills it from the stream
 * and has zlib decode straight into the result array. The stored length both sizes and bounds the
 * decoded output. No state is kept between calls; zlib and allocation failures come back as an
 * error code or a null pointer.
 */
#include "common/Compression.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <istream>
#include <memory>
#include <new>
#include <ostream>

#include "common/ByteReader.h"

namespace {

// Blob data moves through zlib in pieces of this size.
constexpr unsigned int kChunk = 262144;

std::unique_ptr<unsigned char[]> makeChunk() {
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[kChunk]);
}

}  // namespace

int compressBufferToFile(std::ostream& out, const void* data, int length) {
    if (length < 0 || (length > 0 && data == nullptr)) return Z_STREAM_ERROR;

    const std::uint32_t stored = static_cast<std::uint32_t>(length);
    const char head[4] = {static_cast<char>(stored & 0xFFu), static_cast<char>((stored >> 8) & 0xFFu),
                          static_cast<char>((stored >> 16) & 0xFFu), static_cast<char>((stored >> 24) & 0xFFu)};
    // Low byte first: a length of 600000 (0x000927C0) goes out as C0 27 09 00. A failure after
    // this point leaves these bytes in the stream, so a non-zero result means out holds no
    // complete blob.
    out.write(head, 4);

    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    const int initResult = deflateInit(&zs, 9);
    if (initResult != Z_OK) return initResult;

    std::unique_ptr<unsigned char[]> chunk = makeChunk();
    if (!chunk) {
        deflateEnd(&zs);
        return Z_MEM_ERROR;
    }

    // An empty input still gets its (empty) zlib stream.
    zs.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    zs.avail_in = static_cast<uInt>(length);
    int result = Z_OK;
    while (out) {
        zs.next_out = chunk.get();
        zs.avail_out = kChunk;
        // zlib gets the whole input at once and only the output is cut into chunks. Z_FINISH, once
        // given, has to be repeated until Z_STREAM_END; that holds because avail_in never grows.
        const int flush = zs.avail_in <= kChunk ? Z_FINISH : Z_NO_FLUSH;
        const int ret = deflate(&zs, flush);
        if (ret != Z_OK && ret != Z_STREAM_END) {
            result = ret;
            break;
        }
        out.write(reinterpret_cast<const char*>(chunk.get()), static_cast<std::streamsize>(kChunk - zs.avail_out));
        if (ret == Z_STREAM_END) break;
    }
    deflateEnd(&zs);
    if (result != Z_OK) return result;
    return out ? 0 : Z_ERRNO;
}

unsigned char* compressedFileToBuffer(std::istream& in, int& length, unsigned char* buffer, int expectedLength,
                                      int maxLength) {
    length = 0;
    unsigned char head[4];
    in.read(reinterpret_cast<char*>(head), 4);
    if (in.gcount() != 4) return nullptr;
    // Read as signed, so FF FF FF FF becomes -1 and is refused below. A refused length still
    // reaches the caller through length.
    length = ByteReader(head, sizeof(head)).le<std::int32_t>(0);
    // The length comes from the file: check it before anything is allocated for it.
    if (length <= 0 || length > maxLength) return nullptr;
    if (expectedLength != kAnyBlobLength && length != expectedLength) return nullptr;

    unsigned char* out = buffer;
    if (out == nullptr) {
        out = new (std::nothrow) unsigned char[static_cast<std::size_t>(length)];
        if (out == nullptr) return nullptr;
    }
    // Frees only an array allocated here. A caller's own buffer may hold partly decoded data after
    // a null return.
    auto fail = [&]() -> unsigned char* {
        if (buffer == nullptr) delete[] out;
        return nullptr;
    };

    std::unique_ptr<unsigned char[]> chunk = makeChunk();
    if (!chunk) return fail();
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK) return fail();

    zs.next_out = out;
    zs.avail_out = static_cast<uInt>(length);
    bool failed = false;
    bool ended = false;
    while (!failed && !ended) {
        // A short last read sets the stream's fail state, so gcount decides whether there is data.
        // The read may also run past the end of the blob, so the stream position afterwards does
        // not mark where the blob ended.
        in.read(reinterpret_cast<char*>(chunk.get()), kChunk);
        const std::streamsize got = in.gcount();
        if (got <= 0) break;
        zs.next_in = chunk.get();
        zs.avail_in = static_cast<uInt>(got);
        while (zs.avail_in > 0) {
            const int ret = inflate(&zs, Z_NO_FLUSH);
            if (ret == Z_STREAM_END) {
                ended = true;
                break;
            }
            // Z_BUF_ERROR here means no progress with input left: the data is longer than stored.
            if (ret != Z_OK) {
                failed = true;
                break;
            }
        }
    }
    // Without its end the stream is still taken when all the stored bytes came out of it.
    if (zs.avail_out != 0) failed = true;
    inflateEnd(&zs);
    return failed ? fail() : out;
}
