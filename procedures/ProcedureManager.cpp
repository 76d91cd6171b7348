/*
 * Keeps the flight plan as an owning list of procedures with an iterator to the current one.
 * Adding a procedure changes the list and tells the panels; calculateCourseList then chains the
 * courses, each starting where the one before ended. Update reads the sensors, guides along the
 * current procedure, hands its course to the tunnel and steps on when the procedure is finished.
 * Without a current position and altitude the plan waits, and Update starts the calculation at the
 * first fix. Saved plans live in one ini object, which imports replace or extend.
 */
#include "procedures/ProcedureManager.h"

#include <IrrlichtDevice.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

#include "chart/AirportElement.h"
#include "chart/IChart.h"
#include "chart/WaypointElement.h"
#include "common/IniFile.h"
#include "common/IniIterator.h"
#include "common/UnitConverter.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "chart/TerrainColor.h"
#include "core/ITerrainSource.h"
#include "chart/area/AreaTree.h"
#include "core/Logger.h"
#include "core/Context.h"
#include "core/IScreenServices.h"
#include "core/StandardDialogs.h"
#include "fusion/Altitude_Data.h"
#include "fusion/GPS_Data.h"
#include "sensors/CurrentRecords.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "procedures/IProcedureFactory.h"
#include "procedures/NullProcedure.h"
#include "procedures/ProcedureTunnel.h"
#include "fusion/ISensor.h"
#include "sensors/SensorManager.h"

namespace {
// Makes the procedure that getCurrentProcedure returns while the plan has no current one, so that
// callers get an object instead of a null pointer.
NullProcedureFactory nullprocfac;
}

namespace {
constexpr unsigned sideTextureHeight = 256;

// Null without a context or device; callers then leave out the texture work.
irr::video::IVideoDriver* driverOf(Context* context) {
    return context != nullptr && context->device != nullptr ? context->device->getVideoDriver() : nullptr;
}
}  // namespace

ProcedureManager::ProcedureManager(Context* context)
    : context(context), current(flightPlan.end()), nullProcedure(nullprocfac.Create()) {
    lastRequestCheck = getSecs();
    irr::video::IVideoDriver* driver = driverOf(context);
    if (driver != nullptr) {
        // The largest power of two within the screen width. At least two points: the profile
        // divides by the point count less one (a 0 or 1 px wide screen, or none at all).
        const double width = driver->getScreenSize().Width;
        // The divisor is the natural logarithm of 2. A width of 1080 gives floor(10.08) = 10 and
        // so 1024 points; a width of 1 gives one point, which the next line raises to 2.
        const double power = width >= 1.0 ? std::floor(std::log(width) / 0.6931471805599453) : 0.0;
        sideViewPoints = std::max(2, static_cast<int>(std::pow(2.0, power)));
    }
    getSavedFlightPlans();
    initScreenRelated();
    irr::scene::IMeshManipulator* manipulator = context != nullptr && context->device != nullptr &&
                                                        context->device->getSceneManager() != nullptr
                                                    ? context->device->getSceneManager()->getMeshManipulator()
                                                    : nullptr;
    tunnel = std::make_unique<ProcedureTunnel>(manipulator, true);
    // Comes after the point count is settled, because the texture is one pixel wide per profile
    // point.
    if (driver != nullptr)
        sideTexture = driver->addTexture(irr::core::dimension2du(static_cast<unsigned>(sideViewPoints), sideTextureHeight),
                                         "sideTexture_procman", irr::video::ECF_A8R8G8B8);
}

ProcedureManager::~ProcedureManager() {
    // The panels let go of their tunnel nodes before the tunnel's meshes go.
    if (context != nullptr && context->screen != nullptr) context->screen->OnProcedureNodesDelete();
    tunnel.reset();
    if (irr::video::IVideoDriver* driver = driverOf(context); driver != nullptr && sideTexture != nullptr)
        driver->removeTexture(sideTexture);
    delete lastPointCall;
    delete pointCallBeforeLast;
    removeScreenRelated();
    // The plan goes before the factories, because procedures are created with a pointer to the
    // factory that made them.
    clearPlan();
    // Needs its own delete: the adding methods refuse this object, so it is not in the plan that
    // clearPlan has just emptied.
    delete nullProcedure;
    delete savedFlightPlans;
    for (IProcedureFactory* factory : procedureFactories) delete factory;
}

