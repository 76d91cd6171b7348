// The least-recently-used cache that keeps built elements and textures.
#include <gtest/gtest.h>

#include <vector>

#include "common/LRUCache.h"

namespace lru_cache_test {
struct Value {
    int key;
    std::vector<int>* deleted;
    ~Value() { deleted->push_back(key); }
};

TEST(LRUCache, EvictsTheLeastRecentlyUsed) {
    std::vector<int> deleted;
    LRUCache<int, Value> cache(2);
    for (int k : {1, 2, 3}) cache.add(k, new Value{k, &deleted});
    EXPECT_EQ(deleted, std::vector<int>{1});
    ASSERT_NE(cache.lookup(2), nullptr);
    cache.add(4, new Value{4, &deleted});
    EXPECT_EQ(deleted, (std::vector<int>{1, 3}));
    EXPECT_EQ(cache.getCount(), 2);
}

TEST(LRUCache, MissesEmptyValuesAndClear) {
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

TEST(LRUCache, RemoveLetsGoOfOneEntry) {
    std::vector<int> deleted;
    LRUCache<int, Value> cache(2);
    for (int k : {1, 2}) cache.add(k, new Value{k, &deleted});
    EXPECT_TRUE(cache.remove(1));
    EXPECT_FALSE(cache.remove(1));
    EXPECT_EQ(deleted, (std::vector<int>{1}));
    EXPECT_EQ(cache.getCount(), 1);
    // The removed key's recency slot is gone too: two more keys evict 2, not a stale 1.
    cache.add(3, new Value{3, &deleted});
    cache.add(4, new Value{4, &deleted});
    EXPECT_EQ(deleted, (std::vector<int>{1, 2}));
    EXPECT_FALSE(cache.contains(2));
    EXPECT_TRUE(cache.contains(3) && cache.contains(4));
}

}  // namespace lru_cache_test
