#pragma once
// The demo chart of the default run: the committed sub-chart of data/demo/chart/ (the airports,
// coastlines and country borders of public data, see SOURCES.md there) installed into a new
// user-data folder's ChartData, where the chart database finds it as the program's own vendor.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/IniFile.h"

namespace seeding {

// The committed chart, relative to the application folder (the build copies data/ there).
constexpr const char* kDemoChartSource = "data/demo/chart";

// Copies the sub-charts of `source` (each .sci file and the folder its Location names) into `chartData`
// when the pilot has no chart data there yet: no .sci file and none of the names to be copied.
// Nothing is ever overwritten. The folder is copied before its .sci file, so an interrupted copy
// leaves no announced sub-chart. False, with a line on standard error, when a copy failed; a
// missing source is said and is no failure (the program runs without chart data).
inline bool installDemoChart(const std::string& source, const std::string& chartData) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(source, ec)) {
        std::fprintf(stderr, "The demo chart %s is missing: the first start has no chart data\n", source.c_str());
        return true;
    }
    std::vector<fs::path> scis;
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".sci") scis.push_back(it->path());
    if (ec || scis.empty()) {
        std::fprintf(stderr, "The demo chart %s holds no sub-chart\n", source.c_str());
        return true;
    }
    fs::create_directories(chartData, ec);
    for (fs::directory_iterator it(chartData, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".sci") return true;  // the pilot's own chart data
    if (ec) {
        std::fprintf(stderr, "Could not list the chart data folder %s: %s\n", chartData.c_str(), ec.message().c_str());
        return false;
    }
    for (const fs::path& sci : scis) {
        // Only a folder beside the .sci file is taken along.
        const std::string location = IniFile(sci.string()).get("", "Location");
        if (location.empty() || location.find('/') != std::string::npos || location == "." || location == "..") {
            std::fprintf(stderr, "The demo chart %s names no folder beside it\n", sci.c_str());
            continue;
        }
        const fs::path sciTarget = fs::path(chartData) / sci.filename();
        const fs::path folderTarget = fs::path(chartData) / location;
        if (fs::exists(sciTarget, ec) || fs::exists(folderTarget, ec)) continue;
        fs::copy(sci.parent_path() / location, folderTarget, fs::copy_options::recursive, ec);
        if (!ec) fs::copy_file(sci, sciTarget, fs::copy_options::none, ec);
        if (ec) {
            std::fprintf(stderr, "Could not copy the demo chart %s into %s: %s\n", sci.c_str(), chartData.c_str(),
                         ec.message().c_str());
            return false;
        }
    }
    return true;
}

}  // namespace seeding
