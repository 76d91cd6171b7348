#pragma once
// The USB unit's remote procedure calls: each side calls numbered functions of the other; a call
// wants a reply (result or error) or none (uid 0). Frames on the byte stream:
//   0xAA | function id (2, LE) | uid | payload (0..265) | CRC-32 (4, LSB first) | 0xAA
// with every byte between the delimiters that is 0xAA or 0xCC sent as 0xCC, byte ^ 0xFF. The CRC
// (IEEE 802.3, as zlib) covers the unescaped function id, uid and payload. In the function id,
// bit 15 marks a result and bit 14 an error (payload: one ProcedureError byte).
//
// Calls that want a reply are sent again, 200 + 2^(i mod 6) ms apart, until the reply comes or 10
// transmissions went unanswered. Small frames are batched for up to 10 ms; batched and error
// output stops after 1024 bytes while the unit is silent. No allocation after construction. Not
// thread-safe: the owner serialises every use.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "common/CRC32.h"
#include "common/SimpleSockets.h"
#include "common/timing.h"

namespace UCRPC {

// A text argument: 16-bit length, then that many characters (at most 256).
struct String {
    uint16_t length = 0;
    char data[256] = {};
    String() = default;
    explicit String(const char* text) {
        const size_t n = std::min<size_t>(std::strlen(text), sizeof data);
        std::memcpy(data, text, n);
        length = static_cast<uint16_t>(n);
    }
};

class IUCRemoteProcedureCaller {
public:
    enum ProcedureError : uint8_t {
        UNKNOWN_FUNCTION = 0,
        NO_RESPONSE = 1,
        NO_FREE_CALL = 2,
        PAYLOAD_TOO_LONG = 3,
        BAD_ARGUMENT_SIZE = 4
    };
    virtual ~IUCRemoteProcedureCaller() = default;
    // data is valid only during the call.
    virtual void OnProcedureResult(const unsigned char* data, uint16_t length, uint16_t functionId) = 0;
    virtual void OnProcedureError(ProcedureError error, uint16_t functionId) = 0;
};

class IUCRPC {
public:
    virtual ~IUCRPC() = default;
    // True while an incoming call is being handled and it wants a reply.
    virtual bool expectsReturnValue() const = 0;
    virtual void returnValue(const void* data, uint16_t length) = 0;
    virtual void returnError(IUCRemoteProcedureCaller::ProcedureError error) = 0;
};

class IUCRemoteProcedureCallReceiver {
public:
    virtual ~IUCRemoteProcedureCallReceiver() = default;
    virtual void callProcedure(IUCRPC* rpc, uint16_t functionId, const unsigned char* data, uint16_t length) = 0;
};

struct RegisteredFunction {
    uint16_t functionId = 0;
    IUCRemoteProcedureCallReceiver* receiver = nullptr;
};

template <typename Endpoint = ICommunicationEndpoint, size_t FunctionCount = 15, size_t MaxPayload = 265,
          size_t MaxCalls = 200, unsigned SendBudget = 1024, unsigned ResendDelayMs = 200,
          unsigned MaxTransmissions = 10, unsigned FlushLevel = 16, unsigned MaxWaitMs = 10, unsigned TimeBudgetUs = 3333>
class UCRPC : public IUCRPC {
public:
    using Error = IUCRemoteProcedureCaller::ProcedureError;
    static constexpr size_t kBufferSize = 2 * MaxPayload + 16;
    static constexpr uint16_t kResultFlag = 0x8000;
    static constexpr uint16_t kErrorFlag = 0x4000;
    static_assert(MaxCalls <= 255, "the pending count is 8-bit");

    struct Call {
        uint16_t functionId = 0;
        uint8_t uid = 0;
        IUCRemoteProcedureCaller* caller = nullptr;
        unsigned char payload[MaxPayload] = {};
        uint16_t payloadLength = 0;
        uint32_t lastTransmission = 0;
        uint8_t transmissions = 0;
    };

    // The table is sorted here once; it must outlive the endpoint, with distinct ids.
    UCRPC(Endpoint* endpoint, std::array<RegisteredFunction, FunctionCount>* functions)
        : endpoint(endpoint), functions(functions) {
        for (size_t i = 0; i < MaxCalls; ++i) pointers[i] = &pool[i];
        if (functions != nullptr)
            std::sort(functions->begin(), functions->end(),
                      [](const RegisteredFunction& a, const RegisteredFunction& b) { return a.functionId < b.functionId; });
    }

    bool expectsReturnValue() const override { return inCall && currentUid != 0; }

