#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/JSONParser.h"
#include "common/RPCValues.h"

namespace {

std::string write(IRPCValue* v, bool escapeControl = true) {
    std::unique_ptr<IRPCValue> owned(v);
    return convertRPCValueToJSONString(*owned, escapeControl);
}

// A value class of the kind that travels in remote calls, for createNative on class items.
struct Waypoint {
    std::string name;
    static Waypoint createNative(const IRPCValue* v) {
        Waypoint w;
        if (v && v->getType() == IRPCValue::TYPE_STRING) w.name = static_cast<const StringValue*>(v)->value;
        return w;
    }
};

}  // namespace

TEST(RpcValue, KindsCarryTheirCodes) {
    EXPECT_EQ(NULLValue().getType(), 0);
    EXPECT_EQ(BoolValue(true).getType(), 1);
    EXPECT_EQ(DoubleValue(1.0).getType(), 2);
    EXPECT_EQ(LongValue(1).getType(), 3);
    EXPECT_EQ(StringValue("").getType(), 4);
    EXPECT_EQ(ArrayValue().getType(), 5);
    EXPECT_EQ(ObjectValue().getType(), 6);
    EXPECT_EQ(static_cast<int>(IRPCValue::TYPE_ANY), 7);
    EXPECT_EQ((ScalarValue<long, (IRPCValue::Type)3>(5).getType()), IRPCValue::TYPE_LONG);
}

TEST(RpcValue, WriterTable) {
    struct Case {
        const char* name;
        IRPCValue* value;
        std::string text;
    };
    auto* arr = new ArrayValue();
    arr->elements = {new LongValue(1), new BoolValue(true), new NULLValue(), new ObjectValue()};
    auto* obj = new ObjectValue();
    auto* inner = new ArrayValue();
    inner->elements = {new LongValue(1), new BoolValue(true), new NULLValue(), new ObjectValue()};
    obj->fields["k"] = inner;
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"array without blanks", arr, "[1,true,null,{}]"},
        {"object holding it", obj, "{\"k\":[1,true,null,{}]}"},
        {"empty string", new StringValue(""), "\"\""},
        {"empty array", new ArrayValue(), "[]"},
        {"empty object", new ObjectValue(), "{}"},
        {"false", new BoolValue(false), "false"},
        {"null", new NULLValue(), "null"},
        {"double 5", new DoubleValue(5), "5.0"},
        {"double 100", new DoubleValue(100), "100.0"},
        {"minus zero", new DoubleValue(-0.0), "-0.0"},
        {"0.1", new DoubleValue(0.1), "0.1"},
        {"1e20", new DoubleValue(1e20), "1e+20"},
        {"1e-05", new DoubleValue(0.00001), "1e-05"},
        // Round-trip precision instead of 6 significant digits (1.23457e+06, 0.333333, 48.1235).
        {"1234567", new DoubleValue(1234567), "1234567.0"},
        {"one third", new DoubleValue(1.0 / 3.0), "0.3333333333333333"},
        {"latitude", new DoubleValue(48.123456), "48.123456"},
        {"epoch with fraction", new DoubleValue(1700000000.25), "1700000000.25"},
        {"positive infinity", new DoubleValue(inf), "\"inf\""},
        {"negative infinity", new DoubleValue(-inf), "\"-inf\""},
        {"nan", new DoubleValue(std::nan("")), "\"nan\""},
        {"int64 min", new LongValue(std::numeric_limits<long>::min()), "-9223372036854775808"},
        {"int64 max", new LongValue(std::numeric_limits<long>::max()), "9223372036854775807"},
        {"quote and backslash", new StringValue("a\"b\\c/"), "\"a\\\"b\\\\c/\""},
        {"utf-8 unchanged", new StringValue("\xC3\xA9"), "\"\xC3\xA9\""},
        {"control escaped", new StringValue(std::string("\x01\n\x1F\x7F\0", 5)),
         "\"\\u0001\\u000a\\u001f\x7F\\u0000\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(write(c.value), c.text);
    }
}

