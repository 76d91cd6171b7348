#pragma once
// Direct-to a chart element or a user position: a short straight leg, a turn towards the target
// and the great circle to it.
#include <string>

#include "procedures/IProcedure.h"

class IChart;

class DirectProcedure : public IProcedure {
public:
    // To the chart element of the index; its position (0, 0) and the name empty when the chart
    // does not have it.
    DirectProcedure(IChart* chart, int elementIndex, IProcedureFactory* factory);
    // To a position picked by the user.
    DirectProcedure(ChartPosition position, IProcedureFactory* factory);
    // Procedure number `index` of a saved flight plan's section.
    DirectProcedure(IChart* chart, IniFile* ini, const std::string& section, unsigned index,
                    IProcedureFactory* factory);

    // The starting turn from the heading (15 degree steps at the procedure's turn rate and
    // ground speed), then the great circle; the altitude goes from the start altitude to the
    // target altitude (level when that is unset).
    void calculateCourseList(ChartPosition start, double altitude, double heading) override;
    // "Direct: " and the element's short label; for a user position "Direct: " and the
    // location's name, or "Direct: User Position" without one.
    void recalculateName(IChart* chart) override;
    std::string getName() override { return name; }
    // The direct-to's procedure type (its factory's).
    static constexpr int directToType = DIRECT;
    int getType() override { return directToType; }
    bool isLocationAltitudeMutable() override { return true; }

private:
    std::string name;
};
