// The merge of the latest fresh GDL 90 messages into the sensor's flight-data records. Every
// quantity has a fixed order of preference over the device makes; a record written here gets the
// time stamp of the call, warning GOOD and its refreshed flag.
#include <cmath>

#include "fusion/Acceleration_Data.h"
#include "fusion/AirSpeed_Data.h"
#include "fusion/Altitude_Data.h"
#include "fusion/AngleOfAttack_Data.h"
#include "fusion/Attitude_Data.h"
#include "fusion/ExtendedHeading_Data.h"
#include "sensors/GDL90Sensor.h"
#include "fusion/GPS_Data.h"
#include "common/Geoid.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Heading_Data.h"
#include "common/Matrix3x3.h"
#include "common/UnitConstants.h"
#include "fusion/Position_Data.h"
#include "fusion/Pressure_Data.h"
#include "fusion/Temperature_Data.h"
#include "fusion/TurnRate_Data.h"
#include "fusion/VerticalSpeed_Data.h"
#include "common/flightMath.h"
#include "common/mathUtils.h"
#include "common/timing.h"

namespace {

constexpr double kStandardPressure = 1013.25;
// Levil devices send the raw geometric altitude 4095 (6240.78 m) when they have none.
constexpr double kLevilNoAltitude = 6240.78;
constexpr double kLevilNoAltitudeTolerance = 0.1;
// A Talos AoA message without any usable limit.
constexpr float kDefaultMaxAoA = 17.0f;

template <class Message>
Message* fresh(GDL90Sensor& sensor, IGDL90Message::Type type, double now) {
    return static_cast<Message*>(sensor.getMsgIfValid(type, now));
}

uint32_t* timeStampOf(ISensorData* record, ISensorData::Type type) {
    if (!record) return nullptr;
    switch (type) {
        case ISensorData::GPS:
            return &static_cast<GPS_Data*>(record)->timeStamp;
        case ISensorData::ATTITUDE:
            return &static_cast<Attitude_Data*>(record)->timeStamp;
        case ISensorData::HEADING:
            return &static_cast<Heading_Data*>(record)->timeStamp;
        case ISensorData::ACCELERATION:
            return &static_cast<Acceleration_Data*>(record)->timeStamp;
        case ISensorData::POSITION:
            return &static_cast<Position_Data*>(record)->timeStamp;
        case ISensorData::ALTITUDE:
            return &static_cast<Altitude_Data*>(record)->timeStamp;
        case ISensorData::GROUND_SPEED:
            return &static_cast<GroundSpeed_Data*>(record)->timeStamp;
        case ISensorData::VERTICAL_SPEED:
            return &static_cast<VerticalSpeed_Data*>(record)->timeStamp;
        case ISensorData::TURN_RATE:
            return &static_cast<TurnRate_Data*>(record)->timeStamp;
        case ISensorData::AIR_SPEED:
            return &static_cast<AirSpeed_Data*>(record)->timeStamp;
        case ISensorData::INSIDE_PRESSURE:
        case ISensorData::OUTSIDE_PRESSURE:
            return &static_cast<Pressure_Data*>(record)->timeStamp;
        case ISensorData::INSIDE_TEMPERATURE:
        case ISensorData::OUTSIDE_TEMPERATURE:
            return &static_cast<Temperature_Data*>(record)->timeStamp;
        case ISensorData::ANGLE_OF_ATTACK:
            return &static_cast<AngleOfAttack_Data*>(record)->timeStamp;
        case ISensorData::EXTENDED_HEADING:
            return &static_cast<ExtendedHeading_Data*>(record)->timeStamp;
        default:
            return nullptr;
    }
}

}  // namespace

double GDL90Sensor::ExpFilter::update(double x, double now) {
    if (!initialised) {
        value = x;
        lastTime = now;
        initialised = true;
        return x;
    }
    const double dt = now - lastTime;
    if (dt > kMinStep) {
        const double a = std::exp(-dt * rate);
        value = x * (1.0 - a) + value * a;
        lastTime = now;
    }
    return value;
}

