/*
 * Turns positions, altitudes, rates and distances into the windows, offsets, colours and texts of
 * the 3D view. Each function works from its arguments alone and keeps no state between calls.
 * insideWindow undoes the folding that elementWindow applies to its edges, while gateSize and
 * blendYaw supply the tunnel drawing. screenArea and coveredDepressionTangent bound what can be
 * seen, and answer false or a negative number when they can't be sure.
 */
#include "map3d/Map3DMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/mathUtils.h"

namespace map3dmath {

// A degree of longitude shrinks with the cosine of the latitude, so the longitude span is divided
// by it. With a halfRange of 111194.94 at latitude 60, longitude 179, the spans are 2 and 4
// degrees; west is 177 and east folds from 181 to -179, so west can exceed east.
Window elementWindow(const ChartPosition& position, double halfRange) {
    Window w{};
    w.latSpan = 2.0 * halfRange / metresPerDegree;
    const double lat = position.latitude;
    // Towards the poles the cosine runs to zero; a fixed value beyond 89.9 degrees keeps the
    // division bounded.
    const double c = (lat >= -89.9 && lat <= 89.9) ? std::cos(lat * M_PI / 180.0) : polarCosine;
    w.lonSpan = (2.0 * halfRange / c) / metresPerDegree;
    w.west = Angle180(position.longitude - w.lonSpan / 2.0);
    w.east = Angle180(position.longitude + w.lonSpan / 2.0);
    w.north = lat + w.latSpan / 2.0;
    w.south = lat - w.latSpan / 2.0;
    return w;
}

bool insideWindow(const Window& w, const ChartPosition& p) {
    // East and the position are raised by whole turns until they lie past west. For edges 177 and
    // -179, east becomes 181, and a longitude of -179.5 becomes 180.5 and lies inside.
    const double west = Angle0to360(w.west);
    double east = Angle0to360(w.east);
    double lon = Angle0to360(p.longitude);
    while (east <= west) east += 360.0;
    while (lon <= west) lon += 360.0;
    // A position exactly on the west edge was raised by a turn above; it is inside all the same.
    if (lon - 360.0 == west) lon = west;
    return west <= lon && lon <= east && w.south <= p.latitude && p.latitude <= w.north;
}

float eyeAltitude(double altitude, double terrainElevation) {
    const double e = terrainElevation + 2.0;
    if (altitude < e && std::fabs(altitude - e) < 20.0) return static_cast<float>(e);
    return static_cast<float>(altitude);
}

void altitudeReadout(double altitudeInUnit, std::string& head, std::string& tail) {
    const long a = std::lround(altitudeInUnit);
    const long s = std::lround(static_cast<double>(a) / 10.0) * 10;
    const std::string text = std::to_string(s);
    tail.clear();
    head = text;
    // 12350 splits into "123" and "50"; 990 stays whole in head and leaves tail empty.
    if (text.size() > 3 && text[0] != '-') {
        head = text.substr(0, text.size() - 2);
        tail = text.substr(text.size() - 2);
    }
}

// The two ramps overlap: at 40 ft green is 51 and red is held at 255, at 360 ft it is the other
// way round. Clamping comes before the unsigned casts, where a negative value would wrap.
irr::video::SColor clearanceColour(double heightAboveMetres) {
    const double f = heightAboveMetres / 0.3048;
    const int green = static_cast<int>(std::clamp<long>(std::lround(1.275 * f), 0, 255));
    const int red = static_cast<int>(std::clamp<long>(std::lround(-1.275 * (f - 400.0)), 0, 255));
    return irr::video::SColor(255, static_cast<irr::u32>(red), static_cast<irr::u32>(green), 0);
}

double shownAirspeed(double knots) {
    return knots < 15.0 ? 0.0 : knots;
}

// Multiplying before the integer division keeps small rates: 200 pixels at 500 ft/min give 100000
// / 4000 = 25, where dividing first would give 0.
int verticalSpeedOffset(int scaleHeight, int feetPerMinute) {
    return (scaleHeight * feetPerMinute) / 4000;
}

// The curve flattens towards half the width: at a width of 200, a rate of 3 gives 50 and a rate of
// 6 gives 75.
int turnRateOffset(double rate, int innerWidth) {
    const long o = std::lround(0.5 * innerWidth * (1.0 - std::exp(-0.23105 * std::fabs(rate))));
    return static_cast<int>(rate < 0 ? -o : o);
}

int slipOffset(double lateral, double width) {
    const long s = std::lround(width * (1.0 - std::exp(-1.732875 * std::fabs(lateral))));
    return static_cast<int>(lateral < 0 ? -s : s);
}

std::string eteText(int seconds) {
    if (seconds < 0 || seconds > 604799) return "";
    int hours = seconds / 3600;
    int minutes = (seconds % 3600) / 60;
    if (seconds % 60 > 30) ++minutes;
    // 3599 s is 59 min 59 s, which rounds up to 60 minutes and carries into "01:00h".
    if (minutes == 60) {
        minutes = 0;
        ++hours;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02dh", hours, minutes);
    return text;
}

// The cast avoids an integer division: 300 pixels over a trackRange of 60 make 5 per degree.
// trackRange must not be zero, and the result is not clipped to the tape.
double bearingPosition(double track, double bearing, int innerWidth, int trackRange) {
    const double p = static_cast<double>(innerWidth) / trackRange;
    return innerWidth / 2.0 - AngleDiff(Angle0to360(track), Angle0to360(bearing)) * p;
}

double deviationShare(double a90, double a150) {
    if (a90 + a150 < 1e-5) return -1.0;
    constexpr double w = 0.8064516129032259;
    return w * a90 / (a150 + w * a90);
}

// The minus sign gives nearer labels the greater key: 30.48 m gives -100, 304.8 m gives -1000.
int labelKey(double distance) {
    return -static_cast<int>(std::lround(distance / 0.3048));
}

double labelFade(double distance, double viewRange) {
    return std::clamp(1.0 - (distance - 0.9 * viewRange) / (0.1 * viewRange), 0.0, 1.0);
}

void labelColours(const irr::video::SColor* text, const irr::video::SColor* box, irr::video::SColor fallback,
                  double fade, irr::video::SColor& textOut, irr::video::SColor& boxOut) {
    textOut = text != nullptr ? *text : fallback;
    textOut.setAlpha(static_cast<irr::u32>(std::lround(textOut.getAlpha() * fade)));
    if (box != nullptr) {
        boxOut = *box;
    } else {
        // textOut is already faded here, so a derived box fades twice: alpha 255 at fade 0.5 gives
        // 128 for the text and 64 for the box.
        boxOut = irr::video::SColor(textOut.getAlpha(), 255 - textOut.getRed(), 255 - textOut.getGreen(),
                                    255 - textOut.getBlue());
    }
    boxOut.setAlpha(static_cast<irr::u32>(std::lround(boxOut.getAlpha() * fade)));
}

std::string trafficText(double differenceInUnit) {
    const long n = std::lround(differenceInUnit * 0.1) * 10;
    return (n >= 0 ? "+" : "") + std::to_string(n);
}

GateSize gateSize(bool checkCourse, double positionTolerance, bool checkAltitude, double altitudeTolerance) {
    return {checkCourse ? static_cast<float>(2.0 * positionTolerance) : 33.f,
            checkAltitude ? static_cast<float>(2.0 * altitudeTolerance) : 33.f, 66.f};
}

// From 350 to 10 at share 0.5 the turn is +20, giving 360; the sum is not folded back.
float blendYaw(double fromBearing, double toBearing, double share) {
    return static_cast<float>(fromBearing + share * Angle180(toBearing - fromBearing));
}

int usableRange(int value, int fallback) {
    return value > 0 ? value : fallback;
}

double usableRatio(double value) {
    return std::isfinite(value) && value > 0.0 ? value : 0.3;
}

bool screenArea(const irr::core::aabbox3df& box, const irr::core::matrix4& viewProjection,
                const irr::core::rect<int>& viewport, irr::core::rect<int>& area) {
    irr::core::vector3df corners[8];
    box.getEdges(corners);
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    const double w = viewport.getWidth(), h = viewport.getHeight();
    for (const irr::core::vector3df& c : corners) {
        irr::f32 v[4] = {c.X, c.Y, c.Z, 1.f};
        viewProjection.multiplyWith1x4Matrix(v);
        // Written as a negation so that NaN is refused too; dividing by a negative v[3] would
        // mirror the point.
        if (!(v[3] > 1e-6f)) return false;
        const double x = viewport.UpperLeftCorner.X + (v[0] / v[3] + 1.0) / 2.0 * w;
        const double y = viewport.UpperLeftCorner.Y + (1.0 - v[1] / v[3]) / 2.0 * h;
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // Clamping as double comes first, because casting a value beyond the range of int is
    // undefined.
    auto within = [](double value, int low, int high) {
        return static_cast<int>(std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
    };
    const irr::core::rect<int>& v = viewport;
    const int x0 = within(std::floor(left) - 1.0, v.UpperLeftCorner.X, v.LowerRightCorner.X);
    const int x1 = within(std::ceil(right) + 1.0, v.UpperLeftCorner.X, v.LowerRightCorner.X);
    const int y0 = within(std::floor(top) - 1.0, v.UpperLeftCorner.Y, v.LowerRightCorner.Y);
    const int y1 = within(std::ceil(bottom) + 1.0, v.UpperLeftCorner.Y, v.LowerRightCorner.Y);
    // For a box wholly beside the viewport both bounds clamp to the same edge, so the area is
    // empty and the result still true.
    area = x1 > x0 && y1 > y0 ? irr::core::rect<int>(x0, y0, x1, y1) : irr::core::rect<int>(0, 0, 0, 0);
    return true;
}

double coveredDepressionTangent(const irr::core::vector3df& camera, double minX, double maxX, double minZ,
                                double maxZ, double lowest, double highestNearby, double nearPlane, double farPlane) {
    // A ray going down at a tangent t has sunk below `lowest` once it has gone (camera.Y - lowest) / t
    // across. Started above the surface under the camera and below it there, it met the surface on
    // the way, if that way stays on the field: within the distance r to its nearest edge. The
    // meeting point lies more than the near plane away (the surface within kCoverNearby across
    // lies that far below the camera, and beyond that it is farther anyway) and within the far
    // plane (no farther than the edge's distance at that depth).
    const double x = camera.X, y = camera.Y, z = camera.Z;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(lowest) ||
        !std::isfinite(highestNearby))
        return -1.0;
    // A hundred metres spare at the edge, for the cells' rounding and the camera's motion.
    const double r = std::min({x - minX, maxX - x, z - minZ, maxZ - z}) - 100.0;
    const double drop = y - lowest;
    if (r < 2.0 * kCoverNearby || !(nearPlane < kCoverNearby) || !(y - highestNearby > nearPlane + 1.0) ||
        !(drop > 0.0) || !(std::hypot(r + 100.0, drop) < farPlane))
        return -1.0;
    // With a drop of 500 and the nearest edge 10100 away, r is 10000 and the tangent 0.05; a
    // nearer edge makes the limit steeper.
    return drop / r;
}

}  // namespace map3dmath
