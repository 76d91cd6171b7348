#include "sensors/UDPForwarder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/Context.h"
#include "core/IScreenServices.h"
#include "fusion/ISensor.h"
#include "core/IniEditor.h"
#include "common/IniFile.h"
#include "core/Logger.h"
#include "core/ScreenLoop.h"
#include "sensors/PortSetting.h"
#include "sensors/SensorManager.h"
#include "common/SimpleSockets.h"
#include "common/StringHelpers.h"
#include "core/WifiControl.h"
#include "common/timing.h"

namespace {

void putForwardInt32(uint8_t* at, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}

void log(const std::string& text) {
    if (logger) logger->log(text, 3, 0);
}

}  // namespace

int calcCheckSum(const uint8_t* buffer, int length, int skipIndex) {
    if (!buffer || length <= 0) return 0;
    unsigned sum = 0;
    for (int i = 0; i < length; ++i)
        if (i != skipIndex) sum += buffer[i];
    return static_cast<int>(sum & 0xFFu);
}

UDPForwarder::UDPForwarder(Context* context, bool ipv6, bool broadcast, const std::string& targetAddress, int port,
                           const TypeMapping& mapping)
    : SensorForwarderBase(mapping, defaultPeriodMs, 0),
      context(context),
      ipv6(ipv6),
      broadcast(broadcast),
      targetAddress(targetAddress),
      port(port),
      buffer(bufferStep),
      problems("UDP forwarder", context ? context->sensorManager : nullptr) {
    if (context && context->screen)
        context->screen->setMessage(this, "A network connection (e.g. via a wifi hotspot) is required for UDP.",
                                    IScreenServices::GREY, 40000);
}

UDPForwarder::~UDPForwarder() = default;

void UDPForwarder::setupSocket() {
    if (broadcast) {
        if (ipv6) {
            destination = "FF02::1";
        } else {
            WifiControl* wifi = context ? context->wifiControl : nullptr;
            destination =
                wifi ? wifi->getIpv4WifiBroadcastAddress() : WifiControl(context).getIpv4WifiBroadcastAddress();
        }
    } else {
        destination = targetAddress;
    }
    log("finalTargetAddress: " + destination + "\n");
    if (port < 1 || port > 65535) {
        problems.add("The target port " + std::to_string(port) + " is not a port from 1 to 65535: nothing is sent.");
        return;
    }
    const auto wirePort = static_cast<uint16_t>(port);
    if (ipv6) {
        auto s = std::make_unique<IPv6UDPSocket>();
        s->setUDPTarget(IPv6Address(destination, wirePort));
        socket = std::move(s);
    } else {
        auto s = std::make_unique<IPv4UDPSocket>();
        s->setUDPTarget(IPv4Address(destination, wirePort));
        socket = std::move(s);
    }
}

void UDPForwarder::forward(ISensor* sensor, const std::vector<ISensorData::Type>& renewed) {
    if (state == ConnectionState::SocketPending) {
        // Sending needs a network between the devices: the pilot is offered to set one up first.
        // Nothing on this platform reports a hotspot or a WiFi link, so waiting for one would
        // never end: the socket opens right after the dialog, whatever was chosen.
        if (context && context->wifiControl) context->wifiControl->setup(context);
        log("Creating server socket...\n");
        setupSocket();
        state = ConnectionState::Sending;
        return;
    }
    if (!socket || isPaused()) return;
    fill = 0;
    forwardRecords(sensor, renewed);
    if (fill > 0) sendBuffered();
}

void UDPForwarder::emitRecord(ISensor* sensor, ISensorData::Type type, const void* data, int length) {
    const int recordSize = sdatHeaderSize + length;
    if (fill > 0 && fill + recordSize >= static_cast<int>(buffer.size())) sendBuffered();
    // Only a record on its own can outgrow the buffer; it grows in whole steps and stays grown.
    while (recordSize >= static_cast<int>(buffer.size())) buffer.resize(buffer.size() + bufferStep);

    uint8_t* record = buffer.data() + fill;
    std::memcpy(record, SDat, 4);
    putForwardInt32(record + 4, static_cast<int32_t>(type));
    putForwardInt32(record + 8, length);
    record[13] = static_cast<uint8_t>(sensor->getWarning(type));
    // The sequence advances once per period; a period below 1 ms would divide by zero.
    const uint64_t divisor = static_cast<uint64_t>(std::max(getForwardPeriod(), 1));
    record[14] = static_cast<uint8_t>((getMilliSecs() / divisor) % 256);
    if (length > 0) std::memcpy(record + sdatHeaderSize, data, static_cast<size_t>(length));
    record[12] = static_cast<uint8_t>(calcCheckSum(record, recordSize, 12));
    fill += recordSize;
}

void UDPForwarder::sendBuffered() {
    // A failed send is reported by the socket; the next forward simply tries again.
    socket->send(buffer.data(), fill);
    fill = 0;
}

