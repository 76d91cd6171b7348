/*
 * Moves bytes between the caller and a USB serial device through a UsbBackend. Each constructor
 * fills in the settings and calls start, which opens the device, sets up the chip and submits the
 * bulk-in transfers. Their completions run inside processEvents, append to one receive buffer and
 * submit the transfer again; recv then copies bytes out of that buffer. send pushes bytes out
 * directly and handles events once at its end. linkState is the shared verdict: negative means
 * down, and recv may then run teardown followed by start. teardown has to finish before start,
 * because start overwrites the handle and the transfer slots.
 */
#include "sensors/usb/USBSerial.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/timing.h"
#include "core/Logger.h"
#include "sensors/usb/LibUsbBackend.h"

namespace {

constexpr int kTransfers = 10;
constexpr int kTransferLength = 1024;
// Half of the 10485760-byte receive buffer. Below this mark recv leaves unread bytes where they
// are, which saves moving memory on every partial read.
constexpr unsigned kCompactAt = 5242880;
constexpr unsigned kBulkTimeoutMs = 200;

// These five tables are indexed by USBSerialType, so CH34X reads element 0 and STM32_VCP element
// 1. A new type needs an entry in each of them.
const int vids[] = {0x1A86, 0x0483};
const int pids[] = {0x7523, 0x5740};
const int interface_count[] = {1, 2};
const unsigned char ep_data_out[] = {0x02, 0x01};
const unsigned char ep_data_in[] = {0x82, 0x82};

void usbLog(const std::string& text) { logLine(text); }

// One supported rate with the two index values that initCh34x sends in its 0x9A requests, first
// with value 0x1312 and then with 0x0F2C.
struct BaudValues {
    int rate;
    uint16_t first;
    uint16_t second;
};
const BaudValues kBaudTable[] = {{2400, 0xD901, 0x38},   {4800, 0x6402, 0x1F},  {9600, 0xB202, 0x13},
                                 {19200, 0xD902, 0x0D},  {38400, 0x6403, 0x0A}, {115200, 0xCC03, 0x08}};

}  // namespace

class USBSerialPrivate {
public:
    std::shared_ptr<UsbBackend> usb;
    bool contextOpen = false;
    UsbBackend::Handle handle = nullptr;
    // A slot is non-null exactly while its transfer may still complete. The completion clears it
    // on freeing, and teardown waits for all slots to become null.
    UsbBackend::Transfer* transfers[kTransfers] = {};
    // The transfers write straight into this memory, one row for each slot, so the object has to
    // stay at its address while they are in flight.
    unsigned char buffers[kTransfers][kTransferLength] = {};
    std::mutex mutex;
    std::vector<char> receive;
    // Unread bytes lie in receive from readIndex up to writeIndex, so readIndex never passes
    // writeIndex. Both are changed under the mutex once the transfers run.
    uint32_t readIndex = 0, writeIndex = 0;
    int linkState = 0;
    int fd = USBSerial::kNoDescriptor;
    USBSerial::USBSerialType type = USBSerial::CH34X;
    bool autoReconnect = false;
    double reconnectInterval = 0.0;
    // Time of the last delivered bytes, of the last reconnect attempt or of the setAutoReconnect
    // call, whichever came latest. The reconnect interval counts from here.
    double lastReceive = 0.0;
    bool releaseInterfaces = true;
    int openMode = 2;
    int vendorId = 0, productId = 0;
    int baudRate = 9600;
    std::function<int(int, int, int)> openFunction;
    std::function<void(int)> closeFunction;
    // While set, a completed transfer is freed instead of submitted again; otherwise teardown
    // would never see the slots empty.
    bool tearingDown = false;

    explicit USBSerialPrivate(std::shared_ptr<UsbBackend> backend)
        : usb(backend != nullptr ? std::move(backend) : std::make_shared<LibUsbBackend>()), receive(USBSerial::kReceiveBufferSize) {}

