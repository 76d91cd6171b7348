#pragma once
// Makes the procedures of one kind; its position in the procedure manager's list is the
// procedure type.
#include <rect.h>

#include <list>
#include <string>

#include "procedures/IndicatedProcedure.h"

class IProcedure;
class IChart;
class IChartElement;
class IniFile;

class IProcedureFactory {
public:
    virtual ~IProcedureFactory() = default;

    // Fills the general values of a newly made procedure.
    virtual void writeGeneralValues(IProcedure* procedure) = 0;
    // The procedures this kind offers for the element; none by default.
    virtual std::list<IndicatedProcedure> getPossibleProcedures(IChartElement* element, int elementIndex);
    virtual bool areProceduresPossible(IChartElement* element);
    virtual IProcedure* Create() = 0;
    virtual IProcedure* CreateFromIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) = 0;
    virtual std::string getName() = 0;
    virtual int getType() = 0;
    // Lets the user set up the offered procedure; 0 means cancelled.
    virtual int setup(IndicatedProcedure& procedure, IChartElement* element);
    virtual void renderPreview(IndicatedProcedure* procedure, irr::core::rect<int> rect) = 0;
    virtual void OnScreenChanged();
};