    void returnValue(const void* data, uint16_t length) override {
        if (!expectsReturnValue()) return;
        if (length > MaxPayload) {
            returnError(IUCRemoteProcedureCaller::PAYLOAD_TOO_LONG);
            return;
        }
        appendFrame(static_cast<uint16_t>(currentFunction | kResultFlag), currentUid,
                    static_cast<const unsigned char*>(data), length);
        if (sendFill > FlushLevel) flush(false);
        inCall = false;
    }

    void returnError(Error error) override {
        if (!expectsReturnValue()) return;
        const unsigned char code = error;
        appendFrame(static_cast<uint16_t>((currentFunction & ~kResultFlag) | kErrorFlag), currentUid, &code, 1);
        if (sendFill > FlushLevel) flush(true);
        inCall = false;
    }

    // A call without argument carries one byte 0.
    void callRemoteProcedure(uint16_t functionId, IUCRemoteProcedureCaller* caller) {
        const unsigned char none = 0;
        queueCall(functionId, caller, &none, 1);
    }
    void callRemoteProcedure(uint16_t functionId, uint32_t argument, IUCRemoteProcedureCaller* caller) {
        const unsigned char b[4] = {static_cast<unsigned char>(argument), static_cast<unsigned char>(argument >> 8),
                                    static_cast<unsigned char>(argument >> 16), static_cast<unsigned char>(argument >> 24)};
        queueCall(functionId, caller, b, 4);
    }
    void callRemoteProcedure(uint16_t functionId, const String& argument, IUCRemoteProcedureCaller* caller) {
        unsigned char b[2 + sizeof argument.data];
        const uint16_t n = std::min<uint16_t>(argument.length, sizeof argument.data);
        b[0] = static_cast<unsigned char>(n);
        b[1] = static_cast<unsigned char>(n >> 8);
        std::memcpy(b + 2, argument.data, n);
        queueCall(functionId, caller, b, static_cast<uint16_t>(n + 2));
    }
    // A record of fixed size, sent as its bytes.
    template <size_t N>
    void callRemoteProcedure(uint16_t functionId, const std::array<unsigned char, N>& argument,
                             IUCRemoteProcedureCaller* caller) {
        static_assert(N > 0 && N <= MaxPayload, "a record fits one payload");
        queueCall(functionId, caller, argument.data(), static_cast<uint16_t>(N));
    }

    // One pass: receive and dispatch, resend due calls, flush. True when the receive loop stopped
    // on its time budget while bytes were still coming.
    bool update() {
        bool more = false;
        int got = endpoint->recv(receiveBuffer + receiveFill, static_cast<int>(kBufferSize - receiveFill));
        noteReceive(got);
        if (got > 0) {
            sendBudget = 0;
            const uint64_t start = getMicroSecs();
            for (;;) {
                receiveFill = static_cast<uint16_t>(receiveFill + got);
                scan();
                if (getMicroSecs() - start > TimeBudgetUs - 1) {
                    more = true;
                    break;
                }
                got = endpoint->recv(receiveBuffer + receiveFill, static_cast<int>(kBufferSize - receiveFill));
                noteReceive(got);
                if (got <= 0) break;
            }
        }
        if (count > 0) {
            const uint32_t now = static_cast<uint32_t>(getMilliSecs());
            const uint64_t start = getMicroSecs();
            for (size_t i = 0; i < count;) {
                if (getMicroSecs() - start > TimeBudgetUs - 1) break;
                Call* call = pointers[i];
                if (now - call->lastTransmission >= ResendDelayMs + (1u << (i % 6))) {
                    if (!resendCall(call, now)) continue;  // removed: another call is at i now
                }
                ++i;
            }
        }
        const uint32_t now = static_cast<uint32_t>(getMilliSecs());
        if (sendFill > FlushLevel || (sendFill > 0 && now - lastPeriodicFlush > MaxWaitMs)) {
            flush(true);
            lastPeriodicFlush = now;
        }
        return more;
    }

    // Appends one frame; false (nothing written) when it could not fit a frame.
    bool writeFunctionPackage(uint16_t functionId, uint8_t uid, const unsigned char* data, uint16_t length,
                              bool flushNow) {
        if (!appendFrame(functionId, uid, data, length)) return false;
        if (flushNow || sendFill > FlushLevel) flush(false);
        return true;
    }

