#pragma once
// The sensor setup presets of the preset chooser. Each one rewrites the sensor entries of the
// settings (data/config.ini) so that the sensor manager afterwards creates the matching sensors:
// "SensorCount" and the "D<type>" defaults in the global section, one "S<n>" section per sensor
// with its "FactoryName", "FactoryIndex" and the sensor's own keys.
#include <string>
#include <vector>

#include "sensors/IConfigOverride.h"

class Context;
class IniFile;
class ISensorFactory;
namespace irr {
class IrrlichtDevice;
}

// Position of the first factory whose name equals name byte for byte, or -1.
int findSensorFactory(const std::vector<ISensorFactory*>& factories, const std::string& name);
// Removes the sections "S0" up to "S<count-1>" of the stored "SensorCount" (missing or not a
// number: none) and sets "SensorCount" to "1", only the null sensor. Sections at or above the old
// count, the defaults and every other key stay.
void deleteAllSensorConfigs(IniFile* file);
// The tuning of the inertial sensor that every preset using it writes into section; other keys of
// the section stay.
void setFlightStateIMUDefaultValues(const std::string& section, IniFile* file);
// The message listing the missing internal sensors.
std::wstring makeMissingSensorsText(bool gyro, bool acc, bool mag, bool gnss);
// True when all four internal sensors are present; otherwise shows the missing ones in a message
// box (without waiting for it) and returns false.
bool handleSensors(irr::IrrlichtDevice* device, bool gyro, bool acc, bool mag, bool gnss);

// The chooser's first heading.
class PositionSimulatorConfig : public IConfigOverride {
public:
    explicit PositionSimulatorConfig(Context* context);
    std::wstring getName() override;
    irr::video::ITexture* getIcon() override { return icon; }
    std::wstring getDescription() override;
    bool OnConfigChosen(IniFile* config) override;

private:
    Context* context;
    irr::video::ITexture* icon;
};

// The device's own gyroscope, accelerometer, magnetometer and GNSS receiver through the sensor
// fusion.
class InternalSensorConfig : public IConfigOverride {
public:
    explicit InternalSensorConfig(Context* context);
    std::wstring getName() override;
    irr::video::ITexture* getIcon() override { return icon; }
    std::wstring getDescription() override;
    bool OnConfigChosen(IniFile* config) override;

protected:
    Context* context;
    irr::video::ITexture* icon;
    // Which internal sensors the device has, probed once at construction.
    bool gyroAvailable = false;
    bool accAvailable = false;
    bool magAvailable = false;
    bool gnssAvailable = false;
};

class InternalGNSSConfig : public IConfigOverride {
public:
    explicit InternalGNSSConfig(Context* context);
    std::wstring getName() override;
    irr::video::ITexture* getIcon() override { return icon; }
    std::wstring getDescription() override;
    bool OnConfigChosen(IniFile* config) override;

private:
    Context* context;
    irr::video::ITexture* icon;
};

// The maker's sensor unit over WiFi; chosen only after the unit answered.
class QuelmoAvionicsMirvakConfig : public IConfigOverride {
public:
    explicit QuelmoAvionicsMirvakConfig(Context* context);
    std::wstring getName() override;
    irr::video::ITexture* getIcon() override { return icon; }
    std::string getWebsiteURL() override { return websiteURL; }
    // Only with a configured address ("mirvakPageAddress" of the settings).
    bool isApplicableWebsiteURL() override { return !websiteURL.empty(); }
    std::wstring getDescription() override;
    bool OnConfigChosen(IniFile* config) override;

protected:
    // Whether the unit answers; when it does not, the user has been told why.
    virtual bool reachUnit();

    Context* context;
    irr::video::ITexture* icon;
    std::string websiteURL;
};

// The maker's USB unit and built-in glass cockpit sensors.
class Mirvak2Config : public IConfigOverride {
public:
    explicit Mirvak2Config(Context* context);
    std::wstring getName() override;
    irr::video::ITexture* getIcon() override { return icon; }
    std::string getWebsiteURL() override { return websiteURL; }
    // Only with a configured address ("makerPageAddress" of the settings).
    bool isApplicableWebsiteURL() override { return !websiteURL.empty(); }
    std::wstring getDescription() override;
    bool OnConfigChosen(IniFile* config) override;

private:
    Context* context;
    irr::video::ITexture* icon;
    std::string websiteURL;
};

