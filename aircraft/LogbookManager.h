#pragma once
// The automatic logbook.

class Context;

class LogbookManager {
public:
    explicit LogbookManager(Context* context);
    ~LogbookManager();

private:
    Context* context;
};
