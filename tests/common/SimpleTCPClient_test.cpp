// The self-reconnecting TCP client against a loopback listener the test starts; every time-out is
// a short parameter, every wait ends when its state holds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackTCPServer.h"
#include "NetTestKit.h"
#include "common/SimpleTCPClient.h"

namespace simple_tcp_client_test {

using namespace std::chrono_literals;

// Tries the condition before it looks at the clock, so a state that already holds returns at once.
// The limit is only an upper bound for a failing run. The condition may run many times, so side
// effects in it repeat.
template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Takes over the chain from recv and joins its buffers in list order. Bytes are copied by stored
// length, so a zero byte does not cut the text short.
std::string drain(SimpleTCPClient& client) {
    std::string all;
    SimpleQueuedBuffer* list = client.recv();
    for (SimpleQueuedBuffer* b = list; b; b = b->getNext()) all.append(reinterpret_cast<char*>(b->data), b->length);
    // Freed only after the loop, because getNext still reads from these buffers.
    deleteBufferQueue(list);
    return all;
}

bool sendText(SimpleTCPClient& client, const std::string& text, bool force, float wait = 0) {
    return client.send(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()), force, wait);
}

// The counters are atomic because callbacks write them while the test thread polls them. The
// test's thread id is taken at construction, so a Recorder must be built on the thread that runs
// the test. onOtherThread can only turn false, so a single callback on the test thread is enough
// to show.
struct Recorder : ISimpleTCPCallback {
    std::atomic<int> connects{0}, disconnects{0};
    std::atomic<bool> onOtherThread{true};
    std::thread::id testThread = std::this_thread::get_id();
    SimpleTCPClient* sendOnConnect = nullptr;
    void OnConnect() override {
        if (std::this_thread::get_id() == testThread) onOtherThread = false;
        // Sent before the count rises, so whoever sees the new count knows this send has returned.
        if (sendOnConnect) sendText(*sendOnConnect, "hello", true);
        ++connects;
    }
    void OnDisconnect() override {
        if (std::this_thread::get_id() == testThread) onOtherThread = false;
        ++disconnects;
    }
};

TEST(SimpleTCPClient, BeforeConnectOnlyForcedBuffersWaitAndTheyLeaveInTheOrderQueued) {
    LoopbackTCPServer server;
    SimpleTCPClient client;
    EXPECT_FALSE(client.isConnected());
    // Refused and left out of the expected text, so the exact comparison below would also show it
    // if it went out.
    EXPECT_FALSE(sendText(client, "lost", false));
    // Many buffers queued in one go: they must reach the peer in the order queued (a peer that is
    // told "try these angles" then "store them" must not store the old ones).
    std::string expected;
    // Numbered items make a swap or a gap visible in the text: ten of 3 bytes and fifty of 4 give
    // 230 bytes.
    for (int i = 0; i < 60; ++i) {
        const std::string item = "<" + std::to_string(i) + ">";
        EXPECT_TRUE(sendText(client, item, true));
        expected += item;
    }
    client.tryConnect("127.0.0.1", server.port(), 0.5f, 0.05f, 0);
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(server.readAtLeast(expected.size()));
    EXPECT_EQ(server.received(), expected);
    // The peer holding the bytes does not prove that the client already reports itself connected,
    // which the unforced send relies on.
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }));
    // Connected: unforced buffers go out too.
    EXPECT_TRUE(sendText(client, "more", false));
    ASSERT_TRUE(server.readAtLeast(expected.size() + 4));
    EXPECT_EQ(server.received().substr(expected.size()), "more");
}

TEST(SimpleTCPClient, ReceivedChunksReachTheOwnerInArrivalOrder) {
    LoopbackTCPServer server;
    SimpleTCPClient client;
    client.tryConnect("127.0.0.1", server.port(), 0.5f, 0.05f, 0);
    ASSERT_TRUE(server.accept());
    std::string sent;
    for (int i = 0; i < 40; ++i) {
        const std::string item = "[" + std::to_string(i) + "]";
        ASSERT_TRUE(server.write(item));
        sent += item;
        // Pauses after items 0, 8, 16, 24 and 32 spread the writes out. TCP keeps byte order but
        // not write boundaries, so only the joined text is compared.
        if (i % 8 == 0) std::this_thread::sleep_for(3ms);  // several passes' worth of chunks
    }
    std::string got;
    // Each try appends what has arrived since the last one. Using >= lets surplus bytes end the
    // wait and show up in the comparison.
    ASSERT_TRUE(waitUntil([&] {
        got += drain(client);
        return got.size() >= sent.size();
    }));
    EXPECT_EQ(got, sent);
}

