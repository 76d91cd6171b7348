#include "exchange/AirspaceImport.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <system_error>

#include "chart/AirspaceElement.h"
#include "chart/SubChartWriter.h"
#include "common/FileReplace.h"
#include "common/IniFile.h"
#include "common/RPCValues.h"
#include "common/StringHelpers.h"
#include "exchange/ExchangeCommand.h"

namespace exchange {

const char* const kImportedAirspacesName = "zz_ImportedAirspaces";
const char* const kDefaultChartVendor = "Vantora";

namespace airspaceunit {

namespace fs = std::filesystem;

std::string folderOf(const std::string& chartDataFolder) {
    std::string base = chartDataFolder;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
}

bool isUnitAnnouncement(const std::string& fileName) {
    const std::string prefix = kImportedAirspacesName;
    return fileName.size() >= prefix.size() + 4 && fileName.compare(0, prefix.size(), prefix) == 0 &&
           fileName.compare(fileName.size() - 4, 4, ".sci") == 0;
}

// The .sci name of the unit for its k-th vendor.
std::string announcementName(size_t k) {
    return std::string(kImportedAirspacesName) + (k == 0 ? "" : "." + std::to_string(k + 1)) + ".sci";
}

std::vector<std::string> unitAnnouncements(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (isUnitAnnouncement(name)) found.push_back(it->path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The vendors of the folder's other sub-charts, then the extra ones, then those the unit was
// announced for before, each once.
std::vector<std::string> vendorsOf(const std::string& folder, const std::vector<std::string>& more) {
    std::vector<std::string> paths;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".sci") == 0 && !isUnitAnnouncement(name))
            paths.push_back(it->path().string());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> vendors;
    auto take = [&vendors](const std::string& vendor) {
        if (!vendor.empty() && std::find(vendors.begin(), vendors.end(), vendor) == vendors.end())
            vendors.push_back(vendor);
    };
    for (const std::string& path : paths) take(IniFile(path).get("", "Vendor"));
    for (const std::string& vendor : more) take(vendor);
    for (const std::string& path : unitAnnouncements(folder)) take(IniFile(path).get("", "Vendor"));
    if (vendors.empty()) vendors.push_back(kDefaultChartVendor);
    return vendors;
}

// A fresh folder beside the unit's, for the new files before they replace the old ones.
std::string makeScratchFolder(const std::string& folder, const char* what) {
    std::string pattern = folder + "/." + kImportedAirspacesName + "." + what + "-XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) return std::string();
    // Readable by others as the rest of the chart data (mkdtemp makes it the owner's alone).
    std::error_code ec;
    fs::permissions(made,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    ec);
    return std::string(made);
}

void removeQuietly(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

// Scratch folders an import left when it was cut off (the program or the machine stopped).
void removeLeftovers(const std::string& folder) {
    const std::string prefix = std::string(".") + kImportedAirspacesName + ".";
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().compare(0, prefix.size(), prefix) == 0) found.push_back(it->path().string());
    for (const std::string& path : found) removeQuietly(path);
}

// The folder's files and the folder itself on the disk, before the folder takes its place: after a
// power loss the unit is the old one or the whole new one.
bool syncToDisk(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        paths.push_back(it->path().string());
    if (ec) return false;
    paths.push_back(folder);
    for (const std::string& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool synced = ::fsync(fd) == 0;
        ::close(fd);
        if (!synced) return false;
    }
    return true;
}

// Puts the folder `fresh` in the place of `target`; what was there is removed.
bool putInPlace(const std::string& fresh, const std::string& target, std::string& error) {
    std::error_code ec;
    if (!fs::exists(target, ec)) {
        if (::rename(fresh.c_str(), target.c_str()) == 0) return true;
        error = "cannot move the new airspaces to " + target + ": " + std::strerror(errno);
        return false;
    }
    if (!fs::is_directory(target, ec)) {
        error = target + " is in the way (it is not a folder)";
        return false;
    }
    // In one step where the file system allows it, so a reader finds the old or the new unit.
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        removeQuietly(fresh);
        return true;
    }
    const std::string aside = makeScratchFolder(fs::path(target).parent_path().string(), "old");
    if (aside.empty() || ::rmdir(aside.c_str()) != 0 || ::rename(target.c_str(), aside.c_str()) != 0) {
        error = "cannot replace " + target + ": " + std::strerror(errno);
        return false;
    }
    if (::rename(fresh.c_str(), target.c_str()) != 0) {
        error = "cannot move the new airspaces to " + target + ": " + std::strerror(errno);
        ::rename(aside.c_str(), target.c_str());
        return false;
    }
    removeQuietly(aside);
    return true;
}

std::unique_ptr<AirspaceElement> elementOf(const OpenAirAirspace& a) {
    auto e = std::make_unique<AirspaceElement>();
    e->airspaceClass = a.chartClass;
    e->name = a.name;
    e->top = a.top;
    e->topReference = a.topReference;
    e->bottom = a.bottom;
    e->bottomReference = a.bottomReference;
    e->vertices = a.outline;
    e->recalculateBoundingBox();
    return e;
}

}  // namespace airspaceunit

