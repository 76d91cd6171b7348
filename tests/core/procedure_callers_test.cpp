// Blocking waits for server replies and the one-shot reply adapter.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cwchar>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/BlockingProcedureCaller.h"
#include "EngineInput.h"
#include "core/IRPC.h"
#include "common/RPCValues.h"
#include "common/timing.h"

namespace procedure_callers_test {

namespace {

// Reports its own destruction, so a test sees who deleted a reply value.
class TrackedValue : public NULLValue {
public:
    // The counter belongs to the test and has to outlive the value, since the destructor writes
    // through this pointer.
    explicit TrackedValue(int* deleted) : deleted(deleted) {}
    // Adds to a count rather than setting a flag, so two values can share one counter: two late
    // replies deleted leave it at 2.
    ~TrackedValue() override { ++*deleted; }

private:
    int* deleted;
};

// A server client whose update() delivers the replies scripted for that pass.
class ScriptedRPC : public IRPC {
public:
    using Delivery = std::function<void(IRemoteProcedureCaller*)>;

    // Accepts each call without recording it. The tests pick the call id themselves, give it to
    // blockForResult and script a reply that carries the same id.
    bool callRemoteProcedure(const std::string&, const std::vector<IRPCValue*>&, IRemoteProcedureCaller*, unsigned,
                             bool) override {
        return true;
    }
    void registerCallReceiver(const std::string&, IRemoteProcedureCallReceiver*) override {}
    void unregisterCallReceiver(const std::string&, IRemoteProcedureCallReceiver*) override {}
    // Keeps the pointer only for comparison; nothing is called through it and nothing is deleted.
    void removeProcedureCaller(IRemoteProcedureCaller* caller) override { removed.push_back(caller); }
    // The count goes up before the hook runs, so the hook sees 1 during the first pass. The hook
    // also runs when no pass is left; such an update delivers nothing and the wait goes on.
    void update() override {
        ++updates;
        if (onUpdate) onUpdate();
        if (passes.empty()) return;
        // The pass is taken off the queue before its replies are delivered, so an update() made
        // from within a delivery would meet the next pass and not this one again.
        std::vector<Delivery> now = std::move(passes.front());
        passes.pop_front();
        for (const Delivery& d : now) d(receiver);
    }

    // Not owned. It must be set before a pass with replies is delivered, as the deliveries call
    // through it unchecked.
    IRemoteProcedureCaller* receiver = nullptr;
    std::deque<std::vector<Delivery>> passes;  // one entry per update() call
    std::function<void()> onUpdate;
    std::vector<IRemoteProcedureCaller*> removed;
    int updates = 0;
};

// The lambda copies the raw pointer, so ownership moves to the receiver when the delivery runs.
// Each delivery may therefore run only once, and one that never runs leaves its value undeleted.
ScriptedRPC::Delivery result(unsigned callId, IRPCValue* value) {
    return [=](IRemoteProcedureCaller* r) { r->OnProcedureResult(value, callId); };
}

// Ownership of data passes as in result(), and it may be null. The message is fixed, so a test can
// check that it reaches the error callback unchanged.
ScriptedRPC::Delivery error(unsigned callId, int code, IRPCValue* data) {
    return [=](IRemoteProcedureCaller* r) { r->OnProcedureError(code, "Server says no", data, callId); };
}

// Any element below root whose text is exactly text.
irr::gui::IGUIElement* findByText(irr::gui::IGUIElement* root, const wchar_t* text) {
    // The null check comes first because wcscmp must not be given a null pointer. The root itself
    // can be the match.
    if (root->getText() && std::wcscmp(root->getText(), text) == 0) return root;
    // Depth first: the first match in child order wins, whether or not the element is visible.
    for (irr::gui::IGUIElement* child : root->getChildren())
        if (irr::gui::IGUIElement* found = findByText(child, text)) return found;
    return nullptr;
}

// A key pressed and released.
void postKey(irr::IrrlichtDevice* device, irr::EKEY_CODE key) {
    // Zeroed, so the character and the Shift and Control flags are not left undefined.
    irr::SEvent event{};
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = key;
    event.KeyInput.PressedDown = true;
    device->postEventFromUser(event);
    event.KeyInput.PressedDown = false;
    device->postEventFromUser(event);
}

// Lets every event pass on to the GUI. The tests need its address most: after a wait the device
// must have this same receiver again.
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
        // Notes which receiver the device has during each pass. A test that sets its own hook
        // replaces this record.
        rpc.onUpdate = [this] { receiverDuringWait.push_back(device->getEventReceiver()); };
    }
    void TearDown() override {
        // The caller holds a pointer to the device, so it goes before the device is dropped.
        caller.reset();
        if (device) device->drop();
    }