    // The first three requests end the setup as soon as one fails. A failure in the rate step is
    // only remembered, so the handshake request still goes out, and the rate step's result is what
    // the caller gets.
    int initCh34x() {
        auto ctrl = [&](uint8_t request, uint16_t value, uint16_t index) {
            return usb->controlTransfer(handle, 0x40, request, value, index, nullptr, 0, 1000);
        };
        int r = ctrl(0xA1, 0x0000, 0x0000);
        if (r < 0) {
            usbLog(std::string("failed control transfer 0xa1: ") + usb->errorText(r));
            return r;
        }
        r = ctrl(0x9A, 0x2518, 0x0050);
        if (r < 0) {
            usbLog(std::string("failed control transfer 0x9a, 0x2518: ") + usb->errorText(r));
            return r;
        }
        r = ctrl(0xA1, 0x501F, 0xD90A);
        if (r < 0) {
            usbLog(std::string("failed control transfer 0xa1, 0x501f ") + usb->errorText(r));
            return r;
        }
        const BaudValues* baud = nullptr;
        // Only an exact match counts: 9600 finds 0xB202 and 0x13, while 9601 leaves baud null and
        // gives -1.
        for (const BaudValues& b : kBaudTable)
            if (b.rate == baudRate) baud = &b;
        int result;
        if (baud == nullptr) {
            usbLog("unsupported baudrate");
            result = -1;
        } else {
            result = ctrl(0x9A, 0x1312, baud->first);
            if (result < 0) {
                usbLog("failed control transfer 0x9a,0x1312");
            } else {
                result = ctrl(0x9A, 0x0F2C, baud->second);
                if (result < 0) usbLog("failed control transfer 0x9a,0x0f2c");
            }
        }
        if (ctrl(0xA4, 0xFFFF, 0x0000) < 0) usbLog("Faild to set handshake byte");
        return result;
    }

    // Returns a negative code on failure. Success of the second request is a byte count, up to 7
    // here, so callers must test for negative and not for zero. A timeout of 0 means libusb waits
    // without limit.
    int initStm32() {
        int r = usb->controlTransfer(handle, 0x21, 0x22, 0x0003, 0, nullptr, 0, 0);
        if (r < 0) {
            usbLog(std::string("Error during control transfer: ") + usb->errorName(r));
            return r;
        }
        unsigned char coding[7] = {0x80, 0x25, 0x00, 0x00, 0x00, 0x00, 0x08};  // 9600 8N1
        r = usb->controlTransfer(handle, 0x21, 0x20, 0, 0, coding, sizeof coding, 0);
        if (r < 0) usbLog(std::string("Error during control transfer: ") + usb->errorName(r));
        return r;
    }

    // Static because Completion is a plain function pointer; the object arrives through user. The
    // transfer leaves here either in flight again or freed with its slot cleared, never in
    // between.
    static void handleIncoming(UsbBackend::Transfer* transfer, void* user, int status, const unsigned char* data,
                               int length) {
        auto* p = static_cast<USBSerialPrivate*>(user);
        int slot = -1;
        for (int i = 0; i < kTransfers; ++i)
            if (p->transfers[i] == transfer) slot = i;
        if (status == UsbBackend::COMPLETED && !p->tearingDown) {
            if (length > 0) {
                std::lock_guard<std::mutex> lock(p->mutex);
                const uint32_t space = USBSerial::kReceiveBufferSize - p->writeIndex;
                // Takes no more than the room left. With writeIndex at 10485000 there are 760
                // bytes of space, so a full 1024-byte transfer stores 760 and the last 264 are not
                // kept.
                const uint32_t n = static_cast<uint32_t>(length) < space ? static_cast<uint32_t>(length) : space;
                std::memcpy(p->receive.data() + p->writeIndex, data, n);
                p->writeIndex += n;
            }
            // Submitting comes after the copy, since the next transfer reuses the same buffer.
            p->linkState = p->usb->submit(transfer);
            if (p->linkState >= 0) return;
            // Not in flight any more: nothing will bring it back, so it is freed now.
            usbLog(std::string("ERROR: resubmitting a bulk-in transfer: ") + p->usb->errorName(p->linkState));
            p->usb->freeTransfer(transfer);
            if (slot >= 0) p->transfers[slot] = nullptr;
            return;
        }
        // A cancelled transfer is expected during teardown, so only at other times is the status
        // logged and the link marked down.
        if (!p->tearingDown) {
            usbLog("ERROR: handleIncoming transfer status: " + std::to_string(status));
            p->linkState = -1;
        }
        p->usb->freeTransfer(transfer);
        if (slot >= 0) p->transfers[slot] = nullptr;
    }

