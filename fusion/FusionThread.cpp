#include "fusion/FusionThread.h"

#include <cmath>
#include <iostream>

#include "common/timing.h"
#include "core/ThreadInfo.h"
#include "fusion/GyroFusion.h"
#include "fusion/IRawSource.h"
#include "fusion/InternalRawDataSource.h"

FusionThread::FusionThread(InternalSensorFusion* engine) : engine(engine) {}

FusionThread::~FusionThread() {
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (owned[i]) delete sources[i];
    }
}

void FusionThread::start() {
    threadInfo = std::make_unique<ThreadInfo>(nullptr);
    if (engine->givenSource != nullptr) {
        sources.push_back(engine->givenSource);
        owned.push_back(false);
        states.push_back(InternalSensorFusion::CONNECTED);
    } else {
        // The external device's source lives with the sensor links; until it is offered, an
        // engine set to an external device runs on the built-in source alone.
        if (engine->externalSourceEnabled) {
            std::cout << "No external sensor source available; using the internal sensors.\n";
        }
        sources.push_back(new InternalRawDataSource(threadInfo.get(), 2 * engine->settings.timeout));
        owned.push_back(true);
        states.push_back(InternalSensorFusion::CONNECTED);
    }
    engine->currentSource = sources.back();
    const double now = getSecs();
    deltaT0 = deltaT1 = now;

    for (const auto& sample : engine->magSamples) ransac.addSample(sample);
    ransac.detectModel(&sphere, 1.0, 100);
    engine->currentSource->setMagCalibration(threadInfo.get(), -sphere.centerX, -sphere.centerY, -sphere.centerZ);

    const FusionSettings& s = engine->settings;
    gyroFusion = std::make_unique<GyroFusion>(s.autoCalibFactor, s.restAccThreshhold, s.restGyrThreshhold,
                                              s.autoCalibRecoveryTime);
    std::lock_guard<std::mutex> guard(engine->statusMutex);
    engine->sourceReady = true;
}

bool FusionThread::cycle() {
    delayMicroseconds(1000);
    bool exit = false;
    {
        std::lock_guard<std::mutex> guard(engine->controlMutex);
        exit = engine->mExit;
    }
    if (exit) std::cout << "SocketMain mExit true\n";
    const double time = getSecs();
    const auto clockMs = static_cast<unsigned int>(getMilliSecs());
    fix = GPS_Data();
    message.str(std::string());
    visitSources(clockMs);
    IRawSource* current = engine->currentSource;
    if (current != nullptr && current->getConnectivity()) {
        readCurrentSource(time);
    } else {
        gyroFusion->resetAverages(time);
    }
    for (IRawSource* source : sources) source->unLock();

    handOverMessage();
    if (detailsDue) {
        engine->setSensorDetails(fixTaken, false, accAvail, gyroAvail, magAvail, false, allConnected);
        detailsDue = false;
    }
    return !exit;
}

void FusionThread::visitSources(unsigned int clockMs) {
    fixTaken = false;
    allConnected = true;
    connectionWarning = false;
    nmea.clear();
    for (std::size_t i = 0; i < sources.size(); ++i) {
        IRawSource* source = sources[i];
        source->receiveAndLockData(threadInfo.get(), clockMs);
        if (source->getConnectivity()) {
            if (states[i] != InternalSensorFusion::CONNECTED) {
                message << "Connection established: " << source->getName() << "\n";
            }
            states[i] = InternalSensorFusion::CONNECTED;
            if (!fixTaken) {
                fixTaken = source->getGPS(fix);
                nmea = source->getRawNMEA();
            }
        } else {
            message << "Connection lost: " << source->getName() << "\n";
            states[i] = InternalSensorFusion::LOST;
            allConnected = false;
            connectionWarning = true;
        }
    }
}

namespace {

bool finite(const irr::core::vector3d<double>& v) {
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

}  // namespace

bool FusionThread::readVector(bool delivered, const irr::core::vector3d<double>& read,
                              irr::core::vector3d<double>& kept, const char* what, double time) {
    if (!delivered) return false;
    if (!finite(read)) {
        // A device's "nan" would otherwise stay in the attitude and the saved calibration for good.
        ++nonFiniteCount;
        if (time - lastNonFiniteLog >= 1.0) {
            std::cout << "Non-finite " << what << " sample ignored (" << nonFiniteCount
                      << " non-finite values since the last line)" << std::endl;
            lastNonFiniteLog = time;
            nonFiniteCount = 0;
        }
        return false;
    }
    kept = read;
    return true;
}

void FusionThread::readCurrentSource(double time) {
    IRawSource* source = engine->currentSource;
    irr::core::vector3d<double> read;
    accAvail = readVector(source->getAcc(read), read, acc, "acceleration", time);
    gyroAvail = readVector(source->getGyro(read), read, gyro, "gyro", time);
    magAvail = readVector(source->getMag(read), read, mag, "magnetic", time);
    source->getIntegratedMatrix(integrated);
    double t0 = 0.0, t1 = 0.0;
    source->getDeltaMatrix(delta, t0, t1);
    // The source's window, moved onto the thread's clock.
    deltaT1 = time;
    deltaT0 = time - (t1 - t0);
    if (accAvail && gyroAvail) {
        const double groundSpeed = fixTaken && fix.speedAvail ? fix.groundSpeed : 0.0;
        gyroFusion->detectRest(acc, mag, gyro, groundSpeed, time, true, true, magAvail);
    }
    irr::core::vector3d<double> raw;
    if (magAvail && source->getUnCalibratedMag(raw) && finite(raw)) magnetometerStep(raw);
    lastSensorTime = time;
}

void FusionThread::magnetometerStep(const irr::core::vector3d<double>& raw) {
    ransac.addSample(raw);
    if (sphere.isInsideConsensusSet(raw, 1.0)) return;
    if (!ransac.detectModel(&sphere, 1.0, 100).empty()) {
        engine->currentSource->setMagCalibration(threadInfo.get(), -sphere.centerX, -sphere.centerY,
                                                 -sphere.centerZ);
    }
}

void FusionThread::handOverMessage() {
    std::string text = message.str();
    if (text.empty()) return;
    if (text.back() == '\n') text.pop_back();
    engine->issueMsg(text, connectionWarning, messageDuration);
}

void FusionThread::finish() {
    engine->magSamples = ransac.getMeasurements();
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (owned[i]) delete sources[i];
    }
    sources.clear();
    owned.clear();
    engine->currentSource = nullptr;
    gyroFusion.reset();
}

void* SocketMain(void* engine) {
    FusionThread thread(static_cast<InternalSensorFusion*>(engine));
    thread.start();
    while (thread.cycle()) {
    }
    thread.finish();
    return nullptr;
}
