#pragma once
// The hardware knob unit and the settings of the built-in device ("data/builtInConfig.ini").
// For now it reads the settings once at construction; the knob's serial link and the focus
// frame grow here later.
#include <string>

#include "core/IKnobSettings.h"

class Context;

// The setting "autoSensors" of the built-in device's settings file at path: its text read as an
// integer (leading blanks skipped, trailing text ignored, unreadable text 0), true when not 0. A
// missing file or key reads as 0.
bool readAutoSensorsSetting(const std::string& path);

class HWInputManager : public IKnobSettings {
public:
    explicit HWInputManager(Context* context);
    HWInputManager(const HWInputManager&) = delete;
    HWInputManager& operator=(const HWInputManager&) = delete;

    // True when the previously used sensors are to be taken without offering the preset chooser
    // (the setting "autoSensors").
    bool shouldAutoSelectPreviousSensors() const override { return autoSensors; }
    // The setting "removeFullBattery": hide the battery indication when full or unknown.
    bool shallRemoveBatteryIndicationIfFullOrUnknown() const override { return removeFullBattery; }
    // The setting "startPage": the panel page shown after a layout load.
    int getStartPageIndex() const override { return startPage; }
    // Per-frame work.
    void update();
    // The setting "shutdownForExit": the menu offers "Shutdown" instead of "Exit".
    bool replaceExitByShutdown() const { return shutdownForExit; }
    // The settings form of the built-in device (stand-in until the knob input lands).
    void edit() {}

private:
    [[maybe_unused]] Context* context;
    bool autoSensors = false;
    bool removeFullBattery = false;
    bool shutdownForExit = false;
    int startPage = 0;
};
