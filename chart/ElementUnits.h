#pragma once
// Altitudes kept in whole feet, shown in the pilot's altitude unit.
#include <string>

namespace units {
class UnitConverter;
}

namespace elementunits {
// Feet in the chosen altitude unit, rounded half away from zero; feet without a converter.
long long altitudeInUnit(double feet, const units::UnitConverter* converter);
// The chosen altitude unit's label as UTF-8 ("ft" without a converter).
std::string altitudeUnitLabel(const units::UnitConverter* converter);
}  // namespace elementunits