// A GDL 90 receiver on UDP port 4000; the subclasses adjust port and message flavour.
class GDL90Config : public IConfigOverride {
public:
    explicit GDL90Config(Context* context);
    std::wstring getName() override;
    irr::video::ITexture* getIcon() override { return icon; }
    std::wstring getDescription() override;
    bool OnConfigChosen(IniFile* config) override;

protected:
    GDL90Config(Context* context, const char* iconFile);

    Context* context;
    irr::video::ITexture* icon;
};

class TalosConfig : public GDL90Config {
public:
    explicit TalosConfig(Context* context);
    std::wstring getName() override;
    std::wstring getDescription() override;
    bool OnConfigChosen(IniFile* config) override;
};

class LevilConfig : public GDL90Config {
public:
    explicit LevilConfig(Context* context);
    std::wstring getName() override;
    std::wstring getDescription() override;
    bool OnConfigChosen(IniFile* config) override;
};

class PilotAwareConfig : public GDL90Config {
public:
    explicit PilotAwareConfig(Context* context);
    std::wstring getName() override;
    std::wstring getDescription() override;
    bool OnConfigChosen(IniFile* config) override;
};

// The device's own sensors for position (and optionally attitude) plus a GDL 90 receiver for
// traffic and weather.
class GLD90WeatherTraffic : public IConfigOverride {
public:
    explicit GLD90WeatherTraffic(Context* context);
    std::wstring getName() override;
    irr::video::ITexture* getIcon() override { return icon; }
    std::wstring getDescription() override;
    bool OnConfigChosen(IniFile* config) override;

protected:
    Context* context;
    irr::video::ITexture* icon;
    bool gyroAvailable = false;
    bool accAvailable = false;
    bool magAvailable = false;
    bool gnssAvailable = false;
};

class FlyBoxConfig : public IConfigOverride {
public:
    explicit FlyBoxConfig(Context* context);
    std::wstring getName() override;
    irr::video::ITexture* getIcon() override { return icon; }
    std::wstring getDescription() override;
    bool OnConfigChosen(IniFile* config) override;

private:
    Context* context;
    irr::video::ITexture* icon;
};

// The aircraft's interface pushes its data over JSON-RPC on the local machine.
class ElektraSolarConfig : public IConfigOverride {
public:
    explicit ElektraSolarConfig(Context* context);
    std::wstring getName() override;
    irr::video::ITexture* getIcon() override { return icon; }
    std::wstring getDescription() override;
    bool OnConfigChosen(IniFile* config) override;

private:
    Context* context;
    irr::video::ITexture* icon;
};

// Replays a recorded flight; the replay sensor's form picks the recording.
class LogFileConfig : public IConfigOverride {
public:
    explicit LogFileConfig(Context* context);
    std::wstring getName() override;
    irr::video::ITexture* getIcon() override { return icon; }
    std::wstring getDescription() override;
    bool OnConfigChosen(IniFile* config) override;

private:
    Context* context;
    irr::video::ITexture* icon;
};

// FlightGear or X-Plane, asked from a list.
class FlightSimulatorConfig : public IConfigOverride {
public:
    explicit FlightSimulatorConfig(Context* context);
    std::wstring getName() override;
    irr::video::ITexture* getIcon() override { return icon; }
    std::wstring getDescription() override;
    bool OnConfigChosen(IniFile* config) override;

private:
    Context* context;
    irr::video::ITexture* icon;
};

// The advanced sensor setup; no icon of its own.
class CustomConfig : public IConfigOverride {
public:
    explicit CustomConfig(Context* context) : context(context) {}
    std::wstring getName() override;
    std::wstring getDescription() override;
    bool OnConfigChosen(IniFile* config) override;

private:
    Context* context;
};
