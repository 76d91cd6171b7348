#pragma once
// What every HTTPS transfer of the program shares: one policy (CA bundle, time limits, attempts
// and back-off), the fixed options of a transfer, the libcurl multi driver and the reading of a
// server's answer. libcurl handles are passed as untyped pointers so that callers need not
// include curl.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

// The agent every transfer names: the program and its version, nothing else.
extern const char* const kUserAgent;

// Swallows a libcurl result code. Option setting fails only for options this libcurl lacks, and
// then the transfer itself reports what went wrong.
void curl_assert(int code);

// Runs every transfer added to the libcurl multi handle to its end. True when every transfer
// ended without a transfer error; the HTTP status is the caller's to check.
bool performMultiBlocking(void* multi);

// Time limits, size limit and retries of transfers. Tests shorten the limits here and the
// back-off through waitHook, never by sleeping them out.
struct TransferPolicy {
    // Transfers of one item before giving up (callers that retry).
    unsigned attempts = 3;
    // Wait before the second attempt; doubles for each further one, up to backoffCap.
    std::chrono::milliseconds backoffBase{2000};
    std::chrono::milliseconds backoffCap{60000};
    // A server's Retry-After is honoured up to this wait.
    std::chrono::milliseconds retryAfterCap{300000};
    long connectTimeoutSeconds = 10;
    // Overall limit of one transfer, however steadily it trickles.
    long transferTimeoutSeconds = 120;
    // Overall limit of one package file (the package manager sets it in place of the above: its
    // files may be large, yet a transfer must still end).
    long packageFileTimeoutSeconds = 3600;
    // Largest package file taken when its package lists no download size (a package that lists
    // one is held to it); a transfer is stopped as soon as it passes the limit.
    uint64_t packageFileMaxBytes = uint64_t(4) << 30;
    // A transfer slower than lowSpeedBytesPerSecond for lowSpeedSeconds is abandoned.
    long lowSpeedBytesPerSecond = 30;
    long lowSpeedSeconds = 30;
    // Bodies larger than this are refused (callers that collect a body in memory).
    size_t maxBodyBytes = 64u * 1024u * 1024u;
    // https only; false also allows plain http (never any other scheme).
    bool httpsOnly = true;
    // CA certificates in PEM form for the server's certificate; empty: the system's.
    std::string caBundleFile;
    // Sees every back-off wait and answers the wait actually done (tests record and shorten it).
    std::function<std::chrono::milliseconds(std::chrono::milliseconds)> waitHook;
};

// The wait before attempt number attempt + 1 (attempt counted from 0): backoffBase * 2^attempt,
// at most backoffCap, and at least the server's Retry-After (seconds, 0 for none) up to
// retryAfterCap.
std::chrono::milliseconds backoffDelay(const TransferPolicy& policy, unsigned attempt, long retryAfterSeconds);

// Waits for the given time unless *cancelled becomes true (checked under mutex; whoever sets it
// notifies wake). Returns false when the wait was cut short by the cancel.
bool waitUnlessCancelled(std::mutex& mutex, std::condition_variable& wake, const bool& cancelled,
                         std::chrono::milliseconds wait);

// True for an https address with a host part ("https://host..."): servers are reached over
// verified TLS only.
bool isHttpsAddress(const std::string& address);

// Applies the options every transfer has (no signals, no proxy for loopback, verified TLS with the
// policy's CA bundle, https only unless the policy allows http, no redirects, the policy's time
// limits, the fixed agent), and a progress function that aborts the transfer as soon as
// *abortFlag is set (abortFlag may be null). easy is a CURL* handle. TLS verification is never
// switched off here or anywhere else.
void setupTransfer(void* easy, const TransferPolicy& policy, const std::atomic<bool>* abortFlag);

// The HTTP status and the Retry-After seconds (0 when none) of a finished transfer.
long transferStatus(void* easy);
long transferRetryAfter(void* easy);