void ProcedureManager::notifyPanels() {
    if (context != nullptr && context->screen != nullptr) context->screen->OnProcedureChanged();
}

IChart* ProcedureManager::getChart() const {
    return context != nullptr && context->screen != nullptr ? context->screen->getChartContainer() : nullptr;
}

namespace {

// The aircraft as the default sensors measure it now: each value from the current record of its
// type or, where the default sensor of that type has no records of it, from the current GPS record
// with that field's validity flag. A value without a current record behind it is not known; a
// position is known only as a real place on the earth.
struct AircraftReading {
    ChartPosition position;
    double altitude = 0.0;     // metres
    double groundSpeed = 0.0;  // knots
    double heading = 0.0;      // degrees true
    bool positionKnown = false;
    bool altitudeKnown = false;
    bool groundSpeedKnown = false;
    bool headingKnown = false;
};

// Returns a reading with all flags false when there is no sensor manager. Callers must look at a
// flag before they use position or altitude; ground speed and heading are 0 when unknown and can
// be passed on as they are.
AircraftReading readAircraft(SensorManager* sensors) {
    AircraftReading r;
    if (sensors == nullptr) return r;
    // The fix's flags only for its parts that are current: a fix keeps the flag of a part whose
    // sentences have stopped while the others go on.
    const auto* gpsRecord = sensors->currentRecord<GPS_Data>(ISensorData::GPS);
    ISensor* gpsSensor = sensors->getDefaultSensor(ISensorData::GPS);
    const std::optional<GPS_Data> fix =
        gpsRecord && gpsSensor ? std::optional<GPS_Data>(withCurrentFixFlags(*gpsSensor, *gpsRecord)) : std::nullopt;
    const GPS_Data* gps = fix ? &*fix : nullptr;
    // Decides the source by what the default sensor supports, not by whether it has a record now.
    // A sensor that supports the type but has no current record therefore leaves the value
    // unknown, and GPS does not step in for it.
    const auto ownType = [sensors](ISensorData::Type type) {
        ISensor* sensor = sensors->getDefaultSensor(type);
        return sensor != nullptr && sensor->isDataTypeSupported(type);
    };
    if (ownType(ISensorData::POSITION)) {
        if (const auto* data = sensors->currentRecord<Position_Data>(ISensorData::POSITION)) {
            r.position = {data->longitude, data->latitude};
            r.positionKnown = true;
        }
    } else if (gps != nullptr && gps->positionAvail) {
        r.position = {gps->longitude, gps->latitude};
        r.positionKnown = true;
    }
    // Rejects NaN, infinity and latitudes beyond the poles. The longitude only has to be finite,
    // so 190 degrees passes.
    r.positionKnown = r.positionKnown && std::isfinite(r.position.longitude) && std::isfinite(r.position.latitude) &&
                      std::fabs(r.position.latitude) <= 90.0;

    if (ownType(ISensorData::ALTITUDE)) {
        if (const auto* data = sensors->currentRecord<Altitude_Data>(ISensorData::ALTITUDE)) {
            r.altitude = data->altitude;
            r.altitudeKnown = true;
        }
    } else if (gps != nullptr && gps->altitudeAvail) {
        r.altitude = gps->altitude;
        r.altitudeKnown = true;
    }
    r.altitudeKnown = r.altitudeKnown && std::isfinite(r.altitude);

    if (ownType(ISensorData::GROUND_SPEED)) {
        if (const auto* data = sensors->currentRecord<GroundSpeed_Data>(ISensorData::GROUND_SPEED)) {
            r.groundSpeed = data->groundSpeed;
            r.groundSpeedKnown = true;
        }
    } else if (gps != nullptr && gps->speedAvail) {
        r.groundSpeed = gps->groundSpeed;
        r.groundSpeedKnown = true;
    }
    // Update hands the speed on without looking at its flag, so a missing or non-finite one has to
    // become 0 here.
    if (!(r.groundSpeedKnown && std::isfinite(r.groundSpeed))) {
        r.groundSpeed = 0.0;
        r.groundSpeedKnown = false;
    }

    if (ownType(ISensorData::HEADING)) {
        if (const auto* data = sensors->currentRecord<Heading_Data>(ISensorData::HEADING)) {
            r.heading = data->heading;
            r.headingKnown = true;
        }
    } else if (gps != nullptr && gps->trackAvail) {
        r.heading = gps->groundTrack;
        r.headingKnown = true;
    }
    // calculateCourseList takes the heading without asking whether it is known, so an unknown one
    // starts the course at 0 degrees instead of at a NaN.
    if (!(r.headingKnown && std::isfinite(r.heading))) {
        r.heading = 0.0;
        r.headingKnown = false;
    }
    return r;
}

}  // namespace

