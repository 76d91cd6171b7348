#include "procedures/ProcedureManager.h"

#include <iterator>

#include "procedures/IProcedureFactory.h"
#include "procedures/NullProcedure.h"

// Placeholder until the flight plan lands: it keeps the procedure factories and the plan, and
// guides nothing yet.

namespace {
NullProcedureFactory nullprocfac;
}

ProcedureManager::ProcedureManager(Context* context)
    : context(context), current(flightPlan.end()), nullProcedure(nullprocfac.Create()) {}

ProcedureManager::~ProcedureManager() {
    deleteAllProcedures();
    delete nullProcedure;
    for (IProcedureFactory* factory : procedureFactories) delete factory;
}

void ProcedureManager::Update(bool force) {}

void ProcedureManager::addProcedureFactory(IProcedureFactory* factory) {
    procedureFactories.push_back(factory);
}

void ProcedureManager::OnScreenChanged() {
    for (IProcedureFactory* factory : procedureFactories) factory->OnScreenChanged();
}

void ProcedureManager::addProcedure(IProcedure* procedure) {
    if (!procedure || procedure == nullProcedure) return;
    current = flightPlan.insert(flightPlan.end(), procedure);
}

void ProcedureManager::addProcedureAfterCurrent(IProcedure* procedure) {
    if (!procedure || procedure == nullProcedure) return;
    if (flightPlan.empty() || current == flightPlan.end()) {
        current = flightPlan.insert(flightPlan.begin(), procedure);
        return;
    }
    current = flightPlan.insert(std::next(current), procedure);
}

void ProcedureManager::insertShortest(IProcedure* procedure) {
    if (!procedure || procedure == nullProcedure) return;
    const bool wasEmpty = flightPlan.empty() || current == flightPlan.end();
    const auto inserted = flightPlan.insert(flightPlan.end(), procedure);
    if (wasEmpty) current = inserted;
}

void ProcedureManager::deleteAllProcedures() {
    for (IProcedure* procedure : flightPlan) delete procedure;
    flightPlan.clear();
    current = flightPlan.end();
}

IProcedure* ProcedureManager::getCurrentProcedure() const {
    return flightPlan.empty() || current == flightPlan.end() ? nullProcedure : *current;
}

const CourseGuidance* ProcedureManager::getCurrentGuidance() const {
    IProcedure* procedure = getCurrentProcedure();
    return procedure == nullptr || procedure == nullProcedure ? nullptr : procedure;
}

std::string ProcedureManager::getCurrentProcedureTargetName() const {
    const IProcedure* procedure = getCurrentProcedure();
    if (!procedure || procedure == nullProcedure) return "---";
    return "USER-WPT";
}
