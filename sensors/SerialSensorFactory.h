#pragma once
// The settings both serial-line sensor factories keep (device, buffer size, timeout, baud rate)
// and their settings form.
#include <string>

#include "sensors/ISensorFactory.h"

class Context;

class SerialSensorSettings {
public:
    std::string device = "/dev/ttyUSB0";
    int bufferSize = 256;
    int timeoutMs = 1100;
    int baudRate = 4800;

    // A missing key reads as an empty path or 0.
    void load(IniFile* ini, const std::string& section);
    // The modal form over the section; true when confirmed. Only the file changes.
    static bool edit(Context* context, IniFile* ini, const std::string& section, const char* defaultDevice);
};

class ComGPSReceiverFactory : public ISensorFactory {
public:
    explicit ComGPSReceiverFactory(Context* context) : context(context) {}
    void loadSetupFromIni(IniFile* ini, std::string section) override { settings.load(ini, section); }
    bool setup(IniFile* ini, std::string section) override;
    ISensor* Create() override;
    std::string getName() override { return "GPSReceiver (RS232)"; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override;
    bool isDataTypeSupported(ISensorData::Type type) override;
    const SerialSensorSettings& getSettings() const { return settings; }

private:
    Context* context;
    SerialSensorSettings settings;
};

class LevilSensorFactory : public ISensorFactory {
public:
    explicit LevilSensorFactory(Context* context) : context(context) {}
    void loadSetupFromIni(IniFile* ini, std::string section) override { settings.load(ini, section); }
    bool setup(IniFile* ini, std::string section) override;
    ISensor* Create() override;
    std::string getName() override { return "3rd party LevilSensor (RS232)"; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override;
    bool isDataTypeSupported(ISensorData::Type type) override;
    const SerialSensorSettings& getSettings() const { return settings; }

private:
    Context* context;
    SerialSensorSettings settings;
};
