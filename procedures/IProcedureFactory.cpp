/*
 * Defaults for a kind that offers nothing: no offers, none possible, a setup that counts as
 * cancelled, and no reaction to a screen change.
 */
#include "procedures/IProcedureFactory.h"

std::list<IndicatedProcedure> IProcedureFactory::getPossibleProcedures(IChartElement* element, int elementIndex) {
    return {};
}

bool IProcedureFactory::areProceduresPossible(IChartElement* element) {
    return false;
}

int IProcedureFactory::setup(IndicatedProcedure& procedure, IChartElement* element) {
    return 0;
}

void IProcedureFactory::OnScreenChanged() {}
