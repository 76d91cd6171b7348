#include "sensors/LogFileForwarder.h"

#include <IEventReceiver.h>
#include <IGUIElement.h>
#include <IGUIEnvironment.h>
#include <IrrlichtDevice.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <condition_variable>

#include "gui/CMBox.h"
#include "core/Context.h"
#include "fusion/ISensor.h"
#include "gui/InputSystem.h"
#include "fusion/Attitude_Data.h"
#include "fusion/SensorData.h"
#include "core/ScreenLoop.h"
#include "sensors/SensorManager.h"
#include "core/StandardDialogs.h"
#include "common/timing.h"
#include "common/utf8.h"

namespace {

void putU32(unsigned char* out, uint32_t v) {
    out[0] = static_cast<unsigned char>(v);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v >> 16);
    out[3] = static_cast<unsigned char>(v >> 24);
}

// Little-endian 32-bit words in host order and back; a plain load or store on most machines.
uint32_t fromLittleEndian(uint32_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bswap32(v);
#else
    return v;
#endif
}

uint32_t loadU32(const unsigned char* in) {
    uint32_t v;
    std::memcpy(&v, in, 4);
    return fromLittleEndian(v);
}

uint64_t fileSizeOf(std::FILE* file) {
    if (fseeko(file, 0, SEEK_END) != 0) return 0;
    const off_t size = ftello(file);
    return size < 0 ? 0 : static_cast<uint64_t>(size);
}

// Up to size bytes at offset, through the descriptor when the stream has one (no stdio buffer, no
// seek); the number of bytes read, short only at the end of the file or on an error.
size_t readAt(std::FILE* file, unsigned char* out, size_t size, uint64_t offset) {
    const int fd = fileno(file);
    if (fd < 0) {
        if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
        return std::fread(out, 1, size, file);
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

bool readU32At(std::FILE* file, uint64_t offset, uint32_t& value) {
    unsigned char b[4];
    if (readAt(file, b, 4, offset) != 4) return false;
    value = loadU32(b);
    return true;
}

constexpr uint64_t kMaxPosition = std::numeric_limits<uint32_t>::max();

// Reads [start, end) of a file in consecutive blocks, with room in front of each block for bytes
// kept from the block before. A range of more than one block is read ahead by a thread of its own
// into a ring of buffers, so copying out of the page cache overlaps the walk over the records; a
// smaller one is read in place.
class BlockReader {
public:
    struct Block {
        unsigned char* data;  // kRoom writable bytes lie in front of it
        size_t size;          // 0: the end of the range, or a read error
        uint64_t offset;
    };
    static constexpr size_t kRoom = 128;
    // Large enough that the reading thread and the walk seldom wait for each other.
    static constexpr size_t kBlock = 1 << 20;

    BlockReader(std::FILE* file, uint64_t start, uint64_t end) : file(file), at(start), end(end) {
        const size_t size = kRoom + static_cast<size_t>(std::min<uint64_t>(kBlock, end - start));
        const bool ahead = end - start > kBlock;
        slots.resize(ahead ? kSlots : 1);
        for (Slot& slot : slots) slot.buffer.resize(size);
        if (ahead) reader = std::thread([this] { readAhead(); });
    }
    ~BlockReader() {
        if (!reader.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        changed.notify_all();
        reader.join();
    }
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    // Continues at offset when that lies beyond the blocks read so far: a long payload is not read.
    void skipTo(uint64_t offset) {
        if (!reader.joinable()) {
            at = std::max(at, std::min(offset, end));
            return;
        }
        uint64_t seen = skipTarget.load(std::memory_order_relaxed);
        while (offset > seen && !skipTarget.compare_exchange_weak(seen, offset, std::memory_order_relaxed)) {
        }
    }

    // The next block; the one handed out before is overwritten.
    Block next() {
        if (!reader.joinable()) {
            if (at >= end) return {nullptr, 0, end};
            Slot& slot = slots[0];
            read(slot, at);
            at = slot.size == slot.want ? at + slot.want : end;  // an error or a file cut short ends it
            return {slot.buffer.data() + kRoom, slot.size, slot.offset};
        }
        std::unique_lock<std::mutex> lock(mutex);
        if (handedOut) {
            // The block handed out before goes back to the reader.
            slots[taken % kSlots].full = false;
            ++taken;
            handedOut = false;
            changed.notify_all();
        }
        Slot& slot = slots[taken % kSlots];
        changed.wait(lock, [&] { return slot.full; });
        if (slot.size == 0) return {nullptr, 0, end};
        handedOut = true;
        return {slot.buffer.data() + kRoom, slot.size, slot.offset};
    }

private:
    struct Slot {
        std::vector<unsigned char> buffer;
        uint64_t offset = 0;
        size_t want = 0;
        size_t size = 0;
        bool full = false;
    };
    static constexpr size_t kSlots = 4;

    void read(Slot& slot, uint64_t offset) {
        slot.offset = offset;
        slot.want = static_cast<size_t>(std::min<uint64_t>(kBlock, end - offset));
        slot.size = readAt(file, slot.buffer.data() + kRoom, slot.want, offset);
    }

    // Fills the ring in order; the last slot it fills holds size 0 (the end, or a read error).
    void readAhead() {
        for (size_t n = 0;; ++n) {
            Slot& slot = slots[n % kSlots];
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return stop || !slot.full; });
                if (stop) return;
            }
            at = std::max(at, std::min(skipTarget.load(std::memory_order_relaxed), end));
            bool last = at >= end;
            if (last) {
                slot.offset = end;
                slot.size = 0;
            } else {
                read(slot, at);
                last = slot.size != slot.want;  // an error or a file cut short: nothing further is read
                at += slot.want;
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                slot.full = true;
            }
            changed.notify_all();
            if (last && slot.size == 0) return;
            if (last) {
                // The short block is handed out; the end follows it.
                at = end;
            }
        }
    }

    std::FILE* file;
    uint64_t at;  // the reader's position (the read-ahead thread's alone while it runs)
    uint64_t end;
    std::vector<Slot> slots;
    std::atomic<uint64_t> skipTarget{0};
    std::mutex mutex;
    std::condition_variable changed;
    size_t taken = 0;        // slots handed out so far
    bool handedOut = false;  // slots[taken % kSlots] is with the walker
    bool stop = false;
    std::thread reader;
};

