/*
 * Runs the sensor fusion loop: SocketMain starts it, repeats cycle until the engine asks for the
 * end, then finishes. Each cycle locks and reads the raw sources, filters and judges the GNSS fix,
 * smooths the samples, lets the estimators compute reference rotations, blends the integrated
 * attitude towards them and writes the records into engine->working. The steps pass results on
 * through members, so their order in cycle matters. The engine's fusionMutex guards the working
 * records, its calibrationMutex the biases and the calibration matrix.
 */
#include "fusion/FusionThread.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iostream>

#include "common/flightMath.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/IExternalDevices.h"
#include "core/Logger.h"
#include "core/ThreadInfo.h"
#include "fusion/GeomagnetismHelpers.h"
#include "fusion/GyroFusion.h"
#include "fusion/IRawSource.h"
#include "fusion/InternalRawDataSource.h"
#include "fusion/estimators/IRotationEstimation.h"
#include "fusion/estimators/IRotationEstimationFactory.h"

namespace {

// Metres per second in one knot: multiplying turns knots into m/s, dividing turns m/s into knots.
// 100 knots become 51.4 m/s.
constexpr double kMsPerKnot = 0.514444444;
using Vec3 = irr::core::vector3d<double>;
using VecList = SampleList<Vec3, double>;

VecList* derivativeList(double sigma) {
    return new VecList(Vec3(0, 0, 0), 0.0, nullptr, nullptr, 0.001, sigma, false, sigma);
}

uint32_t toMs(double seconds) {
    const double ms = seconds * 1000.0;
    // Written as a negated comparison so that NaN, like a negative time, gives 0.
    if (!(ms >= 0.0)) return 0;
    // A double beyond the range of uint32_t must not be cast straight to it. Through 64 bits it
    // wraps: 4294968 s is 4294968000 ms, which leaves 704.
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

bool finiteMatrix(const Matrix3x3& m) {
    const double v[] = {m.m00, m.m01, m.m02, m.m10, m.m11, m.m12, m.m20, m.m21, m.m22};
    for (double x : v) {
        if (!std::isfinite(x)) return false;
    }
    return true;
}

// A reference rotation an estimator made of degenerate input (a zero acceleration gives an
// attitude with a zero up axis) is finite but no rotation; fused or shown it would make the
// attitude no rotation either.
bool rotationMatrix(const Matrix3x3& m) {
    if (!finiteMatrix(m)) return false;
    // A rotation times its transpose is the identity. A level attitude whose up column is zero
    // gives p.m11 = 0, so that entry is off by 1 and the matrix is refused.
    const Matrix3x3 p = m * m.getTranspose();
    const double e[] = {p.m00 - 1, p.m01, p.m02, p.m10, p.m11 - 1, p.m12, p.m20, p.m21, p.m22 - 1};
    for (double x : e) {
        if (!(std::fabs(x) <= 1e-6)) return false;
    }
    return true;
}

// Beyond this no sensor value is physical; sums of such values overflow the sample lists.
constexpr double kLargestValue = 1e6;

// A fix whose numbers are not all finite, or far outside the earth, would poison the filters
// and the published records.
bool finiteFix(const GPS_Data& f) {
    const double v[] = {f.latitude, f.longitude, f.altitude, f.pdop, f.hdop, f.vdop, f.groundSpeed, f.groundTrack,
                        f.magneticVariation};
    for (double x : v) {
        if (!std::isfinite(x)) return false;
    }
    return std::fabs(f.latitude) <= 90.0 && std::fabs(f.longitude) <= 360.0 && std::fabs(f.altitude) < kLargestValue &&
           std::fabs(f.groundSpeed) < kLargestValue && std::fabs(f.groundTrack) < kLargestValue;
}

}  // namespace

// Needs a non-null engine with its settings filled in: the sigmas are read once here, so a later
// change of those settings does not reach the lists.
FusionThread::FusionThread(InternalSensorFusion* engine)
    : engine(engine),
      gnssVelocities(Vec3(0, 0, 0), 0.0, nullptr, nullptr, 0.05, 2.0 / 3.0, false, 2.0 / 3.0),
      gnssAccelerations(Vec3(0, 0, 0), 0.0, nullptr, nullptr, 0.05, 1.0, false, 1.0),
      magList(Vec3(0, -1, 0), 0.0, nullptr, nullptr, 0.001, engine->settings.magSigma, false,
              engine->settings.magSigma),
      accList(Vec3(0, -1, 0), 0.0, nullptr, derivativeList(0.667), 0.001, engine->settings.accSigma, false,
              engine->settings.accSigma),
      bluredAccList(Vec3(0, -1, 0), 0.0, nullptr, derivativeList(0.667), 0.001, engine->settings.accSigma, false,
                    engine->settings.accSigma),
      gyroList(Vec3(0, 0, 0), 0.0, nullptr, nullptr, 0.001, engine->settings.angularSigma, false,
               engine->settings.angularSigma),
      trackList(0.0, 0.0, nullptr, new SampleList<double, double>(0.0, 0.0, nullptr, nullptr, 0.025, 1.0, false, 1.0),
                0.025, 1.0, true, 1.0) {
    warnings.fill(ISensor::WRONG);
}

template <class F>
void FusionThread::forEachEstimator(F f) {
    for (IRotationEstimation* e : engine->estimators) {
        if (e != nullptr) f(e);
    }
}

template <class... A>
void FusionThread::debugLine(const A&... parts) {
    if (!debug) return;
    (*debug << ... << parts) << '\n';
}

FusionThread::~FusionThread() {
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (owned[i]) delete sources[i];
    }
}

