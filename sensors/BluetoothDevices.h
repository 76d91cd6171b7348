#pragma once
// External devices and the Bluetooth helpers of the settings screens. The chosen device is kept
// in "data/extSensorConfig.ini" under "btDevice" (its name) and "btAddress". A list box shows the
// devices of a list in the same order, one line each: name, " | ", address.
#include <memory>
#include <string>
#include <vector>

#include "core/IExternalDevices.h"

class Context;
class IniFile;
namespace irr {
namespace gui {
class IGUIListBox;
}
}  // namespace irr

class IDeviceDescriptor {
public:
    virtual ~IDeviceDescriptor() = default;
    // 0: a Bluetooth device, the only kind there is.
    virtual int getType() const = 0;
};

class BluetoothDevice : public IDeviceDescriptor {
public:
    BluetoothDevice() = default;
    BluetoothDevice(std::string name, std::string address) : name(std::move(name)), address(std::move(address)) {}
    int getType() const override { return 0; }
    std::string name;     // as shown to the user
    std::string address;  // what connectSocket takes
};

// Searches for devices and appends them: 0 done, 1 Bluetooth not available or switched off, 2 an
// error while searching. There is no Bluetooth on this system: always 1, nothing added.
int BluetoothDiscovery(std::vector<BluetoothDevice>* devices);
// The selected device into the file's global section; nothing without a selection. The caller
// saves the file.
void storeExtConfig(IniFile& file, std::vector<BluetoothDevice>& devices, irr::gui::IGUIListBox* list);
// The stored device (when "btDevice" is set) appended to the list and shown and selected as the
// box's first line.
void initFromExtConfig(IniFile& file, std::vector<BluetoothDevice>& devices, irr::gui::IGUIListBox* list);
// Searches and refills list and box; says in a message box what went wrong.
void runBluetoothDiscovery(Context* context, std::vector<BluetoothDevice>& devices, irr::gui::IGUIListBox* list);
// Tries to connect to the selected device and says the result in a message box; on success the
// chosen device becomes a copy of it.
bool runBTConnectionCheck(Context* context, BluetoothDevice& chosen, std::vector<BluetoothDevice>& devices,
                          irr::gui::IGUIListBox* list);

// The external devices as the program registers them for the fusion engine.
class ExternalDevices : public IExternalDevices {
public:
    IRawSource* createExternalSource(bool known, const std::string& name, const std::string& address,
                                     ThreadInfo* threadInfo, int bufferSize, int timeoutMs,
                                     int nmeaValidityMs) override;
    std::unique_ptr<IExternalDeviceChoice> createChoice(Context* context, irr::gui::IGUIListBox* list) override;
};
