// Blocking waits for server replies and the one-shot reply adapter.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BlockingProcedureCaller.h"
#include "IRPC.h"
#include "RPCValues.h"
#include "timing.h"

namespace {

// Reports its own destruction, so a test sees who deleted a reply value.
class TrackedValue : public NULLValue {
public:
    explicit TrackedValue(int* deleted) : deleted(deleted) {}
    ~TrackedValue() override { ++*deleted; }

private:
    int* deleted;
};

// A server client whose update() delivers the replies scripted for that pass.
class ScriptedRPC : public IRPC {
public:
    using Delivery = std::function<void(IRemoteProcedureCaller*)>;

    bool callRemoteProcedure(const std::string&, const std::vector<IRPCValue*>&, IRemoteProcedureCaller*, unsigned,
                             bool) override {
        return true;
    }
    void removeProcedureCaller(IRemoteProcedureCaller* caller) override { removed.push_back(caller); }
    void update() override {
        ++updates;
        if (onUpdate) onUpdate();
        if (passes.empty()) return;
        std::vector<Delivery> now = std::move(passes.front());
        passes.pop_front();
        for (const Delivery& d : now) d(receiver);
    }

    IRemoteProcedureCaller* receiver = nullptr;
    std::deque<std::vector<Delivery>> passes;  // one entry per update() call
    std::function<void()> onUpdate;
    std::vector<IRemoteProcedureCaller*> removed;
    int updates = 0;
};

ScriptedRPC::Delivery result(unsigned callId, IRPCValue* value) {
    return [=](IRemoteProcedureCaller* r) { r->OnProcedureResult(value, callId); };
}

ScriptedRPC::Delivery error(unsigned callId, int code, IRPCValue* data) {
    return [=](IRemoteProcedureCaller* r) { r->OnProcedureError(code, "Server says no", data, callId); };
}

class NoInput : public irr::IEventReceiver {
public:
    bool OnEvent(const irr::SEvent&) override { return false; }
};

class BlockingProcedureCallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_NE(device, nullptr);
        device->setEventReceiver(&appReceiver);
        caller = std::make_unique<BlockingProcedureCaller>(&rpc, device, nullptr, nullptr);
        rpc.receiver = caller.get();
        rpc.onUpdate = [this] { receiverDuringWait.push_back(device->getEventReceiver()); };
    }
    void TearDown() override {
        caller.reset();
        if (device) device->drop();
    }

    ManualClock clock{1000 * 1000};
    ScopedClock useClock{clock};
    irr::IrrlichtDevice* device = nullptr;
    NoInput appReceiver;
    ScriptedRPC rpc;
    std::unique_ptr<BlockingProcedureCaller> caller;
    std::vector<irr::IEventReceiver*> receiverDuringWait;
};

}  // namespace

TEST_F(BlockingProcedureCallerTest, ReplyInFirstUpdateEndsWaitWithoutSleeping) {
    int deleted = 0;
    rpc.passes.push_back({result(10, new TrackedValue(&deleted))});
    std::vector<unsigned> seen;
    const uint64_t before = getMilliSecs();

    const bool verdict = caller->blockForResult(
        10,
        [&](IRPCValue* value, unsigned id) {
            seen.push_back(id);
            delete value;
            return true;
        },
        [](int, const std::string&, IRPCValue*, unsigned) { return false; });

    EXPECT_TRUE(verdict);
    EXPECT_EQ(seen, std::vector<unsigned>{10});
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(rpc.updates, 1);
    EXPECT_EQ(getMilliSecs(), before);  // no 40 ms pause
    ASSERT_EQ(receiverDuringWait.size(), 1u);
    EXPECT_EQ(receiverDuringWait[0], nullptr);  // input goes nowhere meanwhile
    EXPECT_EQ(device->getEventReceiver(), &appReceiver);
    EXPECT_TRUE(rpc.removed.empty());
}

