#include "chart/ElementUnits.h"

#include <cmath>
#include <limits>

#include "common/UnitConverter.h"
#include "common/utf8.h"

namespace elementunits {

long long altitudeInUnit(double feet, const units::UnitConverter* converter) {
    unsigned unit = converter != nullptr ? converter->defaultUnits[units::ALTITUDE] : 1;
    if (unit > 4) unit = 1;
    const double value = std::round(feet * units::UnitConverter::lengthFactors[unit][1]);
    // Stored altitudes are int32 feet, so this only guards against a converted NaN.
    if (!(std::fabs(value) < 9e18)) return 0;
    return static_cast<long long>(value);
}

std::string altitudeUnitLabel(const units::UnitConverter* converter) {
    if (converter == nullptr) return "ft";
    return convertWStringToUtf8String(converter->getDefaultUnitLabel(units::ALTITUDE));
}

}  // namespace elementunits
