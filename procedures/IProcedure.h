#pragma once
// A procedure of the flight plan.
#include <string>
#include <vector>

#include "common/ChartPosition.h"
#include "core/ICourseSource.h"
#include "procedures/CourseElement.h"

class IChart;
class IProcedureFactory;
class SensorManager;

class IProcedure : public CourseGuidance {
public:
    // What a procedure leads to (getLocationType).
    enum LocationType { NO_LOCATION = 0, USER_POSITION = 1, CHART_ELEMENT = 2 };

    // The factory (may be null) writes its general values into the new procedure.
    explicit IProcedure(IProcedureFactory* factory);
    virtual ~IProcedure() = default;
    IProcedure(const IProcedure&) = delete;
    IProcedure& operator=(const IProcedure&) = delete;

    virtual bool shallSwitchToNextProc() = 0;
    // Rebuilds the course from a start position, altitude (metres) and heading (degrees true).
    virtual void calculateCourseList(ChartPosition start, double altitude, double heading) = 0;
    virtual std::string getName() = 0;
    virtual int getType() = 0;
    // The remaining course in NM (0 until the procedures measure it).
    virtual double getLength() { return 0.0; }
    // The whole course: the great-circle distances between its points, in NM.
    virtual double calcTotalLength();

    // What the procedure leads to (LocationType); for a chart element getLocationChartIndex
    // gives its id.
    virtual int getLocationType() { return locationType; }
    virtual int getLocationChartIndex() { return locationChartIndex; }
    ChartPosition getLocationPosition() const { return locationPosition; }
    // A procedure with a location can be moved to another place or element.
    virtual bool isDraggable() { return getLocationType() != NO_LOCATION; }
    // When draggable: the location becomes the user position, then the name follows it. The
    // course stays until the plan is recomputed.
    virtual void dragTo(const ChartPosition& position);
    // When draggable and the chart has the element: the location becomes that element.
    virtual void dragTo(IChart* chart, int index);
    virtual void recalculateName(IChart* /*chart*/) {}
    // Where the course begins and ends; (0, 0) without a course.
    virtual ChartPosition getStartPosition();
    virtual ChartPosition getFinalPosition();
    // The target altitude in metres; unset is the largest finite double.
    virtual bool isLocationAltitudeMutable() { return false; }
    virtual void setLocationAltitude(double altitude) { locationAltitude = altitude; }
    virtual double getLocationAltitude() { return locationAltitude; }
    bool isLocationAltitudeSet() const;

    IProcedureFactory* getFactory() const { return factory; }
    const std::vector<CourseElement>& getCourseList() const { return courseList; }
    // The point of the course nearest to the position at the altitude (metres; distances count
    // the altitude difference), with the course of that segment (degrees, -180..180), its
    // altitude and its gradient (metres up per metre along). False, outputs untouched, for a
    // course without a segment.
    bool findClosest(const ChartPosition& position, double altitude, ChartPosition& closest, double& bearing,
                     double& courseAltitude, double& gradient) const;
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
    int locationType = NO_LOCATION;
    int locationChartIndex = -9999999;
    ChartPosition locationPosition;
    double locationAltitude;
};
