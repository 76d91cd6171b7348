#include "net/RequestBasedJSONRPC2Client.h"

#include <algorithm>
#include <condition_variable>
#include <iostream>
#include <list>
#include <mutex>
#include <thread>
#include <utility>

#include "common/JSONParser.h"
#include "common/RPCValues.h"
#include "common/timing.h"
#include "net/JSONRPC.h"

// One item the worker hands back: a parsed value, or the end of a batch with the calls it held.
// Outside the anonymous namespace: the client's private part (declared in the header) holds
// lists of them.
struct WorkerReply {
    IRPCValue* value = nullptr;
    std::vector<std::pair<uint32_t, uint64_t>> batchEnd;  // (JSON id, serial) of the batch's calls
};

namespace {

void freeRequests(std::list<JSONRequest>& requests) {
    for (JSONRequest& r : requests) r.freeParams();
    requests.clear();
}

void freeReplies(std::list<WorkerReply>& replies) {
    for (WorkerReply& r : replies) delete r.value;
    replies.clear();
}

// Answers may be as large as the largest package descriptor list or user-data download.
constexpr size_t kAnswerValueLimit = 64u * 1024u * 1024u;

}  // namespace

class RequestBasedJSONRPC2ClientPrivate {
public:
    RequestBasedJSONRPC2ClientPrivate(IRequestSender* s, unsigned retries, bool e)
        : sender(s), maxAttempts(retries + 1), escape(e) {}

    void threadMain();
    void updateMainThread();
    // Waits RETRY_PAUSE_MS before a retry; false when the client is stopping meanwhile.
    bool pauseBeforeRetry();

    std::thread worker;
    RPCCallTable calls{RPCVariant::RequestBased};
    uint64_t nextSerial = 1;
    std::list<JSONRequest> guiRequests;
    std::list<WorkerReply> guiReplies;

    std::mutex mutex;
    // Wakes the worker when requests arrive or it is to stop: an idle worker uses no CPU.
    std::condition_variable wake;
    bool stop = false;
    std::list<JSONRequest> workerRequests;
    std::list<WorkerReply> workerReplies;

    IRequestSender* const sender;
    const unsigned maxAttempts;
    const bool escape;
};

void RequestBasedJSONRPC2ClientPrivate::threadMain() {
    std::list<JSONRequest> batch;
    std::list<WorkerReply> replies;
    JSONParser parser;
    parser.setMessageSizeLimit(kAnswerValueLimit);
    std::string body;
    std::string answer;
    for (;;) {
        bool stopping;
        {
            std::unique_lock<std::mutex> lock(mutex);
            workerReplies.splice(workerReplies.end(), replies);
            wake.wait(lock, [this] { return stop || !workerRequests.empty(); });
            stopping = stop;
            batch.splice(batch.end(), workerRequests);
        }
        if (stopping) {
            freeRequests(batch);
            freeReplies(replies);
            return;
        }
        body.clear();
        WorkerReply end;
        for (JSONRequest& r : batch) {
            if (r.jsonId >= 0) {
                const uint32_t id = static_cast<uint32_t>(r.jsonId);
                body += makeJSONRPCRequest(r.method, r.params, &id, escape);
                end.batchEnd.emplace_back(id, r.serial);
            } else {
                body += makeJSONRPCRequest(r.method, r.params, nullptr, escape);
            }
            r.freeParams();
        }
        int status = sender->sendRequest(body, answer);
        for (unsigned attempt = 1; status == IRequestSender::SEND_FAILED && attempt < maxAttempts && pauseBeforeRetry();
             ++attempt)
            status = sender->sendRequest(body, answer);
        if (status == IRequestSender::SUCCESS) {
            parser.reset();
            const char* p = answer.data();
            const char* const stopAt = p + answer.size();
            while (p < stopAt) {
                const int code = parser.parseRun(p, stopAt, '\0');
                if (code == 0) {
                    replies.push_back(WorkerReply{parser.stealResult(), {}});
                    parser.reset();
                } else if (code == 2) {
                    parser.reset();
                }
            }
            parser.reset();
        } else {
            for (const auto& call : end.batchEnd)
                replies.push_back(WorkerReply{makeTransportErrorReply(call.first, status), {}});
        }
        answer.clear();
        if (!end.batchEnd.empty()) replies.push_back(std::move(end));
        batch.clear();
    }
}

