/*
 * Wraps another endpoint with zlib: outgoing data passes through a deflate stream and a fixed
 * buffer into the endpoint, incoming bytes go from the endpoint into a second buffer and through
 * an inflate stream to the caller. Both streams carry their history from call to call, so the
 * bytes must reach the peer complete and in order. One recv makes at most one endpoint read.
 */
#include "common/ZSocket.h"

#include <zlib.h>

#include <cstring>
#include <iostream>
#include <new>

namespace {
// zlib needs a few bytes of room to place a complete sync-flush marker; far smaller buffers
// would never leave room and so never finish a send.
constexpr unsigned int kMinBufferSize = 64;
}  // namespace

struct ZSocket::Private {
    bool ownsEndpoint = false;
    ICommunicationEndpoint* endpoint = nullptr;
    unsigned char* outBuffer = nullptr;
    unsigned int outBufferSize = 0;
    unsigned char* inBuffer = nullptr;
    unsigned int inBufferSize = 0;
    z_stream deflater;
    z_stream inflater;
    bool needInput = true;
    bool deflaterReady = false;
    bool inflaterReady = false;
};

ZSocket::ZSocket(ICommunicationEndpoint* endpoint, unsigned int outBufferSize, unsigned int inBufferSize,
                 int compressionLevel, bool ownsEndpoint)
    : d(new Private) {
    d->ownsEndpoint = ownsEndpoint;
    d->endpoint = endpoint;
    d->outBufferSize = outBufferSize < kMinBufferSize ? kMinBufferSize : outBufferSize;
    d->inBufferSize = inBufferSize < kMinBufferSize ? kMinBufferSize : inBufferSize;
    // A failed allocation leaves a null pointer, which send and recv test before use.
    d->outBuffer = new (std::nothrow) unsigned char[d->outBufferSize];
    d->inBuffer = new (std::nothrow) unsigned char[d->inBufferSize];
    // zlib reads the allocator fields during init; zero selects its default allocator.
    std::memset(&d->deflater, 0, sizeof d->deflater);
    std::memset(&d->inflater, 0, sizeof d->inflater);
    d->deflaterReady = deflateInit(&d->deflater, compressionLevel) == Z_OK;
    d->inflaterReady = inflateInit(&d->inflater) == Z_OK;
}

ZSocket::~ZSocket() {
    if (d->ownsEndpoint) delete d->endpoint;
    if (d->deflaterReady) deflateEnd(&d->deflater);
    if (d->inflaterReady) inflateEnd(&d->inflater);
    delete[] d->outBuffer;
    delete[] d->inBuffer;
    delete d;
}

bool ZSocket::send(const void* data, int length) {
    if (length == 0) return true;
    // Nothing can be sent without a working deflate stream, data or somewhere to send it.
    if (length < 0 || data == nullptr || !d->deflaterReady || !d->outBuffer || !d->endpoint) return false;

    z_stream& zs = d->deflater;
    zs.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    zs.avail_in = static_cast<uInt>(length);
    bool result = true;
    do {
        // A full buffer can mean that deflate holds more output, so the loop runs until a call
        // leaves room. With 64 bytes of buffer, 150 compressed bytes go out as 64, 64 and 22.
        zs.next_out = d->outBuffer;
        zs.avail_out = d->outBufferSize;
        const int ret = deflate(&zs, Z_SYNC_FLUSH);
        if (ret == Z_STREAM_ERROR) return false;
        const unsigned int produced = d->outBufferSize - zs.avail_out;
        // The endpoint's send stands before "&& result" so that it is still called after an
        // earlier failure.
        if (produced > 0) result = d->endpoint->send(d->outBuffer, static_cast<int>(produced)) && result;
    } while (zs.avail_out == 0);
    return result;
}

int ZSocket::recv(void* buffer, int size) {
    if (!d->inBuffer || !d->endpoint || buffer == nullptr || size < 0) return -1;
    z_stream& zs = d->inflater;
    // While earlier input may still hold output, nothing is read; the stream goes on from its
    // place in inBuffer, which must not be touched meanwhile.
    if (d->needInput) {
        const int got = d->endpoint->recv(d->inBuffer, static_cast<int>(d->inBufferSize));
        if (got < 1) return got;
        zs.next_in = d->inBuffer;
        zs.avail_in = static_cast<uInt>(got);
    }
    zs.next_out = static_cast<Bytef*>(buffer);
    zs.avail_out = static_cast<uInt>(size);
    const int ret = d->inflaterReady ? inflate(&zs, Z_SYNC_FLUSH) : Z_STREAM_ERROR;
    // Z_BUF_ERROR is not listed because it only reports that no progress was possible, as when the
    // previous call used up the input while exactly filling the caller's buffer. This call then
    // returns 0 and the next one reads.
    if (ret == Z_MEM_ERROR || ret == Z_DATA_ERROR || ret == Z_NEED_DICT || ret == Z_STREAM_ERROR) {
        std::cerr << "ERROR: zlib inflate error: " << ret << std::endl;
        // The peer has to start a new stream; what is left of this one cannot be decoded.
        if (d->inflaterReady) inflateEnd(&zs);
        std::memset(&zs, 0, sizeof zs);
        d->inflaterReady = inflateInit(&zs) == Z_OK;
        d->needInput = true;
        return 0;
    }
    const int produced = size - static_cast<int>(zs.avail_out);
    d->needInput = zs.avail_out != 0;
    return produced;
}
