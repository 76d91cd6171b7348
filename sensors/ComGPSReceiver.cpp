#include "sensors/ComGPSReceiver.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "common/mathUtils.h"
#include "common/timing.h"

bool openSerialSensorLine(Serial& serial, const std::string& device, int baudRate, int timeoutMs) {
    const bool opened = serial.open(baudRate, device, false, false);
    // Twice the timeout: its data are flagged after one; reopening a line that is only a little
    // late (a 1 Hz receiver with a timeout of about a second) would drop the bytes on their way.
    serial.setAutoReconnect(true, 2.0 * std::max(timeoutMs / 1000.0, Serial::kReopenSeconds), {});
    return opened;
}

ComGPSReceiver::ComGPSReceiver(std::string device, int bufferSize, int timeoutMs, int baudRate, double blurWidth,
                               double sampleRate)
    : device(std::move(device)),
      parser(NMEA_Parser::NMEA_ANY_TALKER, 5000),
      timeoutMs(timeoutMs),
      baudRate(baudRate),
      blurWidth(blurWidth),
      minStep(1.0 / sampleRate) {
    lastSentence = static_cast<uint32_t>(getMilliSecs());
    if (bufferSize < 0) {
        std::fprintf(stderr, "ComGPSReceiver: buffer size %d read as %d\n", bufferSize, kDefaultBufferSize);
        bufferSize = kDefaultBufferSize;
    }
    buffer.resize(static_cast<size_t>(bufferSize));
    openSerialSensorLine(serial, this->device, baudRate, timeoutMs);
}

ComGPSReceiver::~ComGPSReceiver() { serial.close(); }

bool ComGPSReceiver::Update() {
    updated = false;
    renewed.fill(false);
    // A line that is not open is tried again by the read, once its time has come.
    if (buffer.empty()) return false;
    const int n = serial.recv(buffer.data(), static_cast<int>(buffer.size()));
    if (n < 1) return false;
    for (int i = 0; i < n; ++i) {
        if (!parser.doStep(buffer[static_cast<size_t>(i)])) continue;
        lastSentence = static_cast<uint32_t>(getMilliSecs());
        gps = parser.getGPSData();
        const GPS_Data::Brought& brought = gps.brought;
        // Each record only from a sentence that carried its value: an RMC renews no altitude, a
        // GGA no speed or track, so their records keep the time they were measured at.
        if (brought.altitude) altitude = Altitude_Data(gps.altitude, gps.timeStamp);
        if (brought.track) heading = Heading_Data(gps.groundTrack, gps.timeStamp);
        if (brought.position) position = Position_Data(gps.longitude, gps.latitude, gps.timeStamp);
        if (brought.speed) groundSpeed = GroundSpeed_Data(gps.groundSpeed, gps.timeStamp);
        // The climb and the turn only from altitudes and tracks that the sentence itself brought
        // (one without a fix, and a GGA for the track or an RMC for the altitude, repeats the last
        // ones at a new time), and only once one differs from an earlier one: the first is no
        // climb or turn.
        const double t = gps.timeStamp / 1000.0;
        const bool climbed =
            brought.altitude && addRateSample(altitudeList, gps.altitude, t, minStep, blurWidth, false, blurWidth);
        const bool turned =
            brought.track && addRateSample(trackList, gps.groundTrack, t, minStep, blurWidth, true, blurWidth);
        if (turned) {
            const SampleList<double, double>* turn = trackList->getDerivativeList();
            turnRate = TurnRate_Data(turn->getNewestValue(), static_cast<uint32_t>(1000.0 * turn->getNewestTime()));
        }
        if (climbed) {
            const SampleList<double, double>* climb = altitudeList->getDerivativeList();
            verticalSpeed =
                VerticalSpeed_Data(climb->getNewestValue(), static_cast<uint32_t>(1000.0 * climb->getNewestTime()));
        }
        const uint64_t now = getMilliSecs();
        auto mark = [&](bool delivered, std::initializer_list<ISensorData::Type> types) {
            if (!delivered) return;
            for (ISensorData::Type type : types) {
                receipts.mark(type, now);
                renewed[static_cast<size_t>(type)] = true;
            }
        };
        mark(brought.position, {ISensorData::GPS, ISensorData::POSITION});
        mark(brought.altitude, {ISensorData::ALTITUDE});
        mark(brought.speed, {ISensorData::GROUND_SPEED});
        mark(brought.track, {ISensorData::HEADING});
        mark(climbed, {ISensorData::VERTICAL_SPEED});
        mark(turned, {ISensorData::TURN_RATE});
        // The fix record changed with the sentence, whatever it carried.
        renewed[ISensorData::GPS] = true;
        updated = true;
    }
    return updated;
}

