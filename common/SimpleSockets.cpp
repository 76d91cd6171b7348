#include "SimpleSockets.h"

#include <arpa/inet.h>
#include <execinfo.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// strerror_r comes in a GNU (returns the text) and an XSI (fills the buffer) flavour.
[[maybe_unused]] const char* strerrorResult(int, const char* buffer) {
    return buffer;
}
[[maybe_unused]] const char* strerrorResult(const char* result, const char*) {
    return result;
}

bool isWouldBlock(int err) {
    return err == EAGAIN || err == EWOULDBLOCK;
}

// Reports a failed option call unless its error is one the caller expects.
void setOption(int handle, int level, int name, const void* value, socklen_t length, int toleratedErrno = 0) {
    if (::setsockopt(handle, level, name, value, length) != 0 && (toleratedErrno == 0 || errno != toleratedErrno))
        handleErrorMessage(nullptr);
}

void setNoReceiveTimeout(int handle) {
    timeval none{};
    setOption(handle, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
}

int createHandle(int family, int type, int protocol) {
    const int handle = ::socket(family, type, protocol);
    if (handle < 0) handleErrorMessage(nullptr);
    return handle;
}

// Set-up of a new or adopted IPv4 datagram socket.
int setUpIPv4Udp(int handle) {
    if (handle == -1) handle = createHandle(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (handle < 0) return -1;
    const int one = 1;
    setOption(handle, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    setNoReceiveTimeout(handle);
    return handle;
}

int setUpIPv6Udp(int handle) {
    if (handle == -1) handle = createHandle(AF_INET6, SOCK_DGRAM, 0);
    if (handle < 0) return -1;
    const int hops = 63;
    setOption(handle, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &hops, sizeof hops);
    setNoReceiveTimeout(handle);
    return handle;
}

// Writes until every byte is out; a blocking socket may still return early after a signal.
bool sendAll(int handle, const void* data, int length, int& err) {
    const char* bytes = static_cast<const char*>(data);
    int sent = 0;
    while (sent < length) {
        const ssize_t n = ::send(handle, bytes + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
        if (n >= 0) {
            sent += static_cast<int>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (isWouldBlock(errno)) {
            pollfd writable{handle, POLLOUT, 0};
            if (::poll(&writable, 1, -1) >= 0 || errno == EINTR) continue;
        }
        err = errno;
        return false;
    }
    return true;
}

bool validPort(int port) {
    return port >= 0 && port <= 65535;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Error report

void handleErrorMessage(const char* message) {
    const int err = errno;
    char buffer[256] = {0};
    const char* text = message ? message : strerrorResult(strerror_r(err, buffer, sizeof buffer), buffer);
    std::printf("errno: %d\n", err);
    std::fflush(stdout);
    std::printf("socket error: %s\n", text);
    std::fflush(stdout);
    void* frames[100];
    const int count = ::backtrace(frames, 100);
    if (char** symbols = ::backtrace_symbols(frames, count)) {
        for (int i = 0; i < count; ++i) std::printf("%s\n", symbols[i]);
        std::free(symbols);
        std::fflush(stdout);
    } else {
        ::backtrace_symbols_fd(frames, count, STDOUT_FILENO);
    }
    errno = err;
}

// ---------------------------------------------------------------------------------------------
// Addresses

IPv4Address::IPv4Address() {
    std::memset(&address_, 0, sizeof address_);
    address_.sin_family = AF_INET;
}

IPv4Address::IPv4Address(const std::string& address, uint16_t port) : IPv4Address() {
    if (::inet_pton(AF_INET, address.c_str(), &address_.sin_addr) != 1) {
        handleErrorMessage("Invalid IP address");
        address_.sin_addr.s_addr = 0;
    }
    address_.sin_port = htons(port);
}

std::string IPv4Address::getAddressAsString() const {
    char text[INET_ADDRSTRLEN];
    if (!::inet_ntop(AF_INET, &address_.sin_addr, text, sizeof text)) {
        handleErrorMessage(nullptr);
        return "0.0.0.0";
    }
    return text;
}

uint16_t IPv4Address::getPort() const {
    return ntohs(address_.sin_port);
}
void IPv4Address::setPort(uint16_t port) {
    address_.sin_port = htons(port);
}

bool IPv4Address::operator<(const IPv4Address& other) const {
    const uint32_t a = address_.sin_addr.s_addr;
    const uint32_t b = other.address_.sin_addr.s_addr;
    if (a != b) return a < b;
    return address_.sin_port < other.address_.sin_port;
}

IPv6Address::IPv6Address() {
    std::memset(&address_, 0, sizeof address_);
    address_.sin6_family = AF_INET6;
}

IPv6Address::IPv6Address(const std::string& address, uint16_t port) : IPv6Address() {
    if (::inet_pton(AF_INET6, address.c_str(), &address_.sin6_addr) != 1) {
        handleErrorMessage("Invalid IP address");
        std::memset(&address_.sin6_addr, 0, sizeof address_.sin6_addr);
    }
    address_.sin6_port = htons(port);
}

std::string IPv6Address::getAddressAsString() const {
    char text[INET6_ADDRSTRLEN];
    if (!::inet_ntop(AF_INET6, &address_.sin6_addr, text, sizeof text)) {
        handleErrorMessage(nullptr);
        return "::";
    }
    return text;
}

uint16_t IPv6Address::getPort() const {
    return ntohs(address_.sin6_port);
}
void IPv6Address::setPort(uint16_t port) {
    address_.sin6_port = htons(port);
}

bool IPv6Address::operator<(const IPv6Address& other) const {
    const int order = std::memcmp(&address_.sin6_addr, &other.address_.sin6_addr, sizeof address_.sin6_addr);
    if (order != 0) return order < 0;
    return address_.sin6_port < other.address_.sin6_port;
}

// ---------------------------------------------------------------------------------------------
// ASocket

ASocket::~ASocket() {
    closeHandle();
}

void ASocket::closeHandle() {
    if (socketHandle == -1) return;
    if (::close(socketHandle) != 0 && errno != EINTR && errno != EIO) handleErrorMessage(nullptr);
    socketHandle = -1;
}

int ASocket::getAvailableBytes() const {
    int count = 0;
    if (::ioctl(socketHandle, FIONREAD, &count) != 0) {
        handleErrorMessage(nullptr);
        return 0;
    }
    return count;
}

bool ASocket::setReceiveBufferSize(unsigned size) {
    const int value = static_cast<int>(std::min<unsigned>(size, INT_MAX));
    if (::setsockopt(socketHandle, SOL_SOCKET, SO_RCVBUF, &value, sizeof value) != 0) return false;
    receiveBufferSize = value;
    return true;
}

bool ASocket::restore() {
    if (receiveBufferSize >= 0) return setReceiveBufferSize(static_cast<unsigned>(receiveBufferSize));
    return true;
}

bool ASocket::tryRestoreOnce() {
    if (!restoreAllowed) return false;
    restoreAllowed = restore();
    return restoreAllowed;
}

int ASocket::recv(void* buffer, int size, bool blocking) {
    if (!buffer || size <= 0) return 0;
    const int flags = blocking ? 0 : MSG_DONTWAIT;
    auto readOnce = [&]() {
        ssize_t n;
        do {
            n = ::recv(socketHandle, buffer, static_cast<size_t>(size), flags);
        } while (n < 0 && errno == EINTR);
        return n;
    };
    auto quiet = [](int err) { return isWouldBlock(err) || err == ECONNRESET || err == EHOSTUNREACH; };

    ssize_t n = readOnce();
    if (n >= 0) return static_cast<int>(n);
    if (quiet(errno)) return 0;
    if (errno == ENOTCONN && restoreAllowed) {
        if (!tryRestoreOnce()) return 0;
        n = readOnce();
        if (n >= 0) return static_cast<int>(n);
        if (quiet(errno)) return 0;
    }
    handleErrorMessage(nullptr);
    return 0;
}

bool ASocket::send(const void* data, int length) {
    if (length < 0 || (!data && length > 0)) return false;
    int err = 0;
    if (sendAll(socketHandle, data, length, err)) return true;
    if (err == ENOTCONN) {
        if (!tryRestoreOnce()) return false;
        if (sendAll(socketHandle, data, length, err)) return true;
    }
    errno = err;
    handleErrorMessage(nullptr);
    return false;
}

// ---------------------------------------------------------------------------------------------
// IPv4 / IPv6 level

bool IPv4Socket::bind(int port, bool reuse) {
    const int one = 1;
    setOption(socketHandle, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (reuse) setOption(socketHandle, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    reusePort = reuse;
    if (!validPort(port)) return false;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(socketHandle, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) return false;
    boundPort = port;
    return true;
}

bool IPv4Socket::restore() {
    if (boundPort >= 0 && !bind(boundPort, reusePort)) return false;
    return ASocket::restore();
}

bool IPv6Socket::bind(int port, bool reuse) {
    const int one = 1;
    setOption(socketHandle, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (reuse) setOption(socketHandle, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    reusePort = reuse;
    if (!validPort(port)) return false;
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    any.sin6_addr = in6addr_any;
    any.sin6_port = htons(static_cast<uint16_t>(port));
    if (::bind(socketHandle, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) return false;
    boundPort = port;
    return true;
}

void IPv6Socket::applyV6Only() {
    // The option cannot change once the socket is bound or connected (EINVAL); that is harmless.
    const int v6only = ipv4ReceptionEnabled ? 0 : 1;
    setOption(socketHandle, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only, EINVAL);
}

void IPv6Socket::setIPv4ReceptionEnabled(bool enabled) {
    ipv4ReceptionEnabled = enabled;
    applyV6Only();
}

bool IPv6Socket::restore() {
    applyV6Only();
    if (boundPort >= 0 && !bind(boundPort, reusePort)) return false;
    return ASocket::restore();
}

// ---------------------------------------------------------------------------------------------
// UDP

IPv4UDPSocket::IPv4UDPSocket() {
    init(-1);
}

IPv4UDPSocket::IPv4UDPSocket(int handle) {
    init(handle);
}

void IPv4UDPSocket::init(int handle) {
    if (socketHandle != -1 && socketHandle != handle) closeHandle();
    socketHandle = setUpIPv4Udp(handle);
}

bool IPv4UDPSocket::bind(int port, bool reuse) {
    canReceive = true;
    return IPv4Socket::bind(port, reuse);
}

bool IPv4UDPSocket::restore() {
    closeHandle();
    socketHandle = setUpIPv4Udp(-1);
    if (socketHandle < 0) return false;
    return IPv4Socket::restore();
}

int IPv4UDPSocket::receiveOnce(void* buffer, int size, bool blocking) {
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    ssize_t n;
    do {
        n = ::recvfrom(socketHandle, buffer, static_cast<size_t>(size), blocking ? 0 : MSG_DONTWAIT,
                       reinterpret_cast<sockaddr*>(&from), &fromLength);
    } while (n < 0 && errno == EINTR && blocking);
    if (n >= 0 && fromLength >= sizeof from && from.sin_family == AF_INET)
        lastDatagramAddress.setInternalRepresentation(from);
    return static_cast<int>(n);
}

int IPv4UDPSocket::recv(void* buffer, int size, bool blocking) {
    if (!canReceive || !buffer || size <= 0) return 0;
    auto quiet = [](int err) { return isWouldBlock(err) || err == EHOSTUNREACH; };
    int n = receiveOnce(buffer, size, blocking);
    if (n >= 0) return n;
    if (quiet(errno)) return 0;
    if (errno == ENOTCONN && restoreAllowed) {
        if (!tryRestoreOnce()) return 0;
        n = receiveOnce(buffer, size, blocking);
        if (n >= 0) return n;
        if (quiet(errno)) return 0;
    }
    handleErrorMessage(nullptr);
    return 0;
}

bool IPv4UDPSocket::send(const void* data, int length) {
    canReceive = true;
    if (length < 0 || (!data && length > 0)) return false;
    const sockaddr_in& target = udpTarget.getInternalRepresentation();
    auto sendOnce = [&]() {
        return ::sendto(socketHandle, data, static_cast<size_t>(length), 0, reinterpret_cast<const sockaddr*>(&target),
                        sizeof target) >= 0;
    };
    if (sendOnce()) return true;
    if (errno == ENOTCONN && restoreAllowed) return tryRestoreOnce() && sendOnce();
    handleErrorMessage(nullptr);
    return false;
}

IPv6UDPSocket::IPv6UDPSocket() : IPv6UDPSocket(-1) {}

IPv6UDPSocket::IPv6UDPSocket(int handle) {
    init(handle);
    ipv4ReceptionEnabled = true;
    applyV6Only();
}

void IPv6UDPSocket::init(int handle) {
    if (socketHandle != -1 && socketHandle != handle) closeHandle();
    socketHandle = setUpIPv6Udp(handle);
}

bool IPv6UDPSocket::bind(int port, bool reuse) {
    canReceive = true;
    return IPv6Socket::bind(port, reuse);
}

bool IPv6UDPSocket::restore() {
    closeHandle();
    socketHandle = setUpIPv6Udp(-1);
    if (socketHandle < 0) return false;
    return IPv6Socket::restore();
}

bool IPv6UDPSocket::joinLinkLocalMulticastGroup(unsigned interfaceIndex) {
    ipv6_mreq request{};
    ::inet_pton(AF_INET6, "FF02::1", &request.ipv6mr_multiaddr);
    request.ipv6mr_interface = interfaceIndex;
    if (::setsockopt(socketHandle, IPPROTO_IPV6, IPV6_JOIN_GROUP, &request, sizeof request) == 0) return true;
    if (errno != ENODEV) handleErrorMessage(nullptr);
    return false;
}

int IPv6UDPSocket::receiveOnce(void* buffer, int size, bool blocking) {
    sockaddr_in6 from{};
    socklen_t fromLength = sizeof from;
    ssize_t n;
    do {
        n = ::recvfrom(socketHandle, buffer, static_cast<size_t>(size), blocking ? 0 : MSG_DONTWAIT,
                       reinterpret_cast<sockaddr*>(&from), &fromLength);
    } while (n < 0 && errno == EINTR && blocking);
    if (n > 0 && fromLength >= sizeof from && from.sin6_family == AF_INET6)
        lastDatagramAddress.setInternalRepresentation(from);
    return static_cast<int>(n);
}

int IPv6UDPSocket::recv(void* buffer, int size, bool blocking) {
    if (!canReceive || !buffer || size <= 0) return 0;
    auto quiet = [](int err) { return isWouldBlock(err) || err == EHOSTUNREACH || err == ECONNRESET; };
    int n = receiveOnce(buffer, size, blocking);
    if (n >= 0) return n;
    if (quiet(errno)) return 0;
    if (errno == ENOTCONN && restoreAllowed) {
        if (!tryRestoreOnce()) return 0;
        n = receiveOnce(buffer, size, blocking);
        if (n >= 0) return n;
        if (quiet(errno)) return 0;
    }
    handleErrorMessage(nullptr);
    return 0;
}

bool IPv6UDPSocket::send(const void* data, int length) {
    canReceive = true;
    if (length < 0 || (!data && length > 0)) return false;
    const sockaddr_in6& target = udpTarget.getInternalRepresentation();
    auto sendOnce = [&]() {
        return ::sendto(socketHandle, data, static_cast<size_t>(length), 0, reinterpret_cast<const sockaddr*>(&target),
                        sizeof target) >= 0;
    };
    if (sendOnce()) return true;
    if (errno == ENOTCONN && restoreAllowed) return tryRestoreOnce() && sendOnce();
    handleErrorMessage(nullptr);
    return false;
}

// ---------------------------------------------------------------------------------------------
// TCP

int connectWithTimeout(int handle, int timeoutMs, const sockaddr* address, socklen_t addressLength) {
    const int flags = ::fcntl(handle, F_GETFL);
    if (flags < 0 || ::fcntl(handle, F_SETFL, flags | O_NONBLOCK) < 0) return -1;
    int result = -1;
    if (::connect(handle, address, addressLength) == 0) {
        result = 0;
    } else if (errno == EINPROGRESS) {
        pollfd writable{handle, POLLOUT, 0};
        if (::poll(&writable, 1, std::max(0, timeoutMs)) > 0) {
            int pending = 0;
            socklen_t length = sizeof pending;
            result = ::getsockopt(handle, SOL_SOCKET, SO_ERROR, &pending, &length) == 0 ? pending : -1;
        }
    }
    // Back to blocking mode on every path, so a failed attempt leaves the socket as it found it.
    if (::fcntl(handle, F_SETFL, flags) < 0) return -1;
    return result;
}

namespace {

// Waits for a pending connection and accepts it; -1 on time-out or failure.
int acceptWithTimeout(int handle, int timeoutMs, sockaddr* peer, socklen_t* peerLength) {
    pollfd readable{handle, POLLIN, 0};
    if (::poll(&readable, 1, std::max(0, timeoutMs)) <= 0) return -1;
    return ::accept(handle, peer, peerLength);
}

}  // namespace

IPv4TCPSocket::IPv4TCPSocket() {
    socketHandle = createHandle(AF_INET, SOCK_STREAM, IPPROTO_TCP);
}

IPv4TCPSocket::IPv4TCPSocket(int handle) {
    socketHandle = handle;
}

bool IPv4TCPSocket::listen(int backlogSize) {
    if (::listen(socketHandle, backlogSize) != 0) return false;
    backlog = backlogSize;
    connectTimeout = -1;
    return true;
}

std::unique_ptr<IPv4TCPSocket> IPv4TCPSocket::accept(int timeoutMs, IPv4Address* peer) {
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const int handle = acceptWithTimeout(socketHandle, timeoutMs, peer ? reinterpret_cast<sockaddr*>(&from) : nullptr,
                                         peer ? &fromLength : nullptr);
    if (handle < 0) return nullptr;
    if (peer && from.sin_family == AF_INET) peer->setInternalRepresentation(from);
    return std::make_unique<IPv4TCPSocket>(handle);
}

bool IPv4TCPSocket::connect(const IPv4Address& address, int timeoutMs) {
    const sockaddr_in& target = address.getInternalRepresentation();
    if (connectWithTimeout(socketHandle, timeoutMs, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0)
        return false;
    connectTimeout = std::max(0, timeoutMs);
    peerAddress = address;
    backlog = -1;
    return true;
}

bool IPv4TCPSocket::restore() {
    closeHandle();
    socketHandle = createHandle(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socketHandle < 0) return false;
    if (boundPort >= 0 && !bind(boundPort, reusePort)) return false;
    if (connectTimeout < 0 && backlog >= 0) {
        if (::listen(socketHandle, backlog) != 0) return false;
    } else if (connectTimeout >= 0) {
        const sockaddr_in& target = peerAddress.getInternalRepresentation();
        if (connectWithTimeout(socketHandle, connectTimeout, reinterpret_cast<const sockaddr*>(&target),
                               sizeof target) != 0)
            return false;
        backlog = -1;
    }
    return ASocket::restore();
}

IPv6TCPSocket::IPv6TCPSocket() {
    socketHandle = createHandle(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
    ipv4ReceptionEnabled = true;
    applyV6Only();
}

IPv6TCPSocket::IPv6TCPSocket(int handle) {
    socketHandle = handle;
    ipv4ReceptionEnabled = true;
    applyV6Only();
}

bool IPv6TCPSocket::listen(int backlogSize) {
    if (::listen(socketHandle, backlogSize) != 0) return false;
    backlog = backlogSize;
    connectTimeout = -1;
    return true;
}

std::unique_ptr<IPv6TCPSocket> IPv6TCPSocket::accept(int timeoutMs, IPv6Address* peer) {
    sockaddr_in6 from{};
    socklen_t fromLength = sizeof from;
    const int handle = acceptWithTimeout(socketHandle, timeoutMs, peer ? reinterpret_cast<sockaddr*>(&from) : nullptr,
                                         peer ? &fromLength : nullptr);
    if (handle < 0) return nullptr;
    if (peer && from.sin6_family == AF_INET6) peer->setInternalRepresentation(from);
    return std::make_unique<IPv6TCPSocket>(handle);
}

bool IPv6TCPSocket::connect(const IPv6Address& address, int timeoutMs) {
    const sockaddr_in6& target = address.getInternalRepresentation();
    if (connectWithTimeout(socketHandle, timeoutMs, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0)
        return false;
    connectTimeout = std::max(0, timeoutMs);
    peerAddress = address;
    backlog = -1;
    return true;
}

bool IPv6TCPSocket::restore() {
    closeHandle();
    socketHandle = createHandle(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
    if (socketHandle < 0) return false;
    applyV6Only();
    if (boundPort >= 0 && !bind(boundPort, reusePort)) return false;
    if (connectTimeout < 0 && backlog >= 0) {
        if (::listen(socketHandle, backlog) != 0) return false;
    } else if (connectTimeout >= 0) {
        const sockaddr_in6& target = peerAddress.getInternalRepresentation();
        if (connectWithTimeout(socketHandle, connectTimeout, reinterpret_cast<const sockaddr*>(&target),
                               sizeof target) != 0)
            return false;
        backlog = -1;
    }
    return ASocket::restore();
}

// ---------------------------------------------------------------------------------------------
// Free functions

std::vector<IPv4Address> queryIPv4BroadcastAdresses(uint16_t port) {
    std::vector<IPv4Address> result;
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) == 0) {
        for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
            if (!(entry->ifa_flags & IFF_BROADCAST) || !entry->ifa_addr || !entry->ifa_broadaddr) continue;
            if (entry->ifa_addr->sa_family != AF_INET || entry->ifa_broadaddr->sa_family != AF_INET) continue;
            sockaddr_in broadcast;
            std::memcpy(&broadcast, entry->ifa_broadaddr, sizeof broadcast);
            IPv4Address address;
            address.setInternalRepresentation(broadcast);
            address.setPort(port);
            result.push_back(address);
        }
        ::freeifaddrs(interfaces);
    }
    if (result.empty()) result.emplace_back("255.255.255.255", port);
    return result;
}

std::vector<std::unique_ptr<IIPAddress>> queryIPAddressesForHostName(const std::string& hostName, uint16_t port,
                                                                     bool tcp) {
    std::vector<std::unique_ptr<IIPAddress>> result;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = tcp ? SOCK_STREAM : SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0) return result;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (!entry->ai_addr) continue;
        if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
            auto address = std::make_unique<IPv4Address>();
            sockaddr_in raw;
            std::memcpy(&raw, entry->ai_addr, sizeof raw);
            address->setInternalRepresentation(raw);
            address->setPort(port);
            result.push_back(std::move(address));
        } else if (entry->ai_family == AF_INET6 && entry->ai_addrlen >= sizeof(sockaddr_in6)) {
            // Copied whole so a link-local address keeps its scope (interface).
            auto address = std::make_unique<IPv6Address>();
            sockaddr_in6 raw;
            std::memcpy(&raw, entry->ai_addr, sizeof raw);
            address->setInternalRepresentation(raw);
            address->setPort(port);
            result.push_back(std::move(address));
        }
    }
    ::freeaddrinfo(found);
    return result;
}

std::unique_ptr<ISocket> connectSocketForAddressList(const std::vector<std::unique_ptr<IIPAddress>>& addresses,
                                                     int timeoutMs) {
    for (const auto& address : addresses) {
        if (!address) continue;
        if (address->getIPVersion() == 1) {
            const auto* v6 = dynamic_cast<const IPv6Address*>(address.get());
            if (!v6) continue;
            auto socket = std::make_unique<IPv6TCPSocket>();
            if (socket->connect(*v6, timeoutMs)) return socket;
        } else {
            const auto* v4 = dynamic_cast<const IPv4Address*>(address.get());
            if (!v4) continue;
            auto socket = std::make_unique<IPv4TCPSocket>();
            if (socket->connect(*v4, timeoutMs)) return socket;
        }
    }
    return nullptr;
}

std::unique_ptr<ISocket> createSocketForHostName(bool tcp, const std::string& hostName, uint16_t port, int timeoutMs) {
    const auto addresses = queryIPAddressesForHostName(hostName, port, tcp);
    if (tcp) return connectSocketForAddressList(addresses, timeoutMs);
    if (addresses.empty()) return nullptr;
    const IIPAddress& first = *addresses.front();
    if (first.getIPVersion() != 0) {
        const auto* v6 = dynamic_cast<const IPv6Address*>(&first);
        if (!v6) return nullptr;
        auto socket = std::make_unique<IPv6UDPSocket>();
        socket->setUDPTarget(*v6);
        return socket;
    }
    const auto* v4 = dynamic_cast<const IPv4Address*>(&first);
    if (!v4) return nullptr;
    auto socket = std::make_unique<IPv4UDPSocket>();
    socket->setUDPTarget(*v4);
    return socket;
}