bool RequestBasedJSONRPC2ClientPrivate::pauseBeforeRetry() {
    // In short steps, so that the client's end is not held up by the pause. Counted in
    // microseconds: whole milliseconds cut off the start's fraction and ended the pause up to a
    // millisecond early.
    const uint64_t until = getMicroSecs() + uint64_t{RequestBasedJSONRPC2Client::RETRY_PAUSE_MS} * 1000u;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stop) return false;
        }
        const uint64_t now = getMicroSecs();
        if (now >= until) return true;
        delay(static_cast<unsigned>(std::min<uint64_t>((until - now + 999u) / 1000u, 50)));
    }
}

void RequestBasedJSONRPC2ClientPrivate::updateMainThread() {
    bool handedOver = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        handedOver = !guiRequests.empty();
        workerRequests.splice(workerRequests.end(), guiRequests);
        guiReplies.splice(guiReplies.end(), workerReplies);
    }
    if (handedOver) wake.notify_one();
    // Each reply leaves the list before its caller hears of it: a callback may run a nested loop
    // that calls update again.
    while (!guiReplies.empty()) {
        WorkerReply reply = std::move(guiReplies.front());
        guiReplies.pop_front();
        if (reply.value == nullptr) {
            for (const auto& call : reply.batchEnd)
                calls.failIfPending(call.first, call.second, RequestBasedJSONRPC2Client::NO_REPLY_CODE,
                                    RequestBasedJSONRPC2Client::NO_REPLY_MESSAGE);
            continue;
        }
        if (reply.value->getType() != IRPCValue::TYPE_OBJECT) {
            std::cerr << "Error: Unexpected return type: " << convertRPCValueToJSONString(*reply.value, true)
                      << std::endl;
            delete reply.value;
            continue;
        }
        calls.matchReply(static_cast<ObjectValue*>(reply.value));
    }
}

RequestBasedJSONRPC2Client::RequestBasedJSONRPC2Client(IRequestSender* sender, unsigned retries, bool escape)
    : d(new RequestBasedJSONRPC2ClientPrivate(sender, retries, escape)) {
    d->worker = std::thread([p = d] { p->threadMain(); });
}

RequestBasedJSONRPC2Client::~RequestBasedJSONRPC2Client() {
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stop = true;
    }
    d->wake.notify_one();
    if (d->worker.joinable()) d->worker.join();
    freeReplies(d->workerReplies);
    freeReplies(d->guiReplies);
    freeRequests(d->workerRequests);
    freeRequests(d->guiRequests);
    d->calls.clear();
    delete d;
}

bool RequestBasedJSONRPC2Client::callRemoteProcedure(const std::string& method, const std::vector<IRPCValue*>& params,
                                                     IRemoteProcedureCaller* caller, unsigned callId, bool handOver) {
    JSONRequest request;
    request.method = method;
    request.params = params;
    request.ownsParams = handOver;
    if (caller != nullptr) {
        request.serial = d->nextSerial++;
        request.jsonId = static_cast<int32_t>(d->calls.add(caller, callId, request.serial));
    }
    d->guiRequests.push_back(std::move(request));
    return true;
}

void RequestBasedJSONRPC2Client::registerCallReceiver(const std::string& method, IRemoteProcedureCallReceiver*) {
    std::cerr << "Unable to receive calls with request based JSON-RPC: " << method << std::endl;
}

void RequestBasedJSONRPC2Client::unregisterCallReceiver(const std::string& method, IRemoteProcedureCallReceiver*) {
    std::cerr << "Unable to receive calls with request based JSON-RPC: " << method << std::endl;
}

void RequestBasedJSONRPC2Client::removeProcedureCaller(IRemoteProcedureCaller* caller) {
    d->calls.removeCaller(caller);
}

void RequestBasedJSONRPC2Client::update() {
    d->updateMainThread();
}
