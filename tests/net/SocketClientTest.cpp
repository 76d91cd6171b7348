// The socket JSON-RPC client: its stream framing, and the client against a python peer on
// loopback (plain and zlib-compressed).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "JsonRpcPeerKit.h"
#include "NetTestKit.h"
#include "WaitLimits.h"
#include "common/RPCValues.h"
#include "common/SimpleSockets.h"
#include "common/timing.h"
#include "net/JSONRPC2Client.h"

namespace socket_client_test {

std::vector<std::string> frame(const std::vector<std::string>& pieces) {
    JSONStreamFramer framer;
    std::vector<std::string> values;
    for (const std::string& piece : pieces)
        framer.feed(piece.data(), piece.size(), [&](IRPCValue* v) {
            values.push_back(convertRPCValueToJSONString(*v, true));
            delete v;
        });
    return values;
}

TEST(JSONStreamFraming, ValuesComeOutWholeWhereverTheStreamIsCut) {
    const struct {
        std::string stream;
        std::vector<std::string> values;
    } table[] = {
        {R"({"a":"}\"]"} x {"b":[1,{"c":2}]})", {R"({"a":"}\"]"})", R"({"b":[1,{"c":2}]})"}},
        {"\n\r [1,\"\\\\\"]garbage{\"u\":\"\\u00e9\"}", {R"([1,"\\"])", "{\"u\":\"\xc3\xa9\"}"}},
        // A rejected value is dropped and framing starts again at the next '{' or '['.
        {R"({"a":]}{"ok":true})", {R"({"ok":true})"}},
        {R"({"a" 1}[2])", {"[2]"}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.stream);
        testing::internal::CaptureStderr();
        EXPECT_EQ(frame({row.stream}), row.values);
        for (size_t cut = 1; cut < row.stream.size(); ++cut)
            EXPECT_EQ(frame({row.stream.substr(0, cut), row.stream.substr(cut)}), row.values) << cut;
        std::vector<std::string> bytes;
        for (char c : row.stream) bytes.emplace_back(1, c);
        EXPECT_EQ(frame(bytes), row.values);
        const std::string err = testing::internal::GetCapturedStderr();
        if (row.values.size() == 1 && row.stream.size() > 12) {
            EXPECT_NE(err.find("Error while parsing JSON."), std::string::npos);
        }
    }
}

class Recorder : public IRemoteProcedureCaller {
public:
    void OnProcedureResult(IRPCValue* result, unsigned callId) override {
        heard.push_back(std::to_string(callId) + " " + convertRPCValueToJSONString(*result, true));
        delete result;
    }
    void OnProcedureError(int code, const std::string& message, IRPCValue* data, unsigned callId) override {
        heard.push_back(std::to_string(callId) + " error " + std::to_string(code) + " " + message);
        delete data;
    }
    std::vector<std::string> heard;
};

class CompressingHandler : public IMetaProtocolHandler {
public:
    bool tryNegotiate(ICommunicationEndpoint*) override { return true; }
    bool useCompression() const override { return true; }
};

