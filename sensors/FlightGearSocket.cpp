/*
 * Receives the simulator's fixed-length binary records over UDP and converts between their bytes
 * and FlightGearData. The constructor binds the socket; recv then takes one datagram per call and
 * passes it on to decodeFlightGearRecord if its length fits. Encoding and decoding share
 * forEachField, which alone defines the wire layout.
 */
#include "sensors/FlightGearSocket.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

#include "common/ByteReader.h"
#include "core/Logger.h"
#include "fusion/RecordBytes.h"
#include "common/SimpleSockets.h"

namespace {

// Fills from the last byte backwards, taking the lowest eight bits each time: 0x0102 in four bytes
// becomes 00 00 01 02.
void writeBigEndian(unsigned char* p, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        p[i] = static_cast<unsigned char>(v & 0xffu);
        v >>= 8;
    }
}

void putDouble(unsigned char* data, int& offset, double value) {
    uint64_t bits;
    // Copies the bit pattern, as a conversion to an integer would lose the fraction; 1.0 is sent
    // as 3F F0 and six zero bytes.
    std::memcpy(&bits, &value, sizeof bits);
    writeBigEndian(data + offset, bits, 8);
    offset += 8;
}

void putInt32(unsigned char* data, int& offset, int32_t value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeBigEndian(data + offset, bits, 4);
    offset += 4;
}

// Both directions walk the fields in wire order through one list, so they cannot disagree.
template <class Record, class DoubleOp, class IntOp>
void forEachField(Record& r, DoubleOp onDouble, IntOp onInt) {
    // This order is the protocol: moving a field here keeps encoder and decoder in agreement but
    // breaks both against the simulator. With three values each in rotation and rate, there are 18
    // doubles and 6 integers, 18 * 8 + 6 * 4 = 168 bytes, and kFlightGearRecordLength has to match
    // that sum.
    for (auto& v : r.rotation) onDouble(v);
    for (auto& v : r.rate) onDouble(v);
    for (auto* v : {&r.accX, &r.accY, &r.accZ, &r.groundTrack, &r.groundSpeed, &r.altitude, &r.latitude, &r.longitude,
                    &r.verticalSpeed, &r.temperature})
        onDouble(*v);
    for (auto* v : {&r.utcHour, &r.utcMinute, &r.utcSecond, &r.day, &r.month, &r.year}) onInt(*v);
    onDouble(r.pressure);
    onDouble(r.kias);
}

// A datagram socket bound to one local address instead of every interface; a re-created handle
// binds to the same address again.
class AddressBoundUDPSocket : public IPv4UDPSocket {
public:
    explicit AddressBoundUDPSocket(const in_addr& address) { local.sin_addr = address; }
    bool bind(int port, bool reuse) override {
        canReceive = true;
        // Works on a copy, so the stored address stays as given and the port is set anew at each
        // bind.
        sockaddr_in a = local;
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        return bindAny(port, reuse, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    }

private:
    sockaddr_in local{};
};

}  // namespace

bool decodeFlightGearRecord(const unsigned char* data, int length, FlightGearData& out) {
    // Only the exact length is accepted, so the reader cannot run out in the middle, and a refused
    // datagram leaves out untouched. The values themselves are not checked: a NaN passes, which is
    // why applyRecord tests the heading.
    if (!data || length != kFlightGearRecordLength) return false;
    FlightGearData r;
    ByteReader reader(data, static_cast<size_t>(length));
    forEachField(
        r, [&](double& v) { v = reader.readBE<double>(); }, [&](int32_t& v) { v = reader.readBE<int32_t>(); });
    out = r;
    return true;
}

void encodeFlightGearRecord(const FlightGearData& in, unsigned char out[kFlightGearRecordLength]) {
    // Both put functions advance this offset. The array parameter is a plain pointer, so the
    // caller must provide all kFlightGearRecordLength bytes.
    int offset = 0;
    forEachField(
        in, [&](const double& v) { putDouble(out, offset, v); }, [&](const int32_t& v) { putInt32(out, offset, v); });
}

void FlightGearData::print() const {
    std::printf("FlightGearData: Rotation: %f, %f, %f\n", rotation[0], rotation[1], rotation[2]);
    std::printf("Rate: %f, %f, %f\n", rate[0], rate[1], rate[2]);
    std::printf("Acc: %f, %f, %f\n", accX, accY, accZ);
    std::printf("Groundtrack: %f\n", groundTrack);
    std::printf("Groundspeed: %f\n", groundSpeed);
    std::printf("Altitude: %f\n", altitude);
    std::printf("latitude: %f, longitude: %f\n", latitude, longitude);
    std::printf("Vertical Speed: %f\n", verticalSpeed);
    std::printf("Temperature: %f\n", temperature);
    std::printf("UTC: %i:%i:%i\n", utcHour, utcMinute, utcSecond);
    std::printf("Date: %i/%i/%i\n", year, month, day);
    std::printf("Pressure: %f\n", pressure);
    std::printf("Kias: %f\n", kias);
}

FlightGearSocket::FlightGearSocket(int port, const std::string& bindAddress) : buffer(new unsigned char[kBufferSize]) {
    in_addr address{};
    // Only a literal address is taken: a typing error must not widen the socket to every
    // interface.
    if (::inet_pton(AF_INET, bindAddress.c_str(), &address) == 1) {
        socket = std::make_unique<AddressBoundUDPSocket>(address);
        bound = socket->bind(port, true);
    } else {
        // This socket is not bound and receives nothing; it exists because getSocketHandle uses
        // the pointer without a test.
        socket = std::make_unique<IPv4UDPSocket>();
        logLine("FlightGearSocket bind address is not an IPv4 address: \"" + bindAddress + "\"\n");
    }
    // Construction does not fail on a refused port or address; recv then returns false at each
    // call, and the sensor learns the state from isBound.
    if (!bound) logLine("FlightGearSocket bind failed.\n");
    if (bound) requestReceiveBuffer(*socket);
}

FlightGearSocket::~FlightGearSocket() = default;

int FlightGearSocket::getSocketHandle() const {
    return socket->getSocketHandle();
}

bool FlightGearSocket::recv(FlightGearData& out) {
    if (!bound) return false;
    const int n = socket->recv(buffer.get(), kBufferSize, false);
    // A datagram of another length is reported and dropped, while a result of zero or less passes
    // silently, as an empty queue is normal between records.
    if (n == kFlightGearRecordLength) return decodeFlightGearRecord(buffer.get(), n, out);
    if (n > 0)
        reportRecordProblem("FlightGearSocket",
                            "FlightGearSocket #read bytes does not match the protocol: " + std::to_string(n) + "\n");
    return false;
}
