#include "tools/chartfixture/ChartFixture.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "chart/ChartElementFactories.h"
#include "chart/IChartElement.h"
#include "chart/area/AreaTree.h"
#include "chart/area/AreaStaticData.h"
#include "chart/area/Trie.h"
#include "common/IniFile.h"
#include "common/StringHelpers.h"

namespace chartfixture {
namespace {

std::vector<std::string> splitBlocks(const std::string& text) {
    std::vector<std::string> blocks(1);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "---")
            blocks.emplace_back();
        else
            blocks.back() += line + "\n";
    }
    return blocks;
}

std::string unescapeControl(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 4, "\\x02") == 0) {
            out += '\x02';
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool parseHex(const std::string& text, std::string& bytes) {
    std::string digits;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
    if (digits.size() % 2 != 0) return false;
    for (size_t i = 0; i < digits.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = digits.substr(i, 2);
        const long v = std::strtol(pair.c_str(), &end, 16);
        if (end != pair.c_str() + 2) return false;
        bytes += static_cast<char>(v);
    }
    return true;
}

std::unique_ptr<IChartElement> makeElement(const std::string& type) {
    std::unique_ptr<IChartElementFactory> factories[] = {
        std::make_unique<AirspaceFactory>(nullptr),       std::make_unique<AirwayFactory>(nullptr),
        std::make_unique<ObstructionFactory>(nullptr),    std::make_unique<WaypointFactory>(nullptr),
        std::make_unique<MarkFactory>(nullptr),           std::make_unique<NDBFactory>(nullptr),
        std::make_unique<VORFactory>(nullptr),            std::make_unique<AirportFactory>(nullptr),
        std::make_unique<GroundGeometryFactory>(nullptr), std::make_unique<POIFactory>(nullptr)};
    for (auto& f : factories)
        if (f->getStringDescriptor() == type) return std::unique_ptr<IChartElement>(f->Create(nullptr));
    return nullptr;
}

template <typename T>
void put(std::ostream& out, T v) {
    out.write(reinterpret_cast<const char*>(&v), sizeof(T));
}

bool writeNames(const std::string& path, const std::vector<std::unique_ptr<IChartElement>>& elements) {
    Trie trie;
    for (size_t k = 0; k < elements.size(); ++k) {
        IChartElement* e = elements[k].get();
        if (e == nullptr) continue;
        for (int i = 0; i < e->getTrieInsertionNameCount(); ++i)
            trie.insert(convertStringToUpper(e->getTrieInsertionName(i)), static_cast<int>(k));
    }
    return SaveTrie(&trie, path);
}

class FixtureStaticData : public IStaticDataSource {
public:
    explicit FixtureStaticData(const std::vector<std::unique_ptr<IChartElement>>& elements) : elements(elements) {}
    bool getStaticData(int localIndex, unsigned char out[3]) override {
        if (localIndex < 0 || localIndex >= static_cast<int>(elements.size()) || !elements[localIndex]) return false;
        char bytes[3] = {0, 0, 0};
        elements[static_cast<size_t>(localIndex)]->writeStaticData(bytes);
        for (int i = 0; i < 3; ++i) out[i] = static_cast<unsigned char>(bytes[i]);
        return true;
    }

private:
    const std::vector<std::unique_ptr<IChartElement>>& elements;
};

// The static data file as the program calculates it at a first load: on a tree that holds the
// sub-chart's ids (from its AreaLeafes.dat) without static bytes.
bool writeStaticData(const std::string& folder, const std::vector<std::unique_ptr<IChartElement>>& elements) {
    AreaTree tree;
    mergeAreaLeafes(folder + "/AreaLeafes.dat", 0, tree.areas());
    FixtureStaticData source(elements);
    const std::string path = folder + "/AreaLeafesAcc.dat";
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return mergeAreaStaticData(path, "fixture", tree.areas(), source, true) == StaticDataOutcome::Calculated;
}

}  // namespace