template <typename P>
bool updateUntil(IRPC& client, P done) {
    const auto end = std::chrono::steady_clock::now() + waitlimits::kAnswer;
    while (std::chrono::steady_clock::now() < end) {
        client.update();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Updates the client until the peer reports its next event line.
std::string updateUntilLine(IRPC& client, rpcpeer::Peer& peer) {
    const auto end = std::chrono::steady_clock::now() + waitlimits::kAnswer;
    while (std::chrono::steady_clock::now() < end) {
        client.update();
        const std::string line = peer.nextLine(std::chrono::milliseconds(2));
        if (!line.empty()) return line;
    }
    return "";
}

// Connects the client to the peer and waits until both sides see the connection.
void connectTo(JSONRPC2Client& client, rpcpeer::Peer& peer, unsigned pingMs, unsigned receiveTimeoutMs,
               IMetaProtocolHandler* handler = nullptr) {
    ASSERT_TRUE(client.connect(IPv4Address("127.0.0.1", static_cast<uint16_t>(peer.getPort())), pingMs,
                               receiveTimeoutMs, 5000, handler));
    ASSERT_TRUE(updateUntil(client, [&] { return client.getState() == IMinimalRPCClient::CONNECTED; }));
    ASSERT_EQ(peer.nextLine(), "connected");
}

rpcpeer::Peer& plainPeer() {
    static rpcpeer::Peer peer;
    return peer;
}

void callsBothWays(rpcpeer::Peer& peer, IMetaProtocolHandler* handler) {
    JSONRPC2Client client(true);
    LambdaCallReceiver sum([](const std::string&, const std::vector<IRPCValue*>& params) -> IRPCValue* {
        long total = 0;
        for (const IRPCValue* p : params)
            if (p->getType() == IRPCValue::TYPE_LONG) total += static_cast<const LongValue*>(p)->value;
        return new LongValue(total);
    });
    client.registerCallReceiver("sum", &sum);
    connectTo(client, peer, IRPCClient::NO_PINGS, 60000, handler);
    Recorder caller;
    ASSERT_TRUE(client.callRemoteProcedure("hello", {new LongValue(1), new StringValue("a\nb")}, &caller, 77, true));
    client.update();
    EXPECT_EQ(peer.nextLine(), R"(recv {"jsonrpc":"2.0","method":"hello","params":[1,"a\nb"],"id":2})");
    // The reply is cut inside a string's escape; a call follows in the same piece.
    peer.command(R"({"sendParts": ["{\"jsonrpc\":\"2.0\",\"result\":\"x\\", "\"y}\",\"id\":2} \n{\"jsonrpc\"", ":\"2.0\",\"method\":\"sum\",\"params\":[2,3],\"id\":9}"]})");
    ASSERT_TRUE(updateUntil(client, [&] { return !caller.heard.empty(); }));
    EXPECT_EQ(caller.heard[0], "77 \"x\\\"y}\"");
    EXPECT_EQ(updateUntilLine(client, peer), R"(recv {"jsonrpc":"2.0","result":5,"id":9})");
    client.disconnect();
    EXPECT_EQ(peer.nextLine(), "closed");
    client.update();
    EXPECT_EQ(client.getState(), IMinimalRPCClient::NOT_CONNECTED);
}

TEST(SocketClient, CallsAndRepliesTravelBothWays) {
    rpcpeer::Peer& peer = plainPeer();
    REQUIRE_RPC_PEER(peer);
    callsBothWays(peer, nullptr);
}

TEST(SocketClient, CallsAndRepliesTravelBothWaysCompressed) {
    rpcpeer::Peer peer(true);
    REQUIRE_RPC_PEER(peer);
    CompressingHandler handler;
    callsBothWays(peer, &handler);
}

TEST(SocketClient, PingsAreAnsweredByTheThreadAndUnknownCallsGetMethodNotFound) {
    rpcpeer::Peer& peer = plainPeer();
    REQUIRE_RPC_PEER(peer);
    JSONRPC2Client client(true);
    Recorder caller;
    connectTo(client, peer, IRPCClient::NO_PINGS, 60000);
    // No update from here on until the ping answer came: the client thread answers it itself.
    peer.command(R"({"send": "{\"jsonrpc\": \"2.0\", \"method\": \"rc:ping\", \"params\": [], \"id\": 0}"})");
    EXPECT_EQ(peer.nextLine(), R"(recv {"jsonrpc":"2.0","result":null,"id":0})");
    // With another id it is an ordinary call, and nobody receives "rc:ping".
    peer.command(R"({"send": "{\"jsonrpc\": \"2.0\", \"method\": \"rc:ping\", \"id\": 7}{\"jsonrpc\": \"2.0\", \"method\": \"q\\\"x\", \"id\": -3}"})");
    EXPECT_EQ(updateUntilLine(client, peer), R"(recv {"jsonrpc":"2.0","error":{"code":-32601,"message":"Method not found","data":"rc:ping"},"id":7})");
    EXPECT_EQ(peer.nextLine(), R"(recv {"jsonrpc":"2.0","error":{"code":-32601,"message":"Method not found","data":"q\"x"},"id":-3})");
    // A batch: a reply to our call and a call of an unregistered method without id (reported).
    ASSERT_TRUE(client.callRemoteProcedure("mine", {}, &caller, 5, true));
    client.update();
    EXPECT_EQ(peer.nextLine(), R"(recv {"jsonrpc":"2.0","method":"mine","params":[],"id":2})");
    testing::internal::CaptureStderr();
    peer.command(R"({"send": "[{\"jsonrpc\":\"2.0\",\"result\":[],\"id\":2},{\"jsonrpc\":\"2.0\",\"method\":\"nobody\"},{\"jsonrpc\":\"1.0\",\"result\":1,\"id\":3}]"})");
    ASSERT_TRUE(updateUntil(client, [&] { return !caller.heard.empty(); }));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(caller.heard, std::vector<std::string>{"5 []"});
    // Two reports: the notification nobody receives, and the message of another version.
    const size_t first = err.find("Error: Invalid / unsupported JSON-RPC: {");
    const size_t second = err.find("Error: Invalid / unsupported JSON-RPC: {", first + 1);
    ASSERT_NE(second, std::string::npos) << err;
    EXPECT_NE(err.find("\"nobody\""), std::string::npos) << err;
    EXPECT_NE(err.find("\"1.0\""), std::string::npos) << err;
    client.disconnect();
    EXPECT_EQ(peer.nextLine(), "closed");
}

