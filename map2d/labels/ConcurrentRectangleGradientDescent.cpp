#include "map2d/labels/ConcurrentRectangleGradientDescent.h"

#include <cstdio>

#include "common/Threading.h"
#include "common/timing.h"

namespace {
// The workers of every map's optimiser: one is ready from program start, more are started when
// several maps run at once. Destroyed at exit, after the maps.
ThreadPool labelThreadPool(1);
}  // namespace

struct ConcurrentRectangleGradientDescent::Job {
    ConcurrentRectangleGradientDescent* owner;
    unsigned iterations;
    double step;
    double threshold;
    bool anchorBoxesAsObstacles;
    double timeLimit;
};

ConcurrentRectangleGradientDescent::ConcurrentRectangleGradientDescent(const irr::core::rect<double>& space)
    : rgd(space) {}

ConcurrentRectangleGradientDescent::~ConcurrentRectangleGradientDescent() { abort(); }

bool ConcurrentRectangleGradientDescent::refreshRunningSeen() {
    std::lock_guard<std::mutex> lock(mutex);
    runningSeen = running;
    return runningSeen;
}

bool ConcurrentRectangleGradientDescent::start(unsigned iterations, double step, double threshold,
                                               bool anchorBoxesAsObstacles, double timeLimit) {
    if (runningSeen && refreshRunningSeen()) return false;
    // No worker is active, so the flags need no lock here; handing the job to the pool publishes them.
    runningSeen = true;
    running = true;
    abortRequested = false;
    Job* job = new Job{this, iterations, step, threshold, anchorBoxesAsObstacles, timeLimit};
    if (!labelThreadPool.startThreadedFunction(&ConcurrentRectangleGradientDescent::threadMain, job)) {
        runningSeen = false;
        running = false;
        delete job;
        return false;
    }
    return true;
}

bool ConcurrentRectangleGradientDescent::isRunning() {
    if (!runningSeen) return false;
    return refreshRunningSeen();
}

void ConcurrentRectangleGradientDescent::abort() {
    if (!runningSeen || !refreshRunningSeen()) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        abortRequested = true;
    }
    while (refreshRunningSeen()) delay(1);
}

void* ConcurrentRectangleGradientDescent::threadMain(void* argument) {
    Job* job = static_cast<Job*>(argument);
    ConcurrentRectangleGradientDescent* self = job->owner;
    const double startTime = getSecs();
    unsigned count = 0;
    if (job->iterations > 0) {
        while (!self->rgd.iterate(job->step, job->threshold, job->anchorBoxesAsObstacles)) {
            double elapsed;
            {
                std::lock_guard<std::mutex> lock(self->mutex);
                if (self->abortRequested) break;
                elapsed = getSecs() - startTime;
            }
            ++count;
            if (count >= job->iterations || !(elapsed < job->timeLimit)) break;
        }
    }
    std::fputs("CRGD finished\n", stdout);
    std::fflush(stdout);
    delete job;
    // The last access to the object: once the GUI thread sees running false it may read the
    // results or destroy the object.
    std::lock_guard<std::mutex> lock(self->mutex);
    self->running = false;
    return nullptr;
}
