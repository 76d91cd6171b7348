#pragma once
// The work of one radio dongle: an ADS-B decoder or a localizer/glideslope receiver. Every
// operation runs on the GUI thread.
#include "sensors/radio/IRadioManager.h"

class IReceiverTask {
public:
    virtual ~IReceiverTask() = default;
    virtual IRadioManager::ReceiverCapability getType() = 0;
    virtual unsigned getSupportedDataCount() { return 1; }
    // The n-th record, owned by the task.
    virtual ISensorData* getData(unsigned n) = 0;
    // Whether the n-th record stands for the present. A task whose record keeps its last values
    // after its dongle has stopped delivering says so here once its time-out has passed.
    virtual bool hasCurrentData(unsigned n) { return getData(n) != nullptr; }
    virtual void Update() = 0;
};
