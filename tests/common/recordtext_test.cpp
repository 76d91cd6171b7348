#include <IFileSystem.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "common/UnicodeCfgParser.h"

namespace {

using Records = std::vector<std::vector<std::wstring>>;

Records parseText(unsigned int fieldCount, const std::wstring& text) {
    UnicodeCfgParser parser(fieldCount);
    parser.parse(text);
    return Records(parser.getResult().begin(), parser.getResult().end());
}

class RecordTextFile : public ::testing::Test {
protected:
    void SetUp() override {
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_NE(device, nullptr);
        fileSystem = device->getFileSystem();
    }
    void TearDown() override {
        if (device != nullptr) device->drop();
    }
    irr::IrrlichtDevice* device = nullptr;
    irr::io::IFileSystem* fileSystem = nullptr;
    TempDir dir;
};

}  // namespace

TEST(RecordText, ParsesRecords) {
    struct Case {
        unsigned int fieldCount;
        std::wstring text;
        Records expected;
    };
    const Case cases[] = {
        {2, L"", {}},
        {2, L"a;", {{L"a", L""}}},
        {2, L";", {{L"", L""}}},
        {2, L"abc", {}},             // never closed: no record
        {2, L"a,b", {{L"a", L""}}},  // the text after the last comma is lost
        {2, L";;", {{L"", L""}, {L"", L""}}},
        {2, L"a,b;c,d;", {{L"a", L"b"}, {L"c", L"d"}}},
        {2, L"a,b;c", {{L"a", L"b"}}},
        {1, L"x;y;", {{L"x"}, {L"y"}}},
        {0, L"x;", {{L"x"}}},  // a field count of 0 is taken as 1
        // Blanks: skipped at a field's start (also across line breaks), kept inside and at its end.
        {2, L"  a b \t, \t\r\n  c ;", {{L"a b \t", L"c "}}},
        // Line breaks inside a field vanish; blanks of the next line then belong to the field.
        {2, L"ab\r\n  cd,e;", {{L"ab  cd", L"e"}}},
        // Records may span lines; line breaks between them carry no meaning.
        {2, L"k1,\nv1;\r\nk2,v2;\n", {{L"k1", L"v1"}, {L"k2", L"v2"}}},
        // Escapes.
        {2, L"\\ a,\\t;", {{L" a", L"t"}}},
        {2, L"a\\nb,c\\\nd;", {{L"a\nb", L"c\nd"}}},
        {2, L"\\;\\,\\\\,x;", {{L";,\\", L"x"}}},
        {2, L"a,b;\\", {{L"a", L"b"}}},  // a dangling backslash has no effect
        {4,
         L"level,Warning level indication: ,WRONG\\;MAYBE_WRONG\\;GOOD,ONE_OF;",
         {{L"level", L"Warning level indication: ", L"WRONG;MAYBE_WRONG;GOOD", L"ONE_OF"}}},
        {3, L"a;b,c;", {{L"a", L"", L""}, {L"b", L"c", L""}}},
        // Non-ASCII characters pass through.
        {2, L"\u00FC,\U0001F600;", {{L"\u00FC", L"\U0001F600"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseText(c.fieldCount, c.text), c.expected) << testing::PrintToString(c.text);
    }
}

TEST(RecordText, SurplusFieldsAreReportedAndDropped) {
    testing::internal::CaptureStderr();
    const Records records = parseText(2, L"a,b,c;d,e;");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(records, (Records{{L"a", L"b"}, {L"d", L"e"}}));
    EXPECT_EQ(err, "Parser Error: Too many tokens in line: a,b\n");

    testing::internal::CaptureStderr();
    EXPECT_EQ(parseText(1, L"\u00FC,x,y;"), (Records{{L"\u00FC"}}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Parser Error: Too many tokens in line: \xC3\xBC\n"
              "Parser Error: Too many tokens in line: \xC3\xBC\n");
}

TEST(RecordText, ReusingAParserReplacesTheResult) {
    UnicodeCfgParser parser(2);
    parser.parse(L"a,b;c,d;");
    parser.parse(L"e,f;");
    ASSERT_EQ(parser.getResult().size(), 1u);
    EXPECT_EQ(parser.getResult().front(), (std::vector<std::wstring>{L"e", L"f"}));
    parser.parse(L"");
    EXPECT_TRUE(parser.getResult().empty());
}

TEST(RecordText, EscapingRoundTripsThroughOneField) {
    struct Case {
        std::wstring text;
        std::wstring escaped;
    };
    const Case cases[] = {
        {L"plain", L"plain"}, {L"a;b,c\\d\ne", L"a\\;b\\,c\\\\d\\ne"}, {L";;", L"\\;\\;"},
        {L"", L""},           {L"tab\tinside", L"tab\tinside"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeForUnicodeCfgParser(c.text), c.escaped);
        EXPECT_EQ(parseText(1, c.escaped + L";"), (Records{{c.text}}));
    }
    // What the format cannot keep: blanks at a field's start and carriage returns.
    EXPECT_EQ(parseText(1, escapeForUnicodeCfgParser(L"  x\r\n") + L";"), (Records{{L"x\n"}}));
    EXPECT_EQ(escapeString<char>("a-b", "-", "m", '\\'), "a\\mb");
}

TEST_F(RecordTextFile, ReadsUtf8File) {
    const std::string path = dir.write("phrases.bla", "OK,Gr\xC3\xBCn;\nBAD,caf\xE9;\nEND,x;");
    UnicodeCfgParser parser(2);
    ASSERT_TRUE(parser.parseFromUTF8File(fileSystem, path.c_str()));
    EXPECT_EQ(Records(parser.getResult().begin(), parser.getResult().end()),
              (Records{{L"OK", L"Gr\u00FCn"}, {L"BAD", L"caf?"}, {L"END", L"x"}}));
}

TEST_F(RecordTextFile, ByteOrderMarkAndZeroByteAndEmptyFile) {
    UnicodeCfgParser parser(2);
    ASSERT_TRUE(parser.parseFromUTF8File(fileSystem, dir.write("bom.cfg",
                                                               "\xEF\xBB\xBF"
                                                               "en,English;")
                                                         .c_str()));
    ASSERT_EQ(parser.getResult().size(), 1u);
    EXPECT_EQ(parser.getResult().front()[0], L"\uFEFFen");

    ASSERT_TRUE(parser.parseFromUTF8File(fileSystem, dir.write("zero.cfg", std::string("a,b;\0c,d;", 9)).c_str()));
    EXPECT_EQ(Records(parser.getResult().begin(), parser.getResult().end()), (Records{{L"a", L"b"}}));

    ASSERT_TRUE(parser.parseFromUTF8File(fileSystem, dir.write("empty.cfg", "").c_str()));
    EXPECT_TRUE(parser.getResult().empty());
}

TEST_F(RecordTextFile, MissingFileLeavesTheResult) {
    UnicodeCfgParser parser(2);
    parser.parse(L"a,b;");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(parser.parseFromUTF8File(fileSystem, (dir / "missing.cfg").c_str()));
    EXPECT_FALSE(parser.parseFromUTF8File(nullptr, (dir / "missing.cfg").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Records(parser.getResult().begin(), parser.getResult().end()), (Records{{L"a", L"b"}}));
}
