#pragma once
// JSON-RPC 2.0 as both remote-call clients speak it: the exact message texts, the member helpers,
// and the bookkeeping by which a reply finds its caller (JSON ids, the pending-call table and the
// reply matching). The two clients differ in a few rules; RPCVariant names them.
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "common/RPCValues.h"
#include "core/IRPC.h"

// The texts of IRequestSender's status codes 0, 1 and 2.
extern const char* const requestSenderErrorMessage[3];

// A request ("id" given) or notification (id null) text, ending in a line feed. The method and
// every string are quoted with the escape flag (control bytes as \u00xx when true).
std::string makeJSONRPCRequest(const std::string& method, const std::vector<IRPCValue*>& params, const uint32_t* id,
                               bool escape);
// The result-reply text of the socket client, ending in a line feed; a null value is written as
// null.
std::string convertRPCValueToJSONResult(const IRPCValue* value, uint32_t id, bool escape);
// The socket client's keep-alive call (63 bytes, with its line feed) and its answer to the
// peer's ping (43 bytes, no line feed).
extern const char* const kJSONRPCPing;
extern const char* const kJSONRPCPingAnswer;
// The answer to a call of a method nobody receives (no line feed). The echoed name is quoted as a
// JSON string, so any name gives valid JSON.
std::string makeMethodNotFoundAnswer(const std::string& method, long long peerId);
// The reply a request-based client makes itself when the transport failed: {"jsonrpc": "2.0",
// "id": id, "error": {"code": -32603, "message": the status text}}.
ObjectValue* makeTransportErrorReply(uint32_t id, int status);

// Removes the member key from object and returns it (the caller owns it); null when absent.
IRPCValue* stealObjectField(ObjectValue* object, const std::string& key);
// The member key when it exists and has the kind (any kind for TYPE_ANY); the object keeps it.
IRPCValue* getObjectField(const ObjectValue* object, const std::string& key, IRPCValue::Type kind);

// The queued request of the request-based client. Its destructor never frees the values.
struct JSONRequest {
    std::string method;
    std::vector<IRPCValue*> params;
    int32_t jsonId = -1;  // -1: notification
    bool ownsParams = true;
    uint64_t serial = 0;  // tells apart two calls that used the same JSON id one after the other

    // Deletes the parameter values when owned, once.
    void freeParams();
};

enum class RPCVariant {
    Socket,        // first JSON id 2, the id freed last is reused first; strict "jsonrpc" and error checks
    RequestBased,  // first JSON id 0, the id freed first is reused first
};

// JSON ids of one client: the free list first, else the counter.
class JSONIdAllocator {
public:
    explicit JSONIdAllocator(RPCVariant variant);
    uint32_t take();
    void giveBack(uint32_t id);
    void clear();

private:
    RPCVariant variant;
    uint32_t counter;
    std::list<uint32_t> freeIds;
};

// The pending calls of one client and the reply matching. Used on the GUI thread only.
class RPCCallTable {
public:
    explicit RPCCallTable(RPCVariant variant);

    // Takes a JSON id and records (caller, callId) under it.
    uint32_t add(IRemoteProcedureCaller* caller, unsigned callId, uint64_t serial = 0);
    // Erases every entry of the caller, returning its ids; no callback.
    void removeCaller(IRemoteProcedureCaller* caller);
    // Drops every entry without callbacks.
    void clear();
    bool isPending(uint32_t id) const { return pending.count(id) != 0; }
    size_t size() const { return pending.size(); }

    // Outcome of matchReply.
    enum class Match {
        Handled,  // delivered, or reported and dropped; the message has been deleted
        NotAReply // neither "result" nor an "error" object (socket client: a call from the peer);
                  // the message is untouched and still the caller's
    };
    // Reply matching for one incoming object, which this takes over (except for NotAReply). A
    // delivered entry leaves the table before its caller's callback runs, so the callback may call
    // the client again (even run a nested update).
    Match matchReply(ObjectValue* message);

    // Fails the entry (OnProcedureError) when it is still the one recorded with the serial.
    void failIfPending(uint32_t id, uint64_t serial, int code, const std::string& message);

private:
    struct Entry {
        IRemoteProcedureCaller* caller;
        unsigned callId;
        uint64_t serial;
    };
    void report(const char* what, const IRPCValue& message) const;

    RPCVariant variant;
    JSONIdAllocator ids;
    std::map<uint32_t, Entry> pending;
};
