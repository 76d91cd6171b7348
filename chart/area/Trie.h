#pragma once
// A trie from byte-string keys to lists of integers: the chart's name search (element ids under
// upper-cased names) and sets of names (the area-index texts of background lists).
//
// Names.dat is the recursive form of one node, little-endian int32s, no header:
//   c; c times (key byte, child node); subtree count; n; n ids
// children in ascending order of the key byte taken as signed (0x80-0xFF before 0x00-0x7F).
// mergeLoad reads it through PartialFile, a window of bounded size, and merges it into an existing
// trie; every read is checked against the window and the file, nesting is capped, and a damaged
// file stops its merge (what was merged before the damage stays).
#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <list>
#include <string>
#include <utility>
#include <vector>

class IIndexCorrectionCallback;

// A sliding window over a binary file: the consumer reads at readOffset straight from the buffer,
// advances readOffset itself and calls update() before each group of reads.
class PartialFile {
public:
    PartialFile(std::string path, unsigned int capacity, unsigned long refillThreshold);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // Refills the window when refillThreshold or fewer unread bytes are left.
    void update();
    // update(), then refills anyway when fewer than `bytes` unread bytes are left; true when that
    // many are there (a threshold below the group read, or a file cut short, cannot overrun).
    bool ensure(uint32_t bytes);
    bool good() const { return stream.good(); }
    bool finished() const { return readOffset >= validBytes; }
    // File offset of the next unread byte.
    uint64_t getOffsetInFile() const { return filePosition + readOffset - validBytes; }
    // Unread bytes in the window, and in the whole file.
    uint32_t available() const { return readOffset < validBytes ? validBytes - readOffset : 0; }
    uint64_t leftInFile() const { return fileSize - getOffsetInFile(); }
    const std::string& getPath() const { return path; }

    uint32_t validBytes = 0;
    uint64_t filePosition = 0;
    std::ifstream stream;
    uint64_t refillThreshold;
    uint32_t capacity;
    unsigned char* buffer;
    uint32_t readOffset = 0;
    uint64_t fileSize = 0;

private:
    void refill();
    std::string path;
};

class Trie {
public:
    // Deeper nesting (longer keys) in a file is taken for damage.
    static constexpr int kMaxDepth = 1024;

    Trie() = default;
    ~Trie();
    Trie(const Trie&) = delete;
    Trie& operator=(const Trie&) = delete;

    // The forms taking a byte list consume it.
    void insert(std::list<char>* key, int id);
    void insert(std::string key, int id);
    // Removes every occurrence of id below this node and prunes emptied nodes; true when this node
    // is left with neither ids nor children. Subtree counts stay as they are.
    bool removeElement(int id);
    // Prefix search: the ids of the key's node and all below it, or only the node's own ids when
    // more than `limit` ids were inserted through it; empty when no key has this prefix.
    std::list<int> getMatching(std::list<char>* key, int limit);
    std::list<int> getMatching(std::string key, int limit);
    // This node's ids, then each child's in ascending key order.
    std::list<int> getAllElements();
    // Whether ids are stored under exactly this key.
    bool isElement(std::list<char>* key);
    bool isElement(std::string key);
    // The keys below this node that carry ids, each prefixed with `prefix`.
    std::list<std::string> createIdentifierList(std::string prefix);

    void save(std::ostream& out);
    // Replaces this node's content with the node read from the stream; false (and logged by the
    // caller) when the input ends early, a count does not fit, a subtree count is negative or the
    // nesting is too deep.
    bool Load(std::istream& in);
    // Merges a Names.dat into this node, numbers turned into ids through the callback (none: as
    // they stand). False when the file is damaged; the merge stops there.
    bool mergeLoad(PartialFile& file, IIndexCorrectionCallback* callback);
    // Through a window of 1,000,000 bytes; nothing when the file cannot be opened, one log line
    // when it is damaged.
    void mergeLoad(std::string path, IIndexCorrectionCallback* callback);

    // Read access for callers and tests.
    int32_t getSubtreeCount() const { return count; }
    const std::vector<int32_t>& getIds() const { return ids; }
    const Trie* getChild(char byte) const;
    std::size_t getChildCount() const { return children.size(); }

private:
    Trie* childFor(signed char byte);  // existing or new
    Trie* findChild(signed char byte) const;
    void appendAll(std::list<int>& out) const;
    void collectKeys(std::string& prefix, std::list<std::string>& out) const;
    bool mergeNode(PartialFile& file, IIndexCorrectionCallback* callback, int depth);
    bool loadNode(std::istream& in, int64_t& left, int depth);

    // Sorted by the signed key byte.
    std::vector<std::pair<signed char, Trie*>> children;
    int32_t count = 0;
    std::vector<int32_t> ids;
};

// A new trie read from the file, or null when it cannot be opened or is damaged (logged).
Trie* LoadTrie(std::string path);
// Writes the trie to the file (created or truncated); false when it could not be written.
bool SaveTrie(Trie* trie, std::string path);
std::list<char> StringToList(std::string s);
