#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <future>

#include "core/AFunctionWithTimeout.h"
#include "core/ThreadInfo.h"
#include "ThreadTestKit.h"
#include "common/timing.h"

namespace {

using std::chrono::milliseconds;

// Counts jobs that have been deleted, by whoever deleted them.
class Ends {
public:
    void add() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++count_;
        cv_.notify_all();
    }
    bool waitFor(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return count_ >= count; });
    }
    int count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int count_ = 0;
};

class Job : public AFunctionWithTimeout {
public:
    Job(Ends& e, Gate* h = nullptr) : ends(e), hold(h) {}
    ~Job() override { ends.add(); }
    void runFunction() override {
        if (hold) hold->wait();
        ran = true;
    }
    Ends& ends;
    Gate* hold;
    std::atomic<bool> ran{false};
};

void (*usr1Handler())(int) {
    struct sigaction current {};
    sigaction(SIGUSR1, nullptr, &current);
    return current.sa_handler;
}

}  // namespace

TEST(FunctionWithTimeout, JobThatFinishesInTimeStaysWithTheCaller) {
    Ends ends;
    auto* job = new Job(ends);
    EXPECT_TRUE(job->executeWithTimeout(10.0));
    EXPECT_TRUE(job->ran);
    EXPECT_EQ(ends.count(), 0);
    // The caller may run it again and then deletes it.
    EXPECT_TRUE(job->executeWithTimeout(10.0));
    delete job;
    EXPECT_EQ(ends.count(), 1);
}

TEST(FunctionWithTimeout, LateJobIsAbandonedAndDeletesItselfWhenItEnds) {
    Ends ends;
    CountingClock clock;
    ScopedClock scoped(clock);
    Gate hold;
    std::future<bool> result;
    OpenOnExit guard{hold};
    auto* job = new Job(ends, &hold);
    result = std::async(std::launch::async, [job] { return job->executeWithTimeout(0.5); });
    driveClockToLimit(clock, result, 500);
    const bool finished = result.get();
    EXPECT_FALSE(finished);
    // Abandoned, not killed: no signal handler was put in place.
    EXPECT_EQ(usr1Handler(), SIG_DFL);
    EXPECT_EQ(ends.count(), 0);
    hold.open();
    EXPECT_TRUE(ends.waitFor(1));
}

TEST(FunctionWithTimeout, ZeroLimitGivesUpAtTheFirstTest) {
    Ends ends;
    CountingClock clock;  // never moves: the limit is reached without any time passing
    ScopedClock scoped(clock);
    Gate hold;
    EXPECT_FALSE((new Job(ends, &hold))->executeWithTimeout(0.0));
    hold.open();
    EXPECT_TRUE(ends.waitFor(1));
}

TEST(FunctionWithTimeout, JobsEndingAroundTheLimitAreDeletedExactlyOnce) {
    // With no time to spare, some jobs finish just before the caller gives up (the caller keeps
    // them) and the rest after (they delete themselves); either way each is deleted once.
    constexpr int kJobs = 40;
    Ends ends;
    for (int i = 0; i < kJobs; ++i) {
        auto* job = new Job(ends);
        if (job->executeWithTimeout(0.0)) delete job;
    }
    EXPECT_TRUE(ends.waitFor(kJobs));
    EXPECT_EQ(ends.count(), kJobs);
}

TEST(ThreadInfo, HoldsItsHandle) {
    int anything = 0;
    ThreadInfo info(&anything);
    EXPECT_EQ(info.handle, &anything);
    EXPECT_EQ(ThreadInfo(nullptr).handle, nullptr);
}
