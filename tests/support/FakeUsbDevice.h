#pragma once
// One USB device behind the UsbBackend the USB serial link uses: it records the control
// transfers and the bytes sent, and serves bulk-in bytes to the transfers in flight when events
// are handled, like libusb (a completed transfer is off the list until it is submitted again).
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "sensors/usb/UsbBackend.h"

class FakeUsbDevice : public UsbBackend {
public:
    struct Control {
        uint8_t requestType, request;
        uint16_t value, index;
        std::vector<unsigned char> data;
    };
    struct FakeTransfer : Transfer {
        unsigned char* buffer;
        int length;
        Completion completion;
        void* user;
        bool inFlight = false;
        bool cancelled = false;
    };

    // Device behaviour.
    bool present = true;         // openDevice finds it
    bool wrapWorks = true;       // wrapSysDevice works
    int failControlRequest = -1;  // this request fails with kErrorIo
    int bulkOutPerCall = 1 << 30;  // bytes one bulk-out call takes before timing out
    bool bulkOutStalled = false;   // every bulk-out times out without taking a byte
    int bulkOutError = 0;          // a non-timeout error of every bulk-out
    int failNextCompletion = -1;   // the next completion carries this status

    // What happened.
    std::vector<Control> controls;
    std::vector<unsigned char> sent;
    int inits = 0, exits = 0, opens = 0, closes = 0, wraps = 0, claims = 0, releases = 0, frees = 0, submits = 0;
    int allocated = 0;
    int lastWrappedFd = -1;
    std::string sequence;  // close and exit, in order

    // Bytes for the bulk-in transfers, handed out at the next event handling.
    void serve(const std::vector<unsigned char>& bytes) { incoming.insert(incoming.end(), bytes.begin(), bytes.end()); }
    void serve(const std::string& bytes) { incoming.insert(incoming.end(), bytes.begin(), bytes.end()); }
    int inFlight() const {
        int n = 0;
        for (FakeTransfer* t : live)
            if (t->inFlight) ++n;
        return n;
    }

    int init() override {
        ++inits;
        return 0;
    }
    void exit() override {
        ++exits;
        sequence += "exit;";
    }
    Handle wrapSysDevice(int fd) override {
        ++wraps;
        lastWrappedFd = fd;
        return wrapWorks ? this : nullptr;
    }
    Handle openDevice(uint16_t vendor, uint16_t product) override {
        openedVendor = vendor;
        openedProduct = product;
        if (!present) return nullptr;
        ++opens;
        return this;
    }
    void closeDevice(Handle) override {
        ++closes;
        sequence += "close;";
    }
    int setAutoDetachKernelDriver(Handle, bool) override { return 0; }
    int kernelDriverActive(Handle, int) override { return 0; }
    int detachKernelDriver(Handle, int) override { return 0; }
    int claimInterface(Handle, int) override {
        ++claims;
        return 0;
    }
    int releaseInterface(Handle, int) override {
        ++releases;
        return 0;
    }
    int controlTransfer(Handle, uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, unsigned char* data,
                        uint16_t length, unsigned) override {
        controls.push_back({requestType, request, value, index, std::vector<unsigned char>(data, data + length)});
        if (request == failControlRequest) return kErrorIo;
        return length;
    }
    int bulkTransfer(Handle, unsigned char, unsigned char* data, int length, int* transferred, unsigned) override {
        *transferred = 0;
        if (bulkOutError != 0) return bulkOutError;
        if (bulkOutStalled) return kErrorTimeout;
        const int n = length < bulkOutPerCall ? length : bulkOutPerCall;
        sent.insert(sent.end(), data, data + n);
        *transferred = n;
        return n < length ? kErrorTimeout : 0;
    }
    Transfer* allocBulkIn(Handle, unsigned char endpoint, unsigned char* buffer, int length, Completion completion,
                          void* user) override {
        ++allocated;
        inEndpoint = endpoint;
        auto* t = new FakeTransfer();
        t->buffer = buffer;
        t->length = length;
        t->completion = completion;
        t->user = user;
        live.push_back(t);
        return t;
    }
    int submit(Transfer* transfer) override {
        ++submits;
        static_cast<FakeTransfer*>(transfer)->inFlight = true;
        return 0;
    }
    int cancel(Transfer* transfer) override {
        auto* t = static_cast<FakeTransfer*>(transfer);
        if (!t->inFlight) return kErrorNotFound;
        t->cancelled = true;
        return 0;
    }
    void freeTransfer(Transfer* transfer) override {
        ++frees;
        for (auto it = live.begin(); it != live.end(); ++it) {
            if (*it == transfer) {
                live.erase(it);
                break;
            }
        }
        delete static_cast<FakeTransfer*>(transfer);
    }
    int handleEventsNoWait() override {
        // Each transfer in flight completes at most once per call, as one pass of libusb's events.
        std::vector<FakeTransfer*> ready;
        for (FakeTransfer* t : live)
            if (t->inFlight) ready.push_back(t);
        for (FakeTransfer* t : ready) {
            if (t->cancelled) {
                t->inFlight = false;
                t->completion(t, t->user, CANCELLED, t->buffer, 0);
                continue;
            }
            if (failNextCompletion >= 0) {
                const int status = failNextCompletion;
                failNextCompletion = -1;
                t->inFlight = false;
                t->completion(t, t->user, status, t->buffer, 0);
                continue;
            }
            if (incoming.empty()) continue;
            const int n = static_cast<int>(incoming.size()) < t->length ? static_cast<int>(incoming.size()) : t->length;
            for (int i = 0; i < n; ++i) {
                t->buffer[i] = incoming.front();
                incoming.pop_front();
            }
            t->inFlight = false;
            t->completion(t, t->user, COMPLETED, t->buffer, n);
        }
        return 0;
    }
    const char* errorName(int code) override { return code == kErrorTimeout ? "LIBUSB_ERROR_TIMEOUT" : "LIBUSB_ERROR_IO"; }
    const char* errorText(int code) override { return code == kErrorTimeout ? "Operation timed out" : "Input/Output Error"; }

    ~FakeUsbDevice() override {
        for (FakeTransfer* t : live) delete t;
    }

    uint16_t openedVendor = 0, openedProduct = 0;
    unsigned char inEndpoint = 0;

private:
    std::deque<unsigned char> incoming;
    std::vector<FakeTransfer*> live;
};