bool leftoverIndexAt(std::FILE* file, uint64_t recordsStart, uint64_t at, uint64_t end, uint32_t count);

// Walks the records between recordsStart and recordsEnd and hands their index entries to the
// sink in batches: sink.entries(words, count) gets count entries as pairs of little-endian words
// (relative time, position), the form they take in the file; sink.reset(n) names record n as an
// attitude record that requests a reset, before the batch holding that record is handed over.
// Either returning false stops the walk. The rules of scanLogRecords apply, a leftover index
// included: the walk ends at a record boundary whose bytes to recordsEnd are an index of the
// records before it (leftoverIndexAt), and returns that offset; otherwise recordsEnd. The check
// is made only where the boundary's first word equals the number of records walked, so it costs
// one comparison per record.
//
// The file is read in large blocks and the headers are taken from them in place; the few bytes of a
// record header or attitude payload that straddle a block's end are put in front of the next
// block. The entries are gathered in a local batch, so the loop keeps its state in registers.
template <typename Sink>
uint64_t walkLogRecords(std::FILE* file, uint64_t recordsStart, uint64_t recordsEnd, Sink& sink) {
    constexpr uint32_t kHeader = logfile::kRecordHeaderSize;
    constexpr uint32_t kAttitude = Attitude_Data::kSerializedLength;
    static_assert(kHeader + kAttitude <= BlockReader::kRoom, "a straddling record fits in front of a block");
    constexpr size_t kBatch = 16 << 10;  // entries
    if (recordsStart >= recordsEnd || recordsStart > kMaxPosition) return recordsEnd;
    if (recordsEnd - recordsStart < kHeader) {
        // Too short for a record, but not for the index of none.
        return leftoverIndexAt(file, recordsStart, recordsStart, recordsEnd, 0) ? recordsStart : recordsEnd;
    }
    BlockReader blocks(file, recordsStart, recordsEnd);
    std::vector<uint32_t> batch(2 * kBatch);
    uint32_t* const batchStart = batch.data();
    uint32_t* const batchEnd = batchStart + batch.size();
    uint32_t* out = batchStart;
    uint32_t count = 0;
    uint32_t firstTime = 0;
    auto handOver = [&] {
        const bool more = sink.entries(batchStart, static_cast<size_t>(out - batchStart) / 2);
        out = batchStart;
        return more;
    };
    auto list = [&](uint64_t position, uint32_t time) {
        if (count == 0) firstTime = time;
        if (out == batchEnd && !handOver()) return false;
        out[0] = fromLittleEndian(time - firstTime);
        out[1] = fromLittleEndian(static_cast<uint32_t>(position));
        out += 2;
        ++count;
        return true;
    };

    uint64_t next = recordsStart;  // where the next record starts
    unsigned char tail[BlockReader::kRoom];
    size_t tailSize = 0;  // bytes from next on, kept from the end of the last block
    for (;;) {
        const BlockReader::Block block = blocks.next();
        if (block.size == 0) {
            // The file ended before a straddling attitude payload (it was cut short under the
            // reader): its record is still listed, as one whose payload is incomplete.
            if (tailSize >= kHeader) list(next, loadU32(tail));
            break;
        }
        if (next >= block.offset + block.size) continue;  // inside a payload that is skipped
        const unsigned char* data;
        size_t got;
        if (tailSize > 0) {
            std::memcpy(block.data - tailSize, tail, tailSize);
            data = block.data - tailSize;
            got = tailSize + block.size;
            tailSize = 0;
        } else {
            data = block.data + (next - block.offset);
            got = static_cast<size_t>(block.offset + block.size - next);
        }
        if (got < kHeader) {
            std::memcpy(tail, data, got);
            tailSize = got;
            continue;
        }
        if (next > kMaxPosition) break;
        // The last offset at which a whole header lies and whose position fits 32 bits.
        const size_t last = static_cast<size_t>(std::min<uint64_t>(got - kHeader, kMaxPosition - next));
        // Payload bytes the file holds behind the header at offset 0 of the block.
        const uint64_t room = recordsEnd - next - kHeader;
        if (count == 0) firstTime = loadU32(data);
        const uint32_t base = firstTime;
        uint32_t* o = out;
        uint32_t n = count;
        bool lastRecord = false;
        bool leftover = false;
        size_t p = 0;
        while (p <= last) {
            const unsigned char* header = data + p;
            const uint32_t time = loadU32(header);
            // An index of the records so far starts with their count; the rest is checked only then.
            if (time == n && leftoverIndexAt(file, recordsStart, next + p, recordsEnd, n)) {
                leftover = true;
                break;
            }
            const int32_t type = static_cast<int32_t>(loadU32(header + 4));
            const int32_t length = static_cast<int32_t>(loadU32(header + 8));
            // A negative length cannot be stepped over and one past the end has no successor:
            // either way this record is the last that can be listed.
            if (length < 0 || static_cast<uint64_t>(length) > room - p) {
                lastRecord = true;
                break;
            }
            const bool attitude = type == ISensorData::ATTITUDE && length >= static_cast<int32_t>(kAttitude);
            if (attitude && p + kHeader + kAttitude > got) break;  // its payload goes on in the next block
            if (o == batchEnd) {
                out = o;
                if (!handOver()) return recordsEnd;
                o = out;
            }
            o[0] = fromLittleEndian(time - base);
            o[1] = fromLittleEndian(static_cast<uint32_t>(next + p));
            o += 2;
            ++n;
            if (attitude && Attitude_Data::serializedResetRequest(header + kHeader) > 0 && !sink.reset(n - 1)) return recordsEnd;
            p += kHeader + static_cast<size_t>(length);
        }
        out = o;
        count = n;
        if (leftover) {
            handOver();
            return next + p;
        }
        if (lastRecord) {
            list(next + p, loadU32(data + p));
            break;
        }
        next += p;
        blocks.skipTo(next);
        // What is left of the block is a header or attitude payload cut by its end.
        if (next > kMaxPosition || (p < got && got - p > sizeof(tail))) break;
        if (p < got) {
            tailSize = got - p;
            std::memcpy(tail, data + p, tailSize);
        }
    }
    handOver();
    return recordsEnd;
}

