#pragma once
// The sensor fed by a sensor service on this machine (by default) over one zlib-compressed TCP
// connection speaking JSON-RPC 2.0. The service pushes samples ("updateSensorData"), the traffic
// list ("updateTrafficData"), values that replace the battery and warning displays and a map range
// ring ("setOverrideValues"), and named values for the text and bar panels ("setGenericValues").
// The sensor reports the height above the terrain ("updateAltitudeAGL") about 30 times a second
// while connected, and every press on the warning lamp ("updateEvent"). The client's own thread
// does the socket work; every incoming call is handled inside Update, on the GUI thread.
#include <cstdint>
#include <string>
#include <vector>

#include "common/SimpleSockets.h"
#include "fusion/Freshness.h"
#include "fusion/ISensor.h"
#include "sensors/ISensorFactory.h"
#include "sensors/RPCSensorAPI.h"
#include "core/IRPC.h"

class Context;
class SensorManager;
class JSONRPC2Client;
class RPCSensor;

// Writes the incoming calls into the sensor's records.
class RPCSensorCallReceiver : public IRemoteProcedureCallReceiver {
public:
    explicit RPCSensorCallReceiver(RPCSensor* sensor) : sensor(sensor) {}
    // Always null; a call with another name, another number of parameters or a parameter of
    // another kind changes nothing.
    IRPCValue* callProcedure(const std::string& method, const std::vector<IRPCValue*>& params) override;

    const RPCSensorAPI::RemoteSensorData& getLastData() const { return lastData; }
    ISensor::WarningLevel getSensorWideLevel() const { return sensorWideLevel; }

private:
    friend class RPCSensor;
    void updateSensorData(const IRPCValue* param);
    void updateTrafficData(const IRPCValue* param);
    void setOverrideValues(const IRPCValue* param);
    void setGenericValues(const IRPCValue* param);
    // Empties the override values this sensor gave the manager once the link ended or the
    // service has called nothing for the position silence.
    void expireOverrides();

    RPCSensor* sensor;
    RPCSensorAPI::RemoteSensorData lastData;
    uint32_t lastDataTime = 0;
    // Until the first sample the service has not said its data are good.
    ISensor::WarningLevel sensorWideLevel = ISensor::WRONG;
    double lastHeightReport = 0;
    // getMilliSecs of the last call taken, of any method.
    uint64_t lastCallMs = 0;
    // The manager holds override values from this service.
    bool overridesSet = false;
};

// The link's times; the tests shorten them.
struct RPCSensorTiming {
    double retrySeconds = 0.5;  // between connection attempts
    unsigned pingIntervalMs = 1000;
    unsigned pingTimeoutMs = 4000;  // silence that ends the connection
    unsigned connectTimeoutMs = 4000;
    double heightReportSeconds = 0.033;
};

class RPCSensor : public ISensor {
public:
    enum Flavor { ELEKTRA_SOLAR = 0, GENERIC = 1 };

    using Timing = RPCSensorTiming;

    // negotiation: the program's shared handler (no state; it asks for compression); the records
    // come from the manager's record factories (the context's sensor manager when none is given).
    RPCSensor(Context* context, Flavor flavor, std::string address, unsigned short port,
              IMetaProtocolHandler* negotiation = nullptr, SensorManager* manager = nullptr, Timing timing = Timing());
    ~RPCSensor() override;
    RPCSensor(const RPCSensor&) = delete;
    RPCSensor& operator=(const RPCSensor&) = delete;

    std::string getName() override { return "RPCSensor"; }
    bool Update() override;
    bool lastTimeUpdated(ISensorData::Type type) override;
    ISensorData* getData(ISensorData::Type type) override;
    bool isDataTypeSupported(ISensorData::Type type) override;
    std::vector<ISensorData::Type> getSupportedDataTypes() override;
    // WRONG while not connected and for a type that is not current; else the worse of the type's
    // own level and the sensor-wide one.
    WarningLevel getWarning(ISensorData::Type type) override;
    // While connected, a type that a call wrote within the stated silence (the service's samples
    // have no time-out of their own: a sample that lacks a value, or samples that stop while the
    // link lives on, leave it current no longer); the traffic list once one came.
    bool hasCurrentData(ISensorData::Type type) override;
    // The service address and the state of the link.
    std::string getSensorDetails() override;
    bool isUsableForAutomaticLogging() const override { return true; }
    bool OnWarningLampClick() override;

    static std::vector<ISensorData::Type> supportedTypes();
    Flavor getFlavor() const { return flavor; }
    const IPv4Address& getServiceAddress() const { return serviceAddress; }
    int getConnectionState() const;
    // Connection attempts made so far.
    int getConnectAttempts() const { return connectAttempts; }
    RPCSensorCallReceiver& getReceiver() { return *receiver; }

private:
    friend class RPCSensorCallReceiver;
    void reportHeight();
    // Marks a type written by the current call.
    void written(ISensorData::Type type, WarningLevel level, bool flag);

    Context* context;
    SensorManager* manager;
    Flavor flavor;
    IPv4Address serviceAddress;
    IMetaProtocolHandler* negotiation;
    Timing timing;
    ISensorData* records[ISensorData::TYPE_COUNT] = {};
    WarningLevel levels[ISensorData::TYPE_COUNT];
    bool updated[ISensorData::TYPE_COUNT] = {};
    DataReceipts receipts;
    JSONRPC2Client* client = nullptr;
    RPCSensorCallReceiver* receiver = nullptr;
    double lastConnectAttempt = 0;
    int connectAttempts = 0;
};

class RPCSensorFactory : public ISensorFactory {
public:
    static constexpr unsigned short kDefaultPort = 48753;
    // The settings form: key, label, default and kind of each setting.
    static const wchar_t* const formSpec;

    // negotiation: the program's one RPCSensorProtocolNegotiation, handed to every sensor made.
    explicit RPCSensorFactory(Context* context, IMetaProtocolHandler* negotiation = nullptr,
                              SensorManager* manager = nullptr);

    // "ipAddress" (default 127.0.0.1), "port" (48753 when missing, 0 when no number, kept in 16
    // bits) and "flavor" ("Generic" or "Elektra Solar"; default Generic).
    void loadSetupFromIni(IniFile* ini, std::string section) override;
    bool setup(IniFile* ini, std::string section) override;
    ISensor* Create() override;
    std::string getName() override { return "RPCSensor"; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return RPCSensor::supportedTypes(); }
    bool isDataTypeSupported(ISensorData::Type type) override;

    // A name not in the table gives 0.
    static RPCSensor::Flavor flavorFromName(const std::string& name);
    const std::string& getAddress() const { return address; }
    unsigned short getPort() const { return port; }
    const std::string& getFlavorName() const { return flavorName; }
    // The link's times for the sensors made next (tests).
    void setTiming(const RPCSensor::Timing& t) { timing = t; }

private:
    Context* context;
    IMetaProtocolHandler* negotiation;
    SensorManager* manager;
    std::string address = "127.0.0.1";
    unsigned short port = kDefaultPort;
    std::string flavorName = "Generic";
    RPCSensor::Timing timing;
};
