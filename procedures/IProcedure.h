#pragma once
// A procedure of the flight plan.
#include <string>
#include <vector>

#include "common/ChartPosition.h"
#include "core/ICourseSource.h"
#include "procedures/CourseElement.h"

class IProcedureFactory;
class SensorManager;

class IProcedure : public CourseGuidance {
public:
    explicit IProcedure(IProcedureFactory* factory) : factory(factory) {}
    virtual ~IProcedure() = default;
    IProcedure(const IProcedure&) = delete;
    IProcedure& operator=(const IProcedure&) = delete;

    virtual bool shallSwitchToNextProc() = 0;
    virtual void calculateCourseList(ChartPosition position, double heading, double groundSpeed) = 0;
    virtual std::string getName() = 0;
    virtual int getType() = 0;
    // The remaining course and the whole course, in NM (0 until the procedures measure them).
    virtual double getLength() { return 0.0; }
    virtual double calcTotalLength() { return 0.0; }

    // What the procedure leads to: 2 a chart element (getLocationChartIndex gives its id); other
    // kinds of targets come with the procedures themselves.
    virtual int getLocationType() { return 0; }
    virtual int getLocationChartIndex() { return -9999999; }

    IProcedureFactory* getFactory() const { return factory; }
    const std::vector<CourseElement>& getCourseList() const { return courseList; }
    // Degrees true from the aircraft to the steering target.
    double getBearing() const { return bearing; }
    // The bearing in the user's bearing reference (magnetic when chosen and the variation is
    // known), not normalised.
    double getDesiredBearing(SensorManager* sensors) const;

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
