#pragma once
// The application's own usage-statistics tracker.
#include "online/AppTracker.h"

class Context;

class VantoraAppTracker : public AppTracker {
public:
    explicit VantoraAppTracker(Context* context);
    ~VantoraAppTracker() override = default;

private:
    [[maybe_unused]] Context* context;
};
