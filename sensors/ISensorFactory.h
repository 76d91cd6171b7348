#pragma once
// A sensor kind: reads and edits one sensor's settings and creates the sensor from them. Its
// position in the sensor manager's list is the "FactoryIndex" stored in the sensor sections of
// the settings, so the registration order is part of the stored format.
#include <string>
#include <vector>

#include "fusion/ISensorData.h"

class IniFile;
class ISensor;

class ISensorFactory {
public:
    // The screen size or orientation changed.
    virtual void OnScreenChanged() {}
    // Reads the settings of one sensor from that section into the factory.
    virtual void loadSetupFromIni(IniFile* ini, std::string section) = 0;
    // The factory's modal settings dialog over that section; true when the user confirmed, the
    // section then holding the new settings.
    virtual bool setup(IniFile* ini, std::string section) = 0;
    // A new sensor from the settings read or edited last; the caller owns it.
    virtual ISensor* Create() = 0;
    // The display name of the sensor kind (UTF-8).
    virtual std::string getName() = 0;
    virtual std::vector<ISensorData::Type> getSupportedDataTypes() = 0;
    virtual bool isDataTypeSupported(ISensorData::Type type) = 0;
    virtual ~ISensorFactory() = default;
};

// The factory of a sensor kind without settings; subclasses only create the sensor.
class NoSetupGUISensorFactory : public ISensorFactory {
public:
    NoSetupGUISensorFactory(std::string name, std::vector<ISensorData::Type> types);
    void loadSetupFromIni(IniFile*, std::string) override {}
    bool setup(IniFile*, std::string) override { return true; }
    std::string getName() override { return name; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return supportedTypes; }
    bool isDataTypeSupported(ISensorData::Type type) override;

private:
    std::vector<ISensorData::Type> supportedTypes;
    std::string name;
    bool supported[ISensorData::TYPE_COUNT] = {};
};
