#pragma once
// A byte stream over a USB-to-serial chip the program drives itself, without a kernel serial
// driver: CH34x converters and the STM32 virtual COM port of the Mirvak unit. Ten 1 KiB bulk-in
// transfers stay in flight and fill one receive buffer; bytes leave by synchronous bulk-out
// transfers. libusb events are handled only inside recv and send, on the caller's thread, so
// recv and send must not run at the same time (the owner serialises them).
//
// Open modes: 0 on a file descriptor the platform opened, 1 on a descriptor from an open function,
// 2 the first device with a vendor and product id. With auto-reconnect a link that is down or
// has delivered nothing for the interval is torn down and started again.
#include <functional>
#include <memory>

#include "common/SimpleSockets.h"
#include "sensors/usb/UsbBackend.h"

class USBSerialPrivate;

class USBSerial : public ICommunicationEndpoint {
public:
    enum USBSerialType { CH34X = 0, STM32_VCP = 1 };

    // Mode 0. A null backend is libusb.
    USBSerial(USBSerialType type, int baudRate, int fileDescriptor, bool releaseInterfaces,
              std::shared_ptr<UsbBackend> backend = nullptr);
    // Mode 1: openDevice(vendor, product, 0) gives a descriptor (-32000: none); closeDevice gets it back.
    USBSerial(USBSerialType type, int baudRate, const std::function<int(int, int, int)>& openDevice,
              const std::function<void(int)>& closeDevice, int vendorId, int productId, bool releaseInterfaces,
              std::shared_ptr<UsbBackend> backend = nullptr);
    // Mode 2; a negative id is the type's default.
    USBSerial(USBSerialType type, int baudRate, int vendorId, int productId, std::shared_ptr<UsbBackend> backend = nullptr);
    ~USBSerial() override;
    USBSerial(const USBSerial&) = delete;
    USBSerial& operator=(const USBSerial&) = delete;

    static int getDefaultVendorID(USBSerialType type);
    static int getDefaultProductID(USBSerialType type);

    void setAutoReconnect(bool on, double intervalSeconds);
    int getFileDescriptor() const;
    // Link state: 0 or more while usable.
    int getLinkState() const;

    // Up to length buffered bytes; 0 when none, -1 when the link is down. Never waits.
    int recv(void* buffer, int length) override;
    // True when every byte went out; false when the link is down, a transfer failed or the device
    // stopped taking bytes.
    bool send(const void* data, int length) override;

    static constexpr int kNoDescriptor = -32000;
    static constexpr unsigned kReceiveBufferSize = 10485760;
    // A send gives up after this many bulk timeouts in a row that moved nothing.
    static constexpr int kSendStallLimit = 5;

private:
    std::unique_ptr<USBSerialPrivate> d;
};
