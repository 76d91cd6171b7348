#include "common/AParallelFunction.h"

#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <utility>

#include "common/Threading.h"
#include "common/timing.h"

struct AParallelFunction::FunctionParams {
    explicit FunctionParams(AParallelFunction* o) : owner(o) {}

    AParallelFunction* owner;
    IValue* input = nullptr;  // input of the current or last run
    std::mutex mutex;         // guards the fields below
    std::condition_variable changed;
    IValue* result = nullptr;  // result of the last finished run
    bool abandoned = false;    // the object is gone; the run frees this state
    bool running = false;
    // The run calls owner->actualFunction, so the owner must still be whole when the call is
    // made: execute returns only once the run is about to make it. (An owner destroyed at once
    // after execute can still lose that race; a run that must survive its owner from the first
    // moment uses a task of its own, as LambdaParallelFunction does.)
    bool ownerBound = true;
    bool started = false;
    // Run by runs that are not owner-bound; it belongs to this state, not to the object.
    std::function<IValue*(IValue*)> task;
};

namespace {

void printTimeout() {
    std::cout << "timoutOccured in parallel function." << std::endl;
}

}  // namespace

AParallelFunction::AParallelFunction(double limit) : params(new FunctionParams(this)), timeLimit(limit) {}

AParallelFunction::~AParallelFunction() {
    waitWhileRunning(timeLimit);
    bool leave = false;
    {
        std::lock_guard<std::mutex> lock(params->mutex);
        leave = params->running;
        if (leave) params->abandoned = true;
    }
    // An abandoned run owns the state from here on.
    if (leave) return;
    delete params->result;
    delete params->input;
    delete params;
}

void AParallelFunction::setDetachedTask(std::function<IValue*(IValue*)> task) {
    std::lock_guard<std::mutex> lock(params->mutex);
    params->ownerBound = false;
    params->task = std::move(task);
}

bool AParallelFunction::execute(ThreadPool* pool, IValue* input) {
    FunctionParams* p = params;
    {
        std::lock_guard<std::mutex> lock(p->mutex);
        if (p->running) {
            delete input;
            return false;
        }
        p->running = true;
        p->started = false;
        delete p->input;
        p->input = input;
    }
    bool started = p->ownerBound || p->task;
    if (started) {
        if (pool) {
            started = pool->startThreadedFunction(&AParallelFunction::runMain, p) != nullptr;
        } else {
            unsigned long thread = 0;
            started = createThread(thread, &AParallelFunction::runMain, p, false, 0);
        }
    }
    std::unique_lock<std::mutex> lock(p->mutex);
    if (!started) {
        // Nothing runs, so nothing would ever clear the flag.
        p->running = false;
        return false;
    }
    if (p->ownerBound) p->changed.wait(lock, [p] { return p->started; });
    return true;
}

void* AParallelFunction::runMain(void* state) {
    FunctionParams* p = static_cast<FunctionParams*>(state);
    // The input is set before the run starts and stays put while it is active.
    IValue* input = p->input;
    IValue* output = nullptr;
    if (p->ownerBound) {
        {
            std::lock_guard<std::mutex> lock(p->mutex);
            p->started = true;
            p->changed.notify_all();
        }
        output = p->owner->actualFunction(input);
    } else {
        output = p->task(input);
    }
    bool abandoned = false;
    {
        std::lock_guard<std::mutex> lock(p->mutex);
        p->running = false;
        delete p->result;
        p->result = output;
        abandoned = p->abandoned;
        // Notified under the lock: once it is released the waiting owner may free the state.
        if (!abandoned) p->changed.notify_all();
    }
    if (abandoned) {
        delete p->result;
        delete p->input;
        delete p;
    }
    return nullptr;
}

bool AParallelFunction::waitWhileRunning(double seconds) {
    const double start = getSecs();
    std::unique_lock<std::mutex> lock(params->mutex);
    bool polled = false;
    while (params->running) {
        // Checked only after one wait, so a limit of 0 still gives the run one more chance, and
        // written so that a NaN limit times out instead of waiting forever.
        if (polled && !(getSecs() - start < seconds)) {
            lock.unlock();
            printTimeout();
            return false;
        }
        // A real wait: with a test clock installed, the clock moves only when the test moves it.
        params->changed.wait_for(lock, std::chrono::milliseconds(1));
        polled = true;
    }
    return true;
}

AParallelFunction::IValue* AParallelFunction::waitForFinish(double seconds) {
    if (!waitWhileRunning(seconds)) return nullptr;
    std::lock_guard<std::mutex> lock(params->mutex);
    return params->result;
}

bool AParallelFunction::isFinished() {
    std::lock_guard<std::mutex> lock(params->mutex);
    return !params->running;
}

AParallelFunction::IValue* AParallelFunction::getResult() {
    return params->result;
}

LambdaParallelFunction::LambdaParallelFunction(double limit, std::function<void()> fn)
    : AParallelFunction(limit), function(std::move(fn)) {
    params->ownerBound = false;
    if (function) {
        params->task = [copy = function](IValue*) -> IValue* {
            copy();
            return nullptr;
        };
    }
}

AParallelFunction::IValue* LambdaParallelFunction::actualFunction(IValue*) {
    if (function) function();
    return nullptr;
}

bool executeLambdaWithTimeout(double seconds, const std::function<void()>& function, ThreadPool* pool) {
    LambdaParallelFunction parallel(0.0, function);
    if (!parallel.execute(pool, nullptr)) {
        std::cerr << "Error executing parallel lambda." << std::endl;
        return false;
    }
    parallel.waitForFinish(seconds);
    // With its limit of 0 the destructor gives a late run one more poll, then abandons it.
    return parallel.isFinished();
}
