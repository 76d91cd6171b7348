/*
 * Builds JSON-RPC texts and leads parsed replies back to the callers that wait for them.
 * RPCCallTable::add takes an id and files the caller under it; matchReply or failIfPending later
 * removes the entry, gives the id back and only then runs the callback. Values meant for a
 * callback are first cut out of the message, so they outlive its deletion. The variant decides how
 * ids are handed out and how strictly odd messages are treated.
 */
#include "net/JSONRPC.h"

#include <iostream>

const char* const requestSenderErrorMessage[3] = {"Success", "Sending of request unsuccessful.",
                                                  "Bad response from server."};

// Id 0 is never taken by a socket client's calls, which start at 2, so the answer to a ping finds
// no entry and matchReply drops it silently.
const char* const kJSONRPCPing = "{\"jsonrpc\": \"2.0\", \"method\": \"rc:ping\", \"params\": [], \"id\": 0}\n";
const char* const kJSONRPCPingAnswer = "{\"jsonrpc\": \"2.0\", \"result\": null, \"id\": 0}";

// Method "a" without parameters and with id 3 gives {"jsonrpc": "2.0", "method": "a", "params":
// [], "id": 3}. The parameter pointers are dereferenced, so none may be null.
std::string makeJSONRPCRequest(const std::string& method, const std::vector<IRPCValue*>& params, const uint32_t* id,
                               bool escape) {
    std::string text = "{\"jsonrpc\": \"2.0\", \"method\": ";
    text += escapeAndQuoteJSONString(method, escape);
    text += ", \"params\": [";
    for (size_t i = 0; i < params.size(); ++i) {
        if (i > 0) text += ',';
        text += convertRPCValueToJSONString(*params[i], escape);
    }
    text += ']';
    if (id != nullptr) {
        text += ", \"id\": ";
        text += std::to_string(*id);
    }
    text += "}\n";
    return text;
}

std::string convertRPCValueToJSONResult(const IRPCValue* value, uint32_t id, bool escape) {
    std::string text = "{\"jsonrpc\": \"2.0\", \"result\": ";
    text += value != nullptr ? convertRPCValueToJSONString(*value, escape) : std::string("null");
    text += ", \"id\": ";
    text += std::to_string(id);
    text += "}\n";
    return text;
}

std::string makeMethodNotFoundAnswer(const std::string& method, long long peerId) {
    return "{\"jsonrpc\": \"2.0\", \"error\": {\"code\":-32601, \"message\": \"Method not found\", \"data\": " +
           escapeAndQuoteJSONString(method, true) + "}, \"id\": " + std::to_string(peerId) + "}";
}

ObjectValue* makeTransportErrorReply(uint32_t id, int status) {
    // Keeps the index into the three messages valid: a status of 7 is reported as a failed
    // sending.
    if (status < 0 || status > 2) status = IRequestSender::SEND_FAILED;
    ObjectValue* error = new ObjectValue();
    error->fields["code"] = new LongValue(-32603);
    error->fields["message"] = new StringValue(requestSenderErrorMessage[status]);
    // Has the shape matchReply expects of an error (a whole-number id and code, a string message),
    // so it can take the same path as a reply from the server.
    ObjectValue* reply = new ObjectValue();
    reply->fields["jsonrpc"] = new StringValue("2.0");
    reply->fields["id"] = new LongValue(static_cast<long>(id));
    reply->fields["error"] = error;
    return reply;
}

// Erasing the member without deleting it is what passes ownership on; a later delete of the object
// no longer reaches the value.
IRPCValue* stealObjectField(ObjectValue* object, const std::string& key) {
    if (object == nullptr) return nullptr;
    auto it = object->fields.find(key);
    if (it == object->fields.end()) return nullptr;
    IRPCValue* value = it->second;
    object->fields.erase(it);
    return value;
}

// The type test is what makes the static_casts on the result in matchReply valid.
IRPCValue* getObjectField(const ObjectValue* object, const std::string& key, IRPCValue::Type kind) {
    if (object == nullptr) return nullptr;
    auto it = object->fields.find(key);
    if (it == object->fields.end() || it->second == nullptr) return nullptr;
    if (kind != IRPCValue::TYPE_ANY && it->second->getType() != kind) return nullptr;
    return it->second;
}

// Without ownership only the pointers are dropped. Emptying the list makes a second call harmless.
void JSONRequest::freeParams() {
    if (ownsParams)
        for (IRPCValue* value : params) delete value;
    params.clear();
}

JSONIdAllocator::JSONIdAllocator(RPCVariant v) : variant(v), counter(v == RPCVariant::Socket ? 1 : 0) {}

// After 4 and then 7 were given back, a socket client gets 7 next and a request-based one gets 4.
// With no free id, the socket counter is raised before use (1 gives 2) and the other after use (0
// gives 0).
uint32_t JSONIdAllocator::take() {
    if (!freeIds.empty()) {
        uint32_t id;
        if (variant == RPCVariant::Socket) {
            id = freeIds.back();
            freeIds.pop_back();
        } else {
            id = freeIds.front();
            freeIds.pop_front();
        }
        return id;
    }
    if (variant == RPCVariant::Socket) return ++counter;
    return counter++;
}

