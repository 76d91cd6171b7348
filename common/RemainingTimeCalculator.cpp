#include "common/RemainingTimeCalculator.h"

#include <cmath>

RemainingTimeCalculator::RemainingTimeCalculator(double startProgress, double startTime, double minimumIntervalSecs)
    : lastProgress(startProgress),
      lastTime(startTime),
      minimumInterval(minimumIntervalSecs),
      minimumSmoothingStep(minimumIntervalSecs * 0.5) {}

void RemainingTimeCalculator::update(double progress, double time) {
    if (!(time - lastTime > minimumInterval)) return;
    if (!(progress > lastProgress + 0.0001)) return;
    const double rate = (progress - lastProgress) / (time - lastTime);
    const double mid = (time + lastTime) / 2.0;
    if (!hasRate) {
        smoothedRate = rate;
        rateTime = mid;
        hasRate = true;
    } else if (mid - rateTime > minimumSmoothingStep) {
        const double w = std::exp(-(mid - rateTime) * decay);
        smoothedRate = rate * (1.0 - w) + smoothedRate * w;
        rateTime = mid;
    }
    if (smoothedRate > 0.000001) remainingTime = (1.0 - progress) / smoothedRate;
    lastProgress = progress;
    lastTime = time;
}
