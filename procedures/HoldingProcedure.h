#pragma once
// A racetrack holding at a fix (a chart element, a user position or where the aircraft was at
// setup): an entry to the fix, then one circuit ending at the fix. It never asks to be left.
#include <string>

#include "procedures/IProcedure.h"

class HoldingProcedure : public IProcedure {
public:
    HoldingProcedure(IChart* chart, int elementIndex, double course, double legLength, bool rightTurns,
                     IProcedureFactory* factory);
    HoldingProcedure(ChartPosition position, double course, double legLength, bool rightTurns,
                     IProcedureFactory* factory);
    // At the aircraft's present position: no entry, and it cannot be dragged.
    static HoldingProcedure* atPresentPosition(ChartPosition position, double course, double legLength,
                                               bool rightTurns, IProcedureFactory* factory);
    HoldingProcedure(IChart* chart, IniFile* ini, const std::string& section, unsigned index,
                     IProcedureFactory* factory);

    void recalculateName(IChart* chart) override;
    bool shallSwitchToNextProc() override { return false; }
    void insertInIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) override;
    bool isLocationAltitudeMutable() override { return true; }
    void calculateCourseList(ChartPosition start, double altitude, double heading) override;
    std::string getName() override { return name; }
    int getType() override { return HOLDING; }

    double getCourse() const { return course; }
    double getLegLength() const { return legLength; }
    bool hasRightTurns() const { return rightTurns; }

private:
    std::string name;
    double course = 0.0;     // inbound, degrees true
    double legLength = 0.0;  // outbound leg, NM
    bool rightTurns = false;
};