std::string describeSkipped(const std::string& file, const OpenAirSkipped& skipped) {
    return file + ":" + std::to_string(skipped.line) + ": airspace" +
           (skipped.name.empty() ? std::string() : " \"" + skipped.name + "\"") + " skipped: " + skipped.reason;
}

std::string airspacesAsGeoJson(const std::vector<OpenAirAirspace>& airspaces) {
    auto* features = new ArrayValue();
    features->elements.reserve(airspaces.size());
    for (const OpenAirAirspace& a : airspaces) {
        // Longitudes kept continuous along the ring (a ring across the 180th meridian goes on
        // past it), the ring closed, and anticlockwise as GeoJSON's exterior rings are.
        std::vector<ChartPosition> ring = a.outline;
        for (size_t i = 1; i < ring.size(); ++i) {
            while (ring[i].longitude - ring[i - 1].longitude > 180.0) ring[i].longitude -= 360.0;
            while (ring[i].longitude - ring[i - 1].longitude < -180.0) ring[i].longitude += 360.0;
        }
        double twiceArea = 0;
        for (size_t i = 0; i < ring.size(); ++i) {
            const ChartPosition& p = ring[i];
            const ChartPosition& q = ring[(i + 1) % ring.size()];
            twiceArea += p.longitude * q.latitude - q.longitude * p.latitude;
        }
        if (twiceArea < 0) std::reverse(ring.begin(), ring.end());
        if (!ring.empty()) ring.push_back(ring.front());
        auto* points = new ArrayValue();
        points->elements.reserve(ring.size());
        for (const ChartPosition& p : ring) {
            auto* pair = new ArrayValue();
            pair->elements = {new DoubleValue(p.longitude), new DoubleValue(p.latitude)};
            points->elements.push_back(pair);
        }
        auto* rings = new ArrayValue();
        rings->elements.push_back(points);
        auto* geometry = new ObjectValue();
        geometry->fields["type"] = new StringValue("Polygon");
        geometry->fields["coordinates"] = rings;
        auto* properties = new ObjectValue();
        properties->fields["name"] = new StringValue(a.name);
        properties->fields["class"] = new StringValue(a.chartClass);
        properties->fields["floor"] = new StringValue(describeLimit(a.bottom, a.bottomReference));
        properties->fields["ceiling"] = new StringValue(describeLimit(a.top, a.topReference));
        auto* feature = new ObjectValue();
        feature->fields["type"] = new StringValue("Feature");
        feature->fields["properties"] = properties;
        feature->fields["geometry"] = geometry;
        features->elements.push_back(feature);
    }
    ObjectValue collection;
    collection.fields["type"] = new StringValue("FeatureCollection");
    collection.fields["features"] = features;
    return convertRPCValueToJSONString(collection, true) + "\n";
}