    // Sends a pending call again, or gives it up (reported to its caller; false).
    bool resendCall(Call* call, uint32_t nowMs) {
        if (call->transmissions >= MaxTransmissions) {
            IUCRemoteProcedureCaller* caller = call->caller;
            const uint16_t id = call->functionId;
            remove(call);
            if (caller != nullptr) caller->OnProcedureError(IUCRemoteProcedureCaller::NO_RESPONSE, id);
            return false;
        }
        ++call->transmissions;
        call->lastTransmission = nowMs;
        if (!appendFrame(call->functionId, call->uid, call->payload, call->payloadLength)) {
            IUCRemoteProcedureCaller* caller = call->caller;
            const uint16_t id = call->functionId;
            remove(call);
            if (caller != nullptr) caller->OnProcedureError(IUCRemoteProcedureCaller::PAYLOAD_TOO_LONG, id);
            return false;
        }
        flush(false);
        return true;
    }

    // Checks and dispatches one received frame, both delimiters included.
    void handlePackage(unsigned char* frame, size_t length) {
        if (length <= 8) return;
        // Unescape everything between the delimiters in place.
        size_t n = 0;
        for (size_t i = 1; i + 1 < length; ++i) {
            unsigned char b = frame[i];
            if (b == 0xCC) {
                if (i + 2 >= length) {
                    std::fprintf(stderr, "Bad Payload Length.\n");
                    return;
                }
                b = static_cast<unsigned char>(frame[++i] ^ 0xFF);
            }
            frame[n++] = b;
        }
        if (n < 3 + 4) {
            if (n >= 3) std::fprintf(stderr, "Bad Payload Length.\n");
            return;
        }
        currentFunction = static_cast<uint16_t>(frame[0] | (frame[1] << 8));
        currentUid = frame[2];
        const size_t payloadLength = n - 3 - 4;
        const unsigned char* payload = frame + 3;
        const unsigned char* crcBytes = frame + n - 4;
        const uint32_t received = static_cast<uint32_t>(crcBytes[0]) | static_cast<uint32_t>(crcBytes[1]) << 8 |
                                  static_cast<uint32_t>(crcBytes[2]) << 16 | static_cast<uint32_t>(crcBytes[3]) << 24;
        if (crc(frame, n - 4) != received) {
            std::fprintf(stderr, "Bad CRC:\n%u\n", static_cast<unsigned>(currentFunction));
            return;
        }
        const uint16_t plen = static_cast<uint16_t>(payloadLength);
        if (currentFunction & kResultFlag) {
            Call* call = findUid(currentUid);
            if (call == nullptr) return;
            IUCRemoteProcedureCaller* caller = call->caller;
            remove(call);
            if (caller != nullptr) caller->OnProcedureResult(payload, plen, currentFunction & ~kResultFlag);
            return;
        }
        if (currentFunction & kErrorFlag) {
            Call* call = findUid(currentUid);
            if (call == nullptr) {
                std::fprintf(stderr, "uid not found\n");
                return;
            }
            if (plen == 0) {
                std::fprintf(stderr, "Error code missing in error package.\n");
                return;
            }
            IUCRemoteProcedureCaller* caller = call->caller;
            remove(call);
            if (caller != nullptr)
                caller->OnProcedureError(static_cast<Error>(payload[0]), static_cast<uint16_t>(currentFunction & ~kErrorFlag));
            return;
        }
        inCall = true;
        IUCRemoteProcedureCallReceiver* receiver = lookup(currentFunction);
        if (receiver != nullptr) {
            receiver->callProcedure(this, currentFunction, payload, plen);
        } else {
            returnError(IUCRemoteProcedureCaller::UNKNOWN_FUNCTION);
        }
        inCall = false;
    }

    size_t pendingCalls() const { return count; }
    unsigned sendBudgetUsed() const { return sendBudget; }

    static uint32_t crc(const unsigned char* data, size_t length) { return crc32buf(data, length); }

private:
    // A device that is gone fails every pass (hundreds a second) until it is back: the error is
    // told once when the receiving starts failing, not once a pass.
    void noteReceive(int got) {
        if (got < 0 && !receiveFailing) std::fprintf(stderr, "Error while receiving data.\n");
        receiveFailing = got < 0;
    }
    void queueCall(uint16_t functionId, IUCRemoteProcedureCaller* caller, const unsigned char* data, uint16_t length) {
        if (count >= MaxCalls) {
            if (caller != nullptr) caller->OnProcedureError(IUCRemoteProcedureCaller::NO_FREE_CALL, functionId);
            return;
        }
        Call* call = pointers[count++];
        call->functionId = functionId;
        call->caller = caller;
        uint8_t uid = lastUid;
        do {
            uid = uid == 255 ? 1 : static_cast<uint8_t>(uid + 1);
        } while (uidInUse(uid, call));
        lastUid = uid;
        call->uid = uid;
        call->payloadLength = static_cast<uint16_t>(std::min<size_t>(length, MaxPayload));
        std::memcpy(call->payload, data, call->payloadLength);
        call->transmissions = 0;
        resendCall(call, static_cast<uint32_t>(getMilliSecs()));
    }

