#include "procedures/IProcedure.h"

#include <cmath>
#include <limits>

#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "common/mathUtils.h"
#include "procedures/IProcedureFactory.h"
#include "sensors/SensorManager.h"

IProcedure::IProcedure(IProcedureFactory* factory)
    : factory(factory), locationAltitude(std::numeric_limits<double>::max()) {
    if (factory != nullptr) factory->writeGeneralValues(this);
}

double IProcedure::getDesiredBearing(SensorManager* sensors) const {
    if (sensors && sensors->getTrackBearingReference() != SensorManager::TRUE_NORTH &&
        sensors->isMagneticVariationAvailable())
        return bearing - sensors->getMagneticVariation();
    return bearing;
}

double IProcedure::calcTotalLength() {
    double metres = 0.0;
    for (size_t i = 1; i < courseList.size(); ++i)
        metres += calcDistance2(courseList[i - 1].position, courseList[i].position);
    return metres / 1852.0;
}

void IProcedure::dragTo(const ChartPosition& position) {
    if (!isDraggable()) return;
    locationType = USER_POSITION;
    locationPosition = position;
    recalculateName(nullptr);
}

void IProcedure::dragTo(IChart* chart, int index) {
    if (chart == nullptr || !isDraggable()) return;
    IChartElement* element = chart->getChartElement(index);
    if (element == nullptr) return;
    locationType = CHART_ELEMENT;
    locationChartIndex = index;
    locationPosition = element->getPosition();
    recalculateName(chart);
}

ChartPosition IProcedure::getStartPosition() {
    return courseList.empty() ? ChartPosition{} : courseList.front().position;
}

ChartPosition IProcedure::getFinalPosition() {
    return courseList.empty() ? ChartPosition{} : courseList.back().position;
}

bool IProcedure::isLocationAltitudeSet() const {
    return locationAltitude != std::numeric_limits<double>::max();
}

bool IProcedure::findClosest(const ChartPosition& position, double altitude, ChartPosition& closest, double& bearing,
                             double& courseAltitude, double& gradient) const {
    if (courseList.size() < 2) return false;
    // In the local frame around the position: the aircraft is (0, altitude, 0).
    const irr::core::vector3d<irr::f64> aircraft(0.0, altitude, 0.0);
    const auto project = [&](const CourseElement& e) {
        return ChartPosition2Vector3df64(position, e.position, e.altitude, 10000.0);
    };
    double best = 20000000.0;
    bool found = false;
    irr::core::vector3d<irr::f64> a = project(courseList.front());
    for (size_t i = 1; i < courseList.size(); ++i) {
        const irr::core::vector3d<irr::f64> b = project(courseList[i]);
        const irr::core::vector3d<irr::f64> d = b - a;
        const double length = d.getLength();
        irr::core::vector3d<irr::f64> nearest = a;
        if (length > 0.0) {
            const double t = (aircraft - a).dotProduct(d) / length;
            nearest = t < 0.0 ? a : (t > length ? b : a + d * (t / length));
        }
        const double distance = (nearest - aircraft).getLength();
        if (distance < best) {
            best = distance;
            found = true;
            closest = Vector3df642ChartPosition(position, nearest);
            closest.longitude = Angle180(closest.longitude);
            bearing = length > 0.0 ? std::atan2(d.X, d.Z) * 57.29577950560105 : 0.0;
            courseAltitude = nearest.Y;
            const double ground = std::sqrt(d.X * d.X + d.Z * d.Z);
            gradient = ground > 0.1 ? d.Y / ground : 0.0;
        }
        a = b;
    }
    return found;
}
