/*
 * Pairs a factory with the procedure it makes. The factory passes itself to each new procedure,
 * and both must return the same type; as that is the position in the manager's list, 0 means the
 * first place.
 */
#pragma once
// The empty procedure kind: no course, never done, ignores any stored settings.
#include "procedures/IProcedure.h"
#include "procedures/IProcedureFactory.h"

class NullProcedureFactory : public IProcedureFactory {
public:
    void writeGeneralValues(IProcedure* procedure) override;
    IProcedure* Create() override;
    IProcedure* CreateFromIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) override;
    std::string getName() override;
    int getType() override;
    void renderPreview(IndicatedProcedure* procedure, irr::core::rect<int> rect) override;
};

class NullProcedure : public IProcedure {
public:
    // Uses the base constructor that takes no ini, so no stored values are read.
    explicit NullProcedure(IProcedureFactory* factory) : IProcedure(factory) {}

    bool shallSwitchToNextProc() override;
    void calculateCourseList(ChartPosition position, double heading, double groundSpeed) override;
    std::string getName() override;
    int getType() override;
};
