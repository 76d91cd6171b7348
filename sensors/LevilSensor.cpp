/*
 * Turns the bytes of a serial line into four records that change together. Update reads what has
 * arrived and feeds it to the parser, which keeps its state between calls, so a sentence may be
 * split over several reads. Each completed sentence goes to useSentence, which fills the records
 * and marks their receipts. Byte arrival (lastBytes) decides the connection, while the receipts
 * decide whether a record is current.
 */
#include "sensors/LevilSensor.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "common/Matrix3x3.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "sensors/ComGPSReceiver.h"

namespace {


// Reads the leading number and ignores what follows it: "12*3F" gives 12. Empty, non-numeric or
// overflowing text gives zero.
template <typename T>
T readField(const std::string& text) {
    std::istringstream in(text);
    T value{};
    in >> value;
    return in.fail() ? T{} : value;
}

}  // namespace

LevilSensor::LevilSensor(std::string device, int bufferSize, int timeoutMs, int baudRate)
    : device(std::move(device)), timeoutMs(timeoutMs), baudRate(baudRate) {
    // Counts as a first arrival, so an open line has the full timeout to deliver before
    // isConnected turns false.
    lastBytes = static_cast<uint32_t>(getMilliSecs());
    if (bufferSize < 0) {
        std::fprintf(stderr, "LevilSensor: buffer size %d read as %d\n", bufferSize, ComGPSReceiver::kDefaultBufferSize);
        bufferSize = ComGPSReceiver::kDefaultBufferSize;
    }
    buffer.resize(static_cast<size_t>(bufferSize));
    // The parameter of the same name was moved from above, hence the member.
    openSerialSensorLine(serial, this->device, baudRate, timeoutMs);
}

LevilSensor::~LevilSensor() { serial.close(); }

bool LevilSensor::Update() {
    updated = false;
    // A line that is not open is tried again by the read, once its time has come.
    if (buffer.empty()) return false;
    const int n = serial.recv(buffer.data(), static_cast<int>(buffer.size()));
    if (n < 1) return false;
    lastBytes = static_cast<uint32_t>(getMilliSecs());
    // One read may complete several sentences; the records then hold the last one used.
    for (int i = 0; i < n; ++i)
        if (parser.parse(buffer[static_cast<size_t>(i)])) useSentence(parser);
    return updated;
}

void LevilSensor::useSentence(const LevilOutputParser& s) {
    if (s.getName() != "$RPYL" || s.getValueCount() != 8) return;
    if (readField<int>(s.getValue(6)) != 0) return;
    // Angles and turn rate arrive in tenths: "125" is 12.5.
    const double r = readField<double>(s.getValue(0)) / 10.0;
    const double p = readField<double>(s.getValue(1)) / 10.0;
    const double h = readField<double>(s.getValue(2)) / 10.0;
    const double a = readField<double>(s.getValue(3)) / 10.0 / kDegreesPerRadian;
    const double rate = readField<double>(s.getValue(4)) / 10.0;
    // Thousandths of g to m/s²: 1000 gives 9.81.
    const double g = readField<double>(s.getValue(5)) * 0.00981;
    attitude.timeStamp = acceleration.timeStamp = heading.timeStamp = turnRate.timeStamp = lastBytes;
    attitude.resetRequest = 0;
    attitude.orientation = createYawMatrix(h / kDegreesPerRadian) * createPitchMatrix(-p / kDegreesPerRadian) *
                           createRollMatrix(-r / kDegreesPerRadian);
    heading.heading = h;
    // An angle of 0 puts all of g on negative y, 90 degrees all of it on positive x.
    acceleration.x = g * std::sin(a);
    acceleration.y = -g * std::cos(a);
    acceleration.z = 0.0;
    turnRate.turnRate = rate;
    for (ISensorData::Type type : getSupportedDataTypes()) receipts.mark(type);
    updated = true;
}

// The pointers lead to members that the next used sentence overwrites. Support is decided here
// too, so keep these cases in step with getSupportedDataTypes, whose types useSentence marks.
ISensorData* LevilSensor::getData(ISensorData::Type type) {
    switch (type) {
        case ISensorData::ATTITUDE: return &attitude;
        case ISensorData::HEADING: return &heading;
        case ISensorData::ACCELERATION: return &acceleration;
        case ISensorData::TURN_RATE: return &turnRate;
        default: return nullptr;
    }
}

std::vector<ISensorData::Type> LevilSensor::getSupportedDataTypes() {
    return {ISensorData::ATTITUDE, ISensorData::ACCELERATION, ISensorData::HEADING, ISensorData::TURN_RATE};
}

bool LevilSensor::isConnected() const {
    return serial.isOpen() && TimeDiff(static_cast<uint32_t>(getMilliSecs()), lastBytes) < static_cast<uint32_t>(timeoutMs);
}

// Stricter than isConnected: bytes that form no usable sentence keep the line connected while the
// records go out of date.
bool LevilSensor::hasCurrentData(ISensorData::Type type) {
    return getData(type) != nullptr && receipts.isCurrentWithin(type, timeoutMs);
}

ISensor::WarningLevel LevilSensor::getWarning(ISensorData::Type type) {
    return isConnected() ? levelWhileCurrent(type, MAYBE_WRONG) : WRONG;
}

std::string LevilSensor::getSensorDetails() {
    return isConnected() ? "Warning: Sensor data integrity can not be determined." : "Error: Device not connected.";
}
