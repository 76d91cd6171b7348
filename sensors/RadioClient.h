#pragma once
// The radios built into the Mirvak sensor unit, reached over WiFi: commands go over a TCP link,
// the unit's radio status and the radios' records come back as UDP datagrams. Datagrams are taken
// only from the unit's address; others are dropped and counted.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/SimpleTCPClient.h"
#include "fusion/ISensorData.h"
#include "sensors/FusionProtocol.h"
#include "sensors/radio/IRadioManager.h"

class Context;
class IPv4UDPSocket;
class IScreenServices;
class SensorManager;

class RadioClient : public IRadioManager, public ISimpleTCPCallback {
public:
    // An empty address connects nothing until setIPAddress gives one.
    RadioClient(Context* context, std::string address, int tcpPort, int udpPort);
    RadioClient(SensorManager* records, IScreenServices* screen, std::string address, int tcpPort, int udpPort);
    ~RadioClient() override;
    RadioClient(const RadioClient&) = delete;
    RadioClient& operator=(const RadioClient&) = delete;

    void setIPAddress(const std::string& address);
    // Handles one datagram as if it had come from the unit (fuzzing).
    void consumeDatagram(const unsigned char* data, unsigned length, double now);

    int getRadioCount() override;
    uint64_t getReceiverCapabilities(int index) override;
    void setUsedReceiverCapability(int index, ReceiverCapability use, uint64_t frequencyHz) override;
    ReceiverCapability getUsedCapability(int index) override;
    uint64_t getUsedFrequency(int index) override;
    unsigned getReceiverDataTypeCount(int) override { return 1; }
    ISensorData* getReceiverData(int index, unsigned n) override;
    void Update() override;
    void OnConnect() override;

    // Keys of the bad-signal toasts of the localizer and the glideslope.
    void* localizerMessageKey() { return &localizerKey; }
    void* glideslopeMessageKey() { return &glideslopeKey; }
    unsigned long long getForeignDatagrams() const { return foreignDatagrams; }
    int getBoundUdpPort() const;
    SimpleTCPClient& controlLink() { return link; }

    static constexpr int kTcpPort = 18723;
    static constexpr int kUdpPort = 47352;
    // How long a radio's record lives without a new one, seconds.
    static constexpr double kRecordLifetime = 2.0;

private:
    struct Radio {
        std::unique_ptr<ISensorData> record;
        double updated = 0;
        uint64_t capabilities = 0;
        uint32_t used = 0;
        uint64_t frequency = 10950000;
    };
    void resize(size_t count, double now);
    void handlePacket(const std::vector<unsigned char>& packet, double now);

    SensorManager* recordMaker;
    IScreenServices* screen;
    std::string address;
    std::string acceptedSender;
    int tcpPort, udpPort;
    FusionProtocolParser parser;
    std::unique_ptr<IPv4UDPSocket> udp;
    double lastSocketAttempt = -1e9;
    std::vector<unsigned char> receiveBuffer;
    std::vector<Radio> radios;
    // One record per type for checking a form's length before it is read.
    std::array<std::unique_ptr<ISensorData>, ISensorData::TYPE_COUNT> scratch;
    unsigned long long foreignDatagrams = 0;
    char localizerKey = 0, glideslopeKey = 0;
    SimpleTCPClient link;
};
