/*
 * Runs the owner's side of a fusion engine: it starts and joins the fusion thread, keeps the
 * calibration in memory and on disk, and publishes the results. Update drives it. Until a thread
 * runs, it loads the calibration and tries to start one; afterwards it fetches a pending message
 * and copies the working records into the published ones that the getters read. Calibration values
 * are handed over under calibrationMutex together with a changed flag, records under fusionMutex,
 * and messages and the source-ready flag under statusMutex. The calibration procedures block their
 * caller and sample the current source directly.
 */
#include "fusion/InternalSensorFusion.h"

#include <IGUIEnvironment.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "common/IniFile.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/Logger.h"
#include "fusion/FusionThread.h"
#include "fusion/GPS_Data.h"
#include "fusion/IConfigSaveCallback.h"
#include "fusion/IRawSource.h"
#include "fusion/SourceChoiceScreen.h"
#include "gui/CMBox.h"
#include "gui/GUIUtils.h"
#include "fusion/estimators/IRotationEstimation.h"

namespace {


// Used as matrix times vector, the product applies roll first, then pitch, then yaw; another order
// gives a different mounting. The arguments are pitch, yaw, roll in degrees, while gyroCalibration
// takes yaw first.
Matrix3x3 installationMatrix(double pitchDeg, double yawDeg, double rollDeg) {
    return createYawMatrix(yawDeg / kDegreesPerRadian) * createPitchMatrix(pitchDeg / kDegreesPerRadian) *
           createRollMatrix(rollDeg / kDegreesPerRadian);
}

// A key of the global section as a number; missing or not a number reads as 0.
double readNumber(const IniFile& file, const std::string& key) {
    const std::string& text = file.get("", key);
    if (text.empty()) return 0.0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod leaves end at the start of the text when it finds no number, and it also accepts
    // "inf" and "nan"; all of these become 0. Text after a number is ignored, so "1.5x" reads as
    // 1.5.
    return end == text.c_str() || !std::isfinite(value) ? 0.0 : value;
}

// Written as text that reads back to the same double, so repeated loads and saves do not wear the
// values down.
void writeNumber(IniFile& file, const std::string& key, double value) {
    file.set("", key, roundTripNumberText(value));
}

// Index 3 and axis "X" give "mag[3].X". Loading and saving both build their keys here, which keeps
// them alike.
std::string magKey(std::size_t index, const char* axis) {
    return "mag[" + std::to_string(index) + "]." + axis;
}

}  // namespace

// The external device counts as known from the start exactly when the external source is enabled;
// a completed source choice in Update replaces both flags, the name and the address.
InternalSensorFusion::InternalSensorFusion(Context* context, ThreadInfo* threadInfo,
                                           IRotationEstimation* const* estimatorList,
                                           const std::string& calibrationFile, const FusionSettings& settings,
                                           bool chooseSourceOnStart, bool externalSourceEnabled,
                                           IConfigSaveCallback* configSaveCallback)
    : context(context),
      givenSource(nullptr),
      externalSourceEnabled(externalSourceEnabled),
      externalDeviceKnown(externalSourceEnabled),
      chooseSourceOnStart(chooseSourceOnStart) {
    if (externalSourceEnabled && context != nullptr) {
        IniFile external(context->getPath("data/extSensorConfig.ini"));
        externalDeviceName = external.get("", "btDevice");
        externalDeviceAddress = external.get("", "btAddress");
    }
    init(threadInfo, estimatorList, calibrationFile, settings, configSaveCallback);
}

