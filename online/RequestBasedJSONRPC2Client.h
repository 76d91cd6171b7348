#pragma once
// The JSON-RPC 2.0 client of the server channel. Placeholder until the request worker lands: no
// call leaves the program; update() answers every queued call with an error saying the server
// is not configured.
#include <deque>
#include <string>
#include <vector>

#include "core/IRPC.h"

class RequestBasedJSONRPC2Client : public IRPC {
public:
    // The error code and message of a call that was not sent.
    static constexpr int NOT_CONFIGURED_CODE = -32603;
    static constexpr const char* NOT_CONFIGURED_MESSAGE = "not configured";

    // The sender is not owned and must outlive the client.
    RequestBasedJSONRPC2Client(IRequestSender* sender, unsigned retries, bool escape);
    // Pending calls are dropped without callbacks; handed-over parameters are freed.
    ~RequestBasedJSONRPC2Client() override;
    RequestBasedJSONRPC2Client(const RequestBasedJSONRPC2Client&) = delete;
    RequestBasedJSONRPC2Client& operator=(const RequestBasedJSONRPC2Client&) = delete;

    bool callRemoteProcedure(const std::string& method, const std::vector<IRPCValue*>& params,
                             IRemoteProcedureCaller* caller, unsigned callId, bool handOver) override;
    void removeProcedureCaller(IRemoteProcedureCaller* caller) override;
    void update() override;

private:
    struct QueuedCall {
        std::string method;
        std::vector<IRPCValue*> params;
        IRemoteProcedureCaller* caller;
        unsigned callId;
        bool ownsParams;
    };
    static void freeParams(QueuedCall& call);

    [[maybe_unused]] IRequestSender* sender;
    [[maybe_unused]] unsigned retries;
    [[maybe_unused]] bool escape;
    std::deque<QueuedCall> queue;
};
