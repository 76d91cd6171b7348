#pragma once
// The twelve estimator kinds for a sensor that runs a fusion engine: their factories (whose names
// fill the sensor's mode list) and one estimator of each in the slot of its type.
#include <memory>
#include <vector>

#include "fusion/estimators/IRotationEstimationFactory.h"

using RotationEstimationSlots = IRotationEstimation* [IRotationEstimationFactory::TYPE_COUNT];

// One factory per type, in type order.
std::vector<std::unique_ptr<IRotationEstimationFactory>> makeRotationEstimationFactories();

// Puts a new estimator of every factory into the slot its getType() names; the caller owns them
// and deletes them through IRotationEstimation. A slot no factory names is left null; a slot that
// is already filled keeps its estimator.
void fillRotationEstimationSlots(const std::vector<std::unique_ptr<IRotationEstimationFactory>>& factories,
                                 RotationEstimationSlots& slots);
