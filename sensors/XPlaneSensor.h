#pragma once
// Lets the X-Plane simulator stand in for the aircraft's sensors. X-Plane's data output sends
// UDP datagrams of numbered data groups ("DATA", one spare byte, then groups of a 32-bit index
// and eight binary32 values, all little-endian); the groups this sensor knows are written into
// its records, the three traffic groups into its traffic record. Everything runs on the GUI
// thread: Update drains the socket without blocking, a bounded number of datagrams per frame.
#include <cstdint>
#include <string>
#include <vector>

#include "fusion/Freshness.h"
#include "fusion/ISensor.h"
#include "sensors/SensorProblems.h"

template <class V, class T>
class SampleList;
class IPv4UDPSocket;
class SensorManager;
class Traffic_Data;
class XPlaneSensorFactory;

// The last two positions of one aircraft, for its track. A coordinate of 999 means not set.
struct XPlanePositionStack {
    static constexpr double kNotSet = 999.0;

    XPlanePositionStack();
    // The other slot becomes the current one, cleared.
    void hlp_push();
    // A repeated value changes nothing; a new one starts a new slot when the current one is
    // complete.
    void OnNewLongitude(double longitude);
    void OnNewLatitude(double latitude);
    // The true course in degrees from the previous to the newest position; false (heading
    // unchanged) until both slots are complete.
    bool calculateHeading(double& heading) const;
    bool isComplete(int slot) const;

    double longitude[2];
    double latitude[2];
    int current = 0;
};

// Fits the traffic record to the aircraft of one traffic group. Value 0 of a group is the
// simulator's own aircraft, never a target; the others are numbered from 1, up to the first value
// that is exactly 0. The record holds one element per other aircraft (key and icaoAddress = its
// number) and is rebuilt only when that count changes.
void reallocTraffic(Traffic_Data* traffic, const float* values);

// The Gaussian-weighted mean direction of the bearings of a list, centred on its newest sample:
// bearings are averaged as unit vectors, so 359 and 1 give 0 and not 180. Degrees in [0, 360);
// 0 for an empty list.
double blurBearings(const SampleList<double, double>& list, double sigma);

class XPlaneSensor : public ISensor {
public:
    // Datagrams taken per Update at most; the rest wait for the next frame, so a flood cannot
    // stall the display.
    static constexpr int kMaxDatagramsPerUpdate = 64;
    // Without a datagram for longer than this, every type reports WRONG.
    static constexpr uint32_t kSilenceMs = 999;

    XPlaneSensor(XPlaneSensorFactory* factory, SensorManager* manager, ISensor::WarningLevel level, int port,
                 int bufferSize);
    ~XPlaneSensor() override;
    XPlaneSensor(const XPlaneSensor&) = delete;
    XPlaneSensor& operator=(const XPlaneSensor&) = delete;

    std::string getName() override;
    bool Update() override;
    bool lastTimeUpdated(ISensorData::Type type) override;
    ISensorData* getData(ISensorData::Type type) override;
    bool isDataTypeSupported(ISensorData::Type type) override;
    std::vector<ISensorData::Type> getSupportedDataTypes() override;
    WarningLevel getWarning(ISensorData::Type type) override;
    // A type a datagram carried within the stated silence (the simulator sends only the groups
    // chosen in its data output, and one can be switched off while the others go on), while the
    // simulator is not silent.
    bool hasCurrentData(ISensorData::Type type) override;
    std::string getSensorDetails() override;

    // Whether the socket got its port; the pilot is told (a message, the details and the
    // simulator notice) when not.
    bool isBound() const { return bound; }
    // A refused port setting, a port that could not be opened.
    SensorProblems& getProblems() { return problems; }
    // The local port actually bound (the ephemeral one when 0 was asked for); 0 when unbound.
    int getLocalPort() const;

    // Updates aircraft's track from its position stack at time (seconds) and returns it; 999
    // while no course is known.
    double hlp_calcTrafficHeading(int aircraft, double time, Traffic_Data* traffic);

    // Applies one datagram of length bytes (the receive path and the fuzz target use this); false
    // when it is not a DATA datagram of whole groups. nowMs stamps the records, nowSecs times the
    // samples.
    bool applyDatagram(const unsigned char* data, int length, uint32_t nowMs, double nowSecs);

private:
    void applyGroup(int index, const float* values, uint32_t nowMs, double nowSecs);
    void applyTrafficPositions(const float* values, bool latitudes, double nowSecs);
    void applyTrafficAltitudes(const float* values);
    void showNotice();
    template <class Record>
    Record* record(ISensorData::Type type);
    void flag(ISensorData::Type type) {
        updated[type] = true;
        receipts.mark(type);
    }

    XPlaneSensorFactory* factory;
    SensorManager* manager;
    ISensor::WarningLevel level;
    int requestedPort;
    bool bound = false;
    std::vector<unsigned char> buffer;
    int bufferSize;
    IPv4UDPSocket* socket = nullptr;
    ISensorData* records[ISensorData::TYPE_COUNT] = {};
    bool updated[ISensorData::TYPE_COUNT] = {};
    DataReceipts receipts;
    uint32_t lastDatagramMs = 0;
    SampleList<double, double>* turnRates = nullptr;  // degrees per second; null until the first rate
    XPlanePositionStack positions[8];
    SampleList<double, double>* tracks[8] = {};  // degrees; each null until its aircraft's first track
    bool noticeShown = false;
    SensorProblems problems;
};
