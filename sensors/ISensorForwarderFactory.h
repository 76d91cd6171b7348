#pragma once
// A kind of sensor data forwarder. Its position in the sensor manager's list is the forwarder
// factory index stored in the settings.
#include <string>

class ISensorForwarderFactory {
public:
    virtual ~ISensorForwarderFactory() = default;
    // The display name of the forwarder kind (UTF-8).
    virtual std::string getName() = 0;
    // The screen size or orientation changed.
    virtual void OnScreenChanged() {}
};