// One pass of guidance. The sensors are read once, so guidance, destination check and tunnel work
// with the same reading. With force the tunnel also gets the current course list, which is needed
// after the courses have changed.
void ProcedureManager::Update(bool force) {
    IProcedure* cur = getCurrentProcedure();
    // The null procedure counts as no plan: it gets neither guidance nor a waiting message.
    const bool planned = !flightPlan.empty() && cur != nullProcedure;
    SensorManager* sensors = context != nullptr ? context->sensorManager : nullptr;
    const AircraftReading reading = readAircraft(sensors);
    if (waitingForFix) {
        if (!planned) {
            // The plan was emptied while it waited, so the message has to go.
            setWaitingForFix(false);
        } else if (reading.positionKnown && reading.altitudeKnown) {
            // The first current fix since the plan changed: its course starts here. The
            // recalculation runs this frame's guidance itself (Update(true)).
            calculateCourseList(true, false);
            return;
        }
    }
    // Position alone is enough for guidance once the course has been started; altitude was
    // required only for the start. getGuidedProcedure answers null while this is false.
    guidanceValid = planned && !waitingForFix && reading.positionKnown;
    if (planned && !guidanceValid) {
        // Guidance towards a made-up place, or along a course that did not start at the
        // aircraft, would be worse than none.
        cur->clearGuidance();
        // A height warning given while the position was still known must not stay on the screen
        // after guidance has stopped.
        if (context != nullptr && context->screen != nullptr) context->screen->removeMessage(&altitudeWarningOwner);
    } else if (guidanceValid) {
        // The geometry needs an altitude and a heading even while one of them is not current: then
        // the last known one (else 0), and nothing that would show the missing value (its warning,
        // the height above the destination) is given.
        const SensorManager::LastKnownPlace* last = sensors != nullptr ? &sensors->getLastKnownPlace() : nullptr;
        double altitude = reading.altitude, heading = reading.heading;
        if (!reading.altitudeKnown) altitude = last != nullptr && last->altitudeKnown ? last->altitude : 0.0;
        if (!reading.headingKnown) heading = last != nullptr && last->headingKnown ? last->heading : 0.0;
        cur->updatePosRelated(reading.position, altitude, reading.groundSpeed, heading);
        // Has to follow updatePosRelated, which got a substitute altitude and may have judged it.
        // The same holds for the ground speed below.
        if (!reading.altitudeKnown) cur->altitudeWarning = false;
        if (!reading.groundSpeedKnown) cur->groundSpeedWarning = false;
        if (reading.altitudeKnown) checkDestination(cur, reading.position, reading.altitude, reading.groundSpeed);
    }
    // A position that is no real place counts as none for the tunnel too.
    handOverToTunnel(force, guidanceValid && reading.altitudeKnown, reading.position, reading.altitude);

    if (guidanceValid && cur->shallSwitchToNextProc()) {
        // On the last procedure the iterator reaches the end and is set back, so that procedure
        // stays current and the panels hear nothing.
        ++current;
        if (current == flightPlan.end())
            current = std::prev(flightPlan.end());
        else
            notifyPanels();
        // Differs from cur only when a step was really made. The new current procedure then gets a
        // course from the aircraft's present place, and the nested Update(true) inside that call
        // hands it to the tunnel.
        if (*current != cur) calculateCourseList(true, false);
    }
    if (shouldRecalculateNoFPLPointCall()) calcNoFPLPointCall();
}

// Acts only on a change, so calling it again with the same value does not post the message a
// second time. The flag is kept even without a screen, since Update depends on it.
void ProcedureManager::setWaitingForFix(bool waiting) {
    if (waiting == waitingForFix) return;
    waitingForFix = waiting;
    IScreenServices* screen = context != nullptr ? context->screen : nullptr;
    if (screen == nullptr) return;
    if (waiting)
        screen->setMessage(&waitingForFixOwner, std::string(waitingForFixText), IScreenServices::YELLOW, -1);
    else
        screen->removeMessage(&waitingForFixOwner);
}

