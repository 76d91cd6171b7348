#include "aircraft/AircraftManager.h"

#include "aircraft/Aircraft.h"
#include "core/Context.h"
#include "core/StandardDialogs.h"

// Placeholder until the aircraft profiles land.

AircraftManager::AircraftManager(Context* context) : context(context) {}

AircraftManager::~AircraftManager() = default;

bool AircraftManager::processEvent(irr::SEvent& event) {
    return false;
}

void AircraftManager::OnScreenChanged() {}

bool AircraftManager::getCurrentAircraftValues(AircraftValues& values) {
    const Aircraft* aircraft = getAircraft(getCurrentAircraftIndex());
    if (aircraft == nullptr) return false;
    values.Vno = aircraft->Vno;
    values.icaoAddress = aircraft->icaoAddress;
    values.callsign = aircraft->callsign;
    return true;
}

void AircraftManager::setSetupVisible() {
    showNotAvailableYet(context != nullptr ? context->device : nullptr, L"Aircraft Setup");
}
