#pragma once
// A sensor data forwarder sends the records of sensors that just delivered new data somewhere
// else (a flight recording, UDP datagrams). Its factory stores and restores its settings; the
// factory's position in the sensor manager's list is the "ForwarderFactory" index stored in the
// "F" sections of the settings.
#include <string>
#include <vector>

#include "fusion/ISensorData.h"

class IniFile;
class ISensor;

class ISensorForwarder {
public:
    // Called for a sensor whose Update just reported new data. renewed: the types whose records
    // that Update renewed and that are current (renewedCurrentTypes); the only records that may
    // leave. The sensor manager builds the list once per update and hands it to every forwarder.
    virtual void forward(ISensor* sensor, const std::vector<ISensorData::Type>& renewed) = 0;
    // The same with the list asked of the sensor now.
    void forward(ISensor* sensor);
    // Minimum time between two forwards of the same sensor, in milliseconds.
    virtual void setForwardPeriod(int milliseconds) = 0;
    // The text shown in the list of active forwarders (UTF-8).
    virtual std::string getName() = 0;
    // While paused, forward sends nothing.
    virtual void setPause(bool pause) = 0;
    // Finishes the output (a recording writes its index).
    virtual ~ISensorForwarder() = default;
};

class ISensorForwarderFactory {
public:
    // The factory's modal settings dialog; true when the user confirmed.
    virtual bool setup() = 0;
    // Reads the factory's settings from the section; true when a forwarder can be created.
    virtual bool loadSetupFromIni(IniFile*, std::string) { return false; }
    // Writes the settings of the last setup into the section; true when written.
    virtual bool saveSetupToIni(IniFile*, std::string) { return false; }
    // A new forwarder with the factory's current settings; the caller owns it.
    virtual ISensorForwarder* Create() = 0;
    // The display name of the forwarder kind (UTF-8).
    virtual std::string getName() = 0;
    // The screen size or orientation changed.
    virtual void OnScreenChanged() {}
    virtual ~ISensorForwarderFactory() = default;
};
