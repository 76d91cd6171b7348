// The map view: zoom, spans and bounds, and the conversions between chart positions and pixels.
#include "map2d/Map2D.h"

#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>

#include "common/mathUtils.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "fusion/Altitude_Data.h"
#include "gui/Drawer2D.h"
#include "fusion/ISensor.h"
#include "sensors/SensorManager.h"
#include "map2d/Map2DFactory.h"
#include "map2d/Map2DInternal.h"

using namespace map2d_internal;


// Turns the zoom, in pixels per metre, into the degrees the viewport spans. A height of 1000
// pixels at zoom 0.01 covers 100000 metres, which metresPerDegree converts to latSpan. Zoom and
// viewport height must not be zero, and calculateViewPortParameters needs these results first.
void Map2D::calculateResolutionParameters() {
    const double m = symbolRadius;
    latSpan = viewportHeight / zoom / metresPerDegree;
    // The query spans add one symbol radius on both sides, so symbols centred just outside the
    // view but reaching into it are still fetched.
    queryLatSpan = (viewportHeight + 2.0 * m) / zoom / metresPerDegree;
    double phi = aircraftPosition.latitude + panOffset.latitude + liveDragOffset.latitude;
    // Holds the latitude used for the width away from the poles, where the cosine nears zero and
    // the span would explode. With a latSpan of 10 the limit is 84.9. Only this local value is
    // limited, not the view's centre.
    const double limit = 89.9 - 0.5 * latSpan;
    if (phi > limit) phi = limit;
    if (phi < -limit) phi = -limit;
    // This uses a constant of its own, so the result is exactly 1 / zoom only if both metre
    // constants are equal.
    metersPerPixel = latSpan * metresPerDegreeForPixel / viewportHeight;
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees the cosine is
    // 0.5 and the same width spans twice as many degrees.
    const double c = std::cos(phi / degreesPerRadian);
    // The cap is needed because calcScreenCoordinatesf32 folds east minus west with Angle180,
    // which cannot represent more than half a turn.
    lonSpan = std::fmin(180.0, viewportWidth / zoom / c / metresPerDegree);
    queryLonSpan = (viewportWidth + 2.0 * m) / zoom / c / metresPerDegree;
}

// Places the spans around the aircraft plus both offsets and derives three sets of bounds: the
// visible ones, the query ones and those for a rotated view. It may also change an offset, so it
// is not a pure calculation.
void Map2D::calculateViewPortParameters() {
    const double m = symbolRadius;
    const double lc = aircraftPosition.longitude + panOffset.longitude + liveDragOffset.longitude;
    const double pc = aircraftPosition.latitude + panOffset.latitude + liveDragOffset.latitude;
    // Longitudes are folded, so west can be the larger number: centre 179 with a span of 4 gives
    // west 177 and east -179. Code that compares the two must unwrap them first.
    viewWest = Angle180(lc - 0.5 * lonSpan);
    viewEast = Angle180(lc + 0.5 * lonSpan);
    viewNorth = pc + 0.5 * latSpan;
    viewSouth = pc - 0.5 * latSpan;
    const irr::core::vector3d<irr::f64> extent =
        ChartPosition2Vector3df64(ChartPosition{viewWest, viewNorth}, ChartPosition{viewEast, viewSouth}, 0.0, 10000.0);
    viewAreaMetric = std::fabs(extent.X * extent.Z);
    // The view slides back from a pole instead of crossing it; the offset keeps the slide.
    ChartPosition& offset = viewMode == DRAGGING ? liveDragOffset : panOffset;
    // With a north edge of 90.5, d is -1.5: both edges move south by 1.5 degrees and the height of
    // the view is kept. Writing d to the offset makes the next call start from the shifted centre.
    // While dragging, only the live offset takes the change.
    if (viewNorth > 89.0) {
        const double d = 89.0 - viewNorth;
        viewSouth += d;
        offset.latitude += d;
        viewNorth = 89.0;
    }
    if (viewSouth < -89.0) {
        const double d = -89.0 - viewSouth;
        viewNorth += d;
        offset.latitude += d;
        viewSouth = -89.0;
    }
    // lonSpan / viewportWidth is degrees per pixel, so this widens the view by one symbol radius.
    // It must follow the pole correction, since the latitude bounds are built on the corrected
    // edges.
    queryWest = Angle180(viewWest - lonSpan / viewportWidth * m);
    queryEast = Angle180(viewEast + lonSpan / viewportWidth * m);
    queryNorth = std::fmax(-89.0, std::fmin(89.0, viewNorth + latSpan / viewportHeight * m));
    querySouth = std::fmax(-89.0, std::fmin(89.0, viewSouth - latSpan / viewportHeight * m));
    const double buttonHeight = context != nullptr ? context->getRecommendedButtonHeight() : 0.0;
    // Half the diagonal covers the viewport turned by any angle about its centre; the rest is
    // extra reach. For 800 by 600 pixels that is 500 + 150 plus the button height.
    const double r = 0.25 * viewportHeight + buttonHeight +
                     0.5 * std::sqrt(static_cast<double>(viewportWidth) * viewportWidth +
                                     static_cast<double>(viewportHeight) * viewportHeight);
    const double cx = 0.5 * viewportWidth;
    const double cy = 0.5 * viewportHeight;
    // The same linear mapping as calcChartPositionFromScreenCoordinates, applied to pixels outside
    // the viewport. Since cy - r is negative, the rotated north lies above viewNorth; these
    // latitudes are not limited at the poles.
    rotatedWest = Angle180(static_cast<float>(cx - r) * lonSpan / viewportWidth + viewWest);
    rotatedEast = Angle180(static_cast<float>(cx + r) * lonSpan / viewportWidth + viewWest);
    rotatedNorth = viewNorth - static_cast<float>(cy - r) * latSpan / viewportHeight;
    rotatedSouth = viewNorth - static_cast<float>(cy + r) * latSpan / viewportHeight;
}

