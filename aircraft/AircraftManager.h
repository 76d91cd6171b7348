#pragma once
// The aircraft profiles.

namespace irr {
struct SEvent;
}
class Context;

class AircraftManager {
public:
    explicit AircraftManager(Context* context);
    ~AircraftManager();

    // Handles one queued input event.
    bool processEvent(irr::SEvent& event);
    void OnScreenChanged();

private:
    Context* context;
};
