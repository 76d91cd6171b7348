/*
 * Checks a sensor that measures nothing: it holds one untouched record of each data type, rates
 * them all WRONG and never reports an update. The records come from the factories registered with
 * the SensorManager, so the first two tests register them before they make the sensor; the last
 * one leaves them out and gets null instead of a record.
 */
#include "sensors/NullSensor.h"

#include <gtest/gtest.h>

#include <vector>

#include "sensors/ISensorDataFactory.h"
#include "fusion/SensorData.h"
#include "sensors/SensorManager.h"

namespace {

TEST(NullSensor, HoldsANewRecordOfEveryTypeAndCallsAllOfThemWrong) {
    SensorManager manager(nullptr);
    registerSensorDataFactories(&manager);
    NullSensor sensor(&manager);

    EXPECT_EQ(sensor.getName(), "NullSensor");
    EXPECT_FALSE(sensor.Update());
    EXPECT_FALSE(sensor.isConnected());
    std::vector<ISensorData::Type> all;
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) {
        const auto type = static_cast<ISensorData::Type>(t);
        all.push_back(type);
        // Asserted, not just expected, because the next line reads through the pointer.
        ASSERT_NE(sensor.getData(type), nullptr) << t;
        EXPECT_EQ(sensor.getData(type)->getType(), type);
        EXPECT_TRUE(sensor.isDataTypeSupported(type));
        EXPECT_FALSE(sensor.lastTimeUpdated(type));
        EXPECT_EQ(sensor.getWarning(type), ISensor::WRONG);
        // Records nobody measured: never current, so no instrument shows them.
        EXPECT_FALSE(sensor.hasCurrentData(type));
    }
    EXPECT_EQ(sensor.getSupportedDataTypes(), all);

    // Both numbers must lie at or beyond TYPE_COUNT, since the loop above demands a record for
    // each smaller one. Adding types until 23 is a real one breaks this check.
    for (int t : {23, 31}) {
        const auto type = static_cast<ISensorData::Type>(t);
        EXPECT_EQ(sensor.getData(type), nullptr) << t;
        EXPECT_FALSE(sensor.isDataTypeSupported(type)) << t;
    }
}

TEST(NullSensor, RecordsCarryTheNotAvailableValuesOfANewRecord) {
    SensorManager manager(nullptr);
    registerSensorDataFactories(&manager);
    NullSensor sensor(&manager);

    auto* gps = dynamic_cast<GPS_Data*>(sensor.getData(ISensorData::GPS));
    // Null here means either that the record is missing or that the factory for this type made
    // another class.
    ASSERT_NE(gps, nullptr);
    EXPECT_FALSE(gps->timeAvail);
    EXPECT_EQ(gps->hour, -1);
    auto* position = dynamic_cast<Position_Data*>(sensor.getData(ISensorData::POSITION));
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->longitude, -10.0);
    EXPECT_EQ(position->latitude, -10.0);
    auto* altitude = dynamic_cast<Altitude_Data*>(sensor.getData(ISensorData::ALTITUDE));
    ASSERT_NE(altitude, nullptr);
    EXPECT_EQ(altitude->altitude, 400.0);
}

TEST(NullSensor, KeepsTheInterfaceDefaults) {
    SensorManager manager(nullptr);  // no record factories: no records, and no crash
    NullSensor sensor(&manager);
    EXPECT_EQ(sensor.getData(ISensorData::GPS), nullptr);
    EXPECT_EQ(sensor.getCalibLabelOverride(), nullptr);
    EXPECT_FALSE(sensor.OnCalibrate());
    EXPECT_EQ(sensor.getSensorDetails(), "-");
    EXPECT_FALSE(sensor.isUsableForAutomaticLogging());
    EXPECT_FALSE(sensor.OnWarningLampClick());
}

}  // namespace
