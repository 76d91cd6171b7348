#pragma once
// The settings of the built-in device and its knob unit ("data/builtInConfig.ini"), read by the
// start-up, the panel layout and the gauges without knowing the input manager that keeps them.
class IKnobSettings {
public:
    virtual ~IKnobSettings() = default;
    // True when the previously used sensors are to be taken without offering the preset chooser
    // (the setting "autoSensors").
    virtual bool shouldAutoSelectPreviousSensors() const = 0;
    // The setting "removeFullBattery": hide the battery indication when full or unknown.
    virtual bool shallRemoveBatteryIndicationIfFullOrUnknown() const = 0;
    // The setting "startPage": the panel page shown after a layout load.
    virtual int getStartPageIndex() const = 0;
};