// With a given source there is no source choice and no external device, and loadCalibration does
// not ask the context for a screen orientation.
InternalSensorFusion::InternalSensorFusion(Context* context, IRawSource* source, ThreadInfo* threadInfo,
                                           IRotationEstimation* const* estimatorList,
                                           const std::string& calibrationFile, const FusionSettings& settings,
                                           IConfigSaveCallback* configSaveCallback)
    : context(context),
      givenSource(source),
      externalSourceEnabled(false),
      externalDeviceKnown(false),
      chooseSourceOnStart(false) {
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
        // The list must hold kEstimatorCount entries. The engine owns the estimators from here on,
        // since the destructor deletes them; a null list leaves null entries, which delete
        // accepts.
        estimators[static_cast<std::size_t>(i)] = estimatorList != nullptr ? estimatorList[i] : nullptr;
    }
    supportedTypes = {ISensorData::GPS,           ISensorData::ATTITUDE,          ISensorData::HEADING,
                      ISensorData::ACCELERATION,  ISensorData::POSITION,          ISensorData::ALTITUDE,
                      ISensorData::GROUND_SPEED,  ISensorData::VERTICAL_SPEED,    ISensorData::TURN_RATE,
                      ISensorData::RAW,           ISensorData::INSIDE_TEMPERATURE, ISensorData::INSIDE_PRESSURE,
                      ISensorData::OUTSIDE_PRESSURE, ISensorData::OUTSIDE_TEMPERATURE, ISensorData::AIR_SPEED};
    // Nothing has been measured yet, so every type starts at the worst level until the first
    // publishing.
    publishedWarnings.fill(ISensor::WRONG);
    workingWarnings.fill(ISensor::WRONG);
    // Puts both calibration times one recovery time before zero of the getSecs() clock, so neither
    // counts as recent. A recovery time of 600 gives -600, which is already 600 seconds back when
    // the clock reads 0.
    const auto longAgo = static_cast<int64_t>(-settings.autoCalibRecoveryTime);
    manualCalibrationTime = longAgo;
    autoCalibrationTime = longAgo;
}

InternalSensorFusion::~InternalSensorFusion() {
    // The thread works on this object, so it has to end before the calibration is saved and the
    // estimators are deleted.
    if (threadCreated) joinSensorThread();
    // Before the first load the members do not hold the file's values, and saving them would
    // replace the stored calibration.
    if (calibrationLoaded) saveCalibration();
    for (IRotationEstimation* estimator : estimators) delete estimator;
}

// Hands out each message once. With none pending, the arguments keep what the caller put there.
bool InternalSensorFusion::takeMessage(std::string& message, int& duration, bool& isWarning) {
    std::lock_guard<std::mutex> guard(statusMutex);
    if (!messagePending) return false;
    messagePending = false;
    duration = messageDuration;
    message = messageText;
    isWarning = messageIsWarning;
    return true;
}

// Only raises the flag; joinSensorThread is what waits for the thread to end.
void InternalSensorFusion::requestExit() {
    std::lock_guard<std::mutex> guard(controlMutex);
    mExit = true;
}

void InternalSensorFusion::setFallbackSpeed(double knots) {
    std::lock_guard<std::mutex> guard(fusionMutex);
    settings.fallbackSpeed = knots;
    fallbackSpeedChanged = true;
}

// The pointers lead into the published set, whose records publishWorking overwrites in place, so a
// caller that needs a value to last must copy it.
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
        // From here on a record is offered only when its value is plausible: a negative speed or
        // pressure, or a temperature below -273.15, gives null. NaN fails the comparison too and
        // also gives null.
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
    // Relies on the enum's order: GPS to TURN_RATE are 0 to 8. These types and RAW are supported
    // even before any data exist.
    if ((type >= ISensorData::GPS && type <= ISensorData::TURN_RATE) || type == ISensorData::RAW) return true;
    // Types 9 to 13 count as supported only while getData has a plausible record, so the answer
    // can change during a run, whereas supportedTypes lists them from the start.
    if (type >= ISensorData::AIR_SPEED && type <= ISensorData::OUTSIDE_TEMPERATURE) return getData(type) != nullptr;
    return false;
}

ISensor::WarningLevel InternalSensorFusion::getWarning(ISensorData::Type type) {
    // The type is used as an array index, and the enum can carry any integer: -1 or 23 would fall
    // outside the table and answers WRONG instead.
    if (type < 0 || type >= ISensorData::TYPE_COUNT) return ISensor::WRONG;
    return publishedWarnings[static_cast<std::size_t>(type)];
}

