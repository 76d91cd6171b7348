// The procedure manager's side of the side view: terrain height requests along the route (or
// straight ahead of the aircraft), the texture painted from their answers, and the airports
// along the route.
#include <IImage.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <sstream>
#include <vector>

#include "chart/AirportElement.h"
#include "chart/IChart.h"
#include "chart/TerrainColor.h"
#include "chart/area/AreaTree.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/IScreenServices.h"
#include "core/ITerrainSource.h"
#include "fusion/GPS_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "procedures/IProcedure.h"
#include "procedures/ProcedureManager.h"
#include "sensors/SensorManager.h"

namespace {

constexpr int chartElementLocation = 2;
constexpr unsigned profileRows = 256;

// (Half the point spacing in km) squared: the terrain service samples one height per this area.
double areaPerPoint(double length, unsigned points) {
    const double half = 0.5 * length / 1000.0 / (points - 1);
    return half * half;
}

// The position `distance` metres ahead of `origin` along the heading (sine and cosine given).
ChartPosition ahead(const ChartPosition& origin, double distance, double s, double c) {
    return Vector3df642ChartPosition(origin, {distance * s, 0.0, distance * c});
}

// Where a profile straight ahead is taken from: the aircraft's place and heading, and the map's
// view range along it.
struct AheadRequest {
    ChartPosition here;
    double heading = 0.0;
    double start = 0.0, end = 0.0;
    bool ifr = false;
};

// From the current position and heading; with lastKnown, while they are not current, from the
// last known place where its position and heading are both known. False without either, or for a
// place that is no number.
bool readAheadRequest(Context* context, bool lastKnown, AheadRequest& out) {
    SensorManager* sensors = context != nullptr ? context->sensorManager : nullptr;
    if (sensors == nullptr) return false;
    const auto* position = sensors->currentRecord<Position_Data>(ISensorData::POSITION);
    const auto* heading = sensors->currentRecord<Heading_Data>(ISensorData::HEADING);
    const SensorManager::LastKnownPlace& known = sensors->getLastKnownPlace();
    if (position != nullptr && heading != nullptr) {
        out.here = {position->longitude, position->latitude};
        out.heading = heading->heading;
    } else if (lastKnown && known.positionKnown && known.headingKnown) {
        out.here = known.position;
        out.heading = known.heading;
    } else {
        return false;
    }
    if (!std::isfinite(out.here.longitude) || !std::isfinite(out.here.latitude) || !std::isfinite(out.heading))
        return false;
    IScreenServices* screen = context->screen;
    out.start = screen != nullptr ? screen->getMapViewRangeStart() : 0.0;
    out.end = screen != nullptr ? screen->getMapViewRangeEnd() : 0.0;
    out.ifr = screen != nullptr && (screen->hasMap2DIFRElements() || screen->hasMap3DIFRElements());
    return true;
}

// A terrain source that does not take the call leaves it with the caller.
void requestHeights(Context* context, PointCall* call) {
    ITerrainSource* terrain = context != nullptr ? context->getTerrainSource() : nullptr;
    if (terrain == nullptr || !terrain->requestHeightPoints(call)) delete call;
}

}  // namespace

PointCall* ProcedureManager::createPointCallFromProcedures() {
    if (flightPlan.empty() || current == flightPlan.end()) return nullptr;
    struct Running {
        const CourseElement* element;
        IProcedure* procedure;
        double distance;
    };
    std::vector<Running> running;
    std::list<std::pair<double, int>> destinations;
    double distance = 0.0;
    for (auto it = current; it != flightPlan.end(); ++it) {
        for (const CourseElement& element : (*it)->getCourseList()) {
            if (!running.empty()) distance += calcDistance2(running.back().element->position, element.position);
            running.push_back({&element, *it, distance});
        }
        if ((*it)->getLocationType() == chartElementLocation)
            destinations.emplace_back(distance, (*it)->getLocationChartIndex());
    }
    if (running.size() < 2) return nullptr;

    const double length = distance;
    const auto n = static_cast<unsigned>(sideViewPoints);
    auto* call = new PointCall(this, n, areaPerPoint(length, n), length);
    call->destinations = std::move(destinations);
    size_t pair = 0;
    IProcedure* previous = running.front().procedure;
    for (unsigned k = 0; k < n; ++k) {
        const double l = static_cast<double>(k) / (n - 1) * length;
        size_t i = pair;
        while (i + 1 < running.size() && !(running[i].distance < l + 1.0 && running[i + 1].distance > l - 1.0)) ++i;
        if (i + 1 >= running.size()) i = running.size() - 2;
        pair = i;
        const Running& f = running[i];
        const Running& g = running[i + 1];
        const double span = g.distance - f.distance;
        const double t = span >= 1.0 ? (l - f.distance) / span : 0.5;
        irr::core::vector3d<irr::f64> a, b;
        calcVectorFromChartPositionf64(f.element->position.longitude, f.element->position.latitude, a);
        calcVectorFromChartPositionf64(g.element->position.longitude, g.element->position.latitude, b);
        calcChartPositionFromVector(a * (1.0 - t) + b * t, call->positions[k].longitude, call->positions[k].latitude);
        call->pointFlags[k] = f.element->isTransition ? 1 : 0;
        call->courseAltitudes[k] = static_cast<float>((1.0 - t) * f.element->altitude + t * g.element->altitude);
        if (g.procedure != previous && previous->isLocationAltitudeMutable())
            call->altitudeHandles.push_back({k, previous, previous->getLocationAltitude()});
        previous = g.procedure;
    }
    if (previous->isLocationAltitudeMutable())
        call->altitudeHandles.push_back({n - 1, previous, previous->getLocationAltitude()});
    return call;
}

