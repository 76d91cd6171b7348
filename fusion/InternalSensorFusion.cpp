#include "fusion/InternalSensorFusion.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

#include "common/IniFile.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/Logger.h"
#include "fusion/FusionThread.h"
#include "fusion/IConfigSaveCallback.h"
#include "gui/CMBox.h"
#include "fusion/estimators/IRotationEstimation.h"

namespace {

constexpr double kDegPerRad = 57.29577950560105;

Matrix3x3 installationMatrix(double pitchDeg, double yawDeg, double rollDeg) {
    return createYawMatrix(yawDeg / kDegPerRad) * createPitchMatrix(pitchDeg / kDegPerRad) *
           createRollMatrix(rollDeg / kDegPerRad);
}

// A key of the global section as a number; missing or not a number reads as 0.
double readNumber(const IniFile& file, const std::string& key) {
    const std::string& text = file.get("", key);
    if (text.empty()) return 0.0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() || !std::isfinite(value) ? 0.0 : value;
}

void writeNumber(IniFile& file, const std::string& key, double value) {
    file.set("", key, roundTripNumberText(value));
}

std::string magKey(std::size_t index, const char* axis) {
    return "mag[" + std::to_string(index) + "]." + axis;
}

}  // namespace

InternalSensorFusion::InternalSensorFusion(Context* context, ThreadInfo* threadInfo,
                                           IRotationEstimation* const* estimatorList,
                                           const std::string& calibrationFile, const FusionSettings& settings,
                                           bool chooseSourceOnStart, bool externalSourceEnabled,
                                           IConfigSaveCallback* configSaveCallback)
    : context(context),
      givenSource(nullptr),
      externalSourceEnabled(externalSourceEnabled),
      externalDeviceKnown(externalSourceEnabled),
      chooseSourceOnStart(chooseSourceOnStart),
      headingSamples(0.0, 0.0, nullptr,
                     new SampleList<double, double>(0.0, 0.0, nullptr, nullptr, 0.025, 1.0, true, 1.0), 0.025, 1.0,
                     true, 1.0) {
    if (externalSourceEnabled && context != nullptr) {
        IniFile external(context->getPath("data/extSensorConfig.ini"));
        externalDeviceName = external.get("", "btDevice");
        externalDeviceAddress = external.get("", "btAddress");
    }
    init(threadInfo, estimatorList, calibrationFile, settings, configSaveCallback);
}

InternalSensorFusion::InternalSensorFusion(Context* context, IRawSource* source, ThreadInfo* threadInfo,
                                           IRotationEstimation* const* estimatorList,
                                           const std::string& calibrationFile, const FusionSettings& settings,
                                           IConfigSaveCallback* configSaveCallback)
    : context(context),
      givenSource(source),
      externalSourceEnabled(false),
      externalDeviceKnown(false),
      chooseSourceOnStart(false),
      headingSamples(0.0, 0.0, nullptr,
                     new SampleList<double, double>(0.0, 0.0, nullptr, nullptr, 0.025, 1.0, true, 1.0), 0.025, 1.0,
                     true, 1.0) {
    init(threadInfo, estimatorList, calibrationFile, settings, configSaveCallback);
}

void InternalSensorFusion::init(ThreadInfo* info, IRotationEstimation* const* estimatorList,
                                const std::string& file, const FusionSettings& given,
                                IConfigSaveCallback* callback) {
    threadInfo = info;
    calibrationFile = file;
    settings = given;
    configSaveCallback = callback;
    for (int i = 0; i < kEstimatorCount; ++i) {
        estimators[static_cast<std::size_t>(i)] = estimatorList != nullptr ? estimatorList[i] : nullptr;
    }
    supportedTypes = {ISensorData::GPS,           ISensorData::ATTITUDE,          ISensorData::HEADING,
                      ISensorData::ACCELERATION,  ISensorData::POSITION,          ISensorData::ALTITUDE,
                      ISensorData::GROUND_SPEED,  ISensorData::VERTICAL_SPEED,    ISensorData::TURN_RATE,
                      ISensorData::RAW,           ISensorData::INSIDE_TEMPERATURE, ISensorData::INSIDE_PRESSURE,
                      ISensorData::OUTSIDE_PRESSURE, ISensorData::OUTSIDE_TEMPERATURE, ISensorData::AIR_SPEED};
    publishedWarnings.fill(ISensor::WRONG);
    workingWarnings.fill(ISensor::WRONG);
    const auto longAgo = static_cast<int64_t>(-settings.autoCalibRecoveryTime);
    manualCalibrationTime = longAgo;
    autoCalibrationTime = longAgo;
}