// Builds the sources and seeds the time histories before the first cycle. An external source goes
// in ahead of the built-in one, and visitSources asks in that order, so its fix wins.
void FusionThread::start() {
    threadInfo = std::make_unique<ThreadInfo>(nullptr);
    if (engine->givenSource != nullptr) {
        sources.push_back(engine->givenSource);
        // A given source stays its giver's: with false here neither finish nor the destructor
        // deletes it.
        owned.push_back(false);
        states.push_back(InternalSensorFusion::CONNECTED);
    } else {
        // The external device's source lives with the sensor links, reached through the service
        // the program registers; without it the engine runs on the built-in source alone.
        if (engine->externalSourceEnabled) {
            IExternalDevices* devices = engine->context != nullptr ? engine->context->externalDevices.get() : nullptr;
            IRawSource* external =
                devices != nullptr
                    ? devices->createExternalSource(engine->externalDeviceKnown, engine->externalDeviceName,
                                                    engine->externalDeviceAddress, threadInfo.get(),
                                                    engine->settings.externalBufferSize, engine->settings.timeout,
                                                    2 * engine->settings.timeout)
                    : nullptr;
            if (external != nullptr) {
                sources.push_back(external);
                owned.push_back(true);
                states.push_back(InternalSensorFusion::CONNECTING);
            } else {
                std::cout << "No external sensor source available; using the internal sensors.\n";
            }
        }
        sources.push_back(new InternalRawDataSource(threadInfo.get(), 2 * engine->settings.timeout));
        owned.push_back(true);
        states.push_back(InternalSensorFusion::CONNECTED);
    }
    engine->currentSource = sources.back();
    const double now = getSecs();
    deltaT0 = deltaT1 = now;

    const FusionSettings& settings = engine->settings;
    // Three times the time-out, in milliseconds; a negative setting counts as 0. A time-out of
    // 1000 gives 3000.
    reliableTimeoutMs = static_cast<unsigned int>(std::max(0, settings.timeout) * 3);
    // maxAcc counts in g: a setting of 3 gives a limit of 29.43 m/s per second.
    accelerationSubfilter = new Extended_Acceleration_Subfilter(9.81 * settings.maxAcc);
    gpsFilter.addSubFilter(accelerationSubfilter);
    {
        std::lock_guard<std::mutex> guard(engine->fusionMutex);
        particleMaxSpeed = kMsPerKnot * settings.fallbackSpeed;
        forEachEstimator([&](IRotationEstimation* e) {
            e->setFallbackSpeed(kMsPerKnot * settings.fallbackSpeed);
            e->setUserConvergenceParameter(settings.slerpPerSecond);
            e->setGPSSigmaOverT(settings.gpsK);
        });
    }
    // Equal times make newFix skip its divisions: while t0 equals t1 the climb is 0, and while s0
    // equals s1 the acceleration is 0.
    for (int i = 0; i < 3; ++i) fixTimes.push(now);
    velocityTimes.push(now);
    velocityTimes.push(now);
    lastAcceptedGnssTime = now;
    factor.start(now);
    accumulatedDeltaStart = now;

    for (const auto& sample : engine->magSamples) ransac.addSample(sample);
    ransac.detectModel(&sphere, 1.0, 100);
    // Raw readings taken in many directions lie on a sphere around the sensor's constant offset,
    // so the negated centre is the correction.
    engine->currentSource->setMagCalibration(threadInfo.get(), -sphere.centerX, -sphere.centerY, -sphere.centerZ);

    const FusionSettings& s = engine->settings;
    gyroFusion = std::make_unique<GyroFusion>(s.autoCalibFactor, s.restAccThreshhold, s.restGyrThreshhold,
                                              s.autoCalibRecoveryTime);
    std::lock_guard<std::mutex> guard(engine->statusMutex);
    engine->sourceReady = true;
}

// One pass through the steps; false tells SocketMain to stop. An exit request does not cut the
// pass short, so the last records are complete too.
bool FusionThread::cycle() {
    delayMicroseconds(1000);
    // The debug text exists only for diagnostics sessions; otherwise the estimators get none.
    if (engine->settings.debugText) {
        debug = std::make_unique<std::stringstream>();
    } else {
        debug.reset();
    }
    std::stringstream* stream = debug.get();
    forEachEstimator([stream](IRotationEstimation* e) { e->setDebugStream(stream); });
    bool exit = false;
    {
        std::lock_guard<std::mutex> guard(engine->controlMutex);
        exit = engine->mExit;
    }
    if (exit) std::cout << "SocketMain mExit true\n";
    const double time = getSecs();
    cycleTime = time;
    // Cut to 32 bits, so it wraps after about 49.7 days; the fix's age on this clock is taken with
    // TimeDiff, not by plain subtraction.
    const auto clockMs = static_cast<unsigned int>(getMilliSecs());
    fix = GPS_Data();
    message.str(std::string());
    messageDuration = 30000;
    visitSources(clockMs);
    // The fix as received, before smoothing. publish puts it into the raw record and takeBrought
    // compares its stamp, so it must be set before both.
    rawFix = fix;
    takeBrought();
    fix = lowPass.filter(&fix);
    IRawSource* current = engine->currentSource;
    currentConnected = current != nullptr && current->getConnectivity();
    if (currentConnected) {
        readCurrentSource(time);
    } else {
        gyroFusion->resetAverages(time);
    }
    // visitSources locked each source, connected or not, so each is released here. The GNSS and
    // attitude steps work on the members filled meanwhile.
    for (IRawSource* source : sources) source->unLock();

    // Ahead of the filter, because a change of receiver resets it; the jump between two receivers
    // would otherwise be judged as movement.
    if (gnssSource != previousGnssSource) gnssSourceChange(time);
    gnssFilter(time);
    firstUsabilityTest(time, clockMs);
    // A rejected fix must not enter the histories from which velocity and acceleration are
    // derived.
    if (filterResult == GPS_Filter::ACCEPTED) newFix(time);
    sampleLists();
    {
        std::lock_guard<std::mutex> guard(engine->fusionMutex);
        gnssRecord(time);
    }
    secondUsabilityTest(time);
    estimatorInputs(time);
    selectReferences();
    convergenceFactor(time);
    fusionStep(time);
    publish(time);

    handOverMessage();
    if (detailsDue) {
        engine->setSensorDetails(fixTaken, gnssOutcome == GnssOutcome::BAD, accAvail, gyroAvail, magAvail,
                                 insidePressureAvail, allConnected);
        detailsDue = false;
    }
    // The estimators let go of the stream before reset destroys it; otherwise they would keep a
    // pointer to a dead object.
    if (debug) {
        // Nothing shows the text; the last cycle's is kept for a diagnostics session to read.
        forEachEstimator([](IRotationEstimation* e) { e->setDebugStream(nullptr); });
        lastDebugText = debug->str();
        debug.reset();
    }
    previousResult = filterResult;
    previousTimeStamp = fix.timeStamp;
    previousGnssSource = gnssSource;
    return !exit;
}

// Locks every source for this pass and takes the fix from the first connected one that has a
// usable fix; the sources after it are still locked and checked for their connection. The NMEA
// text comes from the last source asked, which is the one with the fix if there is one.
void FusionThread::visitSources(unsigned int clockMs) {
    fixTaken = false;
    gnssSource = nullptr;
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
                // What a source wrote before answering false is no fix: the record stays empty.
                if (!fixTaken) fix = GPS_Data();
                if (fixTaken && !finiteFix(fix)) {
                    logNonFinite("GNSS fix", getSecs());
                    fix = GPS_Data();
                    fixTaken = false;
                }
                if (fixTaken) gnssSource = source;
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

bool usable(const irr::core::vector3d<double>& v) {
    return finite(v) && std::fabs(v.X) < kLargestValue && std::fabs(v.Y) < kLargestValue &&
           std::fabs(v.Z) < kLargestValue;
}

}  // namespace

// On false, kept holds its last good value, so the caller must go by the result. A reading of
// (0.1, nan, 9.8) is dropped whole, not just its bad component.
bool FusionThread::readVector(bool delivered, const irr::core::vector3d<double>& read,
                              irr::core::vector3d<double>& kept, const char* what, double time) {
    if (!delivered) return false;
    if (!usable(read)) {
        // A device's "nan" would otherwise stay in the attitude and the saved calibration for good.
        logNonFinite(what, time);
        return false;
    }
    kept = read;
    return true;
}

bool FusionThread::readScalar(bool delivered, double read, double& kept, const char* what, double time) {
    if (!delivered) return false;
    if (!std::isfinite(read) || std::fabs(read) >= kLargestValue) {
        logNonFinite(what, time);
        return false;
    }
    kept = read;
    return true;
}

