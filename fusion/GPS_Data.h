#pragma once
// One GNSS fix: UTC time and date, position, altitude, fix quality and dilution of precision,
// ground speed, track and magnetic variation. Each group has an availability flag; while a flag is
// false its fields hold stale or not-available values and must not be used. Note latitude before
// longitude, unlike ChartPosition and Position_Data.
//
// Serialized form, 128 bytes, the fields in declaration order, packed; the eight flags are the
// last eight bytes.
#include <cstdint>
#include <string>

#include "fusion/ISensorData.h"

class GPS_Data : public ISensorData {
public:
    GPS_Data() = default;

    Type getType() const override { return GPS; }
    const void* serialize(int* length) override;
    // Reads the first 128 bytes; a shorter form is refused and the record keeps its values.
    void deserialize(const void* data, int length) override;
    // toString and a line break.
    void print() override;

    // Degrees and decimal minutes with the hemisphere letter, such as 33° 51.90' S.
    std::wstring calcLatitudeString() const;
    std::wstring calcLongitudeString() const;
    // Multi-line debug text of every field.
    std::string toString() const;

    int32_t hour = -1;
    int32_t minute = -1;
    int32_t second = -1;
    int32_t millisecond = -1;
    // Milliseconds; sources that read NMEA set the UTC time of day.
    uint32_t timeStamp = 0;
    double latitude = -1.0;   // degrees, north positive
    double longitude = -1.0;  // degrees, east positive
    int32_t fixQuality = 0;   // 0 no fix
    int32_t satellites = -1;
    double altitude = -1.0;  // metres above mean sea level
    int32_t fixType = 1;     // 1 no fix, 2 two-dimensional, 3 three-dimensional
    double pdop = -1.0;
    double hdop = -1.0;
    double vdop = -1.0;
    int32_t status = 0;  // position, velocity and track: 1 valid, 0 not valid
    int32_t day = -1;
    int32_t month = -1;
    int32_t year = -1;                   // as the source delivers it (two digits from NMEA)
    double groundSpeed = -1.0;           // knots
    double groundTrack = -1.0;           // degrees true
    double magneticVariation = -9999.0;  // degrees
    bool timeAvail = false;
    bool positionAvail = false;
    bool altitudeAvail = false;
    bool dopAvail = false;
    bool dateAvail = false;
    bool speedAvail = false;
    bool trackAvail = false;
    bool magVarAvail = false;

    // Which of the position, altitude, ground speed and track the sentences behind this record
    // brought themselves. The flags above keep what earlier sentences brought (a GGA carries no
    // speed or track, an RMC no altitude), so only this says that a value was measured again:
    // a reader that takes a value as current, or as a sample of a turn or climb, from the flags
    // alone would take the last RMC's track at every GGA's time. Not part of the serialized
    // form; a source that does not read sentences leaves it unknown, and the flags above stand.
    struct Brought {
        bool known = false;
        bool position = false;
        bool altitude = false;
        bool speed = false;
        bool track = false;
        // Also what the other brought (known if either is).
        void add(const Brought& other) {
            known = known || other.known;
            position = position || other.position;
            altitude = altitude || other.altitude;
            speed = speed || other.speed;
            track = track || other.track;
        }
    };
    Brought brought;
    // brought when known; otherwise the flags above.
    Brought broughtOrAvailable() const {
        if (brought.known) return brought;
        return Brought{true, positionAvail, altitudeAvail, speedAvail, trackAvail};
    }
    // For a source that hands over one record per pass of several sentences (a GGA and an RMC
    // often come in one): a new pass has brought nothing yet, and each sentence taken in it
    // replaces the record while what the pass brought adds up.
    void startPass() { brought = Brought{brought.known}; }
    void takeSentence(const GPS_Data& parsed) {
        const Brought before = brought;
        *this = parsed;
        brought.add(before);
    }

    static constexpr int kSerializedLength = 128;

private:
    unsigned char packed[kSerializedLength] = {};
    int packedLength = kSerializedLength;
};
