/*
 * Writes the records first, since their positions make up the offset table, then places the
 * elements in an area tree and stores its filled leaves, then the names and, on request, the
 * static data of the same tree. The local index, which is the position in entries, ties these
 * together, so raw records hold a null place in the element list. The first failure ends the work
 * and leaves what was already written in the folder.
 */
#include "chart/SubChartWriter.h"

#include <cstdint>
#include <fstream>

#include "chart/IChartElement.h"
#include "chart/area/AreaStaticData.h"
#include "chart/area/AreaTree.h"
#include "chart/area/Trie.h"
#include "common/StringHelpers.h"

namespace {

// Writes the value's bytes in the machine's own order. Callers name T outright, so the stored
// width does not hang on the argument's type.
template <typename T>
void putValue(std::ostream& out, T v) {
    out.write(reinterpret_cast<const char*>(&v), sizeof(T));
}

// The static bytes of the written elements, for the static data file.
class WrittenStaticData : public IStaticDataSource {
public:
    // Keeps a reference, so the vector must outlive this object and keep its order.
    explicit WrittenStaticData(const std::vector<IChartElement*>& elements) : elements(elements) {}
    bool getStaticData(int localIndex, unsigned char out[3]) override {
        if (localIndex < 0 || localIndex >= static_cast<int>(elements.size()) || elements[localIndex] == nullptr)
            return false;
        // Zeroed first, so a byte the element does not set comes out as 0.
        char bytes[3] = {0, 0, 0};
        elements[static_cast<size_t>(localIndex)]->writeStaticData(bytes);
        for (int i = 0; i < 3; ++i) out[i] = static_cast<unsigned char>(bytes[i]);
        return true;
    }

private:
    const std::vector<IChartElement*>& elements;
};

}  // namespace

void SubChartWriter::add(IChartElement* element) {
    entries.push_back(Entry{element, std::string()});
}

void SubChartWriter::addRecord(const std::string& bytes) {
    entries.push_back(Entry{nullptr, bytes});
}

void SubChartWriter::addName(const std::string& name, int local) {
    extraNames.emplace_back(name, local);
}

