#pragma once
// One aircraft profile. Placeholder until the aircraft profiles land: only the values other
// subsystems already read.
#include <string>

class Aircraft {
public:
    // V-speeds in knots; -1 when not set.
    int Vso = 55;   // stall speed with flaps down
    int Vs = 58;    // stall speed clean
    int Vfe = 105;  // maximum speed with flaps extended
    // Maximum structural cruising speed, knots; -1 when not set.
    int Vno = 145;
    int Vne = 200;  // never exceed
    int Vsse = -1;  // safe single-engine speed
    // The aircraft's own 24-bit ICAO address; -1 when not set.
    int icaoAddress = -1;
    std::string callsign;
};
