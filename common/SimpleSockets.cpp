#include "common/SimpleSockets.h"

#include <arpa/inet.h>
#include <execinfo.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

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

// One read in which the errors quiet() accepts mean nothing to read; a socket the system reports
// as not connected is re-created once and read again.
template <typename Read, typename Quiet>
int readRestoringOnce(ASocket& socket, Read readOnce, Quiet quiet) {
    ssize_t n = readOnce();
    if (n >= 0) return static_cast<int>(n);
    if (quiet(errno)) return 0;
    if (errno == ENOTCONN && socket.isRestoreAllowed()) {
        if (!socket.tryRestoreOnce()) return 0;
        n = readOnce();
        if (n >= 0) return static_cast<int>(n);
        if (quiet(errno)) return 0;
    }
    handleErrorMessage(nullptr);
    return 0;
}

// What sets the two address families apart below the socket classes.
template <class Address>
struct Family;

template <>
struct Family<IPv4Address> {
    using Raw = sockaddr_in;
    static constexpr int domain = AF_INET;
    static bool holds(const Raw& address) { return address.sin_family == AF_INET; }

    // Set-up of a new (-1) or adopted datagram socket; -1 on failure.
    static int setUpDatagram(int handle) {
        if (handle == -1) handle = createHandle(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        if (handle < 0) return -1;
        const int one = 1;
        setOption(handle, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
        setNoReceiveTimeout(handle);
        return handle;
    }
    // Datagram read errors that mean nothing to read.
    static bool quietDatagramError(int err) { return isWouldBlock(err) || err == EHOSTUNREACH; }
    // Whether a datagram read of n bytes names its sender (an empty one does here).
    static bool namesSender(ssize_t n) { return n >= 0; }
};

template <>
struct Family<IPv6Address> {
    using Raw = sockaddr_in6;
    static constexpr int domain = AF_INET6;
    static bool holds(const Raw& address) { return address.sin6_family == AF_INET6; }

    static int setUpDatagram(int handle) {
        if (handle == -1) handle = createHandle(AF_INET6, SOCK_DGRAM, 0);
        if (handle < 0) return -1;
        const int hops = 63;
        setOption(handle, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &hops, sizeof hops);
        setNoReceiveTimeout(handle);
        return handle;
    }
    static bool quietDatagramError(int err) { return isWouldBlock(err) || err == EHOSTUNREACH || err == ECONNRESET; }
    // An empty datagram leaves the last sender as it was.
    static bool namesSender(ssize_t n) { return n > 0; }
};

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

bool IPv4Address::isAddressText(const std::string& address) {
    in_addr parsed;
    return ::inet_pton(AF_INET, address.c_str(), &parsed) == 1;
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

bool IPv6Address::isAddressText(const std::string& address) {
    in6_addr parsed;
    return ::inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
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
    return readRestoringOnce(
        *this,
        [&]() {
            ssize_t n;
            do {
                n = ::recv(socketHandle, buffer, static_cast<size_t>(size), flags);
            } while (n < 0 && errno == EINTR);
            return n;
        },
        [](int err) { return isWouldBlock(err) || err == ECONNRESET || err == EHOSTUNREACH; });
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

bool ASocket::bindAny(int port, bool reuse, const sockaddr* any, socklen_t anyLength) {
    const int one = 1;
    setOption(socketHandle, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (reuse) setOption(socketHandle, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    reusePort = reuse;
    if (!validPort(port)) return false;
    if (::bind(socketHandle, any, anyLength) != 0) return false;
    boundPort = port;
    return true;
}

bool ASocket::rebind() {
    return boundPort < 0 || bind(boundPort, reusePort);
}

bool IPv4Socket::bind(int port, bool reuse) {
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = htons(static_cast<uint16_t>(port));
    return bindAny(port, reuse, reinterpret_cast<const sockaddr*>(&any), sizeof any);
}

bool IPv4Socket::restore() {
    return renewSettings() && ASocket::restore();
}

bool IPv6Socket::bind(int port, bool reuse) {
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    any.sin6_addr = in6addr_any;
    any.sin6_port = htons(static_cast<uint16_t>(port));
    return bindAny(port, reuse, reinterpret_cast<const sockaddr*>(&any), sizeof any);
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

bool IPv6Socket::renewSettings() {
    applyV6Only();
    return rebind();
}

bool IPv6Socket::restore() {
    return renewSettings() && ASocket::restore();
}

// ---------------------------------------------------------------------------------------------
// UDP

template <class IPSocket, class Address>
void BasicUDPSocket<IPSocket, Address>::init(int handle) {
    if (this->socketHandle != -1 && this->socketHandle != handle) this->closeHandle();
    this->socketHandle = Family<Address>::setUpDatagram(handle);
}

template <class IPSocket, class Address>
bool BasicUDPSocket<IPSocket, Address>::bind(int port, bool reuse) {
    canReceive = true;
    return IPSocket::bind(port, reuse);
}

template <class IPSocket, class Address>
bool BasicUDPSocket<IPSocket, Address>::restore() {
    this->closeHandle();
    this->socketHandle = Family<Address>::setUpDatagram(-1);
    if (this->socketHandle < 0) return false;
    return IPSocket::restore();
}

template <class IPSocket, class Address>
int BasicUDPSocket<IPSocket, Address>::receiveOnce(void* buffer, int size, bool blocking) {
    typename Family<Address>::Raw from{};
    socklen_t fromLength = sizeof from;
    ssize_t n;
    do {
        n = ::recvfrom(this->socketHandle, buffer, static_cast<size_t>(size), blocking ? 0 : MSG_DONTWAIT,
                       reinterpret_cast<sockaddr*>(&from), &fromLength);
    } while (n < 0 && errno == EINTR && blocking);
    if (Family<Address>::namesSender(n) && fromLength >= sizeof from && Family<Address>::holds(from))
        lastDatagramAddress.setInternalRepresentation(from);
    return static_cast<int>(n);
}

template <class IPSocket, class Address>
int BasicUDPSocket<IPSocket, Address>::recv(void* buffer, int size, bool blocking) {
    if (!canReceive || !buffer || size <= 0) return 0;
    return readRestoringOnce(
        *this, [&]() { return receiveOnce(buffer, size, blocking); }, Family<Address>::quietDatagramError);
}

template <class IPSocket, class Address>
bool BasicUDPSocket<IPSocket, Address>::send(const void* data, int length) {
    canReceive = true;
    if (length < 0 || (!data && length > 0)) return false;
    const auto& target = udpTarget.getInternalRepresentation();
    auto sendOnce = [&]() {
        return ::sendto(this->socketHandle, data, static_cast<size_t>(length), 0,
                        reinterpret_cast<const sockaddr*>(&target), sizeof target) >= 0;
    };
    if (sendOnce()) return true;
    if (errno == ENOTCONN && this->restoreAllowed) return this->tryRestoreOnce() && sendOnce();
    handleErrorMessage(nullptr);
    return false;
}

template class BasicUDPSocket<IPv4Socket, IPv4Address>;
template class BasicUDPSocket<IPv6Socket, IPv6Address>;

IPv4UDPSocket::IPv4UDPSocket() : BasicUDPSocket(-1) {}

IPv4UDPSocket::IPv4UDPSocket(int handle) : BasicUDPSocket(handle) {}

IPv6UDPSocket::IPv6UDPSocket() : IPv6UDPSocket(-1) {}

IPv6UDPSocket::IPv6UDPSocket(int handle) : BasicUDPSocket(handle) {
    setIPv4ReceptionEnabled(true);
}

bool IPv6UDPSocket::joinLinkLocalMulticastGroup(unsigned interfaceIndex) {
    ipv6_mreq request{};
    ::inet_pton(AF_INET6, "FF02::1", &request.ipv6mr_multiaddr);
    request.ipv6mr_interface = interfaceIndex;
    if (::setsockopt(socketHandle, IPPROTO_IPV6, IPV6_JOIN_GROUP, &request, sizeof request) == 0) return true;
    if (errno != ENODEV) handleErrorMessage(nullptr);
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

template <class Address>
bool connectTo(int handle, const Address& address, int timeoutMs) {
    const auto& target = address.getInternalRepresentation();
    return connectWithTimeout(handle, timeoutMs, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0;
}

}  // namespace

template <class IPSocket, class Address, class Self>
BasicTCPSocket<IPSocket, Address, Self>::BasicTCPSocket() {
    this->socketHandle = createHandle(Family<Address>::domain, SOCK_STREAM, IPPROTO_TCP);
}

template <class IPSocket, class Address, class Self>
bool BasicTCPSocket<IPSocket, Address, Self>::listen(int backlogSize) {
    if (::listen(this->socketHandle, backlogSize) != 0) return false;
    backlog = backlogSize;
    connectTimeout = -1;
    return true;
}

template <class IPSocket, class Address, class Self>
std::unique_ptr<Self> BasicTCPSocket<IPSocket, Address, Self>::accept(int timeoutMs, Address* peer) {
    typename Family<Address>::Raw from{};
    socklen_t fromLength = sizeof from;
    const int handle =
        acceptWithTimeout(this->socketHandle, timeoutMs, peer ? reinterpret_cast<sockaddr*>(&from) : nullptr,
                          peer ? &fromLength : nullptr);
    if (handle < 0) return nullptr;
    if (peer && Family<Address>::holds(from)) peer->setInternalRepresentation(from);
    return std::make_unique<Self>(handle);
}

template <class IPSocket, class Address, class Self>
bool BasicTCPSocket<IPSocket, Address, Self>::connect(const Address& address, int timeoutMs) {
    if (!connectTo(this->socketHandle, address, timeoutMs)) return false;
    connectTimeout = std::max(0, timeoutMs);
    peerAddress = address;
    backlog = -1;
    return true;
}

// A new handle in the state the old one was in: bound, then listening or connected to the same
// peer.
template <class IPSocket, class Address, class Self>
bool BasicTCPSocket<IPSocket, Address, Self>::restore() {
    this->closeHandle();
    this->socketHandle = createHandle(Family<Address>::domain, SOCK_STREAM, IPPROTO_TCP);
    if (this->socketHandle < 0) return false;
    if (!this->renewSettings()) return false;
    if (connectTimeout < 0 && backlog >= 0) {
        if (::listen(this->socketHandle, backlog) != 0) return false;
    } else if (connectTimeout >= 0) {
        if (!connectTo(this->socketHandle, peerAddress, connectTimeout)) return false;
        backlog = -1;
    }
    return this->ASocket::restore();
}

template class BasicTCPSocket<IPv4Socket, IPv4Address, IPv4TCPSocket>;
template class BasicTCPSocket<IPv6Socket, IPv6Address, IPv6TCPSocket>;

IPv4TCPSocket::IPv4TCPSocket() = default;

IPv4TCPSocket::IPv4TCPSocket(int handle) : BasicTCPSocket(handle) {}

IPv6TCPSocket::IPv6TCPSocket() {
    setIPv4ReceptionEnabled(true);
}

IPv6TCPSocket::IPv6TCPSocket(int handle) : BasicTCPSocket(handle) {
    setIPv4ReceptionEnabled(true);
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

namespace {

// The address of a name-lookup entry of Address's family, with the given port; null for another
// family. Copied whole so an IPv6 link-local address keeps its scope (interface).
template <class Address>
std::unique_ptr<IIPAddress> addressOfEntry(const addrinfo& entry, uint16_t port) {
    using Raw = typename Family<Address>::Raw;
    if (entry.ai_family != Family<Address>::domain || entry.ai_addrlen < sizeof(Raw)) return nullptr;
    Raw raw;
    std::memcpy(&raw, entry.ai_addr, sizeof raw);
    auto address = std::make_unique<Address>();
    address->setInternalRepresentation(raw);
    address->setPort(port);
    return address;
}

// A TCP socket connected to the address within the time-out; null if that fails.
template <class Socket, class Address>
std::unique_ptr<ISocket> connectedSocket(const IIPAddress& address, int timeoutMs) {
    const auto* typed = dynamic_cast<const Address*>(&address);
    if (!typed) return nullptr;
    auto socket = std::make_unique<Socket>();
    if (!socket->connect(*typed, timeoutMs)) return nullptr;
    return socket;
}

// An unbound UDP socket that sends to the address.
template <class Socket, class Address>
std::unique_ptr<ISocket> datagramSocketAimedAt(const IIPAddress& target) {
    const auto* typed = dynamic_cast<const Address*>(&target);
    if (!typed) return nullptr;
    auto socket = std::make_unique<Socket>();
    socket->setUDPTarget(*typed);
    return socket;
}

}  // namespace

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
        auto address = addressOfEntry<IPv4Address>(*entry, port);
        if (!address) address = addressOfEntry<IPv6Address>(*entry, port);
        if (address) result.push_back(std::move(address));
    }
    ::freeaddrinfo(found);
    return result;
}

std::unique_ptr<ISocket> connectSocketForAddressList(const std::vector<std::unique_ptr<IIPAddress>>& addresses,
                                                     int timeoutMs) {
    for (const auto& address : addresses) {
        if (!address) continue;
        auto socket = address->getIPVersion() == 1 ? connectedSocket<IPv6TCPSocket, IPv6Address>(*address, timeoutMs)
                                                   : connectedSocket<IPv4TCPSocket, IPv4Address>(*address, timeoutMs);
        if (socket) return socket;
    }
    return nullptr;
}

std::unique_ptr<ISocket> createSocketForHostName(bool tcp, const std::string& hostName, uint16_t port, int timeoutMs) {
    const auto addresses = queryIPAddressesForHostName(hostName, port, tcp);
    if (tcp) return connectSocketForAddressList(addresses, timeoutMs);
    if (addresses.empty()) return nullptr;
    const IIPAddress& first = *addresses.front();
    if (first.getIPVersion() != 0) return datagramSocketAimedAt<IPv6UDPSocket, IPv6Address>(first);
    return datagramSocketAimedAt<IPv4UDPSocket, IPv4Address>(first);
}

void requestReceiveBuffer(ISocket& socket) {
    if (!socket.setReceiveBufferSize(kReceiveBufferRequest)) {
        handleErrorMessage(nullptr);
        return;
    }
    const int granted = getReceiveBufferSizeOfHandle(socket.getSocketHandle());
    if (granted >= 0 && static_cast<unsigned>(granted) < kReceiveBufferRequest)
        std::printf("UDP receive buffer: asked for %u KiB, the system granted %d KiB (net.core.rmem_max).\n",
                    kReceiveBufferRequest / 1024, granted / 1024);
}

int getReceiveBufferSizeOfHandle(int handle) {
    int size = 0;
    socklen_t length = sizeof size;
    if (handle < 0 || ::getsockopt(handle, SOL_SOCKET, SO_RCVBUF, &size, &length) != 0) return -1;
    return size;
}

long long getDroppedDatagramsOfHandle(int handle) {
    struct stat status {};
    if (handle < 0 || ::fstat(handle, &status) != 0) return -1;
    const std::string inode = std::to_string(static_cast<unsigned long long>(status.st_ino));
    // Columns: sl local rem st tx:rx tr:when retrnsmt uid timeout inode ref pointer drops.
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the column titles
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string field[13];
            int n = 0;
            while (n < 13 && fields >> field[n]) ++n;
            if (n < 13 || field[9] != inode) continue;
            long long drops = -1;
            const char* first = field[12].data();
            const auto result = std::from_chars(first, first + field[12].size(), drops);
            return result.ec == std::errc() ? drops : -1;
        }
    }
    return -1;
}

std::string describeReceiveQueue(int handle) {
    const int buffer = getReceiveBufferSizeOfHandle(handle);
    const long long drops = getDroppedDatagramsOfHandle(handle);
    return "UDP port " + std::to_string(getLocalPortOfHandle(handle)) + ": receive buffer " +
           (buffer >= 0 ? std::to_string(buffer / 1024) + " KiB" : std::string("unknown")) + ", " +
           (drops >= 0 ? std::to_string(drops) + " datagrams dropped by the system" : std::string("drops unknown"));
}

uint16_t getLocalPortOfHandle(int handle) {
    if (handle < 0) return 0;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    return 0;
}