bool SubChartWriter::write(const std::string& folder, bool withStaticData, std::string& error) const {
    std::vector<IChartElement*> elements;  // null for raw records
    elements.reserve(entries.size());
    std::vector<uint32_t> offsets;
    offsets.reserve(entries.size());
    {
        std::ofstream store(folder + "/Elements.dat", std::ios::binary | std::ios::trunc);
        for (size_t k = 0; k < entries.size(); ++k) {
            const Entry& entry = entries[k];
            // The position before writing is the record's start: after records of 40 and 60 bytes
            // the third offset is 100.
            offsets.push_back(static_cast<uint32_t>(store.tellp()));
            elements.push_back(entry.element);
            if (entry.element == nullptr) {
                store.write(entry.record.data(), static_cast<std::streamsize>(entry.record.size()));
                continue;
            }
            entry.element->write(store);
            // A kind whose record writer is still to come writes nothing.
            if (static_cast<uint32_t>(store.tellp()) == offsets.back()) {
                // The type is range-checked because it indexes the name table; other values are
                // reported as "?".
                const int type = entry.element->getType();
                error = "element " + std::to_string(k) + ": kind \"" +
                        (type >= 0 && type <= 10 ? elementTypeName[type] : "?") + "\" cannot be written";
                return false;
            }
        }
        // The stream buffers its output, so a write error may not show before the flush. The check
        // after it also catches a store that could not be opened.
        store.flush();
        if (!store) {
            error = "cannot write " + folder + "/Elements.dat";
            return false;
        }
    }
    {
        std::ofstream table(folder + "/ElementOffsets.dat", std::ios::binary | std::ios::trunc);
        // The version that SubChart::readOffsets insists on, followed by the count and one 32-bit
        // offset per entry. Three entries make 8 + 12 = 20 bytes.
        putValue<int32_t>(table, 2);
        putValue<uint32_t>(table, static_cast<uint32_t>(offsets.size()));
        for (uint32_t at : offsets) putValue<uint32_t>(table, at);
        table.flush();
        if (!table) {
            error = "cannot write " + folder + "/ElementOffsets.dat";
            return false;
        }
    }

    // The leaves of each element, from the same placement the program uses for user-made ones.
    AreaTree tree;
    for (size_t k = 0; k < elements.size(); ++k) {
        IChartElement* e = elements[k];
        // Raw records are skipped while k counts on, so ids match the offset table: an element
        // added after one raw record is placed under id 1.
        if (e == nullptr) continue;
        std::vector<ChartPosition> points;
        const int n = e->getAreaDefiningPointCount();
        // A negative count would turn into a huge size in the cast, so it is taken as 0; the loop
        // below then does not run either.
        points.reserve(static_cast<size_t>(n > 0 ? n : 0));
        for (int i = 0; i < n; ++i) points.push_back(e->getAreaDefiningPoint(i));
        char bytes[3] = {0, 0, 0};
        e->writeStaticData(bytes);
        updateAreaTree(tree.areas()[0], points, reinterpret_cast<const unsigned char*>(bytes), static_cast<int>(k),
                       tree.areas());
    }
    {
        std::ofstream leaves(folder + "/AreaLeafes.dat", std::ios::binary | std::ios::trunc);
        // After a leading byte of 1, each filled leaf is stored as area index, id count and ids.
        // Area 12 holding elements 3 and 7 becomes 12, 2, 3, 7. Empty leaves are left out, so a
        // reader must go by the stored index, not by the position.
        putValue<uint8_t>(leaves, 1);
        for (int i = 0; i < areatree::kAreaCount; ++i) {
            IArea* area = tree.get(i);
            // The cast below relies on this test, as areas that are not leaves have no id list.
            if (!area->isLeaf()) continue;
            auto* leaf = static_cast<AreaLeaf*>(area);
            if (leaf->elementIds.empty()) continue;
            putValue<int32_t>(leaves, i);
            putValue<int32_t>(leaves, static_cast<int32_t>(leaf->elementIds.size()));
            for (int32_t id : leaf->elementIds) putValue<int32_t>(leaves, id);
        }
        leaves.flush();
        if (!leaves) {
            error = "cannot write " + folder + "/AreaLeafes.dat";
            return false;
        }
    }

    Trie trie;
    for (size_t k = 0; k < elements.size(); ++k) {
        IChartElement* e = elements[k];
        if (e == nullptr) continue;
        for (int i = 0; i < e->getTrieInsertionNameCount(); ++i)
            trie.insert(convertStringToUpper(e->getTrieInsertionName(i)), static_cast<int>(k));
    }
    // These go in with the spelling and index the caller gave; the elements' own names are
    // upper-cased above.
    for (const auto& [name, local] : extraNames) trie.insert(name, local);
    if (!SaveTrie(&trie, folder + "/Names.dat")) {
        error = "cannot write " + folder + "/Names.dat";
        return false;
    }

    // With the flag off, an AreaLeafesAcc.dat already in the folder stays as it is.
    if (withStaticData) {
        // Calculated as the program does at a first load: on the leaves without their bytes.
        for (int i = 0; i < areatree::kAreaCount; ++i) {
            IArea* area = tree.get(i);
            if (area->isLeaf()) static_cast<AreaLeaf*>(area)->staticData.clear();
        }
        // The ids in the leaves are the values of k used for the placement, which is what
        // getStaticData takes as its index.
        WrittenStaticData source(elements);
        if (!storeAreaStaticData(folder + "/AreaLeafesAcc.dat", tree.areas(), source)) {
            error = "cannot write " + folder + "/AreaLeafesAcc.dat";
            return false;
        }
    }
    return true;
}
