#pragma once
// An endpoint that compresses everything it sends and decompresses everything it receives over
// another endpoint. Each direction is one endless zlib stream; every send ends with a sync
// flush so the peer can decode it as soon as it arrives.
#include "common/SimpleSockets.h"

class ZSocket : public ICommunicationEndpoint {
public:
    // Buffer sizes are the most compressed bytes handled per endpoint send and per endpoint
    // read. With ownsEndpoint the wrapped endpoint is deleted with this object.
    ZSocket(ICommunicationEndpoint* endpoint, unsigned int outBufferSize, unsigned int inBufferSize,
            int compressionLevel, bool ownsEndpoint);
    ~ZSocket() override;
    ZSocket(const ZSocket&) = delete;
    ZSocket& operator=(const ZSocket&) = delete;

    // Decoded bytes, up to size; 0 when none are ready yet. A read result of the endpoint
    // below 1 is passed on unchanged.
    int recv(void* buffer, int size) override;
    // Compresses and sends length bytes; false when any send of the endpoint failed.
    bool send(const void* data, int length) override;

private:
    struct Private;
    Private* d;
};
