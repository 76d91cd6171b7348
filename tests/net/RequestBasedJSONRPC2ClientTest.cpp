/*
 * Runs the request-based JSON-RPC client against a scripted transport, so replies, failures and
 * timing are set by each test and no network is involved. A test queues calls and then pumps
 * update() on its own thread. The client's worker thread gives the collected body to the sender,
 * and a later update() hands the parsed replies to the callers. The sender, the callers and
 * whatever a script captures are declared before the client, because the worker and the client use
 * them until the client is destroyed.
 */
#include "net/RequestBasedJSONRPC2Client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "WaitLimits.h"
#include "common/RPCValues.h"
#include "common/timing.h"

namespace request_client_test {

// For a result, code is 0 and message is empty. The value is JSON text, or empty for an error
// without data, and callId is the caller's own number, not the id on the wire.
struct Answer {
    bool isError;
    int code;
    std::string message;
    std::string value;
    unsigned callId;
};

class RecordingCaller : public IRemoteProcedureCaller {
public:
    void OnProcedureResult(IRPCValue* result, unsigned callId) override {
        // The text is taken first, because the callback owns the result and deletes it on the next
        // line.
        answers.push_back({false, 0, "", convertRPCValueToJSONString(*result, true), callId});
        delete result;
    }
    void OnProcedureError(int code, const std::string& message, IRPCValue* data, unsigned callId) override {
        answers.push_back({true, code, message, data ? convertRPCValueToJSONString(*data, true) : "", callId});
        // The data is turned into text before this hand-over, and this override does not delete it
        // itself.
        IRemoteProcedureCaller::OnProcedureError(code, message, data, callId);
    }
    std::vector<Answer> answers;
};

// Counts its deletions, so a parameter freed twice or never shows.
class TrackedValue : public NULLValue {
public:
    explicit TrackedValue(int* deleted) : deleted(deleted) {}
    // The counter belongs to the test and must outlive the value. It is a plain int, so the test
    // reads it only after the client is gone.
    ~TrackedValue() override { ++*deleted; }

private:
    int* deleted;
};

// A transport that answers from a script on the client's worker thread and keeps every body.
class ScriptedSender : public IRequestSender {
public:
    using Script = std::function<int(const std::string& body, std::string& answer)>;
    explicit ScriptedSender(Script s) : script(std::move(s)) {}
    int sendRequest(const std::string& request, std::string& response) override {
        // The worker writes bodies while the test thread may read them through sent(). The lock is
        // also held while the script runs, so a script that calls sent() would deadlock, and one
        // that blocks makes sent() wait.
        std::lock_guard<std::mutex> lock(mutex);
        bodies.push_back(request);
        return script(request, response);
    }
    std::vector<std::string> sent() {
        std::lock_guard<std::mutex> lock(mutex);
        return bodies;
    }

private:
    std::mutex mutex;
    Script script;
    std::vector<std::string> bodies;
};

// Runs update until the predicate holds (bounded).
template <typename P>
bool updateUntil(IRPC& client, P done) {
    // The deadline uses the real steady clock, so the wait still ends when a test has replaced the
    // program's clock with a manual one.
    const auto end = std::chrono::steady_clock::now() + waitlimits::kAnswer;
    while (std::chrono::steady_clock::now() < end) {
        client.update();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(RequestBasedClient, CallsOfOneFrameShareABodyAndRepliesFindTheirCallersByIdInAnyOrder) {
    // The reply to id 1 comes before the reply to id 0, with stray blanks and line breaks around
    // them, so matching by position would give both callers the wrong answer.
    ScriptedSender sender([](const std::string&, std::string& answer) {
        answer = " {\"jsonrpc\":\"2.0\",\"result\":\"second\",\"id\":1}\r\n\n"
                 "{\"jsonrpc\":\"2.0\",\"result\":{\"n\":1},\"id\":0}";
        return IRequestSender::SUCCESS;
    });
    RequestBasedJSONRPC2Client client(&sender, 1, true);
    RecordingCaller a, b;
    client.callRemoteProcedure("first", {new StringValue("x\ny")}, &a, 21, true);
    client.callRemoteProcedure("second", {}, &b, 22, true);
    ASSERT_TRUE(updateUntil(client, [&] { return a.answers.size() + b.answers.size() == 2; }));
    ASSERT_EQ(sender.sent().size(), 1u);
    // Both calls were queued before the first update, hence one body with a line per call. The ids
    // 0 and 1 are the client's own, while 21 and 22 come back only through the callbacks. The line
    // break inside the parameter is escaped.
    EXPECT_EQ(sender.sent()[0],
              "{\"jsonrpc\": \"2.0\", \"method\": \"first\", \"params\": [\"x\\u000ay\"], \"id\": 0}\n"
              "{\"jsonrpc\": \"2.0\", \"method\": \"second\", \"params\": [], \"id\": 1}\n");
    ASSERT_EQ(a.answers.size(), 1u);
    EXPECT_EQ(a.answers[0].value, "{\"n\":1}");
    EXPECT_EQ(a.answers[0].callId, 21u);
    ASSERT_EQ(b.answers.size(), 1u);
    EXPECT_EQ(b.answers[0].value, "\"second\"");
}

// A retry waits its pause on the program's clock (a manual one here, which the pause advances).
TEST(RequestBasedClient, TransportFailuresBecomeOneErrorPerCallerAfterTheAllowedAttempts) {
    ManualClock clock(5000000);
    ScopedClock scoped(clock);
    const struct {
        int status;
        // A failed send is tried once more, giving two sends, while a bad response is final after
        // the first.
        size_t sends;
        const char* message;
    } table[] = {
        {IRequestSender::SEND_FAILED, 2, "Sending of request unsuccessful."},
        {IRequestSender::BAD_RESPONSE, 1, "Bad response from server."},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.message);
        std::vector<uint64_t> sentAt;
        ScriptedSender sender([&](const std::string&, std::string& answer) {
            sentAt.push_back(getMilliSecs());
            answer = "<html>down</html>";
            return row.status;
        });
        RequestBasedJSONRPC2Client client(&sender, 1, true);
        RecordingCaller caller;
        client.callRemoteProcedure("a", {}, &caller, 1, true);
        // Without a caller this is a notification. It travels in the same body but must not add a
        // third error when the sending fails.
        client.callRemoteProcedure("notification", {}, nullptr, 0, true);
        client.callRemoteProcedure("b", {}, &caller, 2, true);
        ASSERT_TRUE(updateUntil(client, [&] { return caller.answers.size() == 2; }));
        // A little more time: nothing else may arrive (the notification has no answer).
        for (int i = 0; i < 20; ++i) {
            client.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(sender.sent().size(), row.sends);
        // With a single send the loop has no pair to compare, so the pause is checked only for the
        // retried row.
        for (size_t i = 1; i < sentAt.size(); ++i)
            EXPECT_GE(sentAt[i] - sentAt[i - 1], RequestBasedJSONRPC2Client::RETRY_PAUSE_MS) << "attempt " << i;
        ASSERT_EQ(caller.answers.size(), 2u);
        for (const Answer& a : caller.answers) {
            EXPECT_TRUE(a.isError);
            EXPECT_EQ(a.code, -32603);
            EXPECT_EQ(a.message, row.message);
            EXPECT_EQ(a.value, "");
        }
    }
}

TEST(RequestBasedClient, ACallTheAnswerLeavesOutGetsNoReplyFromServer) {
    ScriptedSender sender([](const std::string&, std::string& answer) {
        answer = "{\"jsonrpc\":\"2.0\",\"result\":true,\"id\":1} garbage {\"jsonrpc\":\"2.0\",\"result\":1,"
                 "\"error\":{\"code\":1,\"message\":\"m\"},\"id\":2}";
        return IRequestSender::SUCCESS;
    });
    RequestBasedJSONRPC2Client client(&sender, 1, true);
    RecordingCaller caller;
    // The calls 10, 11 and 12 go out with the wire ids 0, 1 and 2, which the scripted answer
    // refers to.
    for (unsigned id = 10; id < 13; ++id) client.callRemoteProcedure("m", {}, &caller, id, true);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(updateUntil(client, [&] { return caller.answers.size() == 3; }));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error: Invalid / unsupported JSON-RPC: "), std::string::npos) << err;
    // Call 11 got its result; 10 had no reply and 12 only a malformed one.
    std::vector<unsigned> failed;
    for (const Answer& a : caller.answers) {
        if (a.isError) {
            EXPECT_EQ(a.message, "No reply from server.");
            failed.push_back(a.callId);
        } else {
            EXPECT_EQ(a.callId, 11u);
        }
    }
    EXPECT_EQ(failed, (std::vector<unsigned>{10, 12}));
}

TEST(RequestBasedClient, ARemovedCallerHearsNothingAndItsIdIsTakenAgainFirst) {
    // Replies only to ids present in the body. The closing brace in the searched text keeps id 1
    // from matching a longer number such as 10.
    ScriptedSender sender([](const std::string& body, std::string& answer) {
        answer.clear();
        for (const char* id : {"0", "1", "2"})
            if (body.find(std::string("\"id\": ") + id + "}") != std::string::npos)
                answer += std::string("{\"jsonrpc\":\"2.0\",\"result\":") + id + ",\"id\":" + id + "}";
        return IRequestSender::SUCCESS;
    });
    RequestBasedJSONRPC2Client client(&sender, 1, true);
    RecordingCaller gone, stays;
    client.callRemoteProcedure("a", {}, &gone, 1, true);   // id 0
    client.callRemoteProcedure("b", {}, &stays, 2, true);  // id 1
    // Removal comes before any update, so id 0 is free again and "c" takes it instead of 2.
    client.removeProcedureCaller(&gone);
    client.callRemoteProcedure("c", {}, &stays, 3, true);  // id 0 again
    testing::internal::CaptureStderr();
    ASSERT_TRUE(updateUntil(client, [&] { return stays.answers.size() == 2; }));
    // An empty capture shows that no reply was reported as invalid after the removal.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(gone.answers.empty());
    EXPECT_NE(sender.sent()[0].find("\"method\": \"c\", \"params\": [], \"id\": 0}"), std::string::npos);
}

TEST(RequestBasedClient, RegisteringAReceiverIsRefused) {
    ScriptedSender sender([](const std::string&, std::string&) { return IRequestSender::SUCCESS; });
    RequestBasedJSONRPC2Client client(&sender, 1, true);
    testing::internal::CaptureStderr();
    client.registerCallReceiver("push", nullptr);
    client.unregisterCallReceiver("push", nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unable to receive calls with request based JSON-RPC: push\n"
              "Unable to receive calls with request based JSON-RPC: push\n");
}

TEST(RequestBasedClient, GoingAwayWithCallsQueuedAndInFlightFreesEachParameterOnceAndCallsNobody) {
    // entered tells the test that the worker is inside sendRequest, and release keeps it there.
    // They are atomic because two threads use them.
    std::atomic<bool> entered{false}, release{false};
    ScriptedSender sender([&](const std::string&, std::string& answer) {
        entered = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        answer = "{\"jsonrpc\":\"2.0\",\"result\":1,\"id\":0}";
        return IRequestSender::SUCCESS;
    });
    int deleted = 0;
    RecordingCaller caller;
    {
        RequestBasedJSONRPC2Client client(&sender, 1, true);
        client.callRemoteProcedure("inFlight", {new TrackedValue(&deleted)}, &caller, 1, true);
        ASSERT_TRUE(updateUntil(client, [&] { return entered.load(); }));
        // One call reaches the worker's queue while it sends, one stays in the GUI queue.
        client.callRemoteProcedure("toWorker", {new TrackedValue(&deleted), new TrackedValue(&deleted)}, &caller, 2,
                                   true);
        // This single update moves "toWorker" on while the worker is still held. The next call is
        // queued after it and no further update follows, so it stays where it is.
        client.update();
        client.callRemoteProcedure("stillQueued", {new TrackedValue(&deleted)}, nullptr, 0, true);
        // Has to happen before the client's scope ends, since the script loops until release is
        // set and the worker could not finish its send otherwise.
        release = true;
    }
    // One parameter in flight, two in the worker's queue and one still queued make 4. A lower
    // count means a leak, a higher one a double delete.
    EXPECT_EQ(deleted, 4);
    EXPECT_TRUE(caller.answers.empty());
}

}  // namespace request_client_test