AirspaceImportResult importAirspaces(const std::string& openAirPath, const std::string& chartDataFolder,
                                     const std::vector<std::string>& moreVendors, const std::string& geoJsonPath) {
    using namespace airspaceunit;
    AirspaceImportResult result;
    std::error_code ec;
    if (fs::is_directory(openAirPath, ec)) {
        result.error = openAirPath + ": a folder, not an OpenAir file";
        return result;
    }
    const auto size = fs::file_size(openAirPath, ec);
    if (!ec && size > kMaxOpenAirFileSize) {
        result.error = openAirPath + ": larger than " + std::to_string(kMaxOpenAirFileSize >> 20) +
                       " MB, which is no OpenAir file";
        return result;
    }
    std::string text;
    if (ec || !files::readWholeFile(openAirPath, text)) {
        result.error = openAirPath + ": cannot be read";
        return result;
    }
    OpenAirContents contents = readOpenAir(text);
    text.clear();
    result.skipped = contents.skipped;
    if (contents.airspaces.empty()) {
        result.error =
            openAirPath + (contents.skipped.empty() ? ": no airspace in the file"
                                                    : ": no airspace could be imported (" +
                                                          std::to_string(contents.skipped.size()) + " skipped)");
        return result;
    }

    const std::string folder = folderOf(chartDataFolder);
    if (!fs::is_directory(folder, ec)) {
        if (!fs::create_directory(folder, ec) || ec) {
            result.error = folder + ": the chart data folder cannot be made (" + ec.message() + ")";
            return result;
        }
    }
    removeLeftovers(folder);
    const std::string scratch = makeScratchFolder(folder, "new");
    if (scratch.empty()) {
        result.error = folder + ": cannot write there (" + std::strerror(errno) + ")";
        return result;
    }
    std::vector<std::unique_ptr<AirspaceElement>> elements;
    elements.reserve(contents.airspaces.size());
    SubChartWriter writer;
    for (const OpenAirAirspace& a : contents.airspaces) {
        elements.push_back(elementOf(a));
        writer.add(elements.back().get());
        // Found by search under their names, which the chart's airspaces themselves never give.
        if (!a.name.empty()) writer.addName(convertStringToUpper(a.name), writer.count() - 1);
    }
    std::string error;
    if (writer.write(scratch, true, error) && !syncToDisk(scratch))
        error = "the new files cannot be written to the disk";
    if (!error.empty()) {
        removeQuietly(scratch);
        result.error = folder + ": " + error;
        return result;
    }
    elements.clear();

    if (!geoJsonPath.empty() && !files::replaceFileAtomically(geoJsonPath, airspacesAsGeoJson(contents.airspaces))) {
        removeQuietly(scratch);
        result.error = geoJsonPath + ": cannot be written";
        return result;
    }
    const std::string target = folder + "/" + kImportedAirspacesName;
    if (!putInPlace(scratch, target, error)) {
        removeQuietly(scratch);
        result.error = error;
        return result;
    }

    result.vendors = vendorsOf(folder, moreVendors);
    std::set<std::string> written;
    for (size_t k = 0; k < result.vendors.size(); ++k) {
        IniFile sci;
        sci.set("", "AreaName", "Imported airspaces (" + fs::path(openAirPath).filename().string() + ")");
        sci.set("", "ChartVersion", "1");
        sci.set("", "Location", kImportedAirspacesName);
        sci.set("", "Vendor", result.vendors[k]);
        const std::string path = folder + "/" + announcementName(k);
        if (!sci.save(path)) {
            result.error = path + ": cannot be written";
            return result;
        }
        written.insert(path);
    }
    for (const std::string& path : unitAnnouncements(folder))
        if (written.count(path) == 0) fs::remove(path, ec);
    result.imported = static_cast<int>(contents.airspaces.size());
    result.ok = true;
    return result;
}

bool hasImportedAirspaces(const std::string& chartDataFolder) {
    using namespace airspaceunit;
    const std::string folder = folderOf(chartDataFolder);
    std::error_code ec;
    return !unitAnnouncements(folder).empty() || fs::exists(folder + "/" + kImportedAirspacesName, ec);
}

bool removeImportedAirspaces(const std::string& chartDataFolder, std::string& error) {
    using namespace airspaceunit;
    const std::string folder = folderOf(chartDataFolder);
    std::error_code ec;
    // The announcements first: none is left pointing at a folder half removed.
    for (const std::string& path : unitAnnouncements(folder)) {
        if (!fs::remove(path, ec) && ec) {
            error = path + ": cannot be removed (" + ec.message() + ")";
            return false;
        }
    }
    removeLeftovers(folder);
    const std::string target = folder + "/" + kImportedAirspacesName;
    if (!fs::exists(target, ec)) return true;
    fs::remove_all(target, ec);
    if (ec) {
        error = target + ": cannot be removed (" + ec.message() + ")";
        return false;
    }
    return true;
}

int runAirspaceImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> positional;
    std::string geoJson;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--geojson") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                err << "exchange airspace-import: --geojson needs a file name\n" << usageText();
                return kExitUsage;
            }
            geoJson = args[++i];
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            err << "exchange airspace-import: unknown option \"" << args[i] << "\"\n" << usageText();
            return kExitUsage;
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2 || positional[0].empty() || positional[1].empty()) {
        err << usageText();
        return kExitUsage;
    }
    const AirspaceImportResult result = importAirspaces(positional[0], positional[1], {}, geoJson);
    for (const OpenAirSkipped& s : result.skipped) err << describeSkipped(positional[0], s) << "\n";
    if (!result.ok) {
        err << "exchange: " << result.error << "\n";
        return kExitFailed;
    }
    out << "Imported " << result.imported << (result.imported == 1 ? " airspace" : " airspaces") << ", skipped "
        << result.skipped.size() << ", into " << airspaceunit::folderOf(positional[1]) << "/" << kImportedAirspacesName
        << " (chart vendor";
    for (size_t k = 0; k < result.vendors.size(); ++k) out << (k == 0 ? " " : ", ") << result.vendors[k];
    out << ")\n";
    return kExitOk;
}

}  // namespace exchange