void GDL90Sensor::VectorExpFilter::update(const double x[3], double now) {
    if (!initialised) {
        for (int i = 0; i < 3; ++i) value[i] = x[i];
        lastTime = now;
        initialised = true;
        return;
    }
    const double dt = now - lastTime;
    if (dt > ExpFilter::kMinStep) {
        const double a = std::exp(-dt * rate);
        for (int i = 0; i < 3; ++i) value[i] = x[i] * (1.0 - a) + value[i] * a;
        lastTime = now;
    }
}

void GDL90Sensor::setType(ISensorData::Type type, uint32_t t) {
    if (type < 0 || type >= ISensorData::TYPE_COUNT) return;
    if (uint32_t* stamp = timeStampOf(records[type].get(), type)) *stamp = t;
    warnings[type] = GOOD;
    refreshed[type] = true;
    measured[type] = true;
}

void GDL90Sensor::degradeType(ISensorData::Type type) {
    if (type < 0 || type >= ISensorData::TYPE_COUNT) return;
    if (warnings[type] != WRONG) warnings[type] = MAYBE_WRONG;
}

void GDL90Sensor::updateDataExceptTrafficAndUAT(double now) {
    const auto t = static_cast<uint32_t>(getMilliSecs());
    const FreshMessages m = freshMessages(now);
    if (m.ffId) details = m.ffId->deviceLongName;
    for (int type = 0; type < ISensorData::TYPE_COUNT; ++type)
        if (type != ISensorData::TRAFFIC && type != ISensorData::UAT_UPLINK) measured[type] = false;

    updateHeadingAngles(m);
    const ChosenHeading heading = chooseHeading();
    updateAttitude(m, heading, t);
    updateHeading(heading, t);
    updateExtendedHeading(t);
    updateAcceleration(m, now, t);
    updateTurnRate(m, heading, now, t);
    updateAirSpeed(m, t);
    const std::optional<double> pressureVerticalSpeed = updateOutsidePressure(m, now, t);
    updateAltitude(m, t);
    updateOutsideTemperature(m, t);
    updateAngleOfAttack(m, t);
    // Position and ground speed: the Talos fix first, then the Ownship report.
    const bool positionSet = updatePosition(m, t);
    updateGroundSpeed(m, t);
    updateGPS(m, positionSet, t);
    updateVerticalSpeed(m, pressureVerticalSpeed, t);
    updateInsidePressure(m, t);
}