TEST(SimpleTCPClient, SilentPeerIsDroppedAfterTheReceiveTimeOutAndReconnected) {
    LoopbackTCPServer server;
    SimpleTCPClient client;
    Recorder recorder;
    client.addCallback(&recorder);
    client.addCallback(&recorder);  // one entry
    // The server never writes, so the 0.3 s receive time-out must end the connection. Each awaited
    // count then stands for roughly that long, ample for polling every millisecond.
    client.tryConnect("127.0.0.1", server.port(), 0.5f, 0.05f, 0.3f);
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(waitUntil([&] { return recorder.connects == 1; }));
    ASSERT_TRUE(waitUntil([&] { return recorder.disconnects == 1; }));
    EXPECT_TRUE(server.accept());  // the retry
    ASSERT_TRUE(waitUntil([&] { return recorder.connects == 2; }));
    EXPECT_TRUE(recorder.onOtherThread);
    // Locals die in reverse order, recorder before client, so it is unregistered while it still
    // exists.
    client.removeCallback(&recorder);
}

TEST(SimpleTCPClient, CallbackMaySendOnTheConnectionThread) {
    LoopbackTCPServer server;
    SimpleTCPClient client;
    Recorder recorder;
    recorder.sendOnConnect = &client;
    client.addCallback(&recorder);
    client.tryConnect("127.0.0.1", server.port(), 0.5f, 0.05f, 0);
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(server.readAtLeast(5));
    EXPECT_EQ(server.received(), "hello");
    client.removeCallback(&recorder);
}

TEST(SimpleTCPClient, SixRefusedConnectsReplaceTheSocketAndTheNextAttemptUsesIt) {
    const int port = freePort(SOCK_STREAM);
    ASSERT_NE(port, 0);
    SimpleTCPClient client;
    client.tryConnect("127.0.0.1", port, 0.2f, 0.001f, 0);
    ASSERT_TRUE(waitUntil([&] { return client.getSocketReplacements() >= 1; }));
    // The listener opens only after a replacement was counted, so the accepted connection comes
    // from a replaced socket.
    LoopbackTCPServer server(port);
    ASSERT_TRUE(server.accept());
    EXPECT_TRUE(waitUntil([&] { return client.isConnected(); }));
}

TEST(SimpleTCPClient, KeepAliveGoesOutPeriodicallyAndAnEmptyOneNever) {
    struct Case {
        std::string bytes;
        bool expectTraffic;
    };
    for (const Case& c : {Case{"KA", true}, Case{"", false}}) {
        LoopbackTCPServer server;
        SimpleTCPClient client;
        client.setKeepAlive(reinterpret_cast<const unsigned char*>(c.bytes.data()), static_cast<unsigned>(c.bytes.size()), 0.05f);
        client.tryConnect("127.0.0.1", server.port(), 0.5f, 0.05f, 0);
        ASSERT_TRUE(server.accept());
        if (c.expectTraffic) {
            // Three keep-alives: the period repeats them (waited for, not counted in a window).
            ASSERT_TRUE(server.readAtLeast(6));
            EXPECT_EQ(server.received().find_first_not_of("KA"), std::string::npos);
        } else {
            // 300 ms spans six periods of 0.05 s, enough for an unwanted keep-alive to appear.
            server.readFor(300ms);
            EXPECT_EQ(server.received(), "");
        }
    }
}

TEST(SimpleTCPClient, SendWithAWaitReturnsOnceTheThreadTookTheQueue) {
    LoopbackTCPServer server;
    SimpleTCPClient client;
    client.tryConnect("127.0.0.1", server.port(), 0.5f, 0.05f, 0);
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(sendText(client, "bye", true, 10.0f));
    // Returning within 9 s of a 10 s wait shows that the queue being taken ended it, not the
    // time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 9s);
    ASSERT_TRUE(server.readAtLeast(3));
    // Not connected and nothing taking the queue: the wait runs out, the buffer stays queued.
    SimpleTCPClient idle;
    // True here means queued, not delivered: tryConnect was never called on this client.
    EXPECT_TRUE(sendText(idle, "x", true, 0.2f));
}

}  // namespace simple_tcp_client_test