// Times relative to the first record: modulo 2^32, so a recording across the counter's wrap keeps
// increasing.
struct IndexInMemory {
    LogFileIndex& index;
    uint64_t recordsStart;
    uint64_t recordsEnd;

    bool entries(const uint32_t* words, size_t count) {
        if (count == 0) return true;
        // Growing the lists of a long recording batch by batch copies them several times over;
        // after the first batch, room for as many as its spacing suggests (at most what the bytes
        // could hold).
        if (index.times.empty()) {
            const uint64_t walked = fromLittleEndian(words[2 * count - 1]) - recordsStart + 1;
            const uint64_t most = (recordsEnd - recordsStart) / logfile::kRecordHeaderSize + 1;
            const uint64_t expected = count * (recordsEnd - recordsStart) / walked;
            const size_t room = static_cast<size_t>(std::min(expected + expected / 8 + 1, most));
            index.times.reserve(room);
            index.positions.reserve(room);
        }
        const size_t at = index.times.size();
        index.times.resize(at + count);
        index.positions.resize(at + count);
        uint32_t* times = index.times.data() + at;
        uint32_t* positions = index.positions.data() + at;
        for (size_t i = 0; i < count; ++i) {
            times[i] = fromLittleEndian(words[2 * i]);
            positions[i] = fromLittleEndian(words[2 * i + 1]);
        }
        return true;
    }
    bool reset(uint32_t record) {
        index.resets.push_back(static_cast<int32_t>(record));
        return true;
    }
};

