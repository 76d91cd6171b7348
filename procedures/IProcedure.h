#pragma once
// A procedure of the flight plan: its location, the general flight values its course is built
// with, the course itself, and the guidance that compares the aircraft with the course.
#include <string>
#include <vector>

#include "common/ChartPosition.h"
#include "core/ICourseSource.h"
#include "procedures/CourseElement.h"

class IChart;
class IniFile;
class IProcedureFactory;
class SensorManager;

class IProcedure : public CourseGuidance {
public:
    // The procedure kinds; a kind's factory has the same type.
    enum Type { NULL_PROCEDURE = 0, DIRECT = 1, HOLDING = 2, APPROACH = 3, INTERCEPT = 4 };
    // What a procedure leads to (getLocationType).
    enum LocationType { NO_LOCATION = 0, USER_POSITION = 1, CHART_ELEMENT = 2 };

    // The factory (may be null) writes its general values into the new procedure.
    explicit IProcedure(IProcedureFactory* factory);
    // Procedure number `index` of a saved flight plan's section: the location (with its name,
    // when one is stored) and the general values as stored (missing numbers read as 0); a chart
    // element is found again by its type near the stored position, else the location becomes
    // that user position.
    IProcedure(IChart* chart, IProcedureFactory* factory, IniFile* ini, const std::string& section, unsigned index);
    virtual ~IProcedure() = default;
    IProcedure(const IProcedure&) = delete;
    IProcedure& operator=(const IProcedure&) = delete;

    // Whether the end of the course was reached at the last update; reading clears it.
    virtual bool shallSwitchToNextProc();
    // Rebuilds the course from a start position, altitude (metres) and heading (degrees true).
    virtual void calculateCourseList(ChartPosition start, double altitude, double heading) = 0;
    virtual std::string getName() = 0;
    virtual int getType() = 0;
    // Writes the procedure's keys ("proc[<index>].<key>") into the section; "locname" only for a
    // location with a name.
    virtual void insertInIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index);
    // The guidance step: nearest course point, steering target, errors, warnings, remaining
    // length and time, and the end test. Position in degrees, altitude in metres, ground speed
    // in knots, heading in degrees true.
    virtual void updatePosRelated(ChartPosition position, double altitude, double groundSpeed, double heading);
    // The remaining course in NM from the last update; -1 before it.
    virtual double getLength() { return length; }
    // The time en route in seconds from the last update; -1 when unknown.
    int getETE() const { return ete; }
    // The whole course: the great-circle distances between its points, in NM.
    virtual double calcTotalLength();
    // Forgets the guidance results (no usable position): length and time unknown, no warnings.
    void clearGuidance();

    // What the procedure leads to (LocationType); for a chart element getLocationChartIndex
    // gives its id.
    virtual int getLocationType() { return locationType; }
    virtual int getLocationChartIndex() { return locationChartIndex; }
    ChartPosition getLocationPosition() const { return locationPosition; }
    // A procedure with a location can be moved to another place or element.
    virtual bool isDraggable() { return getLocationType() != NO_LOCATION; }
    // When draggable: the location becomes the user position, then the name follows it. The
    // course stays until the plan is recomputed. The location's name goes (it named the old one).
    virtual void dragTo(const ChartPosition& position);
    // When draggable and the chart has the element: the location becomes that element.
    virtual void dragTo(IChart* chart, int index);
    // The name the location was given where it came from (a route file's point), kept with the
    // saved plan; empty when it has none.
    const std::string& getLocationName() const { return locationName; }
    void setLocationName(const std::string& name) { locationName = name; }
    virtual void recalculateName(IChart* /*chart*/) {}
    // After the chart's elements were numbered anew (airspaces imported or removed, chart data
    // read again): a location that is a chart element is found again by what it is (its type and
    // label, nearest its place), since an index names another element then or none; without such
    // an element the location becomes its place (a user position). The name follows. True when
    // the location changed.
    virtual bool findLocationElementAgain(IChart* chart);
    // Where the course begins and ends; (0, 0) without a course.
    virtual ChartPosition getStartPosition();
    virtual ChartPosition getFinalPosition();
    // The target altitude in metres; unset is the largest finite double.
    virtual bool isLocationAltitudeMutable() { return false; }
    virtual void setLocationAltitude(double altitude) { locationAltitude = altitude; }
    virtual double getLocationAltitude() { return locationAltitude; }
    bool isLocationAltitudeSet() const;

    IProcedureFactory* getFactory() const { return factory; }
    const CourseList& getCourseList() const { return courseList; }
    // The point of the course nearest to the position at the altitude (metres; distances count
    // the altitude difference), with the course of that segment (degrees, -180..180), its
    // altitude and its gradient (metres up per metre along). False, outputs untouched, for a
    // course without a segment. With update the steering target, bearing, remaining length and
    // the altitude and course warnings are set as well.
    bool findClosest(const ChartPosition& position, double altitude, ChartPosition& closest, double& bearing,
                     double& courseAltitude, double& gradient, bool update = false);
    // Cross-track distance, side, desired altitude and altitude error of the aircraft against
    // the course line through the nearest point.
    void calculateSteeringErrors(const ChartPosition& closest, double bearing, double courseAltitude,
                                 double gradient, const ChartPosition& position, double heading, double altitude);
    // Degrees true from the aircraft to the steering target.
    double getBearing() const { return bearing; }
    // The bearing in the user's bearing reference (magnetic when chosen and the variation is
    // known), in [0, 360); -1 while there is none.
    double getDesiredBearing(SensorManager* sensors) const;

    // ---- General values (the factory's, or those stored in a flight plan) ----
    double targetTurnRate = 3.0;       // degrees per second for every turn of the course
    double positionTolerance = 15.24;  // metres, course warning
    double altitudeTolerance = 15.24;  // metres, altitude warning
    double speedTolerance = 10.0;      // knots, ground-speed warning
    bool checkAltitude = false;
    bool checkCourse = false;
    bool checkGroundSpeed = false;

    // Whether the checked value is outside its tolerance since the last update.
    virtual bool getAltitudeWarning() { return altitudeWarning; }
    virtual bool getCourseWarning() { return courseWarning; }
    virtual bool getGroundSpeedWarning() { return groundSpeedWarning; }

    // ---- Guidance results of the last update ----
    bool altitudeWarning = false;
    bool courseWarning = false;
    bool groundSpeedWarning = false;
    double length = -1.0;  // NM
    int ete = -1;          // seconds
    ChartPosition closestPosition;
    double closestBearing = 0.0;   // degrees, -180..180
    double closestAltitude = 0.0;  // metres
    double closestGradient = 0.0;  // metres per metre

