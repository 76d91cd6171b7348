#pragma once
// A Mirvak sensor unit on USB, in the test's process: the fake USB device the link opens, with a
// procedure-call endpoint of its own on the other end of the wire. The unit records the calls
// the application makes (27, 10, 11, 0, 4, 20, 28), answers 27, 10 and 11, and pushes its own
// calls (samples, NMEA text, ADS-B text) without wanting a reply. pump() moves the bytes the
// application sent into the unit and the unit's answers back to the device.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FakeUsbDevice.h"
#include "sensors/radio/IQFileRadio.h"
#include "sensors/usb/UCRPC.h"

namespace fakeusbunit {

using Bytes = std::vector<unsigned char>;

inline void put16(Bytes& b, int v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
inline void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
// A text argument: 16-bit length and the characters.
inline Bytes text(const std::string& s) {
    Bytes b;
    put16(b, static_cast<int>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return b;
}
// Function 6: rotation rates and accelerations in counts, and the unit's microsecond stamp.
inline Bytes inertial(int r1, int r2, int r3, int a1, int a2, int a3, uint32_t stamp) {
    Bytes b{0};
    for (int v : {r1, r2, r3, a1, a2, a3}) put16(b, v);
    put32(b, stamp);
    return b;
}
// Function 7: the three raw field counts and the stamp.
inline Bytes magnetometer(uint32_t m1, uint32_t m2, uint32_t m3, uint32_t stamp) {
    Bytes b{0};
    put32(b, m1);
    put32(b, m2);
    put32(b, m3);
    put32(b, stamp);
    return b;
}

// A dongle library that finds no dongle.
inline std::unique_ptr<ISoftwareDefinedRadio> noDongles() {
    return std::make_unique<IQFileRadio>(std::vector<IQFileRadio::Recording>{}, IQFileRadio::Options{});
}

class FakeUsbUnit : public UCRPC::IUCRemoteProcedureCallReceiver {
public:
    struct Call {
        uint16_t id;
        Bytes payload;
    };

    FakeUsbUnit() : wire(this), endpoint(&wire, &table) {
        const uint16_t ids[] = {0, 4, 10, 11, 20, 27, 28};
        for (size_t i = 0; i < table.size(); ++i) table[i] = {ids[i], this};
    }

    std::shared_ptr<FakeUsbDevice> device = std::make_shared<FakeUsbDevice>();
    std::vector<Call> calls;
    // The reply to 27; five zero bytes ask the application to set the unit up.
    Bytes configuration{1, 0, 0, 0, 0};
    // Whether the unit answers 10, 11 and 27 at all.
    bool answers = true;
    bool olvane = false;  // answers 11 as an Olvane unit would

    // Takes in what the application sent and answers it.
    void pump() { endpoint.update(); }
    // A call of the unit that wants no reply (uid 0).
    void call(uint16_t id, const Bytes& payload) {
        endpoint.writeFunctionPackage(id, 0, payload.data(), static_cast<uint16_t>(payload.size()), true);
    }
    // Something the link counts as the unit being there; the application ignores function 17.
    void keepAlive() { call(17, Bytes{0}); }

    std::vector<uint16_t> callIds() const {
        std::vector<uint16_t> ids;
        for (const Call& c : calls) ids.push_back(c.id);
        return ids;
    }

    void callProcedure(UCRPC::IUCRPC* rpc, uint16_t functionId, const unsigned char* data, uint16_t length) override {
        calls.push_back({functionId, Bytes(data, data + length)});
        if (!answers) return;
        if (functionId == 27) {
            rpc->returnValue(configuration.data(), static_cast<uint16_t>(configuration.size()));
        } else if (functionId == 10 || (functionId == 11 && olvane)) {
            const unsigned char id[6] = {0x78, 0x56, 0x34, 0x12, 2, 3};
            rpc->returnValue(id, sizeof id);
        } else if (functionId == 11) {
            rpc->returnError(UCRPC::IUCRemoteProcedureCaller::UNKNOWN_FUNCTION);  // no Olvane unit
        } else {
            static const unsigned char none = 0;
            rpc->returnValue(&none, 0);  // taken
        }
    }

private:
    // The unit's end of the wire: it reads what the application wrote to the device and writes
    // into the device's bulk-in stream.
    struct Wire : ICommunicationEndpoint {
        explicit Wire(FakeUsbUnit* unit) : unit(unit) {}
        int recv(void* buffer, int size) override {
            std::vector<unsigned char>& sent = unit->device->sent;
            const int n = std::min<int>(size, static_cast<int>(sent.size() - read));
            if (n <= 0) return 0;
            std::memcpy(buffer, sent.data() + read, static_cast<size_t>(n));
            read += static_cast<size_t>(n);
            return n;
        }
        bool send(const void* data, int length) override {
            const auto* p = static_cast<const unsigned char*>(data);
            unit->device->serve(std::vector<unsigned char>(p, p + length));
            return true;
        }
        FakeUsbUnit* unit;
        size_t read = 0;
    };

    Wire wire;
    std::array<UCRPC::RegisteredFunction, 7> table{};
    // Every frame goes out at once (flush level 0, no wait).
    UCRPC::UCRPC<ICommunicationEndpoint, 7, 265, 10, 1u << 30, 200, 10, 0, 0> endpoint;
};

}  // namespace fakeusbunit
