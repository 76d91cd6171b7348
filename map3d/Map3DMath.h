#pragma once
// The 3D view's arithmetic that needs no engine: the element window, the eye altitude, tape
// readouts and colours, the track tape's curves, the label queue's key and fade, traffic texts
// and the gate-by-gate tunnel's sizes and turns.
#include <SColor.h>
#include <aabbox3d.h>
#include <matrix4.h>
#include <rect.h>

#include <string>

#include "common/ChartPosition.h"

namespace map3dmath {

constexpr double metresPerDegree = 111194.940345393;
constexpr double polarCosine = 0.0017453281610231236;
constexpr double trafficDistanceLimit = 46300.0;

// The chart-element window around a position (degrees); longitudes folded to [-180, 180].
struct Window {
    double west, north, east, south, lonSpan, latSpan;
};
Window elementWindow(const ChartPosition& position, double halfRange);
// Whether a position lies in the window, across longitude 180 too.
bool insideWindow(const Window& w, const ChartPosition& p);

// Where the eye stands: 2 m over the terrain when the altitude is below that and within 20 m.
float eyeAltitude(double altitude, double terrainElevation);

// The altitude readout: rounded to tens; above three characters split into the head and the
// last two digits (negative values never split).
void altitudeReadout(double altitudeInUnit, std::string& head, std::string& tail);

// The clearance box's colour for the height above the clearance altitude (metres): red at 0 ft
// and below, yellow at 200 ft, green from 400 ft.
irr::video::SColor clearanceColour(double heightAboveMetres);

// The shown indicated airspeed: 0 below 15 knots.
double shownAirspeed(double knots);

// The vertical-speed readout's centre y offset above the tape centre (pixels, up positive).
int verticalSpeedOffset(int scaleHeight, int feetPerMinute);

// The turn rate text's offset from the tape centre (pixels; sign of the rate).
int turnRateOffset(double rate, int innerWidth);
// The slip offset: round(width (1 - exp(-1.732875 |l|))) with the sign of l.
int slipOffset(double lateral, double width);

// "HH:MM" of an estimated time en route, minutes rounded up past 30 s; empty for a negative
// time or one of a week or more.
std::string eteText(int seconds);

// The desired bearing's place along the track tape, measured from the inner left edge.
double bearingPosition(double track, double bearing, int innerWidth, int trackRange);

// The localizer/glideslope share k of the 90 Hz tone (0.5 centred); negative when there is no
// signal (a90 + a150 < 1e-5).
double deviationShare(double a90, double a150);

// The label queue's key: minus the distance in whole feet.
int labelKey(double distance);
// The label's fade: full up to 90 % of the range, none at the range.
double labelFade(double distance, double viewRange);
// The label colours: text colour with its alpha faded; the box colour given or the inverse of
// the text's RGB, its alpha faded once more.
void labelColours(const irr::video::SColor* text, const irr::video::SColor* box, irr::video::SColor fallback,
                  double fade, irr::video::SColor& textOut, irr::video::SColor& boxOut);

// The traffic text: the altitude difference in tens of the unit, "+" for level and above.
std::string trafficText(double differenceInUnit);

// The gate size of the gate-by-gate tunnel (metres).
struct GateSize {
    float x, y, z;
};
GateSize gateSize(bool checkCourse, double positionTolerance, bool checkAltitude, double altitudeTolerance);
// The gate's yaw between two course bearings, blended the short way round.
float blendYaw(double fromBearing, double toBearing, double share);

// The pixels of viewport that a box can cover, seen through viewProjection (a camera's projection
// times its view, times the box's own world transformation where it has one): the bounds of its
// corners, one pixel added all round for the rounding, clipped
// to the viewport (empty when the box lies beside it). False when a corner lies at or behind the
// eye: then the box may cover any pixel.
bool screenArea(const irr::core::aabbox3df& box, const irr::core::matrix4& viewProjection,
                const irr::core::rect<int>& viewport, irr::core::rect<int>& area);

// Where a height field surely covers the view. The field spans [minX, maxX] x [minZ, maxZ] (x and z
// across, y up, in metres) as one unbroken surface: no point of it lies below `lowest`, and none
// within kCoverNearby metres across from the camera above `highestNearby`. Returned: the tangent
// of the depression below the horizontal beyond which every ray from the camera meets the surface
// between the near and the far plane, so nothing drawn behind it can show there. Negative when
// nothing is sure: the camera outside the field or near its edge, not above the surface under it
// by more than the near plane, or the far plane nearer than the field's edge.
constexpr double kCoverNearby = 1000.0;
double coveredDepressionTangent(const irr::core::vector3df& camera, double minX, double maxX, double minZ,
                                double maxZ, double lowest, double highestNearby, double nearPlane, double farPlane);

// The tape range or ratio in force: the form's default for an unusable value.
int usableRange(int value, int fallback);
double usableRatio(double value);

}  // namespace map3dmath
