#pragma once
// Posts JSON requests to one address over HTTPS. Placeholder until the HTTPS transport lands:
// it sends nothing and reports every request as not sent.
#include <string>

#include "core/IRPC.h"

class CURLRequestSender : public IRequestSender {
public:
    // An empty url means the server is not configured.
    CURLRequestSender(const std::string& url, bool noPeerCheck, bool noHostCheck, bool acceptCompressed);

    int sendRequest(const std::string& request, std::string& response) override;

private:
    std::string url;
    [[maybe_unused]] bool noPeerCheck;
    [[maybe_unused]] bool noHostCheck;
    [[maybe_unused]] bool acceptCompressed;
};
