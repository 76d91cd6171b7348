// What the USB sensor unit link does with the unit's calls and with the replies to its own calls:
// each payload is read byte by byte (little-endian) from its own length, never past it, into the
// link's state. All of it runs on the fusion thread with the link's data mutex held.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>

#include "common/Quaternion.h"
#include "common/timing.h"
#include "sensors/USBSensorPrivate.h"

namespace {
// Named as well, so these helpers cannot meet another file's in a unity batch.
namespace usbpay {

// The unit's function ids this file calls or answers.
enum : uint16_t {
    kSetupText = 4,
    kIdentifyMirvak = 10,
    kIdentifyOlvane = 11,
    kWriteConfiguration = 28,
};

// Least payload of each function that carries numbers.
constexpr uint16_t kInertialBytes = 17;
constexpr uint16_t kMagnetometerBytes = 17;
constexpr uint16_t kAirQualityBytes = 32;
constexpr uint16_t kPressureBytes = 11;
constexpr uint16_t kAnalogEngineBytes = 26;
constexpr uint16_t kSignedEngineBytes = 18;
constexpr uint16_t kOutsideAirBytes = 2;
constexpr uint16_t kCounterBytes = 9;
constexpr uint16_t kIdentificationBytes = 6;
constexpr uint16_t kConfigurationBytes = 5;

// The longest text the unit sends in one call.
constexpr uint16_t kMaxText = 256;

// Acceleration per count: 6 g over the signed 16-bit range.
constexpr double kAccPerCount = 9.80665 * 6.0 / 32768.0;
// The signed 16-bit range ends at 32768 / 65.536 = 500 degrees per second.
constexpr double kGyroCountsPerDegree = 65.536;
constexpr double kDegreesPerRadian = 57.29577950560105;

uint16_t readU16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
int16_t readS16(const unsigned char* p) {
    return static_cast<int16_t>(readU16(p));
}
uint32_t readU32(const unsigned char* p) {
    // Each byte is widened before its shift: p[3] << 24 on its own would work in int and overflow
    // from 0x80 on.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The text of a text argument (16-bit length, then the characters): the declared length, at
// most 256 characters and at most what the payload holds.
std::string payloadText(const unsigned char* data, uint16_t length) {
    // For a shorter payload length - 2 would be negative and turn into a huge size_t, leaving the
    // declared length and kMaxText as the only bounds of the copy.
    if (length < 2) return std::string();
    const size_t declared = readU16(data);
    const size_t n = std::min<size_t>({declared, kMaxText, static_cast<size_t>(length - 2)});
    return std::string(reinterpret_cast<const char*>(data + 2), n);
}

// The text without its trailing line end, for a log line of its own.
std::string withoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Moves a time-weighted mean on by one sample of duration dt, after `weight` seconds went into
// it. A sample without duration into an empty mean (the first stamp 0, or a repeated stamp taken
// through the plausibility bypass) replaces it instead of dividing zero by zero.
void blend(irr::core::vector3d<double>& average, const irr::core::vector3d<double>& sample, double weight, double dt) {
    // With 0.03 s already in a mean of 1 and a sample of 5 lasting 0.01 s, the result is 1 * 0.75
    // + 5 * 0.25 = 2. After a getter has set the weight to 0, the next sample replaces the old
    // mean entirely.
    const double total = weight + dt;
    if (total > 0.0)
        average = average * (weight / total) + sample * (dt / total);
    else
        average = sample;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace usbpay
}  // namespace

// ---- The plausibility check ----------------------------------------------------------------------

bool USBSensorPrivate::PlausibilityCheck::check(const double* values, uint32_t stamp) {
    if (!started) {
        started = true;
        elapsed = 0.0;
    } else {
        // The time grows on refused samples too, so it keeps following the stamps.
        elapsed += stampStep(lastStamp, stamp);
    }
    lastStamp = stamp;
    const unsigned n = std::min(axes, 3u);

    // The first sample has nothing to be compared with, and after rejectionLimit refusals in a row
    // the next sample is taken as it is. That lets the check settle on a new level instead of
    // refusing forever against an old reference.
    bool accept = rejections >= rejectionLimit || !hasPrevious;
    if (!accept) {
        // Counted from the last accepted sample, not the last call, so the change allowed grows
        // while samples are refused. At a greatestRate of 10000 per second and a dt of 0.01 s the
        // value must move by less than 100.
        const double dt = elapsed - previousTime;
        accept = dt >= leastStep;
        for (unsigned i = 0; accept && i < n; ++i) {
            const double v = values[i];
            // Written so that a value that is not a number fails.
            accept = v >= least[i] && v <= greatest[i] && std::fabs(v - previous[i]) / dt < greatestRate[i];
        }
    }
    if (!accept) {
        ++rejections;
        return false;
    }
    // Only an accepted sample becomes the reference; a refused outlier leaves previous and
    // previousTime alone, so it cannot spoil the comparison of the next one.
    rejections = 0;
    hasPrevious = true;
    for (unsigned i = 0; i < n; ++i) previous[i] = values[i];
    previousTime = elapsed;
    return true;
}

// ---- Function 3's text parser ----------------------------------------------------------------------

void USBSensorPrivate::ADSBSource::feedText(const char* text, size_t length) {
    // The state lives across calls, so a frame may be split over two texts. State 1 awaits a high
    // digit or ';', 2 a low digit, 3 the CR, 4 the LF, 6 the digit after '+' and 0 the next start.
    // For "*8D4B;" with CR and LF the digits give the bytes 8D and 4B, and the LF pushes the
    // frame, its unused tail zero.
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        // A frame starts anywhere, whatever came before.
        if (c == '*' || c == '+') {
            std::memset(textFrame, 0, sizeof textFrame);
            textIndex = 0;
            textState = c == '*' ? 1 : 6;
            continue;
        }
        const int digit = usbpay::hexDigit(c);
        switch (textState) {
            case 1:
                if (digit >= 0) {
                    textFrame[textIndex] = static_cast<unsigned char>(digit * 16);
                    textState = 2;
                } else {
                    // A ';' closes a frame only here, at a whole byte; after an odd number of
                    // digits state 2 drops the frame.
                    textState = c == ';' ? 3 : 0;
                }
                break;
            case 2:
                if (digit >= 0) {
                    textFrame[textIndex] = static_cast<unsigned char>(textFrame[textIndex] + digit);
                    // A frame longer than the buffer keeps overwriting its last byte.
                    if (textIndex < frameBytes - 1) ++textIndex;
                    textState = 1;
                } else {
                    textState = 0;
                }
                break;
            case 3:
                textState = c == '\r' ? 4 : 0;
                break;
            case 4:
                if (c == '\n') push(textFrame);
                textState = 0;
                break;
            case 6:
                // The digit after "+" is not part of the frame.
                textState = digit >= 0 ? 1 : 0;
                break;
            default:
                textState = 0;
                break;
        }
    }
}

// ---- The unit's calls ------------------------------------------------------------------------------

void USBSensorPrivate::handleNMEAText(UCRPC::IUCRPC*, const unsigned char* data, uint16_t length) {
    if (!nmeaParser) return;
    const std::string text = usbpay::payloadText(data, length);
    for (char c : text)
        if (nmeaParser->doStep(c)) {
            gps.takeSentence(nmeaParser->getGPSData());
            fixReceived = true;
        }
}

void USBSensorPrivate::handleADSBText(UCRPC::IUCRPC*, const unsigned char* data, uint16_t length) {
    const std::string text = usbpay::payloadText(data, length);
    adsbSource.feedText(text.data(), text.size());
    dataLines.print("gns-adsb", "gns-adsb: " + usbpay::withoutLineEnd(text));
}

void USBSensorPrivate::handleInertialSample(UCRPC::IUCRPC* rpc, const unsigned char* data, uint16_t length) {
    if (length < usbpay::kInertialBytes) {
        rpc->returnError(UCRPC::IUCRemoteProcedureCaller::BAD_ARGUMENT_SIZE);
        return;
    }
    const double r1 = usbpay::readS16(data + 1), r2 = usbpay::readS16(data + 3), r3 = usbpay::readS16(data + 5);
    const double a1 = usbpay::readS16(data + 7), a2 = usbpay::readS16(data + 9), a3 = usbpay::readS16(data + 11);
    const uint32_t stamp = usbpay::readU32(data + 13);

    // The unit's second and third axes, negated, become X and Y, and its first becomes Z; the gyro
    // below is mapped the same way. A count of -5461 on the second axis gives X = 9.806 m/s2,
    // about 1 g.
    irr::core::vector3d<double> acc(-a2 * usbpay::kAccPerCount, -a3 * usbpay::kAccPerCount, a1 * usbpay::kAccPerCount);
    const irr::core::vector3d<double> gyroDegrees(
        -r2 / usbpay::kGyroCountsPerDegree, -r3 / usbpay::kGyroCountsPerDegree, r1 / usbpay::kGyroCountsPerDegree);
    irr::core::vector3d<double> gyro;
    Matrix3x3 installation;
    {
        std::lock_guard<std::mutex> guard(calibMutex);
        // The length bias lengthens the vector and keeps its direction.
        const double lengthNow = acc.getLength();
        // With a length of 9.7 and a bias of 0.1 the vector grows by 0.1 / 9.7 of itself, to 9.8.
        // A vector near zero has no usable direction, and the division would blow up.
        if (lengthNow > 0.0001) acc += acc * (accLengthBias / lengthNow);
        // The bias is in radians per second and in the axes before the installation matrix, so it
        // is added after the conversion and before the turn.
        gyro = installationMatrix * (gyroDegrees / usbpay::kDegreesPerRadian + gyroBias);
        installation = installationMatrix;
    }

    const double accValues[3] = {acc.X, acc.Y, acc.Z};
    const double gyroValues[3] = {gyroDegrees.X, gyroDegrees.Y, gyroDegrees.Z};
    // The gyro is checked in degrees per second without its bias, the acceleration with its length
    // bias. If either fails, the whole sample stays out of the means and the rotation, and
    // lastInertialTime is not renewed, so lasting refusals make the getters report the data as
    // old.
    if (!accCheck.check(accValues, stamp) || !gyroCheck.check(gyroValues, stamp)) {
        dataLines.printError("Sanity check acc or gyro failed.", "Sanity check acc or gyro failed.");
        return;
    }
    lastInertialTime = getSecs();

    // The stamp of a refused sample is not kept, so the next accepted one covers the whole gap, in
    // the means as well as in the rotation.
    const double dt = stampStep(lastInertialStamp, stamp);
    lastInertialStamp = stamp;
    samplePeriod = dt;
    usbpay::blend(accAverage, acc, inertialWeight, dt);
    usbpay::blend(accCalibratedAverage, installation * acc, inertialWeight, dt);
    usbpay::blend(gyroAverage, gyro, inertialWeight, dt);
    // The three means share this weight, so it moves on only after all of them have used the old
    // one.
    inertialWeight += dt;

    // The first sample has no predecessor to measure its step from, so it enters the means but
    // turns nothing.
    if (!firstInertialSeen) {
        firstInertialSeen = true;
        return;
    }
    const double rate = gyro.getLength();
    if (rate > 0.000001) {
        Quaternion step;
        // The angle is rate times step: 0.5 rad/s over 0.01 s turns by 0.005 rad. The axis is the
        // rate vector divided by its length, hence the test for a rate near zero.
        step.fromAngleAxis(gyro.X / rate, gyro.Y / rate, gyro.Z / rate, rate * dt);
        // New steps go on the right, just as receiveAndLockData appends this matrix to
        // integratedMatrix. Rotations do not commute, so the two orders must stay alike.
        accumulatingMatrix = accumulatingMatrix * step.toMatrix();
    }
}

void USBSensorPrivate::handleMagSample(UCRPC::IUCRPC* rpc, const unsigned char* data, uint16_t length) {
    if (length < usbpay::kMagnetometerBytes) {
        rpc->returnError(UCRPC::IUCRemoteProcedureCaller::BAD_ARGUMENT_SIZE);
        return;
    }
    // Count 128000 is a field of 0 and 136000 is 50; counts from 0 to 256000 span -800 to 800.
    const double m1 = usbpay::readU32(data + 1) * 0.00625 - 800.0;
    const double m2 = usbpay::readU32(data + 5) * 0.00625 - 800.0;
    const double m3 = usbpay::readU32(data + 9) * 0.00625 - 800.0;
    const uint32_t stamp = usbpay::readU32(data + 13);
    const irr::core::vector3d<double> field(m2, -m3, -m1);

    const double values[3] = {field.X, field.Y, field.Z};
    // A refused sample leaves lastMagTime as it was, so getMag returns false once refusals have
    // lasted kSilenceSeconds.
    if (!magCheck.check(values, stamp)) return;
    lastMagTime = getSecs();

    irr::core::vector3d<double> calibrated;
    {
        std::lock_guard<std::mutex> guard(calibMutex);
        calibrated = installationMatrix * (field + magBias);
    }
    const double dt = stampStep(lastMagStamp, stamp);
    lastMagStamp = stamp;
    usbpay::blend(magAverage, field, magWeight, dt);
    usbpay::blend(magCalibratedAverage, calibrated, magWeight, dt);
    magWeight += dt;
}

void USBSensorPrivate::handleAirQuality(UCRPC::IUCRPC* rpc, const unsigned char* data, uint16_t length) {
    if (length < usbpay::kAirQualityBytes) {
        rpc->returnError(UCRPC::IUCRemoteProcedureCaller::BAD_ARGUMENT_SIZE);
        return;
    }
    const uint32_t pressure = usbpay::readU32(data);
    const unsigned humidity = data[4];
    const double temperature = usbpay::readS16(data + 5) / 10.0;
    const uint32_t gasResistance = usbpay::readU32(data + 7);
    const uint32_t iaq = usbpay::readU32(data + 11);
    const unsigned accuracy = data[15];
    const uint32_t staticIaq = usbpay::readU32(data + 16);
    const uint32_t co2 = usbpay::readU32(data + 20);
    const uint32_t voc = usbpay::readU32(data + 24);

    insidePressure = pressure / 100.0;
    insideTemperature = temperature;
    lastAirQualityTime = getSecs();
    iaqTimes10 = iaq;
    iaqAccuracy = static_cast<uint8_t>(accuracy);
    breathVocTimes10 = voc;

    std::ostringstream line;
    line << "BME680: pressure [Pa]: " << pressure << " humidity [%]: " << humidity
         << " temperature [\xC2\xB0"
            "C]: "
         << temperature << " gasResistance [Ohm]: " << gasResistance << " iaq: " << iaq / 10.0
         << " iaqAccuracy: " << accuracy << " staticIaq: " << staticIaq / 10.0 << " co2Equivalent [ppm]: " << co2 / 10.0
         << " breathVocEquivalent [ppm]: " << voc / 10.0;
    dataLines.print("BME680", line.str());
}

void USBSensorPrivate::handleDebugText(UCRPC::IUCRPC*, const unsigned char* data, uint16_t length) {
    dataLines.print("debug:", "debug: " + usbpay::withoutLineEnd(usbpay::payloadText(data, length)));
}

void USBSensorPrivate::handlePressure(UCRPC::IUCRPC* rpc, const unsigned char* data, uint16_t length) {
    if (length < usbpay::kPressureBytes) {
        rpc->returnError(UCRPC::IUCRemoteProcedureCaller::BAD_ARGUMENT_SIZE);
        return;
    }
    const uint8_t channel = data[0];
    // The channel indexes the arrays below, so this test must come first. getStaticPressure reads
    // channel 0 and getTotalPressure channel 1; any other is dropped without an error to the unit.
    if (channel > 1) return;
    const uint32_t pressure = usbpay::readU32(data + 1);
    const uint16_t value = usbpay::readU16(data + 5);
    const uint32_t stamp = usbpay::readU32(data + 7);
    const double hPa = pressure / 100.0;
    if (!pressureCheck[channel].check(&hPa, stamp)) return;
    PressureChannel& record = pressureChannels[channel];
    record.channel = channel;
    record.pressurePa = pressure;
    record.value = value;
    record.stamp = stamp;
    record.valid = true;
    lastPressureTime[channel] = getSecs();
}

void USBSensorPrivate::handleAnalogEngine(UCRPC::IUCRPC* rpc, const unsigned char* data, uint16_t length) {
    if (length < usbpay::kAnalogEngineBytes) {
        rpc->returnError(UCRPC::IUCRemoteProcedureCaller::BAD_ARGUMENT_SIZE);
        return;
    }
    // So many samples are already in the staged means, the same number for all 13 values, which is
    // why analogSamples is raised after the loop. With n = 2, a mean of 100 and a new 130 the
    // result is (200 + 130) / 3 = 110.
    const uint64_t n = analogSamples;
    for (int i = 0; i < 13; ++i) {
        // On the Olvane unit 13 gives 0, 2000 gives 1987 * 4095 / 4067 = 2000 and 4080 gives 4095.
        // Testing v <= 13 before subtracting keeps the unsigned difference from wrapping round to
        // a huge number.
        uint64_t v = usbpay::readU16(data + 2 * i);
        // The Olvane unit's converter reads 13 at zero and 4080 at full scale.
        if (olvanePresent) v = v <= 13 ? 0 : std::min<uint64_t>((v - 13) * 4095 / 4067, 0xFFFF);
        // The array holds signed 16-bit values but these readings are unsigned: 60000 is stored as
        // -5536, and the cast brings back 60000.
        const uint64_t mean = static_cast<uint16_t>(stagedEngine.values[i]);
        // Wide enough that a record left untaken for hours cannot overflow the sum.
        const uint64_t next = (mean * n + v) / (n + 1);
        stagedEngine.values[i] = static_cast<int16_t>(static_cast<uint16_t>(next));
    }
    ++analogSamples;
    newEngineData = true;
}

void USBSensorPrivate::handleSignedEngine(UCRPC::IUCRPC* rpc, const unsigned char* data, uint16_t length) {
    if (length < usbpay::kSignedEngineBytes) {
        rpc->returnError(UCRPC::IUCRemoteProcedureCaller::BAD_ARGUMENT_SIZE);
        return;
    }
    // These readings come in a call of their own and so need their own count. They fill values[14]
    // to values[21], clear of the analog ones in 0 to 12.
    const int64_t n = signedSamples;
    for (int i = 0; i < 8; ++i) {
        const int64_t v = usbpay::readS16(data + 2 + 2 * i);
        const int64_t mean = stagedEngine.values[14 + i];
        stagedEngine.values[14 + i] = static_cast<int16_t>((mean * n + v) / (n + 1));
    }
    ++signedSamples;
    newEngineData = true;
}

void USBSensorPrivate::handleOAT(UCRPC::IUCRPC* rpc, const unsigned char* data, uint16_t length) {
    if (length < usbpay::kOutsideAirBytes) {
        rpc->returnError(UCRPC::IUCRemoteProcedureCaller::BAD_ARGUMENT_SIZE);
        return;
    }
    oat = usbpay::readS16(data) / 10.0;
    oatValid = true;
    lastOatTime = getSecs();
}

void USBSensorPrivate::handleCounter(UCRPC::IUCRPC* rpc, const unsigned char* data, uint16_t length) {
    if (length < usbpay::kCounterBytes) {
        rpc->returnError(UCRPC::IUCRemoteProcedureCaller::BAD_ARGUMENT_SIZE);
        return;
    }
    const uint8_t number = data[0];
    if (number <= 1) {
        Engine_Data::Counter& counter = stagedEngine.counters[number];
        counter.counterNumber = number;
        counter.firstValue = usbpay::readU32(data + 1);
        counter.pulseCount = usbpay::readU32(data + 5);
    }
    newEngineData = true;
}

// ---- Replies to the link's calls -------------------------------------------------------------------

void USBSensorPrivate::handleIdentificationReply(uint16_t functionId, const unsigned char* data, uint16_t length) {
    if (length < usbpay::kIdentificationBytes ||
        (functionId != usbpay::kIdentifyMirvak && functionId != usbpay::kIdentifyOlvane))
        return;
    std::cout << (functionId == usbpay::kIdentifyMirvak ? "Mirvak " : "Olvane ")
              << "hardwareID: " << usbpay::readU32(data) << " hardwareVersion: " << static_cast<unsigned>(data[4])
              << " apiVersion: " << static_cast<unsigned>(data[5]) << std::endl;
    // From here on handleAnalogEngine rescales its readings; until this reply arrives they are
    // taken as sent.
    if (functionId == usbpay::kIdentifyOlvane) olvanePresent = true;
}

void USBSensorPrivate::handleConfigurationReply(const unsigned char* data, uint16_t length) {
    if (length < usbpay::kConfigurationBytes) return;
    // Five zero bytes mean a unit not yet configured; a single other byte leaves it alone. The
    // record written below holds a 1, so a unit that keeps it is not set up again at the next
    // identification.
    for (uint16_t i = 0; i < usbpay::kConfigurationBytes; ++i)
        if (data[i] != 0) return;
    std::cout << "Setup required, setting up..." << std::endl;
    if (!rpc) return;
    rpc->callRemoteProcedure(usbpay::kSetupText, UCRPC::String("#49-03\r"), this);
    const std::array<unsigned char, usbpay::kConfigurationBytes> record{{0x00, 0x01, 0x00, 0x00, 0x00}};
    rpc->callRemoteProcedure(usbpay::kWriteConfiguration, record, this);
}
