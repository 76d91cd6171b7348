#pragma once
// The procedure factories of the real procedure kinds.
#include "procedures/GeneralProcedureFactory.h"

class Context;

class DirectProcedureFactory : public GeneralProcedureFactory {
public:
    explicit DirectProcedureFactory(Context* context) : GeneralProcedureFactory(context) {}
    // A direct-to for a waypoint, NDB, VOR or airport.
    bool areProceduresPossible(IChartElement* element) override;
    std::list<IndicatedProcedure> getPossibleProcedures(IChartElement* element, int elementIndex) override;
    // No dialog: remembers the element and answers 1 (after the current procedure).
    int setup(IndicatedProcedure& procedure, IChartElement* element) override;
    IProcedure* Create() override;
    IProcedure* CreateFromIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) override;
    std::string getName() override { return "Direct"; }
    int getType() override { return 1; }

private:
    int chosenIndex = 0;
};

class HoldingProcedureFactory : public GeneralProcedureFactory {
public:
    explicit HoldingProcedureFactory(Context* context) : GeneralProcedureFactory(context) {}
    IProcedure* Create() override { return nullptr; }
    IProcedure* CreateFromIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) override;
    std::string getName() override { return "Holding"; }
    int getType() override { return 2; }
};

class ApproachProcedureFactory : public GeneralProcedureFactory {
public:
    explicit ApproachProcedureFactory(Context* context) : GeneralProcedureFactory(context) {}
    IProcedure* Create() override { return nullptr; }
    IProcedure* CreateFromIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) override;
    std::string getName() override { return "Approach"; }
    int getType() override { return 3; }
};

class InterceptProcedureFactory : public GeneralProcedureFactory {
public:
    explicit InterceptProcedureFactory(Context* context) : GeneralProcedureFactory(context) {}
    IProcedure* Create() override { return nullptr; }
    IProcedure* CreateFromIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) override;
    std::string getName() override { return "Intercept Airway/Radial"; }
    int getType() override { return 4; }
};
