// The serial socket wrapper over a fake inner socket and the external raw source's link and data
// rules on the millisecond stamps it is given. Their worker threads also run under
// ThreadSanitizer (tests/tsan).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "fusion/GPS_Data.h"
#include "sensors/BluetoothDevices.h"
#include "sensors/ComSockets.h"
#include "sensors/ExternalRawDataSource.h"

namespace externalsourcethreads_test {

// An inner socket whose connection result and received bytes the test sets; a connect can be held
// until the test releases it.
class FakeSocket : public IComSocket {
public:
    bool connectSocket(std::string address) override {
        std::unique_lock<std::mutex> lock(mutex);
        ++attempts;
        lastAddress = address;
        inConnect = true;
        released.wait(lock, [this] { return !hold; });
        inConnect = false;
        return succeed;
    }
    int send(char*, int length) override { return length; }
    int recv(char* buffer, int capacity) override {
        std::lock_guard<std::mutex> lock(mutex);
        ++recvCalls;
        const int n = std::min(capacity, static_cast<int>(incoming.size()));
        std::memcpy(buffer, incoming.data(), static_cast<std::size_t>(n));
        incoming.erase(0, static_cast<std::size_t>(n));
        return n;
    }
    int getAvailableBytes() override { return static_cast<int>(incoming.size()); }
    void closeSocket() override { ++closes; }

    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            hold = false;
        }
        released.notify_all();
    }
    void feed(const std::string& bytes) {
        std::lock_guard<std::mutex> lock(mutex);
        incoming += bytes;
    }

    std::mutex mutex;
    std::condition_variable released;
    bool hold = false;
    std::atomic<bool> inConnect{false};
    std::atomic<bool> succeed{true};
    std::atomic<int> attempts{0}, closes{0}, recvCalls{0};
    std::string lastAddress;
    std::string incoming;
};

