// The merge of the latest fresh GDL 90 messages into the sensor's flight-data records. Every
// quantity has a fixed order of preference over the device makes; a record written here gets the
// time stamp of the call, warning GOOD and its refreshed flag.
#include <cmath>

#include "sensors/Acceleration_Data.h"
#include "sensors/AirSpeed_Data.h"
#include "sensors/Altitude_Data.h"
#include "sensors/AngleOfAttack_Data.h"
#include "sensors/Attitude_Data.h"
#include "sensors/ExtendedHeading_Data.h"
#include "sensors/GDL90Sensor.h"
#include "sensors/GPS_Data.h"
#include "map3d/Geoid.h"
#include "sensors/GroundSpeed_Data.h"
#include "sensors/Heading_Data.h"
#include "common/Matrix3x3.h"
#include "common/UnitConstants.h"
#include "sensors/Position_Data.h"
#include "sensors/Pressure_Data.h"
#include "sensors/Temperature_Data.h"
#include "sensors/TurnRate_Data.h"
#include "sensors/VerticalSpeed_Data.h"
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
}

void GDL90Sensor::degradeType(ISensorData::Type type) {
    if (type < 0 || type >= ISensorData::TYPE_COUNT) return;
    if (warnings[type] != WRONG) warnings[type] = MAYBE_WRONG;
}