    // Expects that nothing is open: it clears slots, indexes and handle without releasing them. An
    // early return leaves linkState negative and whatever was opened in place for teardown to
    // close.
    void start() {
        for (auto& t : transfers) t = nullptr;
        readIndex = writeIndex = 0;
        linkState = 0;
        handle = nullptr;
        contextOpen = false;
        // The descriptor is fetched before the context opens, so a refusal leaves nothing of
        // libusb to undo.
        if (openMode == 1) {
            fd = openFunction ? openFunction(vendorId, productId, 0) : USBSerial::kNoDescriptor;
            if (fd == USBSerial::kNoDescriptor) {
                linkState = -1;
                return;
            }
        }
        if (usb->init() != 0) {
            usbLog("Could not start libusb");
            linkState = -1;
            return;
        }
        contextOpen = true;
        if (openMode == 0 || openMode == 1) {
            handle = usb->wrapSysDevice(fd);
            if (handle == nullptr) {
                linkState = -1;
                return;
            }
        } else {
            usbLog("vid: " + std::to_string(vendorId) + " pid: " + std::to_string(productId));
            handle = usb->openDevice(static_cast<uint16_t>(vendorId), static_cast<uint16_t>(productId));
            if (handle == nullptr) {
                usbLog("Could not find/open device");
                linkState = -1;
                return;
            }
            const int count = interface_count[type];
            // Where the library cannot detach kernel drivers by itself it returns a negative code,
            // and each active driver is then detached by hand. The loop stops at the first
            // failure.
            if (usb->setAutoDetachKernelDriver(handle, true) < 0) {
                for (int i = 0; i < count && linkState >= 0; ++i) {
                    if (usb->kernelDriverActive(handle, i) == 1) {
                        const int r = usb->detachKernelDriver(handle, i);
                        if (r < 0) {
                            linkState = r;
                            usbLog(std::string("Error detaching kernel driver: ") + usb->errorName(r));
                        }
                    }
                }
            }
            usbLog("interface_count: " + std::to_string(count));
            if (linkState < 0) return;
            for (int i = 0; i < count; ++i) {
                linkState = usb->claimInterface(handle, i);
                if (linkState < 0) {
                    usbLog(std::string("Error claiming interface: ") + usb->errorName(linkState));
                    return;
                }
            }
        }
        linkState = type == USBSerial::CH34X ? initCh34x() : initStm32();
        for (int i = 0; i < kTransfers; ++i) {
            transfers[i] = usb->allocBulkIn(handle, ep_data_in[type], buffers[i], kTransferLength, handleIncoming, this);
            if (transfers[i] == nullptr) {
                linkState = -1;
                usbLog("ERROR: libusb_submit_transfer error for " + std::to_string(i));
                continue;
            }
            linkState = usb->submit(transfers[i]);
            // A transfer that was never submitted gets no completion, so it is freed here. A slot
            // left filled would make teardown wait for it in vain.
            if (linkState < 0) {
                usbLog("ERROR: libusb_submit_transfer error for " + std::to_string(i));
                usb->freeTransfer(transfers[i]);
                transfers[i] = nullptr;
            }
        }
    }

