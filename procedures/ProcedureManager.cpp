#include "procedures/ProcedureManager.h"

#include <IrrlichtDevice.h>

#include <algorithm>
#include <iterator>

#include "chart/IChart.h"
#include "chart/WaypointElement.h"
#include "common/IniFile.h"
#include "core/Context.h"
#include "core/IScreenServices.h"
#include "core/StandardDialogs.h"
#include "fusion/Altitude_Data.h"
#include "fusion/GPS_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "procedures/IProcedureFactory.h"
#include "procedures/NullProcedure.h"
#include "fusion/ISensor.h"
#include "sensors/SensorManager.h"

// Stand-in until the procedures land: it keeps the factories and the plan with its placement
// rules and recomputes the courses, but guides nothing yet.

namespace {
NullProcedureFactory nullprocfac;
}

ProcedureManager::ProcedureManager(Context* context)
    : context(context), current(flightPlan.end()), nullProcedure(nullprocfac.Create()) {}

ProcedureManager::~ProcedureManager() {
    clearPlan();
    delete nullProcedure;
    delete savedFlightPlans;
    for (IProcedureFactory* factory : procedureFactories) delete factory;
}

void ProcedureManager::notifyPanels() {
    if (context != nullptr && context->screen != nullptr) context->screen->OnProcedureChanged();
}

void ProcedureManager::Update(bool force) {}

void ProcedureManager::addProcedureFactory(IProcedureFactory* factory) {
    procedureFactories.push_back(factory);
}

IProcedureFactory* ProcedureManager::findProcedureFactorybyType(int type) const {
    for (IProcedureFactory* factory : procedureFactories)
        if (factory != nullptr && factory->getType() == type) return factory;
    return nullptr;
}

void ProcedureManager::OnScreenChanged() {
    for (IProcedureFactory* factory : procedureFactories) factory->OnScreenChanged();
}

void ProcedureManager::addProcedure(IProcedure* procedure) {
    if (!procedure || procedure == nullProcedure) return;
    current = flightPlan.insert(flightPlan.end(), procedure);
    notifyPanels();
}

void ProcedureManager::addProcedureAfterCurrent(IProcedure* procedure) {
    if (!procedure || procedure == nullProcedure) return;
    if (flightPlan.empty() || current == flightPlan.end())
        current = flightPlan.insert(flightPlan.begin(), procedure);
    else
        current = flightPlan.insert(std::next(current), procedure);
    notifyPanels();
}

void ProcedureManager::addProcedureBeforeOther(IProcedure* procedure, IProcedure* other) {
    if (!procedure || procedure == nullProcedure) return;
    auto place = std::find(flightPlan.begin(), flightPlan.end(), other);
    // The current procedure stays only when it comes strictly before the new one.
    bool currentBefore = false;
    if (current != flightPlan.end())
        for (auto it = flightPlan.begin(); it != place; ++it)
            if (it == current) currentBefore = true;
    const auto inserted = flightPlan.insert(place, procedure);
    if (!currentBefore) current = inserted;
    notifyPanels();
}

void ProcedureManager::insertShortest(IProcedure* procedure) {
    if (!procedure || procedure == nullProcedure) return;
    const bool wasEmpty = flightPlan.empty() || current == flightPlan.end();
    const auto inserted = flightPlan.insert(flightPlan.end(), procedure);
    if (wasEmpty) current = inserted;
    notifyPanels();
}

void ProcedureManager::clearPlan() {
    for (IProcedure* procedure : flightPlan) delete procedure;
    flightPlan.clear();
    current = flightPlan.end();
}

void ProcedureManager::deleteAllProcedures() {
    clearPlan();
    notifyPanels();
}

void ProcedureManager::erase(std::list<IProcedure*>::iterator place) {
    const bool wasCurrent = place == current;
    delete *place;
    const auto following = flightPlan.erase(place);
    if (!wasCurrent) return;
    current = following;
    if (current == flightPlan.end() && !flightPlan.empty()) current = std::prev(flightPlan.end());
}

void ProcedureManager::deleteProcedure(IProcedure* procedure) {
    const auto place = std::find(flightPlan.begin(), flightPlan.end(), procedure);
    if (place == flightPlan.end()) return;
    erase(place);
    notifyPanels();
}

