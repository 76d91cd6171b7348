#pragma once
// One runway of an airport diagram: its two ends in the flat frame around the airport's
// position (X metres east, Z metres north, Y the end's elevation in feet as a plain number).
#include <vector3d.h>

class AirportElement;
class Runway;

class RunwaySketch {
public:
    RunwaySketch(AirportElement* airport, Runway* runway);

    Runway* runway;  // not owned; lives in the airport's runway list
    irr::core::vector3d<double> end0;
    irr::core::vector3d<double> end1;
};
