#include "online/RequestBasedJSONRPC2Client.h"

#include "common/RPCValues.h"

RequestBasedJSONRPC2Client::RequestBasedJSONRPC2Client(IRequestSender* requestSender, unsigned retryCount,
                                                       bool escapeControls)
    : sender(requestSender), retries(retryCount), escape(escapeControls) {}

RequestBasedJSONRPC2Client::~RequestBasedJSONRPC2Client() {
    for (QueuedCall& call : queue) freeParams(call);
}

void RequestBasedJSONRPC2Client::freeParams(QueuedCall& call) {
    if (call.ownsParams)
        for (IRPCValue* value : call.params) delete value;
    call.params.clear();
}

bool RequestBasedJSONRPC2Client::callRemoteProcedure(const std::string& method, const std::vector<IRPCValue*>& params,
                                                     IRemoteProcedureCaller* caller, unsigned callId, bool handOver) {
    queue.push_back(QueuedCall{method, params, caller, callId, handOver});
    return true;
}

void RequestBasedJSONRPC2Client::removeProcedureCaller(IRemoteProcedureCaller* caller) {
    if (!caller) return;
    for (QueuedCall& call : queue)
        if (call.caller == caller) call.caller = nullptr;
}

void RequestBasedJSONRPC2Client::update() {
    // Only the calls queued before this pass: a caller may queue a new call from its callback,
    // and that one is answered on the next pass.
    for (size_t n = queue.size(); n > 0 && !queue.empty(); --n) {
        QueuedCall call = std::move(queue.front());
        queue.pop_front();
        freeParams(call);
        if (call.caller)
            call.caller->OnProcedureError(NOT_CONFIGURED_CODE, NOT_CONFIGURED_MESSAGE, nullptr, call.callId);
    }
}
