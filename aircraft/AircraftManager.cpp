#include "aircraft/AircraftManager.h"

// Placeholder until the aircraft profiles land.

AircraftManager::AircraftManager(Context* context) : context(context) {}

AircraftManager::~AircraftManager() = default;

bool AircraftManager::processEvent(irr::SEvent& event) {
    return false;
}

void AircraftManager::OnScreenChanged() {}
