#pragma once
// One aircraft profile. Placeholder until the aircraft profiles land: only the values other
// subsystems already read.
#include <string>

class Aircraft {
public:
    // Maximum structural cruising speed, knots; -1 when not set.
    int Vno = 145;
    // The aircraft's own 24-bit ICAO address; -1 when not set.
    int icaoAddress = -1;
    std::string callsign;
};
