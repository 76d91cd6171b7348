#pragma once
// The fusion thread of one InternalSensorFusion, as an object: start-up, one cycle and the end
// are separate steps, so SocketMain only loops over them and tests step cycles on the manual
// clock. Everything here runs on the fusion thread; the engine's members are reached under the
// engine's locks.
//
// A cycle visits every source (the first connected one that offers a fix supplies it), reads the
// current source's samples, releases the sources, and hands the cycle's connection lines to the
// engine as one message.
#include <vector3d.h>

#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/Matrix3x3.h"
#include "fusion/ConvergenceFactor.h"
#include "fusion/EfficientLowPassFilter.h"
#include "fusion/FIFOBuffer.h"
#include "fusion/GPS_Data.h"
#include "fusion/GPS_Filter.h"
#include "fusion/InternalSensorFusion.h"
#include "fusion/Ransac.h"
#include "fusion/SampleList.h"

class GyroFusion;
class IRawSource;
class IRotationEstimation;
class ThreadInfo;

// Outcome of the first GNSS usability test of a cycle.
enum class GnssOutcome { GOOD, SLOW, BAD };

class FusionThread {
public:
    explicit FusionThread(InternalSensorFusion* engine);
    ~FusionThread();
    FusionThread(const FusionThread&) = delete;
    FusionThread& operator=(const FusionThread&) = delete;

    // Builds the source list, seeds the magnetometer fit and reports the source ready.
    void start();
    // One cycle; false once the cycle saw the stop request (the thread then ends).
    bool cycle();
    // Leaves the fit's readings with the engine and deletes the sources it made.
    void finish();

    // ---- Reading, for the tests ----
    const std::vector<IRawSource*>& getSources() const { return sources; }
    const std::vector<InternalSensorFusion::ConnectionState>& getStates() const { return states; }
    bool isFixTaken() const { return fixTaken; }
    bool isAccAvailable() const { return accAvail; }
    bool isGyroAvailable() const { return gyroAvail; }
    bool isMagAvailable() const { return magAvail; }
    const irr::core::vector3d<double>& getAcc() const { return acc; }
    const GPS_Data& getFix() const { return fix; }
    GnssOutcome getGnssOutcome() const { return gnssOutcome; }
    bool isGnssUsable() const { return gnssUsable; }
    bool isPositionUsable() const { return positionUsable; }
    ISensor::WarningLevel getGnssWarningLevel() const { return gnssWarningLevel; }
    GPS_Filter::FilterResult getFilterResult() const { return filterResult; }
    double getMagneticVariation() const { return magneticVariation; }
    bool getHeadingRecommendation() const { return headingRecommendation; }
    int getNewFixCounter() const { return newFixCounter; }
    double getTrueAirspeed() const { return trueAirspeed; }
    bool isAirDataAvailable() const { return airDataAvail; }
    // The reference rotations of the cycle, the token that named their source and whether the
    // reference may calibrate the gyro.
    const std::vector<Matrix3x3>& getReferences() const { return references; }
    const void* getFusionToken() const { return fusionToken; }
    bool isReferenceUsable() const { return referenceUsable; }
    double getParticleMaxSpeed() const { return particleMaxSpeed; }
    const void* getPairToken() const { return &pairToken; }
    // Lines of the bad-GNSS report written to standard output, and those left out since.
    int getBadGnssReports() const { return badGnssReports; }
    // The debug text of the last cycle (empty unless the settings ask for it).
    const std::string& getLastDebugText() const { return lastDebugText; }

private:
    void visitSources(unsigned int clockMs);
    void readCurrentSource(double time);
    // A delivered sample that is finite replaces the kept one; a non-finite one counts as not
    // delivered this cycle (logged at most once a second).
    bool readVector(bool delivered, const irr::core::vector3d<double>& read, irr::core::vector3d<double>& kept,
                    const char* what, double time);
    void magnetometerStep(const irr::core::vector3d<double>& raw);
    void restCalibration(double time);
    void handOverMessage();
    bool readScalar(bool delivered, double read, double& kept, const char* what, double time);
    void logNonFinite(const char* what, double time);

    // GNSS steps of a cycle.
    void gnssSourceChange(double time);
    void gnssFilter(double time);
    void firstUsabilityTest(double time, unsigned int clockMs);
    void newFix(double time);
    void gnssRecord(double time);
    void extrapolatePosition(double time);
    void secondUsabilityTest(double time);
    bool trackKnown(double time) const;
    bool verticalSpeedComputed() const;
    // Attitude steps of a cycle.
    void sampleLists();
    void estimatorInputs(double time);
    void selectReferences();
    void singleProcedure(int type);
    void averagedPair();
    void particleProcedure();
    void convergenceFactor(double time);
    void fusionStep(double time);
    void publish(double time);
    // Marks the output types whose inputs this cycle delivered.
    void markReceipts();
    // What the fix the sources delivered in this cycle brought anew (rawBrought).
    void takeBrought();

    template <class F>
    void forEachEstimator(F f);
    // One line of the cycle's debug text, when there is one.
    template <class... A>
    void debugLine(const A&... parts);

    InternalSensorFusion* engine;
    std::unique_ptr<ThreadInfo> threadInfo;
    std::vector<IRawSource*> sources;
    std::vector<bool> owned;
    std::vector<InternalSensorFusion::ConnectionState> states;
    std::unique_ptr<GyroFusion> gyroFusion;
    SphereModel sphere;
    Ransac ransac{10.0, 100};

