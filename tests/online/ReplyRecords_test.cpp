/*
 * Builds server replies by hand and checks the records createNative makes of them, then runs small
 * tables over the helpers for size text, trimming and suffixes. The test keeps owning each reply,
 * so the conversion may only read the tree; deleting it there would free it twice.
 */
#include "online/ReplyRecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/RPCValues.h"

namespace {

// Takes over the values; the returned object must go to an owner. Names have to differ, since a
// repeated one would replace the first pointer.
ObjectValue* object(std::initializer_list<std::pair<const char*, IRPCValue*>> members) {
    auto* o = new ObjectValue();
    for (const auto& m : members) o->fields[m.first] = m.second;
    return o;
}

TEST(ReplyRecords, CatalogueKeepsOrderAndWideSizes) {
    auto reply = std::make_unique<ArrayValue>();
    // 5000000000 does not fit in 32 bits; cut to them it would read 705032704.
    reply->elements.push_back(object({{"name", new StringValue("B")}, {"version", new LongValue(7)},
                                      {"spaceReq", new LongValue(5000000000L)}}));
    reply->elements.push_back(object({{"name", new StringValue("A")}, {"version", new LongValue(1)},
                                      {"spaceReq", new LongValue(1)}}));
    // A malformed element keeps its place with defaults instead of stopping the list.
    reply->elements.push_back(new StringValue("junk"));
    // A number under name is not turned into text, so this record's name stays empty.
    reply->elements.push_back(object({{"name", new LongValue(3)}}));
    const auto list = ArrayValue::createNative<std::vector<SubscriptionDataElement>>(reply.get());
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].name, "B");
    EXPECT_EQ(list[0].version, 7);
    EXPECT_EQ(list[0].spaceReq, 5000000000LL);
    EXPECT_EQ(list[1].name, "A");
    EXPECT_EQ(list[2].name, "");
    EXPECT_EQ(list[3].name, "");
    EXPECT_EQ(reply->elements.size(), 4u);  // the reply is left to the caller

    ArrayValue empty;
    EXPECT_TRUE(ArrayValue::createNative<std::vector<ReceivedFile>>(&empty).empty());
}

TEST(ReplyRecords, DescriptorFiles) {
    auto reply = std::make_unique<ArrayValue>();
    reply->elements.push_back(object({{"name", new StringValue("p")}, {"content", new StringValue("Name=p\n")}}));
    const auto files = ArrayValue::createNative<std::vector<ReceivedFile>>(reply.get());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "p");
    EXPECT_EQ(files[0].content, "Name=p\n");
    std::unique_ptr<ArrayValue> names(ArrayValue::create(std::vector<std::string>{}));
    EXPECT_TRUE(names->elements.empty());
}

TEST(SizeText, Table) {
    // The unit changes at 102400 although the divisor is 1000: 102399 prints as 102.40KB, and
    // 102400 / 1000000 as 0.10MB.
    const struct {
        double bytes;
        const wchar_t* text;
    } cases[] = {{0, L"0.00KB"},           {500, L"0.50KB"},        {999, L"1.00KB"},
                 {102399, L"102.40KB"},    {102400, L"0.10MB"},     {5000000, L"5.00MB"},
                 {104857600, L"0.10GB"},   {2000000000, L"2.00GB"}, {-5000, L"-5.00KB"}};
    for (const auto& c : cases) EXPECT_EQ(getHumanReadableSpace<wchar_t>(c.bytes, 1000), c.text) << c.bytes;
}

TEST(TrimString, Table) {
    // Control characters and non-ASCII bytes go from both ends, spaces stay. Inside the text
    // nothing is touched, as the tab between a and b shows.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {{"", ""},
                 {"\t name \n", " name "},
                 {"caf\xc3\xa9", "caf"},
                 {"\x01\x02\n", ""},
                 {"\xc3\xa9x\xc3\xa9", "x"},
                 {"a\tb", "a\tb"}};
    for (const auto& c : cases) EXPECT_EQ(trimString<char>(c.in), c.out) << c.in;
}

TEST(SuffixTest, Table) {
    // Case matters, and a text shorter than the suffix is simply false.
    EXPECT_TRUE(isStringSuffixEqual<std::string>("pack.ini", ".ini"));
    EXPECT_FALSE(isStringSuffixEqual<std::string>("pack.ini", ".INI"));
    EXPECT_FALSE(isStringSuffixEqual<std::string>("ini", ".ini"));
    EXPECT_TRUE(isStringSuffixEqual<std::string>("x", ""));
}

}  // namespace
