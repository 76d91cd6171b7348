#include "fusion/FusionData.h"

// The outside records carry the outside flag, so each answers the type it is published under
// (a record's type follows its flag, and a default record is an inside one).
FusionData::FusionData() : outsidePressure(-300.0, false, 0), outsideTemperature(-300.0, false, 0) {}

FusionData::~FusionData() = default;
