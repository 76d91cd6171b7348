/*
 * Keeps a list of radios in step with what the sensor unit reports. Commands leave through the TCP
 * link, while Update drains the UDP socket, feeds the parser and hands finished packets to
 * handlePacket, which fills the radio list that the getters read. Status packets set the number of
 * radios and their settings; record packets create or refresh one radio's record. Records that are
 * not refreshed expire in Update, so it has to be called regularly.
 */
#include "sensors/RadioClient.h"

#include <cinttypes>
#include <cstdio>

#include "common/SimpleSockets.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/IScreenServices.h"
#include "core/Logger.h"
#include "fusion/LocGs_Data.h"
#include "sensors/SensorFusionClient.h"
#include "sensors/SensorManager.h"

// A null context is tolerated: without a record maker the record packets are ignored, without a
// screen no message is shown.
RadioClient::RadioClient(Context* context, std::string address_, int tcpPort_, int udpPort_)
    : RadioClient(context ? context->sensorManager : nullptr, context ? context->screen : nullptr,
                  std::move(address_), tcpPort_, udpPort_) {}

RadioClient::RadioClient(SensorManager* records, IScreenServices* screen_, std::string address_, int tcpPort_,
                         int udpPort_)
    : recordMaker(records), screen(screen_), tcpPort(tcpPort_), udpPort(udpPort_), receiveBuffer(1u << 20) {
    link.setKeepAlive(kUnitLinkKeepAlive, sizeof kUnitLinkKeepAlive, 1.0f);
    // Registered before setIPAddress starts connecting, so that OnConnect cannot be missed.
    link.addCallback(this);
    setIPAddress(address_);
}

RadioClient::~RadioClient() {
    // Removed first, so the link cannot call back into an object being destroyed while the closing
    // packet is sent.
    link.removeCallback(this);
    if (!address.empty()) {
        const auto packet = buildSFPacket(3, {});
        link.send(packet.data(), static_cast<unsigned>(packet.size()), true, 1.0f);
    }
}

void RadioClient::setIPAddress(const std::string& address_) {
    address = address_;
    if (address.empty()) return;
    // Put through IPv4Address so the text has the same form as the sender address Update compares
    // it with.
    acceptedSender = IPv4Address(address, 0).getAddressAsString();
    link.tryConnect(address, tcpPort, 1.0f, 1.0f, 2.0f);
}

void RadioClient::OnConnect() {
    const auto packet = buildSFPacket(2, {});
    link.send(packet.data(), static_cast<unsigned>(packet.size()), true, 0);
}

int RadioClient::getBoundUdpPort() const { return udp ? udp->getBoundPort() : 0; }

// Reports 0 while the TCP link is down, although the list is kept and the getters by index still
// answer from it.
int RadioClient::getRadioCount() { return link.isConnected() ? static_cast<int>(radios.size()) : 0; }

uint64_t RadioClient::getReceiverCapabilities(int index) {
    return index >= 0 && static_cast<size_t>(index) < radios.size() ? radios[static_cast<size_t>(index)].capabilities : 0;
}

IRadioManager::ReceiverCapability RadioClient::getUsedCapability(int index) {
    return index >= 0 && static_cast<size_t>(index) < radios.size()
               ? static_cast<ReceiverCapability>(radios[static_cast<size_t>(index)].used)
               : OFF;
}

uint64_t RadioClient::getUsedFrequency(int index) {
    return index >= 0 && static_cast<size_t>(index) < radios.size() ? radios[static_cast<size_t>(index)].frequency : 0;
}

// The record stays owned by the radio. A later Update may free it, when it expires, changes type
// or its radio disappears, so callers must not hold the pointer across updates.
ISensorData* RadioClient::getReceiverData(int index, unsigned) {
    return index >= 0 && static_cast<size_t>(index) < radios.size() ? radios[static_cast<size_t>(index)].record.get()
                                                                     : nullptr;
}

// Sends 10 payload bytes: index, use and the 8-byte frequency. Nothing is changed locally;
// getUsedCapability and getUsedFrequency show the new setting only after a status packet carries
// it.
void RadioClient::setUsedReceiverCapability(int index, ReceiverCapability use, uint64_t frequencyHz) {
    std::vector<unsigned char> payload;
    payload.push_back(static_cast<unsigned char>(index));
    payload.push_back(static_cast<unsigned char>(use));
    appendLE(payload, frequencyHz);
    const auto packet = buildSFPacket(0, payload);
    link.send(packet.data(), static_cast<unsigned>(packet.size()), false, 0);
    std::printf("Send caps: radioIndex: %i, cap: %i, frequency: %" PRIu64 "\n", index, static_cast<int>(use), frequencyHz);
    std::fflush(stdout);
}