GDL90Sensor::FreshMessages GDL90Sensor::freshMessages(double now) {
    GDL90Sensor& self = *this;
    FreshMessages m;
    m.heartbeat = fresh<HeartbeatGDL90Message>(self, IGDL90Message::HEARTBEAT, now);
    m.stratuxHeartbeat = fresh<StratuxHeartbeatMessage>(self, IGDL90Message::STRATUX_HEARTBEAT, now);
    m.ffId = fresh<FFIdMessage>(self, IGDL90Message::FFID, now);
    m.ffAhrs = fresh<FFAHRSMessage>(self, IGDL90Message::FFAHRS, now);
    m.stratux = fresh<StratuxAHRSMessage>(self, IGDL90Message::STRATUX_AHRS, now);
    m.ownship = fresh<OwnShipGDL90Message>(self, IGDL90Message::OWNSHIP, now);
    m.geoAlt = fresh<OwnShipGeoAltGDL90Message>(self, IGDL90Message::OWNSHIP_GEO_ALT, now);
    m.talosPressure = fresh<TalosPressureMessage>(self, IGDL90Message::TALOS_PRESSURE, now);
    m.talosTemperature = fresh<TalosTemperatureMessage>(self, IGDL90Message::TALOS_TEMPERATURE, now);
    m.talosGps = fresh<TalosGPSMessage>(self, IGDL90Message::TALOS_GPS, now);
    m.talosGyro = fresh<TalosGyroMessage>(self, IGDL90Message::TALOS_GYRO, now);
    m.talosAcc = fresh<TalosAccMessage>(self, IGDL90Message::TALOS_ACC, now);
    m.talosAoA = fresh<TalosAoAMessage>(self, IGDL90Message::TALOS_AOA, now);
    m.talosAttitude = fresh<TalosAttitudeMessage>(self, IGDL90Message::TALOS_ATTITUDE, now);
    m.talosCompass = fresh<TalosCompassMessage>(self, IGDL90Message::TALOS_COMPASS, now);
    m.levilAoA = fresh<LevilAoAMessage>(self, IGDL90Message::LEVIL_AOA, now);
    m.levilGps = fresh<LevilGPSStatus>(self, IGDL90Message::LEVIL_GPS_STATUS, now);
    m.ownshipFlightData = flavor == Talos ? nullptr : m.ownship;
    // The heartbeat (and a Stratux device's own) says whether the receiver has a fix; the report
    // without a position has latitude, longitude and integrity category 0.
    const bool withoutFix =
        (m.heartbeat && !m.heartbeat->gpsPositionValid()) || (m.stratuxHeartbeat && !m.stratuxHeartbeat->isGPSValid);
    m.ownshipFix = m.ownshipFlightData && m.ownshipFlightData->posAvail && !withoutFix ? m.ownshipFlightData : nullptr;
    m.geoAltFix = m.geoAlt && !withoutFix && !(m.ownship && !m.ownship->posAvail) ? m.geoAlt : nullptr;
    return m;
}

// Headings; the first source that writes an angle in this call keeps it.
void GDL90Sensor::updateHeadingAngles(const FreshMessages& m) {
    bool trackSet = false, trueSet = false, magneticSet = false;
    if (m.talosCompass) {
        trueHeading = m.talosCompass->trueHeading;
        magneticHeading = m.talosCompass->heading;
        trueSet = magneticSet = true;
    } else if (m.stratux && m.stratux->headingValid) {
        trueHeading = static_cast<float>(m.stratux->heading);
        trueSet = true;
    }
    if (m.ffAhrs && m.ffAhrs->headingValid) {
        if (m.ffAhrs->isTrueHeading) {
            if (!trueSet) {
                trueHeading = static_cast<float>(m.ffAhrs->heading);
                trueSet = true;
            }
        } else if (!magneticSet) {
            magneticHeading = static_cast<float>(m.ffAhrs->heading);
            magneticSet = true;
        }
    }
    if (m.talosGps && m.talosGps->hasFix) {
        groundTrack = m.talosGps->groundtrack;
        trackSet = true;
    }
    if (m.ownshipFlightData) {
        const auto track = static_cast<float>(m.ownshipFlightData->track);
        switch (m.ownshipFlightData->miscId) {
            // The report's angle is as fresh as the report: it keeps the heading current while
            // an AHRS message stops. A track is measured only with a fix and a velocity: without
            // them the field repeats an old track, or holds 0.
            case 1:
                if (!m.ownshipFix || !m.ownshipFix->velocityAvailable) break;
                if (!trackSet) groundTrack = track;
                trackSet = true;
                break;
            case 3:
                if (!trueSet) trueHeading = track;
                trueSet = true;
                break;
            case 2:
                if (!magneticSet) magneticHeading = track;
                magneticSet = true;
                break;
            default:
                break;
        }
    }
    // The angles keep their last values once their messages go stale.
    trackFresh = trackSet;
    trueHeadingFresh = trueSet;
    magneticHeadingFresh = magneticSet;
    headingFresh = trackSet || trueSet || magneticSet;
}

