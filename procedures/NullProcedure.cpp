/*
 * Empty bodies and constants make up this kind. The factory creates the same bare procedure
 * whether asked for a new one or one from an ini, and both classes report the same name and type.
 */
#include "procedures/NullProcedure.h"

void NullProcedureFactory::writeGeneralValues(IProcedure* procedure) {}

IProcedure* NullProcedureFactory::Create() {
    return new NullProcedure(this);
}

IProcedure* NullProcedureFactory::CreateFromIni(IChart* chart, IniFile* ini, const std::string& section,
                                                unsigned index) {
    return new NullProcedure(this);
}

std::string NullProcedureFactory::getName() {
    return "Unspecified";
}

int NullProcedureFactory::getType() {
    return 0;
}

void NullProcedureFactory::renderPreview(IndicatedProcedure* procedure, irr::core::rect<int> rect) {}

bool NullProcedure::shallSwitchToNextProc() {
    return false;
}

// Leaves the course list as it was, whatever the arguments.
void NullProcedure::calculateCourseList(ChartPosition position, double heading, double groundSpeed) {}

std::string NullProcedure::getName() {
    return "Unspecified";
}

int NullProcedure::getType() {
    return 0;
}
