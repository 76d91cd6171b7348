#pragma once
// A cache from a key to an owned value pointer that forgets the least recently used entries
// beyond its capacity. Release says how a value is let go (deleted by default).
#include <functional>
#include <list>
#include <map>
#include <memory>

template <typename Key, typename Value, typename Release = std::default_delete<Value>>
class LRUCache {
public:
    explicit LRUCache(int capacity, Release release = Release()) : capacity(capacity), release(release) {}
    ~LRUCache() { clear(); }
    LRUCache(const LRUCache&) = delete;
    LRUCache& operator=(const LRUCache&) = delete;

    // The key becomes the most recently used and maps to the value (a value it held before is
    // let go unless it is the same); then the least recently used keys go while over capacity.
    void add(const Key& key, Value* value) {
        auto it = entries.find(key);
        if (it != entries.end()) {
            if (it->second.value != nullptr && it->second.value != value) release(it->second.value);
            it->second.value = value;
            recency.splice(recency.end(), recency, it->second.position);
        } else {
            recency.push_back(key);
            entries.emplace(key, Entry{value, std::prev(recency.end())});
            ++count;
        }
        evict();
    }

    // The entry of the key (made the most recently used), or null when it is not cached; a
    // miss is counted. found tells a cached empty value from a miss.
    Value* lookup(const Key& key, bool* found = nullptr) {
        auto it = entries.find(key);
        if (it == entries.end()) {
            ++misses;
            if (found != nullptr) *found = false;
            return nullptr;
        }
        recency.splice(recency.end(), recency, it->second.position);
        if (found != nullptr) *found = true;
        return it->second.value;
    }

    // Lets go of every value; capacity and misses stay.
    void clear() {
        for (auto& [key, entry] : entries)
            if (entry.value != nullptr) release(entry.value);
        entries.clear();
        recency.clear();
        count = 0;
    }

    // Lets go of the key's entry; false when the key is not cached.
    bool remove(const Key& key) {
        auto it = entries.find(key);
        if (it == entries.end()) return false;
        if (it->second.value != nullptr) release(it->second.value);
        recency.erase(it->second.position);
        entries.erase(it);
        --count;
        return true;
    }

    void setCapacity(int newCapacity) {
        capacity = newCapacity;
        evict();
    }
    int getCapacity() const { return capacity; }
    int getCount() const { return count; }
    int getMisses() const { return misses; }
    bool contains(const Key& key) const { return entries.count(key) != 0; }

private:
    struct Entry {
        Value* value;
        typename std::list<Key>::iterator position;
    };
    void evict() {
        while (count > capacity && !recency.empty()) {
            auto it = entries.find(recency.front());
            if (it->second.value != nullptr) release(it->second.value);
            entries.erase(it);
            recency.pop_front();
            --count;
        }
    }

    std::map<Key, Entry> entries;
    std::list<Key> recency;  // front: least recently used
    int count = 0;
    int capacity;
    int misses = 0;
    Release release;
};
