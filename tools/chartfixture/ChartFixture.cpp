/*
 * Turns a text description into a sub-chart on disk. The text is cut into blocks; the first is
 * parsed as the announcement and fixes the target folder, and the others become records handed to
 * one SubChartWriter in block order, either as raw bytes or as elements built by the chart's own
 * factories. The writer produces the data files first, and the announcement is saved last, so a
 * failure on the way returns an error before the .sci is written. The synthetic generator produces
 * text for this same path.
 */
#include "tools/chartfixture/ChartFixture.h"

#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "chart/ChartElementFactories.h"
#include "chart/IChartElement.h"
#include "chart/SubChartWriter.h"
#include "common/IniFile.h"

namespace chartfixture {
namespace {

// Starts with one block, so the caller may use blocks[0] even for empty text. Each separator opens
// a new block, which means that a separator on the last line leaves an empty block at the end.
std::vector<std::string> splitBlocks(const std::string& text) {
    std::vector<std::string> blocks(1);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Without this, a description with CRLF line ends would yield "---\r", which does not
        // match the separator.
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
        // Near the end of the string, compare looks only at the characters that are left, so a
        // cut-off escape is no match and is copied as it is.
        if (s.compare(i, 4, "\\x02") == 0) {
            out += '\x02';
            // Together with the loop's own increment this skips all four characters of the escape.
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Appends to bytes, so on failure the pairs converted so far remain in it and the caller has to
// discard them. "0A ff" gives the two bytes 0x0A and 0xFF; empty text succeeds with none.
bool parseHex(const std::string& text, std::string& bytes) {
    std::string digits;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
    if (digits.size() % 2 != 0) return false;
    for (size_t i = 0; i < digits.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = digits.substr(i, 2);
        const long v = std::strtol(pair.c_str(), &end, 16);
        // strtol stops at the first character it cannot use: for "4G" end is one past the start,
        // and the text is refused.
        if (end != pair.c_str() + 2) return false;
        bytes += static_cast<char>(v);
    }
    return true;
}

// Makes each factory of the table in turn and asks it for its type name; the first match creates
// the element. The factory is gone once this returns, while the element lives on with the caller.
// Null means that no factory has that name.
std::unique_ptr<IChartElement> makeElement(const std::string& type) {
    for (const ChartElementFactoryEntry& entry : chartElementFactoryTable()) {
        const std::unique_ptr<IChartElementFactory> factory(entry.make(nullptr));
        if (factory->getStringDescriptor() == type) return std::unique_ptr<IChartElement>(factory->Create(nullptr));
    }
    return nullptr;
}

}  // namespace

Result writeSubChart(const std::string& description, const std::string& chartDataFolder, const std::string& sciName,
                     bool withStaticData) {
    Result result;
    const std::vector<std::string> blocks = splitBlocks(description);
    IniFile sci;
    sci.setFromString(blocks[0].c_str());
    const std::string location = sci.get("", "Location");
    // The location is appended to the chart data folder, so absolute paths and anything containing
    // ".." are refused, even a plain name such as "a..b".
    if (location.empty() || location[0] == '/' || location.find("..") != std::string::npos) {
        result.error = "the .sci block needs a Location inside the chart data folder";
        return result;
    }
    const std::string folder = chartDataFolder + "/" + location;
    std::error_code ec;
    // The error_code form reports failure without throwing, and a folder that already exists is
    // not an error.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        result.error = "cannot create " + folder + ": " + ec.message();
        return result;
    }

    // Kept alive until the writer has written them.
    std::vector<std::unique_ptr<IChartElement>> elements;
    SubChartWriter writer;
    for (size_t b = 1; b < blocks.size(); ++b) {
        // Block 0 is the announcement, so the number in error messages is the element's local
        // index.
        const int k = static_cast<int>(b - 1);
        IniFile ini;
        ini.setFromString(unescapeControl(blocks[b]).c_str());
        // Hex is looked at before Type, so a block holding both is written as raw bytes.
        if (ini.isAvailable("", "Hex")) {
            std::string bytes;
            if (!parseHex(ini.get("", "Hex"), bytes)) {
                result.error = "element " + std::to_string(k) + ": Hex is not a string of byte pairs";
                return result;
            }
            writer.addRecord(bytes);
            continue;
        }
        const std::string type = ini.get("", "Type");
        std::unique_ptr<IChartElement> element = makeElement(type);
        if (!element) {
            result.error = "element " + std::to_string(k) + ": kind \"" + type + "\" cannot be written";
            return result;
        }
        element->setFromIni(&ini);
        writer.add(element.get());
        // Moving the unique_ptr leaves the element at its address, so the pointer just given to
        // the writer stays valid.
        elements.push_back(std::move(element));
    }
    if (!writer.write(folder, withStaticData, result.error)) return result;

    if (!sci.save(chartDataFolder + "/" + sciName)) {
        result.error = "cannot write " + chartDataFolder + "/" + sciName;
        return result;
    }
    result.ok = true;
    result.elementCount = writer.count();
    return result;
}

// The seed fixes the sequence of random numbers, so repeated calls with the same arguments give
// the same text.
std::string syntheticDescription(int n, uint32_t seed, double west, double south, double east, double north,
                                 const std::string& vendor, const std::string& location) {
    std::mt19937 random(seed);
    // Points lie up to 0.3 degrees from their cluster's centre, so some can fall slightly outside
    // the region.
    std::uniform_real_distribution<double> lon(west, east), lat(south, north), spread(-0.3, 0.3);
    std::ostringstream out;
    // Seventeen significant digits are enough for a double to survive the trip through text
    // unchanged.
    out.precision(17);
    out << "ChartVersion = 1\nVendor = " << vendor << "\nAreaName = Synthetic\nLocation = " << location << "\n";
    // Clusters of 50 points around random centres, as real data bunch around airfields.
    double cLon = 0, cLat = 0;
    for (int i = 0; i < n; ++i) {
        // A new centre is drawn at elements 0, 50, 100 and so on: 120 elements make three
        // clusters, the last with 20 points.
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
