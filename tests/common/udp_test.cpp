// UDP sockets and addresses over loopback only.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "NetTestKit.h"
#include "common/SimpleSockets.h"

namespace udp_test {

namespace {

// True when the handle has an event within ms. A timeout (0) and an error (-1) both give false.
// Tests call it before a read that does not wait, so that the datagram has arrived.
bool waitReadable(int handle, int ms = 500) {
    pollfd p{handle, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
}

// Gives the size as the system reports it, which on Linux is twice the value that was set. If the
// query fails, the result stays 0.
int receiveBufferOption(int handle) {
    int value = 0;
    socklen_t length = sizeof value;
    ::getsockopt(handle, SOL_SOCKET, SO_RCVBUF, &value, &length);
    return value;
}

// V4 and V6 bundle socket type, address type and loopback literal, so that one typed test body
// covers both families.
struct V4 {
    using Socket = IPv4UDPSocket;
    using Address = IPv4Address;
    static constexpr const char* loopback = "127.0.0.1";
};
struct V6 {
    using Socket = IPv6UDPSocket;
    using Address = IPv6Address;
    static constexpr const char* loopback = "::1";
};

template <typename F>
class UdpLoopback : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so the IPv6 variants drop out on hosts
    // without ::1 while the IPv4 ones still run.
    void SetUp() override {
        if (std::is_same<F, V6>::value && !ipv6LoopbackAvailable()) GTEST_SKIP() << "::1 is not available";
    }
};
using Families = ::testing::Types<V4, V6>;
TYPED_TEST_SUITE(UdpLoopback, Families, );

TYPED_TEST(UdpLoopback, RoundTripRepliesReachTheSystemChosenPort) {
    typename TypeParam::Socket server;
    // Port 0 lets the system pick a free port, which is then read back from the handle. Tests
    // running side by side thus do not compete for a fixed number.
    ASSERT_TRUE(server.bind(0, false));
    const uint16_t serverPort = localPort(server.getSocketHandle());
    ASSERT_NE(serverPort, 0);

    char buffer[64];
    // Bound but empty: a non-blocking read comes back at once with nothing.
    EXPECT_EQ(server.recv(buffer, sizeof buffer), 0);

    typename TypeParam::Socket client;  // never bound: it receives on the port its first send picks
    client.setUDPTarget(typename TypeParam::Address(TypeParam::loopback, serverPort));
    ASSERT_TRUE(client.send("ping", 4));
    ASSERT_TRUE(waitReadable(server.getSocketHandle()));
    EXPECT_EQ(server.getAvailableBytes(), 4);
    ASSERT_EQ(server.recv(buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");
    EXPECT_EQ(server.getLastDatagramAddress().getAddressAsString(), TypeParam::loopback);
    // The sender port seen by the server must be the one the system gave the client on its first
    // send; the reply below goes to exactly this address.
    EXPECT_EQ(server.getLastDatagramAddress().getPort(), localPort(client.getSocketHandle()));

    server.setUDPTarget(server.getLastDatagramAddress());
    ASSERT_TRUE(server.send("pong!", 5));
    ASSERT_TRUE(waitReadable(client.getSocketHandle()));
    ASSERT_EQ(client.recv(buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "pong!");
}

TYPED_TEST(UdpLoopback, DatagramLargerThanBufferIsCut) {
    typename TypeParam::Socket server;
    ASSERT_TRUE(server.bind(0, false));
    typename TypeParam::Socket client;
    client.setUDPTarget(typename TypeParam::Address(TypeParam::loopback, localPort(server.getSocketHandle())));
    const std::string big(1000, 'x');
    ASSERT_TRUE(client.send(big.data(), static_cast<int>(big.size())));
    ASSERT_TRUE(waitReadable(server.getSocketHandle()));
    // 16 bytes are offered to recv and 4 more serve as a guard, filled with '#' beforehand so that
    // a write past the limit shows.
    char buffer[16 + 4];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    // The result is the number of bytes stored, 16, not the 1000 that were sent. The rest of a cut
    // datagram is lost, as usual with UDP.
    EXPECT_EQ(server.recv(buffer, 16, true), 16);
    EXPECT_EQ(std::string(buffer + 16, 4), "####");  // nothing written past the given size
}

// Receivers get the buffer they ask for (up to the system's cap), and the drops the system counts
// for a socket are read back exactly: a flood into the smallest buffer loses some, and what
// arrived plus what the system dropped is what was sent.
TYPED_TEST(UdpLoopback, ReceiveBufferGrantAndDroppedDatagrams) {
    typename TypeParam::Socket server;
    ASSERT_TRUE(server.bind(0, false));
    const int handle = server.getSocketHandle();
    const uint16_t port = localPort(handle);
    requestReceiveBuffer(server);
    // If the file cannot be opened, the extraction leaves cap unchanged and the full request is
    // expected.
    long long cap = kReceiveBufferRequest;
    std::ifstream("/proc/sys/net/core/rmem_max") >> cap;
    // At least, not equal: the system may grant more than was asked for, as Linux does by doubling
    // the value.
    EXPECT_GE(getReceiveBufferSizeOfHandle(handle), std::min<long long>(kReceiveBufferRequest, cap));
    EXPECT_EQ(getDroppedDatagramsOfHandle(handle), 0);

    // Shrinking has to come before the flood. With the large buffer from above, 200 datagrams
    // could all fit and nothing would be dropped.
    ASSERT_TRUE(server.setReceiveBufferSize(0));  // the system's smallest
    typename TypeParam::Socket client;
    client.setUDPTarget(typename TypeParam::Address(TypeParam::loopback, port));
    const std::string datagram(1000, 'x');
    const int sent = 200;
    for (int i = 0; i < sent; ++i) ASSERT_TRUE(client.send(datagram.data(), static_cast<int>(datagram.size())));
    int received = 0;
    char buffer[1500];
    // Reads until 200 ms pass without a new datagram. The queue must be empty before the drop
    // count is compared, or datagrams still waiting would be missing from the sum.
    while (waitReadable(handle, 200)) {
        while (server.recv(buffer, sizeof buffer) > 0) ++received;
    }
    const long long dropped = getDroppedDatagramsOfHandle(handle);
    EXPECT_GT(dropped, 0);
    // Over loopback a datagram is either queued or dropped at this socket, so with 5 received the
    // counter has to say 195.
    EXPECT_EQ(received + dropped, sent);
    // Sizes are whole KiB rounded down: a buffer of 2304 bytes is shown as 2 KiB.
    EXPECT_EQ(describeReceiveQueue(handle), "UDP port " + std::to_string(port) + ": receive buffer " +
                                                std::to_string(getReceiveBufferSizeOfHandle(handle) / 1024) + " KiB, " +
                                                std::to_string(dropped) + " datagrams dropped by the system");
}

TYPED_TEST(UdpLoopback, RestoreRebindsTheSamePortAndBufferSize) {
    // Find a free port, then hold it through the socket under test.
    uint16_t port;
    {
        // The probe lives in its own block so that it has released the port before the server
        // binds it.
        typename TypeParam::Socket probe;
        ASSERT_TRUE(probe.bind(0, false));
        port = localPort(probe.getSocketHandle());
    }
    typename TypeParam::Socket server;
    ASSERT_TRUE(server.bind(port, false));
    ASSERT_TRUE(server.setReceiveBufferSize(4096));
    // The size is compared before and after instead of with 4096, because the system may report
    // another number than the one requested.
    const int bufferBefore = receiveBufferOption(server.getSocketHandle());

    ASSERT_TRUE(server.tryRestoreOnce());
    // Checks the port twice: as the object remembers it and as the system has it for the handle.
    EXPECT_EQ(server.getBoundPort(), port);
    EXPECT_EQ(localPort(server.getSocketHandle()), port);
    EXPECT_EQ(receiveBufferOption(server.getSocketHandle()), bufferBefore);

    typename TypeParam::Socket client;
    client.setUDPTarget(typename TypeParam::Address(TypeParam::loopback, port));
    // Matching numbers alone would not show that the restored socket works, so a datagram has to
    // get through as well.
    ASSERT_TRUE(client.send("again", 5));
    ASSERT_TRUE(waitReadable(server.getSocketHandle()));
    char buffer[8];
    EXPECT_EQ(server.recv(buffer, sizeof buffer), 5);
}

TYPED_TEST(UdpLoopback, NeverBoundNeverSentReadsNothingWithoutAskingTheSystem) {
    // A datagram waits on the socket behind the handle: a read that reached the system would
    // return it, while a socket that never bound or sent must answer 0 without looking.
    typename TypeParam::Socket holder;
    ASSERT_TRUE(holder.bind(0, false));
    typename TypeParam::Socket sender;
    sender.setUDPTarget(typename TypeParam::Address(TypeParam::loopback, localPort(holder.getSocketHandle())));
    ASSERT_TRUE(sender.send("data", 4));
    ASSERT_TRUE(waitReadable(holder.getSocketHandle()));

    typename TypeParam::Socket fresh;
    // dup2 closes the socket that fresh had and makes its handle number refer to the holder's
    // socket. The object does not notice and still counts as neither bound nor sent, although a
    // datagram is now readable through its handle.
    ASSERT_EQ(::dup2(holder.getSocketHandle(), fresh.getSocketHandle()), fresh.getSocketHandle());
    char buffer[8];
    EXPECT_EQ(fresh.recv(buffer, sizeof buffer, true), 0);
    EXPECT_EQ(fresh.recv(buffer, sizeof buffer), 0);
    EXPECT_EQ(holder.recv(buffer, sizeof buffer), 4);  // still there
}

TEST(UdpSocket, FailedBindIsSilentAndLeavesTheSocketUnbound) {
    // A holder without address reuse keeps the port to itself.
    const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(holder, 0);
    // Zero-initialised, so the address is the wildcard and the port is 0, chosen by the system.
    sockaddr_in any{};
    any.sin_family = AF_INET;
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    const uint16_t taken = localPort(holder);

    IPv4UDPSocket socket;
    ::testing::internal::CaptureStdout();
    // The failure is reported through the return value alone. Callers may try ports that are
    // taken, and the captured output must stay empty.
    EXPECT_FALSE(socket.bind(taken, false));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(socket.getBoundPort(), -1);
    // Nothing to rebind, so the re-created socket stays unbound.
    EXPECT_TRUE(socket.restore());
    EXPECT_EQ(socket.getBoundPort(), -1);
    // Beyond the 16-bit range. Cut to 16 bits, 70000 would become 4464 and the bind could succeed
    // on a port nobody asked for.
    EXPECT_FALSE(socket.bind(70000, false));
    ::close(holder);
}

TEST(UdpSocket, IPv6SocketReceivesIPv4DatagramsAsMappedAddresses) {
    if (!ipv6LoopbackAvailable()) GTEST_SKIP() << "::1 is not available";
    IPv6UDPSocket server;
    // Checked right after construction: IPv4 reception is on by default and needs no call before
    // bind.
    ASSERT_TRUE(server.isIPv4ReceptionEnabled());
    ASSERT_TRUE(server.bind(0, false));
    IPv4UDPSocket client;
    client.setUDPTarget(IPv4Address("127.0.0.1", localPort(server.getSocketHandle())));
    ASSERT_TRUE(client.send("v4", 2));
    ASSERT_TRUE(waitReadable(server.getSocketHandle()));
    char buffer[8];
    ASSERT_EQ(server.recv(buffer, sizeof buffer), 2);
    // An IPv4 sender appears in the mapped form ::ffff:a.b.c.d, so code comparing addresses as
    // text has to expect the prefix. The port is passed on unchanged.
    EXPECT_EQ(server.getLastDatagramAddress().getAddressAsString(), "::ffff:127.0.0.1");
    EXPECT_EQ(server.getLastDatagramAddress().getPort(), localPort(client.getSocketHandle()));
}

TEST(UdpSocket, JoiningOnAMissingInterfaceFailsQuietly) {
    if (!ipv6LoopbackAvailable()) GTEST_SKIP() << "IPv6 is not available";
    IPv6UDPSocket socket;
    ::testing::internal::CaptureStdout();
    // An interface index that is not expected to exist. The call must return false without
    // printing an error report.
    EXPECT_FALSE(socket.joinLinkLocalMulticastGroup(999999));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(UdpSocket, BroadcastAddressesCarryThePortAndFallBackToLimitedBroadcast) {
    bool anyBroadcastInterface = false;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        // Finds out independently whether an IPv4 interface can broadcast. Entries may lack an
        // address, so ifa_addr is tested before it is read. If getifaddrs fails, list stays null
        // and the flag stays false.
        for (ifaddrs* e = list; e; e = e->ifa_next)
            if ((e->ifa_flags & IFF_BROADCAST) && e->ifa_addr && e->ifa_addr->sa_family == AF_INET)
                anyBroadcastInterface = true;
        ::freeifaddrs(list);
    }
    const std::vector<IPv4Address> found = queryIPv4BroadcastAdresses(4000);
    // The list is not empty even without a suitable interface, since the limited broadcast address
    // stands in. ASSERT is needed as found[0] is read below.
    ASSERT_FALSE(found.empty());
    for (const IPv4Address& a : found) EXPECT_EQ(a.getPort(), 4000);
    if (!anyBroadcastInterface) {  // the loopback-only namespace of the test run
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].getAddressAsString(), "255.255.255.255");
    }
}

TEST(IPAddress, ParsesLiteralsAndReportsInvalidOnes) {
    struct Case {
        bool v6;
        const char* text;
        uint16_t port;
        const char* expected;
        bool reported;
    };
    const Case cases[] = {
        {false, "10.1.2.3", 4001, "10.1.2.3", false},
        {false, "192.168.1.256", 80, "0.0.0.0", true},  // octet above 255
        {false, "localhost", 80, "0.0.0.0", true},      // literals only, no lookup
        {true, "fe80::1", 2000, "fe80::1", false},
        {true, "::ffff:1.2.3.4", 1, "::ffff:1.2.3.4", false},
        {true, "1::2::3", 5, "::", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ::testing::internal::CaptureStdout();
        std::string text;
        uint16_t port;
        if (c.v6) {
            IPv6Address a(c.text, c.port);
            text = a.getAddressAsString();
            port = a.getPort();
        } else {
            IPv4Address a(c.text, c.port);
            text = a.getAddressAsString();
            port = a.getPort();
        }
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(port, c.port);
        // The report must start at the first character and contain the message. Comparing the
        // result with the flag also catches a report printed for a valid address.
        EXPECT_EQ(out.find("errno: ") == 0 && out.find("socket error: Invalid IP address\n") != std::string::npos,
                  c.reported)
            << out;
    }
}

TEST(IPAddress, CopiesPortsAndOrderAsMapKeys) {
    IPv4Address a("127.0.0.1", 1);
    a.setPort(65535);
    EXPECT_EQ(a.getPort(), 65535);
    // The copy belongs to the caller, so a unique_ptr takes it over at once.
    std::unique_ptr<IIPAddress> copy(a.createNewCopy());
    EXPECT_EQ(copy->getIPVersion(), 0);
    EXPECT_EQ(copy->getAddressAsString(), "127.0.0.1");
    EXPECT_EQ(copy->getPort(), 65535);

    std::map<IPv4Address, int> v4;
    v4[IPv4Address("127.0.0.1", 5)] = 1;
    v4[IPv4Address("127.0.0.1", 6)] = 2;
    v4[IPv4Address("127.0.0.2", 5)] = 3;
    v4[IPv4Address("127.0.0.1", 5)] = 4;
    // Four assignments but three keys: the last repeats address and port of the first and
    // overwrites its value 1 with 4.
    EXPECT_EQ(v4.size(), 3u);
    EXPECT_EQ(v4[IPv4Address("127.0.0.1", 5)], 4);

    std::map<IPv6Address, int> v6;
    v6[IPv6Address("::1", 5)] = 1;
    v6[IPv6Address("ff02::1", 5)] = 2;
    v6[IPv6Address("::1", 7)] = 3;
    EXPECT_EQ(v6.size(), 3u);
    // Address bytes decide before the port; bytes compare unsigned from the first.
    EXPECT_TRUE(IPv6Address("::1", 9) < IPv6Address("ff02::1", 1));
    // The first bytes are 0xff and 0x00. Compared as signed, 0xff would be -1 and sort first; the
    // ports 1 and 9 would give the opposite order if they were looked at first.
    EXPECT_FALSE(IPv6Address("ff02::1", 1) < IPv6Address("::1", 9));
}

TEST(SocketErrorReport, PrintsNumberTextAndBacktrace) {
    ::testing::internal::CaptureStdout();
    // Set after the capture starts, because the calls made for capturing can change errno
    // themselves.
    errno = EBADF;
    // Without a text of its own the report uses the system's description of errno.
    handleErrorMessage(nullptr);
    std::string out = ::testing::internal::GetCapturedStdout();
    const std::string head = "errno: " + std::to_string(EBADF) + "\nsocket error: Bad file descriptor\n";
    EXPECT_EQ(out.compare(0, head.size(), head), 0) << out;
    EXPECT_GT(out.size(), head.size());  // followed by stack frames
    // The report leaves errno as it was, so a caller can still act on the error after printing it.
    EXPECT_EQ(errno, EBADF);

    ::testing::internal::CaptureStdout();
    errno = 0;
    handleErrorMessage("custom");
    out = ::testing::internal::GetCapturedStdout();
    // rfind with position 0 can match at the very start only, which makes it a prefix test that
    // ignores the stack frames after it.
    EXPECT_EQ(out.rfind("errno: 0\nsocket error: custom\n", 0), 0u) << out;
}

}  // namespace

}  // namespace udp_test
