/*
 * Declares a USB backend whose methods map onto libusb calls, with the context as its only state.
 * init comes before opening devices or handling events, and exit after the last handle is closed.
 */
#pragma once
// UsbBackend over libusb-1.0, one libusb context per init.
#include "sensors/usb/UsbBackend.h"

struct libusb_context;

class LibUsbBackend : public UsbBackend {
public:
    ~LibUsbBackend() override;
    int init() override;
    void exit() override;
    Handle wrapSysDevice(int fd) override;
    Handle openDevice(uint16_t vendor, uint16_t product) override;
    void closeDevice(Handle handle) override;
    int setAutoDetachKernelDriver(Handle handle, bool on) override;
    // Gives 1 when a kernel driver holds the interface, 0 when none does, and a negative code on
    // error.
    int kernelDriverActive(Handle handle, int interfaceNumber) override;
    int detachKernelDriver(Handle handle, int interfaceNumber) override;
    int claimInterface(Handle handle, int interfaceNumber) override;
    int releaseInterface(Handle handle, int interfaceNumber) override;
    // Returns the number of bytes transferred or a negative code, whereas bulkTransfer returns 0
    // on success and puts its count in transferred.
    int controlTransfer(Handle handle, uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                        unsigned char* data, uint16_t length, unsigned timeoutMs) override;
    int bulkTransfer(Handle handle, unsigned char endpoint, unsigned char* data, int length, int* transferred,
                     unsigned timeoutMs) override;
    Transfer* allocBulkIn(Handle handle, unsigned char endpoint, unsigned char* buffer, int length, Completion completion,
                          void* user) override;
    int submit(Transfer* transfer) override;
    int cancel(Transfer* transfer) override;
    void freeTransfer(Transfer* transfer) override;
    int handleEventsNoWait() override;
    const char* errorName(int code) override;
    const char* errorText(int code) override;

private:
    // Null before init and after exit; both test it, so repeating either after it succeeded does
    // nothing.
    libusb_context* context = nullptr;
};
