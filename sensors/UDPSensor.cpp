/*
 * Turns datagrams of forwarded "SDat" records into one record per data type and judges whether
 * each is still current. Update creates and binds the socket on its first call; later calls pass
 * waiting datagrams to readDatagram, whose scan calls onFrame for a whole record and onRefusal for
 * a damaged one. A record must pass takeSequence, one order test shared by all types, before
 * onFrame stores it. Storing also restarts the silence clock lastRecordMs, and getWarning,
 * hasCurrentData and getSensorDetails measure age against that one clock.
 */
#include "sensors/UDPSensor.h"

#include "core/Context.h"
#include "core/IScreenServices.h"
#include "core/Logger.h"
#include "fusion/Freshness.h"
#include "fusion/RecordBytes.h"
#include "sensors/SDatReader.h"
#include "sensors/SensorManager.h"
#include "common/SimpleSockets.h"
#include "core/WifiControl.h"
#include "common/timing.h"

namespace {

// A record is fresh while younger than the time-out; without a positive time-out, never.
Freshness recordFreshness(int timeOutMs) {
    return Freshness(timeOutMs, Freshness::Boundary::FreshBelowLimit);
}

// Bad records come at the datagram rate: one line per kind of fault at a limited rate.
void reportLimited(const std::string& key, const std::string& text) {
    reportRecordProblem("UDPSensor " + key, text, logLine);
}

bool validUdpType(ISensorData::Type type) {
    return type >= 0 && type < ISensorData::TYPE_COUNT;
}

}  // namespace

UDPSensor::UDPSensor(Context* context, bool ipv6, int bindPort, int bufferSize, int timeOutMs,
                     std::vector<ISensorData::Type> types, SensorManager* manager)
    : context(context),
      manager(manager   ? manager
              : context ? context->sensorManager
                        : nullptr),
      ipv6(ipv6),
      bindPort(bindPort),
      bufferSize(bufferSize),
      supportedTypes(std::move(types)),
      receiveBuffer(kReceiveBufferSize),
      timeOutMs(timeOutMs),
      problems("UDP (forwarded data)", this->manager) {
    // this->manager is the manager after the fallback to the context; the bare name means the
    // parameter, which can be null here. Without any manager all records stay null, and onFrame
    // drops what arrives.
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) {
        const auto type = static_cast<ISensorData::Type>(t);
        ISensorData* record = this->manager ? this->manager->createSensorData(type) : nullptr;
        // A record of another class would take foreign bytes.
        if (record && record->getType() != type) {
            delete record;
            record = nullptr;
        }
        records[t] = record;
        // Nothing is known of a type until its first record arrives.
        warnings[t] = WRONG;
    }
    for (int t = 0; t < ISensorData::TYPE_COUNT - 1; ++t) supportedTypes.push_back(static_cast<ISensorData::Type>(t));
    lastRecordMs = getMilliSecs();
    if (context && context->screen)
        context->screen->setMessage(this, "A network connection (e.g. via a wifi hotspot) is required for UDP.",
                                    IScreenServices::GREY, 40000);
}

// The records were made by the manager but belong to this sensor, so pointers handed out by
// getData end here.
UDPSensor::~UDPSensor() {
    delete socket;
    for (ISensorData*& record : records) delete record;
}

std::string UDPSensor::getName() {
    return "UDPSensor";
}

void UDPSensor::setupSocket() {
    delete socket;
    if (ipv6)
        socket = new IPv6UDPSocket();
    else
        socket = new IPv4UDPSocket();
    // The range test runs first, so a number such as 70000 never reaches bind and ends unbound,
    // like a port that cannot be opened. Port 0 passes and lets the system choose one.
    bound = bindPort >= 0 && bindPort <= 65535 && socket->bind(bindPort, false);
    if (bound) requestReceiveBuffer(*socket);
    if (!bound) {
        logLine("Socket bind failed.\n");
        problems.add("UDP port " + std::to_string(bindPort) +
                     " could not be opened (another program may hold it): no data will arrive.");
    }
}

int UDPSensor::getLocalPort() const {
    return bound && socket ? getLocalPortOfHandle(socket->getSocketHandle()) : 0;
}

bool UDPSensor::Update() {
    if (state == NetworkState::CreateSocket) {
        // Receiving needs a network between the devices: the pilot is offered to set one up
        // first, as the forwarding side does.
        if (context && context->wifiControl) context->wifiControl->setup(context);
        logLine("Creating server socket...\n");
        setupSocket();
        // The state moves on even after a failed bind, so Update makes a single attempt; from then
        // on the bound flag keeps reading off and the levels at WRONG.
        state = NetworkState::Receiving;
        return false;
    }
    if (!socket) return false;
    // The flags describe this Update alone, so they are cleared before the first datagram is read.
    for (bool& u : updated) u = false;
    if (!bound) return false;

    bool found = false;
    for (int taken = 0; taken < kMaxDatagramsPerUpdate; ++taken) {
        const int n = socket->recv(receiveBuffer.data(), static_cast<int>(receiveBuffer.size()), false);
        if (n <= 0) break;
        // Too short for any record.
        if (n < 5) continue;
        if (readDatagram(receiveBuffer.data(), n) > 0) found = true;
    }
    return found;
}

// Refused records count as well: a datagram with one whole and one damaged record gives 2, and
// Update then returns true even if neither was stored.
int UDPSensor::readDatagram(const uint8_t* data, int length) {
    int found = 0;
    scanSDatDatagram(
        data, length,
        [&](const SDatFrame& frame) {
            ++found;
            onFrame(frame);
        },
        nullptr,
        [&](const SDatRefusal& refusal) {
            ++found;
            onRefusal(refusal);
        });
    return found;
}

