#pragma once
// Direct-to a chart element or a user position: from wherever the course starts straight to the
// target. Guidance along it and the starting turn come with the procedures' course geometry.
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

    bool shallSwitchToNextProc() override { return false; }
    // The great circle from the start to the location, in pieces of at most an eighth of a
    // degree; the altitude goes from the start altitude to the target altitude (level when that
    // is unset).
    void calculateCourseList(ChartPosition start, double altitude, double heading) override;
    // "Direct: User Position", or "Direct: " and the element's short label.
    void recalculateName(IChart* chart) override;
    std::string getName() override { return name; }
    // The direct-to's procedure type (its factory's).
    static constexpr int directToType = 1;
    int getType() override { return directToType; }
    bool isLocationAltitudeMutable() override { return true; }

private:
    std::string name;
};
