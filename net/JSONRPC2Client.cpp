/*
 * Runs a JSON-RPC link between two threads. Calls are turned into text on the thread that uses the
 * client and parked in a private queue; update moves them under the mutex to the client thread,
 * which writes them, and brings back the values that thread has read and framed. Replies then go
 * to the call table and incoming calls to the registered receivers, with the mutex released.
 * Connecting again first stops and joins the old thread, because the endpoint, address and
 * intervals are used by the running thread without a lock.
 */
#include "net/JSONRPC2Client.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <utility>

#include "common/JSONParser.h"
#include "common/SimpleSockets.h"
#include "common/ZSocket.h"
#include "common/timing.h"

LambdaCallReceiver::LambdaCallReceiver(Function f) : function(std::move(f)) {}

IRPCValue* LambdaCallReceiver::callProcedure(const std::string& method, const std::vector<IRPCValue*>& params) {
    // An empty function gives nullptr, which dispatch treats like any other null result.
    return function ? function(method, params) : nullptr;
}

JSONStreamFramer::JSONStreamFramer() : parser(new JSONParser()) {}

JSONStreamFramer::~JSONStreamFramer() {
    delete parser;
}

// The parser runs one byte behind the input, because it wants each byte together with its
// successor. The closing byte has none, so it goes in here with '\0'. For [1] the calls are ('[',
// '1'), ('1', ']') and finally (']', '\0').
void JSONStreamFramer::endValue(const std::function<void(IRPCValue*)>& onValue) {
    const int code = failed ? 2 : parser->parse(previous, '\0');
    if (code == 0) {
        onValue(parser->stealResult());
    } else {
        std::cerr << "Error while parsing JSON." << std::endl;
    }
    parser->reset();
    // After a rejected value the counts can be anything, and the start of the next value sets just
    // one of them, so both must be zero here.
    braces = brackets = 0;
    mode = 0;
    failed = false;
}

// All framing state lives in members, so a value may be split over any number of calls, even in
// the middle of a string or right after a backslash.
void JSONStreamFramer::feed(const char* data, size_t length, const std::function<void(IRPCValue*)>& onValue) {
    for (size_t i = 0; i < length; ++i) {
        const char b = data[i];
        if (mode == 0) {
            if (b == '{') {
                braces = 1;
            } else if (b == '[') {
                brackets = 1;
            } else {
                continue;
            }
            previous = b;
            mode = 1;
            continue;
        }
        // A value the parser has rejected is given up at once: its structure may never close
        // (a stray ']' in an object), and framing starts again at the next '{' or '['.
        if (parser->parse(previous, b) == 2) {
            failed = true;
            endValue(onValue);
            continue;
        }
        if (mode == 1) {
            if (b == '{') ++braces;
            else if (b == '[') ++brackets;
            else if (b == '}') --braces;
            else if (b == ']') --brackets;
            else if (b == '"') mode = 2;
            previous = b;
            // Braces and brackets are counted apart; whether they nest correctly is left to the
            // parser. {"a":[1]} goes to one brace, one bracket, back to no bracket, and ends when
            // the last brace is closed.
            if (braces == 0 && brackets == 0) endValue(onValue);
        } else if (mode == 2) {
            if (b == '"') mode = 1;
            else if (b == '\\') mode = 3;
            previous = b;
        } else {
            // Whatever follows a backslash is passed over as string content, so an escaped quote
            // does not end the string and a brace after it is not counted.
            mode = 2;
            previous = b;
        }
    }
}

// The non-blocking flag keeps both the waking write and the clearing read from ever stalling a
// thread. If the eventfd cannot be made, the client still works, with short sleeps in place of the
// wait.
JSONRPC2Client::JSONRPC2Client(bool e) : escape(e), wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

void JSONRPC2Client::wakeThread() {
    if (wakeFd < 0) return;
    const uint64_t one = 1;
    // The result can be ignored: the write would be refused for a full counter, and then the
    // descriptor is already readable and wakes the thread anyway.
    ssize_t ignored = write(wakeFd, &one, sizeof one);
    (void)ignored;
}

