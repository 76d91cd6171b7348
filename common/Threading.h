#pragma once
// Plain POSIX threads for background work: dedicated threads through createThread, and a pool of
// reusable workers for many short jobs. Nothing here throws; failures come back as false or null.
#include <condition_variable>
#include <list>
#include <mutex>
#include <set>

// A job or thread entry: takes and returns an untyped pointer.
using ThreadFunction = void* (*)(void*);

// Starts a thread running function(argument). A detached thread cleans up after itself; a
// joinable one must be joined with pthread_join(handle). The stack size is applied only when it
// is above 0, otherwise the system default is used. Writes the handle (a pthread_t) and returns
// true when the thread started; a stack size the system refuses is a failure.
bool createThread(unsigned long& handle, ThreadFunction function, void* argument, bool joinable, int stackSize);

class ThreadPool;

// One worker of a pool. Owned by its pool, which joins and frees it when the pool is destroyed.
class PooledThread {
public:
    PooledThread() = default;
    PooledThread(const PooledThread&) = delete;
    PooledThread& operator=(const PooledThread&) = delete;

    // Starts the worker's thread; it waits for jobs of the given pool.
    bool startIdle(ThreadPool* pool);
    // Hands the worker a job; false when it already has one.
    bool startThreadedFunction(ThreadFunction function, void* argument);
    // Asks the worker to end once it has no job left.
    void exit();

private:
    friend class ThreadPool;
    static void* threadMain(void* record);
    void run(ThreadPool* pool);

    unsigned long thread = 0;
    std::mutex mutex;  // guards the fields below
    std::condition_variable wake;
    ThreadFunction function = nullptr;  // null: idle
    void* argument = nullptr;
    bool exitRequested = false;
};

// A pool that grows as needed and never shrinks. Its destructor lets every worker finish the job it
// holds and joins them all, so no worker outlives the pool.
class ThreadPool {
public:
    explicit ThreadPool(int count);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Runs function(argument) on an idle worker, or on a new one when none is idle. Returns the
    // worker, or null when no thread could be started (nothing runs then).
    PooledThread* startThreadedFunction(ThreadFunction function, void* argument);
    // Called by a worker after its job.
    void returnThread(PooledThread* worker);
    bool hasIdleThreads();
    bool hasRunningThreads();

private:
    std::mutex mutex;                      // guards everything below; taken before a worker's mutex
    std::list<PooledThread*> idleThreads;  // in the order they became idle
    std::set<PooledThread*> runningThreads;
    bool stopping = false;
};
