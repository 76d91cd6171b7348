#pragma once
// The geometry of an airport diagram: the runways worth drawing as pairs of end points in the
// flat frame around the airport's position, with their bounding box and bounding circle. It
// points into the airport's runway list and is rebuilt whenever that list is replaced.
#include <vector>

#include <rect.h>

#include "chart/RunwaySketch.h"
#include "common/ChartPosition.h"

class AirportElement;

class AirportSketch {
public:
    explicit AirportSketch(AirportElement* airport);

    // Appends a copy and grows the box, the circle and the east point.
    void addRunwaySketch(RunwaySketch sketch);
    // Pixels per metre at which the sketch fits 70 % of the area; never above 1; 1 without runways.
    float calculatePositionFactor(irr::core::rect<int> area);

    ChartPosition getOrigin();
    float getBBMinX() const { return bbMinX; }
    float getBBMaxX() const { return bbMaxX; }
    float getBBMinZ() const { return bbMinZ; }
    float getBBMaxZ() const { return bbMaxZ; }
    float getBCRadius() const { return bcRadius; }
    ChartPosition getEastPoint() const { return eastPoint; }
    int getRunwaySketchCount() const { return static_cast<int>(runwaySketches.size()); }
    RunwaySketch* getRunwaySketch(int index) { return &runwaySketches[static_cast<size_t>(index)]; }

    std::vector<RunwaySketch> runwaySketches;
    // Metres; an empty sketch keeps min above max.
    float bbMinX = 1e8f;
    float bbMaxX = -1e8f;
    float bbMinZ = 1e8f;
    float bbMaxZ = -1e8f;
    float bcRadius = 0;
    ChartPosition eastPoint;  // bcRadius metres east of the airport's position
    AirportElement* airport;  // not owned

private:
    void grow(const RunwaySketch& sketch);
};
