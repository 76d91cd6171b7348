#pragma once
// Byte-stream and datagram endpoints over the system's BSD sockets. Reads never block unless
// asked to, binds allow address reuse, and a socket the system reports as not connected is
// re-created once on its own. Failures never throw: they return 0, false or null and print the
// socket error report to standard output.
#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What every byte stream and datagram link talks through (sockets, serial devices, the
// compressed stream).
class ICommunicationEndpoint {
public:
    virtual ~ICommunicationEndpoint() = default;
    // Reads up to size bytes into buffer; the number of bytes read (0 = nothing).
    virtual int recv(void* buffer, int size) = 0;
    // Sends length bytes; true on success.
    virtual bool send(const void* data, int length) = 0;
};

class ISocket : public ICommunicationEndpoint {
public:
    // The plain endpoint read of a socket never blocks.
    int recv(void* buffer, int size) override { return recv(buffer, size, false); }
    bool send(const void* data, int length) override = 0;
    virtual int getAvailableBytes() const = 0;
    virtual int recv(void* buffer, int size, bool blocking) = 0;
    virtual bool bind(int port, bool reusePort) = 0;
    virtual bool restore() = 0;
    virtual int getSocketHandle() const = 0;
    virtual bool setReceiveBufferSize(unsigned size) = 0;
};

class IIPAddress {
public:
    // 0 = IPv4, 1 = IPv6.
    virtual int getIPVersion() const = 0;
    virtual std::string getAddressAsString() const = 0;
    // Host byte order.
    virtual uint16_t getPort() const = 0;
    virtual void setPort(uint16_t port) = 0;
    // A new object owned by the caller.
    virtual IIPAddress* createNewCopy() const = 0;
    virtual ~IIPAddress() = default;
};

class IPv4Address : public IIPAddress {
public:
    IPv4Address();
    // Parses an address literal (no name lookup); unparsable text is reported and leaves 0.0.0.0.
    IPv4Address(const std::string& address, uint16_t port);
    // Whether the text is an address literal the constructor takes (what a form checks first).
    static bool isAddressText(const std::string& address);
    int getIPVersion() const override { return 0; }
    std::string getAddressAsString() const override;
    uint16_t getPort() const override;
    void setPort(uint16_t port) override;
    IIPAddress* createNewCopy() const override { return new IPv4Address(*this); }
    const sockaddr_in& getInternalRepresentation() const { return address_; }
    sockaddr_in& getInternalRepresentation() { return address_; }
    void setInternalRepresentation(const sockaddr_in& address) { address_ = address; }
    bool operator<(const IPv4Address& other) const;

private:
    sockaddr_in address_;
};

class IPv6Address : public IIPAddress {
public:
    IPv6Address();
    IPv6Address(const std::string& address, uint16_t port);
    static bool isAddressText(const std::string& address);
    int getIPVersion() const override { return 1; }
    std::string getAddressAsString() const override;
    uint16_t getPort() const override;
    void setPort(uint16_t port) override;
    IIPAddress* createNewCopy() const override { return new IPv6Address(*this); }
    const sockaddr_in6& getInternalRepresentation() const { return address_; }
    sockaddr_in6& getInternalRepresentation() { return address_; }
    void setInternalRepresentation(const sockaddr_in6& address) { address_ = address; }
    bool operator<(const IPv6Address& other) const;

private:
    sockaddr_in6 address_;
};

// The common implementation; its send and recv are the stream forms used by TCP.
class ASocket : public ISocket {
public:
    ~ASocket() override;
    ASocket(const ASocket&) = delete;
    ASocket& operator=(const ASocket&) = delete;

    using ISocket::recv;
    bool send(const void* data, int length) override;
    int recv(void* buffer, int size, bool blocking) override;
    int getAvailableBytes() const override;
    bool restore() override;
    int getSocketHandle() const override { return socketHandle; }
    bool setReceiveBufferSize(unsigned size) override;

    // One automatic re-creation: after a failed one, no further tries.
    bool tryRestoreOnce();

    int getBoundPort() const { return boundPort; }
    bool isRestoreAllowed() const { return restoreAllowed; }

protected:
    ASocket() = default;
    void closeHandle();
    // Binds to port on every local address of any's family (any carries the port already), with
    // address reuse and, if asked, port reuse.
    bool bindAny(int port, bool reuse, const sockaddr* any, socklen_t anyLength);
    // Binds again to the port bound before, if any.
    bool rebind();

    int socketHandle = -1;
    bool restoreAllowed = true;
    int receiveBufferSize = -1;
    int boundPort = -1;
    bool reusePort = false;
};

class IPv4Socket : public ASocket {
public:
    bool bind(int port, bool reusePort) override;
    bool restore() override;

protected:
    // What a re-created handle needs before anything else: its binding.
    bool renewSettings() { return rebind(); }
};

class IPv6Socket : public ASocket {
public:
    bool bind(int port, bool reusePort) override;
    bool restore() override;
    // Whether IPv4 peers reach the socket through mapped addresses.
    void setIPv4ReceptionEnabled(bool enabled);
    bool isIPv4ReceptionEnabled() const { return ipv4ReceptionEnabled; }

protected:
    // What a re-created handle needs before anything else: the IPv4 reception choice, which the
    // system fixes at bind time, then its binding.
    bool renewSettings();
    void applyV6Only();
    bool ipv4ReceptionEnabled = false;
};

// A datagram socket of one address family (IPSocket with its Address class). Defined for both
// families in SimpleSockets.cpp.
template <class IPSocket, class Address>
class BasicUDPSocket : public IPSocket {
public:
    // Repeats the set-up on a handle (-1 = create a new one).
    void init(int handle);

