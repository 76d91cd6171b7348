#pragma once
// A one-click sensor setup preset, shown as a tile of the sensor preset chooser.
#include <string>

class IConfigOverride {
public:
    virtual ~IConfigOverride() = default;
    // The tile label.
    virtual std::wstring getName() = 0;
};
