#pragma once
// A computation that runs in the background one run at a time, hands back a result and can be
// abandoned when it takes too long. An abandoned run finishes on its own: it must not use the
// function object, so everything actualFunction needs travels in the input value, and the shared
// state (input, result, flags) stays alive until the run is done with it.
#include <functional>

class ThreadPool;

class AParallelFunction {
public:
    // Input and result of a run; subclasses carry the actual data.
    class IValue {
    public:
        virtual ~IValue() = default;
    };
    struct FunctionParams;  // the state shared by the object and its running thread

    // timeLimit: how long the destructor waits for an active run before abandoning it (seconds).
    explicit AParallelFunction(double timeLimit);
    AParallelFunction(const AParallelFunction&) = delete;
    AParallelFunction& operator=(const AParallelFunction&) = delete;

    // The work of one run, on the run's thread. It may outlive this object (when abandoned), so it
    // must use only its input. The run reaches this function through the object, so the object
    // must not be destroyed before the run has begun (execute returns just before that moment).
    virtual IValue* actualFunction(IValue* input) = 0;
    virtual ~AParallelFunction();

    // Starts a run on a worker of the pool, or on a new thread when pool is null. Takes ownership
    // of input in every case. False when a run is still active or the run could not start.
    bool execute(ThreadPool* pool, IValue* input);
    // Waits up to seconds for the active run; returns the last result, or null on a time-out.
    IValue* waitForFinish(double seconds);
    // True when no run is active.
    bool isFinished();
    // Result of the last finished run; owned by this object and valid until the next run
    // finishes. Meant for use after isFinished or waitForFinish.
    IValue* getResult();

protected:
    // Runs call task instead of actualFunction through this object, so a run never depends on
    // the object, not even in the moment after execute returns. For subclasses whose work needs
    // nothing but its input; call it from the constructor.
    void setDetachedTask(std::function<IValue*(IValue*)> task);

    FunctionParams* params;
    double timeLimit;

private:
    static void* runMain(void* state);
    // True once no run is active; false (after printing the time-out line) when more than seconds
    // passed first.
    bool waitWhileRunning(double seconds);
};

// Runs a callable without arguments or result. The run uses its own copy of the callable, so an
// abandoned run never touches the destroyed object.
class LambdaParallelFunction : public AParallelFunction {
public:
    LambdaParallelFunction(double timeLimit, std::function<void()> function);
    // Calls the callable (nothing when it is empty) and returns null.
    IValue* actualFunction(IValue* input) override;

private:
    std::function<void()> function;
};

// Runs the callable on the pool (or a new thread) and waits up to seconds for it. True when it
// finished in time; a late run is abandoned and finishes on its own. An empty callable or a thread
// that cannot start gives false.
bool executeLambdaWithTimeout(double seconds, const std::function<void()>& function, ThreadPool* pool = nullptr);