JSONRPC2Client::~JSONRPC2Client() {
    // Callers and receivers must go before update, which would otherwise deliver values to them
    // during destruction.
    calls.clear();
    receivers.clear();
    update();
    stopThread();
    for (IRPCValue* v : guiReceiveList) delete v;
    guiReceiveList.clear();
    std::lock_guard<std::mutex> lock(mutex);
    for (IRPCValue* v : sharedReceiveQueue) delete v;
    sharedReceiveQueue.clear();
    sharedSendQueue.clear();
    // Closed only after the join, since the client thread polls this descriptor.
    if (wakeFd >= 0) close(wakeFd);
}

void JSONRPC2Client::stopThread() {
    if (!thread.joinable()) return;
    {
        // The lock has to be released before the join: the thread takes the same mutex in every
        // pass and once more on its way out.
        std::lock_guard<std::mutex> lock(mutex);
        stopFlag = true;
    }
    wakeThread();
    thread.join();
    std::lock_guard<std::mutex> lock(mutex);
    threadEnded = false;
}

void JSONRPC2Client::disconnect() {
    // Hands over the queued texts before the stop flag is set. A connected thread picks up texts
    // and flag in the same locked step and writes the texts before it leaves.
    update();
    stopThread();
}

// Any earlier thread must be joined by now, as assigning to a joinable std::thread terminates the
// program. On failure the address and endpoint are freed here, so an endpoint given to useSocket
// is used up even when the result is false.
bool JSONRPC2Client::startThread() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        threadState = CONNECTING;
        stopFlag = false;
        threadEnded = false;
    }
    // Set directly as well, so that getState is right before the first update.
    state = CONNECTING;
    try {
        thread = std::thread([this] { threadMain(); });
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> lock(mutex);
        threadState = NOT_CONNECTED;
        state = NOT_CONNECTED;
        delete address;
        address = nullptr;
        delete endpoint;
        endpoint = nullptr;
        return false;
    }
    return true;
}

bool JSONRPC2Client::connect(const IIPAddress& to, unsigned pingIntervalMs, unsigned receiveTimeoutMs,
                             unsigned connectTimeoutMs, IMetaProtocolHandler* metaHandler) {
    disconnect();
    pingInterval = pingIntervalMs;
    receiveTimeout = receiveTimeoutMs;
    connectTimeout = connectTimeoutMs;
    endpoint = nullptr;
    address = to.createNewCopy();
    handler = metaHandler;
    return startThread();
}

bool JSONRPC2Client::useSocket(ICommunicationEndpoint* connected, unsigned receiveTimeoutMs, unsigned pingIntervalMs) {
    disconnect();
    pingInterval = pingIntervalMs;
    receiveTimeout = receiveTimeoutMs;
    connectTimeout = 0;
    endpoint = connected;
    address = nullptr;
    handler = nullptr;
    return startThread();
}

// Blocks until the client thread has written what was handed to it, or the link is gone. Texts
// still in guiSendQueue are not counted, so update has to run first.
void JSONRPC2Client::flush() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if ((!sending && sharedSendQueue.empty()) || threadState == NOT_CONNECTED) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// True means queued, not sent: the text leaves with the next update. The parameters are already
// text by the end, so with handOver they are freed here, also when the call is refused.
bool JSONRPC2Client::callRemoteProcedure(const std::string& method, const std::vector<IRPCValue*>& params,
                                         IRemoteProcedureCaller* caller, unsigned callId, bool handOver) {
    bool accepted = false;
    if (!isConnected()) {
        std::cout << "no connection: " << makeJSONRPCRequest(method, params, nullptr, escape) << std::endl;
    } else {
        if (caller != nullptr) {
            const uint32_t id = calls.add(caller, callId);
            guiSendQueue.push_back(makeJSONRPCRequest(method, params, &id, escape));
        } else {
            guiSendQueue.push_back(makeJSONRPCRequest(method, params, nullptr, escape));
        }
        accepted = true;
    }
    if (handOver)
        for (IRPCValue* v : params) delete v;
    return accepted;
}

