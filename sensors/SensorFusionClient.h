#pragma once
// The Mirvak sensor unit over WiFi as a fusion engine: it finds the unit by its beacon, keeps a TCP
// control link to it (register, keep-alive, calibration events, fallback speed, autopilot output,
// power-off notice) and takes the unit's records, warnings, status and texts from its UDP
// datagrams. Datagrams are taken only from the unit's address; others are dropped and counted.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/SimpleTCPClient.h"
#include "fusion/Freshness.h"
#include "fusion/ISensorFusion.h"
#include "sensors/FusionProtocol.h"

// The keep-alive of the unit's TCP control links (the fusion client's and the radio client's).
inline constexpr unsigned char kUnitLinkKeepAlive[10] = {'P', 'R', 'E', 'A', 4, 4, 'P', 'O', 'S', 'T'};

class Context;
class IScreenServices;
class SensorManager;
class IPv4UDPSocket;

// Whether a packed form has exactly the length its record type packs into; otherwise the problem
// is reported (rate-limited) under the key and the caller drops the form. scratch is a record of
// the type, which the check overwrites.
bool packedFormFits(ISensorData& scratch, const unsigned char* data, int length, const std::string& key);

class SensorFusionClient : public ISensorFusion, public ISimpleTCPCallback {
public:
    // Blocks up to discoveryTime seconds listening for the unit's beacon on beaconPort (a port
    // above 65535 skips discovery). An empty address without a beacon connects nothing.
    SensorFusionClient(Context* context, std::string address, int tcpPort, int udpPort, int beaconPort,
                       double discoveryTime);
    // The same on explicit services (either may be null: no records, no messages).
    SensorFusionClient(SensorManager* records, IScreenServices* screen, std::string address, int tcpPort, int udpPort,
                       int beaconPort, double discoveryTime);
    ~SensorFusionClient() override;
    SensorFusionClient(const SensorFusionClient&) = delete;
    SensorFusionClient& operator=(const SensorFusionClient&) = delete;

    void setFallbackSpeed(double speed) override;
    ISensorData* getData(ISensorData::Type type) override;
    bool isDataTypeSupported(ISensorData::Type type) override;
    std::vector<ISensorData::Type> getSupportedDataTypes() override;
    ISensor::WarningLevel getWarning(ISensorData::Type type) override;
    // A record of the type came from the unit less than the link's silence time ago.
    bool hasCurrentData(ISensorData::Type type) override;
    std::string getSensorDetails() override;
    int getCalibrationVersion() override { return calibrationVersion; }
    irr::core::vector3d<double> getInstallationCalibration() override { return installation; }
    void OnCalibrationEvent(CALIBRATION_EVENT event, double* values, unsigned count) override;
    bool Update(std::string& message, int& messageDuration, bool& messageIsAlert) override;
    bool manualGyroCalibrationDone() override { return manualGyroCalibration; }
    int doGenericOp(unsigned op, void* data) override;
    void OnConnect() override;

    const std::string& getIPAddress() const { return address; }
    // Handles one datagram as if it had come from the unit (fuzzing); true when a record changed.
    bool consumeDatagram(const unsigned char* data, unsigned length);
    // The record of the type, made as a record packet would (null above type 22).
    ISensorData* get(ISensorData::Type type);
    bool dataReceived() const { return anyRecord; }
    void processEngineData(ISensorData*) {}

    // Keys of the two toasts: the connection messages (the client itself) and the configuration
    // hint (the client's address plus one), so both can show at once and whoever ends a client
    // can clear both.
    void* connectionMessageKey() { return this; }
    void* hintMessageKey() { return reinterpret_cast<char*>(this) + 1; }
    // Datagrams dropped because they came from another address.
    unsigned long long getForeignDatagrams() const { return foreignDatagrams; }
    // The UDP port the data socket is bound to (0 before).
    int getBoundUdpPort() const;
    SimpleTCPClient& controlLink() { return link; }

    // Default ports of the unit's fusion link.
    static constexpr int kTcpPort = 8639;
    static constexpr int kUdpPort = 5327;
    static constexpr int kBeaconPort = 27815;
    // The countdown of the gyro calibration, seconds.
    static constexpr double kGyroCountdown = 15.0;
    // Without a packet from the unit for this long the link counts as disconnected, seconds.
    static constexpr double kSilenceSeconds = 2.0;

private:
    bool sendPacket(const std::vector<unsigned char>& packet, bool force, float wait);
    void handlePacket(const std::vector<unsigned char>& packet, std::string& message, int& duration, bool& alert,
                      bool& updated);
    void showCountdown();

    Context* context = nullptr;
    SensorManager* recordMaker;
    IScreenServices* screen;
    std::string address;
    std::string acceptedSender;
    int tcpPort, udpPort;
    double fallbackSpeed = 120.0;
    FusionProtocolParser parser;
    std::unique_ptr<IPv4UDPSocket> udp;
    double lastSocketAttempt = -1e9;
    std::vector<unsigned char> receiveBuffer;
    double lastPacket = 0;
    bool disconnected = false;
    std::array<std::unique_ptr<ISensorData>, ISensorData::TYPE_COUNT> records;
    std::array<std::unique_ptr<ISensorData>, ISensorData::TYPE_COUNT> scratch;
    std::array<ISensor::WarningLevel, ISensorData::TYPE_COUNT> warnings;
    std::vector<ISensorData::Type> supported;
    std::string details = "Details not received yet.\n";
    int calibrationVersion = 0;
    irr::core::vector3d<double> installation{0, 0, 0};
    bool manualGyroCalibration = false;
    bool anyRecord = false;
    DataReceipts receipts;
    unsigned long long foreignDatagrams = 0;
    bool configured = false;
    SimpleTCPClient link;
};
