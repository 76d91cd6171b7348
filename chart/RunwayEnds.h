#pragma once
// Where a runway end lies, how high it is, which way it points and what it is called, derived
// from whatever the chart data stores of the runway. `end0` true picks end 0, false end 1.
// Distances in metres, directions in degrees clockwise from north, in [0, 360).
#include <string>

#include <vector3d.h>

#include "common/ChartPosition.h"

class AirportElement;
class Runway;

// The course flown when landing at the end; true when taken from two stored thresholds.
bool selectRunwayDirection(Runway* runway, bool end0, double& direction);
// The end's elevation in feet, else the airport's; true when the end's own is stored.
bool selectThreshholdElevation(AirportElement* airport, Runway* runway, bool end0, int& elevation);
// The end's position; true when the end's own threshold is stored. A runway without stored
// thresholds is laid out centred on the airport's position.
bool selectThreshholdPosition(AirportElement* airport, Runway* runway, bool end0, ChartPosition& position);
// Both end positions, parallel runways (designators ending in L or R) moved apart when neither
// threshold is stored.
void selectAndCorrectThresholdPositions(AirportElement* airport, Runway* runway, ChartPosition& end0,
                                        ChartPosition& end1);
// The sideways shift of a parallel runway for two end points in a local frame (X east, Z north).
void correctThreshholdPosition(Runway* runway, irr::core::vector3d<double>& end0, irr::core::vector3d<double>& end1);
// Marks the runway as of low accuracy when its stored thresholds contradict its length.
void checkPosLengthAccuracy(Runway& runway);
// The two-digit runway number of a direction ("36" for north).
std::string dir2Label(float direction);
// The same number without normalisation.
std::string RunwayDir(int direction);