// Keeps the pointer itself, so the place must stay alive as long as it is used here. Its pan
// offset is taken over at once; null detaches and leaves the current offset alone.
void Map2D::sharePlace(Map2DPlace* place) {
    sharedPlace = place;
    if (place != nullptr) panOffset = place->panOffset;
}

// The inputs are stored before the two calculations, and the spans come before the bounds built
// from them. The pan and drag offsets still apply on top of the given centre.
void Map2D::setView(ChartPosition centre, double newZoom, int width, int height) {
    aircraftPosition = centre;
    zoom = newZoom;
    viewportWidth = width;
    viewportHeight = height;
    calculateResolutionParameters();
    calculateViewPortParameters();
    const double screenArea = static_cast<double>(screenWidth) * screenHeight;
    // An unknown screen size counts as a full-screen viewport, which avoids dividing by zero. The
    // next line scales up to the whole screen: a viewport on a quarter of it showing 2 square
    // degrees yields 8.
    screenAreaRatio = screenArea > 0.0 ? static_cast<double>(width) * height / screenArea : 1.0;
    currentDegAreaOverScreenArea = std::fabs(lonSpan * latSpan) / screenAreaRatio;
}

// Sets the bounds of the square render target, kept apart from those of the view; the size must be
// positive. Folding the span to 0..360 handles the date line: west 179 and east -179 give -358,
// which becomes 2.
void Map2D::setRTTView(double west, double north, double east, double south, int size) {
    rttSize = size;
    rttWest = west;
    rttNorth = north;
    rttEast = east;
    rttSouth = south;
    rttLonSpan = Angle0to360(east - west);
    rttLatSpan = north - south;
    const double m = symbolRadius;
    rttQueryWest = Angle180(west - rttLonSpan / size * m);
    rttQueryEast = Angle180(east + rttLonSpan / size * m);
    rttQueryNorth = std::fmin(89.0, north + rttLatSpan / size * m);
    rttQuerySouth = std::fmax(-89.0, south - rttLatSpan / size * m);
}

// Maps linearly from degrees to pixels of the view or of the target, with y growing southwards
// from the north edge. Positions outside the bounds are not clipped and give coordinates beyond
// the edges.
irr::core::vector2d<irr::f32> Map2D::calcScreenCoordinatesf32(double longitude, double latitude, bool rtt) const {
    const double west = rtt ? rttWest : viewWest;
    const double east = rtt ? rttEast : viewEast;
    const double north = rtt ? rttNorth : viewNorth;
    const double south = rtt ? rttSouth : viewSouth;
    const double width = rtt ? rttSize : viewportWidth;
    const double height = rtt ? rttSize : viewportHeight;
    double w, e;
    unwrapBounds(west, east, w, e);
    // The copy of the longitude nearest the view's middle, so views across 180 degrees work.
    double l = Angle0to360(longitude);
    const double middle = 0.5 * (w + e);
    while (std::fabs(l + 360.0 - middle) < std::fabs(l - middle)) l += 360.0;
    // With west 177, east -179 and a width of 800, longitude 179 lies 2 of 4 degrees in and lands
    // at x 400.
    const float x = static_cast<float>(Angle180(l - w) / Angle180(e - w) * width);
    const float y = static_cast<float>((north - latitude) / (north - south) * height);
    return irr::core::vector2d<irr::f32>(x, y);
}

irr::core::vector2d<int> Map2D::calcScreenCoordinates(double longitude, double latitude, bool rtt) const {
    const irr::core::vector2d<irr::f32> p = calcScreenCoordinatesf32(longitude, latitude, rtt);
    return irr::core::vector2d<int>(roundHalfAway(p.X), roundHalfAway(p.Y));
}

// The inverse of calcScreenCoordinatesf32 for an unrotated view. Longitude is folded, but latitude
// is not limited, so a point far above the view can give more than 90.
ChartPosition Map2D::calcChartPositionFromScreenCoordinates(irr::core::vector2d<irr::f32> point, bool rtt) const {
    if (rtt)
        return ChartPosition{Angle180(point.X * rttLonSpan / rttSize + rttWest),
                             rttNorth - point.Y * rttLatSpan / rttSize};
    return ChartPosition{Angle180(point.X * lonSpan / viewportWidth + viewWest),
                         viewNorth - point.Y * latSpan / viewportHeight};
}

