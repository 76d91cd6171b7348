#pragma once
// What the USB serial link asks of a USB library: a context, opening a device (by vendor and
// product id or on a file descriptor the platform opened), kernel-driver detach, interface claim
// and release, control transfers, synchronous bulk-out and asynchronous bulk-in transfers, and
// event handling without waiting. LibUsbBackend is libusb-1.0; tests use a fake device.
// Results follow libusb: 0 or a count on success, a negative error code on failure.
#include <cstdint>

class UsbBackend {
public:
    // libusb's error codes and transfer states that the link tells apart.
    static constexpr int kErrorIo = -1;
    static constexpr int kErrorNoDevice = -4;
    static constexpr int kErrorNotFound = -5;
    static constexpr int kErrorTimeout = -7;
    static constexpr int kErrorOther = -99;
    enum TransferStatus { COMPLETED = 0, TRANSFER_ERROR = 1, TIMED_OUT = 2, CANCELLED = 3, STALL = 4, NO_DEVICE = 5,
                          OVERFLOW = 6 };

    using Handle = void*;
    // One asynchronous bulk-in transfer; each backend derives its own.
    struct Transfer {
        virtual ~Transfer() = default;
    };
    // Called from inside handleEventsNoWait, with the bytes that arrived.
    using Completion = void (*)(Transfer* transfer, void* user, int status, const unsigned char* data, int length);

    virtual ~UsbBackend() = default;
    // A context of its own; 0 on success.
    virtual int init() = 0;
    virtual void exit() = 0;
    virtual Handle wrapSysDevice(int fd) = 0;  // null when it fails
    virtual Handle openDevice(uint16_t vendor, uint16_t product) = 0;
    virtual void closeDevice(Handle handle) = 0;
    virtual int setAutoDetachKernelDriver(Handle handle, bool on) = 0;
    virtual int kernelDriverActive(Handle handle, int interfaceNumber) = 0;
    virtual int detachKernelDriver(Handle handle, int interfaceNumber) = 0;
    virtual int claimInterface(Handle handle, int interfaceNumber) = 0;
    virtual int releaseInterface(Handle handle, int interfaceNumber) = 0;
    virtual int controlTransfer(Handle handle, uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                unsigned char* data, uint16_t length, unsigned timeoutMs) = 0;
    virtual int bulkTransfer(Handle handle, unsigned char endpoint, unsigned char* data, int length, int* transferred,
                             unsigned timeoutMs) = 0;
    virtual Transfer* allocBulkIn(Handle handle, unsigned char endpoint, unsigned char* buffer, int length,
                                  Completion completion, void* user) = 0;
    virtual int submit(Transfer* transfer) = 0;
    virtual int cancel(Transfer* transfer) = 0;
    virtual void freeTransfer(Transfer* transfer) = 0;
    virtual int handleEventsNoWait() = 0;
    virtual const char* errorName(int code) = 0;
    virtual const char* errorText(int code) = 0;
};
