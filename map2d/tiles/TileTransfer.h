#pragma once
// What every map-tile transfer shares: the libcurl multi driver, the fixed options of a tile
// transfer, the reading of a server's answer and the retry back-off. libcurl handles are passed
// as untyped pointers so that callers need not include curl.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

// The agent every tile transfer names: the program and its version, nothing else.
extern const char* const kTileUserAgent;

// Swallows a libcurl result code. Option setting fails only for options this libcurl lacks, and
// then the transfer itself reports what went wrong.
void curl_assert(int code);

// Runs every transfer added to the libcurl multi handle to its end. True when every transfer
// ended without a transfer error; the HTTP status is the caller's to check.
bool performMultiBlocking(void* multi);

// Time limits and retries of tile transfers. Tests shorten the back-off through waitHook.
struct TileTransferPolicy {
    // Transfers of one tile (area downloader) or of one batch (store updater) before giving up.
    unsigned attempts = 3;
    // Wait before the second attempt; doubles for each further one, up to backoffCap.
    std::chrono::milliseconds backoffBase{2000};
    std::chrono::milliseconds backoffCap{60000};
    // A server's Retry-After is honoured up to this wait.
    std::chrono::milliseconds retryAfterCap{300000};
    long connectTimeoutSeconds = 10;
    // Overall limit of one transfer, however steadily it trickles.
    long transferTimeoutSeconds = 120;
    // CA certificates in PEM form for the server's certificate; empty: the system's.
    std::string caBundleFile;
    // Sees every back-off wait and answers the wait actually done (tests record and shorten it).
    std::function<std::chrono::milliseconds(std::chrono::milliseconds)> waitHook;
};

// The wait before attempt number attempt + 1 (attempt counted from 0): backoffBase * 2^attempt,
// at most backoffCap, and at least the server's Retry-After (seconds, 0 for none) up to
// retryAfterCap.
std::chrono::milliseconds tileBackoffDelay(const TileTransferPolicy& policy, unsigned attempt, long retryAfterSeconds);

// Waits for the given time unless *cancelled becomes true (checked under mutex; whoever sets it
// notifies wake). Returns false when the wait was cut short by the cancel.
bool waitUnlessCancelled(std::mutex& mutex, std::condition_variable& wake, const bool& cancelled,
                         std::chrono::milliseconds wait);

// True for an https address with a host part ("https://host..."); the tile servers are reached
// over verified TLS only.
bool isHttpsAddress(const std::string& address);

// True when the bytes start with the eight-byte PNG file signature.
bool hasPngSignature(const std::string& start);

// How a finished tile transfer is to be treated.
enum class TileAnswer {
    Tile,     // status 200 with a PNG image: store it
    Missing,  // 404 or 410: the server has no such tile; skip it
    Refused,  // 401, 403, 451 or "Access denied.": the server does not want us; stop
    Retry,    // a transfer error, 429, 5xx, or an answer that is no tile: try again later
};
// curlResult: the transfer's libcurl result; status: the HTTP status; start: the first bytes of
// the body.
TileAnswer classifyTileAnswer(int curlResult, long status, const std::string& start);

// Applies the options every tile transfer has (no signals, no proxy for loopback, verified TLS
// with the policy's CA bundle, https only, no redirects, time limits, the fixed agent), and a
// progress function that aborts the transfer as soon as *abortFlag is set (abortFlag may be
// null). easy is a CURL* handle.
void setupTileTransfer(void* easy, const TileTransferPolicy& policy, const std::atomic<bool>* abortFlag);

// The HTTP status and the Retry-After seconds (0 when none) of a finished transfer.
long transferStatus(void* easy);
long transferRetryAfter(void* easy);