TEST_F(BlockingProcedureCallerTest, ReplyToOtherCallRunsCallbackAndKeepsWaiting) {
    rpc.passes.push_back({result(7, new NULLValue())});
    rpc.passes.push_back({});
    // The awaited error arrives in the same pass as a later reply to another call.
    rpc.passes.push_back({error(10, 42, nullptr), result(8, new NULLValue())});
    std::vector<unsigned> results;
    std::vector<int> errors;

    const bool verdict = caller->blockForResult(
        10,
        [&](IRPCValue* value, unsigned id) {
            results.push_back(id);
            delete value;
            return true;
        },
        [&](int code, const std::string& message, IRPCValue* data, unsigned id) {
            EXPECT_EQ(message, "Server says no");
            EXPECT_EQ(id, 10u);
            errors.push_back(code);
            delete data;
            return false;
        });

    EXPECT_EQ(results, (std::vector<unsigned>{7, 8}));
    EXPECT_EQ(errors, std::vector<int>{42});
    EXPECT_FALSE(verdict);  // the awaited call's verdict stands
    EXPECT_EQ(rpc.updates, 3);
    EXPECT_EQ(device->getEventReceiver(), &appReceiver);
}

TEST_F(BlockingProcedureCallerTest, ShortFormErrorGivesFalseAndDeletesErrorData) {
    int deleted = 0;
    rpc.passes.push_back({error(3, -32000, new TrackedValue(&deleted))});
    bool resultCalled = false;

    const bool verdict = caller->blockForResult(
        3,
        [&](IRPCValue* value, unsigned) {
            resultCalled = true;
            delete value;
            return true;
        },
        [] {});

    EXPECT_FALSE(verdict);
    EXPECT_FALSE(resultCalled);
    EXPECT_EQ(deleted, 1);
}

TEST_F(BlockingProcedureCallerTest, GivesUpAfterTimeLimitAndDropsLateReplies) {
    const uint64_t before = getMilliSecs();
    bool called = false;

    const bool verdict = caller->blockForResult(
        5,
        [&](IRPCValue* value, unsigned) {
            called = true;
            delete value;
            return true;
        },
        [&](int, const std::string&, IRPCValue* data, unsigned) {
            called = true;
            delete data;
            return true;
        });

    const uint64_t waited = getMilliSecs() - before;
    EXPECT_FALSE(verdict);
    EXPECT_FALSE(called);
    EXPECT_GE(waited, BlockingProcedureCaller::TIME_LIMIT_MS);
    EXPECT_LT(waited, BlockingProcedureCaller::TIME_LIMIT_MS + 100);
    EXPECT_GT(rpc.updates, 1);
    ASSERT_EQ(rpc.removed.size(), 1u);  // pending calls of the caller are forgotten
    EXPECT_EQ(rpc.removed[0], caller.get());
    EXPECT_EQ(device->getEventReceiver(), &appReceiver);

    // An answer that still comes after the wait reaches none of its callbacks and is deleted.
    int deleted = 0;
    caller->OnProcedureResult(new TrackedValue(&deleted), 5);
    caller->OnProcedureError(1, "late", new TrackedValue(&deleted), 5);
    EXPECT_FALSE(called);
    EXPECT_EQ(deleted, 2);
}

TEST(ProcedureCallAdapter, DeletesItselfAfterOneAnswer) {
    for (const bool asError : {false, true}) {
        SCOPED_TRACE(asError ? "error" : "result");
        int deleted = 0;
        int calls = 0;
        // The callback's captures live as long as the adapter does.
        auto alive = std::make_shared<int>(0);
        std::weak_ptr<int> watch = alive;
        auto* adapter = new ProcedureCallAdapter([&calls, alive](IRPCValue* value, unsigned id) {
            EXPECT_EQ(id, 9u);
            ++calls;
            delete value;
        });
        alive.reset();
        ASSERT_FALSE(watch.expired());

        IRemoteProcedureCaller* receiver = adapter;
        if (asError) {
            receiver->OnProcedureError(-1, "failed", new TrackedValue(&deleted), 9);
            EXPECT_EQ(calls, 0);
        } else {
            receiver->OnProcedureResult(new TrackedValue(&deleted), 9);
            EXPECT_EQ(calls, 1);
        }
        EXPECT_EQ(deleted, 1);  // the reply value or the error data is gone
        EXPECT_TRUE(watch.expired());
    }
}
