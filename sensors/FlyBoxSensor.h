#pragma once
// The FlyBox: an autopilot with attitude and air-data sensors on TCP, talking NMEA both ways. A
// connection thread reads the box's "PFBX" and GNSS sentences into records and sends the
// autopilot sentences the base builds, plus an altitude-guidance sentence "$ALT,".
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fusion/Freshness.h"
#include "fusion/GPSExtrapolation.h"
#include "fusion/NMEA_Parser.h"
#include "sensors/ASensorWithAutopilot.h"
#include "sensors/ISensorFactory.h"

class Context;

// One record per type, for the eleven types the box supplies, with updated flags.
struct FlyBoxData {
    std::array<std::unique_ptr<ISensorData>, ISensorData::TYPE_COUNT> records;
    std::array<bool, ISensorData::TYPE_COUNT> updated{};
};
std::unique_ptr<FlyBoxData> createFlyBoxData();

// "$ALT," target and deviation in whole feet (half away from zero), then a line feed.
std::string createALT(double targetFeet, double deviationFeet);

// The values of the last "PFBX" (or "FBX", pitch and roll swapped) sentence. Until the first
// one: QNH 1013.25, everything else 0.
class FlyBoxParser : public IAdditionalParser {
public:
    // The values of a sentence, in the order of its fields from field 1 on.
    enum Field { PITCH, ROLL, HEADING, ALTITUDE, VERTICAL_SPEED, SEA_LEVEL_PRESSURE, AIRSPEED, ACCELERATION_FACTOR, FIELD_COUNT };

    // False with fewer than 10 fields, another identifier, or a checksum that is present and
    // wrong.
    bool parse(const std::vector<std::string>& fields, bool checksumOk) override;

    // Which values the last sentence brought. A field that is no number in its range (pitch
    // within +-90, roll +-180, each heading angle +-360, airspeed not negative) leaves its value
    // as an earlier sentence set it, and is false here.
    std::array<bool, FIELD_COUNT> fresh{};

    double roll = 0, pitch = 0, heading = 0;  // radians
    double altitude = 0;                      // metres
    double verticalSpeed = 0;                 // m/s
    double seaLevelPressure = 1013.25;        // hPa
    double airspeed = 0;                      // knots
    double accelerationFactor = 0;            // g
    bool newData = false;
};

// Where the thread connects: the configured endpoint first, then the same port on loopback.
struct FlyBoxEndpoint {
    std::string address = "192.168.4.1";
    int port = 9876;
    // Silence before the link is dropped and the wait between attempts, seconds (tests shorten
    // them).
    double silenceLimit = 4.0;
    double retryDelay = 2.0;
};

struct FlyBoxLinkState {
    std::thread thread;
    std::mutex mutex;
    bool stop = false;
    std::unique_ptr<FlyBoxData> shared = createFlyBoxData();
    double seaLevelPressure = 1013.25;
    std::unique_ptr<std::array<std::string, ASensorWithAutopilot::SENTENCE_COUNT>> pending =
        std::make_unique<std::array<std::string, ASensorWithAutopilot::SENTENCE_COUNT>>();
    bool connected = false;
    FlyBoxEndpoint endpoint;
};

// The connection thread's body.
void FlyBoxConnectMain(void* linkState);

class FlyBoxSensor : public ASensorWithAutopilot {
public:
    FlyBoxSensor(Context* context, ISensorFactory* factory, const FlyBoxEndpoint& endpoint);
    ~FlyBoxSensor() override;

    std::string getName() override { return "Flybox Autopilot + Sensors"; }
    bool Update() override;
    bool lastTimeUpdated(ISensorData::Type type) override;
    ISensorData* getData(ISensorData::Type type) override;
    bool isDataTypeSupported(ISensorData::Type type) override;
    std::vector<ISensorData::Type> getSupportedDataTypes() override;
    // WRONG for a type without current data; otherwise GOOD while the current fix is good (its
    // position, altitude, speed and track current among it), MAYBE_WRONG while it is not.
    WarningLevel getWarning(ISensorData::Type type) override;
    // While connected, a type the box sent within the stated silence (its link has no time-out of
    // its own for the values; the extrapolated position between fixes does not count).
    bool hasCurrentData(ISensorData::Type type) override;
    bool OnCalibrate() override;
    std::string getSensorDetails() override { return connected ? "Connected" : "Disconnected"; }
    const wchar_t* getCalibLabelOverride() const override { return L"A/P"; }
    bool isUsableForAutomaticLogging() const override { return true; }
    void handleAutopilotPackages() override;
    void readAutopilotConfig() override;
    std::wstring getSettingsGUICode() override;

    bool isAutopilotEnabled() const { return autopilotEnabled; }
    bool isConnected() const { return connected; }
    FlyBoxLinkState& linkState() { return *link; }

    static const char* const kDisabledGPRMB;

private:
    std::unique_ptr<FlyBoxLinkState> link;
    std::unique_ptr<FlyBoxData> data;
    // As the link was at the last poll; down until it first came up, so that no disconnection
    // is reported before anything had connected.
    bool connected = false;
    bool autopilotEnabled = true;
    GPSExtrapolation extrapolation;
    DataReceipts receipts;
};

class FlyBoxSensorFactory : public NoSetupGUISensorFactory {
public:
    explicit FlyBoxSensorFactory(Context* context);
    // "flyboxAddress" and "flyboxPort" of the sensor's section.
    void loadSetupFromIni(IniFile* ini, std::string section) override;
    ISensor* Create() override;
    const FlyBoxEndpoint& getEndpoint() const { return endpoint; }

private:
    Context* context;
    FlyBoxEndpoint endpoint;
};
