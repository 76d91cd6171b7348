#pragma once
// A sensor kind. Its position in the sensor manager's list is the "FactoryIndex" stored in the
// sensor sections of the settings.
#include <string>

class ISensorFactory {
public:
    virtual ~ISensorFactory() = default;
    // The display name of the sensor kind (UTF-8).
    virtual std::string getName() = 0;
    // The screen size or orientation changed.
    virtual void OnScreenChanged() {}
};
