#pragma once
// The sensor manager every record-reading fuzz target uses: no program around it, exactly the
// record factories the program registers. Made once and kept for the whole run.
#include "sensors/ISensorDataFactory.h"
#include "sensors/SensorManager.h"

inline SensorManager* fuzzRecordManager() {
    static SensorManager* manager = [] {
        auto* m = new SensorManager(nullptr);
        registerSensorDataFactories(m);
        return m;
    }();
    return manager;
}
