/*
 * Runs the link to the external sensor unit: commands go out over TCP and records come back over
 * UDP. Construction may find the unit's address by its beacon and then starts the TCP link.
 * Update, called repeatedly, binds the UDP socket, drains it into the parser and hands the parsed
 * packets to handlePacket. That fills the records, warnings and details which the getters return,
 * so these are as fresh as the last Update. Silence makes the records count as not current but
 * does not remove them.
 */
#include "sensors/SensorFusionClient.h"

#include <irrlicht.h>

#include <cmath>
#include <cstring>
#include <iostream>

#include "common/SimpleSockets.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/IScreenServices.h"
#include "core/Logger.h"
#include "fusion/RecordBytes.h"
#include "sensors/SensorManager.h"

// Unpacks the bytes into scratch and packs scratch again; the size of that result is the length
// the type requires. A payload of 12 bytes for a type that packs into 16 is reported and refused.
// The live record is not involved, so a refused form leaves it as it was.
bool packedFormFits(ISensorData& scratch, const unsigned char* data, int length, const std::string& key) {
    if (length < 0) length = 0;
    scratch.deserialize(data, length);
    int packed = 0;
    scratch.serialize(&packed);
    if (packed != length) {
        reportRecordProblem(key, key + ": record of type " + std::to_string(static_cast<int>(scratch.getType())) +
                                     " with " + std::to_string(length) + " bytes instead of " +
                                     std::to_string(packed) + " dropped");
        return false;
    }
    return true;
}

SensorFusionClient::SensorFusionClient(Context* context_, std::string address_, int tcpPort_, int udpPort_,
                                       int beaconPort, double discoveryTime)
    : SensorFusionClient(context_ ? context_->sensorManager : nullptr, context_ ? context_->screen : nullptr,
                         std::move(address_), tcpPort_, udpPort_, beaconPort, discoveryTime) {
    // Set after the other constructor has finished, so beacon discovery and the first connection
    // attempt run with a null context.
    context = context_;
}

SensorFusionClient::SensorFusionClient(SensorManager* records_, IScreenServices* screen_, std::string address_,
                                       int tcpPort_, int udpPort_, int beaconPort, double discoveryTime)
    : recordMaker(records_),
      screen(screen_),
      address(std::move(address_)),
      tcpPort(tcpPort_),
      udpPort(udpPort_),
      receiveBuffer(1u << 20) {
    warnings.fill(ISensor::MAYBE_WRONG);
    // As unsigned, a negative port becomes a huge number and skips discovery just like one above
    // 65535.
    if (static_cast<unsigned>(beaconPort) <= 65535u) {
        IPv4UDPSocket beacon;
        if (beacon.bind(beaconPort, false)) {
            const double start = getSecs();
            char datagram[513];
            while (getSecs() - start < discoveryTime) {
                const int n = beacon.recv(datagram, 512, false);
                if (n > 0) {
                    const std::string text(datagram, static_cast<size_t>(n));
                    if (text.find("Vantora-Mirvak") != std::string::npos) {
                        address = beacon.getLastDatagramAddress().getAddressAsString();
                        if (screen)
                            screen->setMessage(hintMessageKey(),
                                               "Hint: Enter " + address +
                                                   " in your browsers address line for Mirvak configuration.",
                                               IScreenServices::GREY, 120000);
                        break;
                    }
                    continue;
                }
                delay(10);
            }
        }
    }
    configured = !address.empty();
    // Brought into the text form the socket uses for senders, because Update compares the two as
    // strings.
    if (configured) acceptedSender = IPv4Address(address, 0).getAddressAsString();
    if (!configured) {
        logLine("SensorFusionClient: the Mirvak unit is not configured (no address set and no beacon heard).");
        details = "External Mirvak: not configured\n";
        return;
    }
    link.tryConnect(address, tcpPort, 1.0f, 1.0f, 2.0f);
    link.setKeepAlive(kUnitLinkKeepAlive, sizeof kUnitLinkKeepAlive, 1.0f);
    link.addCallback(this);
}

