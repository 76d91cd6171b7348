// The socket client's stream from the local sensor service: any bytes, cut anywhere, must give
// whole values or a parse report, and the replies among them must reach their callers at most
// once, never crash or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/RPCValues.h"
#include "net/JSONRPC.h"
#include "net/JSONRPC2Client.h"

namespace {

class CountingCaller : public IRemoteProcedureCaller {
public:
    void OnProcedureResult(IRPCValue* result, unsigned) override {
        ++heard;
        delete result;
    }
    void OnProcedureError(int, const std::string&, IRPCValue* data, unsigned) override {
        ++heard;
        delete data;
    }
    int heard = 0;
};

void dispatch(RPCCallTable& calls, IRPCValue* value) {
    if (value->getType() == IRPCValue::TYPE_ARRAY) {
        ArrayValue* array = static_cast<ArrayValue*>(value);
        for (IRPCValue* element : array->elements) dispatch(calls, element);
        array->elements.clear();
        delete array;
        return;
    }
    if (value->getType() != IRPCValue::TYPE_OBJECT) {
        delete value;
        return;
    }
    if (calls.matchReply(static_cast<ObjectValue*>(value)) == RPCCallTable::Match::NotAReply) delete value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t cut = data[0] % size;
    const char* text = reinterpret_cast<const char*>(data) + 1;
    const size_t length = size - 1;
    std::string whole;
    std::string pieces;
    {
        JSONStreamFramer a;
        JSONStreamFramer b;
        RPCCallTable calls(RPCVariant::Socket);
        CountingCaller caller;
        for (unsigned i = 0; i < 4; ++i) calls.add(&caller, i);
        const auto take = [&](std::string& out) {
            return [&](IRPCValue* v) {
                out += convertRPCValueToJSONString(*v, true);
                if (&out == &whole) {
                    dispatch(calls, v);
                } else {
                    delete v;
                }
            };
        };
        a.feed(text, length, take(whole));
        b.feed(text, cut < length ? cut : length, take(pieces));
        if (cut < length) b.feed(text + cut, length - cut, take(pieces));
        if (caller.heard > 4 || caller.heard + static_cast<int>(calls.size()) != 4) std::abort();
    }
    // Where the stream is cut does not change what comes out.
    if (whole != pieces) std::abort();
    return 0;
}