// Ground track, else true heading, else magnetic heading: among the angles of fresh messages
// first, so a track kept from before the fix was lost does not stand for the heading an AHRS
// measures now; the kept angles only when none is fresh (the record then holds no current value).
GDL90Sensor::ChosenHeading GDL90Sensor::chooseHeading() const {
    struct Angle {
        float degrees;
        bool fresh;
        WarningLevel warning;  // a magnetic heading only approximates the true direction
    };
    const Angle angles[] = {{groundTrack, trackFresh, GOOD},
                            {trueHeading, trueHeadingFresh, GOOD},
                            {magneticHeading, magneticHeadingFresh, MAYBE_WRONG}};
    for (bool freshOnly : {true, false})
        for (const Angle& angle : angles)
            if ((angle.fresh || !freshOnly) && !std::isnan(angle.degrees)) return {true, angle.degrees, angle.warning};
    return {false, 0.0, WRONG};
}

// Roll and pitch. The AHRS extensions count roll right-wing-down and pitch nose-up positive, the
// attitude matrix the other way round; Talos sends the matrix's own sense.
void GDL90Sensor::updateAttitude(const FreshMessages& m, const ChosenHeading& heading, uint32_t t) {
    const double k = kDegreesPerRadian;
    bool attitudeValid = false;
    if (m.talosAttitude) {
        roll = (m.talosAttitude->roll * k + rollOffset) / k;
        pitch = (m.talosAttitude->pitch * k + pitchOffset) / k;
        attitudeValid = true;
    } else if (m.stratux) {
        roll = (rollOffset - m.stratux->roll) / k;
        pitch = (pitchOffset - m.stratux->pitch) / k;
        attitudeValid = m.stratux->rollValid && m.stratux->pitchValid;
    } else if (m.ffAhrs) {
        roll = (rollOffset - m.ffAhrs->roll) / k;
        pitch = (pitchOffset - m.ffAhrs->pitch) / k;
        attitudeValid = m.ffAhrs->rollValid && m.ffAhrs->pitchValid;
    }
    if (heading.available) yaw = heading.degrees / k;

    if (auto* attitude = record<Attitude_Data>(ISensorData::ATTITUDE)) {
        attitude->orientation = createYawMatrix(yaw) * createPitchMatrix(pitch) * createRollMatrix(roll);
        attitude->timeStamp = t;
    }
    refreshed[ISensorData::ATTITUDE] = true;
    measured[ISensorData::ATTITUDE] = attitudeValid;
    warnings[ISensorData::ATTITUDE] = (!attitudeValid || !heading.available) ? WRONG : heading.warning;
}

void GDL90Sensor::updateHeading(const ChosenHeading& heading, uint32_t t) {
    if (auto* headingRecord = record<Heading_Data>(ISensorData::HEADING)) {
        if (heading.available) headingRecord->heading = heading.degrees;
        headingRecord->timeStamp = t;
    }
    refreshed[ISensorData::HEADING] = true;
    measured[ISensorData::HEADING] = heading.available && headingFresh;
    warnings[ISensorData::HEADING] = heading.warning;
}

// The headings of fresh messages; an angle kept from a stale one is no current value.
void GDL90Sensor::updateExtendedHeading(uint32_t t) {
    if (trueHeadingFresh || magneticHeadingFresh) {
        if (auto* extended = record<ExtendedHeading_Data>(ISensorData::EXTENDED_HEADING)) {
            extended->trueHeading = trueHeadingFresh ? trueHeading : std::nanf("");
            extended->magneticHeading = magneticHeadingFresh ? magneticHeading : std::nanf("");
        }
        setType(ISensorData::EXTENDED_HEADING, t);
    } else {
        degradeType(ISensorData::EXTENDED_HEADING);
    }
}