void RadioClient::resize(size_t count, double now) {
    const size_t old = radios.size();
    radios.resize(count);
    // New radios start with the current time, not 0. Shrinking destroys the records of the radios
    // cut off.
    for (size_t i = old; i < count; ++i) radios[i].updated = now;
}

void RadioClient::handlePacket(const std::vector<unsigned char>& packet, double now) {
    const size_t length = packet.size();
    const unsigned char* p = packet.data();
    if (p[4] == 2) {
        const size_t m = p[5];
        // A status packet holds 6 bytes of header, then three arrays for m radios: 8-byte
        // capabilities, 1-byte uses, 8-byte frequencies. With m = 2 they start at 6, 22 and 24 and
        // end at 40, which is 17 * 2 + 6.
        if (length < 17 * m + 6) return;
        // A status packet sets the exact count and may shrink the list; a record packet only lets
        // it grow.
        if (radios.size() != m) resize(m, now);
        for (size_t i = 0; i < m; ++i) {
            radios[i].capabilities = readLE<uint64_t>(p, static_cast<unsigned>(6 + 8 * i));
            radios[i].used = p[6 + 8 * m + i];
            radios[i].frequency = readLE<uint64_t>(p, static_cast<unsigned>(6 + 9 * m + 8 * i));
        }
    } else if (p[4] == 1) {
        // 7 bytes precede the record and 5 follow it, so 12 is the least length and the
        // subtraction below cannot wrap.
        if (length < 12) return;
        const size_t u = p[5];
        const unsigned type = p[6];
        if (type >= ISensorData::TYPE_COUNT) return;
        auto& check = scratch[type];
        if (!check && recordMaker) check.reset(recordMaker->createSensorData(static_cast<ISensorData::Type>(type)));
        // Checked on the scratch record before the radios are touched, so a form that does not fit
        // neither adds a radio nor prolongs the life of an old record.
        if (!check || !packedFormFits(*check, p + 7, static_cast<int>(length - 12), "RadioClient")) return;
        if (u >= radios.size()) resize(u + 1, now);
        Radio& radio = radios[u];
        // A radio holds one record, whose type can change with its use. A record of the same type
        // is reused, so its address stays the same.
        if (radio.record && static_cast<unsigned>(radio.record->getType()) != type) radio.record.reset();
        if (!radio.record) radio.record.reset(recordMaker->createSensorData(static_cast<ISensorData::Type>(type)));
        if (!radio.record) return;
        radio.updated = now;
        radio.record->deserialize(p + 7, static_cast<int>(length - 12));
        if (type == ISensorData::LOCALIZER || type == ISensorData::GLIDESLOPE) {
            const auto* locgs = static_cast<LocGs_Data*>(radio.record.get());
            if (locgs->amplitude90Hz + locgs->amplitude150Hz < 0.01f && screen) {
                const bool loc = type == ISensorData::LOCALIZER;
                screen->setMessage(loc ? localizerMessageKey() : glideslopeMessageKey(),
                                   std::string("Bad ") + (loc ? "LOC" : "GS") + " signal!", IScreenServices::RED, 1000);
            }
        }
    }
}

void RadioClient::consumeDatagram(const unsigned char* data, unsigned length, double now) {
    parser.parse(data, length);
    for (const auto& packet : parser.packetList) handlePacket(packet, now);
    // The parser's list must be emptied after handling, or the same packets would be handled again
    // next time.
    parser.packetList.clear();
}

void RadioClient::Update() {
    const double now = getSecs();
    if (!udp) {
        // The initial -1e9 makes the first call try at once; after a failed bind the next try
        // waits more than 3 seconds.
        if (now - lastSocketAttempt > 3.0) {
            lastSocketAttempt = now;
            udp = std::make_unique<IPv4UDPSocket>();
            if (!udp->bind(udpPort, false)) {
                logLine("RadioClient: Bind UDP Socket failed.\n");
                udp.reset();
            } else {
                requestReceiveBuffer(*udp);
            }
        }
        return;
    }
    for (;;) {
        const int n = udp->recv(receiveBuffer.data(), static_cast<int>(receiveBuffer.size()), false);
        if (n <= 0) break;
        // Until an address has been set, no datagram is accepted.
        if (acceptedSender.empty() || udp->getLastDatagramAddress().getAddressAsString() != acceptedSender) {
            ++foreignDatagrams;
            continue;
        }
        parser.parse(receiveBuffer.data(), static_cast<unsigned>(n));
    }
    for (const auto& packet : parser.packetList) handlePacket(packet, now);
    parser.packetList.clear();
    // Runs after the packets, so a record refreshed in this call survives. Only the record goes;
    // capabilities, use and frequency stay.
    for (Radio& radio : radios)
        if (radio.record && now - radio.updated > kRecordLifetime) radio.record.reset();
    // Whatever the unit sends over TCP is taken off the link and discarded unread.
    deleteBufferQueue(link.recv());
}