// Prints at most one line a second and counts the values in between: 500 bad values spread over a
// second make one line that says 500.
void FusionThread::logNonFinite(const char* what, double time) {
    ++nonFiniteCount;
    if (time - lastNonFiniteLog >= 1.0) {
        std::cout << "Non-finite or out-of-range " << what << " value ignored (" << nonFiniteCount
                  << " such values since the last line)" << std::endl;
        lastNonFiniteLog = time;
        nonFiniteCount = 0;
    }
}

// Fills the sensor members and their flags from the current source, which visitSources has locked.
// A flag says whether a value came in this pass; the value beside it may be older.
void FusionThread::readCurrentSource(double time) {
    IRawSource* source = engine->currentSource;
    // Each getter runs before its value is looked at: handed over as arguments of one call, the
    // value could be read before the getter wrote it (the order of arguments is the compiler's).
    auto scalar = [&](bool (IRawSource::*getter)(double&), double& kept, const char* what) {
        double read = 0.0;
        const bool delivered = (source->*getter)(read);
        return readScalar(delivered, read, kept, what, time);
    };
    using Vector = irr::core::vector3d<double>;
    auto vec3 = [&](bool (IRawSource::*getter)(Vector&), Vector& kept, const char* what) {
        Vector read;
        const bool delivered = (source->*getter)(read);
        return readVector(delivered, read, kept, what, time);
    };
    double period = 0.0;
    if (source->getSamplePeriod(period)) debugLine("samplePeriod: ", period);
    insideTemperatureAvail = scalar(&IRawSource::getTemperature, insideTemperature, "temperature");
    insidePressureAvail = scalar(&IRawSource::getPressure, insidePressure, "pressure");
    if (insidePressureAvail) insidePressureFilter.update(insidePressure, time);
    staticPressureAvail = scalar(&IRawSource::getStaticPressure, staticPressure, "static pressure");
    if (staticPressureAvail) staticPressureFilter.update(staticPressure, time);
    totalPressureAvail = scalar(&IRawSource::getTotalPressure, totalPressure, "total pressure");
    airDataAvail = false;
    if (totalPressureAvail) {
        totalPressureFilter.update(totalPressure, time);
        airDataAvail = staticPressureAvail;
    }
    oatAvail = scalar(&IRawSource::getOAT, oat, "outside temperature");

    accAvail = vec3(&IRawSource::getAcc, acc, "acceleration");
    gyroAvail = vec3(&IRawSource::getGyro, gyro, "gyro");
    magAvail = vec3(&IRawSource::getMag, mag, "magnetic");
    if (airDataAvail) {
        // Without an outside temperature the indicated airspeed stands in for the true one.
        const double tas = oatAvail ? calcTrueAirspeedFromPressure(totalPressureFilter.value,
                                                                   staticPressureFilter.value, oat)
                                    : calcIndicatedAirspeed(totalPressureFilter.value, staticPressureFilter.value);
        if (std::isfinite(tas)) trueAirspeed = tas;
        if (oatAvail) debugLine("tas: ", tas, " dp: ", totalPressureFilter.value - staticPressureFilter.value);
    }
    Matrix3x3 m;
    source->getIntegratedMatrix(m);
    if (finiteMatrix(m)) integrated = m;
    double t0 = 0.0, t1 = 0.0;
    Matrix3x3 d;
    source->getDeltaMatrix(d, t0, t1);
    if (finiteMatrix(d) && std::isfinite(t0) && std::isfinite(t1)) {
        delta = d;
        // The source's window, moved onto the thread's clock.
        deltaT1 = time;
        // Only the length of the window is kept: a source window from 12.000 to 12.010 read at
        // 500.000 becomes 499.990 to 500.000.
        deltaT0 = time - (t1 - t0);
    }
    if (accAvail && gyroAvail) {
        const double groundSpeed = fixTaken && fix.speedAvail ? fix.groundSpeed : 0.0;
        if (gyroFusion->detectRest(acc, mag, gyro, groundSpeed, time, true, true, magAvail) == 1) {
            restCalibration(time);
        }
    }
    Vec3 raw;
    if (magAvail && source->getUnCalibratedMag(raw) && usable(raw)) magnetometerStep(raw);
    // Stays behind while the source is disconnected, so sampleLists does not stamp old readings as
    // new ones.
    lastSensorTime = time;
}

// Adds the offset seen at rest to the biases. fusionStep passes them to the source later in the
// same pass, or in a later one if it has to wait.
void FusionThread::restCalibration(double time) {
    Vec3 offset;
    double lengthBias = 0.0;
    gyroFusion->getRestParams(offset, lengthBias);
    if (!finite(offset) || !std::isfinite(lengthBias)) return;
    std::lock_guard<std::mutex> guard(engine->calibrationMutex);
    // A bias still waiting for the source is not yet in the readings. Adding again would count the
    // same error twice: 0.01 seen in two passes would become 0.02.
    if (engine->calibrationBiasChanged) return;
    std::cout << "Rest calib offset: " << offset.X << ", " << offset.Y << ", " << offset.Z << std::endl;
    engine->gyroBias += offset;
    engine->accLenBias += lengthBias;
    // Puts the manual calibration one recovery time before clock zero, so at least that much time
    // has passed since. A recovery time of 60 gives -60.
    engine->manualCalibrationTime = static_cast<int64_t>(-engine->settings.autoCalibRecoveryTime);
    engine->autoCalibrationTime = static_cast<int64_t>(time);
    engine->calibrationBiasChanged = true;
}

// Each raw reading joins the sample set, but a new sphere is searched only when the reading does
// not fit the present one within 1.0. An empty result means no model was found, and the
// calibration in use stays.
void FusionThread::magnetometerStep(const irr::core::vector3d<double>& raw) {
    ransac.addSample(raw);
    if (sphere.isInsideConsensusSet(raw, 1.0)) return;
    if (!ransac.detectModel(&sphere, 1.0, 100).empty()) {
        engine->currentSource->setMagCalibration(threadInfo.get(), -sphere.centerX, -sphere.centerY,
                                                 -sphere.centerZ);
    }
}

// ---- GNSS steps ----

void FusionThread::gnssSourceChange(double time) {
    logLine("Change of gps source");
    // Fills all three places with the new source's fix, so no difference is taken across two
    // receivers: altitudes 30 m apart, read a second apart, would look like a climb of 30 m/s.
    for (int i = 0; i < 3; ++i) {
        longitudes.push(fix.longitude);
        latitudes.push(fix.latitude);
        altitudes.push(fix.altitude);
        tracks.push(fix.groundTrack);
        speeds.push(fix.groundSpeed);
        fixTimes.push(time);
    }
    velocitySlots[0] = velocitySlots[1] = Vec3(0, 0, 0);
    velocityTimes.push(time);
    velocityTimes.push(time);
    detailsDue = true;
    if (engine->settings.useGPSFilter) gpsFilter.reset();
    gnssAcceleration = Vec3(0, 0, 0);
}

