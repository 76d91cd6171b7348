#pragma once
// The application's own usage-statistics tracker.
#include "online/AppTracker.h"

class Context;

class VantoraAppTracker : public AppTracker {
public:
    explicit VantoraAppTracker(Context* context);
    ~VantoraAppTracker() override = default;

    // The application's own counters among the additional fields: the main menu's actions
    // (0 to 27, 26 unused) and the chosen usage profile (28).
    enum AdditionalField : unsigned { MENU_FIRST = 0, MENU_EXIT = 27, PROFILE_NAME = 28 };

private:
    [[maybe_unused]] Context* context;
};
