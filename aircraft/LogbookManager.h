#pragma once
// The automatic logbook.

class Context;

class LogbookManager {
public:
    explicit LogbookManager(Context* context);
    ~LogbookManager();

    // One step of the automatic logbook, at the end of every sensor frame update.
    void update() {}

private:
    Context* context;
};
