#pragma once
// Shows on a second display what another running instance forwards: the "SDat" records of its
// UDP forwarder (layout in UDPForwarder.h) are read into one record per data type and offered
// again as a sensor of every type. No thread: each Update drains the socket without blocking, a
// bounded number of datagrams per frame. All records share one sequence state, as the sender
// stamps every record of one forwarding pass with the same number.
#include <cstdint>
#include <string>
#include <vector>

#include "fusion/Freshness.h"
#include "fusion/ISensor.h"
#include "sensors/SensorProblems.h"

class Context;
class ISocket;
class SensorManager;
struct SDatFrame;
struct SDatRefusal;

class UDPSensor : public ISensor {
public:
    // Datagrams taken per Update at most; the rest wait for the next frame, so a flood cannot
    // stall the display.
    static constexpr int kMaxDatagramsPerUpdate = 64;
    static constexpr int kReceiveBufferSize = 1048576;
    // A record whose sequence number lies more than this many steps behind the last one taken is
    // late, unless more late records than kMaxOutOfOrder came in a row (the sender restarted).
    static constexpr int kMaxSequenceStepBack = 10;
    static constexpr int kMaxOutOfOrder = 26;

    // types: the kind's type list; the records come from the manager's record factories (the
    // context's sensor manager when none is given).
    UDPSensor(Context* context, bool ipv6, int bindPort, int bufferSize, int timeOutMs,
              std::vector<ISensorData::Type> types, SensorManager* manager = nullptr);
    ~UDPSensor() override;
    UDPSensor(const UDPSensor&) = delete;
    UDPSensor& operator=(const UDPSensor&) = delete;

    std::string getName() override;
    // The first call opens the socket; later calls read what is waiting. True when a record was
    // found, whether it was taken or not.
    bool Update() override;
    bool lastTimeUpdated(ISensorData::Type type) override;
    ISensorData* getData(ISensorData::Type type) override;
    bool isDataTypeSupported(ISensorData::Type type) override;
    std::vector<ISensorData::Type> getSupportedDataTypes() override;
    // WRONG while unbound, after the time-out of silence, and for a type that is not current.
    WarningLevel getWarning(ISensorData::Type type) override;
    // A type that came within the stated silence (a sender whose source of it stopped forwards it
    // no more, while its other types go on), while the sender is not silent for the time-out, and
    // whose latest record the sender did not mark WRONG.
    bool hasCurrentData(ISensorData::Type type) override;
    // How long the sender has been silent, and what keeps the sensor from receiving.
    std::string getSensorDetails() override;

    void setupSocket();
    // The signed 8-bit difference a - b of two sequence numbers.
    static int SeqNrDiff(char a, char b);

    bool isBound() const { return bound; }
    // The local port actually bound (the ephemeral one when 0 was asked for); 0 when unbound.
    int getLocalPort() const;
    int getBufferSizeSetting() const { return bufferSize; }
    int getTimeOut() const { return timeOutMs; }
    uint8_t getLastSequenceNumber() const { return lastSequence; }
    int getOutOfOrderCount() const { return outOfOrderCount; }
    // A refused port setting, a port that could not be opened.
    SensorProblems& getProblems() { return problems; }

    // Reads the records of one datagram of length bytes (the receive path and the fuzz target use
    // this); returns the number of records found in it, taken or not.
    int readDatagram(const uint8_t* data, int length);

private:
    enum class NetworkState { CreateSocket, Receiving };

    // The order test; false when the record is late (it is then logged and skipped).
    bool takeSequence(uint8_t sequence);
    void onFrame(const SDatFrame& frame);
    void onRefusal(const SDatRefusal& refusal);

    Context* context;
    SensorManager* manager;
    bool ipv6;
    int bindPort;
    int bufferSize;
    ISocket* socket = nullptr;
    bool bound = false;
    bool updated[ISensorData::TYPE_COUNT] = {};
    // Whether the sender's latest record of the type came with a level other than WRONG.
    bool senderCurrent[ISensorData::TYPE_COUNT] = {};
    DataReceipts receipts;
    std::vector<ISensorData::Type> supportedTypes;
    ISensorData* records[ISensorData::TYPE_COUNT] = {};
    std::vector<uint8_t> receiveBuffer;
    NetworkState state = NetworkState::CreateSocket;
    uint64_t lastRecordMs = 0;
    int timeOutMs;
    uint8_t lastSequence = 0;
    int outOfOrderCount = 0;
    WarningLevel warnings[ISensorData::TYPE_COUNT];
    SensorProblems problems;
};
