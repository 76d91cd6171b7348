/*
 * Checks the JSON-RPC text layer and the bookkeeping that brings a reply back to its caller.
 * Messages are compared byte for byte, then read again by Python's json module as an independent
 * judge. The matching tests register a recording caller in a call table, feed it parsed reply
 * texts and look at what the caller heard, what went to standard error and which ids stay pending.
 * The socket and the request-based client differ in first id, order of reuse and error reports, so
 * the shared tests run once per variant.
 */
#include "net/JSONRPC.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TempDir.h"

namespace jsonrpc_test {

// One callback as plain data, so that it can be compared after the value trees are gone. Recorder
// fills it by position, so the order of the fields matters.
struct Heard {
    bool isError = false;
    int code = 0;
    std::string message;
    std::string value;  // the result or error data as JSON, "" for none
    unsigned callId = 0;
};

// Stands in for a real caller and notes each callback in the order it arrives. Both callbacks own
// the tree they are handed: they turn it into text first and delete it afterwards.
class Recorder : public IRemoteProcedureCaller {
public:
    void OnProcedureResult(IRPCValue* result, unsigned callId) override {
        heard.push_back({false, 0, "", convertRPCValueToJSONString(*result, true), callId});
        delete result;
    }
    void OnProcedureError(int code, const std::string& message, IRPCValue* data, unsigned callId) override {
        // Error data is optional, so null is noted as an empty text. An empty JSON string would
        // still show its two quotes, so the two cases stay distinct.
        heard.push_back({true, code, message, data ? convertRPCValueToJSONString(*data, true) : "", callId});
        delete data;
    }
    std::vector<Heard> heard;
};

// A reply text as the peer would send it, parsed into a tree.
ObjectValue* parseObject(const std::string& text);

}  // namespace jsonrpc_test

#include "common/JSONParser.h"

