#pragma once
// The automatic logbook as the sensors see it; the logbook manager implements it.

class ILogbook {
public:
    virtual ~ILogbook() = default;
    // One step of the automatic logbook, at the end of every sensor frame update.
    virtual void update() = 0;
};
