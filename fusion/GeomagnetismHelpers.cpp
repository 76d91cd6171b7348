/*
 * Evaluates the spherical-harmonic main field at a point and date and turns it into a rotation
 * matrix from which variation and inclination are read. The coefficient text is parsed once into
 * magneticModel; for each evaluation timelyModifyModel writes a copy moved to the wanted year into
 * timedMagneticModel, and synthesizeField sums that copy. The models, the date and the load flag
 * are shared, so the functions that use them take magMutex first and the helpers rely on it being
 * held. Loading has to precede taking the date, because the check of the date reads the model's
 * epoch.
 */
#include "fusion/GeomagnetismHelpers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "core/Logger.h"
#include "fusion/WMM_COF.h"
#include "common/timing.h"

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// The model is published for the five years after its epoch.
constexpr double kModelLifeYears = 5.0;
constexpr int64_t kSecondsPerDay = 86400;

// Spherical-harmonic coefficients in nanotesla (and nanotesla per year), indexed n(n+1)/2 + m;
// element 0 is unused and held at zero.
struct MagneticModel {
    double epoch = 0.0;
    std::string name;
    int nMax = 0;
    int nMaxSecVar = 0;
    std::vector<double> g, h, gDot, hDot;

    // terms is the highest index, not a count, hence the extra element: degree 12 gives 12 * 13 /
    // 2 + 12 = 90 in loadModel, so 91 slots with termIndex(12, 12) = 90 as the last.
    void allocate(int terms) {
        g.assign(static_cast<size_t>(terms) + 1, 0.0);
        h = gDot = hDot = g;
    }
};

// WGS-84, with the geomagnetic reference radius; lengths in kilometres.
struct Ellipsoid {
    double a = 6378.137;
    double b = 6356.7523142;
    double fla = 1.0 / 298.257223563;
    double epssq = 1.0 - (6356.7523142 * 6356.7523142) / (6378.137 * 6378.137);
    double eps = std::sqrt(1.0 - (6356.7523142 * 6356.7523142) / (6378.137 * 6378.137));
    // Scales the expansion in synthesizeField and is unrelated to the axes above, which serve to
    // convert the position.
    double re = 6371.2;
};

// Guards the variables below, down to ellip. std::mutex is not recursive, so a helper called under
// the lock must not lock it again.
std::mutex magMutex;
// True until a load has finished; refreshDate also reads it as "no date taken yet".
bool mustInit = true;
double decimalYear = 0.0;
int64_t decimalYearDay = 0;  // UTC day number the date was taken on
MagneticModel magneticModel;
MagneticModel timedMagneticModel;
// Highest degree loaded so far. loadModel only raises it, and it sizes timedMagneticModel.
int nMax = 0;
Ellipsoid ellip;

// Packs the triangle row by row: (1,0) is 1, (1,1) is 2, (2,0) is 3. Holds only for 0 <= m <= n;
// (1,2) would give 3 and collide with (2,0).
int termIndex(int n, int m) {
    return n * (n + 1) / 2 + m;
}

// Leading integer of a line; false when the line has none.
bool leadingInteger(const char* line, long* value) {
    char* end = nullptr;
    *value = std::strtol(line, &end, 10);
    return end != line;
}

int findModelDegree() {
    int degree = 0;
    for (int i = 1; wmmCofFile[i] != nullptr; ++i) {
        long value = 0;
        if (!leadingInteger(wmmCofFile[i], &value) || value >= 99999) break;
        if (value > degree) degree = static_cast<int>(value);
    }
    return degree;
}

// Needs two passes over the text: the degree must be known before the arrays are sized, and the
// second pass stores by index into them.
void loadModel() {
    const int degree = findModelDegree();
    magneticModel.allocate(degree * (degree + 1) / 2 + degree);
    magneticModel.nMax = magneticModel.nMaxSecVar = degree;

    std::istringstream header(wmmCofFile[0]);
    header >> magneticModel.epoch >> magneticModel.name;
    if (magneticModel.name.size() > 31) magneticModel.name.resize(31);

    for (int i = 1; wmmCofFile[i] != nullptr && std::strncmp(wmmCofFile[i], "9999", 4) != 0; ++i) {
        int n = 0, m = 0;
        double g = 0, h = 0, gDot = 0, hDot = 0;
        // A line without all six numbers is passed over, leaving its term at the zero from
        // allocate. If a pair n, m occurs twice, the later line wins.
        if (std::sscanf(wmmCofFile[i], "%d %d %lf %lf %lf %lf", &n, &m, &g, &h, &gDot, &hDot) != 6) continue;
        // Terms outside the degree found have no slot.
        if (m > n || m < 0 || n < 1 || n > degree) continue;
        const size_t k = static_cast<size_t>(termIndex(n, m));
        magneticModel.g[k] = g;
        magneticModel.h[k] = h;
        magneticModel.gDot[k] = gDot;
        magneticModel.hDot[k] = hDot;
    }

    if (degree > nMax) nMax = degree;
    timedMagneticModel.allocate((nMax + 1) * (nMax + 2) / 2);
    ellip = Ellipsoid();
}

