#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/AParallelFunction.h"
#include "ThreadTestKit.h"
#include "common/Threading.h"
#include "common/timing.h"

namespace {

using std::chrono::milliseconds;
using IValue = AParallelFunction::IValue;
const std::string kTimeoutLine = "timoutOccured in parallel function.\n";

// Counts live values and lets a test wait until all are gone.
class Tally {
public:
    void add(int delta) {
        std::lock_guard<std::mutex> lock(mutex_);
        live_ += delta;
        cv_.notify_all();
    }
    int live() {
        std::lock_guard<std::mutex> lock(mutex_);
        return live_;
    }
    bool waitForNone() {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(10), [this] { return live_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int live_ = 0;
};

class Number : public IValue {
public:
    Number(Tally& t, int v, Gate* h = nullptr, Gate* e = nullptr) : tally(t), value(v), hold(h), entered(e) {
        tally.add(1);
    }
    ~Number() override { tally.add(-1); }
    Tally& tally;
    int value;
    Gate* hold;     // the run waits here when set
    Gate* entered;  // opened when the run has begun
};

// Squares its input. Uses only the input, so an abandoned run is safe.
class Squarer : public AParallelFunction {
public:
    using AParallelFunction::AParallelFunction;
    IValue* actualFunction(IValue* input) override {
        auto* in = static_cast<Number*>(input);
        if (in->entered) in->entered->open();
        if (in->hold) in->hold->wait();
        return new Number(in->tally, in->value * in->value);
    }
};

int valueOf(IValue* v) {
    return v ? static_cast<Number*>(v)->value : -1;
}

struct ThreadReport {
    int detachState = -1;
    size_t stackSize = 0;
    Gate done;
};

void* reportThread(void* arg) {
    auto* report = static_cast<ThreadReport*>(arg);
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getdetachstate(&attr, &report->detachState);
        pthread_attr_getstacksize(&attr, &report->stackSize);
        pthread_attr_destroy(&attr);
    }
    report->done.open();
    return nullptr;
}

void* openGate(void* gate) {
    static_cast<Gate*>(gate)->open();
    return nullptr;
}

void* waitAtGate(void* gate) {
    static_cast<Gate*>(gate)->wait();
    return nullptr;
}

// Polls a condition that has no signal of its own, for up to a generous real time.
template <class Pred>
bool eventually(Pred pred) {
    for (int i = 0; i < 5000; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(milliseconds(1));
    }
    return pred();
}

// The number of this process's threads once those already joined are gone: the kernel still lists
// a thread for a moment after its join returned.
int settledThreadCount() {
    int count = countThreads();
    for (int same = 0, i = 0; same < 10 && i < 5000; ++i) {
        std::this_thread::sleep_for(milliseconds(1));
        const int now = countThreads();
        same = now == count ? same + 1 : 0;
        count = now;
    }
    return count;
}

}  // namespace

TEST(CreateThread, DetachStateAndStackSizeAsAsked) {
    ThreadReport plain;
    pthread_t plainThread;
    ASSERT_EQ(pthread_create(&plainThread, nullptr, reportThread, &plain), 0);
    pthread_join(plainThread, nullptr);
    const size_t defaultStack = plain.stackSize;
    ASSERT_GT(defaultStack, 0u);

    struct Case {
        bool joinable;
        int stackSize;
    } cases[] = {{true, 0}, {true, -1}, {false, 0}, {false, -1}, {true, 256 * 1024}, {false, 512 * 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "joinable " << c.joinable << " stack " << c.stackSize);
        ThreadReport report;
        unsigned long handle = 0;
        ASSERT_TRUE(createThread(handle, reportThread, &report, c.joinable, c.stackSize));
        EXPECT_NE(handle, 0u);
        ASSERT_TRUE(report.done.waitFor(milliseconds(10000)));
        EXPECT_EQ(report.detachState, c.joinable ? PTHREAD_CREATE_JOINABLE : PTHREAD_CREATE_DETACHED);
        if (c.stackSize > 0) {
            // At least what was asked for (a sanitizer may add its own share), and not the default.
            EXPECT_GE(report.stackSize, static_cast<size_t>(c.stackSize));
            EXPECT_LT(report.stackSize, defaultStack);
        } else {
            EXPECT_EQ(report.stackSize, defaultStack);
        }
        if (c.joinable) {
            EXPECT_EQ(pthread_join(handle, nullptr), 0);
        }
    }
}

TEST(CreateThread, RefusedRequestsStartNothing) {
    Gate never;
    unsigned long handle = 77;
    EXPECT_FALSE(createThread(handle, nullptr, nullptr, true, 0));
    EXPECT_FALSE(createThread(handle, openGate, &never, true, 1));  // below the system's minimum stack
    EXPECT_EQ(handle, 77u);
    EXPECT_FALSE(never.isOpen());
}

TEST(ThreadPool, StartsEmptyGrowsOnDemandAndReusesAnIdleWorker) {
    ThreadPool pool(0);
    EXPECT_FALSE(pool.hasIdleThreads());
    EXPECT_FALSE(pool.hasRunningThreads());
    EXPECT_EQ(pool.startThreadedFunction(nullptr, nullptr), nullptr);

    Gate hold;
    PooledThread* first = pool.startThreadedFunction(waitAtGate, &hold);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(pool.hasRunningThreads());
    EXPECT_FALSE(pool.hasIdleThreads());
    hold.open();
    ASSERT_TRUE(eventually([&] { return pool.hasIdleThreads(); }));
    EXPECT_FALSE(pool.hasRunningThreads());

    Gate ran;
    EXPECT_EQ(pool.startThreadedFunction(openGate, &ran), first);
    EXPECT_TRUE(ran.waitFor(milliseconds(10000)));
}

TEST(ThreadPool, BusyWorkersMakeThePoolGrowAndAreReusedLater) {
    constexpr int kJobs = 4;
    struct Meeting {
        std::mutex mutex;
        std::condition_variable cv;
        int arrived = 0;
        std::atomic<int> missed{0};
    } meeting;
    // Each job waits until all have arrived, which only works when they run side by side.
    auto meet = [](void* arg) -> void* {
        auto* m = static_cast<Meeting*>(arg);
        std::unique_lock<std::mutex> lock(m->mutex);
        ++m->arrived;
        m->cv.notify_all();
        if (!m->cv.wait_for(lock, std::chrono::seconds(10), [m] { return m->arrived % kJobs == 0; })) ++m->missed;
        return nullptr;
    };

    ThreadPool pool(1);
    std::vector<PooledThread*> workers;
    for (int i = 0; i < kJobs; ++i) workers.push_back(pool.startThreadedFunction(meet, &meeting));
    for (int i = 0; i < kJobs; ++i) {
        ASSERT_NE(workers[i], nullptr);
        for (int j = 0; j < i; ++j) EXPECT_NE(workers[i], workers[j]);
    }
    ASSERT_TRUE(eventually([&] { return !pool.hasRunningThreads(); }));

    const int threadsBefore = countThreads();
    for (int i = 0; i < kJobs; ++i) ASSERT_NE(pool.startThreadedFunction(meet, &meeting), nullptr);
    ASSERT_TRUE(eventually([&] { return !pool.hasRunningThreads(); }));
    EXPECT_LE(countThreads(), threadsBefore);  // no new worker was needed
    EXPECT_EQ(meeting.missed.load(), 0);
}

TEST(ThreadPool, DestructorLetsJobsFinishAndJoinsEveryWorker) {
    struct SlowJob {
        Gate release;
        std::atomic<bool> finished{false};
    } slow;
    auto slowJob = [](void* arg) -> void* {
        auto* job = static_cast<SlowJob*>(arg);
        job->release.wait();
        // Outlasts a destructor that only waits a moment instead of joining.
        std::this_thread::sleep_for(milliseconds(30));
        job->finished = true;
        return nullptr;
    };
    const int threadsBefore = settledThreadCount();
    auto pool = std::make_unique<ThreadPool>(3);
    EXPECT_GE(countThreads(), threadsBefore + 3);
    ASSERT_NE(pool->startThreadedFunction(slowJob, &slow), nullptr);
    {
        OpenOnExit guard{slow.release};
        auto destroyed = std::async(std::launch::async, [&] { pool.reset(); });
        EXPECT_EQ(destroyed.wait_for(milliseconds(20)), std::future_status::timeout);
        slow.release.open();
        destroyed.get();
    }
    EXPECT_TRUE(slow.finished);
    EXPECT_TRUE(eventually([&] { return countThreads() <= threadsBefore; })) << countThreads() << " threads";

    // A job handed over just before the pool goes away still runs.
    Gate ran;
    pool = std::make_unique<ThreadPool>(0);
    ASSERT_NE(pool->startThreadedFunction(openGate, &ran), nullptr);
    pool.reset();
    EXPECT_TRUE(ran.isOpen());
}

TEST(ParallelFunction, RunsOnANewThreadOrAPoolAndKeepsTheLastResult) {
    Tally tally;
    ThreadPool pool(1);
    for (ThreadPool* where : {static_cast<ThreadPool*>(nullptr), &pool}) {
        SCOPED_TRACE(where ? "pool" : "own thread");
        {
            Squarer f(5.0);
            EXPECT_TRUE(f.isFinished());
            EXPECT_EQ(f.waitForFinish(1.0), nullptr);  // nothing has run yet
            ASSERT_TRUE(f.execute(where, new Number(tally, 7)));
            IValue* first = f.waitForFinish(10.0);
            EXPECT_EQ(valueOf(first), 49);
            EXPECT_TRUE(f.isFinished());
            EXPECT_EQ(f.getResult(), first);

            ASSERT_TRUE(f.execute(where, new Number(tally, -3)));
            EXPECT_EQ(valueOf(f.waitForFinish(10.0)), 9);
            EXPECT_EQ(tally.live(), 2);  // the last input and the last result
        }
        EXPECT_EQ(tally.live(), 0);
    }
}

TEST(ParallelFunction, ExecuteWhileARunIsActiveRefusesAndDeletesTheInput) {
    Tally tally;
    Gate hold;
    Squarer f(10.0);
    OpenOnExit guard{hold};
    ASSERT_TRUE(f.execute(nullptr, new Number(tally, 2, &hold)));
    EXPECT_FALSE(f.execute(nullptr, new Number(tally, 3)));
    EXPECT_EQ(tally.live(), 1);
    EXPECT_FALSE(f.isFinished());
    hold.open();
    EXPECT_EQ(valueOf(f.waitForFinish(10.0)), 4);
}

TEST(ParallelFunction, WaitForFinishGivesUpByTheClock) {
    Tally tally;
    CountingClock clock;
    ScopedClock scoped(clock);
    Gate hold;
    Squarer f(1e9);
    std::future<IValue*> waiting;
    OpenOnExit guard{hold};
    ASSERT_TRUE(f.execute(nullptr, new Number(tally, 5, &hold)));

    testing::internal::CaptureStdout();
    waiting = std::async(std::launch::async, [&] { return f.waitForFinish(0.5); });
    driveClockToLimit(clock, waiting, 500);
    EXPECT_EQ(waiting.get(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kTimeoutLine);
    EXPECT_FALSE(f.isFinished());

    hold.open();
    EXPECT_EQ(valueOf(f.waitForFinish(1e9)), 25);
}

TEST(ParallelFunction, DestructorWaitsForARunThatEndsInTime) {
    Tally tally;
    CountingClock clock;
    ScopedClock scoped(clock);
    Gate hold, entered;
    std::future<void> destroyed;
    OpenOnExit guard{hold};
    auto* f = new Squarer(1.0);
    ASSERT_TRUE(f->execute(nullptr, new Number(tally, 4, &hold, &entered)));
    // A subclass's run calls into its object, so the object may go only once the run has begun.
    ASSERT_TRUE(entered.waitFor(milliseconds(10000)));
    testing::internal::CaptureStdout();
    destroyed = std::async(std::launch::async, [&] { delete f; });
    ASSERT_TRUE(clock.waitForFreshReads());
    clock.advanceMilliSecs(900);
    ASSERT_TRUE(clock.waitForFreshReads());
    EXPECT_EQ(destroyed.wait_for(milliseconds(0)), std::future_status::timeout);
    hold.open();
    destroyed.get();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(tally.live(), 0);
}

TEST(ParallelFunction, DestructorAbandonsALateRunThatFreesItsStateLater) {
    Tally tally;
    CountingClock clock;
    ScopedClock scoped(clock);
    ThreadPool pool(1);
    for (ThreadPool* where : {static_cast<ThreadPool*>(nullptr), &pool}) {
        SCOPED_TRACE(where ? "pool" : "own thread");
        Gate hold, entered;
        std::future<void> destroyed;
        OpenOnExit guard{hold};
        auto* f = new Squarer(1.0);
        ASSERT_TRUE(f->execute(where, new Number(tally, 6, &hold, &entered)));
        ASSERT_TRUE(entered.waitFor(milliseconds(10000)));

        testing::internal::CaptureStdout();
        destroyed = std::async(std::launch::async, [&] { delete f; });
        driveClockToLimit(clock, destroyed, 1000);
        destroyed.get();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), kTimeoutLine);
        EXPECT_EQ(tally.live(), 1);  // the input, kept for the run

        // The run ends after its object is gone and frees its input and result itself.
        hold.open();
        EXPECT_TRUE(tally.waitForNone());
    }
}

