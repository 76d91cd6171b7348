#pragma once
// The JSON-RPC 2.0 client of the server channel. Calls queued on the GUI thread go to a worker
// thread at the next update; the worker posts every call it holds as one request body through
// the sender, parses the answer (any number of JSON values, in any order) and hands the replies
// back, and update delivers them to their callers on the GUI thread. A failed transport becomes an
// error (-32603) for every call of the batch, and a call that the answer leaves without a reply
// gets the error "No reply from server.", so every call with a caller hears back exactly once.
#include <string>
#include <vector>

#include "core/IRPC.h"

class RequestBasedJSONRPC2ClientPrivate;

class RequestBasedJSONRPC2Client : public IRPC {
public:
    // The error delivered to a call of a batch whose answer held no reply for it.
    static constexpr int NO_REPLY_CODE = -32603;
    static constexpr const char* NO_REPLY_MESSAGE = "No reply from server.";

    // The pause before a batch whose transport failed is sent again: a server that refused the
    // connection or dropped it a moment ago is given time to come back.
    static constexpr unsigned RETRY_PAUSE_MS = 1000;

    // The sender is not owned and must outlive the client. A batch is sent up to retries + 1 times
    // while the transport fails, RETRY_PAUSE_MS (on the program's clock) after the attempt before.
    // With escape, control bytes in strings are written as \u00xx.
    RequestBasedJSONRPC2Client(IRequestSender* sender, unsigned retries, bool escape);
    // Waits for a batch being sent; queued and pending calls are dropped without callbacks and
    // handed-over parameters are freed.
    ~RequestBasedJSONRPC2Client() override;
    RequestBasedJSONRPC2Client(const RequestBasedJSONRPC2Client&) = delete;
    RequestBasedJSONRPC2Client& operator=(const RequestBasedJSONRPC2Client&) = delete;

    bool callRemoteProcedure(const std::string& method, const std::vector<IRPCValue*>& params,
                             IRemoteProcedureCaller* caller, unsigned callId, bool handOver) override;
    // The server cannot call us: both write a line to the standard error stream and do nothing.
    void registerCallReceiver(const std::string& method, IRemoteProcedureCallReceiver* receiver) override;
    void unregisterCallReceiver(const std::string& method, IRemoteProcedureCallReceiver* receiver) override;
    void removeProcedureCaller(IRemoteProcedureCaller* caller) override;
    void update() override;

private:
    RequestBasedJSONRPC2ClientPrivate* d;
};
