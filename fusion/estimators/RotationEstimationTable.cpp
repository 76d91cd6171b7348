/*
 * Builds the list of estimator factories and uses such a list to fill an engine's slot array. The
 * list's order and the slot index are independent: an estimator lands where its factory's
 * getType() says, whatever its place in the list.
 */
#include "fusion/estimators/RotationEstimationTable.h"

#include "fusion/estimators/DeltaRotationEstimation.h"
#include "fusion/estimators/DeltaRotationParticleEstimation.h"
#include "fusion/estimators/FixedVelocityDeltaRotationEstimation.h"
#include "fusion/estimators/GPSAccDelta_RotationEstimation.h"
#include "fusion/estimators/HighVelocityGpsEstimators.h"
#include "fusion/estimators/NoDeltaRotationEstimation.h"
#include "fusion/estimators/SpeedAndGyrAndAccRotationEstimation.h"
#include "fusion/estimators/StationaryEstimators.h"

// The returned vector owns the factories. A new kind needs an entry here, its own Type value and a
// larger TYPE_COUNT, or the range check below skips it.
std::vector<std::unique_ptr<IRotationEstimationFactory>> makeRotationEstimationFactories() {
    std::vector<std::unique_ptr<IRotationEstimationFactory>> factories;
    factories.emplace_back(new Acc_And_Mag_At_0_Velocity_RotationEstimationFactory());
    factories.emplace_back(new Gps_and_Acc_at_high_velocities_RotationEstimationFactory());
    factories.emplace_back(new Gyro_acc_mag_at_Vno_RotationEstimationFactory());
    factories.emplace_back(new GPSAccHighVelNoBlur_RotationEstimationFactory());
    factories.emplace_back(new DeltaRotationEstimationFactory());
    factories.emplace_back(new GPSAccHighVelLowSD_RotationEstimationFactory());
    factories.emplace_back(new GPSAccDelta_RotationEstimationFactory());
    factories.emplace_back(new FixedVelocityDeltaRotationEstimationFactory());
    factories.emplace_back(new DeltaRotationParticleEstimationFactory());
    factories.emplace_back(new NoDeltaRotationEstimationFactory());
    factories.emplace_back(new UnitMatrix_RotationEstimationFactory());
    factories.emplace_back(new SpeedAndGyrAndAccRotationEstimationFactory());
    return factories;
}

// The slots must be set to null before the first call, because their content decides whether they
// are filled.
void fillRotationEstimationSlots(const std::vector<std::unique_ptr<IRotationEstimationFactory>>& factories,
                                 RotationEstimationSlots& slots) {
    for (const std::unique_ptr<IRotationEstimationFactory>& factory : factories) {
        if (!factory) continue;
        const int type = factory->getType();
        // Checked before create(), so a skipped factory allocates nothing. Of two factories with
        // the same type the first wins; a type of 12 is out of range.
        if (type < 0 || type >= IRotationEstimationFactory::TYPE_COUNT || slots[type]) continue;
        slots[type] = factory->create();
    }
}
