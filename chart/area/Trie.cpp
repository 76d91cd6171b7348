/*
 * Keeps ids in a tree keyed by the bytes of names, one byte per level, with the ids of a name at
 * the node where it ends. Inserting, searching and merging walk down from the root, and the
 * children of a node stay sorted by signed byte value because lookups use binary search. Files
 * hold each node as its child count, the children with their key bytes, the subtree count, the id
 * count and the ids, all numbers little-endian. Load replaces the tree with such a file, while
 * mergeLoad adds one to the names already present, reading it through the sliding window of
 * PartialFile.
 */
#include "chart/area/Trie.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>

#include "chart/area/AreaLog.h"
#include "chart/area/IIndexCorrectionCallback.h"

namespace {

constexpr unsigned int kMergeWindow = 1000000;
constexpr unsigned long kMergeRefill = 250000;
// The smallest node: its child count, subtree count and id count.
constexpr int64_t kSmallestNode = 12;

// The bytes are widened to unsigned before shifting, so a high top byte does not overflow a signed
// int. Bytes 01 02 00 00 give 513.
int32_t le32(const unsigned char* b) {
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

void triePutLE32(std::ostream& out, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    const char b[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF), static_cast<char>((u >> 16) & 0xFF),
                       static_cast<char>((u >> 24) & 0xFF)};
    out.write(b, 4);
}

// A subtree count is a number of ids and never negative: a negative one is damage, to the whole
// read and to the merge alike.
bool plausibleSubtreeCount(int32_t subtree) {
    return subtree >= 0;
}

// A negative `left` means the length is unknown and only the stream can end the reading. Otherwise
// it counts down the bytes that remain, and a number that would not fit is refused before anything
// is read.
bool trieReadLE32(std::istream& in, int64_t& left, int32_t& v) {
    unsigned char b[4];
    if (left >= 0 && left < 4) return false;
    if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
    if (left >= 0) left -= 4;
    v = le32(b);
    return true;
}

}  // namespace

// ---- PartialFile ----------------------------------------------------------------------------

PartialFile::PartialFile(std::string filePath, unsigned int windowCapacity, unsigned long threshold)
    : stream(filePath, std::ios::binary),
      refillThreshold(threshold),
      capacity(windowCapacity),
      buffer(new unsigned char[windowCapacity > 0 ? windowCapacity : 1]),
      path(std::move(filePath)) {
    if (stream.is_open()) {
        stream.seekg(0, std::ios::end);
        const std::streamoff end = stream.tellg();
        fileSize = end > 0 ? static_cast<uint64_t>(end) : 0;
        stream.seekg(0, std::ios::beg);
        stream.clear();
    } else {
        stream.setstate(std::ios::failbit);
    }
    update();
}

PartialFile::~PartialFile() {
    delete[] buffer;
}

// Does nothing while more than the threshold is unread. With the merge sizes, the first window
// holds up to 1000000 bytes; once 250000 or fewer are left, they move to the front and up to
// 750000 or more are read behind them.
void PartialFile::update() {
    if (available() > refillThreshold) return;
    refill();
}

// The second attempt covers requests larger than the threshold, where update() saw no need to
// read. False means the file ends too early or the request exceeds the window.
bool PartialFile::ensure(uint32_t bytes) {
    update();
    if (available() < bytes) refill();
    return available() >= bytes;
}

void PartialFile::refill() {
    const uint32_t unread = available();
    if (filePosition >= fileSize || !stream.good()) return;
    // Source and target can overlap, hence memmove. Any refill may move the unread bytes and reset
    // readOffset, so callers must work out their position in the buffer again after each ensure().
    if (unread > 0 && readOffset > 0) std::memmove(buffer, buffer + readOffset, unread);
    readOffset = 0;
    const uint64_t want = std::min<uint64_t>(fileSize - filePosition, capacity - unread);
    stream.read(reinterpret_cast<char*>(buffer + unread), static_cast<std::streamsize>(want));
    const uint64_t got = static_cast<uint64_t>(stream.gcount());
    validBytes = unread + static_cast<uint32_t>(got);
    filePosition += got;
    // A file that shrank under us: what was read is all there is.
    if (got < want) fileSize = filePosition;
}

