/*
 * Posts request bodies through one libcurl handle and sorts the outcome into three status codes.
 * The constructor fixes the address, headers and callbacks on the handle, so a request only
 * exchanges the body. While curl_easy_perform runs, libcurl calls the two static callbacks with
 * this object as user pointer; they fill the buffer and flags that sendRequest resets before and
 * reads after the transfer. Requests on one object must therefore not overlap.
 */
#include "net/CURLRequestSender.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <iostream>

namespace {

// The prefix must be in lower case, as only the data is lowered. The data has no terminating zero,
// so the length is tested before each read.
bool startsWithIgnoringCase(const char* data, size_t length, const char* prefix) {
    size_t i = 0;
    for (; prefix[i] != '\0'; ++i)
        if (i >= length || std::tolower(static_cast<unsigned char>(data[i])) != prefix[i]) return false;
    return true;
}

// The needle must already be in lower case. The cast to unsigned char matters because tolower is
// undefined for negative values.
bool containsIgnoringCase(const std::string& text, const std::string& lowerNeedle) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(lowerNeedle) != std::string::npos;
}

}  // namespace

TransferPolicy CURLRequestSender::defaultPolicy() {
    TransferPolicy policy;
    policy.transferTimeoutSeconds = 60;
    return policy;
}

CURLRequestSender::CURLRequestSender(const std::string& url, bool noPeerCheck, bool noHostCheck,
                                     bool acceptCompressed, TransferPolicy p)
    : policy(std::move(p)) {
    if (noPeerCheck || noHostCheck)
        std::cerr << "The server channel always verifies the server's certificate and name; "
                     "the request to skip that is refused."
                  << std::endl;
    // Leaves easy null, as a failed curl_easy_init does; sendRequest takes that as its sign to
    // fail.
    if (!isHttpsAddress(url)) return;
    CURL* handle = curl_easy_init();
    if (handle == nullptr) return;
    easy = handle;
    setupTransfer(handle, policy, nullptr);
    // The handle stores this object's address, so the object must stay where it is; copying is
    // deleted for that reason too.
    curl_assert(curl_easy_setopt(handle, CURLOPT_HEADERDATA, this));
    curl_assert(curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &CURLRequestSender::header_callback));
    curl_assert(curl_easy_setopt(handle, CURLOPT_WRITEDATA, this));
    curl_assert(curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CURLRequestSender::write_callback));
    curl_assert(curl_easy_setopt(handle, CURLOPT_URL, url.c_str()));
    if (acceptCompressed) curl_assert(curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip, deflate"));
    curl_slist* list = curl_slist_append(nullptr, "Content-Type: application/json");
    // libcurl does not copy the header list, so it is kept until the handle is gone.
    headerList = list;
    curl_assert(curl_easy_setopt(handle, CURLOPT_HTTPHEADER, list));
}

CURLRequestSender::~CURLRequestSender() {
    // The handle goes first, since it still refers to the header list.
    if (easy != nullptr) curl_easy_cleanup(static_cast<CURL*>(easy));
    if (headerList != nullptr) curl_slist_free_all(static_cast<curl_slist*>(headerList));
}

int CURLRequestSender::sendRequest(const std::string& request, std::string& response) {
    response.clear();
    if (easy == nullptr) return SEND_FAILED;
    CURL* handle = static_cast<CURL*>(easy);
    // Stays true when the answer has no Content-Type line, so such an answer counts as JSON.
    answerIsJSON = true;
    tooLarge = false;
    responseBuffer.clear();
    // libcurl keeps only the pointer, so request must stay unchanged until the transfer ends. The
    // explicit size lets the text contain zero bytes.
    curl_assert(curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.data()));
    curl_assert(curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.size())));
    const CURLcode result = curl_easy_perform(handle);
    // The body is not kept by the handle: a later request never sees this one's text.
    curl_assert(curl_easy_setopt(handle, CURLOPT_POSTFIELDS, ""));
    curl_assert(curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0)));
    // Tested before the curl result, because the aborted transfer also shows up there as an error
    // and the partial body must not reach the caller.
    if (tooLarge) {
        responseBuffer.clear();
        return SEND_FAILED;
    }
    // The body is handed over even if the transfer failed, so a caller must go by the status, not
    // by a filled response.
    response.swap(responseBuffer);
    responseBuffer.clear();
    if (result != CURLE_OK) return SEND_FAILED;
    return answerIsJSON ? SUCCESS : BAD_RESPONSE;
}

// Runs once per header line. With several Content-Type lines the last one decides. "Content-Type:
// Application/JSON; charset=utf-8" is accepted, since the type is searched for anywhere in the
// line.
size_t CURLRequestSender::header_callback(char* data, size_t size, size_t count, void* user) {
    CURLRequestSender* sender = static_cast<CURLRequestSender*>(user);
    const size_t length = size * count;
    static const char name[] = "content-type:";
    if (length >= sizeof name - 1 && startsWithIgnoringCase(data, length, name))
        sender->answerIsJSON = containsIgnoringCase(std::string(data, length), "application/json");
    return length;
}

size_t CURLRequestSender::write_callback(char* data, size_t size, size_t count, void* user) {
    CURLRequestSender* sender = static_cast<CURLRequestSender*>(user);
    const size_t length = size * count;
    if (length == 0) return 0;
    // A body of exactly the limit passes: with a limit of 10 and 8 bytes stored, 2 more are kept
    // and 3 more abort the transfer.
    if (sender->responseBuffer.size() + length > sender->policy.maxBodyBytes) {
        sender->tooLarge = true;
        return 0;  // aborts the transfer
    }
    sender->responseBuffer.append(data, length);
    return length;
}
