#pragma once
// A job that runs on a thread of its own while the caller waits for it with a time limit. When
// the time runs out the job is abandoned, never killed: it finishes on its own and then deletes
// itself, so it must have been created with new.
#include <condition_variable>
#include <mutex>

class AFunctionWithTimeout {
public:
    AFunctionWithTimeout() = default;
    AFunctionWithTimeout(const AFunctionWithTimeout&) = delete;
    AFunctionWithTimeout& operator=(const AFunctionWithTimeout&) = delete;

    // The job, on its own thread.
    virtual void runFunction() = 0;
    virtual ~AFunctionWithTimeout() = default;

    // Runs the job and waits up to seconds for it. True: it finished, and the caller still owns
    // the object. False: the object is no longer the caller's, who must not touch or delete it;
    // either the job was abandoned and deletes itself when it ends, or its thread could not start
    // and the object has already been deleted.
    bool executeWithTimeout(double seconds);

    // The job thread's entry, given the job.
    static void* FunctionMain(void* job);

private:
    std::mutex mutex;  // guards the two flags
    std::condition_variable finished;
    bool running = false;    // the job has started and not finished
    bool abandoned = false;  // the caller stopped waiting; the job deletes itself when done
};
