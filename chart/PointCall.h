#pragma once
// A request for terrain heights at a row of positions along a path (the route ahead, or a
// straight line ahead of the aircraft). The terrain service fills in one height per position on
// its thread and hands the call back, on the GUI thread, to its receiver, which owns it from then on.
#include <list>
#include <memory>
#include <utility>

#include "common/ChartPosition.h"

class IProcedure;
class PointCall;

class ITerrainPointCallback {
public:
    // The receiver takes the call over.
    virtual void OnPointCallResult(PointCall* call) = 0;
    virtual ~ITerrainPointCallback() = default;
};

class PointCall {
public:
    // count path points over pathLength metres; areaPerPoint: (half the point spacing in km)
    // squared, so heights are sampled at a density of one per that area.
    PointCall(ITerrainPointCallback* receiver, unsigned count, double areaPerPoint, double pathLength);
    PointCall(const PointCall&) = delete;
    PointCall& operator=(const PointCall&) = delete;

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
    float maxHeight = 0.0f;
    float minHeight = 0.0f;
    double pathLength;

    // A procedure whose location altitude the side view may change, at the point where the path
    // passes on to the next procedure (the last point for the last one). Not owned.
    struct AltitudeHandle {
        int pointIndex;
        IProcedure* procedure;
        double locationAltitude;
    };
    std::list<AltitudeHandle> altitudeHandles;
    // Chart elements along the path: {metres along it, element id}, nearest first.
    std::list<std::pair<double, int>> destinations;
    static bool isFirstDestinationLess(const std::pair<double, int>& a, const std::pair<double, int>& b) {
        return a.first < b.first;
    }

    // The airspace fill's progress, as far as the requester needs it.
    bool fillPrepared = false;
    bool fillFinished = false;
    bool isFillingFinished() const { return fillPrepared && fillFinished; }
};
