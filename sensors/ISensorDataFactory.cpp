/*
 * Builds blank sensor records on request and ties record types to the factories that make them.
 * Registration hands the manager one factory per type constant; Create then returns a new record
 * and getName its label. Paired types such as inside and outside pressure share a factory class,
 * whose flag decides both record and name.
 */
#include "sensors/ISensorDataFactory.h"

#include "fusion/SensorData.h"
#include "sensors/SensorManager.h"

// The factory keeps no pointer to the new record, so releasing it falls to the caller. The zeros
// are placeholders, not a measurement.
ISensorData* PressureFactory::Create() {
    return new Pressure_Data(0.0, inside, 0);
}

std::string PressureFactory::getName() {
    return inside ? "InsidePressure" : "OutsidePressure";
}

ISensorData* TemperatureFactory::Create() {
    return new Temperature_Data(0.0, inside, 0);
}

std::string TemperatureFactory::getName() {
    return inside ? "InsideTemperature" : "OutsideTemperature";
}

// Only the flag is passed on; unlike pressure and temperature, no starting value is given here.
ISensorData* LocGsFactory::Create() {
    return new LocGs_Data(localizer);
}

std::string LocGsFactory::getName() {
    return localizer ? "Localizer" : "Glideslope";
}

// The record class must fit its constant: GDL90Sensor picks a static_cast by the constant alone,
// so a mismatched record there would be undefined behaviour.
void registerSensorDataFactories(SensorManager* sm) {
    sm->addSensorDataFactory(ISensorData::GPS, new SensorDataFactory<GPS_Data>("GPS"));
    sm->addSensorDataFactory(ISensorData::ATTITUDE, new SensorDataFactory<Attitude_Data>("Attitude"));
    sm->addSensorDataFactory(ISensorData::HEADING, new SensorDataFactory<Heading_Data>("Heading"));
    sm->addSensorDataFactory(ISensorData::ACCELERATION, new SensorDataFactory<Acceleration_Data>("Acceleration"));
    sm->addSensorDataFactory(ISensorData::ALTITUDE, new SensorDataFactory<Altitude_Data>("Altitude"));
    sm->addSensorDataFactory(ISensorData::POSITION, new SensorDataFactory<Position_Data>("Position"));
    sm->addSensorDataFactory(ISensorData::GROUND_SPEED, new SensorDataFactory<GroundSpeed_Data>("GroundSpeed"));
    sm->addSensorDataFactory(ISensorData::VERTICAL_SPEED, new SensorDataFactory<VerticalSpeed_Data>("VerticalSpeed"));
    sm->addSensorDataFactory(ISensorData::TURN_RATE, new SensorDataFactory<TurnRate_Data>("TurnRate"));
    sm->addSensorDataFactory(ISensorData::AIR_SPEED, new SensorDataFactory<AirSpeed_Data>("AirSpeed"));
    // Nothing checks the flag against the constant: INSIDE_PRESSURE with false would compile, yet
    // give records flagged and named as outside pressure.
    sm->addSensorDataFactory(ISensorData::INSIDE_PRESSURE, new PressureFactory(true));
    sm->addSensorDataFactory(ISensorData::OUTSIDE_PRESSURE, new PressureFactory(false));
    sm->addSensorDataFactory(ISensorData::INSIDE_TEMPERATURE, new TemperatureFactory(true));
    sm->addSensorDataFactory(ISensorData::OUTSIDE_TEMPERATURE, new TemperatureFactory(false));
    sm->addSensorDataFactory(ISensorData::RAW, new SensorDataFactory<Raw_Data>("Raw"));
    sm->addSensorDataFactory(ISensorData::TRAFFIC, new SensorDataFactory<Traffic_Data>("Traffic"));
    sm->addSensorDataFactory(ISensorData::LOCALIZER, new LocGsFactory(true));
    sm->addSensorDataFactory(ISensorData::GLIDESLOPE, new LocGsFactory(false));
    sm->addSensorDataFactory(ISensorData::UAT_UPLINK, new SensorDataFactory<UATUplink_Data>("UAT Uplink"));
    sm->addSensorDataFactory(ISensorData::ANGLE_OF_ATTACK,
                             new SensorDataFactory<AngleOfAttack_Data>("Angle of Attack"));
    // One record holds both headings; GDL90Sensor writes NaN for the one without a fresh source.
    sm->addSensorDataFactory(ISensorData::EXTENDED_HEADING,
                             new SensorDataFactory<ExtendedHeading_Data>("True and Magnetic Heading"));
    sm->addSensorDataFactory(ISensorData::ENGINE, new SensorDataFactory<Engine_Data>("Engine Data"));
    sm->addSensorDataFactory(ISensorData::WIDEBAND, new SensorDataFactory<Wideband_Data>("Wideband Data"));
}
