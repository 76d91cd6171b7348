#pragma once
// A snapshot of one raw source of the sensor fusion: accelerometer, gyro and magnetometer vectors
// with their availability, the source's integrated orientation, the rotation since the previous
// snapshot with its interval, the latest GNSS fix and the receiver's raw NMEA text. Recorded and
// forwarded like any other record so the fusion's inputs can be replayed.
//
// Serialized form (G = 128, the GNSS form's length; N = the NMEA text's length), 372 + N bytes:
// G (int32), the GNSS form, N (int32), the text without terminator, acc, gyr, mag (three doubles
// each), the four flags, m and delta (nine doubles each, row by row), deltaT0, deltaT1.
#include <string>

#include "fusion/GPS_Data.h"
#include "fusion/ISensorData.h"
#include "common/Matrix3x3.h"

class Raw_Data : public ISensorData {
public:
    Raw_Data();
    // The copy gets a fresh serialize buffer of the source's capacity.
    Raw_Data(const Raw_Data& other);
    Raw_Data& operator=(const Raw_Data& other);
    ~Raw_Data() override;

    Type getType() const override { return RAW; }
    // The bytes stay valid until the next serialize call on this record or its destruction.
    const void* serialize(int* length) override;
    // A form whose GNSS length is negative or larger than length prints a length error; a form
    // that does not hold all the parts its lengths announce is refused too. Either way the
    // record keeps all its values.
    void deserialize(const void* data, int length) override;
    void print() override;

    // Replaces the serialize buffer by a new one of exactly size bytes (its old bytes are not
    // kept) and returns it.
    unsigned char* reAllocate(int size);
    int getBufferCapacity() const { return bufferCapacity; }

    // Every field but gps, rawNMEA and gpsAvail, on several lines.
    std::string toString() const;

    GPS_Data gps;
    std::string rawNMEA;
    irr::core::vector3d<double> acc{0.0, 0.0, 0.0};
    irr::core::vector3d<double> gyr{0.0, 0.0, 0.0};
    irr::core::vector3d<double> mag{0.0, 0.0, 0.0};
    bool accAvail = false;
    bool gyrAvail = false;
    bool magAvail = false;
    bool gpsAvail = false;
    Matrix3x3 m;           // integrated orientation of the source
    Matrix3x3 delta;       // rotation since the previous snapshot
    double deltaT0 = 0.0;  // seconds: the interval that delta covers
    double deltaT1 = 0.0;

    // The form without the NMEA text.
    static constexpr int kFixedLength = GPS_Data::kSerializedLength + 244;

private:
    unsigned char* buffer = nullptr;
    int bufferCapacity = 0;
};

// Move three doubles (x, y, z) or the nine doubles of a matrix (row by row) and advance offset by
// 24 or 72. The caller makes sure the bytes are there.
void writeVector(unsigned char* buffer, int& offset, const irr::core::vector3d<double>& v);
void readVector(const unsigned char* buffer, int& offset, irr::core::vector3d<double>& v);
void writeMatrix(unsigned char* buffer, int& offset, const Matrix3x3& matrix);
void readMatrix(const unsigned char* buffer, int& offset, Matrix3x3& matrix);