void ProcedureManager::requestRouteHeights(bool keepAirspaces) {
    PointCall* call = createPointCallFromProcedures();
    // A route recomputed with unchanged points (an altitude changed) keeps the airspaces found
    // along it, which refer to point indices, instead of searching them again.
    if (keepAirspaces && call != nullptr && lastPointCall != nullptr) call->spliceFilledAirspaces(lastPointCall);
    if (lastPointCall != nullptr) {
        delete pointCallBeforeLast;
        pointCallBeforeLast = lastPointCall;
        lastPointCall = nullptr;
    }
    if (call != nullptr) requestHeights(context, call);
}

void ProcedureManager::calcNoFPLPointCall() {
    const double length = requestRangeEnd - requestRangeStart;
    const auto n = static_cast<unsigned>(sideViewPoints);
    auto* call = new PointCall(this, n, areaPerPoint(length, n), length);
    const double heading = requestHeading / 57.29577950560105;
    const double s = std::sin(heading);
    const double c = std::cos(heading);
    const ChartPosition from = ahead(requestPosition, requestRangeStart, s, c);
    const ChartPosition to = ahead(requestPosition, requestRangeEnd, s, c);
    if (IChart* chart = getChart()) {
        const bool ifr = ifrElementsShown;
        const auto admit = [chart, length, ifr](int id, unsigned char* data) {
            const int type = data[0] & 63;
            if (type == IChartElement::AIRPORT) {
                IChartElement* element = chart->getChartElement(id);
                if (element == nullptr || element->getType() != IChartElement::AIRPORT) return false;
                const auto* airport = static_cast<AirportElement*>(element);
                return !airport->identifier.empty() && airport->isClosed == 0;
            }
            // Far ranges show only airports, middle ones the radio beacons too.
            if (length >= 170000.0) return false;
            if (type == IChartElement::NDB || type == IChartElement::VOR) return true;
            if (length >= 113000.0) return false;
            if (type == IChartElement::WAYPOINT && ifr && (data[1] & 8) != 0) return (data[1] & 4) != 0;
            return false;
        };
        std::map<int, IChartElementSource::CorridorDistances> found;
        chart->findChartElementsInCartesianCorridor(found, from, to, 20.0, admit);
        for (const auto& entry : found) call->destinations.emplace_back(entry.second.alongTrack, entry.first);
        call->destinations.sort(PointCall::isFirstDestinationLess);
    }
    for (unsigned i = 0; i < n; ++i)
        call->positions[i] = ahead(requestPosition, requestRangeStart + static_cast<double>(i) / (n - 1) * length, s, c);
    requestHeights(context, call);
}

bool ProcedureManager::shouldRecalculateNoFPLPointCall() {
    if (!forceNoFPLPointCall && !flightPlan.empty()) return false;
    const double now = getSecs();
    const double elapsed = now - lastRequestCheck;
    if (elapsed <= 1.0) return false;
    // Between one and five seconds only once the side view has found the airspaces of the last one.
    if (elapsed <= 5.0 && !(lastPointCall != nullptr && lastPointCall->isFillingFinished())) return false;
    lastRequestCheck = now;

    // Straight ahead of the aircraft only from a current position and heading. From a record kept
    // after its source stopped, or a sensor's start record, the profile would show the terrain
    // ahead of a place the aircraft is not at as if it were ahead of it; the last profile of a
    // current fix stays until the next one (the side view marks it as not current).
    AheadRequest request;
    if (!readAheadRequest(context, false, request)) return false;
    if (request.ifr == ifrElementsShown && calcDistance2(request.here, requestPosition) <= 100.0 &&
        std::fabs(Angle180(request.heading - requestHeading)) <= 1.0 &&
        std::fabs(request.start - requestRangeStart) <= 1.0 && std::fabs(request.end - requestRangeEnd) <= 1.0)
        return false;
    if (std::fabs(request.end - request.start) <= 1.0) return false;
    requestPosition = request.here;
    ifrElementsShown = request.ifr;
    requestHeading = request.heading;
    requestRangeStart = request.start;
    requestRangeEnd = request.end;
    return true;
}

