/*
 * Works out where a runway's two ends lie, the course for each and its elevation, filling gaps
 * from the opposite end, the stored direction and length, or the airport. The select functions
 * that return a bool give true when the runway's own thresholds or elevations supplied the value
 * and false for a fallback. A runway with no stored threshold is also moved sideways by its L or R
 * designator, which sets parallel ones apart.
 */
#include "chart/RunwayEnds.h"

#include <cmath>
#include <cstdlib>

#include "chart/AirportElement.h"
#include "chart/Runway.h"
#include "common/mathUtils.h"

namespace {

constexpr double metresPerFoot = 0.3048;
constexpr double frameHalfExtent = 10000.0;

// The position d metres away on bearing b (degrees), through the flat frame around it.
ChartPosition moved(const ChartPosition& from, double d, double bearing) {
    // Bearings run from +Z towards +X, so 90 degrees gives (d, 0, 0); a negative d goes the
    // opposite way.
    const double b = bearing * M_PI / 180.0;
    return Vector3df642ChartPosition(from, irr::core::vector3d<double>(d * std::sin(b), 0.0, d * std::cos(b)));
}

double usedLength(const Runway& runway) {
    // 600 m stands in for an unknown length; a tiny one such as 20 feet (6.096 m) is raised to 10
    // m.
    if (runway.length <= 0) return 600.0;
    const double l = runway.length * metresPerFoot;
    return l > 10.0 ? l : 10.0;
}

std::string twoDigits(int n) {
    std::string s = std::to_string(n);
    return s.size() == 1 ? "0" + s : s;
}

}  // namespace

bool selectRunwayDirection(Runway* runway, bool end0, double& direction) {
    if (runway->hasThreshold0 && runway->hasThreshold1) {
        direction = end0 ? calcBearing2(runway->threshold0, runway->threshold1)
                         : calcBearing2(runway->threshold1, runway->threshold0);
        return true;
    }
    direction = end0 ? runway->direction : Angle0to360(runway->direction + 180.0);
    return false;
}

bool selectThreshholdElevation(AirportElement* airport, Runway* runway, bool end0, int& elevation) {
    if (end0 && runway->hasThresholdElevation0) {
        elevation = runway->thresholdElevation0;
        return true;
    }
    if (!end0 && runway->hasThresholdElevation1) {
        elevation = runway->thresholdElevation1;
        return true;
    }
    elevation = airport->elevation;
    return false;
}

bool selectThreshholdPosition(AirportElement* airport, Runway* runway, bool end0, ChartPosition& position) {
    const double length = usedLength(*runway);
    // Direction 90 and 6000 feet give 1828.8 m and back = 270. With no threshold stored, end 0
    // lies 914.4 m west of the airport and end 1, by the negative distance, 914.4 m east; with one
    // stored, the other lies the full length away.
    const double back = Angle0to360(runway->direction + 180.0);
    if (end0) {
        if (runway->hasThreshold0) {
            position = runway->threshold0;
            return true;
        }
        position = runway->hasThreshold1 ? moved(runway->threshold1, length, back)
                                         : moved(airport->position, length / 2, back);
        return false;
    }
    if (runway->hasThreshold1) {
        position = runway->threshold1;
        return true;
    }
    position = runway->hasThreshold0 ? moved(runway->threshold0, -length, back)
                                     : moved(airport->position, -length / 2, back);
    return false;
}

void correctThreshholdPosition(Runway* runway, irr::core::vector3d<double>& p0, irr::core::vector3d<double>& p1) {
    if (runway->hasThreshold0 || runway->hasThreshold1 || runway->designator0.empty()) return;
    const char side = runway->designator0.back();
    if (side != 'L' && side != 'R') return;
    const double dx = p1.X - p0.X;
    const double dz = p1.Z - p0.Z;
    const double lengthSq = dx * dx + dz * dz;
    // Coinciding ends have no course, and the division below would be by zero.
    if (lengthSq == 0.0) return;
    const double len = std::sqrt(lengthSq);
    // Unit vector to the right of the course from p0 to p1: heading +Z gives +X.
    const irr::core::vector3d<double> right(dz / len, 0.0, -dx / len);
    double shift;
    if (runway->width < 0) {
        shift = 36.576;
    } else {
        // Four widths in feet, capped at 300 feet (91.44 m): width 50 gives 60.96 m, width 100 the
        // cap.
        const double w = 4.0 * runway->width;
        shift = w > 300.0 ? 91.44 : metresPerFoot * w;
    }
    const double s = side == 'L' ? -shift : shift;
    p0.X += s * right.X;
    p0.Z += s * right.Z;
    p1.X += s * right.X;
    p1.Z += s * right.Z;
}

void selectAndCorrectThresholdPositions(AirportElement* airport, Runway* runway, ChartPosition& end0,
                                        ChartPosition& end1) {
    selectThreshholdPosition(airport, runway, true, end0);
    selectThreshholdPosition(airport, runway, false, end1);
    // A runway with a stored threshold or no designator cannot be shifted, so it skips the round
    // trip through the airport's flat frame.
    if (runway->hasThreshold0 || runway->hasThreshold1 || runway->designator0.empty()) return;
    irr::core::vector3d<double> p0 = ChartPosition2Vector3df64(airport->position, end0, 0.0, frameHalfExtent);
    irr::core::vector3d<double> p1 = ChartPosition2Vector3df64(airport->position, end1, 0.0, frameHalfExtent);
    correctThreshholdPosition(runway, p0, p1);
    end0 = Vector3df642ChartPosition(airport->position, p0);
    end1 = Vector3df642ChartPosition(airport->position, p1);
}

void checkPosLengthAccuracy(Runway& runway) {
    if (!runway.hasThreshold0 || !runway.hasThreshold1 || runway.length <= 0) return;
    const double l = runway.length * metresPerFoot;
    const double e = std::fabs(calcDistance2(runway.threshold0, runway.threshold1) - l);
    // The smaller limit decides: 3000 feet (914.4 m) is marked low from 457.2 m off, 10000 feet
    // (3048 m) from 1000 m off.
    if (e >= 0.5 * l || e >= 1000.0) runway.accuracy = 1;
}

std::string dir2Label(float direction) {
    const float x = static_cast<float>(Angle0to360(direction)) / 10.0f;
    // Rounds to tens: 94 gives 09, 358 gives 36, and 4 rounds to 0, which is shown as 36.
    const int n = static_cast<int>(x + 0.5f);
    return n == 0 ? std::string("36") : twoDigits(n);
}

// No wrapping here, unlike dir2Label: 90 gives 09 and 0 gives 00.
std::string RunwayDir(int direction) {
    return twoDigits(static_cast<int>(static_cast<float>(direction) / 10.0f + 0.5f));
}