// Writes the index behind the records while they are walked: the entries batch by batch at
// indexOffset + 4, the record count in front of them and the reset list behind them at the end.
class IndexOnDisk {
public:
    IndexOnDisk(int fd, uint64_t indexOffset) : fd(fd), indexOffset(indexOffset), next(indexOffset + 4) {}

    bool entries(const uint32_t* words, size_t n) {
        ok = ok && writeAll(words, n * 8, next);
        next += n * 8;
        count += static_cast<uint32_t>(n);
        return ok;
    }
    bool reset(uint32_t record) {
        resets.push_back(fromLittleEndian(record));
        return true;
    }

    // The reset list and the record count; true when every byte was written.
    bool finish() {
        resets.insert(resets.begin(), fromLittleEndian(static_cast<uint32_t>(resets.size())));
        const uint32_t countWord = fromLittleEndian(count);
        ok = ok && writeAll(resets.data(), resets.size() * 4, next) && writeAll(&countWord, 4, indexOffset);
        return ok;
    }

    // After finish: whether the index is byte for byte the one that lies at offset and ends the
    // file as it was, so that one can serve in its place.
    bool sameAsAt(uint64_t offset) {
        const uint64_t size = next + 4 * resets.size() - indexOffset;
        if (!ok || offset + size != indexOffset) return false;
        std::vector<unsigned char> from(static_cast<size_t>(std::min<uint64_t>(size, 256 << 10)));
        std::vector<unsigned char> to(from.size());
        for (uint64_t done = 0; done < size;) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(from.size(), size - done));
            if (readAll(from.data(), n, indexOffset + done) != n || readAll(to.data(), n, offset + done) != n ||
                std::memcmp(from.data(), to.data(), n) != 0)
                return false;
            done += n;
        }
        return true;
    }