void ProcedureManager::removeProceduresWithShortCourseLists(double minLengthNM, bool recalc) {
    bool removed = false;
    for (auto it = flightPlan.begin(); it != flightPlan.end();) {
        IProcedure* procedure = *it;
        if (it == current || procedure->getCourseList().empty() || !(procedure->calcTotalLength() < minLengthNM)) {
            ++it;
            continue;
        }
        delete procedure;
        it = flightPlan.erase(it);
        removed = true;
    }
    if (!removed) return;
    notifyPanels();
    if (recalc) calculateCourseList(true, false);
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
    if (current == flightPlan.end() || std::next(current) == flightPlan.end()) return;
    ++current;
    notifyPanels();
}

void ProcedureManager::previousProcedure() {
    if (current == flightPlan.end() || current == flightPlan.begin()) return;
    --current;
    notifyPanels();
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
    erase(current);
    notifyPanels();
}

namespace {

// Where the course of the plan starts: the aircraft as the default sensors know it.
struct CourseStart {
    ChartPosition position{9.0, 49.0};
    double altitude = 0.0;
    double heading = 0.0;
    bool valid = false;
};

CourseStart readCourseStart(SensorManager* sensors) {
    CourseStart start;
    if (sensors == nullptr) return start;
    ISensor* positionSensor = sensors->getDefaultSensor(ISensorData::POSITION);
    ISensor* altitudeSensor = sensors->getDefaultSensor(ISensorData::ALTITUDE);
    ISensor* headingSensor = sensors->getDefaultSensor(ISensorData::HEADING);
    ISensor* gpsSensor = sensors->getDefaultSensor(ISensorData::GPS);
    const bool gpsRecords = gpsSensor != nullptr && gpsSensor->isDataTypeSupported(ISensorData::GPS);
    const auto* gps = gpsRecords ? static_cast<GPS_Data*>(gpsSensor->getData(ISensorData::GPS)) : nullptr;

    bool positionKnown = false;
    if (positionSensor != nullptr && positionSensor->isDataTypeSupported(ISensorData::POSITION)) {
        if (const auto* data = static_cast<Position_Data*>(positionSensor->getData(ISensorData::POSITION))) {
            start.position = {data->longitude, data->latitude};
            positionKnown = true;
        }
    } else if (gps != nullptr && gps->positionAvail) {
        start.position = {gps->longitude, gps->latitude};
        positionKnown = true;
    }

    bool altitudeKnown = false;
    if (altitudeSensor != nullptr && altitudeSensor->isDataTypeSupported(ISensorData::ALTITUDE)) {
        if (const auto* data = static_cast<Altitude_Data*>(altitudeSensor->getData(ISensorData::ALTITUDE))) {
            start.altitude = data->altitude;
            altitudeKnown = true;
        }
    } else if (gps != nullptr && gps->altitudeAvail) {
        start.altitude = gps->altitude;
        altitudeKnown = true;
    }

    if (headingSensor != nullptr && headingSensor->getData(ISensorData::HEADING) != nullptr)
        start.heading = static_cast<Heading_Data*>(headingSensor->getData(ISensorData::HEADING))->heading;
    else if (gps != nullptr && gps->trackAvail)
        start.heading = gps->groundTrack;

    start.valid = positionKnown && altitudeKnown;
    return start;
}

}  // namespace

bool ProcedureManager::calculateCourseList(bool notify, bool /*keepAirspaces*/) {
    if (flightPlan.empty() || current == flightPlan.end()) return false;
    const CourseStart start = readCourseStart(context != nullptr ? context->sensorManager : nullptr);
    if (start.valid) {
        ChartPosition position = start.position;
        double altitude = start.altitude;
        double heading = start.heading;
        for (auto it = current; it != flightPlan.end(); ++it) {
            (*it)->calculateCourseList(position, altitude, heading);
            const std::vector<CourseElement>& course = (*it)->getCourseList();
            if (course.empty()) continue;
            position = course.back().position;
            altitude = course.back().altitude;
            heading = course.back().bearing;
        }
    }
    if (notify) {
        notifyPanels();
        Update(true);
    }
    return start.valid;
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