namespace jsonrpc_test {

// Returns null for text that does not parse and for a top value that is not an object. Otherwise
// the tree belongs to the test, or to whatever the test hands it to.
ObjectValue* parseObject(const std::string& text) {
    JSONParser parser;
    if (parser.parse(text) != 0) return nullptr;
    // The parser is local, so the tree has to be taken out of it to outlive this function.
    IRPCValue* v = parser.stealResult();
    if (v->getType() != IRPCValue::TYPE_OBJECT) {
        delete v;
        return nullptr;
    }
    return static_cast<ObjectValue*>(v);
}

// Parameters of several kinds, including nested ones, for a single request. The caller owns them
// and releases them with freeAll.
std::vector<IRPCValue*> mixedParams() {
    ObjectValue* o = new ObjectValue();
    // The value holds a quote and a backslash, the two characters that need a backslash escape
    // even when control bytes are written raw.
    o->fields["k"] = new StringValue("v\"\\");
    return {new LongValue(-7), new DoubleValue(0.5), new BoolValue(true), new NULLValue(), o,
            ArrayValue::create(std::vector<std::string>{"a"})};
}

// Clears the vector as well, so no dangling pointers are left and a second call does nothing.
void freeAll(std::vector<IRPCValue*>& values) {
    for (IRPCValue* v : values) delete v;
    values.clear();
}

TEST(JSONRPCText, MessagesAreWrittenByteForByte) {
    // The larger id is the highest 32-bit unsigned value; written through a signed type it would
    // come out as -1.
    const uint32_t id5 = 5, big = 4294967295u;
    std::vector<IRPCValue*> none;
    std::vector<IRPCValue*> mixed = mixedParams();
    std::vector<IRPCValue*> control{new StringValue(std::string("a\nb\x01", 4))};
    const struct {
        std::string text;
        std::string expected;
    } table[] = {
        {makeJSONRPCRequest("getNonce", none, &id5, false),
         "{\"jsonrpc\": \"2.0\", \"method\": \"getNonce\", \"params\": [], \"id\": 5}\n"},
        {makeJSONRPCRequest("notify", none, nullptr, false),
         "{\"jsonrpc\": \"2.0\", \"method\": \"notify\", \"params\": []}\n"},
        {makeJSONRPCRequest("m", mixed, &big, false),
         "{\"jsonrpc\": \"2.0\", \"method\": \"m\", \"params\": [-7,0.5,true,null,{\"k\":\"v\\\"\\\\\"},[\"a\"]], "
         "\"id\": 4294967295}\n"},
        {makeJSONRPCRequest("q\"x", control, &id5, true),
         "{\"jsonrpc\": \"2.0\", \"method\": \"q\\\"x\", \"params\": [\"a\\u000ab\\u0001\"], \"id\": 5}\n"},
        {makeJSONRPCRequest("q\"x", control, &id5, false),
         std::string("{\"jsonrpc\": \"2.0\", \"method\": \"q\\\"x\", \"params\": [\"a\nb\x01\"], \"id\": 5}\n")},
        {convertRPCValueToJSONResult(nullptr, 3, true), "{\"jsonrpc\": \"2.0\", \"result\": null, \"id\": 3}\n"},
        {convertRPCValueToJSONResult(control[0], 3, true),
         "{\"jsonrpc\": \"2.0\", \"result\": \"a\\u000ab\\u0001\", \"id\": 3}\n"},
        {kJSONRPCPing, "{\"jsonrpc\": \"2.0\", \"method\": \"rc:ping\", \"params\": [], \"id\": 0}\n"},
        {kJSONRPCPingAnswer, "{\"jsonrpc\": \"2.0\", \"result\": null, \"id\": 0}"},
        {makeMethodNotFoundAnswer("no\"pe", -4),
         "{\"jsonrpc\": \"2.0\", \"error\": {\"code\":-32601, \"message\": \"Method not found\", \"data\": "
         "\"no\\\"pe\"}, \"id\": -4}"},
    };
    for (const auto& row : table) EXPECT_EQ(row.text, row.expected);
    // The ping's 63 characters include its closing newline; its answer, 43 long, has none.
    EXPECT_EQ(std::string(kJSONRPCPing).size(), 63u);
    EXPECT_EQ(std::string(kJSONRPCPingAnswer).size(), 43u);

    // Python's json reads every escaped text back (the unescaped control-byte form is not JSON).
    TempDir dir;
    std::string lines;
    // Check.py reads one message per line, so texts without a closing newline get one. Of the ten
    // rows only the raw control-byte one is left out. That leaves nine, with the ping at index 6,
    // the position the script looks at; a new row above the ping shifts it.
    for (const auto& row : table)
        if (row.text.find('\x01') == std::string::npos) lines += row.text + (row.text.back() == '\n' ? "" : "\n");
    dir.write("messages.txt", lines);
    dir.write("check.py",
              "import json,sys\n"
              "n=0\n"
              "for line in open(sys.argv[1], encoding='utf-8'):\n"
              "    v=json.loads(line)\n"
              "    assert v['jsonrpc']=='2.0'\n"
              "    n+=1\n"
              "ping=json.loads(open(sys.argv[1]).read().splitlines()[6])\n"
              "assert ping=={'jsonrpc':'2.0','method':'rc:ping','params':[],'id':0}, ping\n"
              "print(n)\n");
    const std::string cmd = "python3 " + (dir / "check.py") + " " + (dir / "messages.txt");
    std::FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char out[64] = {};
    const size_t got = std::fread(out, 1, sizeof out - 1, p);
    // A failed assert in the script ends Python with a non-zero status, which shows up here.
    EXPECT_EQ(pclose(p), 0);
    EXPECT_EQ(std::string(out, got), "9\n");
    freeAll(mixed);
    freeAll(control);
}

TEST(JSONRPCIds, FifthCallAndReuseFollowEachClientsRule) {
    JSONIdAllocator socket(RPCVariant::Socket), requestBased(RPCVariant::RequestBased);
    uint32_t s = 0, r = 0;
    for (int i = 0; i < 5; ++i) {
        s = socket.take();
        r = requestBased.take();
    }
    // Five takes count 2, 3, 4, 5, 6 on the socket client and 0, 1, 2, 3, 4 on the request-based
    // one.
    EXPECT_EQ(s, 6u);
    EXPECT_EQ(r, 4u);
    // Calls 3 then 5 finish: the socket client reuses the one freed last, the other the first.
    socket.giveBack(3);
    socket.giveBack(5);
    requestBased.giveBack(3);
    requestBased.giveBack(5);
    EXPECT_EQ(socket.take(), 5u);
    EXPECT_EQ(requestBased.take(), 3u);
}

// One reply and its expected outcome. ID in the reply marks where the real call's number goes;
// rows with a fixed number are sent unchanged.
struct MatchCase {
    const char* name;
    const char* reply;
    bool delivered;           // the caller heard of it
    bool stillPending;        // the entry stays
    const char* reportSocket; // expected start of the standard error line ("" none)
    const char* reportRequestBased;
};

TEST(JSONRPCMatching, RepliesFindTheirCallersOrAreReported) {
    const MatchCase table[] = {
        {"result", R"({"jsonrpc":"2.0","result":{"a":1},"id":ID})", true, false, "", ""},
        {"error with data", R"({"jsonrpc":"2.0","error":{"code":-5,"message":"no","data":[1]},"id":ID})", true, false,
         "", ""},
        {"error without data", R"({"jsonrpc":"2.0","error":{"code":-5,"message":"no"},"id":ID})", true, false, "", ""},
        {"both", R"({"jsonrpc":"2.0","result":1,"error":{"code":1,"message":"m"},"id":ID})", false, true,
         "Error: Invalid / unsupported JSON-RPC: ", "Error: Invalid / unsupported JSON-RPC: "},
        {"error without code", R"({"jsonrpc":"2.0","error":{"message":"m"},"id":ID})", false, true,
         "Error: Invalid / unsupported JSON-RPC: ", ""},
        {"id as text", R"({"jsonrpc":"2.0","result":1,"id":"ID"})", false, true,
         "Error: Invalid / unsupported JSON-RPC: ", "Error: Missing id field: "},
        {"unknown id 9", R"({"jsonrpc":"2.0","result":1,"id":9})", false, true,
         "Error: No RPC caller with json id: 9 found.", "Error: No RPC caller with json id: 9 found."},
        {"unknown id 0", R"({"jsonrpc":"2.0","result":1,"id":0})", false, true, "", ""},
    };
    for (RPCVariant variant : {RPCVariant::Socket, RPCVariant::RequestBased}) {
        for (const MatchCase& c : table) {
            // Id 0 is a real call's id on the request-based client; only the socket client's pings use it.
            if (std::string(c.name) == "unknown id 0" && variant == RPCVariant::RequestBased) continue;
            SCOPED_TRACE(std::string(c.name) + (variant == RPCVariant::Socket ? " socket" : " request-based"));
            RPCCallTable calls(variant);
            Recorder caller;
            // Ids 0 and 1 on the request-based client, 2 and 3 on the socket client: use the second.
            calls.add(&caller, 40);
            const uint32_t id = calls.add(&caller, 41);
            std::string text = c.reply;
            // The search is case-sensitive, so the member name "id" is left alone. In the "id as
            // text" row the quotes stay around the number, giving "3" on the socket client: the
            // right digits as a string must still be refused.
            const size_t at = text.find("ID");
            if (at != std::string::npos) text.replace(at, 2, std::to_string(id));
            ObjectValue* message = parseObject(text);
            ASSERT_NE(message, nullptr) << text;
            testing::internal::CaptureStderr();
            // Handled also covers replies that were rejected and only reported, so the result
            // alone does not tell whether the caller was reached.
            EXPECT_EQ(calls.matchReply(message), RPCCallTable::Match::Handled);
            const std::string err = testing::internal::GetCapturedStderr();
            const std::string report = variant == RPCVariant::Socket ? c.reportSocket : c.reportRequestBased;
            if (report.empty()) {
                EXPECT_EQ(err, "");
            } else {
                // Only the start is compared, as the line may go on after it.
                EXPECT_EQ(err.rfind(report, 0), 0u) << err;
            }
            // Has to stop the test on a wrong count, because the next line reads the first entry.
            ASSERT_EQ(caller.heard.size(), c.delivered ? 1u : 0u);
            // The caller gets back its own number, 41, and not the JSON id used on the wire.
            if (c.delivered) EXPECT_EQ(caller.heard[0].callId, 41u);
            EXPECT_EQ(calls.isPending(id), c.stillPending);
            // A finished call, answered by a result or an error, gives its JSON id back for the
            // next call; one still pending keeps it.
            EXPECT_EQ(calls.add(&caller, 42) == id, c.delivered);
        }
    }
}

// A rejected reply must not use up the call: the first one carries both result and error, and the
// second, with the same id, is still delivered.
TEST(JSONRPCMatching, ErrorDataAndAReplyAfterARejectedOneReachTheCaller) {
    RPCCallTable calls(RPCVariant::Socket);
    Recorder caller;
    const uint32_t id = calls.add(&caller, 7);
    const std::string idText = std::to_string(id);
    // Keeps the expected report of the first reply out of the test's output.
    testing::internal::CaptureStderr();
    calls.matchReply(parseObject(R"({"jsonrpc":"2.0","result":1,"error":{"code":1,"message":"m"},"id":)" + idText + "}"));
    testing::internal::GetCapturedStderr();
    calls.matchReply(parseObject(R"({"jsonrpc":"2.0","error":{"code":-32000,"message":"Wrong password","data":{"x":2}},"id":)" + idText + "}"));
    // Exactly one entry shows that the rejected reply never reached the caller.
    ASSERT_EQ(caller.heard.size(), 1u);
    EXPECT_TRUE(caller.heard[0].isError);
    EXPECT_EQ(caller.heard[0].code, -32000);
    EXPECT_EQ(caller.heard[0].message, "Wrong password");
    EXPECT_EQ(caller.heard[0].value, "{\"x\":2}");
    // A reply without a result or error is a call from the peer for the socket client: untouched.
    ObjectValue* call = parseObject(R"({"jsonrpc":"2.0","method":"m","id":3})");
    EXPECT_EQ(calls.matchReply(call), RPCCallTable::Match::NotAReply);
    // The tree must still be whole after NotAReply, since the receiver has yet to read the method
    // from it. It also stays the test's to delete.
    EXPECT_NE(getObjectField(call, "method", IRPCValue::TYPE_STRING), nullptr);
    delete call;
}

// A lookup leaves the member in its object, while stealing removes it and passes ownership on.
TEST(JSONRPCMembers, LookUpAndTakeOutByKind) {
    ObjectValue o;
    o.fields["n"] = new StringValue("7");
    // The kind must match exactly: the text "7" is not converted to a number.
    EXPECT_EQ(getObjectField(&o, "n", IRPCValue::TYPE_LONG), nullptr);
    EXPECT_NE(getObjectField(&o, "n", IRPCValue::TYPE_ANY), nullptr);
    EXPECT_EQ(getObjectField(&o, "missing", IRPCValue::TYPE_ANY), nullptr);
    IRPCValue* taken = stealObjectField(&o, "n");
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(o.fields.empty());
    // A second steal finds nothing and gives null, so the same value cannot be handed out twice.
    EXPECT_EQ(stealObjectField(&o, "n"), nullptr);
    delete taken;
}

}  // namespace jsonrpc_test