// Polls (real time, at most 5 s) until the condition holds.
template <class F>
bool eventually(F condition) {
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

TEST(ConcurrentComSocket, AttemptsRunOnTheWorkerAndAreTakenOverByTheNextCall) {
    FakeSocket inner;
    ConcurrentComSocket socket(&inner);
    EXPECT_EQ(socket.getCurrentState(), ConcurrentComSocket::IDLE);
    char buffer[8];
    inner.feed("abc");
    EXPECT_EQ(socket.recv(buffer, 8), 0);  // not connected: the inner socket is not asked
    EXPECT_EQ(inner.recvCalls, 0);

    EXPECT_EQ(socket.tryConnectSocket("00:11:22"), ConcurrentComSocket::CONNECTING);
    ASSERT_TRUE(eventually([&] { return socket.getCurrentState() == ConcurrentComSocket::ESTABLISHED; }));
    EXPECT_EQ(inner.lastAddress, "00:11:22");
    EXPECT_EQ(socket.tryConnectSocket("00:11:22"), ConcurrentComSocket::ESTABLISHED);
    EXPECT_EQ(socket.getCurrentState(), ConcurrentComSocket::CONNECTED);
    EXPECT_EQ(socket.recv(buffer, 8), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");

    // A failed attempt leaves the wrapper idle; the next request starts a new one.
    inner.succeed = false;
    EXPECT_EQ(socket.tryConnectSocket("00:11:22"), ConcurrentComSocket::CONNECTING);
    ASSERT_TRUE(eventually([&] { return socket.getCurrentState() == ConcurrentComSocket::IDLE; }));
    const int attempts = inner.attempts;
    EXPECT_EQ(socket.tryConnectSocket("00:11:22"), ConcurrentComSocket::CONNECTING);
    ASSERT_TRUE(eventually([&] { return inner.attempts == attempts + 1; }));
    EXPECT_FALSE(socket.connectSocket("00:11:22"));
}

TEST(ConcurrentComSocket, ACallerNeverWaitsForTheConnectAndTheEndWaitsForIt) {
    FakeSocket inner;
    inner.hold = true;
    auto socket = std::make_unique<ConcurrentComSocket>(&inner);
    EXPECT_EQ(socket->tryConnectSocket("x"), ConcurrentComSocket::CONNECTING);
    ASSERT_TRUE(eventually([&] { return inner.inConnect.load(); }));
    // The caller's calls run with a time limit of their own: one that waits for the held connect
    // fails the test instead of hanging it (the connect is then let go, so the call returns).
    const auto withinLimit = [&](auto call) {
        auto result = std::async(std::launch::async, call);
        if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the call waited for the connect";
            inner.release();
        }
        return result.get();
    };
    char buffer[4];
    EXPECT_EQ(withinLimit([&] { return socket->recv(buffer, 4); }), 0);
    EXPECT_EQ(withinLimit([&] { return socket->tryConnectSocket("x"); }), ConcurrentComSocket::CONNECTING);
    std::atomic<bool> destroyed{false};
    std::thread ender([&] {
        socket.reset();
        destroyed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(destroyed);
    inner.release();
    ender.join();
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(inner.inConnect);
}

const char* kSentence = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";

struct ExternalSource : ::testing::Test {
    FakeSocket* inner = new FakeSocket();  // owned by the source
    BluetoothDevice device{"Stratus ünit", "AA:BB"};
    std::unique_ptr<ExternalRawDataSource> source =
        std::make_unique<ExternalRawDataSource>(inner, &device, nullptr, 64, 2000, 4000);
    unsigned now = 100000;

    void pass(unsigned advanceMs) {
        now += advanceMs;
        source->receiveAndLockData(nullptr, now);
        source->unLock();
    }
    // Passes a second apart until the worker's attempt has been taken over.
    void link() {
        pass(0);
        ASSERT_TRUE(eventually([&] {
            pass(1001);
            return source->getConnectivity();
        }));
    }
};

TEST_F(ExternalSource, ASilentDeviceIsDroppedTwelveSecondsAfterTheLinkAndRetriedEverySecond) {
    EXPECT_EQ(source->getName(), "Bluetooth device: Stratus ünit | AA:BB");
    EXPECT_FALSE(source->getConnectivity());
    link();
    EXPECT_EQ(inner->lastAddress, "AA:BB");
    const unsigned linkedAt = now;
    pass(11999);
    EXPECT_TRUE(source->getConnectivity());
    pass(2);  // 12001 ms after the link came up, more than 2000 ms without data
    EXPECT_FALSE(source->getConnectivity());
    EXPECT_FALSE(source->getCompatibility());
    EXPECT_EQ(now - linkedAt, 12001u);
    // The next attempt waits for the retry interval.
    const int attempts = inner->attempts;
    pass(1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(inner->attempts, attempts);
    pass(1);
    EXPECT_TRUE(eventually([&] { return inner->attempts == attempts + 1; }));
}

TEST_F(ExternalSource, BytesThatFormNoSentenceKeepTheLinkButGiveNoFix) {
    link();
    for (int i = 0; i < 20; ++i) {
        inner->feed("xyz,123\n");
        pass(1500);
    }
    EXPECT_TRUE(source->getConnectivity());
    EXPECT_TRUE(source->getCompatibility());
    GPS_Data fix;
    EXPECT_FALSE(source->getGPS(fix));
    EXPECT_EQ(source->getRawNMEA(), "xyz,123\n");  // what the last pass received
    pass(10);
    EXPECT_EQ(source->getRawNMEA(), "");  // a pass without bytes
}

TEST_F(ExternalSource, SentencesGiveTheFixWhichOutlastsTheLink) {
    link();
    inner->feed(kSentence);
    pass(10);
    EXPECT_EQ(source->getRawNMEA(), std::string(kSentence).substr(0, 64));
    pass(10);
    GPS_Data fix;
    ASSERT_TRUE(source->getGPS(fix));
    EXPECT_NEAR(fix.latitude, 48.1173, 1e-4);
    EXPECT_NEAR(fix.groundSpeed, 22.4, 1e-9);
    // Data stops: dropped after the time-out, still compatible, the fix stays.
    pass(12100);
    EXPECT_FALSE(source->getConnectivity());
    EXPECT_TRUE(source->getCompatibility());
    EXPECT_TRUE(source->getGPS(fix));
}

TEST(ExternalSourceWithoutDevice, NeverTriesToConnect) {
    auto* inner = new FakeSocket();
    ExternalRawDataSource source(inner, nullptr, nullptr, 64, 2000, 4000);
    for (unsigned now = 0; now < 5000; now += 1001) {
        source.receiveAndLockData(nullptr, now);
        source.unLock();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(inner->attempts, 0);
    EXPECT_FALSE(source.getConnectivity());
    EXPECT_EQ(source.getName(), "Bluetooth device: none");
}

}  // namespace externalsourcethreads_test
