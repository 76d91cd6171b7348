#include "ConfigOverrides.h"

std::wstring PositionSimulatorConfig::getName() {
    return L"Flight Planning Mode\n(Position Simulation)";
}

std::wstring InternalSensorConfig::getName() {
    return L"Tablet/Phone Sensors\n(AHRS)";
}

std::wstring InternalGNSSConfig::getName() {
    return L"Int. GPS/GNSS only\n(no AHRS)";
}

std::wstring QuelmoAvionicsMirvakConfig::getName() {
    return L"Quelmo Avionics Mirvak";
}

std::wstring Mirvak2Config::getName() {
    return L"Quelmo Avionics\nPFD/Mirvak2";
}

std::wstring TalosConfig::getName() {
    return L"TalosAvionics Device";
}

std::wstring LevilConfig::getName() {
    return L"Levil Aviation Device";
}

std::wstring GDL90Config::getName() {
    return L"Generic GDL90 Device";
}

std::wstring GLD90WeatherTraffic::getName() {
    return L"Tablet/Phone + GDL90 Traffic/Weather";
}

std::wstring PilotAwareConfig::getName() {
    return L"PilotAware";
}

std::wstring FlyBoxConfig::getName() {
    return L"Flybox Autopilot + Sensors";
}

std::wstring ElektraSolarConfig::getName() {
    return L"Elektra Solar Interface";
}

std::wstring LogFileConfig::getName() {
    return L"Play Flight Recording";
}

std::wstring FlightSimulatorConfig::getName() {
    return L"Flight Simulator";
}

std::wstring CustomConfig::getName() {
    return L"Custom";
}
