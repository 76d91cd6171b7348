#pragma once
// The aircraft profiles.
#include "core/ICurrentAircraft.h"

namespace irr {
struct SEvent;
}
class Aircraft;
class Context;

class AircraftManager : public ICurrentAircraft {
public:
    explicit AircraftManager(Context* context);
    ~AircraftManager();

    // Handles one queued input event.
    bool processEvent(irr::SEvent& event);
    void OnScreenChanged();
    // The aircraft setup window; comes with the aircraft profiles (says so until then).
    void setSetupVisible();

    // The index of the selected profile; -1 until the profiles are read.
    int getCurrentAircraftIndex() const { return -1; }
    // The profile, or null for an index outside the list.
    Aircraft* getAircraft(int /*index*/) { return nullptr; }
    bool getCurrentAircraftValues(AircraftValues& values) override;

private:
    Context* context;
};