private:
    size_t readAll(unsigned char* bytes, size_t size, uint64_t at) {
        size_t done = 0;
        while (done < size) {
            const ssize_t got = pread(fd, bytes + done, size - done, static_cast<off_t>(at + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        return done;
    }

    bool writeAll(const void* bytes, size_t size, uint64_t at) {
        const char* data = static_cast<const char*>(bytes);
        while (size > 0) {
            const ssize_t put = pwrite(fd, data, size, static_cast<off_t>(at));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            data += put;
            size -= static_cast<size_t>(put);
            at += static_cast<uint64_t>(put);
        }
        return true;
    }

    int fd;
    uint64_t indexOffset;
    uint64_t next;
    std::vector<uint32_t> resets;  // little-endian record numbers
    uint32_t count = 0;
    bool ok = true;
};

// Bytes of the records at given offsets, for checking a stored index against the records it
// claims to list; reads in small blocks, so scattered checks stay cheap.
class RecordProbe {
public:
    RecordProbe(std::FILE* file, uint64_t end) : file(file), end(end) {}

    // The size bytes at offset, or nullptr when the file (up to end) does not hold them all.
    const unsigned char* at(uint64_t offset, size_t size) {
        if (offset >= bufStart && offset - bufStart <= bufLen && size <= bufLen - (offset - bufStart))
            return buffer + (offset - bufStart);
        if (offset > end || size > end - offset || size > sizeof(buffer)) return nullptr;
        bufStart = offset;
        bufLen = readAt(file, buffer, static_cast<size_t>(std::min<uint64_t>(sizeof(buffer), end - offset)), offset);
        return size <= bufLen ? buffer : nullptr;
    }

private:
    std::FILE* file;
    uint64_t end;
    unsigned char buffer[16 << 10];
    uint64_t bufStart = 0;
    size_t bufLen = 0;
};

// Whether the stored entries and resets agree with the records they list, checked where damage
// would show first and cheapest: every record of the first and last stretch of the recording, one
// record every few megabytes between, and a spread of the reset records; with everyEntry, every
// record. An entry checked names a whole record header whose time matches, and whose length leads
// to the next entry (the last: to the index, or beyond it when the payload was cut short, or to a
// tail too short for a header).
bool indexMatchesRecords(std::FILE* file, uint64_t recordsStart, uint64_t indexOffset, const LogFileIndex& index,
                         bool everyEntry = false) {
    constexpr uint64_t kHeader = logfile::kRecordHeaderSize;
    constexpr uint64_t kEdge = 64 << 10;
    constexpr uint64_t kStride = 4 << 20;
    constexpr size_t kResetChecks = 256;
    const size_t count = index.positions.size();
    if (count == 0) return indexOffset - recordsStart < kHeader;
    if (index.positions[0] != recordsStart || index.times[0] != 0) return false;
    auto probe = std::make_unique<RecordProbe>(file, indexOffset);
    const unsigned char* first = probe->at(recordsStart, kHeader);
    if (!first) return false;
    const uint32_t firstTime = loadU32(first);
    auto attitudeResets = [&](uint64_t position, int32_t type, int32_t length) {
        if (type != ISensorData::ATTITUDE || length < Attitude_Data::kSerializedLength) return false;
        const unsigned char* payload = probe->at(position + kHeader, Attitude_Data::kSerializedLength);
        return payload && Attitude_Data::serializedResetRequest(payload) > 0;
    };
    uint64_t nextSample = recordsStart;
    for (size_t i = 0; i < count; ++i) {
        const uint64_t position = index.positions[i];
        const bool edge = everyEntry || position < recordsStart + kEdge || position + kEdge >= indexOffset;
        if (!edge && position < nextSample) continue;
        if (!edge) nextSample = position + kStride;
        const unsigned char* header = probe->at(position, kHeader);
        if (!header) return false;
        const uint32_t time = loadU32(header);
        const int32_t type = static_cast<int32_t>(loadU32(header + 4));
        const int32_t length = static_cast<int32_t>(loadU32(header + 8));
        if (time - firstTime != index.times[i]) return false;
        const uint64_t recordEnd = position + kHeader + static_cast<uint64_t>(length < 0 ? 0 : length);
        if (i + 1 < count) {
            if (length < 0 || recordEnd != index.positions[i + 1]) return false;
        } else if (length >= 0 && recordEnd <= indexOffset && indexOffset - recordEnd >= kHeader) {
            return false;  // a further record follows that the index leaves out
        }
        // A record that lies wholly in the recording is a reset exactly when the list says so.
        if (length >= 0 && recordEnd <= indexOffset) {
            const bool listed = std::binary_search(index.resets.begin(), index.resets.end(), static_cast<int32_t>(i));
            if (attitudeResets(position, type, length) != listed) return false;
        }
    }
    const size_t step = std::max<size_t>(1, index.resets.size() / kResetChecks);
    for (size_t r = 0; r < index.resets.size(); r += step) {
        const uint64_t position = index.positions[static_cast<size_t>(index.resets[r])];
        const unsigned char* header = probe->at(position, kHeader);
        if (!header) return false;
        if (!attitudeResets(position, static_cast<int32_t>(loadU32(header + 4)), static_cast<int32_t>(loadU32(header + 8))))
            return false;
    }
    return true;
}

// The index stored at indexOffset, checked for its own consistency: counts that account for every
// byte from indexOffset to the end of the file (so an index cut short, or one the file has grown
// past, is refused), positions ascending at least a record header apart inside
// [recordsStart, indexOffset), reset numbers ascending inside the record list.
bool readStoredIndex(std::FILE* file, uint64_t fileSize, uint32_t indexOffset, uint64_t recordsStart,
                     LogFileIndex& index) {
    constexpr uint64_t kHeader = logfile::kRecordHeaderSize;
    if (indexOffset < recordsStart || indexOffset > fileSize || fileSize - indexOffset < 8) return false;
    const uint64_t indexSize = fileSize - indexOffset;
    uint32_t word = 0;
    if (!readU32At(file, indexOffset, word) || static_cast<int32_t>(word) < 0) return false;
    const uint64_t count = word;
    if (count * 8 + 8 > indexSize) return false;
    uint32_t resetWord = 0;
    if (!readU32At(file, indexOffset + 4 + count * 8, resetWord) || static_cast<int32_t>(resetWord) < 0) return false;
    const uint64_t resetCount = resetWord;
    if (count * 8 + 8 + resetCount * 4 != indexSize) return false;

    index.times.resize(static_cast<size_t>(count));
    index.positions.resize(static_cast<size_t>(count));
    index.resets.resize(static_cast<size_t>(resetCount));
    std::vector<unsigned char> chunk(static_cast<size_t>(std::min<uint64_t>(256 << 10, indexSize)));
    uint64_t at = indexOffset + 4;
    uint64_t previousEnd = recordsStart;  // where the previous record's header ended
    for (size_t i = 0; i < count;) {
        const size_t entries = static_cast<size_t>(std::min<uint64_t>(chunk.size() / 8, count - i));
        if (readAt(file, chunk.data(), entries * 8, at) != entries * 8) return false;
        at += entries * 8;
        for (size_t k = 0; k < entries; ++k, ++i) {
            const uint32_t position = loadU32(chunk.data() + 8 * k + 4);
            if (position < previousEnd || position + kHeader > indexOffset) return false;
            index.times[i] = loadU32(chunk.data() + 8 * k);
            index.positions[i] = position;
            previousEnd = position + kHeader;
        }
    }
    at += 4;
    int64_t previousReset = -1;
    for (size_t r = 0; r < resetCount;) {
        const size_t entries = static_cast<size_t>(std::min<uint64_t>(chunk.size() / 4, resetCount - r));
        if (readAt(file, chunk.data(), entries * 4, at) != entries * 4) return false;
        at += entries * 4;
        for (size_t k = 0; k < entries; ++k, ++r) {
            const int32_t record = static_cast<int32_t>(loadU32(chunk.data() + 4 * k));
            if (record <= previousReset || static_cast<uint64_t>(record) >= count) return false;
            index.resets[r] = record;
            previousReset = record;
        }
    }
    return true;
}

// Whether the bytes from at to end are, byte for byte, the index of the count records before at
// that indexing writes: what it leaves when the index reached the disk and the header's update
// did not. Every entry and every reset is checked against the records, not a sample as
// readLogIndex does, so taking these bytes as the index changes none of them; bytes that differ
// anywhere stay records. Its size is checked first (two words read), the entries only when that
// fits.
bool leftoverIndexAt(std::FILE* file, uint64_t recordsStart, uint64_t at, uint64_t end, uint32_t count) {
    const uint64_t entriesEnd = at + 4 + 8 * static_cast<uint64_t>(count);
    if (at > kMaxPosition || at < recordsStart || end < entriesEnd + 4) return false;
    uint32_t word = 0;
    if (!readU32At(file, at, word) || word != count) return false;
    if (!readU32At(file, entriesEnd, word) || entriesEnd + 4 + 4 * static_cast<uint64_t>(word) != end) return false;
    LogFileIndex index;
    return readStoredIndex(file, end, static_cast<uint32_t>(at), recordsStart, index) &&
           indexMatchesRecords(file, recordsStart, at, index, true);
}

}  // namespace

uint64_t scanLogRecords(std::FILE* file, uint64_t recordsStart, uint64_t recordsEnd, LogFileIndex& index) {
    index.clear();
    IndexInMemory sink{index, recordsStart, recordsEnd};
    return walkLogRecords(file, recordsStart, recordsEnd, sink);
}

bool readLogIndex(std::FILE* file, uint64_t fileSize, uint32_t indexOffset, uint64_t recordsStart,
                  LogFileIndex& index) {
    index.clear();
    const bool sound = readStoredIndex(file, fileSize, indexOffset, recordsStart, index) &&
                       indexMatchesRecords(file, recordsStart, indexOffset, index);
    if (!sound) index.clear();
    return sound;
}

void calculateLogIndex(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::printf("Error: Unable to open LogFile: %s\n", path.c_str());
        return;
    }
    const uint64_t fileSize = fileSizeOf(file);
    uint32_t version = 0, indexOffset = 0, typeCount = 0;
    if (!readU32At(file, 0, version)) {
        // Too short to hold even a version: nothing a replay could use.
        std::printf("Error: LogFile %s is too short.\n", path.c_str());
        std::fclose(file);
        return;
    }
    if (version > 1) {
        std::printf("Error: LogFileVersion %i not supported.\n", static_cast<int>(version));
        std::fclose(file);
        return;
    }
    if (!readU32At(file, 4, indexOffset) || indexOffset != 0) {
        if (indexOffset != 0)
            std::printf("Error: Index already calculated.\n");
        else
            std::printf("Error: LogFile %s is too short.\n", path.c_str());
        std::fclose(file);
        return;
    }
    // A type list longer than the file (or negative) would make the scan start in nowhere.
    if (!readU32At(file, 8, typeCount) || static_cast<int32_t>(typeCount) < 0 ||
        static_cast<uint64_t>(typeCount) * 4 > fileSize - logfile::kFixedHeaderSize) {
        std::printf("Error: LogFile %s has a damaged header.\n", path.c_str());
        std::fclose(file);
        return;
    }
    if (fileSize > kMaxPosition) {
        std::printf("Error: LogFile %s is too large to index.\n", path.c_str());
        std::fclose(file);
        return;
    }
    const uint64_t recordsStart = logfile::kFixedHeaderSize + static_cast<uint64_t>(typeCount) * 4;
    std::fclose(file);

    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    file = fd < 0 ? nullptr : fdopen(fd, "r+b");
    if (!file) {
        if (fd >= 0) close(fd);
        std::printf("Error: Unable to open LogFile: %s\n", path.c_str());
        return;
    }
    // The index is written first and the header pointed at it last, both left to the kernel to
    // write out: the index is derived from the records, so instead of waiting for the disk the
    // reader checks a stored index against the file (its size, its order, a spread of records)
    // and lists the records again when an interruption left it cut short or missing.
    //
    // When the index reached the disk and the header's update did not, the file still reads as
    // "not indexed" with that index behind the records: the walk ends there when those bytes are
    // exactly the index of the records before them, and the header points at them instead of a
    // second copy, so they are never listed as records. Not a byte of the file changes but the
    // header's offset: bytes that differ from the index in any way stay records.
    IndexOnDisk index(fd, fileSize);
    const uint64_t recordsEnd = walkLogRecords(file, recordsStart, fileSize, index);
    bool ok = index.finish();
    if (ok && recordsEnd < fileSize) {
        // The copy just written goes again; the walk made sure the two agree, this makes sure.
        ok = index.sameAsAt(recordsEnd) && ftruncate(fd, static_cast<off_t>(fileSize)) == 0;
    }
    unsigned char offsetBytes[4];
    putU32(offsetBytes, static_cast<uint32_t>(recordsEnd));
    ok = ok && pwrite(fd, offsetBytes, 4, 4) == 4;
    if (!ok) {
        // Take back whatever part of the index reached the file.
        if (ftruncate(fd, static_cast<off_t>(fileSize)) != 0) {
        }
        std::printf("Error: Unable to write the index of LogFile: %s\n", path.c_str());
    }
    std::fclose(file);
}

