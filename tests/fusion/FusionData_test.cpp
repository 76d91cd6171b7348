/*
 * Checks the set of sensor records as a whole: the type each listed record reports, the values air
 * data holds before any reading, and what copying carries over. The tests share no state, since
 * each builds its own sets. The copy test depends on order: fill, serialize, copy, then change the
 * source.
 */
#include "fusion/FusionData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FusionDataTest, EveryRecordAnswersTheTypeItIsPublishedUnder) {
    FusionData set;
    const struct {
        const ISensorData* record;
        ISensorData::Type type;
    } cases[] = {
        {&set.acceleration, ISensorData::ACCELERATION},
        {&set.gps, ISensorData::GPS},
        {&set.position, ISensorData::POSITION},
        {&set.verticalSpeed, ISensorData::VERTICAL_SPEED},
        {&set.groundSpeed, ISensorData::GROUND_SPEED},
        {&set.altitude, ISensorData::ALTITUDE},
        {&set.heading, ISensorData::HEADING},
        {&set.attitude, ISensorData::ATTITUDE},
        {&set.turnRate, ISensorData::TURN_RATE},
        {&set.raw, ISensorData::RAW},
        {&set.insidePressure, ISensorData::INSIDE_PRESSURE},
        {&set.insideTemperature, ISensorData::INSIDE_TEMPERATURE},
        {&set.outsidePressure, ISensorData::OUTSIDE_PRESSURE},
        {&set.outsideTemperature, ISensorData::OUTSIDE_TEMPERATURE},
        {&set.airSpeed, ISensorData::AIR_SPEED},
    };
    // Inside and outside records share a class, so the type has to come from the instance. The
    // printed number tells which row failed.
    for (const auto& c : cases) EXPECT_EQ(c.record->getType(), c.type) << int(c.type);
}

TEST(FusionDataTest, AirDataStartsNotAvailable) {
    const FusionData set;
    // In Celsius -300 is below absolute zero, and no pressure is negative, so a real reading
    // cannot equal this start value.
    EXPECT_EQ(set.insidePressure.pressure, -300.0);
    EXPECT_EQ(set.outsidePressure.pressure, -300.0);
    EXPECT_EQ(set.insideTemperature.temperature, -300.0);
    EXPECT_EQ(set.outsideTemperature.temperature, -300.0);
    EXPECT_TRUE(set.insidePressure.inside);
    EXPECT_FALSE(set.outsidePressure.inside);
}

TEST(FusionDataTest, CopyingCopiesEveryRecordAndKeepsTheSetsApart) {
    FusionData working;
    FusionData published;
    working.outsidePressure.pressure = 1002.5;
    working.insideTemperature.temperature = 21.0;
    working.gps.latitude = 47.5;
    working.raw.rawNMEA = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
    working.raw.acc = irr::core::vector3d<double>(0.1, -9.81, 0.2);
    int length = 0;
    working.raw.serialize(&length);  // the raw record's own buffer must not be shared by a copy

    // Assignment to an existing set and copy construction are separate paths, so both are
    // exercised.
    published = working;
    FusionData constructed(working);
    // Changed only after both copies exist: they must still read 1002.5, not 990.
    working.outsidePressure.pressure = 990.0;

    for (const FusionData* copy : {&published, &constructed}) {
        EXPECT_EQ(copy->outsidePressure.pressure, 1002.5);
        EXPECT_EQ(copy->insideTemperature.temperature, 21.0);
        EXPECT_EQ(copy->outsidePressure.getType(), ISensorData::OUTSIDE_PRESSURE);
        EXPECT_EQ(copy->gps.latitude, 47.5);
        EXPECT_EQ(copy->raw.rawNMEA, working.raw.rawNMEA);
        EXPECT_EQ(copy->raw.acc.Y, -9.81);
    }
    int copiedLength = 0;
    published.raw.serialize(&copiedLength);
    EXPECT_EQ(copiedLength, length);
}

}  // namespace