    // The current source's latest values, kept from cycle to cycle.
    irr::core::vector3d<double> acc{0.0, -9.81, 0.0};
    irr::core::vector3d<double> gyro{0.0, 0.0, 0.0};
    irr::core::vector3d<double> mag{0.0, 0.0, 1.0};
    bool accAvail = false;
    bool gyroAvail = false;
    bool magAvail = false;
    Matrix3x3 integrated;
    Matrix3x3 delta;
    double deltaT0 = 0.0;
    double deltaT1 = 0.0;
    double lastSensorTime = 0.0;
    double lastNonFiniteLog = -1e300;
    int nonFiniteCount = 0;

    // Air data.
    double insideTemperature = 0.0, oat = 0.0;
    double insidePressure = 1013.25, staticPressure = 1013.25, totalPressure = 1013.25;
    bool insideTemperatureAvail = false, oatAvail = false;
    bool insidePressureAvail = false, staticPressureAvail = false, totalPressureAvail = false;
    bool airDataAvail = false;
    double trueAirspeed = 0.0;  // m/s
    bool currentConnected = false;

    // GNSS state.
    GPSLowPassFilter lowPass{1.0 / 3.0};
    GPS_Filter gpsFilter;
    Extended_Acceleration_Subfilter* accelerationSubfilter = nullptr;  // owned by gpsFilter
    unsigned int reliableTimeoutMs = 6000;
    FIFOBuffer<double> longitudes{3, 0.0}, latitudes{3, 0.0}, altitudes{3, 0.0}, tracks{3, 0.0}, speeds{3, 0.0};
    FIFOBuffer<double> fixTimes{3, 0.0};
    irr::core::vector3d<double> velocitySlots[2];
    int newestVelocitySlot = 0;
    FIFOBuffer<double> velocityTimes{2, 0.0};
    SampleList<irr::core::vector3d<double>, double> gnssVelocities;
    SampleList<irr::core::vector3d<double>, double> gnssAccelerations;
    irr::core::vector3d<double> gnssAcceleration{0.0, 0.0, 0.0};
    int newFixCounter = 0;
    // The cycle time of the last fix that brought a track.
    double lastTrackTime = -1e300;
    uint32_t previousTimeStamp = 0;
    unsigned int timeStampChangeClock = 0;
    double lastAcceptedGnssTime = 0.0;
    GPS_Filter::FilterResult previousResult = GPS_Filter::REJECTED;
    IRawSource* previousGnssSource = nullptr;
    bool fast = false;
    double magneticVariation = 0.0;
    double lastVariationTime = -60.0;
    double lastBadGnssReport = -1e300;
    int badGnssLeftOut = 0;
    int badGnssReports = 0;

    // Sensor-frame lists and filters.
    SampleList<irr::core::vector3d<double>, double> magList;
    SampleList<irr::core::vector3d<double>, double> accList;
    SampleList<irr::core::vector3d<double>, double> bluredAccList;
    SampleList<irr::core::vector3d<double>, double> gyroList;
    SampleList<double, double> trackList;
    EfficientLowPassFilter<double, double> insidePressureFilter{1.6094379124341003, 0.001, 1013.25};
    EfficientLowPassFilter<double, double> staticPressureFilter{2.3025850929940455, 0.001, 1013.25};
    EfficientLowPassFilter<double, double> totalPressureFilter{2.3025850929940455, 0.001, 1013.25};
    ConvergenceFactor factor;
    double particleMaxSpeed = 60.0;
    Matrix3x3 accumulatedDelta;
    double accumulatedDeltaStart = 0.0;
    char pairToken = 0;

    // The cycle's quantities.
    GPS_Data fix;
    GPS_Data rawFix;
    // The stamp of the last fix a source delivered, to tell a new fix from the same one again.
    uint32_t lastRawFixStamp = 0;
    bool rawFixSeen = false;
    // Which of the position, altitude, speed and track the sentences taken in this cycle brought
    // themselves: from a source that tells, what it tells; from one that does not, the fix's
    // flags, once per new stamp. Nothing when no fix was taken.
    GPS_Data::Brought rawBrought;
    // Without an attitude: the track of this cycle gave a turn rate.
    bool headingTurned = false;
    IRawSource* gnssSource = nullptr;
    GPS_Filter::FilterResult filterResult = GPS_Filter::REJECTED;
    GnssOutcome gnssOutcome = GnssOutcome::BAD;
    ISensor::WarningLevel gnssWarningLevel = ISensor::MAYBE_WRONG;
    bool positionUsable = false;
    bool gnssUsable = false;
    bool headingRecommendation = false;
    bool timeStampChanged = false;
    unsigned int fixAgeMs = 0;
    irr::core::vector3d<double> bluredAcc, bluredMag, bluredGyro;
    double bluredAccTime = 0.0, bluredMagTime = 0.0, bluredGyroTime = 0.0;
    std::array<ISensor::WarningLevel, ISensorData::TYPE_COUNT> warnings{};
    std::vector<Matrix3x3> references;
    double convergence = 0.0;
    irr::core::vector3d<double> axisReliability{0.0, 0.0, 0.0};
    bool referenceUsable = false;
    const void* fusionToken = nullptr;
    double cycleTime = 0.0;
    bool fixTaken = false;
    std::string nmea;
    bool allConnected = true;
    bool connectionWarning = false;
    std::ostringstream message;
    std::unique_ptr<std::stringstream> debug;
    std::string lastDebugText;
    int messageDuration = 30000;
    bool detailsDue = true;
};

// The body of the fusion thread: start-up, cycles until the stop request, the end.
void* SocketMain(void* engine);
