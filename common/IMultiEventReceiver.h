#pragma once
// The application's event receiver as the GUI library sees it: sub-receivers see every event
// before it is queued or handed to the GUI; one that returns true uses the event up.
#include <IEventReceiver.h>

class IMultiEventReceiver : public irr::IEventReceiver {
public:
    virtual ~IMultiEventReceiver() = default;
    bool OnEvent(const irr::SEvent& event) override = 0;
    virtual void addSubEventReceiver(irr::IEventReceiver* receiver) = 0;
    virtual void removeSubEventReceiver(irr::IEventReceiver* receiver) = 0;
};