    ManualClock clock{1000 * 1000};
    // Declared after the clock it refers to, so it is destroyed first and the clock outlives its
    // use.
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
    // One pass is enough: the reply with id 10 arrives in the first update and the loop does not
    // ask again.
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

    // Pass one brings a result for call 7, pass two nothing, pass three the error for call 10
    // followed by a result for call 8. The result callback answers true both times, so a false
    // verdict can only come from call 10.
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

// The short form's error handler takes no arguments and so cannot delete the error data; the
// caller has to do it.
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
    std::vector<int> errors;

    // No pass is scripted, so each update delivers nothing and only the time limit can end the
    // wait. The test never moves the manual clock itself; the pauses within the wait must do it.
    const bool verdict = caller->blockForResult(
        5,
        [&](IRPCValue* value, unsigned) {
            called = true;
            delete value;
            return true;
        },
        [&](int code, const std::string&, IRPCValue* data, unsigned id) {
            EXPECT_EQ(id, 5u);
            EXPECT_EQ(data, nullptr);
            errors.push_back(code);
            delete data;
            return false;
        });

    const uint64_t waited = getMilliSecs() - before;
    EXPECT_FALSE(verdict);
    EXPECT_FALSE(called);
    // The caller learns why: the time-out arrives as an error of its own.
    EXPECT_EQ(errors, std::vector<int>{BlockingProcedureCaller::TIMED_OUT_CODE});
    EXPECT_GE(waited, BlockingProcedureCaller::TIME_LIMIT_MS);
    // The wait may overrun the limit by part of a pause, but by less than 100 ms.
    EXPECT_LT(waited, BlockingProcedureCaller::TIME_LIMIT_MS + 100);
    EXPECT_GT(rpc.updates, 1);
    ASSERT_EQ(rpc.removed.size(), 1u);  // pending calls of the caller are forgotten
    EXPECT_EQ(rpc.removed[0], caller.get());
    EXPECT_EQ(device->getEventReceiver(), &appReceiver);

    // An answer that still comes after the wait reaches none of its callbacks and is deleted.
    int deleted = 0;
    // Called directly, as a late reply would be. The count of 2 below covers the result value and
    // the error data, and the error list still holds only the time-out.
    caller->OnProcedureResult(new TrackedValue(&deleted), 5);
    caller->OnProcedureError(1, "late", new TrackedValue(&deleted), 5);
    EXPECT_FALSE(called);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(deleted, 2);
}

