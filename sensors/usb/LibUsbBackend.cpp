/*
 * Passes USB requests to libusb on a context that init creates and exit frees. Streaming input
 * goes through allocBulkIn, submit and handleEventsNoWait; while events are handled, libusb calls
 * completed, which hands the result to the caller's completion. Devices must be closed and
 * transfers freed before exit.
 */
#include "sensors/usb/LibUsbBackend.h"

#include <libusb.h>

namespace {

struct LibUsbTransfer : UsbBackend::Transfer {
    LibUsbTransfer(libusb_transfer* t, UsbBackend::Completion c, void* u) : transfer(t), completion(c), user(u) {}
    libusb_transfer* transfer;
    UsbBackend::Completion completion;
    void* user;
};

void LIBUSB_CALL completed(libusb_transfer* t) {
    auto* ours = static_cast<LibUsbTransfer*>(t->user_data);
    // Hands over the wrapper, not the libusb transfer, so the completion can give it straight back
    // to submit. The length is what actually arrived, which may be less than requested.
    ours->completion(ours, ours->user, static_cast<int>(t->status), t->buffer, t->actual_length);
}

libusb_device_handle* dev(UsbBackend::Handle h) { return static_cast<libusb_device_handle*>(h); }

}  // namespace

// In a destructor the virtual call resolves to this class's own exit, which does nothing if it
// already ran.
LibUsbBackend::~LibUsbBackend() { exit(); }

int LibUsbBackend::init() {
    // A second libusb_init would overwrite the pointer to the first context, so a repeated init
    // just reports success.
    if (context != nullptr) return 0;
    return libusb_init(&context);
}

void LibUsbBackend::exit() {
    if (context == nullptr) return;
    libusb_exit(context);
    context = nullptr;
}

UsbBackend::Handle LibUsbBackend::wrapSysDevice(int fd) {
    libusb_device_handle* handle = nullptr;
    // The descriptor must stay open while the handle is in use; libusb_close does not close it, so
    // that is left to the caller.
    if (libusb_wrap_sys_device(context, static_cast<intptr_t>(fd), &handle) != 0) return nullptr;
    return handle;
}

UsbBackend::Handle LibUsbBackend::openDevice(uint16_t vendor, uint16_t product) {
    return libusb_open_device_with_vid_pid(context, vendor, product);
}

void LibUsbBackend::closeDevice(Handle handle) {
    if (handle != nullptr) libusb_close(dev(handle));
}

int LibUsbBackend::setAutoDetachKernelDriver(Handle handle, bool on) {
    return libusb_set_auto_detach_kernel_driver(dev(handle), on ? 1 : 0);
}

int LibUsbBackend::kernelDriverActive(Handle handle, int i) { return libusb_kernel_driver_active(dev(handle), i); }

int LibUsbBackend::detachKernelDriver(Handle handle, int i) { return libusb_detach_kernel_driver(dev(handle), i); }

int LibUsbBackend::claimInterface(Handle handle, int i) { return libusb_claim_interface(dev(handle), i); }

int LibUsbBackend::releaseInterface(Handle handle, int i) { return libusb_release_interface(dev(handle), i); }

int LibUsbBackend::controlTransfer(Handle handle, uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                   unsigned char* data, uint16_t length, unsigned timeoutMs) {
    return libusb_control_transfer(dev(handle), requestType, request, value, index, data, length, timeoutMs);
}

int LibUsbBackend::bulkTransfer(Handle handle, unsigned char endpoint, unsigned char* data, int length, int* transferred,
                                unsigned timeoutMs) {
    return libusb_bulk_transfer(dev(handle), endpoint, data, length, transferred, timeoutMs);
}

UsbBackend::Transfer* LibUsbBackend::allocBulkIn(Handle handle, unsigned char endpoint, unsigned char* buffer, int length,
                                                 Completion completion, void* user) {
    libusb_transfer* t = libusb_alloc_transfer(0);
    if (t == nullptr) return nullptr;
    auto* ours = new LibUsbTransfer(t, completion, user);
    // The final 0 means no timeout. Nothing is transferred until submit, and the buffer must stay
    // valid until the completion has run.
    libusb_fill_bulk_transfer(t, dev(handle), endpoint, buffer, length, completed, ours, 0);
    return ours;
}

int LibUsbBackend::submit(Transfer* transfer) {
    return libusb_submit_transfer(static_cast<LibUsbTransfer*>(transfer)->transfer);
}

int LibUsbBackend::cancel(Transfer* transfer) {
    // Only starts the cancel: the completion still comes during later event handling, and the
    // transfer must not be freed before that.
    return libusb_cancel_transfer(static_cast<LibUsbTransfer*>(transfer)->transfer);
}

void LibUsbBackend::freeTransfer(Transfer* transfer) {
    if (transfer == nullptr) return;
    libusb_free_transfer(static_cast<LibUsbTransfer*>(transfer)->transfer);
    delete transfer;
}

int LibUsbBackend::handleEventsNoWait() {
    // With a zero timeout only events already pending are handled, so this must be called
    // regularly for completions to arrive.
    timeval zero{0, 0};
    return libusb_handle_events_timeout(context, &zero);
}

const char* LibUsbBackend::errorName(int code) { return libusb_error_name(code); }

const char* LibUsbBackend::errorText(int code) { return libusb_strerror(code); }
