/*
 * Gives the USB sensor kind its fixed name through the base class.
 */
#include "sensors/SensorFactories.h"

USBSensorFactory::USBSensorFactory(Context* context) : PendingSensorFactory("DAR Idazoru / Mirvak 2") {
    (void)context;
}