// A wait the pilot does not want to sit out: the Cancel button under the turning image, or the
// Escape key, ends it at once.
TEST_F(BlockingProcedureCallerTest, CancelByButtonOrEscapeEndsTheWaitWithAnError) {
    irr::gui::IGUIEnvironment* env = device->getGUIEnvironment();
    irr::gui::IGUIElement* root = env->getRootGUIElement();
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"Cancel button",
         [&] {
             // Looked up when the action runs, because the button exists only while the wait
             // lasts.
             irr::gui::IGUIElement* button = findByText(root, L"Cancel");
             ASSERT_NE(button, nullptr);
             EXPECT_EQ(button->getType(), irr::gui::EGUIET_BUTTON);
             postClick(device, button->getAbsolutePosition().getCenter());
         }},
        {"Escape key", [&] { postKey(device, irr::KEY_ESCAPE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Covers (0,0) to (20,20), so the click at (10,10) below would hit its middle. It also has
        // the focus, which shows whether the wait takes the focus and gives it back.
        irr::gui::IGUIElement* before = env->addButton(irr::core::rect<irr::s32>(0, 0, 20, 20), nullptr, -1, L"x");
        env->setFocus(before);
        // Counted after the button above was added, so the same number afterwards means the wait
        // left nothing behind.
        const size_t children = root->getChildren().size();
        // Starts again at zero for each case, because the hook chooses its action by the pass
        // number.
        rpc.updates = 0;
        rpc.removed.clear();
        // A click on what lies beneath the wait reaches nothing.
        rpc.onUpdate = [&] {
            // Pass 2 tries the covered button, pass 3 cancels. The count of 3 after the wait shows
            // that no further pass followed the cancel.
            if (rpc.updates == 2) {
                postClick(device, irr::core::position2d<irr::s32>(10, 10));
                EXPECT_NE(env->getFocus(), before);
            }
            if (rpc.updates == 3) c.act();
        };
        std::vector<int> errors;
        bool resultCalled = false;

        const bool verdict = caller->blockForResult(
            21,
            [&](IRPCValue* value, unsigned) {
                resultCalled = true;
                delete value;
                return true;
            },
            [&](int code, const std::string&, IRPCValue* data, unsigned id) {
                EXPECT_EQ(id, 21u);
                errors.push_back(code);
                delete data;
                return false;
            });

        EXPECT_FALSE(verdict);
        EXPECT_FALSE(resultCalled);
        EXPECT_EQ(errors, std::vector<int>{BlockingProcedureCaller::CANCELLED_CODE});
        EXPECT_EQ(rpc.updates, 3);
        ASSERT_EQ(rpc.removed.size(), 1u);  // the client forgets the call
        EXPECT_EQ(device->getEventReceiver(), &appReceiver);
        EXPECT_EQ(root->getChildren().size(), children) << "the Cancel button is gone";
        EXPECT_EQ(findByText(root, L"Cancel"), nullptr);
        EXPECT_EQ(env->getFocus(), before);
        // Removed so that the next case starts from the same GUI, with one button x and not two.
        before->remove();
    }
}

// With the default error handler a time-out is shown to the pilot; a cancel is not.
TEST_F(BlockingProcedureCallerTest, ShortFormShowsTheTimeOutButNotTheCancel) {
    irr::gui::IGUIElement* root = device->getGUIEnvironment()->getRootGUIElement();
    const auto noResult = [](IRPCValue* value, unsigned) {
        delete value;
        return true;
    };
    rpc.onUpdate = [&] {
        // The key arrives in the second pass, long before the time limit, so this wait ends as a
        // cancel.
        if (rpc.updates == 2) postKey(device, irr::KEY_ESCAPE);
    };
    EXPECT_FALSE(caller->blockForResult(30, noResult, [] {}));
    EXPECT_EQ(root->getChildren().size(), 0u);

    // Without a key and without a scripted reply, the second wait runs to its time limit and its
    // message stays in the GUI.
    rpc.onUpdate = nullptr;
    EXPECT_FALSE(caller->blockForResult(31, noResult, [] {}));
    EXPECT_NE(findByText(root, L"The server did not answer in time."), nullptr);
}

TEST(ProcedureCallAdapter, DeletesItselfAfterOneAnswer) {
    for (const bool asError : {false, true}) {
        SCOPED_TRACE(asError ? "error" : "result");
        int deleted = 0;
        int calls = 0;
        // The callback's captures live as long as the adapter does.
        auto alive = std::make_shared<int>(0);
        std::weak_ptr<int> watch = alive;
        // Made with new and never deleted here: the adapter deletes itself once it has been
        // answered.
        auto* adapter = new ProcedureCallAdapter([&calls, alive](IRPCValue* value, unsigned id) {
            EXPECT_EQ(id, 9u);
            ++calls;
            delete value;
        });
        // From here the callback's copy is the only owner, so the weak pointer expires exactly
        // when the adapter destroys its callback.
        alive.reset();
        ASSERT_FALSE(watch.expired());

        IRemoteProcedureCaller* receiver = adapter;
        if (asError) {
            // An error does not reach the callback, so the adapter itself must delete the data;
            // with a result the callback deletes the value.
            receiver->OnProcedureError(-1, "failed", new TrackedValue(&deleted), 9);
            EXPECT_EQ(calls, 0);
        } else {
            receiver->OnProcedureResult(new TrackedValue(&deleted), 9);
            EXPECT_EQ(calls, 1);
        }
        EXPECT_EQ(deleted, 1);  // the reply value or the error data is gone
        // The adapter is gone by now, so neither pointer to it may be used after the answer.
        EXPECT_TRUE(watch.expired());
    }
}

}  // namespace procedure_callers_test