// Calendar year plus the day of the year (0 for 1 January) over 365, in UTC.
double decimalYearOf(int64_t epochSeconds) {
    const std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    // tm_year counts from 1900 and tm_yday from 0: 1 July of a common year has tm_yday 181, which
    // adds 181 / 365 = 0.496.
    return (utc.tm_year + 1900) + utc.tm_yday / 365.0;
}

// Rounds down, where integer division truncates towards zero: -1 s divides to day 0 and is
// corrected to -1, while -86400 s divides exactly and stays -1.
int64_t dayNumber(int64_t epochSeconds) {
    const int64_t day = epochSeconds / kSecondsPerDay;
    return (epochSeconds < 0 && day * kSecondsPerDay != epochSeconds) ? day - 1 : day;
}

void warnIfOutsideModelLife(double year) {
    // The interval is half open: with an epoch of 2000.0, 2004.99 passes and 2005.0 warns. The
    // warning does not stop the evaluation.
    if (year >= magneticModel.epoch && year < magneticModel.epoch + kModelLifeYears) return;
    std::ostringstream text;
    text << "Magnetic model " << magneticModel.name << " is valid from " << magneticModel.epoch << " to "
         << magneticModel.epoch + kModelLifeYears << "; the magnetic variation for " << year
         << " is extrapolated and may be wrong";
    if (logger)
        logger->log(text.str(), 3, 0);
    else
        std::cerr << text.str() << std::endl;
}

// Takes the date afresh when the UTC day has changed since it was last taken. Caller holds magMutex.
void refreshDate() {
    const int64_t now = getEpochSecs();
    const int64_t day = dayNumber(now);
    // Also limits the warning to once per UTC day, since a day already seen returns here. During
    // loading mustInit is still true, so the date is taken whatever day is stored.
    if (!mustInit && day == decimalYearDay) return;
    decimalYear = decimalYearOf(now);
    decimalYearDay = day;
    warnIfOutsideModelLife(decimalYear);
}

// Loads the model at the first call; caller holds magMutex.
void ensureLoaded() {
    if (!mustInit) return;
    loadModel();
    refreshDate();
    // Cleared last, because refreshDate above depends on it still being set.
    mustInit = false;
    std::cout << "decimalYear: " << decimalYear << std::endl;
}

// Moves the coefficients to the date: linear secular variation from the epoch.
void timelyModifyModel(double year) {
    // Negative for a year before the epoch, which extrapolates backwards. With g = -100, gDot = 10
    // and dt = 2 the moved g is -80. Starting from magneticModel each time keeps repeated calls
    // from adding up the change.
    const double dt = year - magneticModel.epoch;
    timedMagneticModel.epoch = magneticModel.epoch;
    timedMagneticModel.name = magneticModel.name;
    timedMagneticModel.nMax = magneticModel.nMax;
    timedMagneticModel.nMaxSecVar = magneticModel.nMaxSecVar;
    for (int n = 1; n <= magneticModel.nMax; ++n)
        for (int m = 0; m <= n; ++m) {
            const size_t k = static_cast<size_t>(termIndex(n, m));
            const bool varies = n <= magneticModel.nMaxSecVar;
            timedMagneticModel.g[k] = magneticModel.g[k] + (varies ? dt * magneticModel.gDot[k] : 0.0);
            timedMagneticModel.h[k] = magneticModel.h[k] + (varies ? dt * magneticModel.hDot[k] : 0.0);
            timedMagneticModel.gDot[k] = magneticModel.gDot[k];
            timedMagneticModel.hDot[k] = magneticModel.hDot[k];
        }
}

