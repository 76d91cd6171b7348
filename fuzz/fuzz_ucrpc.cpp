// The unit's frame stream: whatever bytes arrive, the endpoint must not crash, read outside its
// buffers or dispatch a frame whose CRC does not hold; a handler may reply to any call.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sensors/usb/UCRPC.h"

namespace {

class Stream : public ICommunicationEndpoint {
public:
    Stream(const uint8_t* data, size_t size) : data(data), size(size) {}
    int recv(void* buffer, int capacity) override {
        // Hands the input over in pieces of varying size, so frames split across receives.
        if (at >= size) return 0;
        size_t n = 1 + (data[at] % 61);
        if (n > static_cast<size_t>(capacity)) n = static_cast<size_t>(capacity);
        if (n > size - at) n = size - at;
        std::copy(data + at, data + at + n, static_cast<uint8_t*>(buffer));
        at += n;
        return static_cast<int>(n);
    }
    bool send(const void*, int length) override {
        if (length < 0 || length > 546) std::abort();
        return true;
    }
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

struct Replier : UCRPC::IUCRemoteProcedureCallReceiver {
    void callProcedure(UCRPC::IUCRPC* rpc, uint16_t, const unsigned char* payload, uint16_t length) override {
        if (length > 546) std::abort();
        rpc->returnValue(payload, length);
    }
};

struct Caller : UCRPC::IUCRemoteProcedureCaller {
    void OnProcedureResult(const unsigned char*, uint16_t length, uint16_t) override {
        if (length > 265) std::abort();
    }
    void OnProcedureError(ProcedureError, uint16_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Stream stream(data, size);
    Replier replier;
    Caller caller;
    std::array<UCRPC::RegisteredFunction, 15> table;
    for (size_t i = 0; i < table.size(); ++i) table[i] = {static_cast<uint16_t>(i), &replier};
    UCRPC::UCRPC<> rpc(&stream, &table);
    for (int i = 0; i < 8; ++i) rpc.callRemoteProcedure(static_cast<uint16_t>(i), &caller);
    for (int guard = 0; guard < 10000 && stream.at < size; ++guard) rpc.update();
    rpc.update();
    return 0;
}