void ProcedureManager::OnChartDataChanged() {
    // The chart's elements were numbered anew: each procedure finds its own again.
    IChart* chart = getChart();
    for (IProcedure* procedure : flightPlan)
        if (procedure != nullptr) procedure->findLocationElementAgain(chart);
    if (!forceNoFPLPointCall && !flightPlan.empty()) {
        calculateCourseList(true, false);
        return;
    }
    // No range matches this one, and the check is not held back by the last one's time.
    requestRangeEnd = std::numeric_limits<double>::quiet_NaN();
    lastRequestCheck = 0.0;
}

void ProcedureManager::setForceNoFPLPC(bool force) {
    if (force == forceNoFPLPointCall) return;
    forceNoFPLPointCall = force;
    if (!force) {
        calculateCourseList(true, false);
        return;
    }
    // The request kept from before the flight plan took over may be of a place far behind, or
    // none at all: the first profile is taken from the current fix, else from the last known
    // place (which the side view marks as not current), else none is made until a fix comes.
    AheadRequest request;
    if (!readAheadRequest(context, true, request) || std::fabs(request.end - request.start) <= 1.0) return;
    requestPosition = request.here;
    ifrElementsShown = request.ifr;
    requestHeading = request.heading;
    requestRangeStart = request.start;
    requestRangeEnd = request.end;
    lastRequestCheck = getSecs();
    calcNoFPLPointCall();
}

void ProcedureManager::paintHeightProfile(const PointCall& call, irr::video::IImage* image) {
    const float highest = call.maxHeight;
    const float lowest = call.minHeight;
    const float range = std::max(1.0f, highest - lowest);
    const irr::core::dimension2du size = image->getDimension();
    const unsigned columns = std::min(call.pointCount, size.Width);
    const unsigned rows = std::min(profileRows, size.Height);
    // Straight into the pixels: above the terrain stays transparent (0). A pixel's height,
    // height - range * over / 256, is lowest + range * (255 - row) / 256 whatever the column: the
    // ramp's colour is worked out once a row, not for each of the quarter million pixels.
    auto* pixels = static_cast<unsigned char*>(image->lock());
    if (pixels == nullptr) return;
    const irr::u32 pitch = image->getPitch();
    for (unsigned j = 0; j < size.Height; ++j) std::memset(pixels + j * pitch, 0, size.Width * 4u);
    // The aircraft 1000 m above every height: the ramp's colours without a clearance tint.
    const TerrainColorRamp ramp(highest + 1000.0f, (lowest + highest) * 0.5f, highest, true, false);
    std::vector<irr::u32> rowColours(rows);
    for (unsigned j = 0; j < rows; ++j)
        rowColours[j] = ramp(lowest + range * static_cast<float>(profileRows - 1 - j) * 0.00390625f).color;
    // Row by row, along the memory: each column's profile line, then the rows it reaches.
    std::vector<float> tops(columns);
    for (unsigned i = 0; i < columns; ++i)
        tops[i] = (call.heights[i] - lowest) / range * static_cast<float>(profileRows);
    for (unsigned j = 0; j < rows; ++j) {
        auto* row = reinterpret_cast<irr::u32*>(pixels + j * pitch);
        const float below = static_cast<float>(profileRows - 1 - j);
        const irr::u32 colour = rowColours[j];
        for (unsigned i = 0; i < columns; ++i)
            if (tops[i] - below > 0.0f) row[i] = colour;
    }
    image->unlock();
}

void ProcedureManager::OnPointCallResult(PointCall* call) {
    if (call == nullptr) return;
    irr::video::IVideoDriver* driver =
        context != nullptr && context->device != nullptr ? context->device->getVideoDriver() : nullptr;
    if (driver != nullptr && call->pointCount > 0) {
        irr::video::IImage* image =
            driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(call->pointCount, profileRows));
        if (image != nullptr) {
            paintHeightProfile(*call, image);
            if (sideTexture != nullptr) driver->removeTexture(sideTexture);
            std::ostringstream name;
            name << getSecs();
            sideTexture = driver->addTexture(name.str().c_str(), image);
            image->drop();
        }
    }
    if (lastPointCall != nullptr) {
        delete pointCallBeforeLast;
        pointCallBeforeLast = lastPointCall;
    }
    lastPointCall = call;
}

