// The server's answer to a batch of calls: whatever the body holds, every call of the batch must
// hear back exactly once (its reply, or "No reply from server."), and nothing may crash or leak.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "common/RPCValues.h"
#include "net/RequestBasedJSONRPC2Client.h"

namespace {

class FixedAnswer : public IRequestSender {
public:
    explicit FixedAnswer(std::string a) : answer(std::move(a)) {}
    int sendRequest(const std::string&, std::string& response) override {
        response = answer;
        return SUCCESS;
    }

private:
    std::string answer;
};

class CountingCaller : public IRemoteProcedureCaller {
public:
    void OnProcedureResult(IRPCValue* result, unsigned callId) override {
        note(callId);
        delete result;
    }
    void OnProcedureError(int, const std::string&, IRPCValue* data, unsigned callId) override {
        note(callId);
        delete data;
    }
    void note(unsigned callId) {
        if (callId >= 3 || heardOf[callId]) std::abort();
        heardOf[callId] = true;
        ++heard;
    }
    bool heardOf[3] = {false, false, false};
    int heard = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FixedAnswer sender(std::string(reinterpret_cast<const char*>(data), size));
    CountingCaller caller;
    RequestBasedJSONRPC2Client client(&sender, 1, true);
    for (unsigned id = 0; id < 3; ++id) client.callRemoteProcedure("m", {new LongValue(id)}, &caller, id, true);
    client.callRemoteProcedure("notification", {}, nullptr, 0, true);
    // The worker answers within a few of its 5 ms passes; the bound only stops a broken client
    // from hanging.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (caller.heard < 3 && std::chrono::steady_clock::now() < end) {
        client.update();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (caller.heard != 3) std::abort();
    return 0;
}
