#pragma once
// Reads the "SDat" datagrams of another device's UDP forwarder (layout in UDPForwarder.h). A
// record is found by its magic at any byte position; after a good record the search goes on
// behind its payload, after a bad one at the next byte. A record is dropped when its header or
// payload is cut off, its length is negative, its type unknown, its checksum wrong or no record
// factory exists for its type; drops are counted and reported at a limited rate. Nothing is read
// past the datagram and nothing is allocated from a length field.
#include <cstdint>
#include <functional>
#include <vector>

#include "fusion/ISensor.h"
#include "fusion/ISensorData.h"

class SensorManager;

// One well-formed record of a datagram, before its payload is read.
struct SDatFrame {
    ISensorData::Type type;
    // The sender's warning byte; a value above WRONG counts as WRONG.
    ISensor::WarningLevel warning;
    uint8_t sequence;
    const uint8_t* payload;  // inside the datagram
    int length;
};

// A bad record met by the scanner. For an unknown type or a wrong checksum the record's bounds are
// sound and type and sequence hold the bytes as sent; for the other reasons they are 0.
struct SDatRefusal {
    enum Reason { HeaderCutOff, NegativeLength, PayloadCutOff, UnknownType, WrongChecksum };
    Reason reason;
    int offset;  // of the magic in the datagram
    int32_t type;
    uint8_t sequence;
};

// Calls onFrame for every well-formed record of the datagram in order and returns their number;
// dropped (when not null) is increased by the number of bad records met. Bad records are reported
// at a limited rate, or, when onRefused is given, handed to it in datagram order instead (a
// receiver that keeps sequence state sees every whole record).
int scanSDatDatagram(const void* datagram, int length, const std::function<void(const SDatFrame&)>& onFrame,
                     unsigned* dropped = nullptr, const std::function<void(const SDatRefusal&)>& onRefused = nullptr);

class SDatReader {
public:
    // One record read from a datagram.
    struct Item {
        ISensorData::Type type;
        ISensorData* record;  // owned by the reader, overwritten by later datagrams
        ISensor::WarningLevel warning;
        uint8_t sequence;
    };
    // Asked before a record's payload is read; false skips the record (a late one, say) so the
    // reader's record of that type keeps its data.
    using Accept = std::function<bool(const SDatFrame&)>;

    // The records are made through the manager's record factories, once per type.
    explicit SDatReader(SensorManager* manager);
    ~SDatReader();
    SDatReader(const SDatReader&) = delete;
    SDatReader& operator=(const SDatReader&) = delete;

    // Deserializes the accepted records of one datagram and returns them in datagram order. A
    // type met twice in a datagram keeps one item, at its first place, with the later record's
    // data, warning and sequence. The list is valid until the next read.
    const std::vector<Item>& read(const void* datagram, int length, const Accept& accept = nullptr);

    // The reader's record of the type, null before one was read.
    ISensorData* getRecord(ISensorData::Type type) const;
    // Records dropped since construction.
    unsigned getDroppedCount() const { return dropped; }

private:
    SensorManager* manager;
    ISensorData* records[ISensorData::TYPE_COUNT] = {};
    std::vector<Item> items;
    unsigned dropped = 0;
};