// Level flight at 1 g, flagged as a guess, unless a device measures it.
void GDL90Sensor::updateAcceleration(const FreshMessages& m, double now, uint32_t t) {
    auto* acceleration = record<Acceleration_Data>(ISensorData::ACCELERATION);
    if (acceleration) {
        acceleration->x = 0.0;
        acceleration->y = -kGravity;
        acceleration->z = 0.0;
    }
    warnings[ISensorData::ACCELERATION] = MAYBE_WRONG;
    if (m.talosAcc) {
        const double sample[3] = {-static_cast<double>(m.talosAcc->accY), m.talosAcc->accZ,
                                  -static_cast<double>(m.talosAcc->accX)};
        // A non-finite sample would stay in the filter for good.
        if (std::isfinite(sample[0]) && std::isfinite(sample[1]) && std::isfinite(sample[2])) {
            accelerationFilter.update(sample, now);
            if (acceleration) {
                acceleration->x = accelerationFilter.value[0];
                acceleration->y = accelerationFilter.value[1];
                acceleration->z = accelerationFilter.value[2];
            }
            setType(ISensorData::ACCELERATION, t);
        }
    } else if (m.stratux && m.stratux->gLoadValid && m.stratux->slipSkidValid) {
        if (acceleration) {
            acceleration->x = m.stratux->slipSkid;
            acceleration->y = m.stratux->gLoad;
            acceleration->z = 0.0;
        }
        setType(ISensorData::ACCELERATION, t);
    }
}

// Degrees per second: a measured rate first, else the change of the chosen heading.
void GDL90Sensor::updateTurnRate(const FreshMessages& m, const ChosenHeading& heading, double now, uint32_t t) {
    bool haveRate = false;
    double turnRate = 0.0;
    if (m.talosGyro) {
        const double sample = -static_cast<double>(m.talosGyro->gyroZ) * kDegreesPerRadian;
        if (std::isfinite(sample)) {
            turnRate = gyroTurnRateFilter.update(sample, now);
            haveRate = true;
        }
    } else if (m.stratux && m.stratux->yawRateValid) {
        turnRate = m.stratux->yawRate;
        haveRate = true;
    }
    bool headingRateComputed = false;
    const double chosen = heading.degrees;
    if (!headingFresh) {
        // A heading that no longer changes because its messages stopped gives no rate; when
        // they come again, the sampling starts over instead of averaging across the gap.
        headingSampled = false;
        headingRateKnown = false;
    } else if (heading.available && std::isfinite(chosen)) {
        if (!headingSampled) {
            // A rate against the initial heading of 0 would show a turn that never happened.
            lastHeading = chosen;
            lastHeadingTime = now;
            headingSampled = true;
        } else if (now - lastHeadingTime > 1.0) {
            const double rate = Angle180(chosen - lastHeading) / (now - lastHeadingTime);
            lastHeading = chosen;
            lastHeadingTime = now;
            const double filtered = headingTurnRateFilter.update(rate, now);
            if (!haveRate) turnRate = filtered;
            headingRateComputed = true;
            headingRateKnown = true;
        }
    }
    if (haveRate || headingRateComputed) {
        if (auto* rate = record<TurnRate_Data>(ISensorData::TURN_RATE)) rate->turnRate = turnRate;
        setType(ISensorData::TURN_RATE, t);
    }
    // Between two heading samples (a second or more apart) the last rate stays current while
    // the headings it comes from do.
    measured[ISensorData::TURN_RATE] = haveRate || (headingFresh && headingRateKnown);
}

// Knots.
void GDL90Sensor::updateAirSpeed(const FreshMessages& m, uint32_t t) {
    bool haveAirspeed = true;
    double airspeed = 0.0;
    if (m.talosPressure) {
        airspeed = m.talosPressure->airspeed / kMetresPerSecondPerKnot;
    } else if (m.stratux && m.stratux->indicatedAirspeedValid) {
        airspeed = m.stratux->indicatedAirspeed;
    } else if (m.ffAhrs && m.ffAhrs->indicatedAirspeedValid) {
        airspeed = m.ffAhrs->indicatedAirspeed;
    } else if (m.ffAhrs && m.ffAhrs->trueAirspeedValid) {
        airspeed = m.ffAhrs->trueAirspeed;
    } else {
        haveAirspeed = false;
    }
    if (haveAirspeed) {
        if (auto* speed = record<AirSpeed_Data>(ISensorData::AIR_SPEED)) speed->airSpeed = airspeed;
        setType(ISensorData::AIR_SPEED, t);
    }
}