std::list<int> ProcedureManager::findAirportsInCorridor(double width, bool heliports, bool withoutIdent, bool closed,
                                                        bool privateFields, bool gliderSites) {
    std::list<int> ids;
    IChart* chart = getChart();
    if (flightPlan.empty() || current == flightPlan.end() || chart == nullptr) return ids;

    // The leaves under the route: the box around each pair of consecutive points' squares.
    std::vector<int> leaves;
    bool first = true;
    ChartPosition previousNW, previousSE;
    for (auto it = current; it != flightPlan.end(); ++it)
        for (const CourseElement& element : (*it)->getCourseList()) {
            ChartPosition nw, se;
            calcRectangleAround(nw, se, element.position, width);
            if (!first) {
                // Longitudes of the previous square are compared on the turn nearest this one, so
                // a box across the 180-degree meridian stays small.
                const double reference = nw.longitude;
                const double pw = reference + transformLongitude(previousNW.longitude, reference);
                const double pe = reference + transformLongitude(previousSE.longitude, reference);
                const double east = reference + transformLongitude(se.longitude, reference);
                const ChartPosition boxNW{std::min(nw.longitude, pw), std::max(nw.latitude, previousNW.latitude)};
                const ChartPosition boxSE{std::max(east, pe), std::min(se.latitude, previousSE.latitude)};
                for (int leaf : chart->getOverlappingLeafes(boxNW, boxSE)) leaves.push_back(leaf);
            }
            first = false;
            previousNW = nw;
            previousSE = se;
        }
    std::sort(leaves.begin(), leaves.end());
    leaves.erase(std::unique(leaves.begin(), leaves.end()), leaves.end());

    struct Candidate {
        AirportRecord record;
        ChartPosition position;
    };
    std::vector<Candidate> candidates;
    // An airport lies in every leaf its outline touches: it is one candidate.
    std::set<int> taken;
    for (int index : leaves) {
        auto* leaf = dynamic_cast<AreaLeaf*>(chart->getArea(index));
        if (leaf == nullptr) continue;
        for (size_t k = 0; k < leaf->elementIds.size() && 3 * k + 2 < leaf->staticData.size(); ++k) {
            if ((leaf->staticData[3 * k] & 63) != IChartElement::AIRPORT || taken.count(leaf->elementIds[k]) != 0) continue;
            IChartElement* element = chart->getChartElement(leaf->elementIds[k]);
            if (element == nullptr || element->getType() != IChartElement::AIRPORT) continue;
            const auto* airport = static_cast<AirportElement*>(element);
            if ((heliports || airport->isHeliport == 0) && (withoutIdent || !airport->identifier.empty()) &&
                (closed || airport->isClosed == 0) && (privateFields || airport->isPrivate == 0) &&
                (gliderSites || airport->hasGliderActivity == 0))
            {
                candidates.push_back({{leaf->elementIds[k], 2.0 * width, 0}, airport->position});
                taken.insert(leaf->elementIds[k]);
            }
        }
    }

    // Each candidate's nearest segment; the stamp orders them along the route.
    unsigned long stamp = 0;
    for (auto it = current; it != flightPlan.end(); ++it) {
        const CourseList& course = (*it)->getCourseList();
        for (size_t i = 0; i + 1 < course.size(); ++i) {
            const ChartPosition& origin = course[i].position;
            const irr::core::vector3d<irr::f64> b = ChartPosition2Vector3df64(origin, course[i + 1].position, 0.0, 10000.0);
            const double lengthSq = b.X * b.X + b.Z * b.Z;
            for (Candidate& candidate : candidates) {
                const irr::core::vector3d<irr::f64> p = ChartPosition2Vector3df64(origin, candidate.position, 0.0, 10000.0);
                double t = lengthSq > 0.0 ? (p.X * b.X + p.Z * b.Z) / lengthSq : 0.0;
                t = std::clamp(t, 0.0, 1.0);
                const double dx = p.X - b.X * t;
                const double dz = p.Z - b.Z * t;
                const double distance = std::sqrt(dx * dx + dz * dz);
                if (distance < candidate.record.distance) {
                    candidate.record.distance = distance;
                    candidate.record.stamp = stamp++;
                }
            }
        }
    }
    std::vector<AirportRecord> records;
    for (const Candidate& candidate : candidates)
        if (!(candidate.record.distance > width * 0.5)) records.push_back(candidate.record);
    std::stable_sort(records.begin(), records.end(), isAirportRecordSmaller);
    for (const AirportRecord& record : records) ids.push_back(record.id);
    return ids;
}