    // Undoes start in reverse: transfers, interfaces, device handle, descriptor, context. It copes
    // with a start that stopped halfway, because each step checks what is really open.
    void teardown() {
        // A transfer in flight is freed only once its cancellation has come back.
        tearingDown = true;
        for (auto* t : transfers)
            if (t != nullptr) usb->cancel(t);
        // Cancelling only asks; the completions arrive through event handling and clear the slots.
        // The first round does not sleep, the other 999 sleep 1 ms each, so the wait is bounded at
        // about a second.
        for (int round = 0; round < 1000; ++round) {
            bool pending = false;
            for (auto* t : transfers) pending = pending || t != nullptr;
            if (!pending) break;
            usb->handleEventsNoWait();
            if (round > 0) currentClock().sleepMicroseconds(1000);
        }
        for (auto*& t : transfers) {
            if (t == nullptr) continue;  // never came back: leak it rather than free it in flight
            t = nullptr;
        }
        tearingDown = false;
        if (handle != nullptr) {
            if (releaseInterfaces)
                for (int i = 0; i < interface_count[type] && linkState >= 0; ++i) usb->releaseInterface(handle, i);
            usb->closeDevice(handle);  // before the context ends, so reconnects do not pile up devices
            handle = nullptr;
        }
        // Only mode 1 gives its descriptor back, and the next start asks for a new one. Mode 0
        // keeps fd, since start wraps the same descriptor again.
        if (openMode == 1 && fd != USBSerial::kNoDescriptor) {
            if (closeFunction) closeFunction(fd);
            fd = USBSerial::kNoDescriptor;
        }
        if (contextOpen) {
            usb->exit();
            contextOpen = false;
        }
    }

    void processEvents() {
        if (!contextOpen) return;
        const int r = usb->handleEventsNoWait();
        if (r < 0) usbLog(std::string("ERROR in libusb_handle_events_timeout: ") + usb->errorName(r));
    }
};

// None of the constructors throws when the device cannot be opened; the caller learns it from
// getLinkState.
USBSerial::USBSerial(USBSerialType type, int baudRate, int fileDescriptor, bool releaseInterfaces,
                     std::shared_ptr<UsbBackend> backend)
    : d(new USBSerialPrivate(std::move(backend))) {
    d->type = type;
    d->baudRate = baudRate;
    d->fd = fileDescriptor;
    d->releaseInterfaces = releaseInterfaces;
    d->openMode = 0;
    d->start();
}

USBSerial::USBSerial(USBSerialType type, int baudRate, const std::function<int(int, int, int)>& openDevice,
                     const std::function<void(int)>& closeDevice, int vendorId, int productId, bool releaseInterfaces,
                     std::shared_ptr<UsbBackend> backend)
    : d(new USBSerialPrivate(std::move(backend))) {
    d->type = type;
    d->baudRate = baudRate;
    d->openFunction = openDevice;
    d->closeFunction = closeDevice;
    // A negative id picks the type's default, so -1 with CH34X becomes 0x1A86. The same rule holds
    // for the product id and in mode 2.
    d->vendorId = vendorId < 0 ? vids[type] : vendorId;
    d->productId = productId < 0 ? pids[type] : productId;
    d->releaseInterfaces = releaseInterfaces;
    d->openMode = 1;
    d->start();
}

USBSerial::USBSerial(USBSerialType type, int baudRate, int vendorId, int productId, std::shared_ptr<UsbBackend> backend)
    : d(new USBSerialPrivate(std::move(backend))) {
    d->type = type;
    d->baudRate = baudRate;
    d->vendorId = vendorId < 0 ? vids[type] : vendorId;
    d->productId = productId < 0 ? pids[type] : productId;
    d->releaseInterfaces = true;
    d->fd = kNoDescriptor;
    d->openMode = 2;
    d->start();
}

// Runs before d is destroyed, because transfers in flight point into its buffers.
USBSerial::~USBSerial() { d->teardown(); }

int USBSerial::getDefaultVendorID(USBSerialType type) { return vids[type]; }
int USBSerial::getDefaultProductID(USBSerialType type) { return pids[type]; }