void JSONRPC2Client::registerCallReceiver(const std::string& method, IRemoteProcedureCallReceiver* receiver) {
    // Replaces an earlier receiver of the same method. The pointer is only borrowed and is never
    // deleted here.
    receivers[method] = receiver;
}

void JSONRPC2Client::unregisterCallReceiver(const std::string& method, IRemoteProcedureCallReceiver* receiver) {
    auto it = receivers.find(method);
    // A null receiver removes whatever is registered; otherwise the entry goes only if it is still
    // this one, so a late call by a former receiver leaves its successor in place.
    if (it != receivers.end() && (receiver == nullptr || it->second == receiver)) receivers.erase(it);
}

void JSONRPC2Client::removeProcedureCaller(IRemoteProcedureCaller* caller) {
    calls.removeCaller(caller);
}

void JSONRPC2Client::update() {
    bool join = false;
    const bool handOver = !guiSendQueue.empty();
    {
        std::lock_guard<std::mutex> lock(mutex);
        state = threadState;
        lastReceiveTime = threadLastReceiveTime;
        // Splicing relinks list nodes without copying, which keeps the locked section short.
        sharedSendQueue.splice(sharedSendQueue.end(), guiSendQueue);
        guiReceiveList.splice(guiReceiveList.end(), sharedReceiveQueue);
        if (threadEnded) {
            threadEnded = false;
            join = true;
        }
    }
    if (handOver) wakeThread();
    // The thread sets threadEnded in its final block, so this join waits only for it to return.
    if (join && thread.joinable()) thread.join();
    // Each value leaves the list before it is handled: a receiver or caller may call update again.
    while (!guiReceiveList.empty()) {
        IRPCValue* value = guiReceiveList.front();
        guiReceiveList.pop_front();
        dispatch(value);
    }
}

namespace {

// Only prints; the value stays with the caller, which must still free it.
void reportInvalid(const IRPCValue& value) {
    std::cerr << "Error: Invalid / unsupported JSON-RPC: " << convertRPCValueToJSONString(value, true) << std::endl;
}

}  // namespace

// Takes ownership of the value. A batch is split and its elements handled in order, each call
// being answered with a text of its own.
void JSONRPC2Client::dispatch(IRPCValue* value) {
    if (value->getType() == IRPCValue::TYPE_ARRAY) {
        ArrayValue* array = static_cast<ArrayValue*>(value);
        std::vector<IRPCValue*> elements;
        // Takes the elements out first, so that deleting the array cannot touch them.
        elements.swap(array->elements);
        delete array;
        for (IRPCValue* element : elements) dispatch(element);
        return;
    }
    ObjectValue* message = value->getType() == IRPCValue::TYPE_OBJECT ? static_cast<ObjectValue*>(value) : nullptr;
    const StringValue* version =
        static_cast<const StringValue*>(getObjectField(message, "jsonrpc", IRPCValue::TYPE_STRING));
    if (message == nullptr || version == nullptr || version->value != "2.0") {
        reportInvalid(*value);
        delete value;
        return;
    }
    // Once handled, the message belongs to the call table and must not be used or deleted here.
    if (calls.matchReply(message) == RPCCallTable::Match::Handled) return;
    const StringValue* method = static_cast<const StringValue*>(getObjectField(message, "method", IRPCValue::TYPE_STRING));
    if (method == nullptr) {
        reportInvalid(*message);
        delete message;
        return;
    }
    const LongValue* id = static_cast<const LongValue*>(getObjectField(message, "id", IRPCValue::TYPE_LONG));
    auto it = receivers.find(method->value);
    if (it == receivers.end() || it->second == nullptr) {
        if (id != nullptr) {
            guiSendQueue.push_back(makeMethodNotFoundAnswer(method->value, id->value));
        } else {
            reportInvalid(*message);
        }
        delete message;
        return;
    }
    std::vector<IRPCValue*> noParams;
    const ArrayValue* params = static_cast<const ArrayValue*>(getObjectField(message, "params", IRPCValue::TYPE_ARRAY));
    // The parameters remain part of message, which is deleted below, while the result is ours to
    // free. The answer is queued after update has done its hand-over, so it goes out with the next
    // update.
    IRPCValue* result = it->second->callProcedure(method->value, params != nullptr ? params->elements : noParams);
    if (id != nullptr)
        guiSendQueue.push_back(
            convertRPCValueToJSONResult(result, static_cast<uint32_t>(static_cast<unsigned long>(id->value)), escape));
    delete result;
    delete message;
}