void ProcedureManager::handOverToTunnel(bool force, bool available, const ChartPosition& position, double altitude) {
    const uint64_t now = getMilliSecs();
    // Unforced calls pass at most once in 500 ms. A forced one passes at once and also restarts
    // that interval.
    if (!force && TimeDiff(static_cast<uint32_t>(now), static_cast<uint32_t>(lastHandOverMs)) <= 499) return;
    lastHandOverMs = now;
    IScreenServices* screen = context != nullptr ? context->screen : nullptr;
    // A null list marks an unforced call, which brings only a new position and altitude; the
    // course list goes along when it may have changed.
    const CourseList* list = force ? &getCurrentProcedure()->getCourseList() : nullptr;
    // The callback makes the panels let go of their nodes, and the tunnel gets it because it holds
    // the meshes those nodes show. After an exchange the panels are told to fetch the new mesh.
    const bool exchanged = tunnel->handOver(list, available, position, altitude, [screen] {
        if (screen != nullptr) screen->OnProcedureNodesDelete();
    });
    if (exchanged && screen != nullptr) screen->OnProcedureMeshExchanged();
}

irr::scene::IMesh* ProcedureManager::getActiveMesh() const {
    return tunnel->getActiveMesh();
}

ChartPosition ProcedureManager::getActiveMeshPosition() const {
    return tunnel->getActiveMeshPosition();
}

float ProcedureManager::getActiveMeshAltitude() const {
    return tunnel->getActiveMeshAltitude();
}

irr::scene::IMesh* ProcedureManager::getSingleProcRectMesh() const {
    return tunnel->getSingleProcRectMesh();
}

// Works only for a procedure that leads to an airport of known elevation. It gives a height
// warning near the airport's level and a landing reminder close to the airport. Altitude comes in
// metres, while elevation and the limits are in feet.
void ProcedureManager::checkDestination(IProcedure* procedure, const ChartPosition& position, double altitude,
                                        double groundSpeed) {
    if (procedure->getLocationType() != IProcedure::CHART_ELEMENT) return;
    IChart* chart = getChart();
    IChartElement* element = chart != nullptr ? chart->getChartElement(procedure->getLocationChartIndex()) : nullptr;
    if (element == nullptr || element->getType() != IChartElement::AIRPORT) return;
    auto* airport = static_cast<AirportElement*>(element);
    // An airport of unknown elevation gives no height above it.
    if (airport->elevation == AirportElement::unknownElevation) return;
    // An altitude of 300 m is 984.25 ft; over an elevation of 500 ft that leaves 484.25, rounded
    // to 484. The warning then shows 480, since the integer division drops the last digit.
    const double above = altitude / 0.3048 - airport->elevation;
    // Keeps lround within what a 32-bit long can hold; its result is unspecified for NaN or a
    // value out of range.
    if (!std::isfinite(above) || std::fabs(above) > 1e6) return;
    const long height = std::lround(above);
    IScreenServices* screen = context != nullptr ? context->screen : nullptr;
    // The speed limit keeps the warning away while the aircraft stands or taxis slowly, when its
    // height above the airport is naturally near 0.
    if (height >= -599 && height <= 599 && groundSpeed > 15.0 && screen != nullptr) {
        screen->removeMessage(&altitudeWarningOwner);
        screen->setMessage(&altitudeWarningOwner, "Altitude Warning:\n" + std::to_string(height / 10 * 10) + " ft above dest.",
                           IScreenServices::RED, 1000);
    }
    static const std::wstring noReminder;
    const std::wstring& reminder = context != nullptr ? context->preLandingReminder : noReminder;
    if (!reminder.empty() && height >= -1499 && height <= 1499 && calcDistance2(position, element->getPosition()) < 3704.0) {
        // The flag lets the reminder appear once per arrival. Leaving the height band or the
        // distance clears it, so a later approach shows the reminder again.
        if (!reminderShown && screen != nullptr) {
            const std::wstring spaces(10, L' ');
            screen->setMessage(&reminderOwner, L"!\n!\n!\n" + spaces + reminder + spaces + L"\n!\n!\n!",
                               IScreenServices::RED, 120000);
        }
        reminderShown = true;
    } else {
        reminderShown = false;
    }
}

// The manager takes ownership and deletes the factory in its destructor. Order counts: searches by
// type or name take the first match.
void ProcedureManager::addProcedureFactory(IProcedureFactory* factory) {
    procedureFactories.push_back(factory);
}

IProcedureFactory* ProcedureManager::findProcedureFactorybyType(int type) const {
    for (IProcedureFactory* factory : procedureFactories)
        if (factory != nullptr && factory->getType() == type) return factory;
    return nullptr;
}

