#include "net/URLRetriever.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <iostream>
#include <mutex>
#include <utility>

namespace {

// The fetches running in the process, so that the library is not cleaned up under one.
struct RunningFetches {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

RunningFetches& runningFetches() {
    // Never destroyed: a fetch of a destroyed retriever may end after static destruction began.
    static RunningFetches* fetches = new RunningFetches;
    return *fetches;
}

}  // namespace

int initURLLibraryGlobally() {
    return static_cast<int>(curl_global_init(CURL_GLOBAL_ALL));
}

void cleanupURLLibraryGlobally() {
    // Cleaning up under a running transfer is undefined; a stopped one ends within about a second.
    if (!URLRetriever::waitForAllFetches(5.0)) {
        std::cerr << "A download is still running at exit; the URL library is left as it is." << std::endl;
        return;
    }
    curl_global_cleanup();
}

bool URLRetriever::waitForAllFetches(double seconds) {
    RunningFetches& fetches = runningFetches();
    std::unique_lock<std::mutex> lock(fetches.mutex);
    return fetches.ended.wait_for(lock, std::chrono::duration<double>(std::max(0.0, seconds)),
                                  [&fetches] { return fetches.count == 0; });
}

TransferPolicy URLRetriever::defaultPolicy() {
    TransferPolicy policy;
    policy.httpsOnly = false;
    return policy;
}

URLRetriever::URL::URL(std::string address, TransferPolicy p) : url(std::move(address)), policy(std::move(p)) {}

URLRetriever::ReturnBuffer::ReturnBuffer(unsigned size) : data(size > 0 ? new char[size] : nullptr), length(size) {}

URLRetriever::ReturnBuffer::ReturnBuffer(const std::list<ReturnBuffer>& pieces) {
    size_t total = 0;
    for (const ReturnBuffer& piece : pieces) total += piece.length;
    if (total == 0) return;
    data = new char[total];
    length = static_cast<unsigned>(total);
    size_t at = 0;
    for (const ReturnBuffer& piece : pieces) {
        if (piece.length > 0) std::memcpy(data + at, piece.data, piece.length);
        at += piece.length;
    }
}

URLRetriever::ReturnBuffer::ReturnBuffer(ReturnBuffer&& other) noexcept
    : data(other.data), length(other.length), curlResult(other.curlResult), httpStatus(other.httpStatus) {
    other.data = nullptr;
    other.length = 0;
}

URLRetriever::ReturnBuffer::~ReturnBuffer() {
    delete[] data;
}

std::string URLRetriever::ReturnBuffer::toString() const {
    return length > 0 ? std::string(data, length) : std::string();
}

URLRetriever::URLRetriever(double timeLimit) : AParallelFunction(timeLimit), stop(new std::atomic<bool>(false)) {
    // The run gets the fetch itself, not a call through this object: a retriever destroyed right
    // after execute (a dialog closed during a download) is then never called half destroyed. The
    // run holds the stop flag with it.
    setDetachedTask([flag = stop](IValue* input) { return fetch(input, flag.get()); });
}

URLRetriever::~URLRetriever() {
    // A download nobody will read is stopped, not left to run to its time limit: it would hold
    // its connection and the TLS library's memory past the owner, up to the program's exit.
    stop->store(true);
}

namespace {

// The run's collected pieces and the size limit, handed to the receive function.
struct Collected {
    std::list<URLRetriever::ReturnBuffer> pieces;
    size_t total = 0;
    size_t limit = 0;
    bool tooLarge = false;
};

}  // namespace

size_t URLRetriever::write_callback(char* data, size_t size, size_t count, void* user) {
    Collected* collected = static_cast<Collected*>(user);
    const size_t length = size * count;
    if (length == 0) return 0;
    if (collected->total + length > collected->limit) {
        collected->tooLarge = true;
        return 0;  // aborts the transfer
    }
    collected->pieces.emplace_back(static_cast<unsigned>(length));
    std::memcpy(collected->pieces.back().data, data, length);
    collected->total += length;
    return length;
}

AParallelFunction::IValue* URLRetriever::actualFunction(IValue* input) {
    return fetch(input, stop.get());
}

namespace {

// Counts the fetch as running for its lifetime.
class FetchRunning {
public:
    FetchRunning() {
        std::lock_guard<std::mutex> lock(runningFetches().mutex);
        ++runningFetches().count;
    }
    ~FetchRunning() {
        RunningFetches& fetches = runningFetches();
        std::lock_guard<std::mutex> lock(fetches.mutex);
        if (--fetches.count == 0) fetches.ended.notify_all();
    }
    FetchRunning(const FetchRunning&) = delete;
    FetchRunning& operator=(const FetchRunning&) = delete;
};

}  // namespace

AParallelFunction::IValue* URLRetriever::fetch(IValue* input, const std::atomic<bool>* stopFlag) {
    const FetchRunning running;
    const URL* url = dynamic_cast<const URL*>(input);
    ReturnBuffer* empty = new ReturnBuffer(0u);
    if (url == nullptr) {
        empty->curlResult = CURLE_URL_MALFORMAT;
        return empty;
    }
    Collected collected;
    // The length is a 32-bit count.
    collected.limit = std::min<size_t>(url->policy.maxBodyBytes, 0xffffffffu);
    if (stopFlag != nullptr && stopFlag->load()) {
        empty->curlResult = CURLE_ABORTED_BY_CALLBACK;
        return empty;
    }
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        empty->curlResult = CURLE_FAILED_INIT;
        return empty;
    }
    setupTransfer(easy, url->policy, stopFlag);
    curl_assert(curl_easy_setopt(easy, CURLOPT_URL, url->url.c_str()));
    curl_assert(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &URLRetriever::write_callback));
    curl_assert(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &collected));
    const CURLcode result = curl_easy_perform(easy);
    const long status = transferStatus(easy);
    curl_easy_cleanup(easy);
    empty->curlResult = static_cast<int>(result);
    empty->httpStatus = status;
    if (result != CURLE_OK || status != 200 || collected.tooLarge) return empty;
    ReturnBuffer* body = new ReturnBuffer(collected.pieces);
    body->curlResult = empty->curlResult;
    body->httpStatus = status;
    delete empty;
    return body;
}
