#pragma once
// The remote-call interfaces: a call carries a method name, IRPCValue parameters, the receiver of
// its reply and a call id chosen by the caller that comes back with the result or error. Two
// clients implement them (net/): the server channel over HTTPS POST and the socket client of the
// RPC sensor; callers do not depend on the transport.
#include <string>
#include <vector>

class IRPCValue;
class IIPAddress;
class ICommunicationEndpoint;

// The receiver of a call's reply. It owns every value it is given.
class IRemoteProcedureCaller {
public:
    virtual ~IRemoteProcedureCaller() = default;
    virtual void OnProcedureResult(IRPCValue* result, unsigned callId) = 0;
    // message is valid during the call only.
    virtual void OnProcedureError(int code, const std::string& message, IRPCValue* data, unsigned callId);
};

// Answers calls that the peer makes (socket client only).
class IRemoteProcedureCallReceiver {
public:
    virtual ~IRemoteProcedureCallReceiver() = default;
    // The parameters stay the client's and are valid during the call only. Returns the result,
    // which the client then owns, or null for "no result" (answered as null).
    virtual IRPCValue* callProcedure(const std::string& method, const std::vector<IRPCValue*>& params) = 0;
};

class IRPC {
public:
    // Queues one call; true when it was accepted. With a null caller the call is a notification
    // and nothing comes back. With handOver true the client owns the parameter values from now on;
    // with false they stay the caller's and must stay valid until the request has been written.
    // For an accepted call with a caller one OnProcedureResult or OnProcedureError is delivered
    // later, inside update: always on the server channel, when a reply comes on the socket client.
    virtual bool callRemoteProcedure(const std::string& method, const std::vector<IRPCValue*>& params,
                                     IRemoteProcedureCaller* caller, unsigned callId, bool handOver) = 0;
    // Routes the peer's calls of method to receiver (not owned; it stays alive until it is
    // unregistered or the client goes), replacing an earlier receiver of that name.
    virtual void registerCallReceiver(const std::string& method, IRemoteProcedureCallReceiver* receiver) = 0;
    // Removes the registration of method when its receiver is the given one or the given one is
    // null.
    virtual void unregisterCallReceiver(const std::string& method, IRemoteProcedureCallReceiver* receiver) = 0;
    // Forgets every pending call of the caller without telling it; a caller that goes away while
    // calls are pending calls this first.
    virtual void removeProcedureCaller(IRemoteProcedureCaller* caller) = 0;
    // Hands the transport what was queued and delivers what has arrived, on the calling (GUI)
    // thread.
    virtual void update() = 0;
    virtual ~IRPC() = default;
};

// A client with a connection of its own.
class IMinimalRPCClient : public IRPC {
public:
    enum State { NOT_CONNECTED = 0, CONNECTING = 1, CONNECTED = 2, CONNECTION_FAILED = 3 };
    // The State seen by the last update.
    virtual int getState() const = 0;
    virtual bool isConnected() const {
        const int state = getState();
        return state == CONNECTING || state == CONNECTED;
    }
    virtual void disconnect() = 0;
};

class IMetaProtocolHandler;

class IRPCClient : public IMinimalRPCClient {
public:
    // All bits set as the ping interval: no pings.
    static constexpr unsigned NO_PINGS = ~0u;
    // Disconnects, then starts a client thread that connects to a copy of address. Times in
    // milliseconds; handler may be null. True when the thread was started.
    virtual bool connect(const IIPAddress& address, unsigned pingIntervalMs, unsigned receiveTimeoutMs,
                         unsigned connectTimeoutMs, IMetaProtocolHandler* handler) = 0;
    // Waits until everything handed to the connection has been sent.
    virtual void flush() = 0;
};

// What a client does with a fresh connection before it speaks JSON-RPC over it.
class IMetaProtocolHandler {
public:
    virtual ~IMetaProtocolHandler() = default;
    // False fails the connection.
    virtual bool tryNegotiate(ICommunicationEndpoint* endpoint) = 0;
    // True makes the client compress the connection (zlib, both directions).
    virtual bool useCompression() const { return false; }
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
