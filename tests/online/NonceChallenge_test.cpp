#include "online/NonceChallenge.h"

#include <gtest/gtest.h>

#include "PythonReference.h"
#include "TempDir.h"

namespace {

// A test value of the right length; the real one is a setting that the repository never holds.
const std::string kSuffix = "0123456789abcdefghij";

class NonceChallenge : public testing::Test {
protected:
    void SetUp() override { configureChallengeSuffix(kSuffix); }
    void TearDown() override { configureChallengeSuffix(""); }
};

TEST_F(NonceChallenge, MatchesPythonHashlib) {
    if (!pyref::havePython()) GTEST_SKIP() << "python3 is missing";
    // Nonces with case differences, binary bytes and the empty one.
    const std::vector<std::string> nonces = {"", "abc", "ABC", std::string("n\0\xff\n x", 6), std::string(1000, 'q')};
    std::string input;
    for (const auto& n : nonces) input += std::to_string(n.size()) + "\n" + n;
    TempDir dir;
    std::string out;
    ASSERT_TRUE(pyref::run(dir,
                           "import hashlib,sys\n"
                           "d=open(sys.argv[1],'rb').read()\n"
                           "while d:\n"
                           "  i=d.index(b'\\n'); n=int(d[:i]); m=d[i+1:i+1+n]; d=d[i+1+n:]\n"
                           "  print(hashlib.sha256(m+b'" + kSuffix + "').hexdigest())\n",
                           input, out));
    std::string ours;
    for (const auto& n : nonces) {
        const std::string answer = solveNonceChallenge(n);
        EXPECT_EQ(answer.size(), 64u);
        EXPECT_EQ(answer.find_first_of("ABCDEF"), std::string::npos);
        ours += answer + "\n";
    }
    EXPECT_EQ(ours, out);
    EXPECT_NE(solveNonceChallenge("abc"), solveNonceChallenge("ABC"));
}

TEST_F(NonceChallenge, EmptyNonceIsTheDigestOfTheSuffixAlone) {
    // SHA-256 of "0123456789abcdefghij", from sha256sum.
    EXPECT_EQ(solveNonceChallenge(""), "6bc14bdc4517a7a682c6910de2e2946eb8e1ecd04090728fef6d092a7ceb62c5");
}

TEST(NonceChallengeSetting, OnlyExactlyTwentyBytesConfigureIt) {
    for (const std::string bad : {"", "0123456789abcdefghi", "0123456789abcdefghijk"}) {
        configureChallengeSuffix(bad);
        EXPECT_FALSE(isChallengeConfigured()) << bad.size();
        EXPECT_EQ(solveNonceChallenge("n"), "");
    }
    // The wrong value itself never reaches the log or the console.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    configureChallengeSuffix("secret-too-short");
    configureChallengeSuffix("secret-way-too-long-for-it");
    const std::string console = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("challengeSuffix"), std::string::npos);
    EXPECT_EQ(console.find("secret"), std::string::npos);
    configureChallengeSuffix("0123456789abcdefghij");
    EXPECT_TRUE(isChallengeConfigured());
    configureChallengeSuffix("");
}

}  // namespace
