#include "procedures/GeneralProcedureFactory.h"

#include <line2d.h>

#include <cmath>
#include <sstream>

#include "common/StringHelpers.h"
#include "common/utf8.h"

#include "core/Context.h"
#include "core/ICurrentAircraft.h"
#include "fusion/ISensor.h"
#include "fusion/Position_Data.h"
#include "fusion/Altitude_Data.h"
#include "procedures/IProcedure.h"
#include "sensors/SensorManager.h"

irr::core::vector2d<double> boxIntersection(irr::core::rect<double> box, irr::core::vector2d<double> origin,
                                            irr::core::vector2d<double> direction) {
    // The length in single precision, as the engine's vectors of floats measure it.
    const float length = static_cast<float>(std::sqrt(direction.X * direction.X + direction.Y * direction.Y));
    if (length != 0.0f) direction /= static_cast<double>(length);
    const irr::core::vector2d<double> a = box.UpperLeftCorner, b = box.LowerRightCorner;
    const double diagonal = (b - a).getLength();
    const irr::core::line2d<double> ray(origin, origin + direction * 2.0 * diagonal);
    const irr::core::line2d<double> edges[] = {
        {a.X, a.Y, a.X, b.Y}, {a.X, b.Y, b.X, b.Y}, {b.X, b.Y, b.X, a.Y}, {b.X, a.Y, a.X, a.Y}};
    for (const irr::core::line2d<double>& edge : edges) {
        irr::core::vector2d<double> hit;
        if (ray.intersectWith(edge, hit, true)) return hit;
    }
    return origin;
}

GeneralProcedureFactory::GeneralProcedureFactory(Context* context) : context(context) {
    setGeneralStandardValues();
}

void GeneralProcedureFactory::writeGeneralValues(IProcedure* procedure) {
    if (procedure == nullptr) return;
    procedure->targetTurnRate = targetTurnRate;
    procedure->targetGroundSpeed = static_cast<double>(groundSpeed);
    procedure->positionTolerance = positionTolerance * 0.3048;
    procedure->altitudeTolerance = altitudeTolerance * 0.3048;
    procedure->checkAltitude = true;
    procedure->checkCourse = true;
    procedure->checkGroundSpeed = false;
}

namespace {
template <typename T>
T readGeneralText(const std::wstring& text) {
    std::wistringstream in(text);
    T value{};
    if (!(in >> value)) value = T{};
    return value;
}

template <typename T>
std::wstring formatGeneral(T value) {
    std::wostringstream out;
    out << value;
    return out.str();
}
}  // namespace

bool GeneralProcedureFactory::takeOverGeneralText(const std::wstring& text, double& value) {
    if (!isADouble(convertWStringToUtf8String(text))) return false;
    value = readGeneralText<double>(text);
    return true;
}

bool GeneralProcedureFactory::takeOverGeneralText(const std::wstring& text, int& value) {
    if (!isAnInteger(convertWStringToUtf8String(text))) return false;
    value = readGeneralText<int>(text);
    return true;
}

std::wstring GeneralProcedureFactory::formatGeneralValue(double value) { return formatGeneral(value); }

std::wstring GeneralProcedureFactory::formatGeneralValue(int value) { return formatGeneral(value); }

void GeneralProcedureFactory::renderPreview(IndicatedProcedure* /*procedure*/, irr::core::rect<int> /*rect*/) {}

void GeneralProcedureFactory::setGeneralStandardValues() {
    targetTurnRate = 2.5;
    groundSpeed = 120;
    AircraftValues aircraft;
    if (context != nullptr && context->currentAircraft != nullptr &&
        context->currentAircraft->getCurrentAircraftValues(aircraft) && aircraft.Vno >= 0)
        groundSpeed = aircraft.Vno;
    positionTolerance = 50;
    altitudeTolerance = 50;
}

void GeneralProcedureFactory::fillAltAndPos(double& latitude, double& longitude, int& altitudeFeet) {
    SensorManager* sensors = context != nullptr ? context->sensorManager : nullptr;
    ISensor* sensor = sensors != nullptr ? sensors->getDefaultSensor(ISensorData::POSITION) : nullptr;
    if (sensor == nullptr) return;
    if (const auto* position = static_cast<Position_Data*>(sensor->getData(ISensorData::POSITION))) {
        latitude = position->latitude;
        longitude = position->longitude;
    }
    if (const auto* altitude = static_cast<Altitude_Data*>(sensor->getData(ISensorData::ALTITUDE))) {
        const double feet = altitude->altitude / 0.3048;
        if (std::isfinite(feet) && std::fabs(feet) < 1e9) altitudeFeet = static_cast<int>(feet);
    }
}
