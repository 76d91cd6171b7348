#pragma once
// The per-sensor forwarding rule shared by every forwarder (flight recorder, UDP forwarder).
//
// A forwarder is built from a type-to-sensor mapping; each sensor gets the list of its types in
// ascending type order. forward(sensor) then does, per sensor:
//   - nothing while paused, or while the time since that sensor's last forward (low 32 bits of
//     getMilliSecs, modular difference) is not greater than the forward period;
//   - otherwise the sensor's stamp becomes now and, for each type of its list in order that is
//     among the renewed current types handed in (see ISensorForwarder::forward), the serialized
//     record is handed to emitRecord(sensor, type, bytes, length). A fix record leaves with its
//     position, altitude, speed and track flags kept only while those parts are current
//     (withCurrentFixFlags), so a recording or a peer never takes a part of the last fix that has
//     stopped coming as measured.
// A sensor missing from the mapping gets an empty list on its first call: nothing is emitted.
//
// A derived forwarder implements emitRecord (how one record leaves) and getName. One that needs
// work around the rule (a socket to open first, a datagram to flush after the last record)
// overrides forward() and calls forwardRecords(sensor, renewed) in its middle.
#include <cstdint>
#include <map>
#include <vector>

#include "fusion/ISensorData.h"
#include "sensors/ISensorForwarder.h"

class ISensor;

class SensorForwarderBase : public ISensorForwarder {
public:
    using TypeMapping = std::map<ISensorData::Type, ISensor*>;

    using ISensorForwarder::forward;
    // Applies the rule and nothing else.
    void forward(ISensor* sensor, const std::vector<ISensorData::Type>& renewed) override {
        forwardRecords(sensor, renewed);
    }
    void setForwardPeriod(int milliseconds) override { period = milliseconds; }
    void setPause(bool pause) override { paused = pause; }

    int getForwardPeriod() const { return period; }
    bool isPaused() const { return paused; }
    // The sensors of the mapping, in the order of their first (lowest) type; null entries of the
    // mapping are left out.
    const std::vector<ISensor*>& getKnownSensors() const { return knownSensors; }
    // The types forwarded from that sensor, in order; empty for a sensor the forwarder does not
    // know.
    std::vector<ISensorData::Type> getForwardedTypes(ISensor* sensor) const;

protected:
    // Every sensor of the mapping starts with initialStamp as its last-forward stamp (low 32 bits
    // of getMilliSecs; the recorder passes now minus two periods so it forwards at once, the UDP
    // forwarder 0).
    SensorForwarderBase(const TypeMapping& mapping, int periodMilliseconds, uint32_t initialStamp);

    // The rule above; returns the number of records emitted.
    int forwardRecords(ISensor* sensor, const std::vector<ISensorData::Type>& renewed);

    // One record of the sensor leaves. data holds length bytes that stay valid only during the
    // call.
    virtual void emitRecord(ISensor* sensor, ISensorData::Type type, const void* data, int length) = 0;

private:
    struct SensorState {
        std::vector<ISensorData::Type> types;
        uint32_t lastForward = 0;
    };
    std::map<ISensor*, SensorState> sensors;
    std::vector<ISensor*> knownSensors;
    int period;
    bool paused = false;
};