// The callback goes first, so that a connect during the wait cannot call into a client being
// destroyed. The closing packet is then given a short wait to leave; an unconfigured client has no
// link to send it on.
SensorFusionClient::~SensorFusionClient() {
    link.removeCallback(this);
    if (configured) sendPacket(buildSFPacket(3, {}), true, 1.0f);
}

bool SensorFusionClient::sendPacket(const std::vector<unsigned char>& packet, bool force, float wait) {
    return link.send(packet.data(), static_cast<unsigned>(packet.size()), force, wait);
}

void SensorFusionClient::OnConnect() { sendPacket(buildSFPacket(2, {}), true, 0); }

int SensorFusionClient::getBoundUdpPort() const { return udp ? udp->getBoundPort() : 0; }

// Keeps the value as well as sending it: Update sends it again when the unit returns after a
// silence.
void SensorFusionClient::setFallbackSpeed(double speed) {
    fallbackSpeed = speed;
    std::vector<unsigned char> payload;
    appendLE(payload, speed);
    sendPacket(buildSFPacket(1, payload), false, 0);
}

ISensorData* SensorFusionClient::getData(ISensorData::Type type) {
    const auto index = static_cast<unsigned>(type);
    return index < records.size() ? records[index].get() : nullptr;
}

bool SensorFusionClient::isDataTypeSupported(ISensorData::Type type) { return getData(type) != nullptr; }

std::vector<ISensorData::Type> SensorFusionClient::getSupportedDataTypes() { return supported; }

ISensor::WarningLevel SensorFusionClient::getWarning(ISensorData::Type type) {
    const auto index = static_cast<unsigned>(type);
    return index < warnings.size() ? warnings[index] : ISensor::WRONG;
}

// A record outlives its source, so its existence is not enough: the last receipt must also lie
// within 2.0 s, passed on as 2000 ms.
bool SensorFusionClient::hasCurrentData(ISensorData::Type type) {
    return getData(type) != nullptr && receipts.isCurrentWithin(type, kSilenceSeconds * 1000.0);
}

std::string SensorFusionClient::getSensorDetails() { return details; }

// Makes the record on first request and lists its type as supported at that moment; later calls
// return the same object. Null when the type is out of range, or when there is no record maker or
// it makes no record.
ISensorData* SensorFusionClient::get(ISensorData::Type type) {
    const auto index = static_cast<unsigned>(type);
    if (index >= records.size()) return nullptr;
    if (!records[index] && recordMaker) {
        records[index].reset(recordMaker->createSensorData(type));
        if (records[index]) supported.push_back(type);
    }
    return records[index].get();
}

// The payload is the event, the count and the values as little-endian doubles: 3 values make 2 +
// 24 = 26 bytes. The count travels in one byte, hence the limit of 255. A null array is accepted
// with a count of 0.
void SensorFusionClient::OnCalibrationEvent(CALIBRATION_EVENT event, double* values, unsigned count) {
    if (count > 255 || (count && !values)) return;
    std::vector<unsigned char> payload;
    payload.push_back(static_cast<unsigned char>(event));
    payload.push_back(static_cast<unsigned char>(count));
    for (unsigned i = 0; i < count; ++i) appendLE(payload, values[i]);
    const bool queued = sendPacket(buildSFPacket(0, payload), false, 0);
    if (event == CALIBRATE_GYRO && queued) showCountdown();
}