// Tests against the query bounds, so positions up to a symbol radius off the screen count as
// inside even with zero margins.
bool Map2D::isInside(ChartPosition position, double lonMargin, double latMargin, bool rtt) const {
    const double north = rtt ? rttQueryNorth : queryNorth;
    const double south = rtt ? rttQuerySouth : querySouth;
    double w, e;
    unwrapBounds(rtt ? rttQueryWest : queryWest, rtt ? rttQueryEast : queryEast, w, e);
    // The copy of the longitude in the 360-degree window just after the widened west edge.
    const double start = w - lonMargin;
    double l = position.longitude;
    while (l <= start) l += 360.0;
    while (l > start + 360.0) l -= 360.0;
    // After the shift only the east side needs a test. With w 177, e 181 and no margin, longitude
    // -179.5 becomes 180.5 and is inside.
    return l <= e + lonMargin && south - latMargin <= position.latitude && position.latitude <= north + latMargin;
}

// The pixel version. The right and bottom edges are exclusive, as pixel indices end at width - 1.
bool Map2D::isInside(irr::core::vector2d<int> point, int margin) const {
    return point.X >= -margin && point.Y >= -margin && point.X < viewportWidth + margin &&
           point.Y < viewportHeight + margin;
}

irr::core::vector2d<irr::f32> Map2D::calcClosestVisibleScreenCoordinates(const ChartPosition& position,
                                                                         const ChartPosition& from, bool rtt) const {
    if (isInside(position, 0.0, 0.0, rtt)) return calcScreenCoordinatesf32(position.longitude, position.latitude, rtt);
    const double course = calcBearing2(from, position) / degreesPerRadian;
    const irr::core::vector2d<irr::f32> f = calcScreenCoordinatesf32(from.longitude, from.latitude, rtt);
    const double d = rtt ? std::sqrt(2.0 * rttSize * rttSize)
                         : std::sqrt(static_cast<double>(viewportWidth) * viewportWidth +
                                     static_cast<double>(viewportHeight) * viewportHeight);
    const float fd = static_cast<float>(d);
    // A course runs clockwise from north while y grows downwards, hence sine for x and minus
    // cosine for y: course 90 moves right only.
    return irr::core::vector2d<irr::f32>(f.X + static_cast<float>(std::sin(course)) * fd,
                                         f.Y - static_cast<float>(std::cos(course)) * fd);
}

bool Map2D::doesCoverScreen(const ChartPosition& northWest, const ChartPosition& southEast) const {
    double west = viewWest, east = viewEast, north = viewNorth, south = viewSouth;
    // In this mode the screen turns, so the area must cover the circle the screen can sweep. The
    // radius here leaves out the button height that the rotated bounds include.
    if (viewMode == TRACK_UP) {
        const double r = 0.5 * std::sqrt(static_cast<double>(viewportWidth) * viewportWidth +
                                         static_cast<double>(viewportHeight) * viewportHeight) +
                         0.25 * viewportHeight;
        const double cx = 0.5 * viewportWidth;
        const double cy = 0.5 * viewportHeight;
        west = Angle180(static_cast<float>(cx - r) * lonSpan / viewportWidth + viewWest);
        east = Angle180(static_cast<float>(cx + r) * lonSpan / viewportWidth + viewWest);
        north = viewNorth - static_cast<float>(cy - r) * latSpan / viewportHeight;
        south = viewNorth - static_cast<float>(cy + r) * latSpan / viewportHeight;
    }
    // All four comparisons are strict: an area whose edge coincides with the view's does not cover
    // it.
    return transformLongitude(northWest.longitude, west) < 0.0 && northWest.latitude > north &&
           transformLongitude(southEast.longitude, east) > 0.0 && southEast.latitude < south;
}

// True when the point is within half a symbol radius of the segment, ends included. Points outside
// the viewport never hit.
bool Map2D::isMouseOverLine(const irr::core::line2d<irr::f32>& segment, const irr::core::vector2d<int>& point) const {
    if (point.X < 0 || point.Y < 0 || point.X >= viewportWidth || point.Y >= viewportHeight) return false;
    const irr::core::vector2d<irr::f32> p(static_cast<irr::f32>(point.X), static_cast<irr::f32>(point.Y));
    const irr::core::vector2d<irr::f32> d = segment.end - segment.start;
    const irr::f32 length = d.getLength();
    irr::core::vector2d<irr::f32> nearest = segment.start;
    // A segment of zero length keeps its start as the nearest point, which avoids dividing by
    // zero.
    if (length > 0.f) {
        // t is a distance in pixels along the segment, not a fraction, so it is compared with
        // length. From (0,0) to (100,0) the point (30,4) has t 30 and lies 4 pixels away. A
        // negative t keeps the start.
        const irr::f32 t = (p - segment.start).dotProduct(d) / length;
        if (t > length)
            nearest = segment.end;
        else if (t >= 0.f)
            nearest = segment.start + d / length * t;
    }
    return (p - nearest).getLength() <= static_cast<irr::f32>(symbolRadius / 2);
}
