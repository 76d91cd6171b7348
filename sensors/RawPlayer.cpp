#include "sensors/RawPlayer.h"

#include <cstdio>

#include "common/ByteReader.h"
#include "common/mathUtils.h"
#include "common/timing.h"

RawPlayer::RawPlayer(const std::string& dataFile, const std::string& indexFile) : data(dataFile, std::ios::binary) {
    // Entries are checked against the data file, so a damaged index can neither make the player
    // read outside the data nor allocate more than the file holds.
    uint64_t dataSize = 0;
    if (data) {
        data.seekg(0, std::ios::end);
        const std::streamoff end = data.tellg();
        dataSize = end > 0 ? static_cast<uint64_t>(end) : 0;
        data.seekg(0, std::ios::beg);
    }
    std::ifstream index(indexFile, std::ios::binary);
    unsigned char raw[RawIndexEntry::serializedLength];
    size_t dropped = 0;
    // A trailing partial entry fails the read and ends the loop.
    while (index.read(reinterpret_cast<char*>(raw), sizeof(raw))) {
        ByteReader fields(raw, sizeof(raw));
        RawIndexEntry entry;
        entry.offset = fields.readLE<uint32_t>();
        entry.timeStamp = fields.readLE<uint32_t>();
        entry.length = fields.readLE<int32_t>();
        if (entry.length < 0 || entry.offset + static_cast<uint64_t>(entry.length) > dataSize) {
            ++dropped;
            continue;
        }
        entries.push_back(entry);
    }
    if (dropped > 0)
        std::printf("Raw player: %zu index entries point outside the data file %s and are skipped\n", dropped,
                    dataFile.c_str());
    if (!entries.empty()) readCurrentIndex();
}

void RawPlayer::readCurrentIndex() {
    block.clear();
    blockLoaded = false;
    if (current >= entries.size()) return;
    const RawIndexEntry& entry = entries[current];
    // A failed earlier read leaves the stream failed; clear it so one bad read does not end the
    // playback.
    data.clear();
    if (data.tellg() != static_cast<std::streamoff>(entry.offset)) data.seekg(entry.offset);
    block.resize(static_cast<size_t>(entry.length));
    blockLoaded = block.empty() || static_cast<bool>(data.read(block.data(), entry.length));
    if (!blockLoaded) block.clear();
    referenceTimeStamp = entry.timeStamp;
    referenceClock = static_cast<uint32_t>(getMilliSecs());
}

const char* RawPlayer::read(int& length) {
    block.clear();
    blockLoaded = false;
    length = 0;
    if (entries.empty()) return nullptr;
    const size_t next = (current + 1) % entries.size();
    if (next != 0) {
        const int32_t elapsed = static_cast<int32_t>(TimeDiff(static_cast<uint32_t>(getMilliSecs()), referenceClock));
        const int32_t due = static_cast<int32_t>(TimeDiff(entries[next].timeStamp, referenceTimeStamp));
        if (elapsed < due) return nullptr;
    }
    current = next;
    readCurrentIndex();
    // A block the data file no longer yields is skipped rather than handed out as empty bytes.
    if (!blockLoaded) return nullptr;
    length = static_cast<int>(block.size());
    // An entry of 0 bytes still counts as delivered: a valid pointer with length 0.
    return block.empty() ? "" : block.data();
}

void RawPlayer::setPlayPosition(float fraction) {
    if (entries.empty()) return;
    // The caller promises 0 to 1; anything else (NaN too) is held to the ends.
    if (!(fraction >= 0.0f)) fraction = 0.0f;
    if (fraction > 1.0f) fraction = 1.0f;
    const float position = static_cast<float>(entries.size() - 1) * fraction + 0.5f;
    current = static_cast<size_t>(position);
    if (current >= entries.size()) current = entries.size() - 1;
    readCurrentIndex();
}