// Blocks for kGyroCountdown seconds, redrawing about twice a second; yieldAndUpdate lets the rest
// of the program go on meanwhile. With no device or driver it still waits the full time.
void SensorFusionClient::showCountdown() {
    const double start = getSecs();
    while (getSecs() - start < kGyroCountdown) {
        irr::IrrlichtDevice* device = context ? context->getIrrlichtDevice() : nullptr;
        if (context) context->yieldAndUpdate();
        if (device && device->getVideoDriver()) {
            irr::video::IVideoDriver* driver = device->getVideoDriver();
            driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
            irr::gui::IGUIEnvironment* environment = device->getGUIEnvironment();
            irr::gui::IGUIFont* font =
                environment && environment->getSkin() ? environment->getSkin()->getFont() : nullptr;
            if (font) {
                const int remaining = static_cast<int>(std::lround(kGyroCountdown - (getSecs() - start)));
                const std::wstring text =
                    L"Gyro rate calibration in progress...\nDo not touch, move or rotate the Mirvak.\n" +
                    std::to_wstring(remaining) + L" seconds remaining...";
                font->draw(text.c_str(), driver->getViewPort(), irr::video::SColor(255, 255, 255, 255), true, true);
            }
            driver->endScene();
        }
        delay(500);
    }
}

// What data must point to depends on op: for 0 four bytes of baud rate and one flag byte, for 1 a
// std::string, for 2 nothing. A result of 0 means the op is known, not that the packet was sent;
// -1 means an unknown op.
int SensorFusionClient::doGenericOp(unsigned op, void* data) {
    switch (op) {
        case 0: {
            if (!data) return 0;
            uint32_t baud;
            std::memcpy(&baud, data, 4);
            const unsigned char direct = static_cast<const unsigned char*>(data)[4] ? 1 : 0;
            std::vector<unsigned char> payload;
            appendLE(payload, baud);
            payload.push_back(direct);
            sendPacket(buildSFPacket(5, payload), true, 0);
            return 0;
        }
        case 1: {
            if (!data) return 0;
            const std::string& text = *static_cast<const std::string*>(data);
            std::vector<unsigned char> payload;
            appendLE(payload, static_cast<uint32_t>(text.size()));
            payload.insert(payload.end(), text.begin(), text.end());
            sendPacket(buildSFPacket(6, payload), false, 0);
            return 0;
        }
        case 2:
            sendPacket(buildSFPacket(7, {0, 0, 0, 0}), false, 5.0f);
            return 0;
        default:
            return -1;
    }
}

void SensorFusionClient::handlePacket(const std::vector<unsigned char>& packet, std::string& message, int& duration,
                                      bool& alert, bool& updated) {
    // Byte 4 selects the kind; the payload starts at byte 5 and is followed by five closing bytes,
    // which is why the record size below is the length less 11 and not less 6. An unknown kind is
    // ignored.
    const unsigned length = static_cast<unsigned>(packet.size());
    const unsigned char* p = packet.data();
    switch (p[4]) {
        case 0: {
            if (length <= 34) return;
            manualGyroCalibration = p[5] != 0;
            calibrationVersion = p[6];
            installation = {readLE<double>(p, 11), readLE<double>(p, 19), readLE<double>(p, 27)};
            // Type and level pairs start at byte 35: a packet of 44 bytes holds (44 - 40) / 2 = 2.
            // Levels above 2 are taken as 2, and types unknown here are passed over.
            const unsigned pairs = length >= 40 ? (length - 40) / 2 : 0;
            for (unsigned i = 0; i < pairs; ++i) {
                const unsigned type = p[35 + 2 * i];
                const unsigned level = p[36 + 2 * i];
                if (type < ISensorData::TYPE_COUNT)
                    warnings[type] = static_cast<ISensor::WarningLevel>(level <= 2 ? level : 2);
            }
            return;
        }
        case 1: {
            if (length < 11) return;
            anyRecord = true;
            const unsigned type = p[5];
            if (type >= ISensorData::TYPE_COUNT) return;
            if (!scratch[type] && recordMaker)
                scratch[type].reset(recordMaker->createSensorData(static_cast<ISensorData::Type>(type)));
            // Tried on the scratch record first, so a form of the wrong length cannot damage the
            // record that callers of getData already hold.
            if (!scratch[type] ||
                !packedFormFits(*scratch[type], p + 6, static_cast<int>(length - 11), "SensorFusionClient"))
                return;
            ISensorData* record = get(static_cast<ISensorData::Type>(type));
            if (!record) return;
            record->deserialize(p + 6, static_cast<int>(length - 11));
            receipts.mark(static_cast<ISensorData::Type>(type));
            updated = true;
            return;
        }
        case 2: {
            const uint32_t n = readLE<uint32_t>(p, 5);
            // The length comes from the packet itself, so it must not exceed what follows the 9
            // leading bytes; otherwise the old details stay.
            if (n <= length - 9) details = "External Mirvak:\n" + std::string(reinterpret_cast<const char*>(p + 9), n);
            return;
        }
        case 3: {
            if (length <= 13) return;
            alert = p[5] != 0;
            duration = readLE<int32_t>(p, 6);
            const uint32_t n = readLE<uint32_t>(p, 10);
            if (n <= length - 14) message.assign(reinterpret_cast<const char*>(p + 14), n);
            return;
        }
        default:
            return;
    }
}

