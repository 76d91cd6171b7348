/*
 * Drives the JSON-RPC client with a sender that has no server, so the outcome is known without a
 * network. Calls are queued by callRemoteProcedure and answered with an error by the next update,
 * never earlier. The tests follow two things through that path: how often each caller is answered,
 * and who frees the parameter trees. Most ownership mistakes would show only under a leak checker
 * or sanitizer, not as a failed expectation.
 */
#include "online/RequestBasedJSONRPC2Client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/CURLRequestSender.h"
#include "common/RPCValues.h"

namespace {

// The data itself is gone once the callback returns, so an answer notes just whether there was
// some.
struct Answer {
    bool isError;
    int code;
    std::string message;
    bool hadData;
    unsigned callId;
};

// Records every answer; can queue one more call from inside its callback.
class RecordingCaller : public IRemoteProcedureCaller {
public:
    // The callback owns the result, so the null test has to come before the delete.
    void OnProcedureResult(IRPCValue* result, unsigned callId) override {
        answers.push_back({false, 0, "", result != nullptr, callId});
        delete result;
    }
    void OnProcedureError(int code, const std::string& message, IRPCValue* data, unsigned callId) override {
        // Noted before the base handler runs, because that handler frees data.
        answers.push_back({true, code, message, data != nullptr, callId});
        IRemoteProcedureCaller::OnProcedureError(code, message, data, callId);
        if (client && callAgainWith) {
            client->callRemoteProcedure("again", {new StringValue("x")}, this, callAgainWith, true);
            // Zero means no further call, so the answer to the queued call does not queue yet
            // another. Clearing it this late relies on callRemoteProcedure not answering from
            // within itself.
            callAgainWith = 0;
        }
    }

    std::vector<Answer> answers;
    IRPC* client = nullptr;
    unsigned callAgainWith = 0;
};

// A parameter tree with nested values, so a missed delete shows in the leak checker.
std::vector<IRPCValue*> someParams() {
    // The caller of someParams owns these values until a call with true as its last argument takes
    // them over.
    ObjectValue* object = new ObjectValue();
    object->fields["os"] = new StringValue("Linux");
    object->fields["cpuCount"] = new LongValue(4);
    return {object, ArrayValue::create(std::vector<std::string>{"a", "b"}), new DoubleValue(1.5)};
}

class UnconfiguredServer : public ::testing::Test {
protected:
    // Declared before the client, which keeps a pointer to it: members are destroyed in reverse
    // order, so the sender outlives the client.
    CURLRequestSender sender{"", false, false, false};
    RequestBasedJSONRPC2Client client{&sender, 1, false};
};

TEST_F(UnconfiguredServer, AnswersEveryCallExactlyOnceAndFreesItsParameters) {
    RecordingCaller first, second;
    EXPECT_TRUE(client.callRemoteProcedure("sendClientStats", someParams(), &first, 9, true));
    EXPECT_TRUE(client.callRemoteProcedure("sendFeedback", someParams(), &second, 10, true));
    // The calls of the two callers are interleaved, so ids 9 and 11 must reach first in that order
    // and 10 must reach second.
    EXPECT_TRUE(client.callRemoteProcedure("noParams", {}, &first, 11, true));
    EXPECT_TRUE(first.answers.empty());  // nothing before update

    client.update();
    ASSERT_EQ(first.answers.size(), 2u);
    ASSERT_EQ(second.answers.size(), 1u);
    for (const Answer& a : {first.answers[0], first.answers[1], second.answers[0]}) {
        EXPECT_TRUE(a.isError);
        EXPECT_EQ(a.code, RequestBasedJSONRPC2Client::NOT_CONFIGURED_CODE);
        EXPECT_EQ(a.message, "not configured");
        EXPECT_FALSE(a.hadData);
    }
    EXPECT_EQ(first.answers[0].callId, 9u);
    EXPECT_EQ(first.answers[1].callId, 11u);
    EXPECT_EQ(second.answers[0].callId, 10u);

    // The queue is empty now; a second update must not repeat an answer.
    client.update();
    EXPECT_EQ(first.answers.size(), 2u);
    EXPECT_EQ(second.answers.size(), 1u);
}

TEST_F(UnconfiguredServer, NotificationsAndRemovedCallersAreNotAnsweredButFreed) {
    RecordingCaller removed, kept;
    // A null caller makes the call a notification: nobody is told, yet its parameters are still
    // freed.
    EXPECT_TRUE(client.callRemoteProcedure("notify", someParams(), nullptr, 1, true));
    EXPECT_TRUE(client.callRemoteProcedure("a", someParams(), &removed, 2, true));
    EXPECT_TRUE(client.callRemoteProcedure("b", someParams(), &kept, 3, true));
    client.removeProcedureCaller(&removed);
    client.update();
    EXPECT_TRUE(removed.answers.empty());
    ASSERT_EQ(kept.answers.size(), 1u);
    EXPECT_EQ(kept.answers[0].callId, 3u);
}

TEST_F(UnconfiguredServer, ParametersNotHandedOverStayTheCallers) {
    RecordingCaller caller;
    // This value lives on the stack, so the false below must keep the client from deleting it.
    StringValue kept("mine");
    EXPECT_TRUE(client.callRemoteProcedure("m", {&kept}, &caller, 1, false));
    client.update();  // a delete of the stack value here would be caught by the sanitizer
    EXPECT_EQ(kept.value, "mine");
    EXPECT_EQ(caller.answers.size(), 1u);
}

TEST_F(UnconfiguredServer, ACallMadeWhileAnsweringIsAnsweredOnTheNextUpdate) {
    RecordingCaller caller;
    caller.client = &client;
    caller.callAgainWith = 7;
    EXPECT_TRUE(client.callRemoteProcedure("first", someParams(), &caller, 1, true));
    client.update();
    // Still one answer: the call queued inside the callback waits for the next update instead of
    // extending the running one.
    ASSERT_EQ(caller.answers.size(), 1u);
    client.update();
    ASSERT_EQ(caller.answers.size(), 2u);
    EXPECT_EQ(caller.answers[1].callId, 7u);
}

TEST(RequestBasedJSONRPC2Client, PendingCallsAreFreedWithoutAnswersWhenTheClientGoes) {
    CURLRequestSender sender("", false, false, false);
    RecordingCaller caller;
    {
        // The inner scope ends the client while the caller still exists, so an answer sent from
        // the destructor would be recorded.
        RequestBasedJSONRPC2Client client(&sender, 1, false);
        EXPECT_TRUE(client.callRemoteProcedure("m", someParams(), &caller, 1, true));
    }
    EXPECT_TRUE(caller.answers.empty());
}

TEST(IRemoteProcedureCaller, DefaultErrorHandlerFreesTheData) {
    // Leaves OnProcedureError alone so that the inherited handler is the one that runs.
    class ResultOnly : public IRemoteProcedureCaller {
    public:
        void OnProcedureResult(IRPCValue* result, unsigned) override { delete result; }
    } caller;
    IRemoteProcedureCaller& base = caller;
    base.OnProcedureError(-1, "m", ArrayValue::create(std::vector<int>{1, 2}), 1);
    base.OnProcedureError(-1, "m", nullptr, 2);
}

TEST(CURLRequestSender, WithoutAnAddressNothingIsSent) {
    CURLRequestSender sender("", false, false, false);
    // Filled beforehand to show that a failed send clears the old text.
    std::string response = "stale";
    EXPECT_EQ(sender.sendRequest("{}", response), IRequestSender::SEND_FAILED);
    EXPECT_TRUE(response.empty());
}

}  // namespace
