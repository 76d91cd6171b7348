#pragma once
// A JSON-RPC 2.0 peer over one byte-stream connection (the RPC sensor's link to a local sensor
// service): it calls the peer, answers the peer's calls through registered receivers, keeps the
// link alive with "rc:ping" and gives up when nothing has arrived for the receive time-out. A
// client thread of its own connects, optionally negotiates and compresses, writes, reads and cuts
// the incoming bytes into JSON values; everything reaches callers and receivers inside update, on
// the thread that calls it.
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/IRPC.h"
#include "net/JSONRPC.h"

class IJSONParser;

// A receiver made of one function with the signature of callProcedure.
class LambdaCallReceiver : public IRemoteProcedureCallReceiver {
public:
    using Function = std::function<IRPCValue*(const std::string& method, const std::vector<IRPCValue*>& params)>;
    // function must not be empty.
    explicit LambdaCallReceiver(Function function);
    IRPCValue* callProcedure(const std::string& method, const std::vector<IRPCValue*>& params) override;

private:
    Function function;
};

// Cuts a byte stream into JSON values by structure (braces and brackets outside strings), feeding
// each value's bytes to a parser as they arrive. Bytes between values are skipped.
class JSONStreamFramer {
public:
    JSONStreamFramer();
    ~JSONStreamFramer();
    JSONStreamFramer(const JSONStreamFramer&) = delete;
    JSONStreamFramer& operator=(const JSONStreamFramer&) = delete;
    // Frames the bytes; every complete value goes to onValue (which owns it); a value the parser
    // rejects is dropped with "Error while parsing JSON." on the standard error stream.
    void feed(const char* data, size_t length, const std::function<void(IRPCValue*)>& onValue);

private:
    void endValue(const std::function<void(IRPCValue*)>& onValue);

    IJSONParser* parser;
    int mode = 0;  // 0 between values, 1 inside, 2 inside a string, 3 after a backslash there
    char previous = 0;
    int braces = 0;
    int brackets = 0;
    bool failed = false;  // the parser rejected the value being framed
};

class JSONRPC2Client : public IRPCClient {
public:
    // With escape, control bytes in strings are written as \u00xx.
    explicit JSONRPC2Client(bool escape);
    // Drops receivers and pending callers without callbacks, then stops and joins the thread.
    ~JSONRPC2Client() override;
    JSONRPC2Client(const JSONRPC2Client&) = delete;
    JSONRPC2Client& operator=(const JSONRPC2Client&) = delete;

    bool callRemoteProcedure(const std::string& method, const std::vector<IRPCValue*>& params,
                             IRemoteProcedureCaller* caller, unsigned callId, bool handOver) override;
    void registerCallReceiver(const std::string& method, IRemoteProcedureCallReceiver* receiver) override;
    void unregisterCallReceiver(const std::string& method, IRemoteProcedureCallReceiver* receiver) override;
    void removeProcedureCaller(IRemoteProcedureCaller* caller) override;
    void update() override;

    int getState() const override { return state; }
    void disconnect() override;
    bool connect(const IIPAddress& address, unsigned pingIntervalMs, unsigned receiveTimeoutMs,
                 unsigned connectTimeoutMs, IMetaProtocolHandler* handler) override;
    void flush() override;

    // Like connect over an endpoint that is already connected, which the client takes over; no
    // negotiation, no compression.
    bool useSocket(ICommunicationEndpoint* endpoint, unsigned receiveTimeoutMs, unsigned pingIntervalMs);
    // Seconds on the getSecs clock of the last received bytes, as seen by the last update.
    double getLastReceiveTime() const { return lastReceiveTime; }

private:
    bool startThread();
    void stopThread();
    // Wakes the client thread from its wait (texts to send, or stop).
    void wakeThread();
    void threadMain();
    void dispatch(IRPCValue* value);

    // GUI thread.
    int state = NOT_CONNECTED;
    double lastReceiveTime = 0;
    std::list<std::string> guiSendQueue;
    std::list<IRPCValue*> guiReceiveList;
    RPCCallTable calls{RPCVariant::Socket};
    std::map<std::string, IRemoteProcedureCallReceiver*> receivers;
    const bool escape;
    std::thread thread;
    // An eventfd the GUI thread writes to wake the client thread, which waits on it and on the
    // socket instead of polling: the link answers at once and an idle client uses no CPU.
    int wakeFd = -1;

    // Shared, under the mutex.
    std::mutex mutex;
    bool sending = false;
    double threadLastReceiveTime = 0;
    int threadState = NOT_CONNECTED;
    bool stopFlag = false;
    bool threadEnded = false;
    std::list<std::string> sharedSendQueue;
    std::list<IRPCValue*> sharedReceiveQueue;

    // Client thread (set before it starts).
    IMetaProtocolHandler* handler = nullptr;
    IIPAddress* address = nullptr;
    ICommunicationEndpoint* endpoint = nullptr;
    unsigned pingInterval = NO_PINGS;
    unsigned receiveTimeout = 0;
    unsigned connectTimeout = 0;
};
