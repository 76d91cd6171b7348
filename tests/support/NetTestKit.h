#pragma once
// Loopback helpers shared by the socket tests.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <regex>
#include <string>

#include "common/SimpleSockets.h"

// True when ::1 can be bound (the test namespace may have IPv6 switched off).
inline bool ipv6LoopbackAvailable(int type = SOCK_DGRAM) {
    const int s = ::socket(AF_INET6, type, 0);
    if (s < 0) return false;
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// The local port a socket handle is bound to, 0 when unknown.
inline uint16_t localPort(int handle) {
    return getLocalPortOfHandle(handle);
}

// A port that was free a moment ago (bound on every address, then let go), for settings that
// must name a real port: ports outside 1 to 65535, 0 included, are refused there.
inline int freePort(int type = SOCK_DGRAM) {
    const int s = ::socket(AF_INET, type, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    const int port = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? localPort(s) : 0;
    ::close(s);
    return port;
}

// The receive-queue line of a receiver's details: a buffer of at least what receivers ask for
// (or the system's cap, net.core.rmem_max) and no datagram dropped by the system.
inline testing::AssertionResult hasLargeQuietReceiveQueue(const std::string& details) {
    std::smatch m;
    static const std::regex line(
        "UDP port [0-9]+: receive buffer ([0-9]+) KiB, ([0-9]+) datagrams dropped by the system");
    if (!std::regex_search(details, m, line))
        return testing::AssertionFailure() << "no receive queue line in: " << details;
    long long cap = kReceiveBufferRequest;
    std::ifstream("/proc/sys/net/core/rmem_max") >> cap;
    const long long expected = std::min<long long>(kReceiveBufferRequest, cap);
    if (std::stoll(m[1]) * 1024 < expected)
        return testing::AssertionFailure() << m[1] << " KiB, below " << expected / 1024 << " KiB";
    if (m[2] != "0") return testing::AssertionFailure() << m[2] << " datagrams dropped";
    return testing::AssertionSuccess();
}
