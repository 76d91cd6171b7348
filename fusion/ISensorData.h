#pragma once
// A sensor data record: one measured quantity of a fixed kind. Records are made empty through the
// record factory of their type and filled by the sensors. Every record packs its fields into a
// little-endian byte string (no header, type or length: the recording, datagram or sensor-unit
// frame around it carries those) and can be overwritten from such a string.

class ISensorData {
public:
    // The numbers are stored in recordings, datagrams and settings and never change. The fixed
    // underlying type makes any stored number a value of the type, so range checks on numbers
    // read from outside are defined.
    enum Type : int {
        GPS = 0,
        ATTITUDE = 1,
        HEADING = 2,
        ACCELERATION = 3,
        POSITION = 4,
        ALTITUDE = 5,
        GROUND_SPEED = 6,
        VERTICAL_SPEED = 7,
        TURN_RATE = 8,
        AIR_SPEED = 9,
        INSIDE_PRESSURE = 10,
        OUTSIDE_PRESSURE = 11,
        INSIDE_TEMPERATURE = 12,
        OUTSIDE_TEMPERATURE = 13,
        RAW = 14,
        TRAFFIC = 15,
        LOCALIZER = 16,
        GLIDESLOPE = 17,
        UAT_UPLINK = 18,
        ANGLE_OF_ATTACK = 19,
        EXTENDED_HEADING = 20,
        ENGINE = 21,
        WIDEBAND = 22,
        TYPE_COUNT = 23
    };

    virtual Type getType() const = 0;
    // Packs the fields, stores the form's length in bytes through length and returns the first
    // byte. The bytes belong to the record (see each record for how long they stay valid).
    virtual const void* serialize(int* length) = 0;
    // Overwrites the fields carried by the form from length bytes at data; never reads past
    // length.
    virtual void deserialize(const void* data, int length) = 0;
    // A human-readable line or a few about the record, on standard output.
    virtual void print() = 0;
    virtual ~ISensorData() = default;
};