void FusionThread::gnssFilter(double time) {
    if (engine->settings.useGPSFilter) {
        if (accAvail) accelerationSubfilter->setRelativeAcceleration(acc, time);
        filterResult = gpsFilter.filter(&fix, time);
        if (const GPS_Data* current = gpsFilter.getCurrentData()) fix = *current;
        if (filterResult == GPS_Filter::REJECTED) {
            fix = lowPass.popLast();
        } else {
            lastAcceptedGnssTime = time;
            // After a rejection the run of new fixes starts over, so extrapolation and vertical
            // speed wait for three more.
            if (previousResult == GPS_Filter::REJECTED) newFixCounter = 0;
        }
    } else {
        filterResult = GPS_Filter::ACCEPTED;
        // With the filter off each pass counts as accepted, so only fixAgeMs can show that fixes
        // stopped coming.
        lastAcceptedGnssTime = time;
    }
    const GPS_Filter::QualityRating rating = gpsFilter.getGPSQualityRating();
    forEachEstimator([&](IRotationEstimation* e) {
        e->setGPSFilterResult(filterResult);
        e->setGPSFilterRating(rating);
    });
}

// The track counts as known while a fix brought one within the last 2 s. A fix without one (a
// sentence whose track field does not read) gives the estimators no track, so they keep the last
// one with its own time. Failing the fix for it would hand the reference, for that fix alone, to
// the airspeed estimator on the magnetic heading, which lies off the track by the wind correction
// angle (one such RMC in 20 kt of crosswind moved the heading by 2 degrees).
bool FusionThread::trackKnown(double time) const {
    constexpr double kTrackHoldSeconds = 2.0;  // as long as a fix's age may be
    return fix.trackAvail || time - lastTrackTime <= kTrackHoldSeconds;
}

// Sorts the fix into GOOD, SLOW or BAD. GOOD takes every condition; SLOW fails one but has at
// least 4 satellites and at most 5 knots; the rest is BAD and raises the warning. gnssRecord and
// convergenceFactor go by this result, while the choice of estimators goes by secondUsabilityTest.
void FusionThread::firstUsabilityTest(double time, unsigned int clockMs) {
    timeStampChanged = fix.timeStamp != previousTimeStamp;
    // The age counts from the moment this thread noticed a new stamp, so the receiver's clock need
    // not agree with this one.
    if (timeStampChanged) timeStampChangeClock = clockMs;
    if (timeStampChanged && fix.trackAvail) lastTrackTime = time;
    fixAgeMs = TimeDiff(clockMs, timeStampChangeClock);
    const bool lowSpeed = fix.groundSpeed < 5.0;
    const bool late = time - lastAcceptedGnssTime > 2.0;
    const bool old = fixAgeMs > 2000;
    // Negated so that a NaN counts as bad.
    const bool pdop = !(fix.pdop < 5.0);
    const bool unreliable = fixAgeMs > reliableTimeoutMs;
    const bool noQuality = fix.fixQuality == 0;
    const bool fewSatellites = fix.satellites < 4;
    const bool noStatus = fix.status == 0;
    const bool passes = !late && !old && !pdop && !unreliable && !noQuality && !fewSatellites && !noStatus &&
                        fix.altitudeAvail && fix.positionAvail && (trackKnown(time) || lowSpeed);
    if (passes) {
        gnssOutcome = GnssOutcome::GOOD;
    } else if (fix.satellites > 3 && fix.groundSpeed <= 5.0) {
        gnssOutcome = GnssOutcome::SLOW;
    } else {
        gnssOutcome = GnssOutcome::BAD;
    }
    positionUsable = gnssOutcome == GnssOutcome::GOOD;
    messageDuration = gnssOutcome == GnssOutcome::BAD ? 2000 : 30000;
    if (gnssOutcome == GnssOutcome::BAD) {
        message << "Warning: Bad gps / Low pose accuracy.\n";
        connectionWarning = true;
        // Once a second at most: a unit read every millisecond would otherwise write a thousand
        // reports a second.
        if (time - lastBadGnssReport >= 1.0) {
            std::cout << "iterationTime-lastGPSNotUnacceptedTime>GPS_HINT_TIMEOUT: " << late << "\n"
                      << "timeSinceLastGPS>GPS_HINT_TIMEOUT*1000: " << old << "\n"
                      << "gpsData.PDOP>=5: " << pdop << "\n"
                      << "timeSinceLastGPS>reliableGPSTimeOut: " << unreliable << "\n"
                      << "gpsData.quality==0: " << noQuality << "\n"
                      << "gpsData.satamount<4: " << fewSatellites << "\n"
                      << "gpsData.pvtstatus==0: " << noStatus << "\n"
                      << "!gpsData.altavail: " << !fix.altitudeAvail << "\n"
                      << "!gpsData.posavail: " << !fix.positionAvail << "\n"
                      << "!gpsData.trackavail && !lowSpeed: " << (!trackKnown(time) && !lowSpeed) << "\n";
            if (badGnssLeftOut > 0) std::cout << "(" << badGnssLeftOut << " bad-GNSS reports left out)\n";
            std::cout.flush();
            lastBadGnssReport = time;
            badGnssLeftOut = 0;
            ++badGnssReports;
        } else {
            ++badGnssLeftOut;
        }
    }
    gnssWarningLevel = positionUsable && time - lastAcceptedGnssTime < 2.5 ? ISensor::GOOD : ISensor::MAYBE_WRONG;
}

// Derives velocity and acceleration from the last fixes and gives their averages to the
// estimators. cycle calls it with accepted fixes only.
void FusionThread::newFix(double time) {
    const bool moved = fix.longitude != longitudes.get(0) || fix.latitude != latitudes.get(0) ||
                       fix.altitude != altitudes.get(0);
    // Both a new stamp and a changed position are needed. A receiver that repeats its position at
    // a standstill adds nothing, and the counter stays where it is.
    if (!moved || fix.timeStamp == previousTimeStamp) return;
    newFixCounter = std::min(3, newFixCounter + 1);
    longitudes.push(fix.longitude);
    latitudes.push(fix.latitude);
    altitudes.push(fix.altitude);
    tracks.push(fix.groundTrack);
    speeds.push(fix.groundSpeed);
    fixTimes.push(time);
    const double t0 = fixTimes.get(0), t1 = fixTimes.get(1), t2 = fixTimes.get(2);
    const double v = kMsPerKnot * fix.groundSpeed;
    const double track = fix.groundTrack / kDegreesPerRadian;
    const double up = t0 != t1 ? (altitudes.get(0) - altitudes.get(1)) / (t0 - t1) : 0.0;
    // X is east, Y up and Z north: 100 knots on track 90 give about (51.4, up, 0).
    const Vec3 velocity(v * std::sin(track), up, v * std::cos(track));
    velocityTimes.push(0.5 * (t1 + t2));
    gnssVelocities.addSample(velocity, velocityTimes.get(0));
    // The two slots take turns: the new velocity replaces the older one, and the other slot
    // becomes the previous velocity.
    newestVelocitySlot = 1 - newestVelocitySlot;
    velocitySlots[newestVelocitySlot] = gnssVelocities.calcLastValueBlured();
    const double s0 = velocityTimes.get(0), s1 = velocityTimes.get(1);
    gnssAcceleration = s0 != s1 ? (velocitySlots[newestVelocitySlot] - velocitySlots[1 - newestVelocitySlot]) / (s0 - s1)
                                : Vec3(0, 0, 0);
    gnssAccelerations.addSample(gnssAcceleration, 0.5 * (s0 + s1));
    // Adding the reaction to gravity gives what an accelerometer would feel, in earth axes: (0,
    // 9.81, 0) in steady flight.
    Vec3 specificForce = gnssAccelerations.calcLastValueBlured() + Vec3(0, 9.81, 0);
    Vec3 newestVelocity = velocitySlots[newestVelocitySlot];
    double fixTrack = fix.groundTrack;
    double speed = v;
    forEachEstimator([&](IRotationEstimation* e) {
        // These pointers lead to locals of this method and are valid only during the calls.
        e->setAverageAcc_abs(&specificForce, s1, s0);
        e->setAverageVel_abs(&newestVelocity, t1, t0);
        if (fix.trackAvail) e->setAverageGroundtrack(&fixTrack, t0, t1);
        e->setAverageGroundspeed(&speed, t0, t1);
    });
}