bool InternalSensorFusion::hasCurrentData(ISensorData::Type type) {
    if (!isDataTypeSupported(type) || getData(type) == nullptr) return false;
    // A negative time-out counts as 0.
    const double timeout = std::max(0, settings.timeout);
    const bool attitudeType =
        type == ISensorData::ATTITUDE || type == ISensorData::HEADING || type == ISensorData::TURN_RATE;
    // With the attitude estimation switched off, attitude, heading and turn rate are judged by the
    // same rule as the types that depend on a position fix.
    const bool fromFix = isFixType(type) || (attitudeType && !settings.attitudeEnabled);
    // Fix-based types get the longer of the two limits, so a short time-out does not declare them
    // silent sooner than kPositionSilenceMs.
    const double silence = fromFix ? std::max(timeout, kPositionSilenceMs) : timeout;
    // The receipts are copied together with the records, so the verdict belongs to the record that
    // getData returns and not to newer working data.
    return publishedReceipts.isCurrent(type, Freshness(silence, Freshness::Boundary::FreshBelowLimit));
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
    // The text is put together in a local string first, so detailsMutex is held only for the final
    // assignment and readers never get a half-built text.
    std::string text;
    if (externalSourceEnabled && externalDeviceKnown) text += "external Bluetooth Sensor: " + externalDeviceName + "\n";
    if (!allConnected) text += "CONNECTION FAILURE\n";
    text += std::string("Raw Accelerometer: ") + availability(accAvailable);
    text += std::string("Raw Gyroscope: ") + availability(gyroAvailable);
    text += std::string("Raw Magnetometer: ") + availability(magAvailable);
    text += std::string("Pressure Sensor: ") + availability(pressureAvailable);
    // Without a fix the warning flag has no effect; it only separates a reliable fix from an
    // unreliable one.
    text += std::string("GPS: ") + (!fixTaken      ? "not available\n"
                                    : gnssWarning ? "available but not reliable\n"
                                                  : "available and reliable\n");
    std::lock_guard<std::mutex> guard(detailsMutex);
    sensorDetails = text;
}

// There is one message slot: a new message replaces one that Update has not fetched yet.
void InternalSensorFusion::issueMsg(const std::string& text, bool isWarning, int durationMs) {
    std::lock_guard<std::mutex> guard(statusMutex);
    messageDuration = durationMs;
    messagePending = true;
    messageText = text;
    messageIsWarning = isWarning;
}

// The matrix and its flag change under one lock, so whoever reads them under that lock never finds
// the flag set with the old matrix.
void InternalSensorFusion::setCalibration(const Matrix3x3& installation) {
    std::lock_guard<std::mutex> guard(calibrationMutex);
    calibrationMatrix = installation;
    calibrationMatrixChanged = true;
}

// The bias comes with the times of the last manual and automatic calibration, all stored in one
// step so that a reader cannot pair a new bias with old times.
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
        // Goes back to the angles of the last load or SAVE_INSTALLATION. The members are set along
        // with the matrix, so getInstallationCalibration reports what the fusion is given.
        case REVERT_INSTALLATION:
            installationPitch = savedInstallationAngles.X;
            installationYaw = savedInstallationAngles.Y;
            installationRoll = savedInstallationAngles.Z;
            setCalibration(installationMatrix(installationPitch, installationYaw, installationRoll));
            break;
        case SAVE_INSTALLATION: {
            savedInstallationAngles = irr::core::vector3d<double>(installationPitch, installationYaw, installationRoll);
            // Starting from the file's present content keeps the bias and magnetometer entries
            // while only the three angles change.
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
        // The argument order changes here: yaw, pitch, roll.
        case CALIBRATE_GYRO: gyroCalibration(installationYaw, installationPitch, installationRoll); break;
        default: break;
    }
}

// Takes no lock, so it must run while no fusion thread exists; Update calls it right before
// startThread.
void InternalSensorFusion::loadCalibration() {
    const IniFile file(calibrationFile);
    gyroBias = irr::core::vector3d<double>(readNumber(file, "GyroBias.X"), readNumber(file, "GyroBias.Y"),
                                           readNumber(file, "GyroBias.Z"));
    accLenBias = readNumber(file, "AccLenBias");
    installationPitch = readNumber(file, "Pitch");
    installationYaw = readNumber(file, "Yaw");
    installationRoll = readNumber(file, "Roll");
    // Remembered as the state that REVERT_INSTALLATION restores.
    savedInstallationAngles = irr::core::vector3d<double>(installationPitch, installationYaw, installationRoll);
    const double count = readNumber(file, "magCount");
    // A count beyond any fit's needs is no count this engine wrote.
    const std::size_t samples = count >= 1.0 && count <= 100000.0 ? static_cast<std::size_t>(count) : 0;
    // Sized by the stored count, with a fraction cut off: 2.7 gives 2 samples. A missing count
    // reads as 0 and leaves the list empty, and a missing coordinate reads as 0.
    magSamples.assign(samples, irr::core::vector3d<double>(0.0, 0.0, 0.0));
    for (std::size_t i = 0; i < samples; ++i) {
        magSamples[i] = irr::core::vector3d<double>(readNumber(file, magKey(i, "X")), readNumber(file, magKey(i, "Y")),
                                                    readNumber(file, magKey(i, "Z")));
    }
    // Only an engine that picks its own source follows the screen orientation; with a given source
    // the matrix stays as it was.
    if (givenSource == nullptr && context != nullptr) {
        screenOrientation = createRollMatrix(context->getScreenOrientationRoll(threadInfo));
    }
    // The file holds these vectors independent of the screen's rotation, and they are turned into
    // the current orientation here. saveCalibration applies the inverse; without one of the two
    // steps, every load and save would turn them further.
    gyroBias = screenOrientation * gyroBias;
    for (auto& sample : magSamples) sample = screenOrientation * sample;
    // Permits the destructor to write the calibration back.
    calibrationLoaded = true;
}

