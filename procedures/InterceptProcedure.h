#pragma once
// Onto a course line through a chart element at an interception angle, then along it.
#include <string>

#include "procedures/IProcedure.h"

class InterceptProcedure : public IProcedure {
public:
    InterceptProcedure(IChart* chart, int elementIndex, double courseToElement, double interceptOffset, bool to,
                       IProcedureFactory* factory);
    InterceptProcedure(IChart* chart, IniFile* ini, const std::string& section, unsigned index,
                       IProcedureFactory* factory);

    // "Intercept: <label> <radial> (to)" or "(from)"; "Intercept Procedure" away from an element.
    void recalculateName(IChart* chart) override;
    void insertInIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) override;
    bool isLocationAltitudeMutable() override { return true; }
    // The interception, ramped to the location altitude when set, and one point 100 m on.
    void calculateCourseList(ChartPosition start, double altitude, double heading) override;
    std::string getName() override { return name; }
    int getType() override { return INTERCEPT; }

private:
    double courseToElement = 0.0;  // degrees true
    double interceptOffset = 0.0;  // degrees
    bool to = false;
    std::string name;
};