TEST(SocketClient, SilenceEndsTheConnectionAndTheClientConnectsAgain) {
    rpcpeer::Peer& peer = plainPeer();
    REQUIRE_RPC_PEER(peer);
    ManualClock clock(1000000);
    ScopedClock scoped(clock);
    JSONRPC2Client client(true);
    // Pings every second; the first goes out at once (the time-out is longer than the interval).
    connectTo(client, peer, 1000, 4000);
    EXPECT_EQ(peer.nextLine(), R"(recv {"jsonrpc":"2.0","method":"rc:ping","params":[],"id":0})");
    clock.advanceMilliSecs(1500);
    EXPECT_EQ(peer.nextLine(), R"(recv {"jsonrpc":"2.0","method":"rc:ping","params":[],"id":0})");
    // The peer's answer to a ping is dropped without a report.
    testing::internal::CaptureStderr();
    const double answered = getSecs();
    peer.command(R"({"send": "{\"jsonrpc\": \"2.0\", \"result\": null, \"id\": 0}"})");
    ASSERT_TRUE(updateUntil(client, [&] { return client.getLastReceiveTime() >= answered; }));
    clock.advanceMilliSecs(5000);
    ASSERT_TRUE(updateUntil(client, [&] { return client.getState() == IMinimalRPCClient::NOT_CONNECTED; }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::string line = peer.nextLine();
    while (line.rfind("recv ", 0) == 0) line = peer.nextLine();
    EXPECT_EQ(line, "closed");
    // Refused while not connected: nothing queued, the handed-over parameters freed.
    Recorder caller;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(client.callRemoteProcedure("late", {new StringValue("v")}, &caller, 1, true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "no connection: {\"jsonrpc\": \"2.0\", \"method\": \"late\", \"params\": [\"v\"]}\n\n");
    // Connecting again works, and the call is answered.
    connectTo(client, peer, IRPCClient::NO_PINGS, 4000);
    ASSERT_TRUE(client.callRemoteProcedure("again", {}, &caller, 3, true));
    client.update();
    EXPECT_EQ(peer.nextLine(), R"(recv {"jsonrpc":"2.0","method":"again","params":[],"id":2})");
    peer.command(R"({"send": "{\"jsonrpc\":\"2.0\",\"result\":true,\"id\":2}"})");
    ASSERT_TRUE(updateUntil(client, [&] { return !caller.heard.empty(); }));
    EXPECT_EQ(caller.heard[0], "3 true");
}

TEST(SocketClient, APeerCloseEndsTheConnectionAtOnceWithoutAPingIntoIt) {
    rpcpeer::Peer& peer = plainPeer();
    // The shared peer may still report the close of an earlier test's client.
    while (!peer.nextLine(std::chrono::milliseconds(300)).empty()) {
    }
    REQUIRE_RPC_PEER(peer);
    // The clock stands still: only the close can end the connection, not the time-out.
    ManualClock clock(1000000);
    ScopedClock scoped(clock);
    JSONRPC2Client client(true);
    connectTo(client, peer, 1000, 60000);
    EXPECT_EQ(peer.nextLine(), R"(recv {"jsonrpc":"2.0","method":"rc:ping","params":[],"id":0})");
    testing::internal::CaptureStdout();
    peer.command(R"({"close": true})");
    EXPECT_EQ(peer.nextLine(), "closed");
    // A ping falls due meanwhile; it must not go into the closed socket.
    clock.advanceMilliSecs(1500);
    ASSERT_TRUE(updateUntil(client, [&] { return client.getState() == IMinimalRPCClient::NOT_CONNECTED; }));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("socket error"), std::string::npos) << out;
    EXPECT_NE(out.find("Connection closed by the peer"), std::string::npos) << out;
}

TEST(SocketClient, ANoAnswerAddressFailsTheConnection) {
    // A port that was free a moment ago: nothing listens there.
    const int port = freePort(SOCK_STREAM);
    ASSERT_GT(port, 0);
    JSONRPC2Client client(true);
    ASSERT_TRUE(client.connect(IPv4Address("127.0.0.1", static_cast<uint16_t>(port)), IRPCClient::NO_PINGS, 1000,
                               1000, nullptr));
    EXPECT_EQ(client.getState(), IMinimalRPCClient::CONNECTING);
    EXPECT_TRUE(updateUntil(client, [&] { return client.getState() == IMinimalRPCClient::NOT_CONNECTED; }));
}

}  // namespace socket_client_test
