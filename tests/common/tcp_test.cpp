// TCP sockets, connecting and name resolution over loopback only.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "NetTestKit.h"
#include "common/SimpleSockets.h"

namespace tcp_test {

namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

uint16_t peerPort(int handle) {
    sockaddr_storage a{};
    socklen_t length = sizeof a;
    if (::getpeername(handle, reinterpret_cast<sockaddr*>(&a), &length) != 0) return 0;
    if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
    return ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
}

bool waitReadable(int handle, int ms = 500) {
    pollfd p{handle, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
}

// Makes the socket behind a handle an unconnected one, as a dropped link would leave it.
void replaceWithUnconnected(int handle, int family) {
    const int fresh = ::socket(family, SOCK_STREAM, 0);
    ASSERT_GE(fresh, 0);
    ASSERT_EQ(::dup2(fresh, handle), handle);
    ::close(fresh);
}

struct V4 {
    using Socket = IPv4TCPSocket;
    using Address = IPv4Address;
    static constexpr const char* loopback = "127.0.0.1";
    static constexpr int family = AF_INET;
};
struct V6 {
    using Socket = IPv6TCPSocket;
    using Address = IPv6Address;
    static constexpr const char* loopback = "::1";
    static constexpr int family = AF_INET6;
};

template <typename F>
class TcpLoopback : public ::testing::Test {
protected:
    using Socket = typename F::Socket;
    using Address = typename F::Address;

    void SetUp() override {
        if (std::is_same<F, V6>::value && !ipv6LoopbackAvailable(SOCK_STREAM)) GTEST_SKIP() << "::1 is not available";
        server = std::make_unique<Socket>();
        ASSERT_TRUE(server->bind(0, false));
        ASSERT_TRUE(server->listen(5));
        port = localPort(server->getSocketHandle());
        ASSERT_NE(port, 0);
    }
    Address serverAddress() const { return Address(F::loopback, port); }

    std::unique_ptr<Socket> server;
    uint16_t port = 0;
};
using Families = ::testing::Types<V4, V6>;
TYPED_TEST_SUITE(TcpLoopback, Families, );

TYPED_TEST(TcpLoopback, ConnectAcceptAndExchange) {
    EXPECT_EQ(this->server->getBacklog(), 5);
    EXPECT_EQ(this->server->getConnectTimeout(), -1);

    typename TypeParam::Socket client;
    ASSERT_TRUE(client.connect(this->serverAddress(), 500));
    EXPECT_EQ(client.getConnectTimeout(), 500);
    EXPECT_EQ(client.getBacklog(), -1);
    EXPECT_EQ(client.getPeerAddress().getPort(), this->port);

    typename TypeParam::Address peer;
    auto accepted = this->server->accept(500, &peer);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(peer.getAddressAsString(), TypeParam::loopback);
    EXPECT_EQ(peer.getPort(), localPort(client.getSocketHandle()));
    EXPECT_EQ(accepted->getConnectTimeout(), -1);

    char buffer[32];
    EXPECT_EQ(accepted->recv(buffer, sizeof buffer), 0);  // nothing yet, and no waiting
    ASSERT_TRUE(client.send("hello", 5));
    ASSERT_TRUE(waitReadable(accepted->getSocketHandle()));
    EXPECT_EQ(accepted->getAvailableBytes(), 5);
    ASSERT_EQ(accepted->recv(buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");

    ASSERT_TRUE(accepted->send("back", 4));
    EXPECT_EQ(client.recv(buffer, sizeof buffer, true), 4);

    accepted.reset();  // the peer closes: reads give 0, without a report
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(client.recv(buffer, sizeof buffer, true), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TYPED_TEST(TcpLoopback, SendDeliversEveryByteEvenWhenTheSystemTakesPieces) {
    typename TypeParam::Socket client;
    ASSERT_TRUE(client.connect(this->serverAddress(), 500));
    auto accepted = this->server->accept(500, nullptr);
    ASSERT_TRUE(accepted);
    // A non-blocking handle makes the system accept only what fits in its buffers per call.
    const int flags = ::fcntl(client.getSocketHandle(), F_GETFL);
    ASSERT_EQ(::fcntl(client.getSocketHandle(), F_SETFL, flags | O_NONBLOCK), 0);

    std::string payload(8 * 1024 * 1024, '\0');
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7 + i / 4096);
    std::string received;
    std::thread reader([&] {
        std::vector<char> chunk(65536);
        while (received.size() < payload.size()) {
            if (!waitReadable(accepted->getSocketHandle(), 300)) break;  // the sender stopped early
            const int n = accepted->recv(chunk.data(), static_cast<int>(chunk.size()));
            if (n <= 0) break;
            received.append(chunk.data(), static_cast<size_t>(n));
        }
    });
    EXPECT_TRUE(client.send(payload.data(), static_cast<int>(payload.size())));
    reader.join();
    EXPECT_TRUE(received == payload) << received.size() << " of " << payload.size() << " bytes";
}

TYPED_TEST(TcpLoopback, AcceptWithNothingPendingReturnsNullAfterTheTimeOut) {
    const auto start = Clock::now();
    EXPECT_FALSE(this->server->accept(120, nullptr));
    EXPECT_GE(msSince(start), 100);
}

TYPED_TEST(TcpLoopback, ConnectToAClosedPortFailsAtOnce) {
    // A bound socket that does not listen answers with a refusal.
    typename TypeParam::Socket closed;
    ASSERT_TRUE(closed.bind(0, false));
    typename TypeParam::Socket client;
    const auto start = Clock::now();
    EXPECT_FALSE(
        client.connect(typename TypeParam::Address(TypeParam::loopback, localPort(closed.getSocketHandle())), 3000));
    EXPECT_LT(msSince(start), 1000);
    EXPECT_EQ(client.getConnectTimeout(), -1);
    // The failed attempt leaves the handle in blocking mode.
    EXPECT_EQ(::fcntl(client.getSocketHandle(), F_GETFL) & O_NONBLOCK, 0);
}

TYPED_TEST(TcpLoopback, ConnectToAListenerThatDoesNotAnswerTimesOut) {
    // With a backlog of 0 the accept queue fills after a connection or two; the system then drops
    // further handshakes, so the next connect waits for its time-out.
    typename TypeParam::Socket full;
    ASSERT_TRUE(full.bind(0, false));
    ASSERT_TRUE(full.listen(0));
    const typename TypeParam::Address target(TypeParam::loopback, localPort(full.getSocketHandle()));
    std::vector<std::unique_ptr<typename TypeParam::Socket>> fillers;
    for (int attempt = 0; attempt < 8; ++attempt) {
        auto client = std::make_unique<typename TypeParam::Socket>();
        const auto start = Clock::now();
        if (!client->connect(target, 150)) {
            const long long waited = msSince(start);
            EXPECT_GE(waited, 140);
            EXPECT_LT(waited, 1500);
            return;
        }
        fillers.push_back(std::move(client));
    }
    FAIL() << "the full accept queue never held a connection back";
}

TYPED_TEST(TcpLoopback, ReCreatesOnceAfterNotConnected) {
    typename TypeParam::Socket client;
    ASSERT_TRUE(client.connect(this->serverAddress(), 500));
    auto first = this->server->accept(500, nullptr);
    ASSERT_TRUE(first);

    // The link drops: the read re-creates the socket and connects it again to the same peer.
    replaceWithUnconnected(client.getSocketHandle(), TypeParam::family);
    char buffer[16];
    EXPECT_EQ(client.recv(buffer, sizeof buffer), 0);
    EXPECT_TRUE(client.isRestoreAllowed());
    auto second = this->server->accept(500, nullptr);
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->send("re", 2));
    ASSERT_TRUE(waitReadable(client.getSocketHandle()));
    EXPECT_EQ(client.recv(buffer, sizeof buffer), 2);

    // With the server gone the re-creation fails, and no further one is tried.
    this->server.reset();
    second.reset();
    first.reset();
    replaceWithUnconnected(client.getSocketHandle(), TypeParam::family);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(client.recv(buffer, sizeof buffer), 0);
    EXPECT_FALSE(client.isRestoreAllowed());
    replaceWithUnconnected(client.getSocketHandle(), TypeParam::family);
    EXPECT_EQ(client.recv(buffer, sizeof buffer), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("errno: " + std::to_string(ENOTCONN) + "\n"), std::string::npos) << out;
    EXPECT_FALSE(client.tryRestoreOnce());
}

TYPED_TEST(TcpLoopback, ListeningSocketIsReCreatedOnItsPort) {
    uint16_t fixedPort;
    {
        typename TypeParam::Socket probe;
        ASSERT_TRUE(probe.bind(0, false));
        fixedPort = localPort(probe.getSocketHandle());
    }
    typename TypeParam::Socket listener;
    ASSERT_TRUE(listener.bind(fixedPort, false));
    ASSERT_TRUE(listener.listen(3));

    // A listener reads as "not connected": it is re-created once, and the read after it reports.
    char buffer[4];
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(listener.recv(buffer, sizeof buffer), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("errno: "), 0u) << out;
    EXPECT_EQ(out.find("errno: ", 1), std::string::npos) << out;
    EXPECT_TRUE(listener.isRestoreAllowed());
    EXPECT_EQ(listener.getBacklog(), 3);
    EXPECT_EQ(localPort(listener.getSocketHandle()), fixedPort);

    typename TypeParam::Socket client;
    ASSERT_TRUE(client.connect(typename TypeParam::Address(TypeParam::loopback, fixedPort), 500));
    EXPECT_TRUE(listener.accept(500, nullptr));
}

TEST(TcpSocket, IPv6ListenerAcceptsIPv4Clients) {
    if (!ipv6LoopbackAvailable(SOCK_STREAM)) GTEST_SKIP() << "::1 is not available";
    IPv6TCPSocket server;
    ASSERT_TRUE(server.bind(0, false));
    ASSERT_TRUE(server.listen(2));
    IPv4TCPSocket client;
    ASSERT_TRUE(client.connect(IPv4Address("127.0.0.1", localPort(server.getSocketHandle())), 500));
    IPv6Address peer;
    ASSERT_TRUE(server.accept(500, &peer));
    EXPECT_EQ(peer.getAddressAsString(), "::ffff:127.0.0.1");
}

TEST(NameResolution, EachAddressIsListedOnce) {
    auto v4 = queryIPAddressesForHostName("127.0.0.1", 8080);
    ASSERT_EQ(v4.size(), 1u);
    EXPECT_EQ(v4[0]->getIPVersion(), 0);
    EXPECT_EQ(v4[0]->getAddressAsString(), "127.0.0.1");
    EXPECT_EQ(v4[0]->getPort(), 8080);

    auto v6 = queryIPAddressesForHostName("::1", 53, false);
    ASSERT_EQ(v6.size(), 1u);
    EXPECT_EQ(v6[0]->getIPVersion(), 1);
    EXPECT_EQ(v6[0]->getAddressAsString(), "::1");
    EXPECT_EQ(v6[0]->getPort(), 53);

    auto local = queryIPAddressesForHostName("localhost", 1);
    for (size_t i = 0; i < local.size(); ++i)
        for (size_t j = i + 1; j < local.size(); ++j)
            EXPECT_NE(local[i]->getAddressAsString(), local[j]->getAddressAsString());
}

TEST(NameResolution, AddressListTakesTheFirstThatAccepts) {
    EXPECT_FALSE(connectSocketForAddressList({}, 200));

    IPv4TCPSocket refusing;
    ASSERT_TRUE(refusing.bind(0, false));
    IPv4TCPSocket server;
    ASSERT_TRUE(server.bind(0, false));
    ASSERT_TRUE(server.listen(2));
    const uint16_t serverPort = localPort(server.getSocketHandle());

    std::vector<std::unique_ptr<IIPAddress>> list;
    list.push_back(std::make_unique<IPv4Address>("127.0.0.1", localPort(refusing.getSocketHandle())));
    list.push_back(std::make_unique<IPv4Address>("127.0.0.1", serverPort));
    auto socket = connectSocketForAddressList(list, 500);
    ASSERT_TRUE(socket);
    EXPECT_EQ(peerPort(socket->getSocketHandle()), serverPort);
    auto* tcp = dynamic_cast<IPv4TCPSocket*>(socket.get());
    ASSERT_TRUE(tcp);
    EXPECT_EQ(tcp->getConnectTimeout(), 500);
    EXPECT_EQ(tcp->getPeerAddress().getPort(), serverPort);
    EXPECT_EQ(list.size(), 2u);  // the addresses stay the caller's
}

TEST(NameResolution, CreateSocketForHostName) {
    IPv4TCPSocket server;
    ASSERT_TRUE(server.bind(0, false));
    ASSERT_TRUE(server.listen(2));
    const uint16_t serverPort = localPort(server.getSocketHandle());

    auto tcp = createSocketForHostName(true, "127.0.0.1", serverPort, 500);
    ASSERT_TRUE(tcp);
    EXPECT_EQ(peerPort(tcp->getSocketHandle()), serverPort);

    // UDP: aimed at the first resolved address, not bound, nothing sent.
    auto udp = createSocketForHostName(false, "localhost", 4242, 100);
    ASSERT_TRUE(udp);
    const auto first = queryIPAddressesForHostName("localhost", 4242, false);
    ASSERT_FALSE(first.empty());
    if (auto* v4 = dynamic_cast<IPv4UDPSocket*>(udp.get())) {
        EXPECT_EQ(v4->getUDPTarget().getAddressAsString(), first[0]->getAddressAsString());
        EXPECT_EQ(v4->getUDPTarget().getPort(), 4242);
    } else {
        auto* v6 = dynamic_cast<IPv6UDPSocket*>(udp.get());
        ASSERT_TRUE(v6);
        EXPECT_EQ(v6->getUDPTarget().getAddressAsString(), first[0]->getAddressAsString());
        EXPECT_EQ(v6->getUDPTarget().getPort(), 4242);
    }
    auto* common = dynamic_cast<ASocket*>(udp.get());
    ASSERT_TRUE(common);
    EXPECT_EQ(common->getBoundPort(), -1);
}

}  // namespace

}  // namespace tcp_test