Result writeSubChart(const std::string& description, const std::string& chartDataFolder, const std::string& sciName,
                     bool withStaticData) {
    Result result;
    const std::vector<std::string> blocks = splitBlocks(description);
    IniFile sci;
    sci.setFromString(blocks[0].c_str());
    const std::string location = sci.get("", "Location");
    if (location.empty() || location[0] == '/' || location.find("..") != std::string::npos) {
        result.error = "the .sci block needs a Location inside the chart data folder";
        return result;
    }
    const std::string folder = chartDataFolder + "/" + location;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        result.error = "cannot create " + folder + ": " + ec.message();
        return result;
    }

    std::ofstream store(folder + "/Elements.dat", std::ios::binary | std::ios::trunc);
    std::vector<uint32_t> offsets;
    std::vector<std::unique_ptr<IChartElement>> elements;  // null for raw records
    for (size_t b = 1; b < blocks.size(); ++b) {
        const int k = static_cast<int>(b - 1);
        offsets.push_back(static_cast<uint32_t>(store.tellp()));
        IniFile ini;
        ini.setFromString(unescapeControl(blocks[b]).c_str());
        if (ini.isAvailable("", "Hex")) {
            std::string bytes;
            if (!parseHex(ini.get("", "Hex"), bytes)) {
                result.error = "element " + std::to_string(k) + ": Hex is not a string of byte pairs";
                return result;
            }
            store.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            elements.emplace_back();
            continue;
        }
        const std::string type = ini.get("", "Type");
        std::unique_ptr<IChartElement> element = makeElement(type);
        if (!element) {
            result.error = "element " + std::to_string(k) + ": kind \"" + type + "\" cannot be written";
            return result;
        }
        element->setFromIni(&ini);
        element->write(store);
        // A kind whose record writer is still to come writes nothing.
        if (static_cast<uint32_t>(store.tellp()) == offsets.back()) {
            result.error = "element " + std::to_string(k) + ": kind \"" + type + "\" cannot be written";
            return result;
        }
        elements.push_back(std::move(element));
    }
    store.close();
    {
        std::ofstream table(folder + "/ElementOffsets.dat", std::ios::binary | std::ios::trunc);
        put<int32_t>(table, 2);
        put<uint32_t>(table, static_cast<uint32_t>(offsets.size()));
        for (uint32_t at : offsets) put<uint32_t>(table, at);
        if (!table || !store) {
            result.error = "cannot write the element files in " + folder;
            return result;
        }
    }

    // The leaves of each element, from the same placement the program uses for user-made ones.
    AreaTree tree;
    for (size_t k = 0; k < elements.size(); ++k) {
        IChartElement* e = elements[k].get();
        if (e == nullptr) continue;
        std::vector<ChartPosition> points;
        for (int i = 0; i < e->getAreaDefiningPointCount(); ++i) points.push_back(e->getAreaDefiningPoint(i));
        char bytes[3] = {0, 0, 0};
        e->writeStaticData(bytes);
        updateAreaTree(tree.areas()[0], points, reinterpret_cast<const unsigned char*>(bytes), static_cast<int>(k),
                       tree.areas());
    }
    {
        std::ofstream leaves(folder + "/AreaLeafes.dat", std::ios::binary | std::ios::trunc);
        put<uint8_t>(leaves, 1);
        for (int i = 0; i < areatree::kAreaCount; ++i) {
            IArea* area = tree.get(i);
            if (!area->isLeaf()) continue;
            auto* leaf = static_cast<AreaLeaf*>(area);
            if (leaf->elementIds.empty()) continue;
            put<int32_t>(leaves, i);
            put<int32_t>(leaves, static_cast<int32_t>(leaf->elementIds.size()));
            for (int32_t id : leaf->elementIds) put<int32_t>(leaves, id);
        }
    }

    if (!writeNames(folder + "/Names.dat", elements)) {
        result.error = "cannot write " + folder + "/Names.dat";
        return result;
    }
    if (withStaticData && !writeStaticData(folder, elements)) {
        result.error = "cannot write " + folder + "/AreaLeafesAcc.dat";
        return result;
    }

    if (!sci.save(chartDataFolder + "/" + sciName)) {
        result.error = "cannot write " + chartDataFolder + "/" + sciName;
        return result;
    }
    result.ok = true;
    result.elementCount = static_cast<int>(offsets.size());
    return result;
}

std::string syntheticDescription(int n, uint32_t seed, double west, double south, double east, double north,
                                 const std::string& vendor, const std::string& location) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> lon(west, east), lat(south, north), spread(-0.3, 0.3);
    std::ostringstream out;
    out.precision(17);
    out << "ChartVersion = 1\nVendor = " << vendor << "\nAreaName = Synthetic\nLocation = " << location << "\n";
    // Clusters of 50 points around random centres, as real data bunch around airfields.
    double cLon = 0, cLat = 0;
    for (int i = 0; i < n; ++i) {
        if (i % 50 == 0) {
            cLon = lon(random);
            cLat = lat(random);
        }
        out << "---\n";
        const double pLon = cLon + spread(random), pLat = cLat + spread(random);
        if (i % 3 == 2)
            out << "Type = MARK\nName = M" << i << "\nLong = " << pLon << "\nLat = " << pLat << "\n";
        else
            out << "Type = WAYPOINT\nIdent = W" << i << "\npub = 1\nLong = " << pLon << "\nLat = " << pLat << "\n";
    }
    return out.str();
}

}  // namespace chartfixture
