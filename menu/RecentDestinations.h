#pragma once
// The list of the last 15 destinations the pilot chose, most recent first, kept in "data/recent":
// the 15 element ids in that order as 32-bit signed little-endian integers (60 bytes); unused
// entries hold the invalid id. Header-only so that the file's reader can be fuzzed on its own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class RecentDestinations {
public:
    static constexpr int capacity = 15;
    static constexpr int32_t invalidId = -9999999;

    RecentDestinations() { clear(); }

    // Every entry invalid; the head stays where it is.
    void clear() { slots.fill(invalidId); }

    // Entry k in logical order: 0 the most recent, 14 the oldest.
    int32_t at(int k) const { return slots[static_cast<size_t>((head + k) % capacity)]; }

    // Whole 4-byte integers of the bytes, each stored at the head, which then advances: 15 of them
    // restore the order written; fewer end up at the logical end (after invalid entries); more
    // wrap around. A trailing partial integer is ignored.
    void read(const unsigned char* bytes, size_t size) {
        clear();
        for (size_t offset = 0; offset + 4 <= size; offset += 4) {
            const uint32_t raw = static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
                                 static_cast<uint32_t>(bytes[offset + 2]) << 16 |
                                 static_cast<uint32_t>(bytes[offset + 3]) << 24;
            slots[static_cast<size_t>(head)] = static_cast<int32_t>(raw);
            head = (head + 1) % capacity;
        }
    }

    // A missing file leaves every entry invalid. Only the first 15 integers matter to the order
    // kept, so a huge file is read no further than needed to place them.
    void load(const std::string& path) {
        clear();
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) return;
        unsigned char chunk[4 * capacity];
        size_t got = 0;
        std::array<unsigned char, 4> pending{};
        size_t pendingCount = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            for (size_t i = 0; i < got; ++i) {
                pending[pendingCount++] = chunk[i];
                if (pendingCount < 4) continue;
                const uint32_t raw = static_cast<uint32_t>(pending[0]) | static_cast<uint32_t>(pending[1]) << 8 |
                                     static_cast<uint32_t>(pending[2]) << 16 |
                                     static_cast<uint32_t>(pending[3]) << 24;
                slots[static_cast<size_t>(head)] = static_cast<int32_t>(raw);
                head = (head + 1) % capacity;
                pendingCount = 0;
            }
        }
        std::fclose(file);
    }

    // The id becomes entry 0; the others keep their order; an id not in the list pushes the
    // oldest entry out.
    void moveToFront(int32_t id) {
        int found = -1;
        for (int k = 0; k < capacity && found < 0; ++k)
            if (at(k) == id) found = k;
        if (found >= 0) {
            for (int k = found; k + 1 < capacity; ++k) slot(k) = at(k + 1);
            // The freed last entry is overwritten below once the head steps back onto it.
        }
        head = (head + capacity - 1) % capacity;
        slots[static_cast<size_t>(head)] = id;
    }

    std::array<unsigned char, 4 * capacity> bytes() const {
        std::array<unsigned char, 4 * capacity> out{};
        for (int k = 0; k < capacity; ++k) {
            const uint32_t raw = static_cast<uint32_t>(at(k));
            for (int b = 0; b < 4; ++b) out[static_cast<size_t>(4 * k + b)] = static_cast<unsigned char>(raw >> (8 * b));
        }
        return out;
    }

    // Written whole into a temporary file beside the path and renamed over it. False when that
    // failed (the previous file then stays).
    bool save(const std::string& path) const {
        const std::string temp = path + ".tmp";
        std::FILE* file = std::fopen(temp.c_str(), "wb");
        if (file == nullptr) return false;
        const auto data = bytes();
        const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
        const bool closed = std::fclose(file) == 0;
        if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
            std::remove(temp.c_str());
            return false;
        }
        return true;
    }

private:
    int32_t& slot(int k) { return slots[static_cast<size_t>((head + k) % capacity)]; }

    std::array<int32_t, capacity> slots{};
    int head = 0;
};
