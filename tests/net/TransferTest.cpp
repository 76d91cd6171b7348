/*
 * Checks how long a transfer waits before the next attempt, at the limits of the policy, and which
 * addresses count as HTTPS.
 */
#include "net/Transfer.h"

#include <gtest/gtest.h>

#include <chrono>

using std::chrono::milliseconds;

TEST(TransferPolicy, DoublesUpToTheCapAndHonoursRetryAfterUpToItsCap) {
    TransferPolicy p;
    p.backoffBase = milliseconds(2000);
    p.backoffCap = milliseconds(60000);
    p.retryAfterCap = milliseconds(300000);
    EXPECT_EQ(backoffDelay(p, 0, 0), milliseconds(2000));
    EXPECT_EQ(backoffDelay(p, 1, 0), milliseconds(4000));
    EXPECT_EQ(backoffDelay(p, 5, 0), milliseconds(60000));
    // 2000 ms doubled 40 times is far beyond the cap, so the result must stay at 60000 ms.
    EXPECT_EQ(backoffDelay(p, 40, 0), milliseconds(60000));
    EXPECT_EQ(backoffDelay(p, 0, 120), milliseconds(120000));
    // The longer wait wins: three doublings give 16000 ms, more than the 1 s asked for.
    EXPECT_EQ(backoffDelay(p, 3, 1), milliseconds(16000));
    EXPECT_EQ(backoffDelay(p, 0, 86400), milliseconds(300000));
}

TEST(TransferPolicy, OnlyHttpsAddressesWithAHostPass) {
    EXPECT_TRUE(isHttpsAddress("https://tiles.example/Data/tiles/"));
    EXPECT_TRUE(isHttpsAddress("HTTPS://127.0.0.1:8443/"));
    for (const char* bad : {"", "https://", "http://tiles.example/", "ftp://x/", "https:///x", "https://a b/"})
        EXPECT_FALSE(isHttpsAddress(bad)) << bad;
}