// Takes ownership of the procedure and makes it the current one. No course is computed here; that
// takes a calculateCourseList afterwards. Null and the null procedure are ignored, as in the other
// adding methods.
void ProcedureManager::addProcedure(IProcedure* procedure) {
    if (!procedure || procedure == nullProcedure) return;
    current = flightPlan.insert(flightPlan.end(), procedure);
    notifyPanels();
}

// In a plan A, B, C with B current, a new X gives A, B, X, C and X becomes current. Without a
// current procedure X goes to the front.
void ProcedureManager::addProcedureAfterCurrent(IProcedure* procedure) {
    if (!procedure || procedure == nullProcedure) return;
    if (flightPlan.empty() || current == flightPlan.end())
        current = flightPlan.insert(flightPlan.begin(), procedure);
    else
        current = flightPlan.insert(std::next(current), procedure);
    notifyPanels();
}

// With A, B, C and B current, inserting X before C leaves B current, while inserting it before B
// or A makes X current. If other is not in the plan, X goes to the end.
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

// The new procedure becomes current and the former current one follows it.
void ProcedureManager::addProcedureBeforeCurrent(IProcedure* procedure) {
    if (!procedure || procedure == nullProcedure) return;
    current = flightPlan.insert(flightPlan.empty() ? flightPlan.end() : current, procedure);
    notifyPanels();
}

void ProcedureManager::replaceCurrentProcedure(IProcedure* procedure) {
    if (!procedure || procedure == nullProcedure) return;
    if (flightPlan.empty() || current == flightPlan.end()) {
        current = flightPlan.insert(flightPlan.end(), procedure);
    } else {
        // The old procedure is destroyed here, so pointers to it end with this call, and the one
        // passed in must be a different object.
        delete *current;
        *current = procedure;
    }
    notifyPanels();
}

// Measures the plan with the procedure at the given place by inserting it, computing the courses
// and taking it out again. List iterators survive both changes, so place and current stay usable.
// The procedures keep the courses of this trial, so the real ones must be computed again
// afterwards.
double ProcedureManager::calcProcInsertionFPLLen(IProcedure* procedure, std::list<IProcedure*>::iterator place) {
    const auto remembered = current;
    const auto inserted = flightPlan.insert(place, procedure);
    // Courses are computed from the current procedure on. A trial directly before it must
    // therefore start at the new one, or its own course would be left out.
    if (place == current) current = inserted;
    calculateCourseList(false, false);
    double length = 0.0;
    // Procedures before the current one are summed too; their courses do not change between
    // trials, so they do not affect the comparison.
    for (IProcedure* p : flightPlan) length += p->calcTotalLength();
    flightPlan.erase(inserted);
    current = remembered;
    return length;
}

// Tries each place from directly before the current procedure to the end of the plan. Places
// further ahead are not tried, since that part of the route is already flown. Trial lengths of
// 120, 110 and 115 for three places choose the second.
void ProcedureManager::insertShortest(IProcedure* procedure) {
    if (!procedure || procedure == nullProcedure) return;
    double best = 80060357.05913694;
    if (flightPlan.empty()) current = flightPlan.end();
    auto bestPlace = current;
    for (auto it = current; it != flightPlan.end(); ++it) {
        const double length = calcProcInsertionFPLLen(procedure, it);
        // A strict comparison: of equally short places the earliest wins, and a NaN length is not
        // taken. If no trial is shorter than the start value, the place stays directly before the
        // current procedure.
        if (best > length) {
            best = length;
            bestPlace = it;
        }
    }
    const double atEnd = calcProcInsertionFPLLen(procedure, flightPlan.end());
    if (best > atEnd) bestPlace = flightPlan.end();
    const auto inserted = flightPlan.insert(bestPlace, procedure);
    // Put directly before the current procedure, the new one is to be flown first and becomes
    // current. This also covers an empty plan, where both iterators are the end.
    if (bestPlace == current) current = inserted;
    notifyPanels();
}

// Tells no one, so that the destructor can use it too; other callers notify the panels themselves.
void ProcedureManager::clearPlan() {
    for (IProcedure* procedure : flightPlan) delete procedure;
    flightPlan.clear();
    current = flightPlan.end();
}

void ProcedureManager::deleteAllProcedures() {
    clearPlan();
    notifyPanels();
}

