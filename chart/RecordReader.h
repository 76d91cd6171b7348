#pragma once
// Reads the fields of one element record: little-endian, unaligned, strings and lists as a
// uint32 count followed by their bytes or items. Every read is checked against the record's
// size; after the first field that does not fit, the reader stays failed and reads nothing more.
#include <cstdint>
#include <cstring>
#include <string>

class RecordReader {
public:
    RecordReader(const char* data, unsigned size, unsigned& offset) : data(data), size(size), offset(offset) {}

    bool ok() const { return good; }

    double f64() { return fixed<double>(); }
    float f32() { return fixed<float>(); }
    int32_t i32() { return fixed<int32_t>(); }
    int16_t i16() { return fixed<int16_t>(); }
    uint32_t u32() { return fixed<uint32_t>(); }
    uint8_t u8() { return fixed<uint8_t>(); }

    std::string str() {
        uint32_t n = u32();
        if (!good || n > size - offset) return fail(), std::string();
        std::string s(data + offset, n);
        offset += n;
        return s;
    }

    // A list count that cannot be right: fewer than minItemSize bytes left per item.
    uint32_t count(unsigned minItemSize) {
        uint32_t n = u32();
        if (good && minItemSize > 0 && n > (size - offset) / minItemSize) fail();
        return good ? n : 0;
    }

private:
    template <typename T>
    T fixed() {
        T v{};
        if (!good || offset > size || size - offset < sizeof(T)) return fail(), v;
        std::memcpy(&v, data + offset, sizeof(T));  // the host is little-endian like the files
        offset += sizeof(T);
        return v;
    }
    void fail() { good = false; }

    const char* data;
    unsigned size;
    unsigned& offset;
    bool good = true;
};

// Writes the same encodings.
#include <ostream>
namespace record {
template <typename T>
inline void put(std::ostream& out, T v) {
    out.write(reinterpret_cast<const char*>(&v), sizeof(T));
}
inline void putString(std::ostream& out, const std::string& s) {
    put<uint32_t>(out, static_cast<uint32_t>(s.size()));
    out.write(s.data(), static_cast<std::streamsize>(s.size()));
}
}  // namespace record