std::optional<double> GDL90Sensor::updateOutsidePressure(const FreshMessages& m, double now, uint32_t t) {
    if (!m.talosPressure) {
        pressureVerticalSpeedKnown = false;
        return std::nullopt;
    }
    std::optional<double> verticalSpeed;
    const float p = m.talosPressure->staticPressure;
    if (lastStaticPressure <= 1e-8f) {
        if (std::isfinite(p)) {
            lastStaticPressure = p;
            lastStaticPressureTime = now;
        }
    } else if (p != lastStaticPressure && now - lastStaticPressureTime > ExpFilter::kMinStep) {
        // Two samples closer than the filter's step would divide by (almost) nothing.
        const double vs = (calcAltitudeFromPressure(p, kStandardPressure) -
                           calcAltitudeFromPressure(lastStaticPressure, kStandardPressure)) /
                          (now - lastStaticPressureTime);
        if (std::isfinite(vs)) {
            verticalSpeed = pressureVerticalSpeedFilter.update(vs, now);
            lastStaticPressure = p;
            lastStaticPressureTime = now;
            pressureVerticalSpeedKnown = true;
        }
    } else if (p == lastStaticPressure && pressureVerticalSpeedKnown) {
        // Merges in between (other messages arrived) and an unchanged pressure keep the last
        // rate while the pressures go on coming.
        verticalSpeed = pressureVerticalSpeedFilter.value;
    }
    if (auto* outside = record<Pressure_Data>(ISensorData::OUTSIDE_PRESSURE)) outside->pressure = p;
    setType(ISensorData::OUTSIDE_PRESSURE, t);
    return verticalSpeed;
}

// From the geometric altitude report, as mean-sea-level height, while the receiver has a fix.
void GDL90Sensor::updateAltitude(const FreshMessages& m, uint32_t t) {
    const OwnShipGeoAltGDL90Message* geoAlt = m.geoAltFix;
    if (!geoAlt || (flavor == Levil && std::fabs(geoAlt->altitude - kLevilNoAltitude) <= kLevilNoAltitudeTolerance))
        return;
    bool msl = false;
    if (altitudeInterpretation == 1) {
        msl = true;
    } else if (altitudeInterpretation == 2) {
        msl = false;
    } else {
        msl = m.ffId && m.ffId->isOwnShipMSLAltitude;
    }
    double altitude = geoAlt->altitude;
    if (!msl && m.ownship && m.ownship->posAvail)
        altitude = calcMSLFromWGS84Ellipsoid(altitude, m.ownship->pos.longitude, m.ownship->pos.latitude);
    if (auto* height = record<Altitude_Data>(ISensorData::ALTITUDE)) height->altitude = altitude;
    setType(ISensorData::ALTITUDE, t);
}

// °C.
void GDL90Sensor::updateOutsideTemperature(const FreshMessages& m, uint32_t t) {
    if (m.talosTemperature) {
        if (auto* temperature = record<Temperature_Data>(ISensorData::OUTSIDE_TEMPERATURE))
            temperature->temperature = m.talosTemperature->temperature;
        setType(ISensorData::OUTSIDE_TEMPERATURE, t);
    } else if (m.levilAoA && m.levilAoA->outsideTempValid) {
        if (auto* temperature = record<Temperature_Data>(ISensorData::OUTSIDE_TEMPERATURE))
            temperature->temperature = (m.levilAoA->outsideTemp - 32.0) / 1.8;
        setType(ISensorData::OUTSIDE_TEMPERATURE, t);
    }
}

