#include "common/Threading.h"

#include <pthread.h>

#include <type_traits>
#include <vector>

static_assert(std::is_same<pthread_t, unsigned long>::value, "thread handles are stored as unsigned long");

bool createThread(unsigned long& handle, ThreadFunction function, void* argument, bool joinable, int stackSize) {
    if (!function) return false;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    bool ok = pthread_attr_setdetachstate(&attr, joinable ? PTHREAD_CREATE_JOINABLE : PTHREAD_CREATE_DETACHED) == 0;
    if (ok && stackSize > 0) ok = pthread_attr_setstacksize(&attr, static_cast<size_t>(stackSize)) == 0;
    pthread_t id{};
    if (ok) ok = pthread_create(&id, &attr, function, argument) == 0;
    pthread_attr_destroy(&attr);
    if (ok) handle = id;
    return ok;
}

namespace {

// What a worker's thread needs to know at its start.
struct WorkerStart {
    ThreadPool* pool;
    PooledThread* worker;
};

}  // namespace

bool PooledThread::startIdle(ThreadPool* pool) {
    auto* record = new WorkerStart{pool, this};
    // Joinable: the pool joins its workers before it frees them.
    if (!createThread(thread, &PooledThread::threadMain, record, true, -1)) {
        delete record;
        return false;
    }
    return true;
}

bool PooledThread::startThreadedFunction(ThreadFunction fn, void* arg) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (function) return false;
        function = fn;
        argument = arg;
    }
    wake.notify_one();
    return true;
}

void PooledThread::exit() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        exitRequested = true;
    }
    wake.notify_one();
}

void* PooledThread::threadMain(void* record) {
    const WorkerStart start = *static_cast<WorkerStart*>(record);
    delete static_cast<WorkerStart*>(record);
    start.worker->run(start.pool);
    return nullptr;
}

void PooledThread::run(ThreadPool* pool) {
    for (;;) {
        ThreadFunction fn = nullptr;
        void* arg = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return function != nullptr || exitRequested; });
            // A job handed over just before the exit request still runs: its owner relies on it.
            if (!function) return;
            fn = function;
            arg = argument;
        }
        fn(arg);
        bool leave = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            function = nullptr;
            argument = nullptr;
            leave = exitRequested;
        }
        if (leave) return;
        pool->returnThread(this);
    }
}

ThreadPool::ThreadPool(int count) {
    std::lock_guard<std::mutex> lock(mutex);
    for (int i = 0; i < count; ++i) {
        auto* worker = new PooledThread;
        if (!worker->startIdle(this)) {
            delete worker;
            continue;
        }
        idleThreads.push_back(worker);
    }
}

ThreadPool::~ThreadPool() {
    std::vector<PooledThread*> workers;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        workers.assign(idleThreads.begin(), idleThreads.end());
        workers.insert(workers.end(), runningThreads.begin(), runningThreads.end());
        for (PooledThread* worker : workers) worker->exit();
    }
    // Without the pool's mutex: a worker finishing its job may still be returning itself.
    for (PooledThread* worker : workers) {
        pthread_join(worker->thread, nullptr);
        delete worker;
    }
}

PooledThread* ThreadPool::startThreadedFunction(ThreadFunction function, void* argument) {
    if (!function) return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    if (stopping) return nullptr;
    PooledThread* worker = nullptr;
    if (idleThreads.empty()) {
        worker = new PooledThread;
        worker->startThreadedFunction(function, argument);
        if (!worker->startIdle(this)) {
            delete worker;
            return nullptr;
        }
    } else {
        worker = idleThreads.back();
        if (!worker->startThreadedFunction(function, argument)) return nullptr;
        idleThreads.pop_back();
    }
    runningThreads.insert(worker);
    return worker;
}

void ThreadPool::returnThread(PooledThread* worker) {
    std::lock_guard<std::mutex> lock(mutex);
    runningThreads.erase(worker);
    idleThreads.push_back(worker);
}

bool ThreadPool::hasIdleThreads() {
    std::lock_guard<std::mutex> lock(mutex);
    return !idleThreads.empty();
}

bool ThreadPool::hasRunningThreads() {
    std::lock_guard<std::mutex> lock(mutex);
    return !runningThreads.empty();
}
