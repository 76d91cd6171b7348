#pragma once
// The built-in attitude and heading reference: turns the samples of one raw source into the
// records the rest of the program reads. Its fusion thread writes the working record set; once
// per frame, on the GUI thread, Update copies it into the published set, and getData hands out
// pointers into that (a double buffer: consumers take no lock and see one fusion step whole).
//
// The calibration file holds the gyro bias, the accelerometer's length bias, the installation
// angles and the magnetometer samples of the fit, in the screen-neutral frame; its values are
// saved with round-trip precision and the file is replaced whole, never half written. An engine
// that never loaded the file saves nothing, so its zero start values cannot overwrite a stored
// calibration.
//
// The five locks are made with the engine; no operation holds two of them at once.
#include <vector3d.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <vector>

#include "common/Matrix3x3.h"
#include "fusion/Freshness.h"
#include "fusion/FusionData.h"
#include "fusion/ISensorFusion.h"
#include "fusion/SampleList.h"
#include "fusion/estimators/IRotationEstimationFactory.h"

namespace irr {
class IrrlichtDevice;
}
class Context;
class FusionThread;
class IConfigSaveCallback;
class IRawSource;
class IRotationEstimation;
class ThreadInfo;

// The settings every engine is built with, in the order the engine takes them.
struct FusionSettings {
    int timeout = 2000;  // milliseconds
    int externalBufferSize = 512;
    double slerpPerSecond = 0.7;
    double rollContribution = 0.25;
    double fallbackSpeed = 61.73333328;  // knots
    double accSigma = 0.33;
    double magSigma = 0.33;
    double angularSigma = 1.5;
    bool useGPSFilter = true;
    double maxAcc = 1.0;
    double gpsK = 1.0;
    int estimatorMode = 0;
    IRotationEstimationFactory::Type estimatorType = static_cast<IRotationEstimationFactory::Type>(11);
    double autoCalibFactor = 0.4;
    double restAccThreshhold = 1.0;
    double restGyrThreshhold = 2.5;
    double autoCalibRecoveryTime = 36000.0;  // seconds
    bool attitudeEnabled = true;
    bool forceGroundtrack = false;
    // Diagnostics: the thread and the estimators write a debug text every cycle (otherwise the
    // estimators get no stream and nothing is formatted).
    bool debugText = false;
};

class InternalSensorFusion : public ISensorFusion {
public:
    static constexpr int kEstimatorCount = 12;

    // The device's own sensors (or an external Bluetooth device besides them). The engine takes
    // over the twelve estimators (null entries allowed).
    InternalSensorFusion(Context* context, ThreadInfo* threadInfo, IRotationEstimation* const* estimators,
                         const std::string& calibrationFile, const FusionSettings& settings, bool chooseSourceOnStart,
                         bool externalSourceEnabled, IConfigSaveCallback* configSaveCallback);
    // A given raw source, not owned.
    InternalSensorFusion(Context* context, IRawSource* source, ThreadInfo* threadInfo,
                         IRotationEstimation* const* estimators, const std::string& calibrationFile,
                         const FusionSettings& settings, IConfigSaveCallback* configSaveCallback);
    ~InternalSensorFusion() override;
    InternalSensorFusion(const InternalSensorFusion&) = delete;
    InternalSensorFusion& operator=(const InternalSensorFusion&) = delete;

    void setFallbackSpeed(double knots) override;
    ISensorData* getData(ISensorData::Type type) override;
    bool isDataTypeSupported(ISensorData::Type type) override;
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return supportedTypes; }
    ISensor::WarningLevel getWarning(ISensorData::Type type) override;
    // Attitude, heading and turn rate while the gyros deliver (the fix's track, when the engine
    // makes no attitude), acceleration while the accelerometer does, position, altitude and
    // ground speed while new fixes bring them, the air data while their sensors deliver: within
    // the time-out of the settings, a fix's types within at least the stated position silence.
    bool hasCurrentData(ISensorData::Type type) override;
    std::string getSensorDetails() override;
    int getCalibrationVersion() override { return 0; }
    irr::core::vector3d<double> getInstallationCalibration() override;
    void OnCalibrationEvent(CALIBRATION_EVENT event, double* values, unsigned count) override;
    bool Update(std::string& message, int& messageDuration, bool& messageIsWarning) override;
    bool manualGyroCalibrationDone() override { return manualGyroCalibrated; }

    // ---- For the fusion thread ----
    // Replaces the details text: fix taken (and whether it was rated bad), which sensors deliver
    // and whether every source is connected.
    void setSensorDetails(bool fixTaken, bool gnssWarning, bool accAvailable, bool gyroAvailable, bool magAvailable,
                          bool pressureAvailable, bool allConnected);
    // A message for the owner; a newer one replaces one not yet handed out.
    void issueMsg(const std::string& text, bool isWarning, int durationMs);
    void setCalibration(const Matrix3x3& installation);
    void setCalibrationBias(double x, double y, double z, double accLenBias, int64_t manualTime, int64_t autoTime);

    // ---- Calibration procedures (GUI thread; they block it and draw their own frames) ----
    // The ten-second gyro rate calibration at rest; the installation angles in degrees.
    void gyroCalibration(double yaw, double pitch, double roll);
    // The mean raw gyro reading (rad/s, sensor frame) over the span, taken with the source's
    // calibration switched off.
    irr::core::vector3d<double> getUnCalibratedAverageGyro(double seconds);
    // The eight-hour gyro quality measurement (no screen starts it).
    void measureGyroQuality();
    // The report of the quality measurement over the 20-second averages (rad/s).
    static std::wstring gyroQualityText(const std::vector<irr::core::vector3d<double>>& averages);
    // Which sensors the current source delivers, once the thread has its source (at most 10 s;
    // after that, or without a source, everything reads as unavailable).
    void checkAvailable(bool& gyro, bool& acc, bool& mag, bool& gps);
    irr::core::vector3d<double> getGyroBias();
    double getAccLenBias();

    // Reads the calibration file into the engine (missing keys read as 0) and turns bias and
    // samples into the sensor frame.
    void loadCalibration();
    const std::vector<irr::core::vector3d<double>>& getMagSamples() const { return magSamples; }

    // The connection state of each source of the fusion thread.
    enum ConnectionState { CONNECTED = 0, CONNECTING = 1, LOST = 2 };

    // Asks the fusion thread to end after its current cycle.
    void requestExit();
    // Stops the fusion thread and waits for its end.
    void joinSensorThread();
    // Hands out the pending message once: false, the arguments untouched, when there is none.
    bool takeMessage(std::string& message, int& messageDuration, bool& messageIsWarning);
    // Copies the working records and warning levels into the published ones (what every Update
    // after the start does besides the message).
    void publishWorking();