protected:
    IProcedureFactory* factory;
    CourseList courseList;
    int locationType = NO_LOCATION;
    int locationChartIndex = 0;
    ChartPosition locationPosition;
    std::string locationName;
    // What the chart element of the location is, kept beside its index (see
    // findLocationElementAgain); empty label and type -1 while not known.
    int locationElementType = -1;
    std::string locationElementLabel;
    double locationAltitude;
    bool switchToNext = false;

    // The location becomes the chart element of the index (position, type and label taken from
    // the element when the chart has it).
    void setLocationElement(IChart* chart, int index);
    // Into index: of the elements within 3 NM of the place whose type is the given one and whose
    // detailed label is the given one (any label when that is empty), the one nearest the place.
    // False, index untouched, when there is none.
    static bool findElement(IChart* chart, const ChartPosition& place, int type, const std::string& label, int& index);

private:
    // Metres along the course from each point to its last one, kept while the course stays the
    // same (the same buffer, size and ends): the frame's remaining length without a walk.
    const std::vector<double>& lengthsToEnd();
    std::vector<double> toEnd;
    const CourseElement* toEndData = nullptr;
    size_t toEndSize = 0;
    ChartPosition toEndFront, toEndBack;
};

// "proc[<index>].<key>", the key of a procedure's setting in a flight-plan section.
std::string procedureKey(unsigned index, const char* key);
// A double as a flight-plan value: the shortest text that reads back to the same value.
std::string procedureNumber(double value);
// A flight-plan value as a number: text that does not start with one reads as 0.
double readProcedureNumber(const std::string& text);
