// The least-recently-used cache that keeps built elements and textures.
#include <gtest/gtest.h>

#include <vector>

#include "chart/LRUCache.h"

namespace {
// Appends its key to a borrowed vector when destroyed, so a test can see which values the cache
// deleted, and in what order.
struct Value {
    int key;
    std::vector<int>* deleted;
    ~Value() { deleted->push_back(key); }
};
}  // namespace

TEST(LRUCache, EvictsTheLeastRecentlyUsed) {
    std::vector<int> deleted;
    LRUCache<int, Value> cache(2);
    for (int k : {1, 2, 3}) cache.add(k, new Value{k, &deleted});
    EXPECT_EQ(deleted, std::vector<int>{1});
    // Adding 3 to the full cache evicted 1 and left 2 as the oldest. This lookup makes 2 the most
    // recent, so adding 4 evicts 3 instead.
    ASSERT_NE(cache.lookup(2), nullptr);
    cache.add(4, new Value{4, &deleted});
    EXPECT_EQ(deleted, (std::vector<int>{1, 3}));
    EXPECT_EQ(cache.getCount(), 2);
}

TEST(LRUCache, MissesEmptyValuesAndClear) {
    // Declared before the cache, so it is destroyed after it and outlives every value that might
    // still write to it.
    std::vector<int> deleted;
    LRUCache<int, Value> cache(3);
    cache.add(1, new Value{1, &deleted});
    EXPECT_NE(cache.lookup(1), nullptr);
    EXPECT_EQ(cache.getMisses(), 0);
    EXPECT_EQ(cache.lookup(9), nullptr);
    EXPECT_EQ(cache.getMisses(), 1);
    // An empty value is found (no miss) and replaced in place, keeping one recency slot.
    cache.add(5, nullptr);
    bool found = false;
    // A null result alone cannot tell an empty value from a miss, so the flag carries the
    // difference.
    EXPECT_EQ(cache.lookup(5, &found), nullptr);
    EXPECT_TRUE(found);
    EXPECT_EQ(cache.getMisses(), 1);
    cache.add(5, new Value{5, &deleted});
    EXPECT_EQ(cache.getCount(), 2);
    cache.clear();
    EXPECT_EQ(deleted, (std::vector<int>{1, 5}));
    EXPECT_EQ(cache.getCount(), 0);
    EXPECT_EQ(cache.getCapacity(), 3);
    EXPECT_EQ(cache.getMisses(), 1);
}
