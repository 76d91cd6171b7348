#pragma once
// URL fetch jobs: one HTTP(S) GET into memory per run, on a worker thread (AParallelFunction), so
// the GUI thread never waits for the network; and the process-wide set-up and clean-up of the URL
// transfer library.
#include <atomic>
#include <list>
#include <memory>
#include <string>

#include "common/AParallelFunction.h"
#include "net/Transfer.h"

class URLRetriever : public AParallelFunction {
public:
    // The input of a run: the address and the transfer policy (limits, CA bundle). The run uses
    // only its input, so an abandoned run never touches the retriever.
    class URL : public AParallelFunction::IValue {
    public:
        // http and https addresses are fetched (https verified); other schemes are refused.
        explicit URL(std::string address, TransferPolicy policy = defaultPolicy());
        std::string url;
        TransferPolicy policy;
    };

    // The result of a run: the body, or nothing (length 0, data null) when the transfer failed,
    // the status was not 200 or the body was larger than the policy's limit. curlResult and
    // httpStatus tell a caller why (a time-out from a refusal).
    class ReturnBuffer : public AParallelFunction::IValue {
    public:
        // size bytes, not initialised (no array for 0).
        explicit ReturnBuffer(unsigned size);
        // The pieces' bytes one after the other.
        explicit ReturnBuffer(const std::list<ReturnBuffer>& pieces);
        ReturnBuffer(ReturnBuffer&& other) noexcept;
        ~ReturnBuffer() override;
        ReturnBuffer(const ReturnBuffer&) = delete;
        ReturnBuffer& operator=(const ReturnBuffer&) = delete;

        std::string toString() const;

        char* data = nullptr;
        unsigned length = 0;
        int curlResult = 0;  // libcurl's result code of the transfer
        long httpStatus = 0;
    };

    // The common policy, http allowed besides https.
    static TransferPolicy defaultPolicy();

    // timeLimit: how long the destructor waits for a running fetch before abandoning it (seconds).
    explicit URLRetriever(double timeLimit);
    // Stops a running fetch (it ends within about a second, as a failed transfer), then waits for
    // it up to the time limit.
    ~URLRetriever() override;
    // Runs one fetch of the input (a URL); returns a new ReturnBuffer.
    IValue* actualFunction(IValue* input) override;
    // The fetch itself; it uses nothing but its input and the stop flag (may be null), so a run
    // may outlive the retriever.
    static IValue* fetch(IValue* input, const std::atomic<bool>* stop = nullptr);
    // Waits up to seconds until no fetch of any retriever runs; true when none runs. Fetches of
    // destroyed retrievers end on their own soon after; the library's clean-up waits for them.
    static bool waitForAllFetches(double seconds);

    // libcurl's receive function; pieces is the run's list of collected buffers.
    static size_t write_callback(char* data, size_t size, size_t count, void* pieces);

private:
    // Shared with the runs, which may outlive the retriever.
    std::shared_ptr<std::atomic<bool>> stop;
};

// Process-wide set-up and clean-up of the URL transfer library: once at program start, before any
// other HTTP use, and once at exit, after every user of it is gone (the clean-up first waits a few
// seconds for stopped fetches to end). Returns libcurl's result code (0 on success).
int initURLLibraryGlobally();
void cleanupURLLibraryGlobally();
