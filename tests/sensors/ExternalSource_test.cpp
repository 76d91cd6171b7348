// The serial socket wrapper over a fake inner socket, the external raw source's link and data
// rules on the millisecond stamps it is given, the Bluetooth helpers with a list box of the null
// device, and a fusion engine set to an external device through the registered service.
#include <gtest/gtest.h>
#include <irrlicht.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "FolderContext.h"
#include "TempDir.h"
#include "common/IniFile.h"
#include "common/timing.h"
#include "core/Context.h"
#include "fusion/FusionThread.h"
#include "sensors/BluetoothDevices.h"
#include "sensors/ComSockets.h"
#include "sensors/ExternalRawDataSource.h"

namespace externalsource_test {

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
    char buffer[4];
    EXPECT_EQ(socket->recv(buffer, 4), 0);
    EXPECT_EQ(socket->tryConnectSocket("x"), ConcurrentComSocket::CONNECTING);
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

struct Helpers : ::testing::Test {
    std::unique_ptr<irr::IrrlichtDevice, void (*)(irr::IrrlichtDevice*)> device{
        irr::createDevice(irr::video::EDT_NULL), [](irr::IrrlichtDevice* d) { d->drop(); }};
    irr::gui::IGUIListBox* list =
        device->getGUIEnvironment()->addListBox(irr::core::rect<irr::s32>(0, 0, 200, 200));
    std::vector<BluetoothDevice> devices;
};

TEST_F(Helpers, TheStoredDeviceComesBackIntoTheListAndANonSelectionStoresNothing) {
    IniFile file;
    initFromExtConfig(file, devices, list);  // no "btDevice": nothing
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(list->getItemCount(), 0u);
    storeExtConfig(file, devices, list);  // no selection: nothing
    EXPECT_EQ(file.get("", "btDevice"), "");

    file.set("", "btDevice", "Gerät Süd");
    file.set("", "btAddress", "01:02");
    initFromExtConfig(file, devices, list);
    ASSERT_EQ(devices.size(), 1u);
    ASSERT_EQ(list->getItemCount(), 1u);
    EXPECT_EQ(std::wstring(list->getListItem(0)), L"Gerät Süd | 01:02");
    EXPECT_EQ(list->getSelected(), 0);

    IniFile out;
    storeExtConfig(out, devices, list);
    EXPECT_EQ(out.get("", "btDevice"), "Gerät Süd");
    EXPECT_EQ(out.get("", "btAddress"), "01:02");
}

TEST_F(Helpers, WithoutBluetoothTheSearchFindsNothingAndNoDeviceConnects) {
    devices.emplace_back("old", "00");
    list->addItem(L"old | 00");
    runBluetoothDiscovery(nullptr, devices, list);
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(list->getItemCount(), 0u);

    BluetoothDevice chosen("before", "b");
    EXPECT_FALSE(runBTConnectionCheck(nullptr, chosen, devices, list));  // nothing selected
    devices.emplace_back("unit", "AA");
    list->addItem(L"unit | AA");
    list->setSelected(0);
    EXPECT_FALSE(runBTConnectionCheck(nullptr, chosen, devices, list));
    EXPECT_EQ(chosen.name, "before");
}

// A registered service whose external source the test scripts.
class ScriptedExternal : public IRawSource {
public:
    void receiveAndLockData(ThreadInfo*, unsigned int) override {}
    void unLock() override {}
    bool getCompatibility() override { return true; }
    bool getAcc(irr::core::vector3d<double>&) override { return false; }
    bool getGyro(irr::core::vector3d<double>&) override { return false; }
    bool getMag(irr::core::vector3d<double>&) override { return false; }
    bool getUnCalibratedMag(irr::core::vector3d<double>&) override { return false; }
    bool getGPS(GPS_Data& g) override {
        g = GPS_Data();
        g.latitude = 47.0;
        g.timeStamp = ++stamp;
        return true;
    }
    bool getIntegratedMatrix(Matrix3x3&) override { return false; }
    bool getDeltaMatrix(Matrix3x3&, double&, double&) override { return false; }
    std::string getRawNMEA() override { return "$external"; }
    void setInterpolatedMatrix(ThreadInfo*, const Matrix3x3&) override {}
    void setCalibrationBias(ThreadInfo*, double, double, double, double) override {}
    void setMagCalibration(ThreadInfo*, double, double, double) override {}
    void setCalibrationMatrix(ThreadInfo*, const Matrix3x3&) override {}
    bool receiveUnCorrectedAcc(ThreadInfo*, irr::core::vector3d<double>&) override { return false; }
    bool getConnectivity() override { return *connected; }
    std::string getName() override { return "Bluetooth device: test"; }
    bool* connected = nullptr;
    uint32_t stamp = 0;
};

class FakeDevices : public IExternalDevices {
public:
    IRawSource* createExternalSource(bool known, const std::string& name, const std::string&, ThreadInfo*, int, int,
                                     int) override {
        wasKnown = known;
        givenName = name;
        auto* source = new ScriptedExternal();
        source->connected = &connected;
        return source;
    }
    std::unique_ptr<IExternalDeviceChoice> createChoice(Context*, irr::gui::IGUIListBox*) override { return nullptr; }
    bool connected = false;
    bool wasKnown = false;
    std::string givenName;
};

TEST(EngineWithExternalDevice, LostUntilItConnectsThenItsFixWins) {
    ManualClock clock(50000000);
    ScopedClock scoped(clock);
    TempDir dir;
    std::unique_ptr<irr::IrrlichtDevice, void (*)(irr::IrrlichtDevice*)> device{
        irr::createDevice(irr::video::EDT_NULL), [](irr::IrrlichtDevice* d) { d->drop(); }};
    ASSERT_EQ(::mkdir((dir.path() + "/data").c_str(), 0700), 0);
    FolderContext context(device.get(), dir.path());
    auto* devices = new FakeDevices();
    context.externalDevices.reset(devices);
    {
        IniFile config;
        config.set("", "btDevice", "test");
        config.set("", "btAddress", "AA");
        ASSERT_TRUE(config.save(context.getPath("data/extSensorConfig.ini")));
    }
    FusionSettings settings;
    settings.useGPSFilter = false;
    InternalSensorFusion engine(&context, nullptr, nullptr, dir.path() + "/calibration.ini", settings, false, true,
                                nullptr);
    FusionThread thread(&engine);
    thread.start();
    ASSERT_EQ(thread.getSources().size(), 2u);
    EXPECT_TRUE(devices->wasKnown);
    EXPECT_EQ(devices->givenName, "test");
    EXPECT_EQ(engine.getSensorDetails(), "-");
    std::string text;
    int duration = 0;
    bool warning = false;
    for (int i = 0; i < 3; ++i) {
        clock.advanceMilliSecs(10);
        ASSERT_TRUE(thread.cycle());
        ASSERT_TRUE(engine.takeMessage(text, duration, warning));
        EXPECT_EQ(text.rfind("Connection lost: Bluetooth device: test\n", 0), 0u) << text;
        EXPECT_TRUE(warning);
        EXPECT_NE(thread.getFix().latitude, 47.0);
    }
    EXPECT_NE(engine.getSensorDetails().find("external Bluetooth Sensor: test\nCONNECTION FAILURE\n"),
              std::string::npos);
    devices->connected = true;
    clock.advanceMilliSecs(10);
    ASSERT_TRUE(thread.cycle());
    ASSERT_TRUE(engine.takeMessage(text, duration, warning));
    EXPECT_EQ(text.rfind("Connection established: Bluetooth device: test", 0), 0u) << text;
    EXPECT_NEAR(thread.getFix().latitude, 47.0, 1e-9);
    clock.advanceMilliSecs(10);
    ASSERT_TRUE(thread.cycle());
    engine.takeMessage(text, duration, warning);
    EXPECT_EQ(text.find("Connection"), std::string::npos);
    thread.finish();
}

}  // namespace externalsource_test