std::wstring UDPForwarderFactory::targetAddressProblem(const CommonIniEditor& form) {
    if (form.fieldText("Broadcast") == "1") return L"";
    const bool ipv6 = form.fieldText("Ipv6") == "1";
    const std::string address = form.fieldText("TargetAddress");
    if (ipv6 ? IPv6Address::isAddressText(address) : IPv4Address::isAddressText(address)) return L"";
    return ipv6 ? L"Error: The target address must be an IPv6 address, such as fd00::2 (names are not looked up)."
                : L"Error: The target address must be an IPv4 address of four numbers from 0 to 255, such as "
                  L"192.168.1.20 (names are not looked up; tick \"Use Ipv6\" for an IPv6 address).";
}

UDPForwarderFactory::UDPForwarderFactory(Context* context) : context(context) {}

UDPForwarderFactory::~UDPForwarderFactory() {
    delete form;
}

void UDPForwarderFactory::recalculateTypeMapping() {
    mapping.clear();
    SensorManager* manager = context ? context->sensorManager : nullptr;
    if (!manager) return;
    ISensor* nullSensor = manager->getSensorInterface(0);
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) {
        const auto type = static_cast<ISensorData::Type>(t);
        ISensor* sensor = manager->getDefaultSensor(type);
        if (sensor && sensor != nullSensor) mapping[type] = sensor;
    }
}

bool UDPForwarderFactory::loadSetupFromIni(IniFile* file, std::string section) {
    recalculateTypeMapping();
    if (!file) return false;
    // Settings texts hold decimal integers; a missing key reads as 0.
    ipv6 = readInteger(file->get(section, "Ipv6"), LONG_MIN, LONG_MAX) != 0;
    broadcast = readInteger(file->get(section, "Broadcast"), LONG_MIN, LONG_MAX) != 0;
    targetAddress = file->get(section, "TargetAddress");
    const PortSetting port = readPortSetting(file, section, "TargetPort", 0, kDefaultPort);
    targetPort = port.port;
    portRefusal = port.refusal;
    return true;
}

bool UDPForwarderFactory::saveSetupToIni(IniFile* file, std::string section) {
    if (!file) return false;
    file->set(section, "Ipv6", ipv6 ? "1" : "0");
    file->set(section, "Broadcast", broadcast ? "1" : "0");
    file->set(section, "TargetAddress", targetAddress);
    file->set(section, "TargetPort", std::to_string(targetPort));
    return true;
}

ISensorForwarder* UDPForwarderFactory::Create() {
    auto* forwarder = new UDPForwarder(context, ipv6, broadcast, targetAddress, targetPort, mapping);
    if (!portRefusal.empty()) forwarder->getProblems().add(portRefusal);
    return forwarder;
}

bool UDPForwarderFactory::setup() {
    recalculateTypeMapping();
    if (!context || !context->device) return false;

    IniFile settings;
    // The form takes over the four arrays. It starts from the defaults, not from the current
    // values.
    auto* keys = new std::string[4]{"Ipv6", "Broadcast", "TargetAddress", "TargetPort"};
    auto* labels =
        new std::string[4]{"Use Ipv6", "Use broadcast address", "Target address (if no broadcast): ", "Target port: "};
    auto* defaults = new std::string[4]{"0", "1", "255.255.255.255", "1991"};
    auto* types = new CommonIniEditor::ValueType[4]{CommonIniEditor::BOOLEAN, CommonIniEditor::BOOLEAN,
                                                    CommonIniEditor::STRING, CommonIniEditor::INT};
    delete form;
    form = new IniEditor(context, "", 4, keys, labels, defaults, types, "Forwarding.hti");
    form->setRange("TargetPort", 1, 65535);
    // The records go to the address as typed: one that is no address would be listed and saved
    // while nothing is ever sent.
    form->setValuesCheck([](const CommonIniEditor& typed) { return targetAddressProblem(typed); });
    form->edit(&settings);

    ScreenLoopOptions loop;
    loop.clearColour = irr::video::SColor(255, 127, 127, 127);
    loop.deviceFirst = true;
    loop.keepRunning = [this] { return form->isVisible(); };
    loop.sensors = ScreenLoopOptions::SENSORS_BEFORE_EVENTS;
    loop.events = ModalEvents::AllQueued;
    loop.eventsToScreen = true;
    loop.onEvent = [this](const irr::SEvent& event) { form->processEvent(event); };
    // A screen change rebuilds the layout under the form, so the form gives up.
    loop.onFrameWork = [this](int screenChange) {
        if (screenChange != 0 && form->isVisible()) form->cancelEdit();
        return false;
    };
    loop.renderAfterGUI = true;
    loop.textInput = true;
    runScreenLoop(context, loop);
    if (form->isVisible()) form->cancelEdit();
    const bool confirmed = form->lastSuccess();
    if (confirmed) loadSetupFromIni(&settings, "");
    delete form;
    form = nullptr;
    return confirmed;
}