// Field of timedMagneticModel at a geodetic position, in the geodetic frame (north, east, down).
GeomagneticField synthesizeField(double longitudeDeg, double latitudeDeg, double heightKm) {
    const MagneticModel& mm = timedMagneticModel;
    const int nmax = mm.nMax;

    // Geodetic to geocentric spherical coordinates on the ellipsoid.
    const double lat = latitudeDeg * kDegToRad;
    const double sinLat = std::sin(lat), cosLat = std::cos(lat);
    // Radius of curvature in the prime vertical. xp and zp are then the distances from the Earth's
    // axis and from the equatorial plane, to which the height is added along the ellipsoid's
    // normal.
    const double rc = ellip.a / std::sqrt(1.0 - ellip.epssq * sinLat * sinLat);
    const double xp = (rc + heightKm) * cosLat;
    const double zp = (rc * (1.0 - ellip.epssq) + heightKm) * sinLat;
    const double r = std::sqrt(xp * xp + zp * zp);
    const double geocentricLat = std::asin(zp / r);

    // Legendre functions of cos(colatitude) in Gauss normalisation, their colatitude
    // derivatives, and for m >= 1 the functions divided by sin(colatitude): the east component
    // needs that quotient, and computing it directly keeps it finite at the poles.
    const double x = std::sin(geocentricLat);  // cos(colatitude)
    const double s = std::cos(geocentricLat);  // sin(colatitude)
    const size_t dim = static_cast<size_t>(nmax + 1);
    // Square tables indexed by at(n, m), unlike the packed coefficients. Entries with m > n stay
    // zero, and the recursion relies on that: for n = 2, m = 1 it reads P(0,1).
    std::vector<double> P(dim * dim, 0.0), dP(dim * dim, 0.0), Q(dim * dim, 0.0), schmidt(dim * dim, 0.0);
    auto at = [dim](int n, int m) { return static_cast<size_t>(n) * dim + static_cast<size_t>(m); };
    P[at(0, 0)] = 1.0;
    schmidt[at(0, 0)] = 1.0;
    // Degrees must ascend, as each row is built from the two before it. Example: k for (2,0) is
    // 1/3, so P(2,0) = x * x - 1/3, and its Schmidt factor 3/2 turns that into the usual (3x² - 1)
    // / 2.
    for (int n = 1; n <= nmax; ++n) {
        for (int m = 0; m <= n; ++m) {
            if (n == m) {
                P[at(n, n)] = s * P[at(n - 1, n - 1)];
                dP[at(n, n)] = s * dP[at(n - 1, n - 1)] + x * P[at(n - 1, n - 1)];
                // Starts at P(1,1) / s = 1 without dividing, so s = 0 at a pole does no harm. The
                // m = 0 column of Q stays zero and is not read by the sum.
                Q[at(n, n)] = (n == 1) ? 1.0 : s * Q[at(n - 1, n - 1)];
            } else {
                const double k =
                    n > 1 ? (double((n - 1) * (n - 1) - m * m)) / (double((2 * n - 1) * (2 * n - 3))) : 0.0;
                const double p2 = n > 1 ? P[at(n - 2, m)] : 0.0;
                const double dp2 = n > 1 ? dP[at(n - 2, m)] : 0.0;
                const double q2 = n > 1 ? Q[at(n - 2, m)] : 0.0;
                P[at(n, m)] = x * P[at(n - 1, m)] - k * p2;
                dP[at(n, m)] = x * dP[at(n - 1, m)] - s * P[at(n - 1, m)] - k * dp2;
                Q[at(n, m)] = x * Q[at(n - 1, m)] - k * q2;
            }
            if (m == 0)
                schmidt[at(n, 0)] = schmidt[at(n - 1, 0)] * (2.0 * n - 1.0) / n;
            else
                schmidt[at(n, m)] =
                    schmidt[at(n, m - 1)] * std::sqrt(double((n - m + 1) * (m == 1 ? 2 : 1)) / double(n + m));
        }
    }

    const double lon = longitudeDeg * kDegToRad;
    double north = 0.0, east = 0.0, down = 0.0;
    for (int n = 1; n <= nmax; ++n) {
        // The attenuation with distance grows with the degree: n = 1 falls off as the cube of r, n
        // = 2 as the fourth power.
        const double ratio = std::pow(ellip.re / r, n + 2);
        double sumNorth = 0.0, sumEast = 0.0, sumDown = 0.0;
        for (int m = 0; m <= n; ++m) {
            const size_t k = static_cast<size_t>(termIndex(n, m));
            const double cosM = std::cos(m * lon), sinM = std::sin(m * lon);
            const double gh = mm.g[k] * cosM + mm.h[k] * sinM;
            const double sf = schmidt[at(n, m)];
            sumNorth += gh * sf * dP[at(n, m)];
            sumDown += gh * sf * P[at(n, m)];
            if (m > 0) sumEast += m * (mm.g[k] * sinM - mm.h[k] * cosM) * sf * Q[at(n, m)];
        }
        north += ratio * sumNorth;
        east += ratio * sumEast;
        down -= (n + 1) * ratio * sumDown;
    }

    // From the geocentric to the geodetic frame: a rotation about the east axis by the
    // difference of the two latitudes.
    const double psi = geocentricLat - lat;
    GeomagneticField field;
    // psi is zero at the equator and the poles, where both latitudes agree, and negative in
    // between in the northern hemisphere. East lies on the rotation axis and passes through
    // unchanged.
    field.north = north * std::cos(psi) - down * std::sin(psi);
    field.east = east;
    field.down = north * std::sin(psi) + down * std::cos(psi);
    return field;
}

