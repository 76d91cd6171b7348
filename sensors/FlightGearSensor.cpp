/*
 * Feeds simulator records into the program as if they were measurements. Update drains the
 * socket's queue and passes each record to applyRecord, which overwrites the data members in place
 * and sets the flags that lastTimeUpdated reports. Whether those members may be believed is a
 * separate question: isConnected compares the time of the last record with the clock, and
 * hasCurrentData and getWarning build on it. The turn rate is the one value not sent by the
 * simulator; it is derived from successive headings and so has its own update flag.
 */
#include "sensors/FlightGearSensor.h"

#include <irrlicht.h>

#include <cmath>

#include "gui/CMBox.h"
#include "core/Context.h"
#include "sensors/FlightGearSensorFactory.h"
#include "common/Matrix3x3.h"
#include "common/SimpleSockets.h"
#include "fusion/Freshness.h"
#include "common/UnitConstants.h"
#include "fusion/SampleList.h"
#include "common/mathUtils.h"
#include "common/timing.h"

namespace {
// The link counts as lost once the newest record is older than 999 ms.
constexpr Freshness kRecordFreshness(999, Freshness::Boundary::FreshUpToLimit);
// Seconds: headings closer than this give no turn rate.
constexpr double kHeadingStep = 0.01;
}  // namespace

FlightGearSensor::FlightGearSensor(FlightGearSensorFactory* factory)
    : FlightGearSensor(factory,
                       std::make_unique<FlightGearSocket>(
                           factory ? factory->getPort() : FlightGearSensorFactory::kDefaultPort,
                           factory ? factory->getBindAddress() : FlightGearSensorFactory::kDefaultBindAddress)) {}

FlightGearSensor::FlightGearSensor(FlightGearSensorFactory* factory, std::unique_ptr<FlightGearSocket> socket)
    : factory(factory),
      socket(std::move(socket)),
      problems(FlightGearSensorFactory::name,
               factory && factory->getContext() ? factory->getContext()->sensorManager : nullptr) {
    // The parameter has the member's name and is empty after the move, so only this->socket
    // reaches the socket in use. A failed bind is kept as a problem and the sensor lives on
    // without data.
    if (this->socket && !this->socket->isBound())
        problems.add("UDP port " + std::to_string(factory ? factory->getPort() : FlightGearSensorFactory::kDefaultPort) +
                     " could not be opened (another program may hold it): no simulator data will arrive.");
}

FlightGearSensor::~FlightGearSensor() = default;

void FlightGearSensor::showNotice() {
    if (!factory || !factory->getContext()) return;
    irr::IrrlichtDevice* device = factory->getContext()->getIrrlichtDevice();
    if (!device) return;
    // The box belongs to the GUI environment once created.
    new CMBox(device,
              L"FlightGear Sensor Interface is in use.\nThe visualizations do NOT represent the actual situation.",
              0.75f, 0.75f, L"Ok", nullptr, -1, -1, true, irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);
}

bool FlightGearSensor::Update() {
    if (!noticeShown) {
        // Set before the notice is tried, so a sensor without a factory, context or device does
        // not try again at every frame.
        noticeShown = true;
        showNotice();
    }
    updated = turnRateUpdated = false;
    const uint32_t nowMs = static_cast<uint32_t>(getMilliSecs());
    const double nowS = getSecs();
    if (!socket) return false;
    FlightGearData record;
    // The records of one call share one time stamp, and each overwrites the one before, so after
    // three queued records the members hold the third. Reading also ends when recv refuses a
    // datagram of the wrong length.
    for (int i = 0; i < kMaxRecordsPerUpdate && socket->recv(record); ++i) applyRecord(record, nowMs, nowS);
    return updated;
}