// ---- Trie -----------------------------------------------------------------------------------

Trie::~Trie() {
    // Each node owns its children, so deleting a node frees everything below it.
    for (auto& c : children) delete c.second;
}

// Bytes from 0x80 up are negative as signed char and sort before ASCII. The comparison must stay
// signed here, in childFor and in loadNode, or the binary search would miss children.
Trie* Trie::findChild(signed char byte) const {
    auto it = std::lower_bound(children.begin(), children.end(), byte,
                               [](const std::pair<signed char, Trie*>& c, signed char b) { return c.first < b; });
    return it != children.end() && it->first == byte ? it->second : nullptr;
}

Trie* Trie::childFor(signed char byte) {
    auto it = std::lower_bound(children.begin(), children.end(), byte,
                               [](const std::pair<signed char, Trie*>& c, signed char b) { return c.first < b; });
    if (it != children.end() && it->first == byte) return it->second;
    return children.insert(it, std::make_pair(byte, new Trie()))->second;
}

const Trie* Trie::getChild(char byte) const {
    return findChild(static_cast<signed char>(byte));
}

// Uses up the key list. Every node on the path counts the new id, the root and the end node
// included: after "AB" and "AC" the root and A stand at 2, B and C at 1. An id inserted twice
// under one key is stored twice.
void Trie::insert(std::list<char>* key, int id) {
    Trie* node = this;
    while (true) {
        ++node->count;
        if (key->empty()) break;
        const signed char b = static_cast<signed char>(key->front());
        key->pop_front();
        node = node->childFor(b);
    }
    node->ids.push_back(id);
}

void Trie::insert(std::string key, int id) {
    std::list<char> bytes = StringToList(key);
    insert(&bytes, id);
}

// Searches the whole subtree, since an id may sit under several names. True tells the parent that
// this node has neither ids nor children left and can be deleted; a caller at the root has to
// decide about the root itself.
bool Trie::removeElement(int id) {
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    for (auto it = children.begin(); it != children.end();) {
        if (it->second->removeElement(id)) {
            delete it->second;
            it = children.erase(it);
        } else {
            ++it;
        }
    }
    return ids.empty() && children.empty();
}

std::list<int> Trie::getMatching(std::list<char>* key, int limit) {
    Trie* node = this;
    while (!key->empty()) {
        node = node->findChild(static_cast<signed char>(key->front()));
        key->pop_front();
        if (!node) return {};
    }
    // Above the limit only the ids of exactly this key are returned, not those of longer names.
    // With "AB" and "AC" stored, key "A" gives both ids at limit 2 and none at limit 1. An empty
    // key asks about the whole tree.
    if (node->count > limit) return std::list<int>(node->ids.begin(), node->ids.end());
    return node->getAllElements();
}

std::list<int> Trie::getMatching(std::string key, int limit) {
    std::list<char> bytes = StringToList(key);
    return getMatching(&bytes, limit);
}

// A node's own ids come before those of its children, so exact matches precede longer names.
void Trie::appendAll(std::list<int>& out) const {
    out.insert(out.end(), ids.begin(), ids.end());
    for (const auto& c : children) c.second->appendAll(out);
}

std::list<int> Trie::getAllElements() {
    std::list<int> out;
    appendAll(out);
    return out;
}

bool Trie::isElement(std::list<char>* key) {
    Trie* node = this;
    while (!key->empty()) {
        node = node->findChild(static_cast<signed char>(key->front()));
        key->pop_front();
        if (!node) return false;
    }
    // A key that is only the beginning of stored names ends at a node without ids and does not
    // count.
    return !node->ids.empty();
}