// Converts metres to the kilometres of the ellipsoid. Overwrites timedMagneticModel, so two
// evaluations must not overlap.
GeomagneticField evaluate(const ChartPosition& position, double heightMetres, double year) {
    timelyModifyModel(year);
    return synthesizeField(position.longitude, position.latitude, heightMetres / 1000.0);
}

}  // namespace

GeomagneticField calcGeomagneticField(const ChartPosition& position, double height, double year) {
    std::lock_guard<std::mutex> lock(magMutex);
    ensureLoaded();
    return evaluate(position, height, year);
}

Matrix<3, 3, double> createMagTransform(const ChartPosition& position, double height) {
    std::lock_guard<std::mutex> lock(magMutex);
    ensureLoaded();
    // Needed on later calls, when ensureLoaded returns at once and would leave an old date in
    // place.
    refreshDate();
    const GeomagneticField field = evaluate(position, height, decimalYear);

    Matrix<3, 1, double> b;
    b[0] = field.east;
    b[1] = -field.down;
    b[2] = field.north;
    const Matrix<3, 1, double> f = normalize(b);
    Matrix<3, 1, double> up;
    up[1] = 1.0;
    // f[1] is the dot product of f and up, so this removes the part of up along the field. For f =
    // (0, -0.6, 0.8) it leaves (0, 0.64, 0.48), normalised to (0, 0.8, 0.6).
    const Matrix<3, 1, double> v = normalize(up - f * f[1]);
    Matrix<3, 1, double> s;
    // s is the cross product v x f, in that order so that the rows form a right-handed set. A
    // level field due north gives the identity matrix.
    s[0] = v[1] * f[2] - v[2] * f[1];
    s[1] = v[2] * f[0] - v[0] * f[2];
    s[2] = v[0] * f[1] - v[1] * f[0];

    Matrix<3, 3, double> result;
    for (unsigned c = 0; c < 3; ++c) {
        result(0, c) = s[c];
        result(1, c) = v[c];
        result(2, c) = f[c];
    }
    return result;
}

double calcMagneticVariation(const Matrix<3, 3, double>& transform) {
    Matrix<3, 1, double> level;
    level[0] = transform(2, 0);
    // Row 2 is the field direction; dropping its y component leaves the east and north parts.
    // Equal parts give atan2 = pi / 4, a variation of 45 degrees east.
    level[2] = transform(2, 2);
    const Matrix<3, 1, double> dir = normalize(level);
    return std::atan2(dir[0], dir[2]);
}

double calcMagneticInclination(const Matrix<3, 3, double>& transform) {
    return std::atan2(transform(2, 1),
                      std::sqrt(transform(2, 0) * transform(2, 0) + transform(2, 2) * transform(2, 2)));
}

namespace magnetic_model_testing {
void resetModel() {
    std::lock_guard<std::mutex> lock(magMutex);
    // The next call then reloads and takes the date again. nMax goes back too, as loadModel would
    // otherwise keep a larger earlier degree.
    mustInit = true;
    nMax = 0;
}
}  // namespace magnetic_model_testing
