#include "procedures/IProcedure.h"

#include "sensors/SensorManager.h"

double IProcedure::getDesiredBearing(SensorManager* sensors) const {
    if (sensors && sensors->getTrackBearingReference() != SensorManager::TRUE_NORTH &&
        sensors->isMagneticVariationAvailable())
        return bearing - sensors->getMagneticVariation();
    return bearing;
}