void GDL90Sensor::updateAngleOfAttack(const FreshMessages& m, uint32_t t) {
    auto* aoa = record<AngleOfAttack_Data>(ISensorData::ANGLE_OF_ATTACK);
    if (m.levilAoA && m.levilAoA->aoaValid) {
        if (aoa) {
            aoa->angleOfAttack = m.levilAoA->aoa;
            aoa->unit = AngleOfAttack_Data::PARTS;
            aoa->maxAngle = 1.0f;
        }
        setType(ISensorData::ANGLE_OF_ATTACK, t);
    } else if (m.talosAoA) {
        const float clean = m.talosAoA->cleanAoA, dirty = m.talosAoA->dirtyAoA;
        float maxAngle = kDefaultMaxAoA;
        if (clean >= 0.0f && dirty >= 0.0f)
            maxAngle = std::fmin(clean, dirty);
        else if (clean >= 0.0f)
            maxAngle = clean;
        else if (dirty >= 0.0f)
            maxAngle = dirty;
        if (aoa) {
            aoa->angleOfAttack = m.talosAoA->AoA;
            aoa->unit = AngleOfAttack_Data::DEGREES;
            aoa->maxAngle = maxAngle;
        }
        setType(ISensorData::ANGLE_OF_ATTACK, t);
    } else {
        degradeType(ISensorData::ANGLE_OF_ATTACK);
    }
}

bool GDL90Sensor::updatePosition(const FreshMessages& m, uint32_t t) {
    auto* position = record<Position_Data>(ISensorData::POSITION);
    bool positionSet = false;
    if (m.talosGps && m.talosGps->hasFix) {
        if (position) {
            position->longitude = Angle0to360(m.talosGps->longitude);
            position->latitude = m.talosGps->latitude;
        }
        positionSet = true;
    }
    if (m.ownshipFix) {
        const ChartPosition& pos = m.ownshipFix->pos;
        // Receivers without a fix send 0, 0.
        if (!positionSet && std::fabs(pos.longitude) > 1e-8 && std::fabs(pos.latitude) > 1e-8) {
            if (position) {
                position->longitude = Angle0to360(pos.longitude);
                position->latitude = pos.latitude;
            }
            positionSet = true;
        }
    }
    if (positionSet)
        setType(ISensorData::POSITION, t);
    else
        degradeType(ISensorData::POSITION);
    return positionSet;
}

void GDL90Sensor::updateGroundSpeed(const FreshMessages& m, uint32_t t) {
    auto* groundSpeed = record<GroundSpeed_Data>(ISensorData::GROUND_SPEED);
    bool groundSpeedSet = false;
    if (m.talosGps && m.talosGps->hasFix) {
        if (groundSpeed) groundSpeed->groundSpeed = m.talosGps->groundspeed / kMetresPerSecondPerKnot;
        groundSpeedSet = true;
    }
    if (m.ownshipFix && m.ownshipFix->velocityAvailable && !groundSpeedSet) {
        if (groundSpeed) groundSpeed->groundSpeed = m.ownshipFix->velocity;
        groundSpeedSet = true;
    }
    if (groundSpeedSet)
        setType(ISensorData::GROUND_SPEED, t);
    else
        degradeType(ISensorData::GROUND_SPEED);
}