void FlightGearSensor::applyRecord(const FlightGearData& r, uint32_t nowMs, double nowS) {
    lastRecord = r;
    // Only Update clears this flag, so after a direct call of applyRecord it stays set until the
    // next Update.
    updated = true;
    everReceived = true;
    lastRecordMs = nowMs;

    // The axes are reordered and two signs turned: accX, accY, accZ of 1, 2, 3 are stored as x =
    // -2, y = -3, z = 1.
    acceleration.x = -r.accY;
    acceleration.y = -r.accZ;
    acceleration.z = r.accX;
    acceleration.timeStamp = nowMs;

    airSpeed.airSpeed = r.kias;
    airSpeed.timeStamp = nowMs;
    altitude.altitude = r.altitude;
    altitude.timeStamp = nowMs;

    // The angles are in radians: yaw from rotation[1], pitch from rotation[0] and roll from
    // rotation[2], the last two with their signs turned. Matrix products do not commute, so
    // changing the order of the factors gives another attitude.
    attitude.orientation =
        createYawMatrix(r.rotation[1]) * createPitchMatrix(-r.rotation[0]) * createRollMatrix(-r.rotation[2]);
    attitude.resetRequest = 0;
    attitude.timeStamp = nowMs;

    gps.hour = r.utcHour;
    gps.minute = r.utcMinute;
    gps.second = r.utcSecond;
    // The record carries no milliseconds, so the local clock supplies them: 12345 gives 345.
    gps.millisecond = static_cast<int32_t>(nowMs % 1000);
    gps.latitude = r.latitude;
    gps.longitude = r.longitude;
    gps.altitude = r.altitude;
    gps.groundSpeed = r.groundSpeed;
    gps.groundTrack = r.groundTrack;
    gps.day = r.day;
    gps.month = r.month;
    gps.year = r.year;
    // The record says nothing about reception, so these are fixed values, and the parts it fills
    // are flagged as available. It has no magnetic variation, hence the one false flag.
    gps.fixQuality = 1;
    gps.satellites = 99;
    gps.fixType = 3;
    gps.pdop = gps.hdop = gps.vdop = 1.0;
    gps.status = 1;
    gps.timeAvail = gps.positionAvail = gps.altitudeAvail = gps.dopAvail = true;
    gps.dateAvail = gps.speedAvail = gps.trackAvail = true;
    gps.magVarAvail = false;
    gps.timeStamp = nowMs;

    groundSpeed.groundSpeed = r.groundSpeed;
    groundSpeed.timeStamp = nowMs;
    position.longitude = r.longitude;
    position.latitude = r.latitude;
    position.timeStamp = nowMs;

    const double headingDeg = r.rotation[1] * kDegreesPerRadian;
    heading.heading = headingDeg;
    heading.timeStamp = nowMs;

    pressure.pressure = r.pressure;
    pressure.inside = false;
    pressure.timeStamp = nowMs;
    temperature.temperature = r.temperature;
    temperature.inside = false;
    temperature.timeStamp = nowMs;

    // Headings closer than 0.01 s give no rate, so of several records in one frame only the first
    // is taken.
    if (!std::isfinite(headingDeg)) {
        // A heading that is no number gives no rate and leaves the last one sampled.
    } else if (!headingSampled) {
        sampledHeading = headingDeg;
        sampledHeadingTime = nowS;
        headingSampled = true;
    } else if (nowS - sampledHeadingTime > kHeadingStep) {
        // From 10 degrees at 5.0 s to 13 degrees at 5.1 s the rate is 30 degrees per second,
        // sampled at 5.05 s. The difference goes through Angle180 because a step across north, 359
        // to 2, is a turn of 3 degrees and not of -357.
        const double rate = Angle180(headingDeg - sampledHeading) / (nowS - sampledHeadingTime);
        const double at = 0.5 * (nowS + sampledHeadingTime);
        if (!turnRates)
            turnRates = std::make_unique<SampleList<double, double>>(rate, at, nullptr, nullptr, 0.001, 1.0, false, 1.0);
        else
            turnRates->addSample(rate, at);
        sampledHeading = headingDeg;
        sampledHeadingTime = nowS;
        // What is handed out is the blur over the samples, not the newest rate, and it is stamped
        // with the record's time, not the middle time.
        turnRate.turnRate = turnRates->calcLastValueBlured();
        turnRate.timeStamp = nowMs;
        turnRateUpdated = true;
    }

    verticalSpeed.verticalSpeed = r.verticalSpeed;
    verticalSpeed.timeStamp = nowMs;
}

bool FlightGearSensor::lastTimeUpdated(ISensorData::Type type) {
    return type == ISensorData::TURN_RATE ? turnRateUpdated : updated;
}

bool FlightGearSensor::hasCurrentData(ISensorData::Type type) {
    return isDataTypeSupported(type) && isConnected() && (type != ISensorData::TURN_RATE || turnRates);
}

// The pointers lead to members the sensor owns: the next record changes what they show, and they
// end with the sensor. They are given whether or not the data is current, which hasCurrentData
// tells.
ISensorData* FlightGearSensor::getData(ISensorData::Type type) {
    switch (type) {
        case ISensorData::GPS:
            return &gps;
        case ISensorData::ATTITUDE:
            return &attitude;
        case ISensorData::HEADING:
            return &heading;
        case ISensorData::ACCELERATION:
            return &acceleration;
        case ISensorData::POSITION:
            return &position;
        case ISensorData::ALTITUDE:
            return &altitude;
        case ISensorData::GROUND_SPEED:
            return &groundSpeed;
        case ISensorData::VERTICAL_SPEED:
            return &verticalSpeed;
        case ISensorData::TURN_RATE:
            return &turnRate;
        case ISensorData::AIR_SPEED:
            return &airSpeed;
        case ISensorData::OUTSIDE_PRESSURE:
            return &pressure;
        case ISensorData::OUTSIDE_TEMPERATURE:
            return &temperature;
        default:
            return nullptr;
    }
}

// Relies on the order of the enum: a type inserted between GPS and AIR_SPEED would at once count
// as supported, while getData returns null for it until it gets a case there.
bool FlightGearSensor::isDataTypeSupported(ISensorData::Type type) {
    return (type >= ISensorData::GPS && type <= ISensorData::AIR_SPEED) || type == ISensorData::OUTSIDE_PRESSURE ||
           type == ISensorData::OUTSIDE_TEMPERATURE;
}

std::vector<ISensorData::Type> FlightGearSensor::getSupportedDataTypes() {
    return factory ? factory->getSupportedDataTypes() : FlightGearSensorFactory::standardTypes();
}

std::string FlightGearSensor::getSensorDetails() {
    std::string text = "Useful in combination with the FlightGear flight simulator.";
    if (socket && socket->isBound()) text += "\n" + describeReceiveQueue(socket->getSocketHandle());
    return text + problems.asDetailsLine();
}

// Before the first record lastRecordMs is 0, which a clock still near 0 would take for a fresh
// record; everReceived rules that out. The clock is read anew here, so the link can be lost
// between two updates.
bool FlightGearSensor::isConnected() const {
    return everReceived && kRecordFreshness.isFresh(TimeDiff(static_cast<uint32_t>(getMilliSecs()), lastRecordMs));
}

ISensor::WarningLevel FlightGearSensor::getWarning(ISensorData::Type type) {
    return isConnected() ? levelWhileCurrent(type, GOOD) : WRONG;
}
