#pragma once
// The remote-call interfaces: a call carries a method name, IRPCValue parameters, the receiver of
// its reply and a call id chosen by the caller that comes back with the result or error.
#include <string>
#include <vector>

class IRPCValue;

// The receiver of a call's reply. It owns every value it is given.
class IRemoteProcedureCaller {
public:
    virtual ~IRemoteProcedureCaller() = default;
    virtual void OnProcedureResult(IRPCValue* result, unsigned callId) = 0;
    // message is valid during the call only.
    virtual void OnProcedureError(int code, const std::string& message, IRPCValue* data, unsigned callId);
};

class IRPC {
public:
    // Queues one call; true when it was accepted. With a null caller the call is a notification
    // and nothing comes back. With handOver true the client owns the parameter values from now on;
    // with false they stay the caller's and must stay valid until the request has been written.
    // For every accepted call with a caller exactly one OnProcedureResult or OnProcedureError is
    // delivered later, inside update.
    virtual bool callRemoteProcedure(const std::string& method, const std::vector<IRPCValue*>& params,
                                     IRemoteProcedureCaller* caller, unsigned callId, bool handOver) = 0;
    // Forgets every pending call of the caller without telling it; a caller that goes away while
    // calls are pending calls this first.
    virtual void removeProcedureCaller(IRemoteProcedureCaller* caller) = 0;
    // Delivers the replies that have arrived, on the calling (GUI) thread.
    virtual void update() = 0;
    virtual ~IRPC() = default;
};

// The transport of a request-based client: posts one request text and returns the answer.
class IRequestSender {
public:
    // Status codes of sendRequest.
    enum Status { SUCCESS = 0, SEND_FAILED = 1, BAD_RESPONSE = 2 };

    virtual ~IRequestSender() = default;
    // Overwrites response with the answer text; returns a Status.
    virtual int sendRequest(const std::string& request, std::string& response) = 0;
};