// An id must be given back only once, or two pending calls could share it. The table does so
// exactly where it erases the entry.
void JSONIdAllocator::giveBack(uint32_t id) {
    freeIds.push_back(id);
}

// The counter and the free list are reset together; an old free id would otherwise be handed out a
// second time by the counter.
void JSONIdAllocator::clear() {
    freeIds.clear();
    counter = variant == RPCVariant::Socket ? 1 : 0;
}

RPCCallTable::RPCCallTable(RPCVariant v) : variant(v), ids(v) {}

// The table keeps the bare caller pointer, so a caller must be removed with removeCaller before it
// is destroyed.
uint32_t RPCCallTable::add(IRemoteProcedureCaller* caller, unsigned callId, uint64_t serial) {
    const uint32_t id = ids.take();
    pending[id] = Entry{caller, callId, serial};
    return id;
}

void RPCCallTable::removeCaller(IRemoteProcedureCaller* caller) {
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->second.caller == caller) {
            // The id is read from the entry, so it is given back before the erase, which yields
            // the next valid position.
            ids.giveBack(it->first);
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
}

// The ids of dropped entries are not given back, so a late reply to one of them cannot be taken
// for the answer to a newer call.
void RPCCallTable::clear() {
    pending.clear();
}

void RPCCallTable::report(const char* what, const IRPCValue& message) const {
    std::cerr << what << convertRPCValueToJSONString(message, true) << std::endl;
}

RPCCallTable::Match RPCCallTable::matchReply(ObjectValue* message) {
    // The result is now outside the message: each path below must put it back, delete it or hand
    // it to the caller.
    IRPCValue* result = stealObjectField(message, "result");
    ObjectValue* error = static_cast<ObjectValue*>(getObjectField(message, "error", IRPCValue::TYPE_OBJECT));
    if (result == nullptr && error == nullptr) {
        if (variant == RPCVariant::Socket) return Match::NotAReply;
        report("Error: Missing result or error field: ", *message);
        delete message;
        return Match::Handled;
    }
    const LongValue* idValue = static_cast<const LongValue*>(getObjectField(message, "id", IRPCValue::TYPE_LONG));
    if (idValue == nullptr) {
        // Put back so that the report shows the whole message and the result is owned by it again.
        if (result != nullptr) message->fields["result"] = result;
        report(variant == RPCVariant::Socket ? "Error: Invalid / unsupported JSON-RPC: " : "Error: Missing id field: ",
               *message);
        delete message;
        return Match::Handled;
    }
    // Keeps the low 32 bits, the range of the table's ids: -1 becomes 4294967295. An id that
    // turned negative in a 32-bit long gets its original value back.
    const uint32_t id = static_cast<uint32_t>(static_cast<unsigned long>(idValue->value) & 0xffffffffu);
    auto it = pending.find(id);
    if (it == pending.end()) {
        if (id != 0) std::cerr << "Error: No RPC caller with json id: " << id << " found." << std::endl;
        delete result;
        delete message;
        return Match::Handled;
    }
    if (result != nullptr && error != nullptr) {
        message->fields["result"] = result;
        report("Error: Invalid / unsupported JSON-RPC: ", *message);
        delete message;
        return Match::Handled;
    }
    // A copy, because erasing the entry invalidates the iterator while the callback still needs
    // the caller and callId.
    const Entry entry = it->second;
    if (result != nullptr) {
        pending.erase(it);
        // The id is free again before the callback runs, so a call made from inside the callback
        // may get the same id.
        ids.giveBack(id);
        delete message;
        entry.caller->OnProcedureResult(result, entry.callId);
        return Match::Handled;
    }
    const LongValue* code = static_cast<const LongValue*>(getObjectField(error, "code", IRPCValue::TYPE_LONG));
    const StringValue* text = static_cast<const StringValue*>(getObjectField(error, "message", IRPCValue::TYPE_STRING));
    if (code == nullptr || text == nullptr) {
        if (variant == RPCVariant::Socket) report("Error: Invalid / unsupported JSON-RPC: ", *message);
        delete message;
        return Match::Handled;
    }
    const int codeValue = static_cast<int>(code->value);
    // The code, text and data are taken out before the delete, as the error object is part of the
    // message. data is null when the error has none.
    const std::string messageText = text->value;
    IRPCValue* data = stealObjectField(error, "data");
    pending.erase(it);
    ids.giveBack(id);
    delete message;
    entry.caller->OnProcedureError(codeValue, messageText, data, entry.callId);
    return Match::Handled;
}

// The serial guards against reused ids: if id 5 was answered and now belongs to serial 9, a late
// failure for id 5 with serial 8 does nothing.
void RPCCallTable::failIfPending(uint32_t id, uint64_t serial, int code, const std::string& message) {
    auto it = pending.find(id);
    if (it == pending.end() || it->second.serial != serial) return;
    const Entry entry = it->second;
    pending.erase(it);
    ids.giveBack(id);
    entry.caller->OnProcedureError(code, message, nullptr, entry.callId);
}