std::string sanitizeLogFileName(const std::string& utf8Name) {
    std::string out = utf8Name;
    for (char& c : out) {
        const bool keep =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_';
        if (!keep) c = '_';
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

LogFileForwarder::LogFileForwarder(const std::string& fullPath, const TypeMapping& mapping)
    : SensorForwarderBase(mapping, logfile::kDefaultForwardPeriodMs,
                          static_cast<uint32_t>(getMilliSecs()) - 2u * logfile::kDefaultForwardPeriodMs),
      path(fullPath) {
    file = std::fopen(path.c_str(), "wb");
    if (file) {
        unsigned char header[logfile::kRecorderHeaderSize];
        putU32(header, static_cast<uint32_t>(logfile::kVersion));
        putU32(header + 4, 0);
        putU32(header + 8, ISensorData::TYPE_COUNT);
        for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) putU32(header + 12 + 4 * t, static_cast<uint32_t>(t));
        write(header, sizeof(header));
    } else {
        std::printf("Error: Unable to create LogFile: %s\n", path.c_str());
    }
    setPause(false);
    for (ISensor* sensor : getKnownSensors()) forward(sensor);
}

LogFileForwarder::~LogFileForwarder() {
    if (file) std::fclose(file);
    file = nullptr;
    std::printf("Writing Logfile index...");
    std::fflush(stdout);
    calculateLogIndex(path);
    std::printf("Complete\n");
}

std::string LogFileForwarder::getName() {
    std::string name = "Flight Recording: " + path;
    if (!file)
        name += " (cannot be created)";
    else if (writeFailed)
        name += " (write failed)";
    return name;
}

bool LogFileForwarder::write(const void* data, size_t size) {
    if (!file || writeFailed) return false;
    if (std::fwrite(data, 1, size, file) != size) {
        // A full disk: stop here rather than leave a record without its payload in the middle.
        writeFailed = true;
        std::printf("Error: Unable to write LogFile: %s\n", path.c_str());
        return false;
    }
    return true;
}

void LogFileForwarder::emitRecord(ISensor*, ISensorData::Type type, const void* data, int length) {
    unsigned char header[logfile::kRecordHeaderSize];
    putU32(header, static_cast<uint32_t>(getMilliSecs()));
    putU32(header + 4, static_cast<uint32_t>(type));
    putU32(header + 8, static_cast<uint32_t>(length));
    if (write(header, sizeof(header))) write(data, static_cast<size_t>(length));
}

// ---------------------------------------------------------------------------------------------

LogFileForwarderFactory::LogFileForwarderFactory(Context* context) : context(context) {}

void LogFileForwarderFactory::rebuildMapping() {
    mapping.clear();
    SensorManager* manager = context ? context->sensorManager : nullptr;
    if (!manager) return;
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) {
        const auto type = static_cast<ISensorData::Type>(t);
        mapping[type] = manager->getDefaultSensor(type);
    }
}

