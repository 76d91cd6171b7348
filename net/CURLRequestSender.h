#pragma once
// The transport of the server channel: posts one request text to the server's JSON-RPC address
// over verified HTTPS and returns the answer text with a status (IRequestSender). One libcurl easy
// handle, reused so consecutive requests keep the connection. Used by one thread at a time.
#include <string>

#include "core/IRPC.h"
#include "net/Transfer.h"

class CURLRequestSender : public IRequestSender {
public:
    // The policy of the server channel: the common one with an overall limit of 60 s per request.
    static TransferPolicy defaultPolicy();

    // An address that is not https (empty included) sends nothing: every request fails with
    // status 1. TLS verification is never switched off: noPeerCheck or noHostCheck true is refused
    // with a line on the standard error stream. The policy gives the CA bundle and the limits.
    CURLRequestSender(const std::string& url, bool noPeerCheck, bool noHostCheck, bool acceptCompressed,
                      TransferPolicy policy = defaultPolicy());
    ~CURLRequestSender() override;
    CURLRequestSender(const CURLRequestSender&) = delete;
    CURLRequestSender& operator=(const CURLRequestSender&) = delete;

    // 0: the answer came and is declared as JSON (media type compared without regard to case, as
    // is the header name); 1: nothing sent, no answer, a transfer error or an answer over the
    // policy's size limit; 2: an answer of another type. response holds the body that arrived
    // (cleared for an answer over the limit).
    int sendRequest(const std::string& request, std::string& response) override;

    static size_t header_callback(char* data, size_t size, size_t count, void* sender);
    static size_t write_callback(char* data, size_t size, size_t count, void* sender);

private:
    void* easy = nullptr;          // CURL*
    void* headerList = nullptr;    // curl_slist*
    std::string responseBuffer;
    bool answerIsJSON = true;
    bool tooLarge = false;
    const TransferPolicy policy;
};