void GDL90Sensor::updateDataExceptTrafficAndUAT(double now) {
    const auto t = static_cast<uint32_t>(getMilliSecs());
    const double k = kDegreesPerRadian;
    GDL90Sensor& self = *this;

    auto* ffId = fresh<FFIdMessage>(self, IGDL90Message::FFID, now);
    auto* ffAhrs = fresh<FFAHRSMessage>(self, IGDL90Message::FFAHRS, now);
    auto* stratux = fresh<StratuxAHRSMessage>(self, IGDL90Message::STRATUX_AHRS, now);
    auto* ownship = fresh<OwnShipGDL90Message>(self, IGDL90Message::OWNSHIP, now);
    auto* geoAlt = fresh<OwnShipGeoAltGDL90Message>(self, IGDL90Message::OWNSHIP_GEO_ALT, now);
    auto* talosPressure = fresh<TalosPressureMessage>(self, IGDL90Message::TALOS_PRESSURE, now);
    auto* talosTemperature = fresh<TalosTemperatureMessage>(self, IGDL90Message::TALOS_TEMPERATURE, now);
    auto* talosGps = fresh<TalosGPSMessage>(self, IGDL90Message::TALOS_GPS, now);
    auto* talosGyro = fresh<TalosGyroMessage>(self, IGDL90Message::TALOS_GYRO, now);
    auto* talosAcc = fresh<TalosAccMessage>(self, IGDL90Message::TALOS_ACC, now);
    auto* talosAoA = fresh<TalosAoAMessage>(self, IGDL90Message::TALOS_AOA, now);
    auto* talosAttitude = fresh<TalosAttitudeMessage>(self, IGDL90Message::TALOS_ATTITUDE, now);
    auto* talosCompass = fresh<TalosCompassMessage>(self, IGDL90Message::TALOS_COMPASS, now);
    auto* levilAoA = fresh<LevilAoAMessage>(self, IGDL90Message::LEVIL_AOA, now);
    auto* levilGps = fresh<LevilGPSStatus>(self, IGDL90Message::LEVIL_GPS_STATUS, now);
    // The Ownship report of a Talos device does not carry the values of the other makes.
    auto* ownshipFlightData = flavor == Talos ? nullptr : ownship;

    if (ffId) details = ffId->deviceLongName;

    if (talosGps) {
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
        setType(ISensorData::GPS, t);
    }

    // Roll and pitch. The AHRS extensions count roll right-wing-down and pitch nose-up positive,
    // the attitude matrix the other way round; Talos sends the matrix's own sense.
    bool attitudeValid = false;
    if (talosAttitude) {
        roll = (talosAttitude->roll * k + rollOffset) / k;
        pitch = (talosAttitude->pitch * k + pitchOffset) / k;
        attitudeValid = true;
    } else if (stratux) {
        roll = (rollOffset - stratux->roll) / k;
        pitch = (pitchOffset - stratux->pitch) / k;
        attitudeValid = stratux->rollValid && stratux->pitchValid;
    } else if (ffAhrs) {
        roll = (rollOffset - ffAhrs->roll) / k;
        pitch = (pitchOffset - ffAhrs->pitch) / k;
        attitudeValid = ffAhrs->rollValid && ffAhrs->pitchValid;
    }

    // Headings; the first source that writes an angle in this call keeps it.
    bool trackSet = false, trueSet = false, magneticSet = false;
    if (talosCompass) {
        trueHeading = talosCompass->trueHeading;
        magneticHeading = talosCompass->heading;
        trueSet = magneticSet = true;
    } else if (stratux && stratux->headingValid) {
        trueHeading = static_cast<float>(stratux->heading);
        trueSet = true;
    }
    if (ffAhrs && ffAhrs->headingValid) {
        if (ffAhrs->isTrueHeading) {
            if (!trueSet) {
                trueHeading = static_cast<float>(ffAhrs->heading);
                trueSet = true;
            }
        } else if (!magneticSet) {
            magneticHeading = static_cast<float>(ffAhrs->heading);
            magneticSet = true;
        }
    }
    if (talosGps && talosGps->hasFix) {
        groundTrack = talosGps->groundtrack;
        trackSet = true;
    }
    if (ownshipFlightData) {
        const auto track = static_cast<float>(ownshipFlightData->track);
        switch (ownshipFlightData->miscId) {
            case 1:
                if (!trackSet) groundTrack = track;
                break;
            case 3:
                if (!trueSet) trueHeading = track;
                break;
            case 2:
                if (!magneticSet) magneticHeading = track;
                break;
            default:
                break;
        }
    }

    // Chosen heading and its warning: a magnetic heading only approximates the true direction.
    bool haveHeading = true;
    double chosen = 0.0;
    WarningLevel headingWarning = GOOD;
    if (!std::isnan(groundTrack)) {
        chosen = groundTrack;
    } else if (!std::isnan(trueHeading)) {
        chosen = trueHeading;
    } else if (!std::isnan(magneticHeading)) {
        chosen = magneticHeading;
        headingWarning = MAYBE_WRONG;
    } else {
        haveHeading = false;
        headingWarning = WRONG;
    }
    if (haveHeading) yaw = chosen / k;

    if (auto* attitude = record<Attitude_Data>(ISensorData::ATTITUDE)) {
        attitude->orientation = createYawMatrix(yaw) * createPitchMatrix(pitch) * createRollMatrix(roll);
        attitude->timeStamp = t;
    }
    refreshed[ISensorData::ATTITUDE] = true;
    if (auto* heading = record<Heading_Data>(ISensorData::HEADING)) {
        if (haveHeading) heading->heading = chosen;
        heading->timeStamp = t;
    }
    refreshed[ISensorData::HEADING] = true;
    warnings[ISensorData::HEADING] = headingWarning;
    warnings[ISensorData::ATTITUDE] = (!attitudeValid || !haveHeading) ? WRONG : headingWarning;

    if (!std::isnan(trueHeading) || !std::isnan(magneticHeading)) {
        if (auto* extended = record<ExtendedHeading_Data>(ISensorData::EXTENDED_HEADING)) {
            extended->trueHeading = trueHeading;
            extended->magneticHeading = magneticHeading;
        }
        setType(ISensorData::EXTENDED_HEADING, t);
    } else {
        degradeType(ISensorData::EXTENDED_HEADING);
    }

    // Acceleration: level flight at 1 g, flagged as a guess, unless a device measures it.
    auto* acceleration = record<Acceleration_Data>(ISensorData::ACCELERATION);
    if (acceleration) {
        acceleration->x = 0.0;
        acceleration->y = -kGravity;
        acceleration->z = 0.0;
    }
    warnings[ISensorData::ACCELERATION] = MAYBE_WRONG;
    if (talosAcc) {
        const double sample[3] = {-static_cast<double>(talosAcc->accY), talosAcc->accZ,
                                  -static_cast<double>(talosAcc->accX)};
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
    } else if (stratux && stratux->gLoadValid && stratux->slipSkidValid) {
        if (acceleration) {
            acceleration->x = stratux->slipSkid;
            acceleration->y = stratux->gLoad;
            acceleration->z = 0.0;
        }
        setType(ISensorData::ACCELERATION, t);
    }

    // Turn rate, degrees per second.
    bool haveRate = false;
    double turnRate = 0.0;
    if (talosGyro) {
        const double sample = -static_cast<double>(talosGyro->gyroZ) * k;
        if (std::isfinite(sample)) {
            turnRate = gyroTurnRateFilter.update(sample, now);
            haveRate = true;
        }
    } else if (stratux && stratux->yawRateValid) {
        turnRate = stratux->yawRate;
        haveRate = true;
    }
    bool headingRateComputed = false;
    if (haveHeading && std::isfinite(chosen)) {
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
        }
    }
    if (haveRate || headingRateComputed) {
        if (auto* rate = record<TurnRate_Data>(ISensorData::TURN_RATE)) rate->turnRate = turnRate;
        setType(ISensorData::TURN_RATE, t);
    }

    // Airspeed, knots.
    bool haveAirspeed = true;
    double airspeed = 0.0;
    if (talosPressure) {
        airspeed = talosPressure->airspeed / kMetresPerSecondPerKnot;
    } else if (stratux && stratux->indicatedAirspeedValid) {
        airspeed = stratux->indicatedAirspeed;
    } else if (ffAhrs && ffAhrs->indicatedAirspeedValid) {
        airspeed = ffAhrs->indicatedAirspeed;
    } else if (ffAhrs && ffAhrs->trueAirspeedValid) {
        airspeed = ffAhrs->trueAirspeed;
    } else {
        haveAirspeed = false;
    }
    if (haveAirspeed) {
        if (auto* speed = record<AirSpeed_Data>(ISensorData::AIR_SPEED)) speed->airSpeed = airspeed;
        setType(ISensorData::AIR_SPEED, t);
    }

    // Vertical speed and pressures.
    bool verticalSpeedSet = false, insidePressureSet = false;
    double verticalSpeed = 0.0, insidePressure = 0.0;
    if (talosPressure) {
        const float p = talosPressure->staticPressure;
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
                verticalSpeedSet = true;
                lastStaticPressure = p;
                lastStaticPressureTime = now;
            }
        }
        if (auto* outside = record<Pressure_Data>(ISensorData::OUTSIDE_PRESSURE)) outside->pressure = p;
        setType(ISensorData::OUTSIDE_PRESSURE, t);
    }
    if (stratux) {
        if (!verticalSpeedSet && stratux->verticalSpeedValid) {
            verticalSpeed = stratux->verticalSpeed;
            verticalSpeedSet = true;
        }
        if (stratux->pressureAltitudeValid) {
            insidePressure = calcPressureFromAltitude(stratux->pressureAltitude, kStandardPressure);
            insidePressureSet = true;
        }
    }

    // Altitude from the geometric altitude report, as mean-sea-level height.
    if (geoAlt && !(flavor == Levil && std::fabs(geoAlt->altitude - kLevilNoAltitude) <= kLevilNoAltitudeTolerance)) {
        bool msl = false;
        if (altitudeInterpretation == 1) {
            msl = true;
        } else if (altitudeInterpretation == 2) {
            msl = false;
        } else {
            msl = ffId && ffId->isOwnShipMSLAltitude;
        }
        double altitude = geoAlt->altitude;
        if (!msl && ownship && ownship->posAvail)
            altitude = calcMSLFromWGS84Ellipsoid(altitude, ownship->pos.longitude, ownship->pos.latitude);
        if (auto* height = record<Altitude_Data>(ISensorData::ALTITUDE)) height->altitude = altitude;
        setType(ISensorData::ALTITUDE, t);
    }

    // Outside temperature, °C.
    if (talosTemperature) {
        if (auto* temperature = record<Temperature_Data>(ISensorData::OUTSIDE_TEMPERATURE))
            temperature->temperature = talosTemperature->temperature;
        setType(ISensorData::OUTSIDE_TEMPERATURE, t);
    } else if (levilAoA && levilAoA->outsideTempValid) {
        if (auto* temperature = record<Temperature_Data>(ISensorData::OUTSIDE_TEMPERATURE))
            temperature->temperature = (levilAoA->outsideTemp - 32.0) / 1.8;
        setType(ISensorData::OUTSIDE_TEMPERATURE, t);
    }

    // Angle of attack.
    auto* aoa = record<AngleOfAttack_Data>(ISensorData::ANGLE_OF_ATTACK);
    if (levilAoA && levilAoA->aoaValid) {
        if (aoa) {
            aoa->angleOfAttack = levilAoA->aoa;
            aoa->unit = AngleOfAttack_Data::PARTS;
            aoa->maxAngle = 1.0f;
        }
        setType(ISensorData::ANGLE_OF_ATTACK, t);
    } else if (talosAoA) {
        const float clean = talosAoA->cleanAoA, dirty = talosAoA->dirtyAoA;
        float maxAngle = kDefaultMaxAoA;
        if (clean >= 0.0f && dirty >= 0.0f)
            maxAngle = std::fmin(clean, dirty);
        else if (clean >= 0.0f)
            maxAngle = clean;
        else if (dirty >= 0.0f)
            maxAngle = dirty;
        if (aoa) {
            aoa->angleOfAttack = talosAoA->AoA;
            aoa->unit = AngleOfAttack_Data::DEGREES;
            aoa->maxAngle = maxAngle;
        }
        setType(ISensorData::ANGLE_OF_ATTACK, t);
    } else {
        degradeType(ISensorData::ANGLE_OF_ATTACK);
    }

    // Position and ground speed: the Talos fix first, then the Ownship report.
    auto* position = record<Position_Data>(ISensorData::POSITION);
    auto* groundSpeed = record<GroundSpeed_Data>(ISensorData::GROUND_SPEED);
    bool positionSet = false, groundSpeedSet = false;
    if (talosGps && talosGps->hasFix) {
        if (position) {
            position->longitude = Angle0to360(talosGps->longitude);
            position->latitude = talosGps->latitude;
        }
        if (groundSpeed) groundSpeed->groundSpeed = talosGps->groundspeed / kMetresPerSecondPerKnot;
        positionSet = groundSpeedSet = true;
    }
    if (ownshipFlightData) {
        const ChartPosition& pos = ownshipFlightData->pos;
        // Receivers without a fix send 0, 0.
        if (ownshipFlightData->posAvail && !positionSet && std::fabs(pos.longitude) > 1e-8 &&
            std::fabs(pos.latitude) > 1e-8) {
            if (position) {
                position->longitude = Angle0to360(pos.longitude);
                position->latitude = pos.latitude;
            }
            positionSet = true;
        }
        if (ownshipFlightData->velocityAvailable && !groundSpeedSet) {
            if (groundSpeed) groundSpeed->groundSpeed = ownshipFlightData->velocity;
            groundSpeedSet = true;
        }
        if (ownshipFlightData->verticalSpeedAvailable && !verticalSpeedSet) {
            verticalSpeed = ownshipFlightData->verticalSpeed;
            verticalSpeedSet = true;
        }
        if (ownshipFlightData->altitudeValid && !insidePressureSet) {
            insidePressure = calcPressureFromAltitude(ownshipFlightData->pressureAltitude, kStandardPressure);
            insidePressureSet = true;
        }
    }

    // A GPS record assembled from the merged values, for Levil devices.
    if (positionSet && levilGps) {
        if (auto* gps = record<GPS_Data>(ISensorData::GPS)) {
            const bool track = !std::isnan(groundTrack);
            if (position) {
                gps->latitude = position->latitude;
                // The position record keeps 0..360; a GPS fix counts east positive from -180.
                gps->longitude = Angle180(position->longitude);
            }
            if (auto* altitude = record<Altitude_Data>(ISensorData::ALTITUDE)) gps->altitude = altitude->altitude;
            if (groundSpeed) gps->groundSpeed = groundSpeed->groundSpeed;
            gps->groundTrack = track ? groundTrack : 0.0;
            gps->satellites = levilGps->numSats;
            gps->fixType = 3;
            gps->fixQuality = track ? 1 : 0;
            gps->status = track ? 1 : 0;
            gps->positionAvail = gps->altitudeAvail = gps->speedAvail = gps->trackAvail = track;
            gps->pdop = gps->hdop = gps->vdop = 0.0;
            gps->day = 0;
            gps->timeAvail = false;
            gps->dopAvail = false;
            gps->magVarAvail = false;
        }
        setType(ISensorData::GPS, t);
    }

    if (positionSet)
        setType(ISensorData::POSITION, t);
    else
        degradeType(ISensorData::POSITION);
    if (groundSpeedSet)
        setType(ISensorData::GROUND_SPEED, t);
    else
        degradeType(ISensorData::GROUND_SPEED);
    if (verticalSpeedSet) {
        if (auto* vs = record<VerticalSpeed_Data>(ISensorData::VERTICAL_SPEED)) vs->verticalSpeed = verticalSpeed;
        setType(ISensorData::VERTICAL_SPEED, t);
    } else {
        degradeType(ISensorData::VERTICAL_SPEED);
    }
    if (insidePressureSet) {
        if (auto* inside = record<Pressure_Data>(ISensorData::INSIDE_PRESSURE)) inside->pressure = insidePressure;
        setType(ISensorData::INSIDE_PRESSURE, t);
    } else {
        degradeType(ISensorData::INSIDE_PRESSURE);
    }
}
