#pragma once
// The current procedure's guidance as the layers below the procedures see it: the autopilot
// outputs of the sensors read it through the Context's course source (the procedure manager),
// and the chart database ends the procedures through it before a vendor switch.
#include <list>
#include <string>

#include "common/ChartPosition.h"

// The guidance results of a procedure, refreshed every frame for the current procedure and read
// directly by the autopilot outputs and the instruments.
struct CourseGuidance {
    double targetGroundSpeed = 115.0;   // knots, planned
    double bearing = 0.0;               // degrees true, aircraft to steering target
    double steerTargetBearing = 0.0;    // degrees true, nearest course point to steering target
    double steerTargetCourse = 0.0;     // degrees true, course stored with the steering target
    ChartPosition steerTargetPosition;  // the course point steered to
    double steerTargetAltitude = 0.0;   // feet
    double crossTrackDistance = 0.0;    // nautical miles, never negative
    double altitudeError = 0.0;         // feet, aircraft above the course positive
    double desiredAltitude = 0.0;       // feet, the course altitude abeam the aircraft
    bool courseIsRight = false;         // the aircraft must turn right to regain the course
};

class ICourseSource {
public:
    virtual ~ICourseSource() = default;
    // The guidance of the current procedure; null while there is none (the null procedure
    // counts as none).
    virtual const CourseGuidance* getCurrentGuidance() const = 0;
    // The label of the current procedure's target: "---" without a procedure.
    virtual std::string getCurrentProcedureTargetName() const = 0;
    // Ends every procedure (the chart data they refer to is about to change).
    virtual void deleteAllProcedures() {}
    // The chart element indices of the airports within half the width (metres) of the flight
    // plan's course from the current procedure on, in route order; each flag admits one more kind
    // of airport (the first: heliports). Empty without a flight plan.
    virtual std::list<int> findAirportsInCorridor(double /*width*/, bool, bool, bool, bool, bool) { return {}; }
};
