#pragma once
// Bounded reads of binary input: files, datagrams, radio messages. A reader sees a fixed span of
// bytes and never reads outside it. Fields are read either at a given offset (the cursor stays)
// or at the cursor, which then moves past them.
//
// A read that does not fit in the span fails: it reads nothing, returns zero (an empty string for
// text), leaves the cursor where it was and sets failed(), which stays set. After a failed cursor
// read every later cursor read fails too, so a record cut short cannot be read on from a
// misaligned place; reads at an offset keep working, each checked on its own.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

class ByteReader {
public:
    ByteReader(const void* data, std::size_t length)
        : bytes(static_cast<const unsigned char*>(data)), length(data ? length : 0) {}

    std::size_t size() const { return length; }
    std::size_t position() const { return cursor; }
    std::size_t remaining() const { return length - cursor; }
    bool failed() const { return failedRead; }
    // True when count bytes lie at offset at, without any overflow of at + count.
    bool fits(std::size_t at, std::size_t count) const { return at <= length && count <= length - at; }

    // ---- At an offset ----

    uint8_t byte(std::size_t at) { return static_cast<uint8_t>(unsignedAt(at, 1, false)); }
    // A whole number or a float of the type's size, in little- or big-endian byte order.
    template <typename T>
    T le(std::size_t at) {
        return fromBits<T>(unsignedAt(at, sizeof(T), false));
    }
    template <typename T>
    T be(std::size_t at) {
        return fromBits<T>(unsignedAt(at, sizeof(T), true));
    }
    // Unsigned and two's-complement fields of 1 to 8 bytes, for the odd widths (24 bits, say).
    uint64_t unsignedLE(std::size_t at, std::size_t width) { return unsignedAt(at, width, false); }
    uint64_t unsignedBE(std::size_t at, std::size_t width) { return unsignedAt(at, width, true); }
    int64_t signedLE(std::size_t at, std::size_t width) { return signExtend(unsignedAt(at, width, false), width); }
    int64_t signedBE(std::size_t at, std::size_t width) { return signExtend(unsignedAt(at, width, true), width); }
    // The count bytes as they are, zero bytes included.
    std::string text(std::size_t at, std::size_t count) {
        if (!check(at, count) || count == 0) return std::string();
        return std::string(reinterpret_cast<const char*>(bytes + at), count);
    }
    // Copies count bytes to out; false (and nothing copied) when they are not all there.
    bool copy(std::size_t at, void* out, std::size_t count) {
        if (!check(at, count)) return false;
        if (count > 0) std::memcpy(out, bytes + at, count);
        return true;
    }

    // ---- At the cursor ----

    uint8_t readByte() { return static_cast<uint8_t>(take(1, false)); }
    template <typename T>
    T readLE() {
        return fromBits<T>(take(sizeof(T), false));
    }
    template <typename T>
    T readBE() {
        return fromBits<T>(take(sizeof(T), true));
    }
    std::string readText(std::size_t count) {
        if (!claim(count)) return std::string();
        return text(cursor - count, count);
    }
    bool readBytes(void* out, std::size_t count) { return claim(count) && copy(cursor - count, out, count); }
    bool skip(std::size_t count) { return claim(count); }

private:
    template <typename T>
    static T fromBits(uint64_t bits) {
        static_assert(std::is_arithmetic<T>::value && !std::is_same<T, bool>::value, "a number type");
        static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "1, 2, 4 or 8 bytes");
        using Bits = std::conditional_t<
            sizeof(T) == 1, uint8_t,
            std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
        const Bits narrow = static_cast<Bits>(bits);
        T value;
        std::memcpy(&value, &narrow, sizeof value);
        return value;
    }

    static int64_t signExtend(uint64_t value, std::size_t width) {
        if (width == 0 || width >= 8) return static_cast<int64_t>(value);
        const uint64_t sign = uint64_t(1) << (8 * width - 1);
        return static_cast<int64_t>(value ^ sign) - static_cast<int64_t>(sign);
    }

    bool check(std::size_t at, std::size_t count) {
        if (fits(at, count)) return true;
        failedRead = true;
        return false;
    }

    uint64_t unsignedAt(std::size_t at, std::size_t width, bool bigEndian) {
        if (width == 0 || width > 8 || !check(at, width)) {
            failedRead = true;
            return 0;
        }
        uint64_t value = 0;
        for (std::size_t k = 0; k < width; ++k) {
            const uint64_t byte = bytes[at + (bigEndian ? k : width - 1 - k)];
            value = (value << 8) | byte;
        }
        return value;
    }

    // Moves the cursor over count bytes; false once any cursor read has failed.
    bool claim(std::size_t count) {
        if (cursorFailed || !fits(cursor, count)) {
            cursorFailed = failedRead = true;
            return false;
        }
        cursor += count;
        return true;
    }

    uint64_t take(std::size_t width, bool bigEndian) {
        if (!claim(width)) return 0;
        return unsignedAt(cursor - width, width, bigEndian);
    }

    const unsigned char* bytes;
    std::size_t length;
    std::size_t cursor = 0;
    bool failedRead = false;
    bool cursorFailed = false;
};