InternalSensorFusion::~InternalSensorFusion() {
    if (threadCreated) joinSensorThread();
    if (calibrationLoaded) saveCalibration();
    for (IRotationEstimation* estimator : estimators) delete estimator;
}

bool InternalSensorFusion::takeMessage(std::string& message, int& duration, bool& isWarning) {
    std::lock_guard<std::mutex> guard(statusMutex);
    if (!messagePending) return false;
    messagePending = false;
    duration = messageDuration;
    message = messageText;
    isWarning = messageIsWarning;
    return true;
}

void InternalSensorFusion::requestExit() {
    std::lock_guard<std::mutex> guard(controlMutex);
    mExit = true;
}

void InternalSensorFusion::setFallbackSpeed(double knots) {
    std::lock_guard<std::mutex> guard(fusionMutex);
    settings.fallbackSpeed = knots;
    fallbackSpeedChanged = true;
}

ISensorData* InternalSensorFusion::getData(ISensorData::Type type) {
    switch (type) {
        case ISensorData::GPS: return &published.gps;
        case ISensorData::ATTITUDE: return &published.attitude;
        case ISensorData::HEADING: return &published.heading;
        case ISensorData::ACCELERATION: return &published.acceleration;
        case ISensorData::POSITION: return &published.position;
        case ISensorData::ALTITUDE: return &published.altitude;
        case ISensorData::GROUND_SPEED: return &published.groundSpeed;
        case ISensorData::VERTICAL_SPEED: return &published.verticalSpeed;
        case ISensorData::TURN_RATE: return &published.turnRate;
        case ISensorData::RAW: return &published.raw;
        case ISensorData::AIR_SPEED: return published.airSpeed.airSpeed >= 0.0 ? &published.airSpeed : nullptr;
        case ISensorData::INSIDE_PRESSURE:
            return published.insidePressure.pressure >= 0.0 ? &published.insidePressure : nullptr;
        case ISensorData::OUTSIDE_PRESSURE:
            return published.outsidePressure.pressure >= 0.0 ? &published.outsidePressure : nullptr;
        case ISensorData::INSIDE_TEMPERATURE:
            return published.insideTemperature.temperature >= -273.15 ? &published.insideTemperature : nullptr;
        case ISensorData::OUTSIDE_TEMPERATURE:
            return published.outsideTemperature.temperature >= -273.15 ? &published.outsideTemperature : nullptr;
        default: return nullptr;
    }
}

bool InternalSensorFusion::isDataTypeSupported(ISensorData::Type type) {
    if ((type >= ISensorData::GPS && type <= ISensorData::TURN_RATE) || type == ISensorData::RAW) return true;
    if (type >= ISensorData::AIR_SPEED && type <= ISensorData::OUTSIDE_TEMPERATURE) return getData(type) != nullptr;
    return false;
}

ISensor::WarningLevel InternalSensorFusion::getWarning(ISensorData::Type type) {
    if (type < 0 || type >= ISensorData::TYPE_COUNT) return ISensor::WRONG;
    return publishedWarnings[static_cast<std::size_t>(type)];
}

std::string InternalSensorFusion::getSensorDetails() {
    std::lock_guard<std::mutex> guard(detailsMutex);
    return sensorDetails;
}

irr::core::vector3d<double> InternalSensorFusion::getInstallationCalibration() {
    return irr::core::vector3d<double>(installationPitch, installationYaw, installationRoll);
}