// The subtraction wraps at 256 and the result is read as signed, so the distance stays short
// across the wrap: 3 after 250 gives 9, and 250 after 3 gives -9.
int UDPSensor::SeqNrDiff(char a, char b) {
    return static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint8_t>(a) - static_cast<uint8_t>(b)));
}

bool UDPSensor::takeSequence(uint8_t sequence) {
    const uint8_t previous = lastSequence;
    const int d = SeqNrDiff(static_cast<char>(sequence), static_cast<char>(previous));
    const bool inOrder = sequence >= previous || d <= kMaxSequenceStepBack || outOfOrderCount > kMaxOutOfOrder;
    if (!inOrder) {
        ++outOfOrderCount;
        reportLimited("order", "outOfOrder: seqNr=" + std::to_string(sequence) +
                                   " oldSeqNr=" + std::to_string(previous) +
                                   " Diff=" + std::to_string(static_cast<uint8_t>(sequence - previous)) +
                                   " Counter=" + std::to_string(outOfOrderCount) + "\n");
        return false;
    }
    lastSequence = sequence;
    // Only an unbroken run of refusals counts: after 27 of them the counter exceeds
    // kMaxOutOfOrder, and the next record is taken whatever its number and sets lastSequence anew.
    outOfOrderCount = 0;
    return true;
}

void UDPSensor::onFrame(const SDatFrame& frame) {
    if (!takeSequence(frame.sequence)) return;
    ISensorData* record = records[frame.type];
    if (!record) {
        reportLimited("record", "UDPSensor: no record of type " + std::to_string(frame.type) + ", dropped\n");
        return;
    }
    // The record object is refilled in place, so pointers from getData stay valid and show the new
    // values. This happens for a record marked WRONG too; only the updated flag and the receipt
    // are withheld.
    record->deserialize(frame.payload, frame.length);
    warnings[frame.type] = frame.warning;
    // The sender's word on the record: one it calls WRONG (as it calls every type that is not
    // current) is not current here either, until it sends one it trusts more.
    senderCurrent[frame.type] = frame.warning != WRONG;
    if (senderCurrent[frame.type]) {
        updated[frame.type] = true;
        receipts.mark(frame.type);
    }
    // Only data taken proves the sender alive: a stream of damaged records must not keep old
    // values looking fresh.
    lastRecordMs = getMilliSecs();
}

void UDPSensor::onRefusal(const SDatRefusal& refusal) {
    switch (refusal.reason) {
        // takeSequence logs its own refusals, so the checksum fault is reported only for a record
        // that passed the order test.
        case SDatRefusal::WrongChecksum:
            // The sequence number still counts for the order, damaged or not.
            if (takeSequence(refusal.sequence)) reportLimited("checksum", "Wrong checksum\n");
            break;
        case SDatRefusal::UnknownType:
            if (takeSequence(refusal.sequence))
                reportLimited("type", "UDPSensor: record of unknown type " + std::to_string(refusal.type) +
                                          " at byte " + std::to_string(refusal.offset) + ", dropped\n");
            break;
        // takeSequence is not asked here, so a record that does not fit leaves lastSequence and
        // the counter as they were.
        case SDatRefusal::HeaderCutOff:
        case SDatRefusal::NegativeLength:
        case SDatRefusal::PayloadCutOff:
            reportLimited("length", "UDPSensor: record at byte " + std::to_string(refusal.offset) +
                                        " does not fit its datagram, dropped\n");
            break;
    }
}

bool UDPSensor::lastTimeUpdated(ISensorData::Type type) {
    return validUdpType(type) && updated[type];
}

ISensorData* UDPSensor::getData(ISensorData::Type type) {
    return validUdpType(type) ? records[type] : nullptr;
}

bool UDPSensor::isDataTypeSupported(ISensorData::Type type) {
    return validUdpType(type);
}

std::vector<ISensorData::Type> UDPSensor::getSupportedDataTypes() {
    return supportedTypes;
}

ISensor::WarningLevel UDPSensor::getWarning(ISensorData::Type type) {
    if (!bound || !validUdpType(type)) return WRONG;
    const uint64_t now = getMilliSecs();
    // With a clock reading before the last record the unsigned difference below would wrap to a
    // huge age.
    if (now < lastRecordMs) return WRONG;
    const double age = static_cast<double>(now - lastRecordMs);
    return levelWhileCurrent(type, recordFreshness(timeOutMs).warning(age, warnings[type]));
}

// lastRecordMs is shared by all types, so a type whose own records stopped is recognised by
// receipts, not by the time-out.
bool UDPSensor::hasCurrentData(ISensorData::Type type) {
    if (!bound || !validUdpType(type) || !senderCurrent[type] || !receipts.isCurrent(type)) return false;
    const uint64_t now = getMilliSecs();
    return now >= lastRecordMs && recordFreshness(timeOutMs).isFresh(static_cast<double>(now - lastRecordMs));
}

std::string UDPSensor::getSensorDetails() {
    // Signed, so that a clock reading before the last record shows as a negative number under
    // Timeout.
    const int64_t silent = static_cast<int64_t>(getMilliSecs()) - static_cast<int64_t>(lastRecordMs);
    const std::string queue = bound && socket ? "\n" + describeReceiveQueue(socket->getSocketHandle()) : "";
    if (silent >= 0 && recordFreshness(timeOutMs).isFresh(static_cast<double>(silent)))
        return "Last Update: " + std::to_string(silent) + " ms" + queue + problems.asDetailsLine();
    return "Timeout: " + std::to_string(silent) + " ms" + queue + problems.asDetailsLine();
}
