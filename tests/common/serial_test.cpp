// The serial port over pseudo-terminals.
#include "common/Serial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "common/serial.h"
#include "common/timing.h"

namespace {

// One pseudo-terminal: the test plays the device on the master side, Serial opens the slave path.
class Pty {
public:
    Pty() {
        int slave = -1;
        char name[256] = {0};
        if (::openpty(&master_, &slave, name, nullptr, nullptr) == 0) {
            path_ = name;
            // Serial opens the path itself; keep the slave side open so the master never reads EIO.
            slave_ = slave;
        }
    }
    ~Pty() {
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }
    bool ok() const { return master_ >= 0 && !path_.empty(); }
    const std::string& path() const { return path_; }
    void write(const std::string& bytes) const {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What the device received, waiting up to a few hundred ms for the first bytes.
    std::string read(size_t expected) const {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (got.size() < expected && std::chrono::steady_clock::now() < end) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 50) != 1) continue;
            char buffer[256];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// Reads from a non-blocking Serial until `expected` bytes came or a short real-time limit passed.
std::string readSerial(Serial& serial, size_t expected) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (got.size() < expected && std::chrono::steady_clock::now() < end) {
        char buffer[64];
        const int n = serial.recv(buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, static_cast<size_t>(n));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return got;
}

TEST(SerialBaud, EveryTableRateMapsToItsTerminalConstant) {
    const std::pair<int, speed_t> table[] = {
        {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
        {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
        {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
        {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
        {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
        {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
    };
    for (const auto& [rate, constant] : table) {
        speed_t flag = 0;
        EXPECT_EQ(getBaudFlag(rate, &flag), 0) << rate;
        EXPECT_EQ(flag, constant) << rate;
    }
    for (int unsupported : {7200, 14400, 28800, 76800, 0, -9600, 49, 4000001}) {
        speed_t flag = 0;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(getBaudFlag(unsupported, &flag), -1) << unsupported;
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("No matching baud flag found in getBaudFlag."),
                  std::string::npos);
    }
}

TEST(SerialPort, OpensRawAndMovesBytesUnchanged) {
    Pty device;
    if (!device.ok()) GTEST_SKIP() << "no pseudo-terminals";
    Serial serial;
    ASSERT_TRUE(serial.open(115200, device.path(), false, false));
    EXPECT_TRUE(serial.isOpen());
    EXPECT_EQ(serial.getCurrentDevice(), device.path());

    char buffer[16];
    EXPECT_EQ(serial.recv(buffer, sizeof buffer), 0);  // non-blocking, nothing there

    // Raw mode: no CR/LF translation either way, no echo, control characters pass.
    const std::string in = std::string("$GP\r\n\x03\x11\x13", 8) + std::string(1, '\0') + "end";
    device.write(in);
    EXPECT_EQ(readSerial(serial, in.size()), in);
    const std::string out = "hello\n\r\x7f";
    EXPECT_TRUE(serial.send(out.data(), static_cast<int>(out.size())));
    EXPECT_EQ(device.read(out.size()), out);

    EXPECT_TRUE(serial.send("", 0));
    serial.close();
    EXPECT_FALSE(serial.isOpen());
    EXPECT_EQ(serial.recv(buffer, sizeof buffer), -1);
    EXPECT_FALSE(serial.send("x", 1));

    ASSERT_TRUE(serial.openWithFields());
    device.write("again");
    EXPECT_EQ(readSerial(serial, 5), "again");
}

TEST(SerialPort, BlockingReadWaitsForData) {
    Pty device;
    if (!device.ok()) GTEST_SKIP() << "no pseudo-terminals";
    Serial serial;
    ASSERT_TRUE(serial.open(9600, device.path(), true, true));
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        device.write("Z");
    });
    char buffer[4];
    EXPECT_EQ(serial.recv(buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer[0], 'Z');
    writer.join();
}

TEST(SerialPort, OpenFailuresAreReportedAndLeaveThePortClosed) {
    Pty device;
    if (!device.ok()) GTEST_SKIP() << "no pseudo-terminals";
    TempDir dir;
    Serial serial;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(serial.open(14400, device.path(), false, false));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("No matching baud flag found in getBaudFlag."),
              std::string::npos);
    EXPECT_FALSE(serial.isOpen());

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(serial.open(115200, dir / "ttyUSB9", false, false));
    EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("Opening device", 0), 0u);

    // A file is no terminal: it opens but cannot be configured.
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(serial.open(115200, dir.write("plain", "x"), false, false));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Configuring serial line"), std::string::npos);
    char buffer[4];
    EXPECT_EQ(serial.recv(buffer, sizeof buffer), -1);
}

TEST(SerialPort, SilenceSwitchesToTheNextDevice) {
    Pty first, second;
    if (!first.ok() || !second.ok()) GTEST_SKIP() << "no pseudo-terminals";
    ManualClock clock(1000000);
    ScopedClock useClock(clock);

    Serial serial;
    ASSERT_TRUE(serial.open(115200, first.path(), false, false));
    serial.setAutoReconnect(true, 5.0, {second.path()});

    // A device that delivers stays in use, however much time passes between deliveries.
    clock.advanceSecs(4.0);
    first.write("a");
    EXPECT_EQ(readSerial(serial, 1), "a");
    clock.advanceSecs(4.0);
    first.write("b");
    EXPECT_EQ(readSerial(serial, 1), "b");
    EXPECT_EQ(serial.getCurrentDevice(), first.path());

    char buffer[8];
    clock.advanceSecs(4.9);
    EXPECT_EQ(serial.recv(buffer, sizeof buffer), 0);
    EXPECT_EQ(serial.getCurrentDevice(), first.path());
    clock.advanceSecs(0.2);
    EXPECT_EQ(serial.recv(buffer, sizeof buffer), 0);
    EXPECT_EQ(serial.getCurrentDevice(), second.path());
    EXPECT_TRUE(serial.isOpen());
    second.write("from second");
    EXPECT_EQ(readSerial(serial, 11), "from second");

    // Silent again: the list wraps around to the first device.
    clock.advanceSecs(5.0);
    EXPECT_EQ(serial.recv(buffer, sizeof buffer), 0);
    EXPECT_EQ(serial.getCurrentDevice(), first.path());
}

TEST(SerialPort, WithNoDeviceToOpenRetriesOncePerPeriod) {
    Pty late;
    if (!late.ok()) GTEST_SKIP() << "no pseudo-terminals";
    TempDir dir;
    ManualClock clock(1000000);
    ScopedClock useClock(clock);

    Serial serial;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(serial.open(115200, dir / "ttyUSB0", false, false));
    serial.setAutoReconnect(true, 5.0, {dir / "ttyUSB1"});
    char buffer[8];
    EXPECT_EQ(serial.recv(buffer, sizeof buffer), -1);  // not yet time to try
    clock.advanceSecs(5.0);
    EXPECT_EQ(serial.recv(buffer, sizeof buffer), -1);  // tried both, neither opened
    std::string err = ::testing::internal::GetCapturedStderr();
    size_t attempts = 0;
    for (size_t at = err.find("Opening device"); at != std::string::npos; at = err.find("Opening device", at + 1))
        ++attempts;
    EXPECT_EQ(attempts, 3u);  // the open, then one pass over both devices
    EXPECT_EQ(serial.getCurrentDevice(), dir / "ttyUSB0");

    // The second device appears; it is found at the next period, not before.
    ASSERT_EQ(::symlink(late.path().c_str(), (dir / "ttyUSB1").c_str()), 0);
    clock.advanceSecs(4.0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(serial.recv(buffer, sizeof buffer), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    clock.advanceSecs(1.0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(serial.recv(buffer, sizeof buffer), 0);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(serial.getCurrentDevice(), dir / "ttyUSB1");
    late.write("ok");
    EXPECT_EQ(readSerial(serial, 2), "ok");
}

TEST(SerialPort, AutoReconnectWithoutExtraDevicesReopensTheSameOne) {
    Pty device;
    if (!device.ok()) GTEST_SKIP() << "no pseudo-terminals";
    ManualClock clock(1000000);
    ScopedClock useClock(clock);
    Serial serial;
    ASSERT_TRUE(serial.open(57600, device.path(), false, false));
    serial.setAutoReconnect(true, 2.0, {});
    clock.advanceSecs(3.0);
    char buffer[4];
    EXPECT_EQ(serial.recv(buffer, sizeof buffer), 0);
    EXPECT_TRUE(serial.isOpen());
    EXPECT_EQ(serial.getCurrentDevice(), device.path());
    device.write("k");
    EXPECT_EQ(readSerial(serial, 1), "k");

    // Auto-reconnect asked for before any device was given stays off.
    Serial unopened;
    unopened.setAutoReconnect(true, 1.0, {});
    clock.advanceSecs(2.0);
    EXPECT_EQ(unopened.recv(buffer, sizeof buffer), -1);
    EXPECT_FALSE(unopened.isOpen());
}

size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A USB serial adapter unplugged and plugged back: the line is hung up, its node goes away and
// a new device comes at the same path. Whether a read or a write notices first, the port closes
// the lost device and, without auto-reconnect, opens the path again once it is there.
TEST(SerialPort, ALostDeviceIsOpenedAgainByItsPath) {
    for (const bool writeFirst : {false, true}) {
        SCOPED_TRACE(writeFirst ? "noticed by a write" : "noticed by a read");
        ManualClock clock(1000000);
        ScopedClock useClock(clock);
        TempDir dir;
        const std::string node = dir / "ttyUSB0";
        auto device = std::make_unique<Pty>();
        if (!device->ok()) GTEST_SKIP() << "no pseudo-terminals";
        ASSERT_EQ(::symlink(device->path().c_str(), node.c_str()), 0);
        Serial serial;
        ASSERT_TRUE(serial.open(115200, node, false, false));
        device->write("a");
        EXPECT_EQ(readSerial(serial, 1), "a");

        device.reset();
        ASSERT_EQ(::unlink(node.c_str()), 0);
        char buffer[8];
        ::testing::internal::CaptureStderr();
        if (writeFirst) EXPECT_FALSE(serial.send("x", 1));
        EXPECT_EQ(serial.recv(buffer, sizeof buffer), -1);
        EXPECT_FALSE(serial.isOpen());
        EXPECT_FALSE(serial.send("y", 1));
        // While the node is missing nothing is tried; a second passes between attempts.
        for (int i = 0; i < 5; ++i) {
            clock.advanceSecs(Serial::kReopenSeconds);
            EXPECT_EQ(serial.recv(buffer, sizeof buffer), -1);
        }
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(countOf(err, "Serial: lost the device " + node), 1u) << err;
        EXPECT_EQ(countOf(err, "Occurred on write access"), writeFirst ? 1u : 0u) << err;
        EXPECT_EQ(countOf(err, "Opening device"), 0u) << err;

        device = std::make_unique<Pty>();
        ASSERT_TRUE(device->ok());
        ASSERT_EQ(::symlink(device->path().c_str(), node.c_str()), 0);
        clock.advanceSecs(Serial::kReopenSeconds);
        EXPECT_EQ(serial.recv(buffer, sizeof buffer), 0);
        EXPECT_TRUE(serial.isOpen());
        device->write("b");
        EXPECT_EQ(readSerial(serial, 1), "b");
        EXPECT_TRUE(serial.send("c", 1));
        EXPECT_EQ(device->read(1), "c");

        // A port its owner closed stays closed.
        serial.close();
        clock.advanceSecs(10.0);
        EXPECT_EQ(serial.recv(buffer, sizeof buffer), -1);
        EXPECT_FALSE(serial.isOpen());
    }
}

// Hardware flow control is set or cleared as asked, whatever the terminal had before: a unit
// without RTS/CTS lines sends nothing to a port that waits for CTS.
TEST(SerialTerminalFunctions, HardwareFlowControlAsAsked) {
    Pty device;
    if (!device.ok()) GTEST_SKIP() << "no pseudo-terminals";
    speed_t flag = 0;
    ASSERT_EQ(getBaudFlag(9600, &flag), 0);
    for (int flow : {1, 0, 1}) {
        SerialTerminal terminal{};
        ASSERT_EQ(openTerm(device.path().c_str(), flag, &terminal, flow, 0), 0);
        termios settings{};
        ASSERT_EQ(::tcgetattr(terminal.fd, &settings), 0);
        EXPECT_EQ((settings.c_cflag & CRTSCTS) != 0, flow != 0) << "flow control " << flow;
        EXPECT_EQ(closeTerm(&terminal), 0);
    }
}

TEST(SerialTerminalFunctions, WholeWritesAndEmptyInput) {
    Pty device;
    if (!device.ok()) GTEST_SKIP() << "no pseudo-terminals";
    speed_t flag = 0;
    ASSERT_EQ(getBaudFlag(115200, &flag), 0);
    SerialTerminal terminal{};
    ASSERT_EQ(openTerm(device.path().c_str(), flag, &terminal, 0, 0), 0);
    EXPECT_EQ(sendWholeTermData(&terminal, "abc", 0), 0);
    // More than the pseudo-terminal buffers at once, read on the other side meanwhile.
    const std::string big(64 * 1024, 'q');
    std::string got;
    std::thread reader([&] { got = device.read(big.size()); });
    EXPECT_EQ(sendWholeTermData(&terminal, big.data(), static_cast<int>(big.size())), static_cast<int>(big.size()));
    reader.join();
    EXPECT_EQ(got.size(), big.size());
    char buffer[4];
    EXPECT_EQ(recvTermData(&terminal, buffer, 0), 0);
    EXPECT_EQ(closeTerm(&terminal), 0);
}

TEST(SerialPorts, FindsCandidateDevicesInAFolder) {
    TempDir dev;
    for (const char* name : {"ttyUSB0", "ttyACM1", "ttyS3", "tty0", "console", "ttyUSB"}) dev.write(name, "");
    std::vector<std::string> found = findSerialPorts(dev.path());
    std::sort(found.begin(), found.end());
    const std::vector<std::string> expected = {dev / "ttyACM1", dev / "ttyS3", dev / "ttyUSB", dev / "ttyUSB0"};
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(findSerialPorts(dev / "missing").empty());
}

}  // namespace
