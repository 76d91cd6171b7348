#pragma once
// The usage-statistics tracker. For now it records nothing; the statistics file and the pushes
// to the server grow here later.

class AppTracker {
public:
    AppTracker() = default;
    virtual ~AppTracker() = default;
    AppTracker(const AppTracker&) = delete;
    AppTracker& operator=(const AppTracker&) = delete;

    // Per-frame work.
    virtual void update();
};
