#pragma once
// A request for terrain heights at a row of positions along a path (the route ahead, or a
// straight line ahead of the aircraft). The terrain service fills in one height per position on
// its thread and hands the call back, on the GUI thread, to its receiver, which owns it from then on.
//
// The call also carries what the side view draws along the path: the chart elements ahead
// (destinations), the procedures whose altitude can be changed there (altitude handles), and the
// airspaces the path crosses (crossings). The crossings are found on the GUI thread by the
// owner, a little at a time within a time budget per frame (the airspace fill), so that a long
// route over a dense chart never stalls a frame; all progress of the fill lives in the call.
#include <irrArray.h>
#include <vector2d.h>

#include <list>
#include <memory>
#include <set>
#include <utility>

#include "common/ChartPosition.h"

class Context;
class IChart;
class IProcedure;
class PointCall;

class ITerrainPointCallback {
public:
    // The receiver takes the call over.
    virtual void OnPointCallResult(PointCall* call) = 0;
    virtual ~ITerrainPointCallback() = default;
};

// One stretch of consecutive path points inside one airspace.
struct SideAirspace {
    int elementId;
    // The first point inside.
    int firstPoint;
    // The first point outside again after it, or the last point when the path ends inside.
    int lastPoint;
};

// A procedure whose location altitude can be changed at a point of the path (where the path
// passes on to the next procedure; the last point for the last procedure).
struct AltitudeHandle {
    unsigned pointIndex;
    IProcedure* procedure;  // not owned
    // Metres; the largest finite double means automatic.
    double locationAltitude;
};

class PointCall {
public:
    // A chart element along the path: {metres along the path, element id}.
    using Destination = std::pair<double, int>;

    // count path points over pathLength metres; areaPerPoint: (half the point spacing in km)
    // squared, so heights are sampled at a density of one per that area.
    PointCall(ITerrainPointCallback* receiver, unsigned count, double areaPerPoint, double pathLength);
    ~PointCall();
    PointCall(const PointCall&) = delete;
    PointCall& operator=(const PointCall&) = delete;

    // The fill has been prepared.
    bool isFilled() const { return fillPrepared; }
    bool isFillingFinished() const { return fillPrepared && fillFinished; }
    bool isFilling() const { return fillPrepared && !fillFinished; }
    bool isFilledFinished() const { return fillFinished; }
    static bool isFirstDestinationLess(const Destination& a, const Destination& b) { return a.first < b.first; }

    // Collects the leaves of the chart's area tree under the path as the fill's work list. The
    // crossings found so far stay.
    void prepareAirspaceFill(Context* context);
    // Works on the fill for about budget seconds (preparing it first when that has not been
    // done); true when it has finished, at once when it had finished before.
    bool continueAirspaceFill(Context* context, double budget);
    // Frees the fill's working data; the crossings stay.
    void finishAirspaceFill();
    // The whole fill in one go; nothing when it had been prepared before.
    void fillAirspaceList(Context* context);
    // The indices of the area-tree leaves that hold at least one path point.
    std::set<int> findAreas(IChart* chart) const;
    // Takes over the crossings of other when other's fill has finished (a route recomputed with
    // unchanged points); nothing otherwise.
    void spliceFilledAirspaces(PointCall* other);

    ITerrainPointCallback* receiver;
    unsigned pointCount;
    std::unique_ptr<ChartPosition[]> positions;
    // Whether the course element in force at the point is a transition; 0 for a straight-ahead call.
    std::unique_ptr<unsigned char[]> pointFlags;
    // Planned altitude at each point, metres; 0 for a straight-ahead call.
    std::unique_ptr<float[]> courseAltitudes;
    // Terrain height at each point, metres, written by the terrain thread; 0 where unknown.
    std::unique_ptr<float[]> heights;
    double areaPerPoint;
    // Written by the terrain thread; -10000 and 10000 before.
    float maxHeight = -10000.0f;
    float minHeight = 10000.0f;
    double pathLength;
    std::list<AltitudeHandle> altitudeHandles;
    // In path order of their first point; an airspace can appear more than once.
    std::list<SideAirspace> airspaces;
    // Sorted by distance (isFirstDestinationLess).
    std::list<Destination> destinations;

private:
    void hlp_findAreas(int index, IChart* chart, const ChartPosition& position, std::set<int>& out) const;

    // The fill's progress.
    std::set<int> areaWorkSet;
    std::set<int> seenElements;
    irr::core::array<irr::core::vector2d<double>> outline;
    std::set<int>::iterator areaCursor;
    int elementCursor = 0;
    bool newLeaf = true;
    int resumeElement = -1;
    unsigned outlineCursor = 0;
    // The outline goes round a pole and was closed over it (two points more than the airspace's).
    bool outlineRoundPole = false;
    double boxMinX = 0.0, boxMinY = 0.0, boxMaxX = 0.0, boxMaxY = 0.0;
    unsigned pathCursor = 0;
    bool inside = false;
    bool fillFinished = false;
    bool fillPrepared = false;
};