// Writes the bias values and magnetometer samples only. Installation angles that were made current
// but not stored stay out of the file, as SAVE_INSTALLATION alone writes those.
bool InternalSensorFusion::saveCalibration() {
    IniFile file(calibrationFile);
    // The transpose of a rotation is its inverse, so this undoes the turn made while loading.
    const Matrix3x3 neutral = screenOrientation.getTranspose();
    const irr::core::vector3d<double> bias = neutral * gyroBias;
    writeNumber(file, "GyroBias.X", bias.X);
    writeNumber(file, "GyroBias.Y", bias.Y);
    writeNumber(file, "GyroBias.Z", bias.Z);
    writeNumber(file, "AccLenBias", accLenBias);
    // With no samples in memory, the entries already in the file are kept. After a shorter set,
    // higher-numbered keys may remain, but loading stops at magCount.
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
    // Once the thread runs, each call only fetches a message and publishes. The call that starts
    // the thread still returns false, so data are first reported by the following one.
    if (threadRunning) {
        takeMessage(message, duration, isWarning);
        publishWorking();
        return true;
    }
    // Holds back new attempts after a failed start, because each one can block the caller for 10
    // seconds or more.
    if (getSecs() < nextStartAttempt) return false;
    // The choice stays due until a start succeeds, so an abandoned screen comes back next time.
    if (chooseSourceOnStart && context != nullptr && context->getIrrlichtDevice() != nullptr) {
        SourceChoice choice;
        choice.externalEnabled = externalSourceEnabled;
        choice.deviceKnown = externalDeviceKnown;
        choice.deviceName = externalDeviceName;
        choice.deviceAddress = externalDeviceAddress;
        if (!runSourceChoiceScreen(context, configSaveCallback, choice)) return false;
        externalSourceEnabled = choice.externalEnabled;
        externalDeviceKnown = choice.deviceKnown;
        externalDeviceName = choice.deviceName;
        externalDeviceAddress = choice.deviceAddress;
    }
    loadCalibration();
    if (!startThread()) {
        // A start that fails at 100 seconds is tried again from 110 on.
        nextStartAttempt = getSecs() + 10.0;
        irr::IrrlichtDevice* device = context != nullptr ? context->getIrrlichtDevice() : nullptr;
        if (device != nullptr) {
            // Looks for the box among the root's children by address only. failureBox is not
            // dereferenced, so it may point to a box that has already been closed and deleted.
            bool boxUp = false;
            for (const irr::gui::IGUIElement* child : device->getGUIEnvironment()->getRootGUIElement()->getChildren()) {
                boxUp = boxUp || child == failureBox;
            }
            // One box at a time: a pilot who has not yet answered the last one gets no pile of them.
            if (!boxUp) failureBox = new CMBox(device, L"Error: Sensor thread init failed.", 0.75f, 0.75f, L"OK", nullptr);
        } else {
            std::cout << "Error: Sensor thread init failed." << std::endl;
        }
        return false;
    }
    // Sets the changed flag, so the mounting just loaded is passed on to the running thread.
    setCalibration(installationMatrix(installationPitch, installationYaw, installationRoll));
    {
        std::lock_guard<std::mutex> guard(calibrationMutex);
        // The file carries no calibration times, so the loaded bias counts as neither manually nor
        // automatically renewed. The flag is still needed to pass that bias on.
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

// Blocks until the thread reports its source, or gives up after about 10 seconds. On failure no
// thread is left behind, so the caller may simply try again later.
bool InternalSensorFusion::startThread() {
    {
        std::lock_guard<std::mutex> guard(controlMutex);
        // The join after a failed start leaves the exit flag set, and a new thread would take it
        // as its own order to stop.
        mExit = false;
    }
    {
        // A thread of a failed start may have reported its source after the wait had ended; that
        // flag is not this thread's.
        std::lock_guard<std::mutex> guard(statusMutex);
        sourceReady = false;
    }
    std::cout << "Creating Fusion Thread..." << std::endl;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_JOINABLE);
    // 0x1000000 bytes are 16 MiB of stack.
    pthread_attr_setstacksize(&attributes, 0x1000000);
    threadCreated = pthread_create(&fusionThread, &attributes, runFusionThread, this) == 0;
    // The attributes matter only while the thread is being created, so they can go whether or not
    // that worked.
    pthread_attr_destroy(&attributes);
    // A thread that could not be made has nothing to wait for and nothing to join.
    if (!threadCreated) return false;
    const double start = getSecs();
    while (!threadRunning) {
        if (getSecs() - start > 10.0) {
            // The late thread must end before another start, or two threads would work on the same
            // members. The join waits for it to notice the flag, so the call can last longer than
            // the 10 seconds.
            joinSensorThread();
            return false;
        }
        {
            std::lock_guard<std::mutex> guard(statusMutex);
            // sourceReady is set from the other thread and is read under its mutex; threadRunning
            // is the caller's own copy, which Update tests without locking.
            threadRunning = sourceReady;
        }
        if (!threadRunning) delay(10);
    }
    return true;
}

void InternalSensorFusion::joinSensorThread() {
    std::cout << "joinSensorThread called" << std::endl;
    // The flag must be raised first, since the join would otherwise wait for a thread that has no
    // reason to stop. A caller must not hold controlMutex, which requestExit takes.
    requestExit();
    if (threadCreated) {
        pthread_join(fusionThread, nullptr);
        // Keeps a second call from joining the same thread again.
        threadCreated = false;
    }
}

// Warnings, receipts and records are copied under one lock, so they all describe the same state of
// the fusion. The getters can then read the published set on the GUI thread without locking.
void InternalSensorFusion::publishWorking() {
    std::lock_guard<std::mutex> guard(fusionMutex);
    publishedWarnings = workingWarnings;
    publishedReceipts = workingReceipts;
    published = working;
    dataCopied = true;
}

// ---- Calibration procedures ----

void printMessage(const std::wstring& text, irr::IrrlichtDevice* device) {
    // Without a device the text goes to the console as UTF-8.
    if (device != nullptr) {
        showState(device, text.c_str());
    } else {
        std::cout << convertWStringToUtf8String(text) << std::endl;
    }
}

// Blocks for the given number of seconds; 0 returns at once.
void waitSeconds(const std::wstring& text, unsigned seconds, irr::IrrlichtDevice* device) {
    for (unsigned n = seconds; n >= 1; --n) {
        printMessage(text + L" starting in " + std::to_wstring(n) + L" seconds...", device);
        // 25 steps of 40 ms make one second per announced number, and running the device in each
        // step keeps the window responding.
        for (int i = 0; i < 25; ++i) {
            delay(40);
            if (device != nullptr) device->run();
        }
    }
}

namespace {

irr::core::vector3d<double> mean(const std::vector<irr::core::vector3d<double>>& samples) {
    irr::core::vector3d<double> sum(0.0, 0.0, 0.0);
    // An empty list gives the zero vector instead of a division by zero.
    if (samples.empty()) return sum;
    const double weight = 1.0 / static_cast<double>(samples.size());
    for (const auto& s : samples) sum += s * weight;
    return sum;
}

}  // namespace

// Returns a copy made under the lock, since a calibration can replace the bias at any time.
irr::core::vector3d<double> InternalSensorFusion::getGyroBias() {
    std::lock_guard<std::mutex> guard(calibrationMutex);
    return gyroBias;
}

double InternalSensorFusion::getAccLenBias() {
    std::lock_guard<std::mutex> guard(calibrationMutex);
    return accLenBias;
}

// Averages the resting sensor's rotation rate and acceleration length over 10 seconds, after a 5
// second countdown, and derives both biases from them. The caller is blocked throughout. New
// values replace the old ones only if at least one usable sample arrived.
void InternalSensorFusion::gyroCalibration(double yaw, double pitch, double roll) {
    irr::IrrlichtDevice* device = context != nullptr ? context->getIrrlichtDevice() : nullptr;
    manualGyroCalibrated = true;
    {
        std::lock_guard<std::mutex> guard(calibrationMutex);
        // Stays set during the countdown and the sampling. Each way out clears it, and a new early
        // return would have to do the same.
        gyroCalibrationRunning = true;
    }
    waitSeconds(L"The gyro rate calibration is", 5, device);
    const auto t0 = static_cast<uint32_t>(getMilliSecs());
    const Matrix3x3 installation = installationMatrix(pitch, yaw, roll);
    IRawSource* source = currentSource;
    if (source != nullptr) {
        // Takes the present mounting and bias out of the source. With the old bias still applied,
        // the averages would show only the remaining error, and storing that would lose the rest.
        source->setCalibrationMatrix(threadInfo, Matrix3x3());
        source->setCalibrationBias(threadInfo, 0.0, 0.0, 0.0, 0.0);
    }
    std::vector<irr::core::vector3d<double>> gyros;
    std::vector<double> lengths;
    // Only cycles in which the source delivered both count: a sample that was not delivered
    // (or not finite) would pull the means towards zero.
    std::size_t delivered = 0;
    while (currentSource != nullptr) {
        const uint32_t elapsed = TimeDiff(static_cast<uint32_t>(getMilliSecs()), t0);
        // Sampling covers about 10 seconds, from 0 to 9999 ms after the countdown.
        if (elapsed > 9999) break;
        // Leaves the source locked; nothing between here and unLock may return, and the lock is
        // released before the delay so that the source can take in new data.
        currentSource->receiveAndLockData(threadInfo, static_cast<unsigned>(getMilliSecs()));
        irr::core::vector3d<double> acc(0.0, 0.0, 0.0), gyro(0.0, 0.0, 0.0);
        const bool accRead = currentSource->getAcc(acc);
        const bool gyroRead = currentSource->getGyro(gyro);
        currentSource->unLock();
        if (accRead && gyroRead && std::isfinite(acc.X) && std::isfinite(acc.Y) && std::isfinite(acc.Z) &&
            std::isfinite(gyro.X) && std::isfinite(gyro.Y) && std::isfinite(gyro.Z)) {
            lengths.push_back(acc.getLength());
            gyros.push_back(gyro);
            ++delivered;
        }
        delay(2);
        // Rounded to whole seconds: after 2400 ms it shows 8, and after 9600 ms already 0.
        const long remaining = 10 - std::lround(elapsed / 1000.0);
        printMessage(L"Gyro rate calibration in progress...\nDo not touch, move or rotate the sensor.\n" +
                         std::to_wstring(remaining) + L" seconds remaining...",
                     device);
    }
    if (delivered == 0) {
        // Zeros here would overwrite the stored calibration with a zero bias and a length bias
        // of 9.81.
        {
            std::lock_guard<std::mutex> guard(calibrationMutex);
            calibrationMatrix = installation;
            calibrationMatrixChanged = true;
            calibrationBiasChanged = true;  // the stored bias goes back to the source
            gyroCalibrationRunning = false;
        }
        issueMsg("Error: No sensor data. The calibration was not stored.", true, 5000);
        return;
    }
    const irr::core::vector3d<double> m = mean(gyros);
    double a = 0.0;
    // Averages the lengths and not the vectors, so the result does not depend on how the sensor
    // lies. The list cannot be empty here, because the case without samples has returned.
    for (double l : lengths) a += l * (1.0 / static_cast<double>(lengths.size()));
    {
        std::lock_guard<std::mutex> guard(calibrationMutex);
        // At rest the true rate is zero, so the mean is the error and its negative is the
        // correction: a mean of 0.01 rad/s is stored as -0.01. Likewise a mean length of 9.79
        // gives a length bias of 0.02.
        gyroBias = -m;
        accLenBias = 9.81 - a;
        // The manual calibration is dated now and the automatic one far back, so the manual one is
        // the more recent of the two.
        manualCalibrationTime = static_cast<int64_t>(getSecs());
        autoCalibrationTime = static_cast<int64_t>(-settings.autoCalibRecoveryTime);
        calibrationBiasChanged = true;
    }
    {
        std::lock_guard<std::mutex> guard(calibrationMutex);
        calibrationMatrix = installation;
        calibrationMatrixChanged = true;
    }
    // The new values are in use already, whether or not the file can be written. Loading the file
    // first keeps its angles and magnetometer samples.
    IniFile file(calibrationFile);
    // Turned back to the orientation-free form that loadCalibration expects, and negated like the
    // bias in memory.
    const irr::core::vector3d<double> neutral = -(screenOrientation.getTranspose() * m);
    writeNumber(file, "GyroBias.X", neutral.X);
    writeNumber(file, "GyroBias.Y", neutral.Y);
    writeNumber(file, "GyroBias.Z", neutral.Z);
    writeNumber(file, "AccLenBias", 9.81 - a);
    if (file.save(calibrationFile)) {
        if (configSaveCallback != nullptr) configSaveCallback->OnConfigSaved();
    } else {
        Logger::logStringConsole("The calibration file " + calibrationFile + " could not be written.");
        issueMsg("Error: The calibration could not be saved.", true, 5000);
    }
    std::lock_guard<std::mutex> guard(calibrationMutex);
    gyroCalibrationRunning = false;
}

// Blocks for the given time and returns the mean raw rate in rad/s, or the zero vector when the
// source delivered nothing. The stored bias is not changed, only taken out of the source during
// the measurement.
irr::core::vector3d<double> InternalSensorFusion::getUnCalibratedAverageGyro(double seconds) {
    irr::IrrlichtDevice* device = context != nullptr ? context->getIrrlichtDevice() : nullptr;
    {
        std::lock_guard<std::mutex> guard(calibrationMutex);
        gyroCalibrationRunning = true;
    }
    const double t0 = getSecs();
    const Matrix3x3 installation = installationMatrix(installationPitch, installationYaw, installationRoll);
    if (currentSource != nullptr) {
        // As in gyroCalibration, the source must deliver uncorrected rates while sampling.
        currentSource->setCalibrationMatrix(threadInfo, Matrix3x3());
        currentSource->setCalibrationBias(threadInfo, 0.0, 0.0, 0.0, 0.0);
    }
    std::vector<irr::core::vector3d<double>> samples;
    double now = t0;
    while (currentSource != nullptr && now - t0 <= seconds) {
        currentSource->receiveAndLockData(threadInfo, static_cast<unsigned>(getMilliSecs()));
        irr::core::vector3d<double> gyro(0.0, 0.0, 0.0);
        const bool read = currentSource->getGyro(gyro);
        currentSource->unLock();
        // Undelivered or non-finite readings are left out; one NaN would spoil the whole mean, and
        // added zeros would pull it down.
        if (read && std::isfinite(gyro.X) && std::isfinite(gyro.Y) && std::isfinite(gyro.Z)) samples.push_back(gyro);
        delay(2);
        now = getSecs();
        if (device != nullptr) device->run();
    }
    const irr::core::vector3d<double> result = mean(samples);
    {
        std::lock_guard<std::mutex> guard(calibrationMutex);
        // Asks for the mounting to be applied again; the bias flag below does the same for the
        // stored bias, whose value was never touched.
        calibrationMatrix = installation;
        calibrationMatrixChanged = true;
    }
    std::lock_guard<std::mutex> guard(calibrationMutex);
    calibrationBiasChanged = true;
    gyroCalibrationRunning = false;
    return result;
}

// Judges a series of averages in rad/s, axis by axis, and words the result in degrees per second.
std::wstring InternalSensorFusion::gyroQualityText(const std::vector<irr::core::vector3d<double>>& averages) {
    // An empty series divides by 1, which leaves the means at zero.
    const double n = averages.empty() ? 1.0 : static_cast<double>(averages.size());
    double mu[3] = {0, 0, 0}, square[3] = {0, 0, 0}, sigma[3] = {0, 0, 0};
    // The first average replaces these starting values as long as its rates lie within 1000 rad/s
    // either way.
    double lowest[3] = {1000, 1000, 1000}, highest[3] = {-1000, -1000, -1000};
    for (const auto& a : averages) {
        const double v[3] = {a.X, a.Y, a.Z};
        for (int i = 0; i < 3; ++i) {
            mu[i] += v[i] / n;
            square[i] += v[i] * v[i] / n;
            lowest[i] = std::min(lowest[i], v[i]);
            highest[i] = std::max(highest[i], v[i]);
        }
    }
    bool averageOk = true, deviationOk = true;
    for (int i = 0; i < 3; ++i) {
        // The variance is the mean of the squares minus the square of the mean: averages of 1 and
        // 3 give 5 - 4 = 1. Rounding can push a tiny variance below zero, where sqrt would give
        // NaN, hence the floor at 0.
        sigma[i] = std::sqrt(std::max(0.0, square[i] - mu[i] * mu[i]));
        const double m = std::fabs(mu[i]);
        // The size of the mean must stay below 1 degree per second on every axis: 0.5 passes, 1.2
        // does not. The lower limit rejects an average of exactly zero, which is also what a
        // source without samples produces.
        averageOk = averageOk && m > 1e-8 && m < 1.0 / kDegreesPerRadian;
        // The spread between the averages must stay below 0.13 degrees per second on every axis,
        // and again not be practically zero.
        deviationOk = deviationOk && sigma[i] > 1e-8 && sigma[i] < 0.13 / kDegreesPerRadian;
    }
    std::wostringstream text;
    auto triple = [&](const double* v) {
        text << v[0] * kDegreesPerRadian << L", " << v[1] * kDegreesPerRadian << L", " << v[2] * kDegreesPerRadian;
    };
    text << L"Average Bias [°/s]: ";
    triple(mu);
    text << L"\nMax. Bias: ";
    triple(highest);
    text << L"; Min. Bias: ";
    triple(lowest);
    text << L"\nBias Std. Deviation [°/s]: ";
    triple(sigma);
    text << L"\n";
    const wchar_t* limited =
        L"Result: Your sensors may cause an inaccurate attitude estimation. Although it may still be sufficient.\n";
    if (averageOk && deviationOk) {
        text << L"Result: Sensors are likely good enough for AHRS.\n";
    } else if (!averageOk && deviationOk) {
        text << L"Average Bias is outside predefined limits.\n" << limited;
    } else if (averageOk) {
        text << L"Variance is outside predefined limits.\n" << limited;
    } else {
        // When both checks fail, only the general verdict appears, without naming a limit.
        text << limited;
    }
    text << L"Please keep in mind that you get a better accuracy with calibrated sensors.\n";
    return text.str();
}

// Takes 1440 averages of 20 seconds each, which makes 8 hours, and blocks the caller for all of
// it.
void InternalSensorFusion::measureGyroQuality() {
    irr::IrrlichtDevice* device = context != nullptr ? context->getIrrlichtDevice() : nullptr;
    waitSeconds(L"The quality measurements are", 5, device);
    std::vector<irr::core::vector3d<double>> averages;
    for (int k = 1440; k >= 1; --k) {
        std::wostringstream line;
        line << L"Quality measurements in progress...\nTime remaining: " << std::fixed << std::setprecision(1)
             << k * 20 / 60.0 << L"min";
        printMessage(line.str(), device);
        averages.push_back(getUnCalibratedAverageGyro(20));
    }
    const std::wstring text = gyroQualityText(averages);
    if (device != nullptr) new CMBox(device, text.c_str(), 0.75f, 0.75f, L"OK", nullptr);
    // The result is logged in any case, so it can be read even without a window.
    logLine(convertWStringToUtf8String(text));
}

// Takes one sample set and reports which getters answered true. If the source is not ready after
// about 10 seconds, all four results are false.
void InternalSensorFusion::checkAvailable(bool& gyro, bool& acc, bool& mag, bool& gps) {
    // A thread that never reports its source (its start failed) must not hold the caller forever.
    const double start = getSecs();
    bool ready = false;
    while (!ready) {
        {
            std::lock_guard<std::mutex> guard(statusMutex);
            ready = sourceReady;
        }
        if (!ready && getSecs() - start > 10.0) break;
        delay(10);
    }
    // currentSource is read only after the thread has reported it as ready.
    IRawSource* source = ready ? currentSource : nullptr;
    if (source == nullptr) {
        std::cout << "source n/A" << std::endl;
        gyro = acc = mag = gps = false;
        return;
    }
    // The source stays locked until all four probes are done, so they describe the same sample
    // set. The values themselves are thrown away.
    source->receiveAndLockData(threadInfo, static_cast<unsigned>(getMilliSecs()));
    irr::core::vector3d<double> v(0.0, 0.0, 0.0);
    acc = source->getAcc(v);
    v = irr::core::vector3d<double>(0.0, 0.0, 0.0);
    gyro = source->getGyro(v);
    v = irr::core::vector3d<double>(0.0, 0.0, 0.0);
    mag = source->getMag(v);
    GPS_Data fix;
    gps = source->getGPS(fix);
    source->unLock();
}
