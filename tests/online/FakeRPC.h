#pragma once
// A server channel stand-in for tests: records each call (its method, the JSON text of its
// parameters, caller and id) and answers them from a script inside update, like the real client.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/RPCValues.h"
#include "core/IRPC.h"

class FakeRPC : public IRPC {
public:
    struct Call {
        std::string method;
        std::vector<std::string> params;  // compact JSON of each parameter
        IRemoteProcedureCaller* caller;
        unsigned callId;
    };
    // Builds the answer to a call: a result value (owned by the receiver), or null with an error.
    struct Answer {
        IRPCValue* result = nullptr;
        int errorCode = 0;
        std::string errorMessage;
    };
    using Script = std::function<Answer(const Call&)>;
    static Answer result(IRPCValue* value) { return Answer{value, 0, std::string()}; }

    ~FakeRPC() override { pending.clear(); }

    bool callRemoteProcedure(const std::string& method, const std::vector<IRPCValue*>& params,
                             IRemoteProcedureCaller* caller, unsigned callId, bool handOver) override {
        Call call{method, {}, caller, callId};
        for (IRPCValue* p : params) {
            call.params.push_back(convertRPCValueToJSONString(*p, true));
            if (handOver) delete p;
        }
        calls.push_back(call);
        if (caller != nullptr) pending.push_back(call);
        return true;
    }
    void removeProcedureCaller(IRemoteProcedureCaller* caller) override {
        for (auto it = pending.begin(); it != pending.end();)
            it = it->caller == caller ? pending.erase(it) : it + 1;
    }
    void registerCallReceiver(const std::string&, IRemoteProcedureCallReceiver*) override {}
    void unregisterCallReceiver(const std::string&, IRemoteProcedureCallReceiver*) override {}
    void update() override {
        if (onUpdate) onUpdate();
        while (!pending.empty()) {
            const Call call = pending.front();
            pending.pop_front();
            Answer a = script ? script(call) : Answer{nullptr, -32603, "no script"};
            if (a.result != nullptr)
                call.caller->OnProcedureResult(a.result, call.callId);
            else
                call.caller->OnProcedureError(a.errorCode, a.errorMessage, nullptr, call.callId);
        }
    }

    std::vector<Call> calls;
    std::deque<Call> pending;
    Script script;
    // Runs first in every update: the program updates its channel once a frame, also inside its
    // own modal loops, so a test can act there.
    std::function<void()> onUpdate;
};