// Runs with fusionMutex held by cycle. A new stamp, or an accepted fix that is not GOOD, is
// copied. Otherwise the position is extrapolated, provided three new fixes in a row are in and the
// last acceptance is under 2.5 s old; failing that, only extrapolateTime is applied.
void FusionThread::gnssRecord(double time) {
    GPS_Data& record = engine->working.gps;
    if (timeStampChanged || (filterResult != GPS_Filter::REJECTED && gnssOutcome != GnssOutcome::GOOD)) {
        record = fix;
        if (fixAgeMs > 10) extrapolateTime(record, fix, fixAgeMs);
        debugLine("GPS Sample: new: ", timeStampChanged ? 1 : 0, " timestamp: ", fix.timeStamp);
    } else if (time - lastAcceptedGnssTime < 2.5 && newFixCounter > 2) {
        extrapolatePosition(time);
    } else {
        extrapolateTime(record, fix, fixAgeMs);
        debugLine("GPS Sample: old; extrapolationState: ", newFixCounter);
    }
}

// Carries the last fix forward with an acceleration that dies away as exp(-dt / tau). Integrated
// once this gives the velocity v + a * tau * (1 - e), integrated twice the distances below. With a
// = 1 and dt = 1 s, e is 0.85, so the speed gains 0.92 m/s and the distance 0.47 m over
// unaccelerated motion.
void FusionThread::extrapolatePosition(double time) {
    constexpr double tau = 6.153129380622034;
    // The square of tau; the factor in the exponent below is -1 / tau. The three must be changed
    // together.
    constexpr double tau2 = 37.8610011746741;
    const double dt = fixAgeMs / 1000.0;
    const double e = std::exp(dt * -0.16251892949777494);
    const Vec3& v = velocitySlots[newestVelocitySlot];
    const Vec3& a = gnssAcceleration;
    const double vu = v.Y + a.Y * tau * (1.0 - e);
    if (std::fabs(vu) > 30.0) {
        // Beyond 30 m/s up or down the estimate is given up: the record stays as it was, and the
        // cleared counter stops extrapolation until three new fixes have come.
        newFixCounter = 0;
        return;
    }
    const double vn = v.Z + a.Z * tau * (1.0 - e);
    const double ve = v.X + a.X * tau * (1.0 - e);
    const double level = std::sqrt(vn * vn + ve * ve);
    // Between 20 and 30 m/s a vertical speed is accepted only if the level speed is at least as
    // large.
    if (std::fabs(vu) > 20.0 && level < std::fabs(vu)) {
        newFixCounter = 0;
        return;
    }
    const double de = (v.X + tau * a.X) * dt - a.X * tau2 * (1.0 - e);
    const double dn = (v.Z + tau * a.Z) * dt - a.Z * tau2 * (1.0 - e);
    const double h = altitudes.get(0) + (v.Y + tau * a.Y) * dt - a.Y * tau2 * (1.0 - e);
    ChartPosition p0;
    p0.longitude = longitudes.get(0);
    p0.latitude = latitudes.get(0);
    // de and dn are offsets in metres from p0, while h is already the full altitude and goes into
    // the record as it is.
    const ChartPosition p = Vector3df642ChartPosition(p0, Vec3(de, h, dn));
    GPS_Data& record = engine->working.gps;
    // The projection counts from its window's west edge; the record keeps the fixes' range.
    record.longitude = wrapLongitude(p.longitude);
    record.latitude = p.latitude;
    record.altitude = h;
    record.groundSpeed = level * 1.9438444924406046;
    record.groundTrack = fix.groundTrack;
    extrapolateTime(record, fix, fixAgeMs);
    debugLine("GPS Sample: extrapolated dt:", time - lastAcceptedGnssTime);
}

// The vertical speed comes from the blurred velocities of the fixes, which need three new fixes
// in a row.
bool FusionThread::verticalSpeedComputed() const {
    return newFixCounter > 2;
}

// Decides whether GNSS may drive the choice of estimators. Neither the 2 s age limit nor the time
// of the last acceptance counts here, so it is more patient than the first test: with a reliable
// time-out of 3000 ms a fix 2500 ms old fails there and can pass here.
void FusionThread::secondUsabilityTest(double time) {
    const bool passes = fix.pdop < 5.0 && fixAgeMs <= reliableTimeoutMs && fix.fixQuality != 0 &&
                        fix.satellites > 3 && fix.status != 0 && fix.altitudeAvail && fix.positionAvail &&
                        (trackKnown(time) || fix.groundSpeed < 5.0);
    gnssUsable = passes;
    if (!passes) {
        headingRecommendation = engine->settings.forceGroundtrack;
        debugLine("fast: ", fast, " magvar: ", magneticVariation, " gt: ", headingRecommendation);
        return;
    }
    // Latched: once a usable fix has shown more than 2 knots, fast stays true, so slowing down
    // later does not take the recommendation back while fixes stay usable.
    if (fast) {
        headingRecommendation = true;
    } else {
        headingRecommendation = engine->settings.forceGroundtrack;
        fast = fix.groundSpeed > 2.0;
    }
    if (time - lastVariationTime > 60.0) {
        ChartPosition position;
        position.longitude = fix.longitude;
        position.latitude = fix.latitude;
        const double variation = calcMagneticVariation(createMagTransform(position, fix.altitude)) * kDegreesPerRadian;
        // A failed calculation keeps the previous value and is tried again only after another
        // minute.
        if (std::isfinite(variation)) magneticVariation = variation;
        lastVariationTime = time;
    }
    if (airDataAvail && fix.groundSpeed > 40.0 && trueAirspeed < 9.71922247059976) {
        message << "Warning: Check pitot static connection. High groundspeed + no airspeed.\n";
    }
    debugLine("fast: ", fast, " magvar: ", magneticVariation, " gt: ", headingRecommendation);
}

// ---- Attitude steps ----

