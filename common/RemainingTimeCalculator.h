#pragma once
// Estimates the time left for a task from its progress fraction: the progress rate between
// accepted updates is smoothed with a weight that falls to one tenth in 10 s.
class RemainingTimeCalculator {
public:
    RemainingTimeCalculator(double startProgress, double startTime, double minimumInterval);

    // Progress is a fraction 0..1, time in seconds. Steps shorter than the minimum interval and
    // progress that did not move forward are ignored.
    void update(double progress, double time);

    double getRemainingTime() const { return remainingTime; }
    bool hasRemainingTime() const { return remainingTime > 0.1; }

private:
    double lastProgress;
    double lastTime;
    double remainingTime = 0.0;
    double minimumInterval;
    double smoothedRate = 0.0;
    double rateTime = 0.0;
    bool hasRate = false;
    double decay = 0.23025850929940456;  // ln 10 / 10 s
    double minimumSmoothingStep;
};
