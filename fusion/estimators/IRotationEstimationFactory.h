#pragma once
// Makes one kind of attitude estimator. The type is also the estimator's index in the fusion
// engine's twelve-slot array, and the name fills the sensor's mode list.
#include <string>

#include "fusion/estimators/IRotationEstimation.h"

class IRotationEstimationFactory {
public:
    enum Type {
        ACC_AND_MAG_AT_0_VELOCITY = 0,
        GPS_AND_ACC_AT_HIGH_VELOCITIES = 1,
        GYRO_ACC_MAG_AT_VNO = 2,
        GPS_ACC_HIGH_VEL_NO_BLUR = 3,
        DELTA_ROTATIONS = 4,
        GPS_ACC_HIGH_VEL_LOW_SD = 5,
        GPS_ACC_DELTA = 6,
        FIXED_VELOCITY_DELTA_ROTATIONS = 7,
        PARTICLE_DELTA_ROTATIONS = 8,
        NO_DELTA_ROTATIONS = 9,
        UNIT_MATRIX = 10,
        SPEED_AND_GYRO_AND_ACC = 11,
        TYPE_COUNT = 12
    };

    // A new estimator, owned by the caller.
    virtual IRotationEstimation* create() = 0;
    virtual std::string getName() = 0;
    virtual Type getType() = 0;
    virtual ~IRotationEstimationFactory() = default;
};
