/*
 * Looks up elevation and position for each end separately, then projects both into the airport's
 * local frame. The parallel-runway shift comes last, because it works on two end points already in
 * that frame.
 */
#include "chart/RunwaySketch.h"

#include "chart/AirportElement.h"
#include "chart/RunwayEnds.h"
#include "common/mathUtils.h"

RunwaySketch::RunwaySketch(AirportElement* airport, Runway* runway) : runway(runway) {
    int e0 = 0, e1 = 0;
    selectThreshholdElevation(airport, runway, true, e0);
    selectThreshholdElevation(airport, runway, false, e1);
    ChartPosition p0, p1;
    selectThreshholdPosition(airport, runway, true, p0);
    selectThreshholdPosition(airport, runway, false, p1);
    end0 = ChartPosition2Vector3df64(airport->position, p0, e0, 10000.0);
    end1 = ChartPosition2Vector3df64(airport->position, p1, e1, 10000.0);
    correctThreshholdPosition(runway, end0, end1);
}
