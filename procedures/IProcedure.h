#pragma once
// A procedure of the flight plan.
#include <string>
#include <vector>

#include "ChartPosition.h"
#include "CourseElement.h"

class IProcedureFactory;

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

protected:
    IProcedureFactory* factory;
    std::vector<CourseElement> courseList;
};