bool ComGPSReceiver::lastTimeUpdated(ISensorData::Type type) {
    return type >= 0 && type < ISensorData::TYPE_COUNT && renewed[static_cast<size_t>(type)];
}

ISensorData* ComGPSReceiver::getData(ISensorData::Type type) {
    switch (type) {
        case ISensorData::GPS: return &gps;
        case ISensorData::HEADING: return &heading;
        case ISensorData::POSITION: return &position;
        case ISensorData::ALTITUDE: return &altitude;
        case ISensorData::GROUND_SPEED: return &groundSpeed;
        case ISensorData::VERTICAL_SPEED: return &verticalSpeed;
        case ISensorData::TURN_RATE: return &turnRate;
        default: return nullptr;
    }
}

bool ComGPSReceiver::isDataTypeSupported(ISensorData::Type type) { return getData(type) != nullptr; }

std::vector<ISensorData::Type> ComGPSReceiver::getSupportedDataTypes() {
    return {ISensorData::GPS,      ISensorData::HEADING,      ISensorData::ALTITUDE,      ISensorData::POSITION,
            ISensorData::GROUND_SPEED, ISensorData::TURN_RATE, ISensorData::VERTICAL_SPEED};
}

bool ComGPSReceiver::isConnected() const {
    return serial.isOpen() && TimeDiff(static_cast<uint32_t>(getMilliSecs()), lastSentence) < static_cast<uint32_t>(timeoutMs);
}

bool ComGPSReceiver::hasCurrentData(ISensorData::Type type) {
    return getData(type) != nullptr && receipts.isCurrentWithin(type, timeoutMs);
}

ISensor::WarningLevel ComGPSReceiver::getWarning(ISensorData::Type type) {
    if (!isConnected()) return WRONG;
    const int q = gps.fixQuality, n = gps.satellites, f = gps.fixType, s = gps.status;
    // The record's flags keep what the last sentence of each kind brought: each counts only while
    // what it stands for is current, so that after the last RMC its track and speed no longer
    // vouch for the fix that GGAs go on bringing.
    const bool positionAvail = gps.positionAvail && hasCurrentData(ISensorData::POSITION);
    const bool altitudeAvail = gps.altitudeAvail && hasCurrentData(ISensorData::ALTITUDE);
    const bool speedAvail = gps.speedAvail && hasCurrentData(ISensorData::GROUND_SPEED);
    const bool trackAvail = gps.trackAvail && hasCurrentData(ISensorData::HEADING);
    const bool fast = speedAvail && gps.groundSpeed >= 10.0;
    auto judged = [&]() -> WarningLevel {
        switch (type) {
            case ISensorData::GPS:
                if (q == 0 || s == 0 || !positionAvail || !trackAvail) return WRONG;
                if ((f == 1 && n <= 4) || f <= 2) return WRONG;
                return n > 4 && f > 2 && fast && altitudeAvail && gps.dopAvail ? GOOD : MAYBE_WRONG;
            case ISensorData::HEADING:
            case ISensorData::TURN_RATE:
                if (q == 0 || f == 1 || s == 0 || !positionAvail || !trackAvail) return WRONG;
                return n > 4 && fast && altitudeAvail ? GOOD : MAYBE_WRONG;
            case ISensorData::ALTITUDE:
            case ISensorData::VERTICAL_SPEED:
                if (n < 4 || f <= 2 || q == 0 || s == 0 || !positionAvail || !altitudeAvail) return WRONG;
                return n > 4 && fast && trackAvail && gps.dopAvail ? GOOD : MAYBE_WRONG;
            case ISensorData::POSITION:
                if (q == 0 || s == 0 || !positionAvail) return WRONG;
                if ((f == 1 && n <= 3) || f <= 2) return WRONG;
                return n > 3 && f > 2 && gps.dopAvail ? GOOD : MAYBE_WRONG;
            case ISensorData::GROUND_SPEED:
                if (q == 0 || s == 0 || !positionAvail || !speedAvail) return WRONG;
                if ((f == 1 && n <= 3) || f <= 2) return WRONG;
                return n > 3 && f > 2 && gps.dopAvail ? GOOD : MAYBE_WRONG;
            default:
                return WRONG;
        }
    };
    return levelWhileCurrent(type, judged());
}