TEST(ParallelLambda, FinishesInTimeOnANewThreadOrAPool) {
    ThreadPool pool(0);
    for (ThreadPool* where : {static_cast<ThreadPool*>(nullptr), &pool}) {
        std::atomic<int> calls{0};
        const std::function<void()> count = [&] { ++calls; };
        EXPECT_TRUE(executeLambdaWithTimeout(10.0, count, where));
        EXPECT_EQ(calls.load(), 1);
    }
}

TEST(ParallelLambda, EmptyCallableIsAFailedStartThatLeavesNoRunBehind) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(executeLambdaWithTimeout(10.0, std::function<void()>()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error executing parallel lambda.\n");

    Tally tally;
    LambdaParallelFunction f(1e9, std::function<void()>());
    EXPECT_EQ(f.actualFunction(nullptr), nullptr);
    EXPECT_FALSE(f.execute(nullptr, new Number(tally, 1)));
    EXPECT_EQ(tally.live(), 1);  // taken and kept, as after any failed start
    EXPECT_TRUE(f.isFinished());
    EXPECT_EQ(f.waitForFinish(0.0), nullptr);
}

TEST(ParallelLambda, LateCallableIsAbandonedAndItsCopyFreedWhenItEnds) {
    CountingClock clock;
    ScopedClock scoped(clock);
    ThreadPool pool(1);
    for (ThreadPool* where : {static_cast<ThreadPool*>(nullptr), &pool}) {
        SCOPED_TRACE(where ? "pool" : "own thread");
        Gate hold, gone;
        std::future<bool> result;
        OpenOnExit guard{hold};
        // Opens the gate when the last copy of the callable is gone.
        struct Probe {
            explicit Probe(Gate& g) : gone(g) {}
            ~Probe() { gone.open(); }
            Gate& gone;
        };
        auto probe = std::make_shared<Probe>(gone);
        std::function<void()> callable = [probe, &hold] { hold.wait(); };
        probe.reset();

        testing::internal::CaptureStdout();
        result = std::async(std::launch::async, [&] { return executeLambdaWithTimeout(1.0, callable, where); });
        driveClockToLimit(clock, result, 1000);
        EXPECT_FALSE(result.get());
        // Once for the wait, once more when the function object gives up on the run.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), kTimeoutLine + kTimeoutLine);

        callable = nullptr;
        EXPECT_FALSE(gone.isOpen());  // the run still holds its own copy
        hold.open();
        EXPECT_TRUE(gone.waitFor(milliseconds(10000)));
    }
}
