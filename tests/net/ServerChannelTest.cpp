// The server channel on loopback: the HTTPS sender and the request-based client against
// rpc_server.py, and URL fetch jobs against the same server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "RpcServerKit.h"
#include "WaitLimits.h"
#include "common/RPCValues.h"
#include "common/sha2.h"
#include "net/CURLRequestSender.h"
#include "net/RequestBasedJSONRPC2Client.h"
#include "net/URLRetriever.h"

namespace server_channel_test {

// The static is built on first use and then shared by the tests in this namespace, so switches set
// by one test stay in force until they are reset.
rpcserver::RpcServer& sharedServer() {
    static rpcserver::RpcServer server(
        R"({"suffix": "01234567890123456789", "accounts": {"acc": "pw"}})");
    return server;
}

// Starts from the sender's default policy and replaces the CA file, so that the test server's
// certificate can be verified. Passing another CA file makes the same server fail verification.
TransferPolicy testPolicy(const std::string& ca = rpcserver::RpcServer::caFile()) {
    TransferPolicy p = CURLRequestSender::defaultPolicy();
    p.caBundleFile = ca;
    p.connectTimeoutSeconds = 10;
    return p;
}

class ServerChannel : public ::testing::Test {
protected:
    void SetUp() override {
        // A static local runs the library's global set-up once per process, however many tests use
        // the fixture.
        static const int initialised = initURLLibraryGlobally();
        (void)initialised;
        sharedServer().setSwitches("{}");
    }
    // Runs even when an ASSERT left the test body early, so a failing test does not pass its
    // server mode on to the next one.
    void TearDown() override { sharedServer().setSwitches("{}"); }
};

// The value is JSON text, so a string result keeps its quotes. For an error it holds the data, or
// is empty when there was none.
struct Answer {
    bool isError;
    int code;
    std::string message;
    std::string value;
    unsigned callId;
};

// Takes ownership of what it is handed and deletes it after turning it into text. Deleting null
// data is harmless in C++. The answers have no lock, as the tests read them on the thread that
// runs update().
class Recorder : public IRemoteProcedureCaller {
public:
    void OnProcedureResult(IRPCValue* result, unsigned callId) override {
        answers.push_back({false, 0, "", convertRPCValueToJSONString(*result, true), callId});
        delete result;
    }
    void OnProcedureError(int code, const std::string& message, IRPCValue* data, unsigned callId) override {
        answers.push_back({true, code, message, data ? convertRPCValueToJSONString(*data, true) : "", callId});
        delete data;
    }
    std::vector<Answer> answers;
};

template <typename P>
bool updateUntil(IRPC& client, P done) {
    // Bounds the wait, so a reply that never comes makes the test fail with false instead of
    // hanging.
    const auto end = std::chrono::steady_clock::now() + waitlimits::kAnswer;
    while (std::chrono::steady_clock::now() < end) {
        client.update();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST_F(ServerChannel, MediaTypeDecidesTheStatusWhateverItsCase) {
    rpcserver::RpcServer& server = sharedServer();
    REQUIRE_RPC_SERVER(server);
    // One sender serves all rows, which is what lets the last row show that the dropped request
    // before it left no lasting damage.
    CURLRequestSender sender(server.url(), false, false, false, testPolicy());
    const std::string request = "{\"jsonrpc\": \"2.0\", \"method\": \"echo\", \"params\": [1], \"id\": 4}\n";
    // The media type decides, not the HTTP status: the status500 row still succeeds, while the
    // html row is a bad response whose body is nevertheless handed back.
    const struct {
        const char* mode;
        int status;
        const char* bodyStart;
    } table[] = {
        {"", IRequestSender::SUCCESS, "{\"jsonrpc\": \"2.0\", \"result\": [1], \"id\": 4}"},
        {"lowerCaseHeader", IRequestSender::SUCCESS, "{"},
        {"upperCaseType", IRequestSender::SUCCESS, "{"},
        {"noContentType", IRequestSender::SUCCESS, "{"},
        {"status500", IRequestSender::SUCCESS, "{"},
        {"html", IRequestSender::BAD_RESPONSE, "<html>"},
        {"drop", IRequestSender::SEND_FAILED, ""},
        {"", IRequestSender::SUCCESS, "{"},  // a request after a failed one starts afresh
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.mode);
        server.setSwitches(std::string("{\"mode\": \"") + row.mode + "\"}");
        // Starts non-empty so that a body appended to old content, rather than replacing it, fails
        // the prefix check below.
        std::string response = "left over";
        EXPECT_EQ(sender.sendRequest(request, response), row.status);
        // rfind with position 0 can match only at the very start, which makes it a prefix test. An
        // empty bodyStart matches whatever the response is.
        EXPECT_EQ(response.rfind(row.bodyStart, 0), 0u) << response;
    }
}

TEST_F(ServerChannel, TlsIsAlwaysVerifiedAndOnlyHttpsIsSpoken) {
    rpcserver::RpcServer& server = sharedServer();
    REQUIRE_RPC_SERVER(server);
    const std::string request = "{\"jsonrpc\": \"2.0\", \"method\": \"echo\", \"params\": [], \"id\": 1}\n";
    // Compared again at the end: an unchanged count proves that none of the refused requests
    // delivered a body to the server.
    const size_t before = server.bodies().size();
    std::string response;
    {
        // A certificate of another CA is refused, even when asked to skip the checks.
        testing::internal::CaptureStderr();
        // The first two flags ask to skip the certificate checks. The constructor reports the
        // refusal, so the capture has to start before it, and the send then fails because the CA
        // does not match.
        CURLRequestSender sender(server.url(), true, true, false, testPolicy(rpcserver::RpcServer::foreignCaFile()));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
        EXPECT_EQ(sender.sendRequest(request, response), IRequestSender::SEND_FAILED);
    }
    // An empty URL and plain http to the server's own port must both fail in the sender.
    for (const std::string& url : {std::string(), "http://127.0.0.1:" + std::to_string(server.getPort()) + "/rpc"}) {
        CURLRequestSender sender(url, false, false, false, testPolicy());
        EXPECT_EQ(sender.sendRequest(request, response), IRequestSender::SEND_FAILED) << url;
    }
    EXPECT_EQ(server.bodies().size(), before);
}

TEST_F(ServerChannel, AStallOrAnOversizedAnswerEndsWithinThePolicysLimits) {
    rpcserver::RpcServer& server = sharedServer();
    REQUIRE_RPC_SERVER(server);
    std::string response;
    TransferPolicy quick = testPolicy();
    quick.transferTimeoutSeconds = 1;
    CURLRequestSender stalled(server.url(), false, false, false, quick);
    server.setSwitches(R"({"mode": "stall"})");
    EXPECT_EQ(stalled.sendRequest("{}", response), IRequestSender::SEND_FAILED);
    // Ends the stall first, so that the next failure can only come from the size limit and not
    // from the time-out.
    server.setSwitches("{}");
    TransferPolicy small = testPolicy();
    // The echoed parameter alone has 16 characters, so with its quotes and the surrounding JSON
    // the reply is bound to exceed this limit.
    small.maxBodyBytes = 16;
    CURLRequestSender limited(server.url(), false, false, false, small);
    EXPECT_EQ(limited.sendRequest("{\"jsonrpc\": \"2.0\", \"method\": \"echo\", \"params\": [\"0123456789abcdef\"], "
                                  "\"id\": 1}",
                                  response),
              IRequestSender::SEND_FAILED);
    // The part received before the limit was hit is not passed on as if it were an answer.
    EXPECT_EQ(response, "");
}

TEST_F(ServerChannel, CallsOfAFrameShareOnePostAndReversedRepliesFindTheirCallers) {
    rpcserver::RpcServer& server = sharedServer();
    REQUIRE_RPC_SERVER(server);
    server.setSwitches(R"({"reverse": true})");
    CURLRequestSender sender(server.url(), false, false, false, testPolicy());
    RequestBasedJSONRPC2Client client(&sender, 1, true);
    const size_t before = server.bodies().size();
    Recorder caller;
    client.callRemoteProcedure("echo", {new StringValue("one\nline \"two\"")}, &caller, 1, true);
    client.callRemoteProcedure("echo", {new LongValue(2)}, &caller, 2, true);
    ASSERT_TRUE(updateUntil(client, [&] { return caller.answers.size() == 2; }));
    ASSERT_EQ(server.bodies().size(), before + 1);
    // Replies are delivered in the order they arrive, so with the reversal call 2 is heard first.
    // Each still carries its own echoed parameter.
    EXPECT_EQ(caller.answers[0].callId, 2u);
    EXPECT_EQ(caller.answers[0].value, "[2]");
    EXPECT_EQ(caller.answers[1].callId, 1u);
    EXPECT_EQ(caller.answers[1].value, "[\"one\\u000aline \\\"two\\\"\"]");
}

TEST_F(ServerChannel, FailuresReachEveryCallerOnce) {
    rpcserver::RpcServer& server = sharedServer();
    REQUIRE_RPC_SERVER(server);
    // Each row sends two calls in one body. An empty message stands for a call that gets a result:
    // with missingReply the first call succeeds and only the second is left without a reply.
    const struct {
        const char* mode;
        // Only the dropped connection is retried, which is why it alone counts two posts.
        size_t posts;
        std::vector<std::string> messages;  // per call
    } table[] = {
        {"drop", 2, {"Sending of request unsuccessful.", "Sending of request unsuccessful."}},
        {"html", 1, {"Bad response from server.", "Bad response from server."}},
        {"missingReply", 1, {"", "No reply from server."}},
        {"resultAndError", 1, {"No reply from server.", "No reply from server."}},
        {"error", 1, {"Server error.", "Server error."}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.mode);
        server.setSwitches(std::string("{\"mode\": \"") + row.mode + "\"}");
        // A new sender and client for each row keep pending calls and ids of one failure out of
        // the next.
        CURLRequestSender sender(server.url(), false, false, false, testPolicy());
        RequestBasedJSONRPC2Client client(&sender, 1, true);
        const size_t before = server.bodies().size();
        Recorder caller;
        client.callRemoteProcedure("echo", {new LongValue(1)}, &caller, 1, true);
        client.callRemoteProcedure("echo", {new LongValue(2)}, &caller, 2, true);
        testing::internal::CaptureStderr();
        // The outcome is stored so that the capture is closed before ASSERT_TRUE can leave the
        // test. The captured text itself is dropped, since some rows make the client report
        // malformed replies.
        const bool done = updateUntil(client, [&] { return caller.answers.size() == 2; });
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(done);
        EXPECT_EQ(server.bodies().size(), before + row.posts);
        for (const Answer& a : caller.answers) {
            // Call ids start at 1 and the messages at 0, so the answer to call 2 is compared with
            // messages[1].
            const std::string& expected = row.messages[a.callId - 1];
            EXPECT_EQ(a.isError, !expected.empty()) << a.callId;
            EXPECT_EQ(a.message, expected) << a.callId;
            // Errors the client makes up itself carry -32603, the JSON-RPC internal error. "Server
            // error." comes from the server, so its data is checked instead.
            if (a.isError && expected != "Server error.") {
                EXPECT_EQ(a.code, -32603);
            }
            if (expected == "Server error.") EXPECT_EQ(a.value, "{\"detail\":\"switch\"}");
        }
    }
}

// The test server's account methods, as the sync window will use them: a nonce, its answer, the
// account check and the stored payload.
TEST_F(ServerChannel, TheTestServersAccountMethodsKeepAndReturnAPayload) {
    rpcserver::RpcServer& server = sharedServer();
    REQUIRE_RPC_SERVER(server);
    CURLRequestSender sender(server.url(), false, false, false, testPolicy());
    RequestBasedJSONRPC2Client client(&sender, 1, true);
    // Turns the asynchronous client into a blocking call: it queues one call, pumps updates until
    // the answer is there and returns a copy. The parameters pass to the client, so each call
    // needs newly allocated ones.
    const auto call = [&](const std::string& method, std::vector<IRPCValue*> params) {
        Recorder caller;
        client.callRemoteProcedure(method, params, &caller, 1, true);
        EXPECT_TRUE(updateUntil(client, [&] { return !caller.answers.empty(); }));
        // After a time-out there is no element to index, so an error answer stands in and the
        // checks that follow fail in a readable way.
        return caller.answers.empty() ? Answer{true, 0, "no answer", "", 0} : caller.answers[0];
    };
    // The value is JSON text with its quotes: for "abc" the size is 5 and substr(1, 3) gives abc.
    // The size check also keeps the subtraction from wrapping around on an empty value.
    const auto nonce = [&] {
        const Answer a = call("getNonce", {});
        return a.value.size() > 2 ? a.value.substr(1, a.value.size() - 2) : std::string();
    };
    // Has to equal the suffix in the shared server's settings, because the answer to a nonce is
    // the hash of the nonce followed by this text.
    const std::string suffix = "01234567890123456789";
    std::string n = nonce();
    EXPECT_EQ(call("uploadUserData", {new StringValue("acc"), new StringValue("pw"), new StringValue("export.panel"),
                                      new StringValue("AAAA"), new StringValue(n), new StringValue(sha256(n + suffix))})
                  .value,
              "0");
    // The upload used up the previous nonce, so the download needs a new one.
    n = nonce();
    const Answer got = call("downloadUserData", {new StringValue("acc"), new StringValue("pw"),
                                                 new StringValue("export.panel"), new StringValue(n),
                                                 new StringValue(sha256(n + suffix))});
    EXPECT_NE(got.value.find("\"resultCode\":0"), std::string::npos) << got.value;
    EXPECT_NE(got.value.find("\"content\":\"AAAA\""), std::string::npos) << got.value;
    n = nonce();
    const Answer wrong = call("downloadUserData", {new StringValue("acc"), new StringValue("other"),
                                                   new StringValue("export.panel"), new StringValue(n),
                                                   new StringValue(sha256(n + suffix))});
    EXPECT_NE(wrong.value.find("\"resultCode\":3"), std::string::npos) << wrong.value;
    // A nonce is good once, and only with the right answer.
    const Answer reused = call("downloadUserData", {new StringValue("acc"), new StringValue("pw"),
                                                    new StringValue("export.panel"), new StringValue(n),
                                                    new StringValue(sha256(n + suffix))});
    EXPECT_EQ(reused.code, -32001);
    EXPECT_EQ(reused.message, "Invalid nonce.");
}

TEST_F(ServerChannel, FetchJobsReturnTheBodyOnlyFor200WithinTheLimits) {
    rpcserver::RpcServer& server = sharedServer();
    REQUIRE_RPC_SERVER(server);
    const std::string base = "https://127.0.0.1:" + std::to_string(server.getPort());
    // Transfer result and HTTP status are separate: the 404 row is a completed transfer without a
    // body. Asking for 100 bytes with a limit of 99 fails although status 200 was already
    // received, and a failed TLS check leaves the status at 0.
    const struct {
        std::string url;
        std::string ca;
        size_t limit;
        std::string body;
        int curlResult;  // 0, or -1 for "some error"
        long status;
    } table[] = {
        {base + "/weather/report.txt", rpcserver::RpcServer::caFile(), 1 << 20, "body of /weather/report.txt", 0, 200},
        {base + "/bytes/70000", rpcserver::RpcServer::caFile(), 1 << 20, std::string(70000, 'x'), 0, 200},
        {base + "/status/404", rpcserver::RpcServer::caFile(), 1 << 20, "", 0, 404},
        {base + "/bytes/100", rpcserver::RpcServer::caFile(), 99, "", -1, 200},
        {base + "/x", rpcserver::RpcServer::foreignCaFile(), 1 << 20, "", -1, 0},
        {"ftp://127.0.0.1/x", rpcserver::RpcServer::caFile(), 1 << 20, "", -1, 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.url);
        URLRetriever retriever(30);
        TransferPolicy policy = URLRetriever::defaultPolicy();
        policy.caBundleFile = row.ca;
        policy.maxBodyBytes = row.limit;
        ASSERT_TRUE(retriever.execute(nullptr, new URLRetriever::URL(row.url, policy)));
        // The cast gives null both for a null result and for one of another type, so the following
        // assertion covers the two cases.
        auto* result = dynamic_cast<URLRetriever::ReturnBuffer*>(retriever.waitForFinish(60));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->toString(), row.body);
        // An empty body must show as a null pointer and not as an allocated buffer of length zero.
        EXPECT_EQ(result->data == nullptr, row.body.empty());
        if (row.curlResult == 0) {
            EXPECT_EQ(result->curlResult, 0);
        } else {
            EXPECT_NE(result->curlResult, 0);
        }
        EXPECT_EQ(result->httpStatus, row.status);
    }
}

TEST(FetchJobPieces, AreJoinedInArrivalOrder) {
    std::list<URLRetriever::ReturnBuffer> pieces;
    for (const char* text : {"ab", "", "cde"}) {
        // The length leaves out the terminating zero, so a piece holds raw bytes and joining
        // cannot put a zero between them.
        pieces.emplace_back(static_cast<unsigned>(std::strlen(text)));
        // The empty piece is skipped because it may have no buffer, and memcpy must not be given a
        // null pointer even for zero bytes.
        if (*text) std::memcpy(pieces.back().data, text, std::strlen(text));
    }
    const URLRetriever::ReturnBuffer joined(pieces);
    // Lengths 2, 0 and 3 add up to five characters, and the empty piece in the middle leaves no
    // gap.
    EXPECT_EQ(joined.toString(), "abcde");
    const URLRetriever::ReturnBuffer none(std::list<URLRetriever::ReturnBuffer>{});
    EXPECT_EQ(none.data, nullptr);
    EXPECT_EQ(none.length, 0u);
}

}  // namespace server_channel_test
