#pragma once
// The external (Bluetooth) GNSS and AHRS devices as the fusion engine sees them: the sensor links
// make the engine's external raw source and the device helpers of its source-choice screen, and
// the program registers them with the Context. Without a registration an engine set to an
// external device runs on its own sensors alone.
#include <memory>
#include <string>

class Context;
class IniFile;
class IRawSource;
class ThreadInfo;
namespace irr {
namespace gui {
class IGUIListBox;
}
}  // namespace irr

// The devices of one source-choice screen, shown one per line of its list box.
class IExternalDeviceChoice {
public:
    virtual ~IExternalDeviceChoice() = default;
    // Puts the device stored in the file ("btDevice", "btAddress") into the list and selects it.
    virtual void initFromExtConfig(IniFile& file) = 0;
    // Writes the selected device into the file; nothing without a selection.
    virtual void storeExtConfig(IniFile& file) = 0;
    // Searches for devices, refills the list and says what went wrong in a message box.
    virtual void runDiscovery() = 0;
    // Tries to connect to the selected device and says the result in a message box; on success
    // name and address become the device's.
    virtual bool runConnectionCheck(std::string& name, std::string& address) = 0;
};

class IExternalDevices {
public:
    virtual ~IExternalDevices() = default;
    // A new raw source over the device (owned by the caller); known false: no device configured.
    virtual IRawSource* createExternalSource(bool known, const std::string& name, const std::string& address,
                                             ThreadInfo* threadInfo, int bufferSize, int timeoutMs,
                                             int nmeaValidityMs) = 0;
    // The device list of a source-choice screen over its list box.
    virtual std::unique_ptr<IExternalDeviceChoice> createChoice(Context* context, irr::gui::IGUIListBox* list) = 0;
};