// Deleting C from A, B, C while C is current makes B current; deleting B while B is current makes
// C current. In an emptied plan current is the end. The caller notifies the panels.
void ProcedureManager::erase(std::list<IProcedure*>::iterator place) {
    // Must be asked before the erase, because an iterator to a removed element may no longer be
    // compared.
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

// Drops procedures whose computed course is shorter than the limit. The current one stays whatever
// its length, which also keeps the iterator to it valid. An empty course list means no length is
// known, so such a procedure stays as well.
void ProcedureManager::removeProceduresWithShortCourseLists(double minLengthNM, bool recalc) {
    bool removed = false;
    for (auto it = flightPlan.begin(); it != flightPlan.end();) {
        IProcedure* procedure = *it;
        // Written as a negated less-than so that a NaN length keeps its procedure.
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

// Null while there is no plan, while it waits for a fix, or when the last Update had no position,
// so callers need no check of their own for outdated guidance.
IProcedure* ProcedureManager::getGuidedProcedure() const {
    IProcedure* procedure = getCurrentProcedure();
    return procedure == nullptr || procedure == nullProcedure || !guidanceValid ? nullptr : procedure;
}

const CourseGuidance* ProcedureManager::getCurrentGuidance() const {
    return getGuidedProcedure();
}

// Gives dashes without a current procedure, and the general label when the target is no chart
// element or the chart does not have it. The local converter serves when the context has none.
std::string ProcedureManager::getCurrentProcedureTargetName() const {
    IProcedure* procedure = getCurrentProcedure();
    if (!procedure || procedure == nullProcedure) return "---";
    if (procedure->getLocationType() == IProcedure::CHART_ELEMENT) {
        IChart* chart = getChart();
        if (IChartElement* element = chart != nullptr ? chart->getChartElement(procedure->getLocationChartIndex()) : nullptr) {
            units::UnitConverter defaults(true);
            units::UnitConverter* converter = context != nullptr && context->unitConverter != nullptr ? context->unitConverter : &defaults;
            return element->getIndicatedLabel(false, converter);
        }
    }
    return "USER-WPT";
}

// Stays put on the last procedure. The end test comes first, because std::next must not be applied
// to the end iterator.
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

// A negative index selects the first procedure, and one past the plan is ignored. Neither the
// panels nor the courses are updated here.
void ProcedureManager::setCurrentProcedure(int index) {
    if (index >= static_cast<int>(flightPlan.size())) return;
    current = std::next(flightPlan.begin(), std::max(index, 0));
}

void ProcedureManager::moveCurrentProcedureBackwards() {
    if (current == flightPlan.end() || current == flightPlan.begin()) return;
    // Splicing moves the list node itself, so current still points to the same procedure: A, B, C
    // with B current becomes B, A, C. The courses still belong to the old order until they are
    // computed again.
    flightPlan.splice(std::prev(current), flightPlan, current);
}

void ProcedureManager::moveCurrentProcedureForwards() {
    if (current == flightPlan.end()) return;
    auto after = std::next(current);
    if (after == flightPlan.end()) return;
    // The node goes in front of the one after its follower: A, B, C with B current becomes A, C,
    // B.
    flightPlan.splice(std::next(after), flightPlan, current);
}

void ProcedureManager::deleteCurrentProcedure() {
    if (current == flightPlan.end()) return;
    erase(current);
    notifyPanels();
}

// Computes the courses from the current procedure to the end of the plan; earlier ones keep
// theirs. Returns false without a current procedure or without a position and altitude to start
// from, and then leaves existing courses alone. With notify false it touches neither panels' nodes
// nor tunnel, as the trial insertions need.
bool ProcedureManager::calculateCourseList(bool notify, bool keepAirspaces) {
    if (flightPlan.empty() || current == flightPlan.end()) return false;
    // The panels' nodes go first, because Update(true) below may exchange the meshes they show.
    if (notify && context != nullptr && context->screen != nullptr) context->screen->OnProcedureNodesDelete();
    // Only from a current fix: a course started at a record kept after its source stopped, or at
    // a sensor's start record, would lead from a place the aircraft is not at. Without one the
    // plan waits (Update starts the course at the next fix) and says so.
    const AircraftReading start = readAircraft(context != nullptr ? context->sensorManager : nullptr);
    const bool valid = start.positionKnown && start.altitudeKnown;
    // Must be settled before Update(true) below. That would otherwise find the plan still waiting
    // with a fix at hand and start this calculation again.
    setWaitingForFix(!valid);
    if (valid) {
        ChartPosition position = start.position;
        double altitude = start.altitude;
        double heading = start.heading;
        for (auto it = current; it != flightPlan.end(); ++it) {
            (*it)->calculateCourseList(position, altitude, heading);
            const std::vector<CourseElement>& course = (*it)->getCourseList();
            // A procedure without a course passes the start on unchanged, so the next one begins
            // where the last real course ended.
            if (course.empty()) continue;
            position = course.back().position;
            altitude = course.back().altitude;
            heading = course.back().bearing;
        }
    }
    if (notify) {
        notifyPanels();
        // Comes after the courses are complete, because it hands the current course list to the
        // tunnel.
        Update(true);
        if (!forceNoFPLPointCall) requestRouteHeights(keepAirspaces);
    }
    return valid;
}

// Created at the first call and then kept. A non-merging import replaces the object, so a pointer
// from here must not be held across importData.
IniFile* ProcedureManager::getSavedFlightPlans() {
    if (savedFlightPlans == nullptr)
        savedFlightPlans = context != nullptr ? new IniFile(context->getPath("data/fpl.ini")) : new IniFile();
    return savedFlightPlans;
}

// Changes only the ini object in memory; saveFlightPlans writes it to the file.
void ProcedureManager::insertFlightPlan(const std::string& name) {
    storeFlightPlan(getChart(), getSavedFlightPlans(), name, flightPlan);
}

void ProcedureManager::storeFlightPlan(IChart* chart, IniFile* plans, const std::string& name,
                                       const std::list<IProcedure*>& procedures) {
    // An older plan of this name may have had more procedures; without the removal their keys
    // would remain beside the new ones.
    plans->removeSection(name);
    unsigned index = 0;
    for (IProcedure* procedure : procedures) procedure->insertInIni(chart, plans, name, index++);
    // Three procedures take the indices 0, 1 and 2 and leave 3 here, the number that
    // createSavedFlightPlan reads back.
    plans->set(name, "cnt", std::to_string(index));
}

namespace {
// A plan of a damaged file or text can name more entries than it has.
constexpr unsigned long long maxPlanEntries = ProcedureManager::maxSavedPlanEntries;

// An unsigned decimal number (up to 19 digits, which always fit).
bool parseCount(const std::string& text, unsigned long long& count) {
    if (text.empty() || text.size() > 19) return false;
    // Signs must be refused before the conversion, because std::stoull accepts a minus and wraps
    // the value around.
    for (char c : text)
        if (c < '0' || c > '9') return false;
    count = std::stoull(text);
    return true;
}
}  // namespace

void ProcedureManager::retrieveFlightPlan(const std::string& name) {
    clearPlan();
    // The panels hear of the empty plan before the new one is built, so they do not go on using
    // deleted procedures. For an unknown name it is also their only notice, as calculateCourseList
    // returns early on an empty plan.
    notifyPanels();
    flightPlan = createSavedFlightPlan(getChart(), getSavedFlightPlans(), name, procedureFactories);
    current = flightPlan.begin();
    calculateCourseList(true, false);
}

// The caller owns the procedures returned. A missing or malformed count gives an empty list.
std::list<IProcedure*> ProcedureManager::createSavedFlightPlan(IChart* chart, IniFile* plans, const std::string& name,
                                                               const std::vector<IProcedureFactory*>& factories) {
    std::list<IProcedure*> procedures;
    unsigned long long count = 0;
    if (!parseCount(plans->get(name, "cnt"), count)) count = 0;
    // Every entry needs at least its name key: no more entries than the section has keys.
    count = std::min<unsigned long long>(count, plans->getSection(name).size());
    for (unsigned i = 0; i < count; ++i) {
        const std::string& kind = plans->get(name, procedureKey(i, "name"));
        IProcedureFactory* factory = nullptr;
        for (IProcedureFactory* f : factories)
            if (f != nullptr && f->getName() == kind) {
                factory = f;
                break;
            }
        // An entry of an unknown kind is passed over. The ones after it still load, because i
        // numbers the entries of the section, not the procedures made.
        if (factory == nullptr) continue;
        if (IProcedure* procedure = factory->CreateFromIni(chart, plans, name, i)) procedures.push_back(procedure);
    }
    return procedures;
}

// A missing path counts as a failure too. The plans stay in memory either way, and the user gets a
// message as well as the log line.
bool ProcedureManager::saveFlightPlans() {
    const std::string path = context != nullptr ? context->getPath("data/fpl.ini") : std::string();
    if (!path.empty() && getSavedFlightPlans()->save(path)) return true;
    logLine("The saved flight plans could not be written to " + path);
    if (context != nullptr && context->screen != nullptr)
        context->screen->setMessage(&saveFailureOwner, std::string("The flight plans could not be saved."),
                                    IScreenServices::RED, 5000);
    return false;
}

std::string ProcedureManager::exportData() {
    return getSavedFlightPlans()->toString();
}

// Checks a whole text before any of it is taken over, line by line: blank lines and comments pass,
// other lines must be a section header or a key with an equals sign inside a section. Each section
// needs a usable count.
bool ProcedureManager::isImportableText(const std::string& text) {
    constexpr size_t maxText = 4u << 20;
    // A null character would end the text early for setFromString, which gets a plain C string, so
    // the part behind it would be lost.
    if (text.size() > maxText || text.find('\0') != std::string::npos) return false;
    std::map<std::string, bool> sectionCounted;  // section name: has a usable count
    std::string section;
    bool inSection = false;
    size_t lineStart = 0;
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        std::string line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        line.erase(0, first);
        const size_t last = line.find_last_not_of(" \t\r");
        line.erase(last + 1);
        if (line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            // The name needs at least one character, and the only closing bracket must end the
            // line: [A] passes, [] and [A]B] do not.
            if (line.back() != ']' || line.size() < 3 || line.find(']') != line.size() - 1) return false;
            section = unescapeIniStrings(line.substr(1, line.size() - 2));
            inSection = true;
            // emplace keeps an existing entry, so a section that appears twice does not lose the
            // count already found.
            sectionCounted.emplace(section, false);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0 || !inSection) return false;
        std::string key = line.substr(0, equals);
        key.erase(key.find_last_not_of(" \t") + 1);
        if (unescapeIniStrings(key) != "cnt") continue;
        std::string value = line.substr(equals + 1);
        // When nothing but blanks follows the equals sign, the whole value is erased and
        // parseCount refuses the empty text.
        value.erase(0, value.find_first_not_of(" \t"));
        unsigned long long count = 0;
        // With several counts in one section the last decides, even if an earlier one was usable.
        sectionCounted[section] = parseCount(value, count) && count <= maxPlanEntries;
    }
    for (const auto& entry : sectionCounted)
        if (!entry.second) return false;
    return true;
}

// Returns whether the result reached the file. A refused text changes nothing, while a failed
// write leaves the imported plans in memory.
bool ProcedureManager::importData(const std::string& text, bool merge) {
    if (!isImportableText(text)) {
        logLine("A flight plan import was refused: the text is not a set of saved flight plans");
        return false;
    }
    auto incoming = std::make_unique<IniFile>();
    incoming->setFromString(text.c_str());
    IniFile* plans = getSavedFlightPlans();
    if (!merge) {
        delete savedFlightPlans;
        savedFlightPlans = incoming.release();
    } else {
        std::unique_ptr<IniIterator> it(incoming->createNewIterator());
        for (; it->isSectionAvail(); it->gotoNextSection()) {
            const std::string& name = it->getCurrentSection();
            // In a merge the existing plan wins: an incoming one of the same name is dropped, not
            // combined with it.
            if (!plans->isSectionAvailable(name)) plans->setSection(name, incoming->getSection(name));
        }
    }
    return saveFlightPlans();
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

// Looks from the current procedure on, so targets already passed no longer count.
bool ProcedureManager::isInFlightplan(int index) const {
    for (auto it = current; it != flightPlan.end(); ++it)
        if (leadsToChartElement(*it) && (*it)->getLocationChartIndex() == index) return true;
    return false;
}

// True when the element is a target still ahead and no other target of the given type comes before
// it. With VOR 5, airport 9 and VOR 7 ahead, asking for type VOR gives true for 5 and false for 7,
// while the airport between them does not matter.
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
    // A waypoint that is not public is refused before any factory is asked. A null element goes on
    // to the factories, since a holding at the present position needs none.
    if (element != nullptr && element->getType() == IChartElement::WAYPOINT &&
        static_cast<WaypointElement*>(element)->isPublic == 0)
        return false;
    for (IProcedureFactory* factory : procedureFactories)
        if (factory->areProceduresPossible(element)) return true;
    return false;
}
