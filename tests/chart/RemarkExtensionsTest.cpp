// Remarks with an extension block of key=value pairs behind the byte 0x02.
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>

#include "chart/RemarkExtensions.h"

using Pairs = std::unordered_map<std::string, std::string>;

// Each row is parsed into fresh outputs, so a pair left from an earlier row cannot hide a missing
// one. The last 0x02 byte starts the block; an earlier one stays in the text. A backslash makes
// the next character literal, so b=x\;y gives b the value x;y. Only the first bare = splits a
// pair, a piece without one (c) is dropped, and the first of two equal keys wins.
TEST(RemarkExtensions, ParseTable) {
    struct Case {
        std::string remark, text;
        Pairs pairs;
    } cases[] = {
        {"plain", "plain", {}},
        {"T\x02", "T", {}},
        {"T\x02" "a=1;b=x\\;y;c", "T", {{"a", "1"}, {"b", "x;y"}}},
        {"\x02" "a=1;a=2", "", {{"a", "1"}}},
        {"\x02k\\=ey=v=w", "", {{"k=ey", "v=w"}}},
        {"\x02" "a=ends\\", "", {}},
        {"x\x02y\x02" "a=1", "x\x02y", {{"a", "1"}}},
    };
    for (const Case& c : cases) {
        std::string text;
        Pairs pairs;
        parseRemarksExtension(c.remark, &text, &pairs);
        EXPECT_EQ(text, c.text) << c.remark;
        EXPECT_EQ(pairs, c.pairs) << c.remark;
        parseRemarksExtension(c.remark, nullptr, nullptr);  // both outputs optional
    }
    EXPECT_EQ(findEndOfRealRemarks(""), 0u);
    EXPECT_EQ(findEndOfRealRemarks("abc"), 3u);
    // The literal is split because b and c are hex digits, which the \x02 escape would otherwise
    // swallow. The bytes are a, 02, b, 02, c, so the last separator is at index 3.
    EXPECT_EQ(findEndOfRealRemarks("a\x02" "b\x02" "c"), 3u);
}

TEST(RemarkExtensions, WriterOutputParsesBack) {
    EXPECT_EQ(addExtensionsToRemark("R\x02old=1", {}), "R\x02old=1");
    // One pair keeps the expected string exact; an unordered_map gives no fixed order for more, so
    // the larger sets below are compared after parsing.
    EXPECT_EQ(addExtensionsToRemark("R", {{"k", "v"}}), "R\x02k=v");
    // Separators inside keys and values survive a write and a read.
    const Pairs tricky = {{"a=b", "c;d"}, {"back\\slash", "v\\"}, {"plain", "x=y"}};
    Pairs back;
    parseRemarksExtension(addExtensionsToRemark("text", tricky), nullptr, &back);
    EXPECT_EQ(back, tricky);
    // A pair holding the separator byte cannot be kept.
    back.clear();
    // A raw 0x02 in a value would move the split, which is made at the last such byte. Only the
    // offending pair is lost.
    parseRemarksExtension(addExtensionsToRemark("t", {{"ok", "1"}, {"bad", "x\x02y"}}), nullptr, &back);
    EXPECT_EQ(back, (Pairs{{"ok", "1"}}));
}

// The second remark wins for a shared key: k is 1 in the first and 3 in the second, and ends as 3,
// while m is carried over from the first.
TEST(RemarkExtensions, MergeTable) {
    const std::string first = addExtensionsToRemark("A", {{"k", "1"}, {"m", "2"}});
    const std::string second = addExtensionsToRemark("B", {{"k", "3"}});
    std::string text;
    Pairs pairs;
    parseRemarksExtension(mergeRemarksWithExtensions(first, " ", second), &text, &pairs);
    EXPECT_EQ(text, "A B");
    EXPECT_EQ(pairs, (Pairs{{"k", "3"}, {"m", "2"}}));
    EXPECT_EQ(mergeRemarksWithExtensions("", " ", second), second);
    EXPECT_EQ(mergeRemarksWithExtensions(first, " ", ""), first);
    EXPECT_EQ(mergeRemarksWithExtensions("A", " ", "B"), "A B");
}