bool SensorFusionClient::consumeDatagram(const unsigned char* data, unsigned length) {
    parser.parse(data, length);
    std::string message;
    int duration = 0;
    bool alert = false, updated = false;
    for (const auto& packet : parser.packetList) handlePacket(packet, message, duration, alert, updated);
    parser.packetList.clear();
    return updated;
}

bool SensorFusionClient::Update(std::string& message, int& messageDuration, bool& messageIsAlert) {
    const double now = getSecs();
    message.clear();
    messageDuration = 0;
    messageIsAlert = false;
    bool updated = false;
    if (!configured) return false;
    if (!udp) {
        // Starting from -1e9, the first call tries at once, and failed binds are retried about
        // every 3 s. The call that binds still returns false; reading begins with the next one.
        if (now - lastSocketAttempt > 3.0) {
            lastSocketAttempt = now;
            udp = std::make_unique<IPv4UDPSocket>();
            if (!udp->bind(udpPort, false)) {
                logLine("SensorFusionClient: Bind UDP Socket failed.\n");
                udp.reset();
            } else {
                requestReceiveBuffer(*udp);
            }
        }
        return false;
    }
    for (;;) {
        const int n = udp->recv(receiveBuffer.data(), static_cast<int>(receiveBuffer.size()), false);
        if (n <= 0) break;
        if (udp->getLastDatagramAddress().getAddressAsString() != acceptedSender) {
            ++foreignDatagrams;
            continue;
        }
        parser.parse(receiveBuffer.data(), static_cast<unsigned>(n));
    }
    // Whole packets count, not bytes. lastPacket starts at 0, so a unit that was never heard is
    // reported too. The flag keeps the message and the reset to WRONG from repeating while the
    // silence lasts.
    if (parser.packetList.empty()) {
        if (now - lastPacket > kSilenceSeconds && !disconnected) {
            disconnected = true;
            if (screen)
                screen->setMessage(connectionMessageKey(), std::string("\nWarning: External Mirvak disconnected.\n"),
                                   IScreenServices::RED, -1);
            details = "External Mirvak: DISCONNECTED\n";
            warnings.fill(ISensor::WRONG);
        }
    } else {
        // The unit may have missed speeds set during the silence, so the stored one goes out
        // again. Warnings and details stay at their disconnected values until packets with new
        // ones arrive.
        if (disconnected) {
            setFallbackSpeed(fallbackSpeed);
            if (screen)
                screen->setMessage(connectionMessageKey(),
                                   std::string("External Mirvak connected.\nHint: Calibrate for the installation error "
                                               "(difference of the aircraft vs Mirvak orientation)."),
                                   IScreenServices::GREEN, 30000);
            disconnected = false;
        }
        lastPacket = now;
        for (const auto& packet : parser.packetList)
            handlePacket(packet, message, messageDuration, messageIsAlert, updated);
    }
    // Emptied here, otherwise the next Update would handle the same packets again and take them as
    // a sign of life.
    parser.packetList.clear();
    deleteBufferQueue(link.recv());
    return updated;
}
