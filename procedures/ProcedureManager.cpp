#include "procedures/ProcedureManager.h"

#include <IrrlichtDevice.h>

#include <iterator>

#include "chart/IChart.h"
#include "chart/WaypointElement.h"
#include "common/IniFile.h"
#include "core/Context.h"
#include "core/IScreenServices.h"
#include "core/StandardDialogs.h"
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
    delete savedFlightPlans;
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

void ProcedureManager::nextProcedure() {
    if (current == flightPlan.end()) return;
    if (std::next(current) != flightPlan.end()) ++current;
}

void ProcedureManager::previousProcedure() {
    if (current == flightPlan.end()) return;
    if (current != flightPlan.begin()) --current;
}

void ProcedureManager::setCurrentProcedure(int index) {
    if (index < 0 || index >= static_cast<int>(flightPlan.size())) return;
    current = std::next(flightPlan.begin(), index);
}

void ProcedureManager::moveCurrentProcedureBackwards() {
    if (current == flightPlan.end() || current == flightPlan.begin()) return;
    flightPlan.splice(std::prev(current), flightPlan, current);
}

void ProcedureManager::moveCurrentProcedureForwards() {
    if (current == flightPlan.end()) return;
    auto after = std::next(current);
    if (after == flightPlan.end()) return;
    flightPlan.splice(std::next(after), flightPlan, current);
}

void ProcedureManager::deleteCurrentProcedure() {
    if (current == flightPlan.end()) return;
    delete *current;
    current = flightPlan.erase(current);
    if (current == flightPlan.end() && !flightPlan.empty()) current = std::prev(flightPlan.end());
}

void ProcedureManager::calculateCourseList(bool notify, bool /*keepAirspaces*/) {
    if (notify && context != nullptr && context->screen != nullptr) context->screen->OnProcedureChanged();
}

void ProcedureManager::newProcedure(IChartElement* /*element*/, int /*elementId*/, bool /*direct*/) {
    showNotAvailableYet(context != nullptr ? context->device : nullptr, L"New procedure");
}

IniFile* ProcedureManager::getSavedFlightPlans() {
    if (savedFlightPlans == nullptr)
        savedFlightPlans = new IniFile(context != nullptr ? context->getPath("data/fpl.ini") : std::string());
    return savedFlightPlans;
}

void ProcedureManager::insertFlightPlan(const std::string& /*name*/) {}

void ProcedureManager::retrieveFlightPlan(const std::string& /*name*/) {}

bool ProcedureManager::saveFlightPlans() {
    return true;
}

namespace {

constexpr int chartElementLocation = 2;

bool leadsToChartElement(IProcedure* procedure) {
    return procedure != nullptr && procedure->getLocationType() == chartElementLocation;
}

}  // namespace

bool ProcedureManager::isProcedureTarget(int index) const {
    IProcedure* procedure = getCurrentProcedure();
    return leadsToChartElement(procedure) && procedure->getLocationChartIndex() == index;
}

bool ProcedureManager::isInFlightplan(int index) const {
    for (auto it = current; it != flightPlan.end(); ++it)
        if (leadsToChartElement(*it) && (*it)->getLocationChartIndex() == index) return true;
    return false;
}

bool ProcedureManager::isNextInFlightplan(IChart* chart, IChartElement::Type type, int index) const {
    for (auto it = current; it != flightPlan.end(); ++it) {
        if (!leadsToChartElement(*it)) continue;
        const int target = (*it)->getLocationChartIndex();
        if (target == index) return true;
        IChartElement* element = chart != nullptr ? chart->getChartElement(target) : nullptr;
        if (element != nullptr && element->getType() == type) return false;
    }
    return false;
}

bool ProcedureManager::areProceduresPossible(IChartElement* element) const {
    if (element != nullptr && element->getType() == IChartElement::WAYPOINT &&
        static_cast<WaypointElement*>(element)->isPublic == 0)
        return false;
    for (IProcedureFactory* factory : procedureFactories)
        if (factory->areProceduresPossible(element)) return true;
    return false;
}
