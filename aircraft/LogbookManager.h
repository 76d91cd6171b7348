#pragma once
// The automatic logbook.
#include "core/ILogbook.h"

class Context;

class LogbookManager : public ILogbook {
public:
    explicit LogbookManager(Context* context);
    ~LogbookManager();

    // One step of the automatic logbook, at the end of every sensor frame update.
    void update() override {}
    // The logbook window; comes with the logbook (says so until then).
    void showLogbook();
    // Resets and saves the logbook settings (nothing to reset yet).
    void restoreDefaultConfig() {}

private:
    Context* context;
};
