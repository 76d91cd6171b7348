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

private:
    Context* context;
};
