#pragma once
// Runs the label placement optimiser on a pooled worker thread so that placing the map's labels
// never holds up the frame loop. The GUI thread starts a run, polls it and can abort it; a run also
// ends by itself on convergence, after its iterations or after its time limit. The entries of the
// inner optimiser belong to the worker while a run is active and to the GUI thread otherwise, so
// the GUI thread touches them only after isRunning() has returned false or abort() has returned.
#include <mutex>

#include "map2d/labels/RectangleGradientDescent.h"

class ConcurrentRectangleGradientDescent {
public:
    explicit ConcurrentRectangleGradientDescent(const irr::core::rect<double>& space);
    // Stops an active run and waits for it.
    ~ConcurrentRectangleGradientDescent();
    ConcurrentRectangleGradientDescent(const ConcurrentRectangleGradientDescent&) = delete;
    ConcurrentRectangleGradientDescent& operator=(const ConcurrentRectangleGradientDescent&) = delete;

    // Add, read and clear entries only while no run is active.
    RectangleGradientDescent& getRectangleGradientDescent() { return rgd; }

    // False when a run is still active (it goes on unchanged) or no worker could be started.
    bool start(unsigned iterations, double step, double threshold, bool anchorBoxesAsObstacles, double timeLimit);
    // Cheap while the GUI thread already knows that no run is active: no lock then.
    bool isRunning();
    // Stops an active run at the end of its current iteration and returns once it has stopped.
    void abort();

    // The worker's entry point; takes the job and frees it.
    static void* threadMain(void* job);

private:
    struct Job;
    bool refreshRunningSeen();

    std::mutex mutex;  // guards running and abortRequested
    RectangleGradientDescent rgd;
    bool running = false;
    bool abortRequested = false;
    bool runningSeen = false;  // GUI thread only: its last look at running
};