std::string LogFileForwarderFactory::makeRecordingPath(const std::string& typedUtf8Name) const {
    const std::string folder = context ? context->getPath("Logs/") : std::string();
    return folder + sanitizeLogFileName(typedUtf8Name) + ".dat";
}

bool LogFileForwarderFactory::setup() {
    using namespace irr;
    rebuildMapping();
    IrrlichtDevice* device = context->getIrrlichtDevice();
    gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    const std::wstring prompt = L"Please enter the new logfile name (characters: 0-9,A-Z,a-z,-,_):\n(Folder: " +
                                convertUtf8ToWString(context->getPath("Logs/")) + L")";
    gui::IGUIElement* dialog = addInputDialog(gui, L"", prompt.c_str(), L"Logfile", true, true, 1000, 1001, 1002);
    gui::IGUIElement* edit = dialog->getElementFromId(1000, true);
    if (edit) edit->setID(-6);

    bool accepted = false;
    bool done = false;
    ScreenLoopOptions loop;
    loop.clearColour = video::SColor(255, 127, 127, 127);
    loop.keepRunning = [&] { return !done; };
    loop.sensors = ScreenLoopOptions::SENSORS_BEFORE_EVENTS;
    loop.events = ModalEvents::AllQueued;
    loop.onEvent = [&](const SEvent& event) {
        if (event.EventType != EET_GUI_EVENT) return;
        const gui::EGUI_EVENT_TYPE kind = event.GUIEvent.EventType;
        const int id = event.GUIEvent.Caller ? event.GUIEvent.Caller->getID() : 0;
        if (kind == gui::EGET_EDITBOX_ENTER || (kind == gui::EGET_BUTTON_CLICKED && id == 1001)) {
            accepted = true;
            done = true;
        } else if (kind == gui::EGET_BUTTON_CLICKED && id == 1002) {
            done = true;
        }
    };
    loop.stopAfterEvents = true;
    // A screen change ends the dialog unanswered.
    loop.onFrameWork = [](int screenChange) { return screenChange != 0; };
    loop.renderBeforeGUI = true;
    loop.textInput = true;
    runScreenLoop(context, loop);

    if (!accepted) {
        dialog->remove();
        return false;
    }
    const std::string typed = edit ? convertWStringToUtf8String(edit->getText()) : std::string();
    dialog->remove();
    const std::string candidate = makeRecordingPath(typed);
    // Find out now whether the file can be made: a recorder that cannot write must not be listed
    // as recording. Opening for append neither truncates an existing file nor leaves garbage.
    std::FILE* probe = std::fopen(candidate.c_str(), "ab");
    if (!probe) {
        const std::wstring text = L"The recording cannot be created:\n" + convertUtf8ToWString(candidate);
        new CMBox(device, text, 0.75f, 0.75f, L"Ok", nullptr);
        return false;
    }
    std::fclose(probe);
    recordingPath = candidate;
    return true;
}

ISensorForwarder* LogFileForwarderFactory::Create() {
    return new LogFileForwarder(recordingPath, mapping);
}
