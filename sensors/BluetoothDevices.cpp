/*
 * Finds external devices, lets the user pick one from a list box, and stores or restores that
 * choice in an IniFile. The box's selected index is used directly as the index into the device
 * vector, so both must hold the same devices in the same order. BluetoothChoice keeps that vector
 * between calls and forwards to the free functions; ExternalDevices creates these choices and the
 * raw data sources.
 */
#include "sensors/BluetoothDevices.h"

#include <irrlicht.h>

#include "common/IniFile.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "gui/CMBox.h"
#include "gui/GUIUtils.h"
#include "sensors/ComSockets.h"
#include "sensors/ExternalRawDataSource.h"

namespace {

std::wstring line(const BluetoothDevice& device) {
    return convertUtf8ToWString(device.name + " | " + device.address);
}

// Without a context or an Irrlicht device the text is dropped silently, so the functions below can
// report errors without checking first.
void messageBox(Context* context, const std::wstring& text) {
    irr::IrrlichtDevice* device = context != nullptr ? context->getIrrlichtDevice() : nullptr;
    if (device != nullptr) new CMBox(device, text, 0.75f, 0.75f, L"OK", nullptr);
}

}  // namespace

int BluetoothDiscovery(std::vector<BluetoothDevice>* /*devices*/) {
    return 1;
}

// Without a box, a selection or a matching device, the file keeps its former entries.
void storeExtConfig(IniFile& file, std::vector<BluetoothDevice>& devices, irr::gui::IGUIListBox* list) {
    if (list == nullptr) return;
    const int selected = list->getSelected();
    if (selected < 0 || static_cast<std::size_t>(selected) >= devices.size()) return;
    file.set("", "btDevice", devices[static_cast<std::size_t>(selected)].name);
    file.set("", "btAddress", devices[static_cast<std::size_t>(selected)].address);
}

void initFromExtConfig(IniFile& file, std::vector<BluetoothDevice>& devices, irr::gui::IGUIListBox* list) {
    const std::string name = file.get("", "btDevice");
    // An empty name means nothing was stored; an address alone is not restored.
    if (name.empty()) return;
    devices.emplace_back(name, file.get("", "btAddress"));
    if (list == nullptr) return;
    // The front device is the one just appended only when the vector was empty before, so this
    // belongs before any search.
    list->addItem(line(devices.front()).c_str());
    list->setSelected(0);
}

void runBluetoothDiscovery(Context* context, std::vector<BluetoothDevice>& devices, irr::gui::IGUIListBox* list) {
    if (context != nullptr) {
        context->yieldAndUpdate();
        showState(context->getIrrlichtDevice(), L"Searching for Bluetooth® devices. Please wait...");
    }
    // Both are emptied before the search, so after a failed one no old line is left that could be
    // selected.
    devices.clear();
    if (list != nullptr) list->clear();
    switch (BluetoothDiscovery(&devices)) {
        case 1: messageBox(context, L"Error: Bluetooth® not available or switched off."); return;
        case 2: messageBox(context, L"Error while searching for devices."); return;
        default: break;
    }
    if (devices.empty()) {
        messageBox(context, L"No compatible Bluetooth® devices found.");
        return;
    }
    if (list == nullptr) return;
    for (const BluetoothDevice& device : devices) list->addItem(line(device).c_str());
    // Preselecting the first line lets a connection check follow without a click.
    list->setSelected(0);
}

bool runBTConnectionCheck(Context* context, BluetoothDevice& chosen, std::vector<BluetoothDevice>& devices,
                          irr::gui::IGUIListBox* list) {
    const int selected = list != nullptr ? list->getSelected() : -1;
    if (selected < 0 || static_cast<std::size_t>(selected) >= devices.size()) {
        messageBox(context, L"Error: No Bluetooth® device selected.");
        return false;
    }
    const BluetoothDevice& device = devices[static_cast<std::size_t>(selected)];
    // This socket only probes the address: it is closed again whatever the result, and no
    // connection is handed on.
    RFCommSocket socket;
    const bool connected = socket.connectSocket(device.address);
    if (connected) {
        // A copy, so the choice stays valid when a later search clears the vector.
        chosen = device;
    } else {
        messageBox(context, L"Error: Unable to connect to: " + line(device));
    }
    socket.closeSocket();
    return connected;
}

namespace {

// Owns the device vector but neither the context nor the list box, which must both outlive it.
class BluetoothChoice : public IExternalDeviceChoice {
public:
    BluetoothChoice(Context* context, irr::gui::IGUIListBox* list) : context(context), list(list) {}
    // The leading :: is needed: inside the class the plain name finds the one-parameter member
    // instead of the free function.
    void initFromExtConfig(IniFile& file) override { ::initFromExtConfig(file, devices, list); }
    void storeExtConfig(IniFile& file) override { ::storeExtConfig(file, devices, list); }
    void runDiscovery() override { runBluetoothDiscovery(context, devices, list); }
    bool runConnectionCheck(std::string& name, std::string& address) override {
        BluetoothDevice chosen(name, address);
        if (!runBTConnectionCheck(context, chosen, devices, list)) return false;
        // Written back only after a successful connection; on failure the caller's name and
        // address stay as they were.
        name = chosen.name;
        address = chosen.address;
        return true;
    }

private:
    Context* context;
    irr::gui::IGUIListBox* list;
    std::vector<BluetoothDevice> devices;
};

}  // namespace

IRawSource* ExternalDevices::createExternalSource(bool known, const std::string& name, const std::string& address,
                                                  ThreadInfo* threadInfo, int bufferSize, int timeoutMs,
                                                  int nmeaValidityMs) {
    // An unknown device is passed on as a null descriptor; name and address are then ignored.
    if (!known) return new ExternalRawDataSource(nullptr, threadInfo, bufferSize, timeoutMs, nmeaValidityMs);
    // A local that ends with this call, so the pointer to it is valid only during the constructor.
    BluetoothDevice device(name, address);
    return new ExternalRawDataSource(&device, threadInfo, bufferSize, timeoutMs, nmeaValidityMs);
}

std::unique_ptr<IExternalDeviceChoice> ExternalDevices::createChoice(Context* context, irr::gui::IGUIListBox* list) {
    return std::make_unique<BluetoothChoice>(context, list);
}