    using IPSocket::recv;
    bool send(const void* data, int length) override;
    int recv(void* buffer, int size, bool blocking) override;
    bool bind(int port, bool reusePort) override;
    bool restore() override;

    void setUDPTarget(const Address& target) { udpTarget = target; }
    const Address& getUDPTarget() const { return udpTarget; }
    const Address& getLastDatagramAddress() const { return lastDatagramAddress; }

protected:
    // Adopts the handle unless it is -1.
    explicit BasicUDPSocket(int handle) { init(handle); }

    bool canReceive = false;
    Address udpTarget;
    Address lastDatagramAddress;

private:
    int receiveOnce(void* buffer, int size, bool blocking);
};

class IPv4UDPSocket : public BasicUDPSocket<IPv4Socket, IPv4Address> {
public:
    IPv4UDPSocket();
    // Adopts the handle unless it is -1.
    explicit IPv4UDPSocket(int handle);
};

class IPv6UDPSocket : public BasicUDPSocket<IPv6Socket, IPv6Address> {
public:
    IPv6UDPSocket();
    explicit IPv6UDPSocket(int handle);

    // Joins "FF02::1" on the interface; not renewed by restore.
    bool joinLinkLocalMulticastGroup(unsigned interfaceIndex);
};

// A byte-stream socket of one address family; Self is the concrete class accept() returns.
// Defined for both families in SimpleSockets.cpp.
template <class IPSocket, class Address, class Self>
class BasicTCPSocket : public IPSocket {
public:
    bool restore() override;
    bool listen(int backlog);
    // Null on time-out or failure; peer (may be null) receives the peer's address.
    std::unique_ptr<Self> accept(int timeoutMs, Address* peer);
    bool connect(const Address& address, int timeoutMs);

    int getConnectTimeout() const { return connectTimeout; }
    int getBacklog() const { return backlog; }
    const Address& getPeerAddress() const { return peerAddress; }

protected:
    // Creates a new handle.
    BasicTCPSocket();
    // Adopts the handle as it is.
    explicit BasicTCPSocket(int handle) { this->socketHandle = handle; }

private:
    int connectTimeout = -1;
    Address peerAddress;
    int backlog = -1;
};

class IPv4TCPSocket : public BasicTCPSocket<IPv4Socket, IPv4Address, IPv4TCPSocket> {
public:
    IPv4TCPSocket();
    // Adopts an already connected handle (the accept path).
    explicit IPv4TCPSocket(int handle);
};

class IPv6TCPSocket : public BasicTCPSocket<IPv6Socket, IPv6Address, IPv6TCPSocket> {
public:
    IPv6TCPSocket();
    explicit IPv6TCPSocket(int handle);
};

extern template class BasicUDPSocket<IPv4Socket, IPv4Address>;
extern template class BasicUDPSocket<IPv6Socket, IPv6Address>;
extern template class BasicTCPSocket<IPv4Socket, IPv4Address, IPv4TCPSocket>;
extern template class BasicTCPSocket<IPv6Socket, IPv6Address, IPv6TCPSocket>;

// The broadcast address of every IPv4 interface that has one, with the given port; the limited
// broadcast 255.255.255.255 when there is none.
std::vector<IPv4Address> queryIPv4BroadcastAdresses(uint16_t port);

// The local port a socket handle of either family is bound to (the one the system chose when 0
// was asked for); 0 when it has none.
uint16_t getLocalPortOfHandle(int handle);

// Receiving sockets ask for this much room for datagrams not yet read: a device or simulator may
// send thousands of small datagrams a second, and all of them wait while a frame is drawn.
constexpr unsigned kReceiveBufferRequest = 1u << 20;

// Asks for kReceiveBufferRequest (SO_RCVBUF; the socket asks again when it is re-created). The
// system grants at most net.core.rmem_max: a smaller grant is reported in one line.
void requestReceiveBuffer(ISocket& socket);

// The room for unread data the system granted (SO_RCVBUF read back; Linux counts its bookkeeping
// in it too, about twice what was asked); -1 when it cannot be read.
int getReceiveBufferSizeOfHandle(int handle);

// Datagrams the system dropped for a UDP socket because its receive buffer was full: the drops
// column of /proc/net/udp (or udp6) on the line of the socket's inode; -1 when not found.
long long getDroppedDatagramsOfHandle(int handle);

// One line for a receiver's details: "UDP port P: receive buffer N KiB, D datagrams dropped by
// the system" ("drops unknown" where the system does not tell).
std::string describeReceiveQueue(int handle);

// Prints "errno: ", "socket error: " (the text, or the system's description when null) and a
// backtrace to standard output.
void handleErrorMessage(const char* message);

// 0 when connected within timeoutMs, else -1 or the pending socket error.
int connectWithTimeout(int handle, int timeoutMs, const sockaddr* address, socklen_t addressLength);

// Addresses of a host name with the given port (empty when it cannot be resolved). Asks for the
// socket type so each address is listed once.
std::vector<std::unique_ptr<IIPAddress>> queryIPAddressesForHostName(const std::string& hostName, uint16_t port,
                                                                     bool tcp = true);
// The first address of the list that accepts a TCP connection within the time-out; null if none.
std::unique_ptr<ISocket> connectSocketForAddressList(const std::vector<std::unique_ptr<IIPAddress>>& addresses,
                                                     int timeoutMs);
// A connected TCP socket, or an unbound UDP socket aimed at the first address; null if the name
// does not resolve (or, for TCP, nothing accepts).
std::unique_ptr<ISocket> createSocketForHostName(bool tcp, const std::string& hostName, uint16_t port, int timeoutMs);
