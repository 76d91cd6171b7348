#pragma once
// Writes small sub-charts from text descriptions, for tests, demos and benchmarks.
//
// A description is made of text blocks separated by lines "---". The first block holds the keys
// of the sub-chart's .sci announcement (ChartVersion, Vendor, AreaName, Location). Every further
// block is one element: block k after the .sci block (counting from 0) is the element with local
// index k. An element block is the element in its user-made INI form ("Type = MARK", "Long = ...";
// the four characters \x02 stand for the byte 0x02). A block may instead hold a key "Hex": the
// whole record (type tag and payload) as hexadecimal digits, blanks ignored, for values the INI
// form cannot express; such a record is neither placed in the area tree nor named.
//
// Written: <folder>/<name>.sci and, in <folder>/<Location>/, ElementOffsets.dat, Elements.dat,
// AreaLeafes.dat and Names.dat; AreaLeafesAcc.dat only when asked for.
#include <cstdint>
#include <string>

namespace chartfixture {

struct Result {
    bool ok = false;
    std::string error;
    int elementCount = 0;
};

// Writes the sub-chart of the description into the chart data folder under the .sci name.
Result writeSubChart(const std::string& description, const std::string& chartDataFolder, const std::string& sciName,
                     bool withStaticData = false);

// The description of n seeded waypoints and marks clustered over the region (degrees), vendor
// and location as given; every third element a mark.
std::string syntheticDescription(int n, uint32_t seed, double west, double south, double east, double north,
                                 const std::string& vendor, const std::string& location);

}  // namespace chartfixture
