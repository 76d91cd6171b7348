#pragma once
// The sensor setup presets offered by the preset chooser. For now each only names itself; the
// settings each one writes grow here later.
#include <string>

#include "IConfigOverride.h"

class Context;

class PositionSimulatorConfig : public IConfigOverride {
public:
    explicit PositionSimulatorConfig(Context* context) : context(context) {}
    std::wstring getName() override;

private:
    [[maybe_unused]] Context* context;
};

class InternalSensorConfig : public IConfigOverride {
public:
    explicit InternalSensorConfig(Context* context) : context(context) {}
    std::wstring getName() override;

private:
    [[maybe_unused]] Context* context;
};

class InternalGNSSConfig : public IConfigOverride {
public:
    explicit InternalGNSSConfig(Context* context) : context(context) {}
    std::wstring getName() override;

private:
    [[maybe_unused]] Context* context;
};

class QuelmoAvionicsMirvakConfig : public IConfigOverride {
public:
    explicit QuelmoAvionicsMirvakConfig(Context* context) : context(context) {}
    std::wstring getName() override;

private:
    [[maybe_unused]] Context* context;
};

class Mirvak2Config : public IConfigOverride {
public:
    explicit Mirvak2Config(Context* context) : context(context) {}
    std::wstring getName() override;

private:
    [[maybe_unused]] Context* context;
};

class TalosConfig : public IConfigOverride {
public:
    explicit TalosConfig(Context* context) : context(context) {}
    std::wstring getName() override;

private:
    [[maybe_unused]] Context* context;
};

class LevilConfig : public IConfigOverride {
public:
    explicit LevilConfig(Context* context) : context(context) {}
    std::wstring getName() override;

private:
    [[maybe_unused]] Context* context;
};

class GDL90Config : public IConfigOverride {
public:
    explicit GDL90Config(Context* context) : context(context) {}
    std::wstring getName() override;

private:
    [[maybe_unused]] Context* context;
};

class GLD90WeatherTraffic : public IConfigOverride {
public:
    explicit GLD90WeatherTraffic(Context* context) : context(context) {}
    std::wstring getName() override;

private:
    [[maybe_unused]] Context* context;
};

class PilotAwareConfig : public IConfigOverride {
public:
    explicit PilotAwareConfig(Context* context) : context(context) {}
    std::wstring getName() override;

private:
    [[maybe_unused]] Context* context;
};

class FlyBoxConfig : public IConfigOverride {
public:
    explicit FlyBoxConfig(Context* context) : context(context) {}
    std::wstring getName() override;

private:
    [[maybe_unused]] Context* context;
};

class ElektraSolarConfig : public IConfigOverride {
public:
    explicit ElektraSolarConfig(Context* context) : context(context) {}
    std::wstring getName() override;

private:
    [[maybe_unused]] Context* context;
};

class LogFileConfig : public IConfigOverride {
public:
    explicit LogFileConfig(Context* context) : context(context) {}
    std::wstring getName() override;

private:
    [[maybe_unused]] Context* context;
};

class FlightSimulatorConfig : public IConfigOverride {
public:
    explicit FlightSimulatorConfig(Context* context) : context(context) {}
    std::wstring getName() override;

private:
    [[maybe_unused]] Context* context;
};

class CustomConfig : public IConfigOverride {
public:
    explicit CustomConfig(Context* context) : context(context) {}
    std::wstring getName() override;

private:
    [[maybe_unused]] Context* context;
};
