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

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/Matrix3x3.h"
#include "fusion/GPS_Data.h"
#include "fusion/InternalSensorFusion.h"
#include "fusion/Ransac.h"

class GyroFusion;
class IRawSource;
class ThreadInfo;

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

private:
    void visitSources(unsigned int clockMs);
    void readCurrentSource(double time);
    // A delivered sample that is finite replaces the kept one; a non-finite one counts as not
    // delivered this cycle (logged at most once a second).
    bool readVector(bool delivered, const irr::core::vector3d<double>& read, irr::core::vector3d<double>& kept,
                    const char* what, double time);
    void magnetometerStep(const irr::core::vector3d<double>& raw);
    void handOverMessage();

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

    // The cycle's quantities.
    GPS_Data fix;
    bool fixTaken = false;
    std::string nmea;
    bool allConnected = true;
    bool connectionWarning = false;
    std::ostringstream message;
    int messageDuration = 2000;
    bool detailsDue = true;
};

// The body of the fusion thread: start-up, cycles until the stop request, the end.
void* SocketMain(void* engine);