void InternalSensorFusion::setSensorDetails(bool fixTaken, bool gnssWarning, bool accAvailable, bool gyroAvailable,
                                            bool magAvailable, bool pressureAvailable, bool allConnected) {
    auto availability = [](bool available) { return available ? "available\n" : "not available\n"; };
    std::string text;
    if (externalSourceEnabled && externalDeviceKnown) text += "external Bluetooth Sensor: " + externalDeviceName + "\n";
    if (!allConnected) text += "CONNECTION FAILURE\n";
    text += std::string("Raw Accelerometer: ") + availability(accAvailable);
    text += std::string("Raw Gyroscope: ") + availability(gyroAvailable);
    text += std::string("Raw Magnetometer: ") + availability(magAvailable);
    text += std::string("Pressure Sensor: ") + availability(pressureAvailable);
    text += std::string("GPS: ") + (!fixTaken      ? "not available\n"
                                    : gnssWarning ? "available but not reliable\n"
                                                  : "available and reliable\n");
    std::lock_guard<std::mutex> guard(detailsMutex);
    sensorDetails = text;
}

void InternalSensorFusion::issueMsg(const std::string& text, bool isWarning, int durationMs) {
    std::lock_guard<std::mutex> guard(statusMutex);
    messageDuration = durationMs;
    messagePending = true;
    messageText = text;
    messageIsWarning = isWarning;
}

void InternalSensorFusion::setCalibration(const Matrix3x3& installation) {
    std::lock_guard<std::mutex> guard(calibrationMutex);
    calibrationMatrix = installation;
    calibrationMatrixChanged = true;
}

void InternalSensorFusion::setCalibrationBias(double x, double y, double z, double lengthBias, int64_t manualTime,
                                              int64_t autoTime) {
    std::lock_guard<std::mutex> guard(calibrationMutex);
    gyroBias = irr::core::vector3d<double>(x, y, z);
    accLenBias = lengthBias;
    manualCalibrationTime = manualTime;
    autoCalibrationTime = autoTime;
    calibrationBiasChanged = true;
}

void InternalSensorFusion::OnCalibrationEvent(CALIBRATION_EVENT event, double* values, unsigned count) {
    switch (event) {
        case SET_INSTALLATION:
            // Fewer than three values would be read past the caller's array.
            if (values == nullptr || count < 3) return;
            installationPitch = values[0];
            installationYaw = values[1];
            installationRoll = values[2];
            setCalibration(installationMatrix(installationPitch, installationYaw, installationRoll));
            break;
        case REVERT_INSTALLATION:
            installationPitch = savedInstallationAngles.X;
            installationYaw = savedInstallationAngles.Y;
            installationRoll = savedInstallationAngles.Z;
            setCalibration(installationMatrix(installationPitch, installationYaw, installationRoll));
            break;
        case SAVE_INSTALLATION: {
            savedInstallationAngles = irr::core::vector3d<double>(installationPitch, installationYaw, installationRoll);
            IniFile file(calibrationFile);
            writeNumber(file, "Pitch", installationPitch);
            writeNumber(file, "Yaw", installationYaw);
            writeNumber(file, "Roll", installationRoll);
            if (!file.save(calibrationFile)) {
                Logger::logStringConsole("The calibration file " + calibrationFile + " could not be written.");
                issueMsg("Error: The calibration could not be saved.", true, 5000);
                return;
            }
            if (configSaveCallback != nullptr) configSaveCallback->OnConfigSaved();
            break;
        }
        default:
            // The gyro calibration needs the running fusion thread and its source.
            break;
    }
}

void InternalSensorFusion::loadCalibration() {
    const IniFile file(calibrationFile);
    gyroBias = irr::core::vector3d<double>(readNumber(file, "GyroBias.X"), readNumber(file, "GyroBias.Y"),
                                           readNumber(file, "GyroBias.Z"));
    accLenBias = readNumber(file, "AccLenBias");
    installationPitch = readNumber(file, "Pitch");
    installationYaw = readNumber(file, "Yaw");
    installationRoll = readNumber(file, "Roll");
    savedInstallationAngles = irr::core::vector3d<double>(installationPitch, installationYaw, installationRoll);
    const double count = readNumber(file, "magCount");
    // A count beyond any fit's needs is no count this engine wrote.
    const std::size_t samples = count >= 1.0 && count <= 100000.0 ? static_cast<std::size_t>(count) : 0;
    magSamples.assign(samples, irr::core::vector3d<double>(0.0, 0.0, 0.0));
    for (std::size_t i = 0; i < samples; ++i) {
        magSamples[i] = irr::core::vector3d<double>(readNumber(file, magKey(i, "X")), readNumber(file, magKey(i, "Y")),
                                                    readNumber(file, magKey(i, "Z")));
    }
    if (givenSource == nullptr && context != nullptr) {
        screenOrientation = createRollMatrix(context->getScreenOrientationRoll(threadInfo));
    }
    gyroBias = screenOrientation * gyroBias;
    for (auto& sample : magSamples) sample = screenOrientation * sample;
    calibrationLoaded = true;
}