// The Talos fix as it comes; for Levil devices a record assembled from the merged values.
void GDL90Sensor::updateGPS(const FreshMessages& m, bool positionSet, uint32_t t) {
    if (const TalosGPSMessage* talosGps = m.talosGps) {
        if (auto* gps = record<GPS_Data>(ISensorData::GPS)) {
            const bool fix = talosGps->hasFix;
            gps->latitude = talosGps->latitude;
            gps->longitude = talosGps->longitude;
            gps->altitude = talosGps->altitude;
            gps->groundSpeed = talosGps->groundspeed / kMetresPerSecondPerKnot;
            gps->groundTrack = talosGps->groundtrack;
            gps->satellites = talosGps->numberOfSatellites;
            gps->hour = talosGps->hour;
            gps->minute = talosGps->minute;
            gps->second = talosGps->second;
            gps->millisecond = talosGps->millisecond;
            gps->fixQuality = fix ? 1 : 0;
            gps->fixType = 3;
            gps->pdop = gps->hdop = gps->vdop = 0.0;
            gps->status = fix ? 1 : 0;
            gps->day = 0;
            gps->timeAvail = talosGps->timeValid;
            gps->positionAvail = gps->altitudeAvail = gps->speedAvail = gps->trackAvail = fix;
            gps->dopAvail = false;
            gps->magVarAvail = false;
        }
        // The record says what the receiver reports; without a fix it measures nothing.
        if (talosGps->hasFix)
            setType(ISensorData::GPS, t);
        else
            degradeType(ISensorData::GPS);
    }

    if (positionSet && m.levilGps) {
        if (auto* gps = record<GPS_Data>(ISensorData::GPS)) {
            // Each value is available when this merge measured it: a position always (it is set),
            // the track only from a fresh one, not one kept from before.
            const bool track = trackFresh && !std::isnan(groundTrack);
            if (auto* position = record<Position_Data>(ISensorData::POSITION)) {
                gps->latitude = position->latitude;
                // The position record keeps 0..360; a GPS fix counts east positive from -180.
                gps->longitude = Angle180(position->longitude);
            }
            if (auto* altitude = record<Altitude_Data>(ISensorData::ALTITUDE)) gps->altitude = altitude->altitude;
            if (auto* groundSpeed = record<GroundSpeed_Data>(ISensorData::GROUND_SPEED))
                gps->groundSpeed = groundSpeed->groundSpeed;
            gps->groundTrack = track ? groundTrack : 0.0;
            gps->satellites = m.levilGps->numSats;
            gps->fixType = 3;
            gps->fixQuality = 1;
            gps->status = 1;
            gps->positionAvail = true;
            gps->altitudeAvail = measured[ISensorData::ALTITUDE];
            gps->speedAvail = measured[ISensorData::GROUND_SPEED];
            gps->trackAvail = track;
            gps->pdop = gps->hdop = gps->vdop = 0.0;
            gps->day = 0;
            gps->timeAvail = false;
            gps->dopAvail = false;
            gps->magVarAvail = false;
        }
        setType(ISensorData::GPS, t);
    }
}

// From the static pressure first, then the Stratux AHRS, then the Ownship report while the
// receiver has a fix.
void GDL90Sensor::updateVerticalSpeed(const FreshMessages& m, std::optional<double> fromPressure, uint32_t t) {
    std::optional<double> verticalSpeed = fromPressure;
    if (!verticalSpeed && m.stratux && m.stratux->verticalSpeedValid) verticalSpeed = m.stratux->verticalSpeed;
    if (!verticalSpeed && m.ownshipFix && m.ownshipFix->verticalSpeedAvailable)
        verticalSpeed = m.ownshipFix->verticalSpeed;
    if (verticalSpeed) {
        if (auto* vs = record<VerticalSpeed_Data>(ISensorData::VERTICAL_SPEED)) vs->verticalSpeed = *verticalSpeed;
        setType(ISensorData::VERTICAL_SPEED, t);
    } else {
        degradeType(ISensorData::VERTICAL_SPEED);
    }
}

// From the pressure altitude of the Stratux AHRS, else of the Ownship report.
void GDL90Sensor::updateInsidePressure(const FreshMessages& m, uint32_t t) {
    std::optional<double> pressure;
    if (m.stratux && m.stratux->pressureAltitudeValid)
        pressure = calcPressureFromAltitude(m.stratux->pressureAltitude, kStandardPressure);
    if (!pressure && m.ownshipFlightData && m.ownshipFlightData->altitudeValid)
        pressure = calcPressureFromAltitude(m.ownshipFlightData->pressureAltitude, kStandardPressure);
    if (pressure) {
        if (auto* inside = record<Pressure_Data>(ISensorData::INSIDE_PRESSURE)) inside->pressure = *pressure;
        setType(ISensorData::INSIDE_PRESSURE, t);
    } else {
        degradeType(ISensorData::INSIDE_PRESSURE);
    }
}
