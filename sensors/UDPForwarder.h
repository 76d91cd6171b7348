#pragma once
// Sends the records of the default sensors to other devices as "SDat" records packed into UDP
// datagrams. Record layout (little-endian, offsets from the record start):
//   0 "SDat" | 4 int32 type | 8 int32 payload length n | 12 checksum | 13 warning | 14 sequence |
//   15 the record's serialized form (n bytes)
// The checksum is the byte sum modulo 256 of the 15 + n record bytes without offset 12; the
// sequence byte is the monotonic millisecond count divided by the forward period, modulo 256, so
// a receiver can drop records that arrive late. All records of a datagram come from one sensor
// and one forward call.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sensors/SensorForwarderBase.h"
#include "sensors/SensorProblems.h"

class Context;
class IniFile;
class ISocket;
class IniEditor;
class CommonIniEditor;

// The magic of every record.
inline constexpr char SDat[] = "SDat";
// Bytes in front of the payload of a record.
inline constexpr int sdatHeaderSize = 15;

// The sum modulo 256 of the bytes at 0 .. length - 1 other than the one at skipIndex; 0 for a
// length of 0 or below.
int calcCheckSum(const uint8_t* buffer, int length, int skipIndex);

class UDPForwarder : public SensorForwarderBase {
public:
    static constexpr int defaultPeriodMs = 37;
    static constexpr int bufferStep = 1024;

    // A port outside 1 to 65535 is never cut to 16 bits: nothing is sent, and the pilot is told.
    // mapping: the sensor that each forwarded type comes from.
    UDPForwarder(Context* context, bool ipv6, bool broadcast, const std::string& targetAddress, int port,
                 const TypeMapping& mapping);
    ~UDPForwarder() override;
    UDPForwarder(const UDPForwarder&) = delete;
    UDPForwarder& operator=(const UDPForwarder&) = delete;

    // The first call only opens the socket; later calls pack the sensor's updated records into
    // as few datagrams as the buffer allows.
    using SensorForwarderBase::forward;
    void forward(ISensor* sensor, const std::vector<ISensorData::Type>& renewed) override;
    std::string getName() override { return "UDPForwarder"; }

    // Creates the socket aimed at the destination (the broadcast address, or the target).
    void setupSocket();

    // The destination text chosen by setupSocket; empty before.
    const std::string& getDestination() const { return destination; }
    bool hasSocket() const { return socket != nullptr; }
    int getBufferSize() const { return static_cast<int>(buffer.size()); }
    // A refused port setting, a target port out of range.
    SensorProblems& getProblems() { return problems; }

protected:
    void emitRecord(ISensor* sensor, ISensorData::Type type, const void* data, int length) override;

private:
    enum class ConnectionState { SocketPending, Sending };

    void sendBuffered();

    Context* context;
    bool ipv6;
    bool broadcast;
    std::string targetAddress;
    int port;
    std::unique_ptr<ISocket> socket;
    ConnectionState state = ConnectionState::SocketPending;
    std::string destination;
    std::vector<uint8_t> buffer;
    int fill = 0;  // bytes of the buffer waiting to leave
    SensorProblems problems;
};

class UDPForwarderFactory : public ISensorForwarderFactory {
public:
    static constexpr int kDefaultPort = 1991;

    explicit UDPForwarderFactory(Context* context);
    ~UDPForwarderFactory() override;
    UDPForwarderFactory(const UDPForwarderFactory&) = delete;
    UDPForwarderFactory& operator=(const UDPForwarderFactory&) = delete;

    bool setup() override;
    // A stored TargetPort that is no port 1 to 65535 is refused (kDefaultPort instead), and the
    // forwarder made next says so.
    bool loadSetupFromIni(IniFile* file, std::string section) override;
    bool saveSetupToIni(IniFile* file, std::string section) override;
    ISensorForwarder* Create() override;
    std::string getName() override { return "UDP"; }

    // Maps every type to the sensor manager's default sensor of that type, leaving out the null
    // sensor.
    void recalculateTypeMapping();

    const SensorForwarderBase::TypeMapping& getTypeMapping() const { return mapping; }
    bool getIpv6() const { return ipv6; }
    bool getBroadcast() const { return broadcast; }
    const std::string& getTargetAddress() const { return targetAddress; }
    int getTargetPort() const { return targetPort; }
    // The message for the form's target address: "" with the broadcast ticked or an address of
    // the chosen family; names are not looked up, so they are refused too.
    static std::wstring targetAddressProblem(const CommonIniEditor& form);

private:
    Context* context;
    SensorForwarderBase::TypeMapping mapping;
    bool ipv6 = false;
    bool broadcast = true;
    std::string targetAddress = "255.255.255.255";
    int targetPort = kDefaultPort;
    std::string portRefusal;
    IniEditor* form = nullptr;  // while setup runs
};
