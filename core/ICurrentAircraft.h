#pragma once
// The selected aircraft profile as the layers below the aircraft profiles see it; the aircraft
// manager implements it.
#include <string>

// The values of a profile that the sensors read.
struct AircraftValues {
    // Maximum structural cruising speed, knots; -1 when not set.
    int Vno = -1;
    // The aircraft's own 24-bit ICAO address; -1 when not set.
    int icaoAddress = -1;
    std::string callsign;
};

class ICurrentAircraft {
public:
    virtual ~ICurrentAircraft() = default;
    // Fills values from the selected profile; false (values untouched) while none is selected.
    virtual bool getCurrentAircraftValues(AircraftValues& values) = 0;
};
