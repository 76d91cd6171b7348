#pragma once
// A GNSS receiver that sends NMEA 0183 over a serial line: fix, position, altitude, ground track
// (as heading) and ground speed from the sentences, vertical speed and turn rate as difference
// quotients of the altitudes and tracks. Every warning follows the fix quality of the last
// sentences, judged from the values that are still current; a type that is not current is WRONG,
// and all are once no sentence completed for the timeout. The line is opened again
// by its path after a read or write error or once it was silent for twice the timeout, so a
// receiver unplugged and plugged back, or one missing at the start, is read once it is there.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/Serial.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Freshness.h"
#include "fusion/GPS_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/ISensor.h"
#include "fusion/NMEA_Parser.h"
#include "fusion/Position_Data.h"
#include "fusion/SampleList.h"
#include "fusion/TurnRate_Data.h"
#include "fusion/VerticalSpeed_Data.h"

// Opens a serial sensor's line and keeps it coming back: after a read or write error, or once it
// has been silent for twice the sensor's timeout (of at least Serial::kReopenSeconds, so a
// timeout of 0 from the settings does not reopen it every frame), the device is closed and
// opened again by its path, as often as that, until it delivers again; so is a device missing
// now. True when the device opened now.
bool openSerialSensorLine(Serial& serial, const std::string& device, int baudRate, int timeoutMs);

class ComGPSReceiver : public ISensor {
public:
    // A negative buffer size reads as this.
    static constexpr int kDefaultBufferSize = 256;

    ComGPSReceiver(std::string device, int bufferSize, int timeoutMs, int baudRate, double blurWidth, double sampleRate);
    ~ComGPSReceiver() override;

    std::string getName() override { return "ComGPSReceiver at: " + device; }
    bool Update() override;
    // Any type the last Update renewed; the climb and the turn only when they were taken anew.
    bool lastTimeUpdated(ISensorData::Type type) override;
    ISensorData* getData(ISensorData::Type type) override;
    bool isDataTypeSupported(ISensorData::Type type) override;
    std::vector<ISensorData::Type> getSupportedDataTypes() override;
    WarningLevel getWarning(ISensorData::Type type) override;
    // A sentence within the timeout brought the type: the position with the fix, the altitude
    // with an altitude, the ground speed with a speed, the track with a track; the climb and the
    // turn with the altitude or track that made a new difference against an earlier received
    // one (none from the first).
    bool hasCurrentData(ISensorData::Type type) override;
    bool isUsableForAutomaticLogging() const override { return true; }
    // The line is open and a sentence completed within the timeout.
    bool isConnected() const;

private:
    std::string device;
    std::vector<char> buffer;
    GPS_Data gps;
    Altitude_Data altitude;
    Heading_Data heading;
    Position_Data position;
    GroundSpeed_Data groundSpeed;
    TurnRate_Data turnRate;
    VerticalSpeed_Data verticalSpeed;
    NMEA_Parser parser;
    uint32_t lastSentence = 0;
    int timeoutMs;
    int baudRate;
    Serial serial;
    bool updated = false;
    // The types whose data the last Update's sentences brought: the fix with any sentence taken,
    // each of its parts only with a sentence that carried it, a climb or turn only when a new one
    // was taken.
    std::array<bool, ISensorData::TYPE_COUNT> renewed{};
    DataReceipts receipts;
    // The settings of the altitude and track lists: blur width and minimum step in seconds.
    double blurWidth;
    double minStep;
    // Null until the first altitude or track came.
    std::unique_ptr<SampleList<double, double>> altitudeList;
    std::unique_ptr<SampleList<double, double>> trackList;
};
