#include "net/Transfer.h"

#include <curl/curl.h>
#include <sys/select.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <iostream>

#include "common/timing.h"

const char* const kUserAgent = "Vantora/3.3";

void curl_assert(int /*code*/) {}

bool performMultiBlocking(void* multiHandle) {
    CURLM* multi = static_cast<CURLM*>(multiHandle);
    int running = 0;
    bool error = false;
    curl_assert(curl_multi_perform(multi, &running));
    std::cout << "runningHandles: " << running << std::endl;
    while (running > 0 && !error) {
        fd_set readSet, writeSet, exceptSet;
        FD_ZERO(&readSet);
        FD_ZERO(&writeSet);
        FD_ZERO(&exceptSet);
        timeval wait{1, 0};
        long timeoutMs = -1;
        curl_assert(curl_multi_timeout(multi, &timeoutMs));
        if (timeoutMs >= 0) {
            if (timeoutMs >= 2000) {
                wait = timeval{1, 0};
            } else {
                wait.tv_sec = timeoutMs / 1000;
                wait.tv_usec = (timeoutMs % 1000) * 1000;
            }
        }
        int maxFd = -1;
        const CURLMcode fdResult = curl_multi_fdset(multi, &readSet, &writeSet, &exceptSet, &maxFd);
        if (fdResult != CURLM_OK) {
            std::cerr << "curl_multi_fdset() failed, code " << fdResult << std::endl;
            error = true;
            break;
        }
        // libcurl's "no timeout" (-1) still waits on the descriptors for at most the second: a
        // loop that only polled would spin a core until data arrives.
        if (timeoutMs != 0) {
            if (maxFd == -1) {
                delay(static_cast<unsigned>(timeoutMs > 0 ? std::min(timeoutMs, 1000L) : 100L));
            } else {
                select(maxFd + 1, &readSet, &writeSet, &exceptSet, &wait);
            }
        }
        curl_assert(curl_multi_perform(multi, &running));
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg == CURLMSG_DONE) {
            if (msg->data.result != CURLE_OK) {
                std::cerr << "Error: msg->data.result: " << msg->data.result << " ("
                          << curl_easy_strerror(msg->data.result) << ")" << std::endl;
                error = true;
            }
        } else {
            std::cerr << "Error: msg->msg: " << msg->msg << std::endl;
            error = true;
        }
    }
    return !error;
}

std::chrono::milliseconds backoffDelay(const TransferPolicy& policy, unsigned attempt, long retryAfterSeconds) {
    using std::chrono::milliseconds;
    milliseconds wait = policy.backoffBase;
    for (unsigned i = 0; i < attempt && wait < policy.backoffCap; ++i) wait *= 2;
    wait = std::min(wait, policy.backoffCap);
    if (retryAfterSeconds > 0) {
        const long long asked = std::min<long long>(retryAfterSeconds, 1000000LL) * 1000LL;
        wait = std::max(wait, std::min(milliseconds(asked), policy.retryAfterCap));
    }
    return wait;
}

bool waitUnlessCancelled(std::mutex& mutex, std::condition_variable& wake, const bool& cancelled,
                         std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex);
    return !wake.wait_for(lock, wait, [&cancelled] { return cancelled; });
}

bool isHttpsAddress(const std::string& address) {
    static const char scheme[] = "https://";
    const size_t n = sizeof scheme - 1;
    if (address.size() <= n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i]) return false;
    for (char c : address)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    return address[n] != '/';
}

namespace {

int abortOnFlag(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return flag != nullptr && static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

}  // namespace

void setupTransfer(void* easyHandle, const TransferPolicy& policy, const std::atomic<bool>* abortFlag) {
    CURL* easy = static_cast<CURL*>(easyHandle);
    curl_assert(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    curl_assert(curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1"));
    curl_assert(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
    curl_assert(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
    if (!policy.caBundleFile.empty()) curl_assert(curl_easy_setopt(easy, CURLOPT_CAINFO, policy.caBundleFile.c_str()));
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_assert(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, policy.httpsOnly ? "https" : "http,https"));
#else
    const long protocols = policy.httpsOnly ? CURLPROTO_HTTPS : (CURLPROTO_HTTP | CURLPROTO_HTTPS);
    curl_assert(curl_easy_setopt(easy, CURLOPT_PROTOCOLS, protocols));
#endif
    curl_assert(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L));
    curl_assert(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, policy.lowSpeedBytesPerSecond));
    curl_assert(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, policy.lowSpeedSeconds));
    curl_assert(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, policy.connectTimeoutSeconds));
    curl_assert(curl_easy_setopt(easy, CURLOPT_TIMEOUT, policy.transferTimeoutSeconds));
    curl_assert(curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent));
    curl_assert(curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &abortOnFlag));
    curl_assert(curl_easy_setopt(easy, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(abortFlag)));
    curl_assert(curl_easy_setopt(easy, CURLOPT_NOPROGRESS, abortFlag != nullptr ? 0L : 1L));
}

long transferStatus(void* easy) {
    long status = 0;
    curl_assert(curl_easy_getinfo(static_cast<CURL*>(easy), CURLINFO_RESPONSE_CODE, &status));
    return status;
}

long transferRetryAfter(void* easy) {
    curl_off_t seconds = 0;
    curl_assert(curl_easy_getinfo(static_cast<CURL*>(easy), CURLINFO_RETRY_AFTER, &seconds));
    return seconds > 0 ? static_cast<long>(std::min<curl_off_t>(seconds, 1000000)) : 0;
}