private:
    friend class FusionThread;

    void init(ThreadInfo* threadInfo, IRotationEstimation* const* estimators, const std::string& calibrationFile,
              const FusionSettings& settings, IConfigSaveCallback* configSaveCallback);
    // Writes bias and samples back; false (logged) when the file could not be written.
    bool saveCalibration();

    Context* context;
    ThreadInfo* threadInfo = nullptr;
    IRawSource* givenSource;
    IRawSource* currentSource = nullptr;
    bool externalSourceEnabled;
    bool externalDeviceKnown;
    std::string externalDeviceName;
    std::string externalDeviceAddress;
    bool chooseSourceOnStart;
    std::array<IRotationEstimation*, kEstimatorCount> estimators{};

    FusionSettings settings;
    std::string calibrationFile;
    IConfigSaveCallback* configSaveCallback = nullptr;

    FusionData published;
    FusionData working;
    std::vector<ISensorData::Type> supportedTypes;
    std::array<ISensor::WarningLevel, ISensorData::TYPE_COUNT> publishedWarnings{};
    std::array<ISensor::WarningLevel, ISensorData::TYPE_COUNT> workingWarnings{};
    // When the inputs of each output type last came (the thread marks the working set each cycle).
    DataReceipts publishedReceipts;
    DataReceipts workingReceipts;
    // Without an attitude of its own, the tracks the turn rate comes from; made from the first
    // track received, as a turn needs two of them and a start value would be one.
    std::unique_ptr<SampleList<double, double>> headingSamples;

    bool fallbackSpeedChanged = true;
    bool dataCopied = false;
    bool mExit = false;
    bool sourceReady = false;
    bool messagePending = false;
    std::string messageText;
    bool messageIsWarning = false;
    int messageDuration = 0;
    std::string sensorDetails = "-";
    Matrix3x3 calibrationMatrix;
    bool calibrationMatrixChanged = false;
    irr::core::vector3d<double> gyroBias{0.0, 0.0, 0.0};
    double accLenBias = 0.0;
    int64_t manualCalibrationTime = 0;
    int64_t autoCalibrationTime = 0;
    bool calibrationBiasChanged = false;
    bool gyroCalibrationRunning = false;

    double installationPitch = 0.0;
    double installationYaw = 0.0;
    double installationRoll = 0.0;
    irr::core::vector3d<double> savedInstallationAngles{0.0, 0.0, 0.0};
    bool manualGyroCalibrated = false;
    bool calibrationLoaded = false;
    std::vector<irr::core::vector3d<double>> magSamples;
    Matrix3x3 screenOrientation;

    // Starts the fusion thread and waits at most 10 s for its source; false (the failure said)
    // when it does not come.
    bool startThread();

    bool threadRunning = false;
    bool threadCreated = false;
    pthread_t fusionThread{};
    // A failed start is tried again no sooner than this (getSecs()).
    double nextStartAttempt = -1e300;
    // The message box of the last failed start: a later failure puts up none while it is still
    // among the GUI root's children (only compared, never dereferenced).
    const void* failureBox = nullptr;
    std::mutex fusionMutex;
    std::mutex controlMutex;
    std::mutex statusMutex;
    std::mutex detailsMutex;
    std::mutex calibrationMutex;
};

// One frame with the text centred, white on black, after one run of the device; without a device
// the text goes to standard output.
void printMessage(const std::wstring& text, irr::IrrlichtDevice* device);
// The countdown before a calibration: text + " starting in " n " seconds..." for n = seconds .. 1,
// about a second each.
void waitSeconds(const std::wstring& text, unsigned seconds, irr::IrrlichtDevice* device);