void FusionThread::sampleLists() {
    accList.addSample(acc, lastSensorTime);
    bluredAcc = accList.calcLastValueBlured();
    bluredAccTime = accList.getBlurredTime();
    // Smoothed a second time, because this list's derivative supplies the jerk and taking a
    // derivative enlarges noise.
    bluredAccList.addSample(bluredAcc, bluredAccTime);
    magList.addSample(mag, lastSensorTime);
    bluredMag = magList.calcLastValueBlured();
    bluredMagTime = magList.getBlurredTime();
    if (gyroAvail) {
        gyroList.addSample(gyro, lastSensorTime);
        bluredGyro = gyroList.calcLastValueBlured();
        bluredGyroTime = gyroList.getBlurredTime();
    } else {
        // Without a gyro the turn rate comes from the change of the GNSS track. The stamps go in
        // as seconds, so the derivative is in degrees per second.
        if (fixTaken && fix.trackAvail) trackList.addSample(fix.groundTrack, fix.timeStamp / 1000.0);
        const double rate = trackList.getDerivativeList()->getNewestValue();
        // Only the vertical axis can be known this way: 3 degrees per second become (0, 0.052, 0)
        // rad/s.
        bluredGyro = Vec3(0, rate / kDegreesPerRadian, 0);
        bluredGyroTime = cycleTime;
    }
}

// Feeds the estimators before selectReferences asks for their results. A sensor that delivered
// nothing in this pass is left out, and the bluredGyro made from tracks is not passed on.
void FusionThread::estimatorInputs(double time) {
    const double variation = magneticVariation;
    const bool recommendation = headingRecommendation;
    forEachEstimator([&](IRotationEstimation* e) {
        e->setIterationTime(time);
        e->setHeadingRecommendation(recommendation, variation);
        if (accAvail) {
            e->setAcc_rel(&acc, time);
            e->setBluredAcc_rel(&bluredAcc, bluredAccTime);
        }
        if (magAvail) {
            e->setMag_rel(&mag, time);
            e->setBluredMag_rel(&bluredMag, bluredMagTime);
        }
        if (gyroAvail) {
            e->setGyro_rel(&gyro, time);
            e->setBluredGyro_rel(&bluredGyro, bluredGyroTime);
            e->setDeltaRotation(&delta, deltaT0, deltaT1);
        }
        if (airDataAvail) e->setTrueAirspeed(&trueAirspeed, time);
        e->calculateMultiPassConstants();
    });
}

void FusionThread::selectReferences() {
    warnings.fill(ISensor::WRONG);
    for (int t : {ISensorData::GPS, ISensorData::POSITION, ISensorData::ALTITUDE, ISensorData::GROUND_SPEED,
                  ISensorData::VERTICAL_SPEED}) {
        warnings[static_cast<std::size_t>(t)] = gnssWarningLevel;
    }
    warnings[ISensorData::TURN_RATE] = gyroAvail ? ISensor::GOOD : ISensor::WRONG;
    warnings[ISensorData::AIR_SPEED] = airDataAvail ? ISensor::GOOD : ISensor::WRONG;
    // Relies on the order of the enum: each type from INSIDE_PRESSURE to GLIDESLOPE gets GOOD
    // here, whether or not data came in.
    for (int t = ISensorData::INSIDE_PRESSURE; t <= ISensorData::GLIDESLOPE; ++t) {
        warnings[static_cast<std::size_t>(t)] = ISensor::GOOD;
    }
    // Cleared first, so a mode that picks no estimator, or an empty slot, leaves no reference and
    // a convergence of 0.
    references.clear();
    convergence = 0.0;
    axisReliability = Vec3(0, 0, 0);
    referenceUsable = false;
    fusionToken = nullptr;
    using F = IRotationEstimationFactory;
    // Mode 0 chooses by what is available: GNSS, air data, both together, or assumed speeds when
    // neither gives one. The other modes fix the procedure.
    switch (engine->settings.estimatorMode) {
        case 0:
            if (gnssUsable) {
                if (airDataAvail) {
                    averagedPair();
                } else {
                    singleProcedure(F::DELTA_ROTATIONS);
                }
            } else if (fix.satellites > 3 && fix.groundSpeed <= 5.0) {
                singleProcedure(airDataAvail ? F::SPEED_AND_GYRO_AND_ACC : F::DELTA_ROTATIONS);
            } else if (airDataAvail) {
                singleProcedure(F::SPEED_AND_GYRO_AND_ACC);
            } else {
                particleProcedure();
            }
            break;
        case 1:
        // The two modes differ in publish, where mode 2 shows the reference itself instead of the
        // integrated attitude.
        case 2: singleProcedure(engine->settings.estimatorType); break;
        case 3: particleProcedure(); break;
        case 4: singleProcedure(F::DELTA_ROTATIONS); break;
        default: break;
    }
}

void FusionThread::singleProcedure(int type) {
    // The type can come straight from the settings, so it is checked before it is used as an
    // index.
    if (type < 0 || type >= InternalSensorFusion::kEstimatorCount) return;
    IRotationEstimation* e = engine->estimators[static_cast<std::size_t>(type)];
    if (e == nullptr) return;
    e->setWarningLevels(warnings.data(), gnssWarningLevel);
    Matrix3x3 m;
    referenceUsable = e->calculateRotationMatrix(m);
    // Added whatever the estimator answers: fusionStep sorts out what is no rotation, and
    // referenceUsable only decides about learning the gyro offset.
    references.push_back(m);
    convergence = e->getConvergenceParameter();
    axisReliability = e->getAxisReliability();
    // A fixed mode runs its estimator whatever the GNSS state, so the estimator itself has to
    // agree before gyro offsets are learned from it.
    if (referenceUsable && engine->settings.estimatorMode != 0) referenceUsable = e->usableForGyroCalibration();
    debugLine("single refrot slerpPerSecond: ", convergence, " finalType: ", type);
    fusionToken = e;
}

// Uses both estimators and averages their convergence and axis reliability; one that is missing or
// fails is left out.
void FusionThread::averagedPair() {
    int n = 0;
    for (int type : {IRotationEstimationFactory::DELTA_ROTATIONS, IRotationEstimationFactory::SPEED_AND_GYRO_AND_ACC}) {
        IRotationEstimation* e = engine->estimators[static_cast<std::size_t>(type)];
        if (e == nullptr) continue;
        Matrix3x3 m;
        if (!e->calculateRotationMatrix(m)) continue;
        e->setWarningLevels(warnings.data(), gnssWarningLevel);
        references.push_back(m);
        // Running mean over the estimators taken so far: 0.2 alone gives 0.2, then 0.4 gives (0.2
        // * 1 + 0.4) / 2 = 0.3.
        convergence = (convergence * n + e->getConvergenceParameter()) / (n + 1);
        axisReliability = (axisReliability * n + e->getAxisReliability()) / (n + 1);
        ++n;
    }
    referenceUsable = n > 0;
    // A token of its own, so the gyro fusion sees a change of source when the thread switches
    // between the pair and a single estimator.
    fusionToken = &pairToken;
}

// Covers an unknown speed with 50 references, one for each assumed speed from 0 to
// particleMaxSpeed, and leaves the blending to fuseN.
void FusionThread::particleProcedure() {
    IRotationEstimation* e = engine->estimators[IRotationEstimationFactory::FIXED_VELOCITY_DELTA_ROTATIONS];
    if (e == nullptr) return;
    e->setWarningLevels(warnings.data(), gnssWarningLevel);
    for (int i = 0; i < 50; ++i) {
        // The divisor is a double, since whole-number division would give 0 for all but the last
        // step. That step is exactly particleMaxSpeed, so the estimator is left with its usual
        // fallback speed.
        e->setFallbackSpeed(i / 49.0 * particleMaxSpeed);
        Matrix3x3 m;
        e->calculateRotationMatrix(m);
        references.push_back(m);
    }
    convergence = e->getConvergenceParameter();
    axisReliability = e->getAxisReliability();
    debugLine("particles:", 50, " maxV: ", particleMaxSpeed);
    // Assumed speeds must not teach the gyro bias: with false, fusionStep skips checkGyroOffset.
    referenceUsable = false;
    fusionToken = e;
}

