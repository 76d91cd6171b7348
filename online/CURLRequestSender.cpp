/*
 * Keeps the address and flags it is given, while every request empties the response and returns
 * SEND_FAILED without reading them.
 */
#include "online/CURLRequestSender.h"

CURLRequestSender::CURLRequestSender(const std::string& address, bool skipPeerCheck, bool skipHostCheck,
                                     bool compressed)
    : url(address), noPeerCheck(skipPeerCheck), noHostCheck(skipHostCheck), acceptCompressed(compressed) {}

int CURLRequestSender::sendRequest(const std::string& request, std::string& response) {
    response.clear();
    return SEND_FAILED;
}