bool Trie::isElement(std::string key) {
    std::list<char> bytes = StringToList(key);
    return isElement(&bytes);
}

// One string is shared by the whole walk; each byte pushed is popped again, so the prefix is
// unchanged on return. A name is listed once, however many ids it has.
void Trie::collectKeys(std::string& prefix, std::list<std::string>& out) const {
    if (!ids.empty()) out.push_back(prefix);
    for (const auto& c : children) {
        prefix.push_back(static_cast<char>(c.first));
        c.second->collectKeys(prefix, out);
        prefix.pop_back();
    }
}

// The prefix is only put in front of each key; it does not narrow the search.
std::list<std::string> Trie::createIdentifierList(std::string prefix) {
    std::list<std::string> out;
    collectKeys(prefix, out);
    return out;
}

// The counts follow the children, and loadNode and mergeNode rely on that order. An empty tree
// takes 12 bytes; one holding just "A" with a single id takes 29: 4 for the root's child count, 1
// for the key byte, 16 for the child and 8 for the root's two counts.
void Trie::save(std::ostream& out) {
    triePutLE32(out, static_cast<int32_t>(children.size()));
    for (const auto& c : children) {
        out.put(static_cast<char>(c.first));
        c.second->save(out);
    }
    triePutLE32(out, count);
    triePutLE32(out, static_cast<int32_t>(ids.size()));
    for (int32_t id : ids) triePutLE32(out, id);
}

bool Trie::loadNode(std::istream& in, int64_t& left, int depth) {
    // Limits the recursion, so a file with endless nesting cannot exhaust the call stack.
    if (depth > kMaxDepth) return false;
    int32_t c = 0;
    if (!trieReadLE32(in, left, c)) return false;
    // Every child takes its key byte and at least a smallest node.
    if (c < 0 || (left >= 0 && static_cast<int64_t>(c) * (1 + kSmallestNode) > left)) return false;
    for (int32_t i = 0; i < c; ++i) {
        char b = 0;
        if (left == 0 || !in.get(b)) return false;
        if (left > 0) --left;
        // A second child with the same byte replaces the first.
        Trie* fresh = new Trie();
        auto it = std::lower_bound(children.begin(), children.end(), static_cast<signed char>(b),
                                   [](const std::pair<signed char, Trie*>& e, signed char k) { return e.first < k; });
        if (it != children.end() && it->first == static_cast<signed char>(b)) {
            delete it->second;
            it->second = fresh;
        } else {
            children.insert(it, std::make_pair(static_cast<signed char>(b), fresh));
        }
        // The child already hangs in the tree at this point, so a failed read leaks nothing: it is
        // freed with its parent.
        if (!fresh->loadNode(in, left, depth + 1)) return false;
    }
    int32_t n = 0;
    if (!trieReadLE32(in, left, count) || !trieReadLE32(in, left, n)) return false;
    if (!plausibleSubtreeCount(count)) return false;
    if (n < 0 || (left >= 0 && static_cast<int64_t>(n) * 4 > left)) return false;
    // Without a known length the ids are taken as they come, so a wrong count cannot ask for a
    // giant allocation up front.
    if (left >= 0) ids.reserve(ids.size() + static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        int32_t v = 0;
        if (!trieReadLE32(in, left, v)) return false;
        ids.push_back(v);
    }
    return true;
}

bool Trie::Load(std::istream& in) {
    for (auto& c : children) delete c.second;
    children.clear();
    ids.clear();
    count = 0;
    // Stays -1 for a stream that cannot seek; the size checks in loadNode are then skipped.
    int64_t left = -1;
    const std::streampos start = in.tellg();
    if (start != std::streampos(-1)) {
        in.seekg(0, std::ios::end);
        const std::streampos end = in.tellg();
        in.seekg(start);
        if (end != std::streampos(-1) && in.good()) left = static_cast<int64_t>(end - start);
        // Measuring may have left error flags behind, which would make every following read fail.
        in.clear();
    }
    return loadNode(in, left, 0);
}