TEST(RpcValue, ControlBytesRawWhenNotEscaping) {
    EXPECT_EQ(escapeAndQuoteJSONString("\x01", false), "\"\x01\"");
    EXPECT_EQ(escapeAndQuoteJSONString("\x01", true), "\"\\u0001\"");
    EXPECT_EQ(escapeAndQuoteJSONString("\"\\", false), "\"\\\"\\\\\"");
    // The flag reaches member names too.
    auto* obj = new ObjectValue();
    obj->fields["a\tb"] = new StringValue("\t");
    EXPECT_EQ(write(obj, true), "{\"a\\u0009b\":\"\\u0009\"}");
    obj = new ObjectValue();
    obj->fields["a\tb"] = new StringValue("\t");
    EXPECT_EQ(write(obj, false), "{\"a\tb\":\"\t\"}");
}

TEST(RpcValue, DoublesTravelWithoutLoss) {
    const double values[] = {47.123456789012345,     -122.40623871, 1700000000.123, 5e-324,
                             1.7976931348623157e308, 0.1 + 0.2};
    for (double x : values) {
        SCOPED_TRACE(x);
        const std::string text = write(new DoubleValue(x));
        JSONParser parser;
        ASSERT_EQ(parser.parse(text), 0);
        std::unique_ptr<IRPCValue> back(parser.stealResult());
        ASSERT_EQ(back->getType(), IRPCValue::TYPE_DOUBLE);
        EXPECT_EQ(static_cast<DoubleValue*>(back.get())->value, x);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), x);
    }
}

TEST(RpcValue, ObjectMembersAllWritten) {
    auto* obj = new ObjectValue();
    obj->fields["a"] = new LongValue(1);
    obj->fields["b"] = new StringValue("x");
    obj->fields["c"] = new ArrayValue();
    const std::string text = write(obj);
    // Member order follows the map; read it back instead of comparing text.
    JSONParser parser;
    ASSERT_EQ(parser.parse(text), 0) << text;
    std::unique_ptr<IRPCValue> back(parser.stealResult());
    auto& fields = static_cast<ObjectValue*>(back.get())->fields;
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(static_cast<LongValue*>(fields["a"])->value, 1);
    EXPECT_EQ(static_cast<StringValue*>(fields["b"])->value, "x");
    EXPECT_EQ(fields["c"]->getType(), IRPCValue::TYPE_ARRAY);
    EXPECT_EQ(text.find(' '), std::string::npos);
}

TEST(RpcValue, CreateHelpers) {
    std::unique_ptr<IRPCValue> s(createRPCValue(std::string("EDDF")));
    ASSERT_EQ(s->getType(), IRPCValue::TYPE_STRING);
    EXPECT_EQ(static_cast<StringValue*>(s.get())->value, "EDDF");

    const std::vector<std::string> names = {"a", "", "c\""};
    std::unique_ptr<ArrayValue> arr(ArrayValue::create(names));
    EXPECT_EQ(convertRPCValueToJSONString(*arr, false), "[\"a\",\"\",\"c\\\"\"]");
    const std::vector<Waypoint> back = ArrayValue::createNative<std::vector<Waypoint>>(arr.get());
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].name, "c\"");
    EXPECT_EQ(arr->elements.size(), 3u);  // the array keeps its elements
}

TEST(RpcValue, CreateNativeTakesOnlyTheExpectedKind) {
    JSONParser parser;
    ASSERT_EQ(parser.parse("[1.5,2,\"x\",-3.25]"), 0);
    std::unique_ptr<IRPCValue> v(parser.stealResult());
    auto* arr = static_cast<ArrayValue*>(v.get());
    // An element of another kind gives a zero item, so positions still match the array.
    EXPECT_EQ(ArrayValue::createNative<std::vector<double>>(arr), (std::vector<double>{1.5, 0.0, 0.0, -3.25}));
    EXPECT_EQ(ArrayValue::createNative<std::vector<int>>(arr), (std::vector<int>{0, 2, 0, 0}));
}

TEST(RpcValue, DestroyingTheRootFreesTheTree) {
    // Checked by the leak sanitizer of the test build.
    auto* obj = new ObjectValue();
    obj->fields["list"] = ArrayValue::create(std::vector<std::string>{"one", "two", "three"});
    obj->fields["nested"] = new ObjectValue();
    delete obj;

    // Taking a child out hands it over.
    auto* arr = new ArrayValue();
    arr->elements.push_back(new StringValue("kept"));
    IRPCValue* taken = arr->elements.back();
    arr->elements.pop_back();
    delete arr;
    EXPECT_EQ(static_cast<StringValue*>(taken)->value, "kept");
    delete taken;
}
