/*
 * Feeds JSON text to the reader as whole texts, in pieces and one character at a time, and checks
 * the return code and the tree that results. The code is 0 when a value is complete, 1 when more
 * input is needed and 2 for an error, which stays until reset(). Most checks turn the tree back
 * into text and compare that, so they rely on the writer as well as the reader. A finished tree
 * leaves the parser through stealResult(), after which the caller owns it, while getResult() only
 * looks. The conformance tests at the end run the same path over files on disk and compare the
 * verdicts with a manifest and with python3.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "common/JSONParser.h"
#include "common/RPCValues.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "TestPaths.h"

namespace json_test {

namespace {

struct Parsed {
    int code;
    // Null unless code is 0, so a test must check the code before it dereferences this.
    std::unique_ptr<IRPCValue> value;
};

Parsed parseText(const std::string& text) {
    JSONParser parser;
    const int code = parser.parse(text);
    Parsed out{code, nullptr};
    // The tree has to be taken before the local parser goes out of scope. With code 1 or 2 nothing
    // is taken, and a half-read tree goes with the parser.
    if (code == 0) out.value.reset(parser.stealResult());
    return out;
}

std::string toJSON(const IRPCValue* v) {
    return v ? convertRPCValueToJSONString(*v, true) : std::string("<none>");
}

// The code of every single call, so a test can see at which character a value completes or fails.
std::vector<int> codesPerChar(JSONParser& parser, const std::string& text) {
    std::vector<int> codes;
    // The parser also gets the following character, which is how a number knows that it ends: in
    // "42," the 4 sees a 2 and goes on, the 2 sees the comma and completes. The last character
    // sees '\0', so a number at the end of the text completes too.
    for (size_t i = 0; i < text.size(); ++i)
        codes.push_back(parser.parse(text[i], i + 1 < text.size() ? text[i + 1] : '\0'));
    return codes;
}

// Binary mode keeps every byte as stored, which matters for files with odd line ends or invalid
// UTF-8. A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

struct JsonCase {
    const char* name;
    // A std::string and not a char pointer, so that a text can hold a NUL byte: the case "[1]\0 "
    // is built with its length 5, otherwise it would end after the bracket.
    std::string text;
    int code;
    std::string written;  // the tree written back (escaped control bytes); empty: not checked
};

TEST(JsonParser, WholeTextTable) {
    // Several rows pin results that strict JSON would not give: "007" reads as 7, a lone minus as
    // 0, and integers beyond 64 bits stop at the nearest limit. In the surrogate rows a half
    // without its partner becomes '?'. For D83D D83D DE00 the first half is given up as '?', and
    // the second joins DE00 to form U+1F600, the bytes F0 9F 98 80.
    const JsonCase cases[] = {
        {"mixed array", "[1,2.5,true,null,[]]", 0, "[1,2.5,true,null,[]]"},
        {"incomplete array", "[1,2", 1, ""},
        {"comma before bracket", "[1,]", 2, ""},
        {"comma before brace", "{\"a\":1,}", 2, ""},
        {"duplicate member", "{\"a\":1,\"a\":2}", 2, ""},
        {"whitespace everywhere", " \t\r\n[ 1 ,\r\n{ \"k\" :\t[ ] } ]\n ", 0, "[1,{\"k\":[]}]"},
        {"form feed", "[1,\f2]", 2, ""},
        {"exponent", "1.5e3", 0, "1500.0"},
        {"leading zeros", "007", 0, "7"},
        {"leading dot", ".5", 0, "0.5"},
        {"minus leading dot", "-.5", 0, "-0.5"},
        {"lone minus in array", "[-,1]", 0, "[0,1]"},
        {"exponent without digits", "[1e]", 0, "[0.0]"},
        {"plus sign", "+1", 2, ""},
        {"two dots", "1.5.3", 2, ""},
        {"int64 max + 1", "9223372036854775808", 0, "9223372036854775807"},
        {"int64 min - 1", "-9223372036854775809", 0, "-9223372036854775808"},
        {"double overflow", "1e400", 0, "1.7976931348623157e+308"},
        {"e acute", "\"\\u00e9\"", 0, "\"\xC3\xA9\""},
        {"u0000 adds nothing", "\"a\\u0000b\"", 0, "\"ab\""},
        {"lone low surrogate", "\"\\uDC00\"", 0, "\"?\""},
        {"surrogate pair", "\"\\uD83D\\uDE00\"", 0, "\"\xF0\x9F\x98\x80\""},
        {"upper-case hex pair", "\"\\uD834\\uDD1E\"", 0, "\"\xF0\x9D\x84\x9E\""},
        {"high then text", "\"\\uD83Dx\"", 0, "\"?x\""},
        {"high then escape", "\"\\uD83D\\n\"", 0, "\"?\\u000a\""},
        {"high then end", "\"\\uDBFF\"", 0, "\"?\""},
        {"two highs then low", "\"\\uD83D\\uD83D\\uDE00\"", 0, "\"?\xF0\x9F\x98\x80\""},
        {"non-character", "\"\\uFFFF\\uFFFE\"", 0, "\"??\""},
        {"three-byte", "\"\\u20ac\"", 0, "\"\xE2\x82\xAC\""},
        {"unknown escape", "\"\\q\"", 0, "\"q\""},
        {"non-hex escape digit", "\"\\u00G0\"", 2, ""},
        {"short escapes", "\"\\/\\\"\\\\\\b\\f\\n\\r\\t\"", 0, "\"/\\\"\\\\\\u0008\\u000c\\u000a\\u000d\\u0009\""},
        {"raw bytes pass", "\"\x01\xFF\"", 0, "\"\\u0001\xFF\""},
        {"true", "true", 0, "true"},
        {"wrong case", "trUe", 2, ""},
        {"extra letter", "nulll", 2, ""},
        {"two values", "{}{}", 2, ""},
        {"value then garbage", "1 x", 2, ""},
        {"empty text", "", 1, ""},
        {"whitespace only", " \t\r\n", 1, ""},
        {"trailing NUL and blanks", std::string("[1]\0 ", 5), 0, "[1]"},
        {"nested object", "{\"a\":{\"b\":[{\"c\":\"d\"}]}}", 0, "{\"a\":{\"b\":[{\"c\":\"d\"}]}}"},
        {"object key escapes", "{\"\\u0041\\n\":1}", 0, "{\"A\\u000a\":1}"},
        {"unquoted key", "{a:1}", 2, ""},
        {"missing colon", "{\"a\" 1}", 2, ""},
        {"missing comma", "[1 2]", 2, ""},
        {"bare close", "]", 2, ""},
        {"bad first char then number", "x1", 2, ""},
    };
    for (const JsonCase& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p = parseText(c.text);
        EXPECT_EQ(p.code, c.code);
        // The rows with code 1 or 2 leave the text empty, since parseText hands out no tree for
        // them.
        if (!c.written.empty()) {
            EXPECT_EQ(toJSON(p.value.get()), c.written);
        }
    }
}

TEST(JsonParser, KindsOfTheMixedArray) {
    Parsed p = parseText("[1,2.5,true,null,[]]");
    // This must be an ASSERT: on any other code the value is null and the next line would
    // dereference it.
    ASSERT_EQ(p.code, 0);
    ASSERT_EQ(p.value->getType(), IRPCValue::TYPE_ARRAY);
    // A reference into the tree that p owns, so p has to outlive it. The casts below are valid
    // only for the kinds checked just before them.
    const auto& e = static_cast<ArrayValue*>(p.value.get())->elements;
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0]->getType(), IRPCValue::TYPE_LONG);
    EXPECT_EQ(static_cast<LongValue*>(e[0])->value, 1);
    EXPECT_EQ(e[1]->getType(), IRPCValue::TYPE_DOUBLE);
    EXPECT_EQ(static_cast<DoubleValue*>(e[1])->value, 2.5);
    EXPECT_EQ(e[2]->getType(), IRPCValue::TYPE_BOOL);
    EXPECT_TRUE(static_cast<BoolValue*>(e[2])->value);
    EXPECT_EQ(e[3]->getType(), IRPCValue::TYPE_NULL);
    EXPECT_EQ(e[4]->getType(), IRPCValue::TYPE_ARRAY);
    EXPECT_TRUE(static_cast<ArrayValue*>(e[4])->elements.empty());

    // 007 is an integer, 1.5e3 and .5 doubles.
    EXPECT_EQ(parseText("007").value->getType(), IRPCValue::TYPE_LONG);
    // An exponent alone makes a double, even without a dot and when the value is whole.
    EXPECT_EQ(parseText("1E3").value->getType(), IRPCValue::TYPE_DOUBLE);
    EXPECT_EQ(parseText(".5").value->getType(), IRPCValue::TYPE_DOUBLE);
}

TEST(JsonParser, CodeOfEachCharacter) {
    struct Case {
        std::string text;
        std::vector<int> codes;
    };
    // The position of the first 2 is the point here. The duplicate "a" is refused at its value,
    // the twelfth character, and not when the key closes. In "1.5.3" the 5 still gives 1, because
    // the following dot counts as part of the number, and the second dot then fails. Inner values
    // that complete inside the array still give 1; only the outer bracket gives 0.
    const Case cases[] = {
        {"[1,2.5,true,null,[]]", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
        {"true ", {1, 1, 1, 0, 0}},
        {"trUe", {1, 1, 2, 2}},
        {"nulll", {1, 1, 1, 0, 2}},
        {"+1", {2, 2}},
        {"1.5.3", {1, 1, 1, 2, 2}},
        {"[1,]", {1, 1, 1, 2}},
        {"{\"a\":1,\"a\":2}", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2}},
        {"{\"a\":1,}", {1, 1, 1, 1, 1, 1, 1, 2}},
        {"[1,\f", {1, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JSONParser parser;
        EXPECT_EQ(codesPerChar(parser, c.text), c.codes);
    }
}

// The state between calls lives in the parser, so a value may be split over several parse() calls.
TEST(JsonParser, IncompleteThenCompletedInPieces) {
    JSONParser parser;
    EXPECT_EQ(parser.parse("[1,2"), 1);
    EXPECT_EQ(parser.parse("]"), 0);
    std::unique_ptr<IRPCValue> v(parser.stealResult());
    EXPECT_EQ(toJSON(v.get()), "[1,2]");
    EXPECT_EQ(parser.stealResult(), nullptr);  // taken
}

TEST(JsonParser, ResetAfterErrorReadsNextValue) {
    JSONParser parser;
    EXPECT_EQ(parser.parse("[1,{\"a\":[2,"), 1);
    // The inner array has just read a comma and expects an element, so a closing brace is an error
    // there.
    EXPECT_EQ(parser.parse("}"), 2);
    EXPECT_EQ(parser.parse("[3]"), 2);  // sticky until reset
    parser.reset();
    EXPECT_EQ(parser.parse("{\"b\":[3,\"x\"]}"), 0);
    std::unique_ptr<IRPCValue> v(parser.stealResult());
    EXPECT_EQ(toJSON(v.get()), "{\"b\":[3,\"x\"]}");

    // The same parser keeps serving values, each after a reset.
    for (const char* text : {"[[1],[2]]", "\"s\"", "-4", "{}", "[true,false]"}) {
        // Needed before each text, the first included: the parser has already completed a value,
        // and a second one without a reset is an error, as the "{}{}" row shows.
        parser.reset();
        ASSERT_EQ(parser.parse(text), 0) << text;
        std::unique_ptr<IRPCValue> again(parser.stealResult());
        EXPECT_EQ(toJSON(again.get()), text);
    }
}

TEST(JsonParser, ObjectShowsMembersWhileReading) {
    JSONParser parser;
    EXPECT_EQ(parser.parse("{\"a\":1,\"b\":"), 1);
    // The parser still owns this object, so it must not be deleted here. Member "b" has its key
    // but no value yet, hence one field and not two.
    IRPCValue* partial = parser.getResult();
    ASSERT_NE(partial, nullptr);
    ASSERT_EQ(partial->getType(), IRPCValue::TYPE_OBJECT);
    EXPECT_EQ(static_cast<ObjectValue*>(partial)->fields.size(), 1u);
    // Dropping the parser with a half-read value frees it (checked by the leak sanitizer).
}

TEST(JsonParser, NestingDepthIsLimited) {
    // The tests below follow the constant, so a new limit needs no new numbers, but it has to be
    // even. Each {"a":[ pair adds two levels, and limit / 2 pairs reach the limit exactly only
    // then.
    const int limit = JSONParser::kMaxNestingDepth;
    EXPECT_EQ(parseText(std::string(limit, '[') + std::string(limit, ']')).code, 0);

    JSONParser parser;
    const std::vector<int> codes = codesPerChar(parser, std::string(limit + 1, '['));
    // The bracket at index limit - 1 opens the last level allowed; the next one is refused at
    // once, without waiting for the end of the text.
    EXPECT_EQ(codes[limit - 1], 1);
    EXPECT_EQ(codes[limit], 2);

    // Mixed objects and arrays count alike.
    std::string deep;
    for (int i = 0; i < limit / 2; ++i) deep += "{\"a\":[";
    std::string closing;
    for (int i = 0; i < limit / 2; ++i) closing += "]}";
    EXPECT_EQ(parseText(deep + closing).code, 0);
    // One more object inside the innermost array goes a single level too deep.
    EXPECT_EQ(parseText(deep + "{}" + closing).code, 2);

    // Far deeper input is answered at the limit, not by running out of stack.
    EXPECT_EQ(parseText(std::string(100000, '[')).code, 2);
}

TEST(JsonParser, MessageSizeIsLimited) {
    JSONParser parser;
    // The limit survives reset(), while the count of characters starts again: the second text
    // below still fails against 10, although it follows a value of 9.
    parser.setMessageSizeLimit(10);
    EXPECT_EQ(parser.parse("  \n [1,2,3,4] "), 0);  // 9 characters of value; whitespace around is free
    // stealResult() passes ownership on, so a result that is not needed has to be deleted.
    delete parser.stealResult();
    parser.reset();
    const std::vector<int> codes = codesPerChar(parser, "[1,2,3,4,5]");
    // The text has 11 characters. The tenth, the 5, still fits, and the closing bracket at index
    // 10 is one too many.
    EXPECT_EQ(codes[9], 1);
    EXPECT_EQ(codes[10], 2);
    EXPECT_EQ(parser.stealResult(), nullptr);
    parser.reset();
    EXPECT_EQ(parser.parse("\"0123456\""), 0);
    delete parser.stealResult();
}

TEST(JsonParser, ReadersWorkOnTheirOwn) {
    JSONNumberParser number;
    EXPECT_EQ(number.parse('4', '2'), 1);
    // The comma is only looked at, not consumed; it is left for whoever reads the enclosing array.
    EXPECT_EQ(number.parse('2', ','), 0);
    std::unique_ptr<IRPCValue> v(number.stealResult());
    ASSERT_EQ(v->getType(), IRPCValue::TYPE_LONG);
    EXPECT_EQ(static_cast<LongValue*>(v.get())->value, 42);

    JSONStringParser str;
    // Blanks before the opening quote and after the closing one are accepted. Any other character
    // after the end turns the finished string into an error and drops its result.
    EXPECT_EQ(str.parse(' ', '"'), 1);
    EXPECT_EQ(str.parse('"', 'a'), 1);
    EXPECT_EQ(str.parse('a', '"'), 1);
    EXPECT_EQ(str.parse('"', ' '), 0);
    EXPECT_EQ(str.parse(' ', 0), 0);
    EXPECT_EQ(str.parse('x', 0), 2);
    EXPECT_EQ(str.getResult(), nullptr);
}

// A whole text is fed in runs (a string's plain bytes, an array's element at once); a stream one
// character at a time. Both must give the same code and tree, also where the size limit cuts a
// run short.
TEST(JsonParser, WholeTextAgreesWithCharacterByCharacter) {
    std::vector<std::string> texts = {
        "{\"a\":[1,2.5e-3,\"x\\u00e9\\uD83D\\\"y\",true,null,{\"b\":{}}],\"c\":-.5}",
        "[\"\\uD83Dz\", 12345678901234567890, 1e, -, \"\\q\"]",
        "[1,2",
        "{\"a\":1 x",
        "123 456",
        "\"unterminated",
    };
    for (const auto& entry : std::filesystem::directory_iterator(testpaths::testDataDir() + "/json")) {
        if (entry.path().extension() == ".json") texts.push_back(readFile(entry.path().string()));
    }
    for (const std::string& text : texts) {
        // All entries must have type size_t, or the braced list has no common type to loop over.
        // The small limits make the size check strike at different places within a run.
        for (size_t limit : {JSONParser::kDefaultMessageSizeLimit, size_t{1}, size_t{7}, size_t{20}}) {
            SCOPED_TRACE(testing::Message() << text.substr(0, 40) << " with limit " << limit);
            JSONParser whole, byChar;
            whole.setMessageSizeLimit(limit);
            byChar.setMessageSizeLimit(limit);
            const int wholeCode = whole.parse(text);
            const std::vector<int> codes = codesPerChar(byChar, text);
            // An empty text yields no codes at all; the whole-text call answers 1 for it, so that
            // is the value to compare with.
            EXPECT_EQ(wholeCode, codes.empty() ? 1 : codes.back());
            // Compares the trees even after an error or with input missing, when a partly read
            // value may be there or both sides may have none.
            EXPECT_EQ(toJSON(whole.getResult()), toJSON(byChar.getResult()));
        }
    }
}

// The vendored conformance files: y_ must parse, n_ must fail, i_ as listed in i_expectations.txt.
// Every file and every prefix of it is also fed as no-crash input.
TEST(JsonConformance, VendoredFiles) {
    const std::string dir = testpaths::testDataDir() + "/json";
    std::map<std::string, std::string> expectedOurs;
    {
        std::istringstream manifest(readFile(dir + "/i_expectations.txt"));
        std::string line;
        while (std::getline(manifest, line)) {
            if (line.empty() || line[0] == '#') continue;
            // Only the first two columns are read here: file name and this parser's verdict. The
            // third, for python3, is used by the next test.
            std::istringstream fields(line);
            std::string name, ours;
            fields >> name >> ours;
            expectedOurs[name] = ours;
        }
    }
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".json") continue;
        ++files;
        SCOPED_TRACE(name);
        const std::string text = readFile(entry.path().string());
        const int code = parseText(text).code;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        if (name.rfind("y_", 0) == 0) {
            EXPECT_EQ(code, 0);
        } else if (name.rfind("n_", 0) == 0) {
            // Code 1 counts as a failure too, because a file that stops in the middle of a value
            // never becomes an error by itself.
            EXPECT_NE(code, 0);
        } else {
            // Without this check operator[] would add an empty entry for an unlisted file and the
            // comparison would fail with a less helpful message.
            ASSERT_TRUE(expectedOurs.count(name)) << "no entry in i_expectations.txt";
            EXPECT_EQ(code == 0 ? "accept" : "reject", expectedOurs[name]);
        }
        // The results are dropped on purpose; a crash or a sanitizer report is what would fail
        // here. The work grows with the square of the file size, so large files make this slow.
        for (size_t n = 0; n < text.size(); ++n) parseText(text.substr(0, n));
    }
    // Guards against an empty data directory, with which the loop would pass without checking
    // anything.
    EXPECT_GT(files, 50);
}

// python3's json module (strict: no NaN or Infinity) must agree with the verdict of every y_ and n_
// file and with the one recorded for each i_ file; for y_ files the tree we write back must load
// in python3 as the same value the original text gives.
TEST(JsonConformance, AgreesWithPython) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not available";
    const std::string dir = testpaths::testDataDir() + "/json";
    TempDir tmp;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Trees are written for y_ files only. For the others the script finds no .ours file and
        // prints '-' in its last column.
        if (name.rfind("y_", 0) != 0) continue;
        Parsed p = parseText(readFile(entry.path().string()));
        ASSERT_EQ(p.code, 0) << name;
        tmp.write(name + ".ours", convertRPCValueToJSONString(*p.value, true));
    }
    // Prints one line per file: name, verdict and comparison. Files are read as bytes, so a
    // decoding error is also a reject. Python treats 1 and 1.0 as equal, so this compares values
    // and not the integer or double kind.
    const std::string script = tmp.write("check.py", R"PY(
import json, os, sys
src, ours = sys.argv[1], sys.argv[2]
def reject_constant(name):
    raise ValueError(name)
def load(data):
    return json.loads(data, parse_constant=reject_constant)
for name in sorted(os.listdir(src)):
    if not name.endswith('.json'):
        continue
    data = open(os.path.join(src, name), 'rb').read()
    try:
        value = load(data)
        verdict = 'accept'
    except Exception:
        verdict = 'reject'
    same = '-'
    mine = os.path.join(ours, name + '.ours')
    if verdict == 'accept' and os.path.exists(mine):
        same = 'same' if load(open(mine, 'rb').read()) == value else 'differs'
    print(name, verdict, same)
)PY");
    // The single quotes let the paths contain blanks, but not a single quote.
    FILE* pipe = popen(("python3 '" + script + "' '" + dir + "' '" + tmp.path() + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), pipe)) > 0) output.append(buf, n);
    // A nonzero status means that the script itself failed; rejected files do not cause one, since
    // their exceptions are caught.
    ASSERT_EQ(pclose(pipe), 0) << output;

    std::map<std::string, std::string> expectedPython;
    {
        std::istringstream manifest(readFile(dir + "/i_expectations.txt"));
        std::string line;
        while (std::getline(manifest, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            std::string name, ours, python;
            fields >> name >> ours >> python;
            expectedPython[name] = python;
        }
    }
    std::istringstream lines(output);
    std::string name, verdict, same;
    int checked = 0;
    // Fields are split at whitespace, so the data files must have names without blanks.
    while (lines >> name >> verdict >> same) {
        SCOPED_TRACE(name);
        ++checked;
        if (name.rfind("y_", 0) == 0) {
            EXPECT_EQ(verdict, "accept");
            EXPECT_EQ(same, "same");
        } else if (name.rfind("n_", 0) == 0) {
            EXPECT_EQ(verdict, "reject");
        } else {
            // A file missing from the manifest yields an empty string here, which matches neither
            // verdict and so fails.
            EXPECT_EQ(verdict, expectedPython[name]);
        }
    }
    EXPECT_GT(checked, 50);
}

}  // namespace json_test
