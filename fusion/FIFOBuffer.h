#pragma once
// A fixed ring of the last few values, newest first: push() writes one slot behind the previous
// newest, so get(0) is the newest value and get(k) the k-th older one. Every slot starts with the
// fill value, which a caller can tell apart from real history where it needs to.
#include <vector>

template <class T>
class FIFOBuffer {
public:
    // A size below 1 gives a ring that keeps nothing and answers the fill value.
    FIFOBuffer(int size, T fill) : size(size > 0 ? size : 0), writeIndex(0), fill(fill), buffer(this->size, fill) {}

    void push(const T& value) {
        if (size == 0) return;
        if (--writeIndex < 0) writeIndex += size;
        buffer[writeIndex] = value;
    }

    // The k-th older value (0 the newest); k wraps round the ring, so get(size) is get(0).
    const T& get(int k) const { return size == 0 ? fill : buffer[slot(k)]; }
    T& get(int k) { return size == 0 ? fill : buffer[slot(k)]; }

    int getSize() const { return size; }

private:
    int slot(int k) const {
        const int s = (writeIndex + k % size) % size;
        return s < 0 ? s + size : s;
    }

    int size;
    int writeIndex;
    T fill;
    std::vector<T> buffer;
};
