// The USB serial link on a fake device: the chips' set-up requests, the receive buffer, reconnects
// on the test clock, failed transfers and a device that stops taking bytes.
#include "sensors/usb/USBSerial.h"

#include <gtest/gtest.h>

#include "FakeUsbDevice.h"
#include "common/timing.h"

namespace usbserial_test {

using Control = FakeUsbDevice::Control;

// Flattens the recorded set-up requests so that content and order compare in one step. The data
// stage is left out; the line coding test looks at it separately.
std::vector<std::vector<int>> requests(const FakeUsbDevice& usb) {
    std::vector<std::vector<int>> r;
    for (const Control& c : usb.controls) r.push_back({c.requestType, c.request, c.value, c.index});
    return r;
}

class UsbSerial : public ::testing::Test {
protected:
    ManualClock clock{1000000000ull};
    ScopedClock scoped{clock};
    // Shared with the link, so a test can script the device and read its records while the link is
    // using it.
    std::shared_ptr<FakeUsbDevice> usb = std::make_shared<FakeUsbDevice>();
};

TEST_F(UsbSerial, Ch34xSetUpAt9600) {
    USBSerial link(USBSerial::CH34X, 9600, -1, -1, usb);
    const std::vector<std::vector<int>> expected = {{0x40, 0xA1, 0x0000, 0x0000}, {0x40, 0x9A, 0x2518, 0x0050},
                                                    {0x40, 0xA1, 0x501F, 0xD90A}, {0x40, 0x9A, 0x1312, 0xB202},
                                                    {0x40, 0x9A, 0x0F2C, 0x0013}, {0x40, 0xA4, 0xFFFF, 0x0000}};
    EXPECT_EQ(requests(*usb), expected);
    EXPECT_EQ(usb->openedVendor, 0x1A86);
    EXPECT_EQ(usb->openedProduct, 0x7523);
    EXPECT_EQ(usb->inEndpoint, 0x82);
    // Construction alone has done the set-up and queued ten receive transfers; no recv call was
    // needed.
    EXPECT_EQ(usb->inFlight(), 10);
    EXPECT_GE(link.getLinkState(), 0);
}

TEST_F(UsbSerial, Ch34xAt921600SkipsTheRateButStillShakesHands) {
    USBSerial link(USBSerial::CH34X, 921600, -1, -1, usb);
    // The list for 9600 without its fourth and fifth requests. The others keep their order and
    // values.
    const std::vector<std::vector<int>> expected = {{0x40, 0xA1, 0x0000, 0x0000},
                                                    {0x40, 0x9A, 0x2518, 0x0050},
                                                    {0x40, 0xA1, 0x501F, 0xD90A},
                                                    {0x40, 0xA4, 0xFFFF, 0x0000}};
    EXPECT_EQ(requests(*usb), expected);
    EXPECT_EQ(usb->inFlight(), 10) << "the transfers start anyway";
}

TEST_F(UsbSerial, Stm32LineCodingIsAlways9600Eight_N_One) {
    USBSerial link(USBSerial::STM32_VCP, 921600, -1, -1, usb);
    ASSERT_EQ(usb->controls.size(), 2u);
    EXPECT_EQ(requests(*usb)[0], (std::vector<int>{0x21, 0x22, 0x0003, 0}));
    EXPECT_EQ(requests(*usb)[1], (std::vector<int>{0x21, 0x20, 0, 0}));
    // The rate is the first four bytes, low byte first: 0x80, 0x25 is 0x2580, or 9600, although
    // 921600 was asked for. The last three bytes are the stop bits, parity and 8 data bits.
    EXPECT_EQ(usb->controls[1].data, (std::vector<unsigned char>{0x80, 0x25, 0x00, 0x00, 0x00, 0x00, 0x08}));
    EXPECT_EQ(usb->openedVendor, 0x0483);
    EXPECT_EQ(usb->openedProduct, 0x5740);
    EXPECT_EQ(usb->claims, 2);
}

TEST_F(UsbSerial, RecvKeepsTheOrderAcrossCalls) {
    USBSerial link(USBSerial::STM32_VCP, 9600, -1, -1, usb);
    std::string sent;
    for (int i = 0; i < 3000; ++i) sent += static_cast<char>('a' + i % 26);
    usb->serve(sent);
    std::string got;
    char buffer[700];
    // At 700 bytes a call the 3000 bytes need at least five calls. A call may return 0 on the way,
    // so the guard ends the loop if the link stops delivering. 700 is no multiple of the 26-letter
    // pattern, so swapped or lost pieces show.
    for (int guard = 0; got.size() < sent.size() && guard < 100; ++guard) {
        const int n = link.recv(buffer, sizeof buffer);
        ASSERT_GE(n, 0);
        got.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, sent);
    EXPECT_EQ(link.recv(buffer, sizeof buffer), 0);
}

TEST_F(UsbSerial, FullBufferDropsTheRestAndKeepsReceiving) {
    USBSerial link(USBSerial::CH34X, 115200, -1, -1, usb);
    std::vector<unsigned char> bytes(USBSerial::kReceiveBufferSize + 5000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    usb->serve(bytes);
    char none[1];
    for (int i = 0; i < 1100; ++i) link.recv(none, 0);  // events only: the buffer fills
    // A full buffer loses bytes but not transfers: all ten are queued again, and that is why the
    // link can receive once it has been drained.
    EXPECT_EQ(usb->inFlight(), 10);
    std::vector<char> all(USBSerial::kReceiveBufferSize + 10000);
    const int n = link.recv(all.data(), static_cast<int>(all.size()));
    // What is kept is the oldest data, exactly one buffer of it; the 5000 bytes beyond are gone.
    ASSERT_EQ(n, static_cast<int>(USBSerial::kReceiveBufferSize));
    EXPECT_EQ(static_cast<unsigned char>(all[12345]), bytes[12345]);
    usb->serve("after");
    EXPECT_EQ(link.recv(all.data(), 100), 5);
}

TEST_F(UsbSerial, SilentLinkReconnectsOncePerInterval) {
    USBSerial link(USBSerial::STM32_VCP, 9600, -1, -1, usb);
    link.setAutoReconnect(true, 1.0);
    char buffer[16];
    clock.advanceMilliSecs(999);
    EXPECT_EQ(link.recv(buffer, sizeof buffer), 0);
    EXPECT_EQ(usb->inits, 1);
    // This completes 1000 ms of silence, so the next recv reconnects. It still returns 0, not an
    // error, because the link itself had not failed.
    clock.advanceMilliSecs(1);
    EXPECT_EQ(link.recv(buffer, sizeof buffer), 0);
    EXPECT_EQ(usb->inits, 2);
    EXPECT_EQ(usb->sequence, "close;exit;") << "the device is closed before its context ends";
    EXPECT_EQ(usb->inFlight(), 10);
    clock.advanceMilliSecs(500);
    usb->serve("x");
    EXPECT_EQ(link.recv(buffer, sizeof buffer), 1);
    // The byte restarted the interval: 1.499 s have passed since the reconnect but 0.999 s since
    // the byte, so a third init would be wrong.
    clock.advanceMilliSecs(999);
    EXPECT_EQ(link.recv(buffer, sizeof buffer), 0);
    EXPECT_EQ(usb->inits, 2) << "bytes 0.999 s ago";
}

TEST_F(UsbSerial, FailedTransferTakesTheLinkDown) {
    {
        USBSerial link(USBSerial::STM32_VCP, 9600, -1, -1, usb);
        usb->failNextCompletion = FakeUsbDevice::TRANSFER_ERROR;
        char buffer[16];
        // The recv that meets the failed transfer still returns 0. The link is down from the next
        // call on, for send as well.
        EXPECT_EQ(link.recv(buffer, sizeof buffer), 0);
        EXPECT_EQ(link.recv(buffer, sizeof buffer), -1);
        EXPECT_FALSE(link.send("x", 1));
    }
    auto again = std::make_shared<FakeUsbDevice>();
    USBSerial link(USBSerial::STM32_VCP, 9600, -1, -1, again);
    link.setAutoReconnect(true, 1.0);
    again->failNextCompletion = FakeUsbDevice::TRANSFER_ERROR;
    char buffer[16];
    link.recv(buffer, sizeof buffer);
    // Failure does not bring the reconnect forward: inits stays at 1 until the interval is over.
    EXPECT_EQ(link.recv(buffer, sizeof buffer), -1);
    EXPECT_EQ(again->inits, 1);
    clock.advanceSecs(1.0);
    // This call reconnects, as inits shows, yet still reports -1; the one after it is the first to
    // see the new link.
    EXPECT_EQ(link.recv(buffer, sizeof buffer), -1);
    EXPECT_EQ(again->inits, 2);
    EXPECT_EQ(link.recv(buffer, sizeof buffer), 0) << "up again";
}

TEST_F(UsbSerial, SendRetriesTimeoutsThatMoveBytesAndGivesUpOnAStall) {
    USBSerial link(USBSerial::CH34X, 9600, -1, -1, usb);
    // The device takes 10 bytes a transfer, so the 25 bytes go out as 10, 10 and 5, and send has
    // to continue where the last transfer stopped.
    usb->bulkOutPerCall = 10;
    EXPECT_TRUE(link.send("0123456789abcdefghijklmno", 25));
    EXPECT_EQ(std::string(usb->sent.begin(), usb->sent.end()), "0123456789abcdefghijklmno");
    EXPECT_TRUE(link.send("", 0));
    usb->bulkOutStalled = true;
    EXPECT_FALSE(link.send("stuck", 5));
    // Cleared so that the next failure comes from the transfer error and not from the stall.
    usb->bulkOutStalled = false;
    usb->bulkOutError = FakeUsbDevice::kErrorIo;
    EXPECT_FALSE(link.send("x", 1));
}

TEST_F(UsbSerial, DescriptorModes) {
    int closed = 0;
    {
        // The link gets its descriptor from the first callback and hands it back through the
        // second when it is destroyed, which the inner scope forces before closed is read.
        USBSerial link(
            USBSerial::STM32_VCP, 9600, [](int vendor, int product, int) { return vendor == 0x0483 && product == 0x5740 ? 42 : -32000; },
            [&](int fd) { closed = fd; }, -1, -1, true, usb);
        EXPECT_EQ(usb->lastWrappedFd, 42);
        EXPECT_EQ(link.getFileDescriptor(), 42);
    }
    EXPECT_EQ(closed, 42);
    auto none = std::make_shared<FakeUsbDevice>();
    // A negative descriptor leaves the link down, and the constructor still returns normally.
    USBSerial missing(
        USBSerial::STM32_VCP, 9600, [](int, int, int) { return -32000; }, [](int) {}, -1, -1, true, none);
    char buffer[4];
    EXPECT_EQ(missing.recv(buffer, 4), -1);
    auto wrapped = std::make_shared<FakeUsbDevice>();
    USBSerial onDescriptor(USBSerial::CH34X, 9600, 7, false, wrapped);
    EXPECT_EQ(wrapped->lastWrappedFd, 7);
    EXPECT_EQ(wrapped->opens, 0);
}

TEST_F(UsbSerial, MissingDeviceLeavesTheLinkDown) {
    usb->present = false;
    // Construction does not fail without a device; the caller learns of it from recv and send.
    USBSerial link(USBSerial::STM32_VCP, 9600, -1, -1, usb);
    char buffer[4];
    EXPECT_EQ(link.recv(buffer, 4), -1);
    EXPECT_FALSE(link.send("x", 1));
}

}  // namespace usbserial_test
