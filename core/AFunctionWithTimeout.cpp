#include "core/AFunctionWithTimeout.h"

#include <pthread.h>

#include <chrono>

#include "common/Threading.h"
#include "common/timing.h"

bool AFunctionWithTimeout::executeWithTimeout(double seconds) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = true;
        abandoned = false;
    }
    unsigned long thread = 0;
    if (!createThread(thread, &AFunctionWithTimeout::FunctionMain, this, true, 0)) {
        // Keeps the promise of a false result: the caller no longer owns the job.
        delete this;
        return false;
    }
    const double start = getSecs();
    std::unique_lock<std::mutex> lock(mutex);
    while (running) {
        // Written so that a NaN limit counts as run out.
        if (!(getSecs() - start < seconds)) {
            abandoned = true;
            lock.unlock();
            // From here the job may delete itself at any moment; only the local handle is used.
            // Detached, its thread's resources are released when it ends.
            pthread_detach(thread);
            return false;
        }
        // A real wait: with a test clock installed, the clock moves only when the test moves it.
        finished.wait_for(lock, std::chrono::milliseconds(10));
    }
    lock.unlock();
    pthread_join(thread, nullptr);
    return true;
}

void* AFunctionWithTimeout::FunctionMain(void* job) {
    auto* self = static_cast<AFunctionWithTimeout*>(job);
    self->runFunction();
    bool wasAbandoned = false;
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        self->running = false;
        wasAbandoned = self->abandoned;
        // Notified under the lock: once it is released the caller may delete the job.
        if (!wasAbandoned) self->finished.notify_all();
    }
    if (wasAbandoned) delete self;
    return nullptr;
}
