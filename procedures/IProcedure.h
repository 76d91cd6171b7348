#pragma once
// A procedure of the flight plan.
#include <string>
#include <vector>

#include "common/ChartPosition.h"
#include "procedures/CourseElement.h"

class IProcedureFactory;
class SensorManager;

class IProcedure {
public:
    explicit IProcedure(IProcedureFactory* factory) : factory(factory) {}
    virtual ~IProcedure() = default;
    IProcedure(const IProcedure&) = delete;
    IProcedure& operator=(const IProcedure&) = delete;

    virtual bool shallSwitchToNextProc() = 0;
    virtual void calculateCourseList(ChartPosition position, double heading, double groundSpeed) = 0;
    virtual std::string getName() = 0;
    virtual int getType() = 0;

    IProcedureFactory* getFactory() const { return factory; }
    const std::vector<CourseElement>& getCourseList() const { return courseList; }
    // Degrees true from the aircraft to the steering target.
    double getBearing() const { return bearing; }
    // The bearing in the user's bearing reference (magnetic when chosen and the variation is
    // known), not normalised.
    double getDesiredBearing(SensorManager* sensors) const;

    // Guidance results, refreshed every frame for the current procedure and read directly by
    // the autopilot outputs and the instruments.
    double targetGroundSpeed = 115.0;   // knots, planned
    double bearing = 0.0;               // degrees true, aircraft to steering target
    double steerTargetBearing = 0.0;    // degrees true, nearest course point to steering target
    double steerTargetCourse = 0.0;     // degrees true, course stored with the steering target
    ChartPosition steerTargetPosition;  // the course point steered to
    double steerTargetAltitude = 0.0;   // feet
    double crossTrackDistance = 0.0;    // nautical miles, never negative
    double altitudeError = 0.0;         // feet, aircraft above the course positive
    bool courseIsRight = false;         // the aircraft must turn right to regain the course

    // Which tolerances the procedure watches (from its settings), and whether the checked value
    // is outside its tolerance right now.
    bool checkAltitude = false;
    bool checkCourse = false;
    bool checkGroundSpeed = false;
    virtual bool getAltitudeWarning() { return false; }
    virtual bool getCourseWarning() { return false; }
    virtual bool getGroundSpeedWarning() { return false; }

protected:
    IProcedureFactory* factory;
    std::vector<CourseElement> courseList;
};