// Runs before fusionStep, which uses convergence. The jerk comes from the twice smoothed
// accelerations that sampleLists feeds; what follows the call is debug text.
void FusionThread::convergenceFactor(double time) {
    const ConvergenceFactor::Step step =
        factor.apply(convergence, time, bluredAccList.getDerivativeList()->calcLastValueBlured(),
                     integrated.getColumn(1).Y, fix.groundSpeed, positionUsable);
    if (!step.applied) return;
    if (step.forced) debugLine("normal convergence forced");
    debugLine("jerk: ", step.jerk);
    debugLine("factor: ", step.factor);
    debugLine("factorFilter: ", step.filter);
}

void FusionThread::fusionStep(double time) {
    // Held for the whole step, because the biases, the matrix and the change flags must be read,
    // used and cleared as one.
    std::lock_guard<std::mutex> guard(engine->calibrationMutex);
    if (engine->calibrationMatrixChanged || engine->calibrationBiasChanged) factor.calibrationChanged(time);
    IRawSource* source = engine->currentSource;
    // The change flags stay set on this return, so a calibration made while the source is away is
    // handed over when it comes back.
    if (source == nullptr || !currentConnected || engine->gyroCalibrationRunning || !accAvail || !gyroAvail) return;
    // A reference: after the addition further down it shows the new bias, which the log line and
    // the source need.
    const Vec3& bias = engine->gyroBias;
    if (engine->calibrationMatrixChanged) {
        source->setCalibrationMatrix(threadInfo.get(), engine->calibrationMatrix);
        gyroFusion->setCalibrationMatrix(engine->calibrationMatrix);
    }
    if (engine->calibrationBiasChanged) {
        source->setCalibrationBias(threadInfo.get(), bias.X, bias.Y, bias.Z, engine->accLenBias);
        // A pass that hands over a bias does not blend; what was learned about the offset belongs
        // to the old bias and is discarded.
        gyroFusion->resetAutoCalib();
        gyroFusion->OnManuallyCalibrated(static_cast<double>(engine->manualCalibrationTime),
                                         static_cast<double>(engine->autoCalibrationTime));
    } else {
        // A reference that is not finite, or no rotation, would make the blend, and with it the
        // attitude, the same.
        std::vector<Matrix3x3> usableReferences;
        usableReferences.reserve(references.size());
        for (const Matrix3x3& m : references) {
            if (rotationMatrix(m)) usableReferences.push_back(m);
        }
        Matrix3x3 result;
        // The order counts: a convergence that is not finite keeps fuseN from running, and result
        // is looked at only after fuseN has reported success. On failure the source gets no new
        // attitude.
        if (std::isfinite(convergence) &&
            gyroFusion->fuseN(time, integrated, usableReferences, convergence, fusionToken, axisReliability, result) &&
            finiteMatrix(result)) {
            source->setInterpolatedMatrix(threadInfo.get(), result);
        }
        Vec3 offset(0, 0, 0);
        if (referenceUsable && gyroFusion->checkGyroOffset(time, offset, 60.0, 0.1) && finite(offset)) {
            engine->gyroBias += offset;
            std::ostringstream line;
            line << "autocalib: offset: " << offset.X * kDegreesPerRadian << ", " << offset.Y * kDegreesPerRadian << ", "
                 << offset.Z * kDegreesPerRadian << " new calib: " << bias.X * kDegreesPerRadian << ", " << bias.Y * kDegreesPerRadian
                 << ", " << bias.Z * kDegreesPerRadian;
            logLine(line.str());
            // Handed over directly and without the flag, so the reset of the automatic calibration
            // above does not run for its own result.
            source->setCalibrationBias(threadInfo.get(), bias.X, bias.Y, bias.Z, engine->accLenBias);
        }
    }
    engine->calibrationMatrixChanged = false;
    engine->calibrationBiasChanged = false;
}

