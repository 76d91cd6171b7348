/*
 * Makes procedures for the plan, either from a chart element the user picked or from a section of
 * a saved plan. A direct-to passes through three calls: getPossibleProcedures makes the offer,
 * setup keeps its element index, and Create builds from that index. The CreateFromIni methods need
 * no setup before them.
 */
#include "procedures/ProcedureFactories.h"

#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "core/Context.h"
#include "core/IScreenServices.h"
#include "common/IniFile.h"
#include "procedures/Approaches.h"
#include "procedures/DirectProcedure.h"
#include "procedures/HoldingProcedure.h"
#include "procedures/InterceptProcedure.h"

bool DirectProcedureFactory::areProceduresPossible(IChartElement* element) {
    // A point fix, or an airport.
    return isPointFix(element) || (element != nullptr && element->getType() == IChartElement::AIRPORT);
}

std::list<IndicatedProcedure> DirectProcedureFactory::getPossibleProcedures(IChartElement* element, int elementIndex) {
    if (!areProceduresPossible(element)) return {};
    IndicatedProcedure offer;
    offer.elementIndex = elementIndex;
    offer.label = "Direct";
    offer.factory = this;
    return {offer};
}

// Only the index is kept, so a later setup replaces it and Create uses the latest one. The 1 asks
// for a place after the current procedure.
int DirectProcedureFactory::setup(IndicatedProcedure& procedure, IChartElement* /*element*/) {
    chosenIndex = procedure.elementIndex;
    return 1;
}

// Without a context or screen the procedure gets a null chart.
IProcedure* DirectProcedureFactory::Create() {
    IChart* chart = context != nullptr && context->screen != nullptr ? context->screen->getChartContainer() : nullptr;
    return new DirectProcedure(chart, chosenIndex, this);
}

IProcedure* DirectProcedureFactory::CreateFromIni(IChart* chart, IniFile* ini, const std::string& section,
                                                  unsigned index) {
    return new DirectProcedure(chart, ini, section, index, this);
}

IProcedure* InterceptProcedureFactory::CreateFromIni(IChart* chart, IniFile* ini, const std::string& section,
                                                     unsigned index) {
    return new InterceptProcedure(chart, ini, section, index, this);
}