bool InternalSensorFusion::saveCalibration() {
    IniFile file(calibrationFile);
    const Matrix3x3 neutral = screenOrientation.getTranspose();
    const irr::core::vector3d<double> bias = neutral * gyroBias;
    writeNumber(file, "GyroBias.X", bias.X);
    writeNumber(file, "GyroBias.Y", bias.Y);
    writeNumber(file, "GyroBias.Z", bias.Z);
    writeNumber(file, "AccLenBias", accLenBias);
    if (!magSamples.empty()) {
        file.set("", "magCount", std::to_string(magSamples.size()));
        for (std::size_t i = 0; i < magSamples.size(); ++i) {
            const irr::core::vector3d<double> sample = neutral * magSamples[i];
            writeNumber(file, magKey(i, "X"), sample.X);
            writeNumber(file, magKey(i, "Y"), sample.Y);
            writeNumber(file, magKey(i, "Z"), sample.Z);
        }
    }
    if (!file.save(calibrationFile)) {
        Logger::logStringConsole("The calibration file " + calibrationFile + " could not be written.");
        return false;
    }
    if (configSaveCallback != nullptr) configSaveCallback->OnConfigSaved();
    return true;
}

bool InternalSensorFusion::Update(std::string& message, int& duration, bool& isWarning) {
    if (threadRunning) {
        publish(message, duration, isWarning);
        return true;
    }
    if (getSecs() < nextStartAttempt) return false;
    loadCalibration();
    if (!startThread()) {
        nextStartAttempt = getSecs() + 10.0;
        irr::IrrlichtDevice* device = context != nullptr ? context->getIrrlichtDevice() : nullptr;
        if (device != nullptr) {
            new CMBox(device, L"Error: Sensor thread init failed.", 0.75f, 0.75f, L"OK", nullptr);
        } else {
            std::cout << "Error: Sensor thread init failed." << std::endl;
        }
        return false;
    }
    setCalibration(installationMatrix(installationPitch, installationYaw, installationRoll));
    {
        std::lock_guard<std::mutex> guard(calibrationMutex);
        const auto longAgo = static_cast<int64_t>(-settings.autoCalibRecoveryTime);
        manualCalibrationTime = longAgo;
        autoCalibrationTime = longAgo;
        calibrationBiasChanged = true;
    }
    return false;
}

namespace {

void* runFusionThread(void* engine) { return SocketMain(engine); }

}  // namespace

bool InternalSensorFusion::startThread() {
    {
        std::lock_guard<std::mutex> guard(controlMutex);
        mExit = false;
    }
    std::cout << "Creating Fusion Thread..." << std::endl;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_JOINABLE);
    pthread_attr_setstacksize(&attributes, 0x1000000);
    threadCreated = pthread_create(&fusionThread, &attributes, runFusionThread, this) == 0;
    pthread_attr_destroy(&attributes);
    // A thread that could not be made has nothing to wait for and nothing to join.
    if (!threadCreated) return false;
    const double start = getSecs();
    while (!threadRunning) {
        if (getSecs() - start > 10.0) {
            joinSensorThread();
            return false;
        }
        {
            std::lock_guard<std::mutex> guard(statusMutex);
            threadRunning = sourceReady;
        }
        if (!threadRunning) delay(10);
    }
    return true;
}

void InternalSensorFusion::joinSensorThread() {
    std::cout << "joinSensorThread called" << std::endl;
    requestExit();
    if (threadCreated) {
        pthread_join(fusionThread, nullptr);
        threadCreated = false;
    }
}

void InternalSensorFusion::publish(std::string& message, int& duration, bool& isWarning) {
    takeMessage(message, duration, isWarning);
    std::lock_guard<std::mutex> guard(fusionMutex);
    publishedWarnings = workingWarnings;
    published = working;
    dataCopied = true;
}