// Writes the pass's results into engine->working under fusionMutex, so a reader that takes the
// same mutex sees one consistent set.
void FusionThread::publish(double time) {
    std::lock_guard<std::mutex> guard(engine->fusionMutex);
    FusionData& w = engine->working;
    const FusionSettings& settings = engine->settings;
    if (engine->fallbackSpeedChanged) {
        engine->fallbackSpeedChanged = false;
        particleMaxSpeed = kMsPerKnot * settings.fallbackSpeed;
        forEachEstimator([&](IRotationEstimation* e) { e->setFallbackSpeed(particleMaxSpeed); });
    }
    engine->workingWarnings = warnings;
    // Without an attitude the turn rate is the change of the received tracks.
    headingTurned = !settings.attitudeEnabled && rawBrought.track &&
                    addRateSample(engine->headingSamples, rawFix.groundTrack, time, 0.025, 1.0, true, 1.0);
    markReceipts();
    const int mode = settings.estimatorMode;
    // A reference that is not finite, or no rotation, is not published; the attitude then stays
    // as it was.
    const bool referenceShown = !references.empty() && rotationMatrix(references.front());
    if (mode == 2) debugLine("Mode: only refRot");
    // Shows the integrated attitude if there is a gyro, else the first reference. The last branch,
    // for no reference at all, goes back to a default matrix.
    if (mode != 2 && gyroAvail) {
        w.attitude.orientation = integrated;
    } else if (referenceShown) {
        w.attitude.orientation = references.front();
    } else if (references.empty()) {
        w.attitude.orientation = Matrix3x3();
    }
    const uint32_t attitudeStamp = gyroAvail ? toMs(lastSensorTime) : static_cast<uint32_t>(getMilliSecs());
    w.attitude.timeStamp = attitudeStamp;
    w.position.longitude = w.gps.longitude;
    w.position.latitude = w.gps.latitude;
    w.position.timeStamp = w.gps.timeStamp;
    w.altitude.altitude = w.gps.altitude;
    w.altitude.timeStamp = w.gps.timeStamp;
    if (verticalSpeedComputed()) w.verticalSpeed.verticalSpeed = velocitySlots[newestVelocitySlot].Y;
    w.verticalSpeed.timeStamp = toMs(velocityTimes.get(0));
    const Matrix3x3& m = w.attitude.orientation;
    // The third column is the forward axis, m02 its east and m22 its north part: (1, 0) gives 90
    // degrees, and west gives -90, which becomes 270.
    w.heading.heading = Angle0to360(std::atan2(m.m02, m.m22) * kDegreesPerRadian);
    w.heading.timeStamp = attitudeStamp;
    w.groundSpeed.groundSpeed = fix.groundSpeed;
    w.groundSpeed.timeStamp = fix.timeStamp;
    // Part of the rate about Z is taken off the rate about Y: with Y 0.05, Z 0.02 and a
    // contribution of 0.5 the result is 0.04 rad/s, or 2.29 degrees per second.
    w.turnRate.turnRate = (bluredGyro.Y - settings.rollContribution * bluredGyro.Z) * kDegreesPerRadian;
    w.turnRate.timeStamp = attitudeStamp;
    w.acceleration.x = bluredAcc.X;
    w.acceleration.y = bluredAcc.Y;
    w.acceleration.z = bluredAcc.Z;
    w.acceleration.timeStamp = accAvail ? toMs(lastSensorTime) : 0;

    Raw_Data& raw = w.raw;
    raw.gps = rawFix;
    raw.rawNMEA = nmea;
    raw.accAvail = accAvail;
    raw.gyrAvail = gyroAvail;
    raw.magAvail = magAvail;
    raw.gpsAvail = fixTaken;
    raw.acc = acc;
    raw.gyr = gyro;
    raw.mag = mag;
    raw.m = integrated;
    // Until a reader has copied the records, the rotations of the passes are multiplied up, so a
    // slow reader loses none: three passes of 1 degree about one axis give it 3 degrees, with a
    // window from the start of the first.
    if (engine->dataCopied) {
        engine->dataCopied = false;
        accumulatedDelta = delta;
        accumulatedDeltaStart = deltaT0;
    } else {
        // The older rotation stands on the left; matrix products do not commute, so the order must
        // stay.
        accumulatedDelta = accumulatedDelta * delta;
    }
    raw.delta = accumulatedDelta;
    raw.deltaT0 = accumulatedDeltaStart;
    raw.deltaT1 = deltaT1;

    // -300 means no value, as in the start values of the outside records; a silent sensor does not
    // go on showing its filter's last value.
    w.insidePressure.pressure = insidePressureAvail ? insidePressureFilter.value : -300.0;
    w.insidePressure.timeStamp = attitudeStamp;
    w.outsidePressure.pressure = staticPressureAvail ? staticPressureFilter.value : -300.0;
    w.outsidePressure.timeStamp = attitudeStamp;
    w.insideTemperature.temperature = insideTemperatureAvail ? insideTemperature : -300.0;
    w.insideTemperature.timeStamp = attitudeStamp;
    w.outsideTemperature.temperature = oatAvail ? oat : -300.0;
    w.outsideTemperature.timeStamp = attitudeStamp;
    // Total pressure at or below static counts as no airflow and gives 0. Without both pressures
    // the record keeps its last value and stamp.
    if (staticPressureAvail && totalPressureAvail) {
        const double total = totalPressureFilter.value, stat = staticPressureFilter.value;
        w.airSpeed.airSpeed = total > stat ? calcIndicatedAirspeed(total, stat) / kMsPerKnot : 0.0;
        w.airSpeed.timeStamp = attitudeStamp;
    }
    // Comes last because it overwrites the attitude, heading and turn rate written above with
    // values from the track.
    if (!settings.attitudeEnabled) {
        engine->workingWarnings[ISensorData::ATTITUDE] = ISensor::WRONG;
        w.attitude.orientation = createYawMatrix(fix.groundTrack / kDegreesPerRadian);
        w.heading.heading = fix.groundTrack;
        w.turnRate.turnRate =
            engine->headingSamples ? engine->headingSamples->getDerivativeList()->getNewestValue() : 0.0;
    }
}

// Works out what this pass's fix newly brought, for markReceipts. Needs rawFix, so it follows that
// assignment in cycle. A source that does not tell and repeats stamp 5000 for many passes brings
// its data in the first of them only.
void FusionThread::takeBrought() {
    // A source that does not tell what its sentences brought repeats its latest fix until a new
    // one comes: only a new stamp is a new fix. One that tells says it for each cycle, so a GGA
    // and the RMC of the same second each bring theirs, and a GGA does not bring the last RMC's
    // speed and track again.
    const bool newStamp = fixTaken && rawFix.positionAvail && (!rawFixSeen || rawFix.timeStamp != lastRawFixStamp);
    if (fixTaken && rawFix.positionAvail) {
        rawFixSeen = true;
        lastRawFixStamp = rawFix.timeStamp;
    }
    rawBrought = GPS_Data::Brought();
    if (!fixTaken || (!rawFix.brought.known && !newStamp)) return;
    rawBrought = rawFix.broughtOrAvailable();
}

// Notes for each type when a pass delivered it, so isCurrent can later tell live data from a value
// that merely stayed in its record. publish calls it with fusionMutex held and after setting
// headingTurned.
void FusionThread::markReceipts() {
    // The sensors' flags keep their last values while the current source is not connected.
    const bool live = currentConnected;
    const bool gyroIn = live && gyroAvail, accIn = live && accAvail, magIn = live && magAvail;
    const bool newFix = rawBrought.position;
    const uint64_t now = getMilliSecs();
    DataReceipts& receipts = engine->workingReceipts;
    auto mark = [&](bool delivered, std::initializer_list<ISensorData::Type> types) {
        if (!delivered) return;
        for (ISensorData::Type type : types) receipts.mark(type, now);
    };
    // Each of the fix's types only from a fix that brings it.
    mark(newFix, {ISensorData::GPS, ISensorData::POSITION});
    mark(rawBrought.altitude, {ISensorData::ALTITUDE});
    // The vertical speed only from the fix it is computed from: until then its record holds the
    // value it started with.
    mark(rawBrought.altitude && verticalSpeedComputed(), {ISensorData::VERTICAL_SPEED});
    mark(rawBrought.speed, {ISensorData::GROUND_SPEED});
    // Without an attitude of its own the engine turns the track into one.
    mark(engine->settings.attitudeEnabled ? gyroIn : rawBrought.track, {ISensorData::ATTITUDE, ISensorData::HEADING});
    mark(engine->settings.attitudeEnabled ? gyroIn : headingTurned, {ISensorData::TURN_RATE});
    mark(accIn, {ISensorData::ACCELERATION});
    mark(gyroIn || accIn || magIn || newFix, {ISensorData::RAW});
    mark(live && insideTemperatureAvail, {ISensorData::INSIDE_TEMPERATURE});
    mark(live && insidePressureAvail, {ISensorData::INSIDE_PRESSURE});
    mark(live && staticPressureAvail, {ISensorData::OUTSIDE_PRESSURE});
    mark(live && oatAvail, {ISensorData::OUTSIDE_TEMPERATURE});
    mark(live && staticPressureAvail && totalPressureAvail, {ISensorData::AIR_SPEED});
}

// Several messages of one pass go out as a single text; a pass without a message issues nothing.
void FusionThread::handOverMessage() {
    std::string text = message.str();
    if (text.empty()) return;
    if (text.back() == '\n') text.pop_back();
    engine->issueMsg(text, connectionWarning, messageDuration);
}

// Stores the magnetometer samples where start reads them, then frees the owned sources. The lists
// are cleared so the destructor deletes nothing twice, and currentSource is nulled so the engine
// keeps no pointer to a deleted source.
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

// Thread entry point. The argument must point to an InternalSensorFusion that outlives the loop.
// finish runs after the cycle that saw the exit request.
void* SocketMain(void* engine) {
    FusionThread thread(static_cast<InternalSensorFusion*>(engine));
    thread.start();
    while (thread.cycle()) {
    }
    thread.finish();
    return nullptr;
}