void JSONRPC2Client::threadMain() {
    std::list<std::string> threadSendList;
    std::list<IRPCValue*> threadReceiveList;
    JSONStreamFramer framer;
    bool connected = true;
    if (endpoint == nullptr) {
        std::vector<std::unique_ptr<IIPAddress>> list;
        if (address != nullptr) list.emplace_back(address->createNewCopy());
        std::unique_ptr<ISocket> socket = connectSocketForAddressList(list, static_cast<int>(connectTimeout));
        if (socket) {
            endpoint = socket.release();
        } else {
            connected = false;
        }
    }
    // The socket below any compression, waited on between passes.
    const ISocket* socket = connected ? dynamic_cast<const ISocket*>(endpoint) : nullptr;
    // Taken before the endpoint may be wrapped, because poll needs the real descriptor; -1 means
    // there is none to wait on.
    const int socketFd = socket != nullptr ? socket->getSocketHandle() : -1;
    if (connected && handler != nullptr) {
        if (!handler->tryNegotiate(endpoint)) {
            connected = false;
        } else if (handler->useCompression()) {
            endpoint = new ZSocket(endpoint, 1048576, 1048576, 9, true);
        }
    }
    if (!connected) {
        std::lock_guard<std::mutex> lock(mutex);
        threadState = CONNECTION_FAILED;
    } else {
        {
            std::lock_guard<std::mutex> lock(mutex);
            threadState = CONNECTED;
        }
        const bool pings = pingInterval != NO_PINGS;
        const double pingSeconds = pingInterval / 1000.0;
        const double timeoutSeconds = receiveTimeout / 1000.0;
        std::vector<char> buffer(4096);
        double lastReceive = getSecs();
        // Backdating the last send makes the first ping go out early: with a 10 s time-out and 2 s
        // pings, 10 s seem to have passed already in the first pass.
        double lastSend = lastReceive - timeoutSeconds;
        const auto onValue = [&threadReceiveList, &threadSendList](IRPCValue* value) {
            if (value->getType() == IRPCValue::TYPE_OBJECT) {
                const ObjectValue* o = static_cast<const ObjectValue*>(value);
                const StringValue* m = static_cast<const StringValue*>(getObjectField(o, "method", IRPCValue::TYPE_STRING));
                const LongValue* id = static_cast<const LongValue*>(getObjectField(o, "id", IRPCValue::TYPE_LONG));
                // Pings are answered on this thread, so the link stays alive even while nobody
                // calls update.
                if (m != nullptr && m->value == "rc:ping" && id != nullptr && id->value == 0) {
                    delete value;
                    threadSendList.emplace_back(kJSONRPCPingAnswer);
                    return;
                }
            }
            threadReceiveList.push_back(value);
        };
        const auto sendText = [this](const std::string& text) {
            endpoint->send(text.data(), static_cast<int>(text.size()));
        };
        bool socketSaidReadable = false;
        for (;;) {
            double now = getSecs();
            bool stopping;
            {
                std::lock_guard<std::mutex> lock(mutex);
                threadLastReceiveTime = lastReceive;
                stopping = stopFlag;
                threadSendList.splice(threadSendList.end(), sharedSendQueue);
                sharedReceiveQueue.splice(sharedReceiveQueue.end(), threadReceiveList);
                // Set under the same lock that empties the shared queue, so flush never sees a
                // moment where a text is in neither place.
                sending = !threadSendList.empty();
            }
            if (!threadSendList.empty()) {
                for (const std::string& text : threadSendList) sendText(text);
                threadSendList.clear();
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    sending = false;
                }
                lastSend = now;
            }
            int got = endpoint->recv(buffer.data(), static_cast<int>(buffer.size()));
            const bool receivedNothing = got <= 0;
            while (got > 0) {
                framer.feed(buffer.data(), static_cast<size_t>(got), onValue);
                got = endpoint->recv(buffer.data(), static_cast<int>(buffer.size()));
                now = getSecs();
                lastReceive = now;
                // Repeated inside the loop because a steady stream of input would keep the thread
                // from reaching the ping check below.
                if (pings && now - lastSend > pingSeconds) {
                    sendText(kJSONRPCPing);
                    lastSend = now;
                }
                std::lock_guard<std::mutex> lock(mutex);
                threadLastReceiveTime = lastReceive;
            }
            bool timedOut = false;
            if (receivedNothing && now - lastReceive > timeoutSeconds) {
                std::cout << "Ping Timeout: " << (now - lastReceive) << "s" << std::endl;
                timedOut = true;
            }
            // Readable with nothing to read is the peer's close: the connection ends now, not at
            // the time-out, and no ping goes into the closed socket (a broken pipe).
            bool peerClosed = false;
            if (receivedNothing && socketSaidReadable && socketFd >= 0) {
                char probe = 0;
                ssize_t n;
                do {
                    // Peeking leaves any byte in place for the endpoint. Zero means an orderly
                    // close, while EAGAIN means the link is open with nothing to read.
                    n = ::recv(socketFd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
                } while (n < 0 && errno == EINTR);
                peerClosed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
                if (peerClosed) std::cout << "Connection closed by the peer" << std::endl;
            }
            if (!peerClosed && pings && now - lastSend > pingSeconds) {
                sendText(kJSONRPCPing);
                lastSend = now;
            }
            // Checked after the sending above, so texts handed over before a stop still go out.
            if (stopping || timedOut || peerClosed) break;
            // Values to hand over or answers to send go out in the next pass, without waiting.
            if (!threadReceiveList.empty() || !threadSendList.empty()) continue;
            // Wait for bytes, for texts to send or the stop (the GUI thread's wake), or for the
            // next ping or time-out, whichever comes first; at most 50 ms, so a changed clock is
            // seen. A socket that stays readable but gives nothing (closed by the peer) is not
            // waited on again, or the loop would spin until the time-out.
            double untilDue = timeoutSeconds - (now - lastReceive);
            if (pings) untilDue = std::min(untilDue, pingSeconds - (now - lastSend));
            // If the next event is due in 0.0205 s, this gives 20 + 1 = 21 ms; rounding up avoids
            // waking just too early. The lower bound matters too, since an overdue event gives a
            // negative number and poll would then wait without limit.
            const int waitMs = std::max(1, std::min(50, static_cast<int>(untilDue * 1000.0) + 1));
            // The socket is left out for one wait only: the flag is cleared below, so the
            // following pass watches it again.
            const bool watchSocket = socketFd >= 0 && !(receivedNothing && socketSaidReadable);
            if (wakeFd < 0 || socketFd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            // poll skips an entry whose descriptor is negative and reports no events for it.
            pollfd fds[2] = {{wakeFd, POLLIN, 0}, {watchSocket ? socketFd : -1, POLLIN, 0}};
            socketSaidReadable = false;
            if (poll(fds, 2, waitMs) > 0) {
                if (fds[0].revents & POLLIN) {
                    // One read sets the counter back to zero, so several wakes cost one pass.
                    uint64_t count;
                    ssize_t ignored = read(wakeFd, &count, sizeof count);
                    (void)ignored;
                }
                // A hang-up or error counts as readable, so that the next pass reads and, finding
                // nothing, probes for the close.
                socketSaidReadable = (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
            }
        }
    }
    std::cout << "JSONRPC2Client Thread exiting..." << std::endl;
    delete endpoint;
    endpoint = nullptr;
    delete address;
    address = nullptr;
    for (IRPCValue* v : threadReceiveList) delete v;
    std::lock_guard<std::mutex> lock(mutex);
    // Announced last, when the endpoint and address are gone. Both shared queues are emptied under
    // the same lock, so what this connection left in them does not reach the next one.
    threadEnded = true;
    threadState = NOT_CONNECTED;
    sharedSendQueue.clear();
    for (IRPCValue* v : sharedReceiveQueue) delete v;
    sharedReceiveQueue.clear();
}