void USBSerial::setAutoReconnect(bool on, double intervalSeconds) {
    d->autoReconnect = on;
    d->reconnectInterval = intervalSeconds;
    // Starts the interval now. Counted from the initial 0.0, the first empty read could reconnect
    // at once.
    d->lastReceive = getSecs();
}

int USBSerial::getFileDescriptor() const { return d->fd; }
int USBSerial::getLinkState() const { return d->linkState; }

// Bytes that are ready return at once. An empty read or a link that is down goes on to the
// reconnect check, but only with auto-reconnect on. Even after a successful reconnect this call
// still returns 0 or -1; new data shows up in later calls.
int USBSerial::recv(void* out, int length) {
    int result = 0;
    if (d->linkState < 0) {
        if (!d->autoReconnect) return -1;
        result = -1;
    } else {
        d->processEvents();
        uint32_t n = 0;
        {
            std::lock_guard<std::mutex> lock(d->mutex);
            const uint32_t unread = d->writeIndex - d->readIndex;
            const uint32_t want = length > 0 ? static_cast<uint32_t>(length) : 0u;
            n = unread < want ? unread : want;
            std::memcpy(out, d->receive.data() + d->readIndex, n);
            d->readIndex += n;
            if (d->readIndex == d->writeIndex) {
                // An emptied buffer starts again at the front, so a reader that keeps up never
                // needs the move below.
                d->readIndex = d->writeIndex = 0;
            } else if (d->writeIndex > kCompactAt) {
                std::printf("memmove\n");
                const uint32_t rest = d->writeIndex - d->readIndex;
                // The ranges can overlap, hence memmove. With readIndex 1000 and writeIndex
                // 5300000, the 5299000 unread bytes move to the front and writeIndex becomes
                // 5299000.
                std::memmove(d->receive.data(), d->receive.data() + d->readIndex, rest);
                d->readIndex = 0;
                d->writeIndex = rest;
            }
        }
        if (n > 0) {
            d->lastReceive = getSecs();
            return static_cast<int>(n);
        }
        if (!d->autoReconnect) return 0;
    }
    const double now = getSecs();
    // With an interval of 5 seconds and the last bytes at 100.0, a call at 104.9 does nothing and
    // one at 105.0 reconnects. Setting lastReceive after start spaces out failed attempts by the
    // same interval.
    if (now - d->lastReceive >= d->reconnectInterval) {
        usbLog("Try reconnect USBSerial");
        d->teardown();
        d->start();
        d->lastReceive = getSecs();
    }
    return result;
}

// A length of zero or less sends nothing and returns true if the link is up. After a false return,
// part of the data may already have gone out.
bool USBSerial::send(const void* data, int length) {
    if (d->linkState < 0) return false;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    int left = length > 0 ? length : 0;
    int stalls = 0;
    std::vector<unsigned char> chunk;
    while (left > 0) {
        chunk.assign(p, p + left);  // libusb wants a writable buffer
        int moved = 0;
        const int r = d->usb->bulkTransfer(d->handle, ep_data_out[d->type], chunk.data(), left, &moved, kBulkTimeoutMs);
        if (moved < 0) moved = 0;
        if (moved > left) moved = left;
        // A timeout is not a failure in itself, because some bytes may have moved before it; the
        // loop goes on with the rest.
        if (r < 0 && r != UsbBackend::kErrorTimeout) {
            usbLog(std::string("ERROR: libusb_bulk_transfer error: ") + d->usb->errorName(r));
            return false;
        }
        p += moved;
        left -= moved;
        if (r == UsbBackend::kErrorTimeout && moved == 0) {
            // Five timeouts in a row without a byte, about one second at 200 ms each, end the
            // send. A single byte moved resets the count.
            if (++stalls >= kSendStallLimit) {
                usbLog("ERROR: the device took no bytes in " + std::to_string(kSendStallLimit) + " bulk timeouts; " +
                       std::to_string(left) + " bytes not sent");
                return false;
            }
        } else {
            stalls = 0;
        }
    }
    d->processEvents();
    return true;
}