// Adds the stored node to this one, which may already have children and ids; names found in both
// end up with the ids of both. What was merged before a failure stays in the tree.
bool Trie::mergeNode(PartialFile& file, IIndexCorrectionCallback* callback, int depth) {
    if (depth > kMaxDepth) return false;
    if (!file.ensure(4)) return false;
    const int32_t c = le32(file.buffer + file.readOffset);
    file.readOffset += 4;
    if (c < 0 || static_cast<uint64_t>(c) * (1 + kSmallestNode) > file.leftInFile()) return false;
    for (int32_t i = 0; i < c; ++i) {
        if (!file.ensure(1)) return false;
        const signed char b = static_cast<signed char>(file.buffer[file.readOffset]);
        file.readOffset += 1;
        if (!childFor(b)->mergeNode(file, callback, depth + 1)) return false;
    }
    if (!file.ensure(8)) return false;
    const int32_t subtree = le32(file.buffer + file.readOffset);
    const int32_t n = le32(file.buffer + file.readOffset + 4);
    file.readOffset += 8;
    if (n < 0 || static_cast<uint64_t>(n) * 4 > file.leftInFile()) return false;
    // Two counts that overflow when merged onto one node cannot both be true.
    if (!plausibleSubtreeCount(subtree) || count > std::numeric_limits<int32_t>::max() - subtree) return false;
    count += subtree;
    ids.reserve(ids.size() + static_cast<std::size_t>(n));
    // The ids in pieces, refilling between them, so a node may hold more ids than one window.
    int32_t left = n;
    while (left > 0) {
        if (!file.ensure(4)) return false;
        // Only whole ids are taken; up to 3 bytes of a split one wait for the next refill. A
        // window holds at most 250000 ids, so 600000 ids need at least three pieces.
        const uint32_t fit = file.available() / 4;
        if (fit == 0) return false;
        const int32_t take = static_cast<int32_t>(std::min<uint32_t>(fit, static_cast<uint32_t>(left)));
        for (int32_t i = 0; i < take; ++i) {
            const int32_t v = le32(file.buffer + file.readOffset);
            file.readOffset += 4;
            // Without a callback the stored number itself is kept as the id.
            int id = v;
            if (callback) callback->OnIndexCorrect(id, v);
            ids.push_back(id);
        }
        left -= take;
    }
    return true;
}

bool Trie::mergeLoad(PartialFile& file, IIndexCorrectionCallback* callback) {
    return mergeNode(file, callback, 0);
}

void Trie::mergeLoad(std::string path, IIndexCorrectionCallback* callback) {
    PartialFile file(path, kMergeWindow, kMergeRefill);
    // A file that cannot be read leaves the tree as it was, without a log entry.
    if (!file.good()) return;
    if (!mergeLoad(file, callback))
        areaLog("Names file " + path + " is damaged near byte " + std::to_string(file.getOffsetInFile()) +
                "; its names were taken only up to there");
}

// ---- Free functions -------------------------------------------------------------------------

Trie* LoadTrie(std::string path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return nullptr;
    Trie* trie = new Trie();
    // A damaged file may have filled part of the tree, so the whole tree is dropped. On success
    // the caller owns the returned tree.
    if (!trie->Load(in)) {
        areaLog("Names file " + path + " is damaged; it is not used");
        delete trie;
        return nullptr;
    }
    return trie;
}

bool SaveTrie(Trie* trie, std::string path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.is_open() || !trie) return false;
    trie->save(out);
    // Write errors may only show once the buffered bytes go out, so the flush has to come before
    // the state is checked.
    out.flush();
    return out.good();
}

// The list versions of insert, getMatching and isElement consume their key, so the string versions
// pass them this copy.
std::list<char> StringToList(std::string s) {
    return std::list<char>(s.begin(), s.end());
}