    bool uidInUse(uint8_t uid, const Call* except) const {
        for (size_t i = 0; i < count; ++i)
            if (pointers[i] != except && pointers[i]->uid == uid) return true;
        return false;
    }

    Call* findUid(uint8_t uid) {
        for (size_t i = 0; i < count; ++i)
            if (pointers[i]->uid == uid) return pointers[i];
        return nullptr;
    }

    void remove(Call* call) {
        for (size_t i = 0; i < count; ++i) {
            if (pointers[i] != call) continue;
            std::swap(pointers[i], pointers[count - 1]);
            --count;
            return;
        }
    }

    IUCRemoteProcedureCallReceiver* lookup(uint16_t id) const {
        if (functions == nullptr) return nullptr;
        auto it = std::lower_bound(functions->begin(), functions->end(), id,
                                   [](const RegisteredFunction& f, uint16_t v) { return f.functionId < v; });
        return it != functions->end() && it->functionId == id ? it->receiver : nullptr;
    }

    void put(unsigned char b) {
        if (b == 0xAA || b == 0xCC) {
            sendBuffer[sendFill++] = 0xCC;
            sendBuffer[sendFill++] = static_cast<unsigned char>(b ^ 0xFF);
        } else {
            sendBuffer[sendFill++] = b;
        }
    }

    bool appendFrame(uint16_t functionId, uint8_t uid, const unsigned char* data, uint16_t length) {
        const size_t worst = 2 * std::max<size_t>(length, 1) + 16;
        if (worst > kBufferSize) return false;
        if (kBufferSize - sendFill < worst) {
            endpoint->send(sendBuffer, sendFill);
            addBudget(sendFill);
            sendFill = 0;
        }
        unsigned char head[3] = {static_cast<unsigned char>(functionId), static_cast<unsigned char>(functionId >> 8), uid};
        uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : head) c = updateCRC32(b, c);
        for (uint16_t i = 0; i < length; ++i) c = updateCRC32(data[i], c);
        c = ~c;
        sendBuffer[sendFill++] = 0xAA;
        for (unsigned char b : head) put(b);
        for (uint16_t i = 0; i < length; ++i) put(data[i]);
        for (int k = 0; k < 4; ++k) put(static_cast<unsigned char>(c >> (8 * k)));
        sendBuffer[sendFill++] = 0xAA;
        return true;
    }

    void addBudget(size_t n) { sendBudget = static_cast<uint16_t>(std::min<size_t>(0xFFFF, sendBudget + n)); }

    // Budgeted: sent only while the unit has not been silent for SendBudget bytes, else dropped.
    void flush(bool budgeted) {
        if (sendFill == 0) return;
        if (!budgeted || SendBudget >= static_cast<unsigned>(sendBudget) + sendFill) {
            endpoint->send(sendBuffer, sendFill);
            addBudget(sendFill);
        }
        sendFill = 0;
    }

    void scan() {
        size_t pos = 0;
        for (;;) {
            size_t start = pos;
            while (start < receiveFill && receiveBuffer[start] != 0xAA) ++start;
            if (start >= receiveFill) {
                receiveFill = 0;
                return;
            }
            size_t end = start + 1;
            while (end < receiveFill && receiveBuffer[end] != 0xAA) ++end;
            if (end >= receiveFill) {
                if (start == 0 && receiveFill == kBufferSize) {
                    receiveFill = 0;
                } else {
                    std::memmove(receiveBuffer, receiveBuffer + start, receiveFill - start);
                    receiveFill = static_cast<uint16_t>(receiveFill - start);
                }
                return;
            }
            if (end == start + 1) {
                pos = end;
                continue;
            }
            handlePackage(receiveBuffer + start, end - start + 1);
            // handlePackage unescapes in place; the end delimiter is left where it was.
            pos = end + 1;
        }
    }

    Endpoint* endpoint;
    unsigned char sendBuffer[kBufferSize] = {};
    uint16_t sendFill = 0;
    unsigned char receiveBuffer[kBufferSize] = {};
    uint16_t receiveFill = 0;
    bool receiveFailing = false;
    Call pool[MaxCalls];
    Call* pointers[MaxCalls] = {};
    size_t count = 0;
    uint16_t sendBudget = 0;
    uint8_t lastUid = 0;
    std::array<RegisteredFunction, FunctionCount>* functions;
    bool inCall = false;
    uint16_t currentFunction = 0;
    uint8_t currentUid = 0;
    uint32_t lastPeriodicFlush = 0;
};

}  // namespace UCRPC
