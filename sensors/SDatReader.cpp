/*
 * Scans a datagram for records, checks each one's bounds, type and checksum, and hands the good
 * ones on as frames. The scanner keeps no state between calls; SDatReader::read runs it with a
 * callback that creates a record object per type on first need, fills it and lists it. Frames
 * point into the caller's datagram, so that buffer must outlive the scan. Returned items point at
 * the reader's own records, which later reads fill again.
 */
#include "sensors/SDatReader.h"

#include <cstring>
#include <string>

#include "common/ByteReader.h"
#include "fusion/RecordBytes.h"
#include "sensors/SensorManager.h"
#include "sensors/UDPForwarder.h"

namespace {

// The first text leaves out the offset, so it is the same for every drop with one reason.
void reportDrop(const char* reason, int offset) {
    reportRecordProblem(std::string("SDat ") + reason,
                        "SDat record dropped at byte " + std::to_string(offset) + ": " + reason + "\n");
}

}  // namespace

int scanSDatDatagram(const void* datagram, int length, const std::function<void(const SDatFrame&)>& onFrame,
                     unsigned* dropped, const std::function<void(const SDatRefusal&)>& onRefused) {
    const auto* bytes = static_cast<const uint8_t*>(datagram);
    if (!bytes || length <= 0) return 0;
    int found = 0;
    auto drop = [&](SDatRefusal::Reason reason, const char* text, int offset, int32_t type = 0, uint8_t sequence = 0) {
        if (dropped) ++*dropped;
        if (onRefused)
            onRefused(SDatRefusal{reason, offset, type, sequence});
        else
            reportDrop(text, offset);
    };
    int i = 0;
    // A tail of one to three bytes cannot hold the magic and ends the scan without counting as a
    // drop.
    while (length - i >= 4) {
        if (std::memcmp(bytes + i, SDat, 4) != 0) {
            ++i;
            continue;
        }
        const int left = length - i;
        if (left < sdatHeaderSize) {
            drop(SDatRefusal::HeaderCutOff, "header cut off", i);
            break;  // no further magic can be followed by a whole header either
        }
        const uint8_t* record = bytes + i;
        ByteReader header(record, sdatHeaderSize);
        const int32_t type = header.le<int32_t>(4);
        const int32_t payloadLength = header.le<int32_t>(8);
        // Compared without adding to the length field, so a huge value cannot overflow.
        if (payloadLength < 0) {
            drop(SDatRefusal::NegativeLength, "negative length", i);
        } else if (payloadLength > left - sdatHeaderSize) {
            drop(SDatRefusal::PayloadCutOff, "payload cut off", i);
        } else if (type < 0 || type >= ISensorData::TYPE_COUNT) {
            // Tested before the checksum, so a record failing both is refused as an unknown type.
            drop(SDatRefusal::UnknownType, "unknown type", i, type, record[14]);
        } else if (calcCheckSum(record, sdatHeaderSize + payloadLength, 12) != record[12]) {
            // The sum runs over header and payload, so it may be taken only after both length
            // checks have passed.
            drop(SDatRefusal::WrongChecksum, "checksum mismatch", i, type, record[14]);
        } else {
            SDatFrame frame;
            frame.type = static_cast<ISensorData::Type>(type);
            frame.warning =
                record[13] <= ISensor::WRONG ? static_cast<ISensor::WarningLevel>(record[13]) : ISensor::WRONG;
            frame.sequence = record[14];
            frame.payload = record + sdatHeaderSize;
            frame.length = payloadLength;
            ++found;
            if (onFrame) onFrame(frame);
            // Stepping over the whole record keeps magic bytes inside its payload from being taken
            // for another record.
            i += sdatHeaderSize + payloadLength;
            continue;
        }
        // The length of a bad record cannot be trusted: look for the next magic from the next byte.
        ++i;
    }
    return found;
}

SDatReader::SDatReader(SensorManager* manager) : manager(manager) {}

SDatReader::~SDatReader() {
    // Slots of types never met are still null, which delete accepts.
    for (ISensorData* record : records) delete record;
}

ISensorData* SDatReader::getRecord(ISensorData::Type type) const {
    if (type < 0 || type >= ISensorData::TYPE_COUNT) return nullptr;
    return records[type];
}

const std::vector<SDatReader::Item>& SDatReader::read(const void* datagram, int length, const Accept& accept) {
    items.clear();
    scanSDatDatagram(
        datagram, length,
        [&](const SDatFrame& frame) {
            if (accept && !accept(frame)) return;
            ISensorData*& record = records[frame.type];
            if (!record && manager) record = manager->createSensorData(frame.type);
            // A factory of another type would put foreign bytes into the wrong class.
            if (record && record->getType() != frame.type) {
                // The slot goes back to null, so the next accepted frame of this type asks the
                // factory again.
                delete record;
                record = nullptr;
            }
            if (!record) {
                // The scanner has already passed this frame as good, so the drop is counted here,
                // in the same counter the scanner raises.
                ++dropped;
                reportRecordProblem("SDat no record",
                                    "SDat record dropped: no record of type " + std::to_string(frame.type) + "\n");
                return;
            }
            record->deserialize(frame.payload, frame.length);
            // The item already points at the record just filled, so only warning and sequence need
            // updating: frames of types 0, 3, 0 give two items, 0 then 3, with the third frame's
            // values in the first.
            for (Item& item : items) {
                if (item.type == frame.type) {
                    item.warning = frame.warning;
                    item.sequence = frame.sequence;
                    return;
                }
            }
            items.push_back(Item{frame.type, record, frame.warning, frame.sequence});
        },
        &dropped);
    return items;
}
