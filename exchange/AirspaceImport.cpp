#include "exchange/AirspaceImport.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <system_error>
#include <unordered_map>

#include "chart/AirspaceElement.h"
#include "chart/RemarkExtensions.h"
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
    const std::string journal = prefix + "journal";
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0 && name != journal) found.push_back(it->path().string());
    }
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

// The hook tests use to fail or cut off an import at each of its steps.
AirspaceImportStepHook& stepHook() {
    static AirspaceImportStepHook hook;
    return hook;
}

// Thrown where a test cuts an import off, as a kill would: nothing after it runs.
struct CutOff {};

// Whether the step may go on; false when it is to fail (errno EIO then).
bool step(const std::string& what) {
    const AirspaceImportStepHook& hook = stepHook();
    if (!hook) return true;
    switch (hook(what)) {
        case ImportStep::Proceed:
            return true;
        case ImportStep::Fail:
            errno = EIO;
            return false;
        case ImportStep::CutOff:
            break;
    }
    throw CutOff{};
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool moveTo(const std::string& from, const std::string& to) {
    return step("rename " + fs::path(from).filename().string() + " to " + to) &&
           ::rename(from.c_str(), to.c_str()) == 0;
}

bool syncPath(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// The open import: where its staged files are, and which way it goes when it is completed (at
// the next import or the program's start): forward once everything is staged, back before.
struct Journal {
    bool forward = false;
    // Whether everything was staged (and so may have been put in place).
    bool staged = false;
    std::string scratch;                     // the staging folder's name in the chart data folder
    std::string geoJson;                     // absolute; empty without GeoJSON output
    std::string geoJsonNew;                  // the staged GeoJSON beside it (named after it and the staging folder)
    std::string geoJsonOld;                  // the GeoJSON that was there, kept under a second name until the end
    std::vector<std::string> announcements;  // the new unit's .sci names
};

std::string journalPath(const std::string& folder) {
    return folder + "/." + kImportedAirspacesName + ".journal";
}

// The GeoJSON output and its staged and kept names beside it.
void setGeoJsonPaths(Journal& j, const std::string geoJson) {
    j.geoJson = j.geoJsonNew = j.geoJsonOld = std::string();
    if (geoJson.empty()) return;
    std::error_code ec;
    const fs::path geo = fs::absolute(geoJson, ec);
    const std::string tag = j.scratch.substr(j.scratch.rfind('-'));
    j.geoJson = geo.string();
    j.geoJsonNew = (geo.parent_path() / ("." + geo.filename().string() + ".new" + tag)).string();
    j.geoJsonOld = (geo.parent_path() / ("." + geo.filename().string() + ".old" + tag)).string();
}

bool writeJournal(const std::string& folder, const Journal& j) {
    std::string text = std::string("direction=") + (j.forward ? "forward" : "back") + (j.staged ? "\nstaged=1" : "") +
                       "\nscratch=" + j.scratch + "\ngeojson=" + j.geoJson + "\n";
    for (const std::string& name : j.announcements) text += "sci=" + name + "\n";
    return step("write the journal") && files::replaceFileAtomically(journalPath(folder), text) && syncPath(folder);
}

bool readJournal(const std::string& folder, Journal& j) {
    std::string text;
    if (!files::readWholeFile(journalPath(folder), text)) return false;
    std::istringstream lines(text);
    std::string line;
    bool haveDirection = false;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "direction") {
            j.forward = value == "forward";
            haveDirection = true;
        } else if (key == "staged") {
            j.staged = value == "1";
        } else if (key == "scratch") {
            j.scratch = value;
        } else if (key == "geojson") {
            j.geoJson = value;
        } else if (key == "sci" && isUnitAnnouncement(value) && value.find('/') == std::string::npos) {
            j.announcements.push_back(value);
        }
    }
    // Only a staging folder of this unit is ever touched.
    const std::string prefix = std::string(".") + kImportedAirspacesName + ".new-";
    if (!haveDirection || j.scratch.compare(0, prefix.size(), prefix) != 0 ||
        j.scratch.find('/') != std::string::npos || j.scratch.find("..") != std::string::npos)
        return false;
    // The GeoJSON's second names follow from its own, never from the journal's text.
    setGeoJsonPaths(j, j.geoJson);
    return j.geoJson.empty() || fs::path(j.geoJson).is_absolute();
}

// A second name for the file, or a copy on the disk where the file system has no links (a memory
// stick); the copy is written whole under a name of its own first.
bool keepCopy(const std::string& path, const std::string& copy) {
    if (::link(path.c_str(), copy.c_str()) == 0) return true;
    std::string bytes;
    if (!files::readWholeFile(path, bytes)) return false;
    const std::string partial = copy + ".part";
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool written = files::writeAllTo(fd, bytes) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (written && ::rename(partial.c_str(), copy.c_str()) == 0) return true;
    ::unlink(partial.c_str());
    return false;
}

// Puts the staged unit, its announcements and the GeoJSON in place. Each step finds by what is
// where whether it was done, so the whole can be run again from wherever it was cut off.
bool applyForward(const std::string& folder, const Journal& j, std::string& error) {
    const std::string scratch = folder + "/" + j.scratch;
    const std::string target = folder + "/" + kImportedAirspacesName;
    auto failed = [&error](const std::string& what) {
        error = what + ": " + std::strerror(errno);
        return false;
    };
    // The unit: the old one into the staging folder, the new one in its place.
    if (exists(scratch + "/unit")) {
        if (exists(target) && !exists(scratch + "/old") && !moveTo(target, scratch + "/old"))
            return failed("cannot move the old airspaces aside");
        if (!moveTo(scratch + "/unit", target)) return failed("cannot move the new airspaces to " + target);
    }
    // The announcements: the old ones aside, the new ones in.
    std::error_code ec;
    fs::create_directory(scratch + "/oldsci", ec);
    for (const std::string& name : j.announcements) {
        if (!exists(scratch + "/sci/" + name)) continue;
        if (exists(folder + "/" + name) && !exists(scratch + "/oldsci/" + name) &&
            !moveTo(folder + "/" + name, scratch + "/oldsci/" + name))
            return failed("cannot move " + name + " aside");
        if (!moveTo(scratch + "/sci/" + name, folder + "/" + name)) return failed("cannot put " + name + " in place");
    }
    for (const std::string& path : unitAnnouncements(folder)) {
        const std::string name = fs::path(path).filename().string();
        if (std::find(j.announcements.begin(), j.announcements.end(), name) != j.announcements.end()) continue;
        if (!moveTo(path, scratch + "/oldsci/" + name)) return failed("cannot take " + name + " away");
    }
    // The GeoJSON, the one there before kept under a second name until the end.
    if (!j.geoJson.empty() && exists(j.geoJsonNew)) {
        if (exists(j.geoJson) && !exists(j.geoJsonOld) &&
            !(step("keep the old GeoJSON") && keepCopy(j.geoJson, j.geoJsonOld)))
            return failed("cannot keep " + j.geoJson);
        if (!moveTo(j.geoJsonNew, j.geoJson)) return failed("cannot put " + j.geoJson + " in place");
    }
    return true;
}

// The reverse: what was put in place goes back to the staging folder, what was there comes back.
bool applyBack(const std::string& folder, const Journal& j, std::string& error) {
    const std::string scratch = folder + "/" + j.scratch;
    const std::string target = folder + "/" + kImportedAirspacesName;
    if (!j.staged) return true;  // nothing was put in place yet
    bool ok = true;
    auto back = [&](const std::string& from, const std::string& to) {
        if (::rename(from.c_str(), to.c_str()) != 0) {
            error = "cannot put " + to + " back: " + std::strerror(errno);
            ok = false;
        }
    };
    if (!j.geoJson.empty()) {
        if (!exists(j.geoJsonNew) && exists(j.geoJson)) back(j.geoJson, j.geoJsonNew);
        if (exists(j.geoJsonOld)) back(j.geoJsonOld, j.geoJson);
    }
    for (const std::string& name : j.announcements)
        if (!exists(scratch + "/sci/" + name) && exists(folder + "/" + name))
            back(folder + "/" + name, scratch + "/sci/" + name);
    std::error_code ec;
    for (fs::directory_iterator it(scratch + "/oldsci", ec), end; !ec && it != end; it.increment(ec))
        back(it->path().string(), folder + "/" + it->path().filename().string());
    if (!exists(scratch + "/unit") && exists(target)) back(target, scratch + "/unit");
    if (exists(scratch + "/old") && !exists(target)) back(scratch + "/old", target);
    return ok;
}

// Takes away what the import staged and kept; the journal last.
void finishImport(const std::string& folder, const Journal& j) {
    std::error_code ec;
    if (!j.geoJsonNew.empty()) fs::remove(j.geoJsonNew, ec);
    if (!j.geoJsonOld.empty()) {
        fs::remove(j.geoJsonOld, ec);
        fs::remove(j.geoJsonOld + ".part", ec);
    }
    removeQuietly(folder + "/" + j.scratch);
    syncPath(folder);
    fs::remove(journalPath(folder), ec);
    syncPath(folder);
}

// An import that was cut off (the program or the machine stopped) is completed when everything
// was staged, and undone otherwise; then what it left is taken away.
bool completeOpenImport(const std::string& folder, std::string& error) {
    if (!exists(journalPath(folder))) return true;
    Journal j;
    if (!readJournal(folder, j)) {
        // Not a journal this program wrote: left alone, only the staging folders go.
        error = journalPath(folder) + ": not understood";
        return false;
    }
    bool ok = j.forward ? applyForward(folder, j, error) : applyBack(folder, j, error);
    if (!ok && j.forward) {
        j.forward = false;
        ok = writeJournal(folder, j) && applyBack(folder, j, error);
    }
    if (!ok) return false;
    finishImport(folder, j);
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
    // What the details page shows of the extended records: activation times as the remark text,
    // frequency, station and transponder code as the remark's values.
    std::string times;
    for (const std::string& t : a.activationTimes) times += (times.empty() ? "Active: " : "; ") + t;
    std::unordered_map<std::string, std::string> values;
    if (!a.frequency.empty()) values["fr"] = a.frequency;
    if (!a.station.empty()) values["fn"] = a.station;
    if (!a.transponderCode.empty()) values["t"] = a.transponderCode;
    e->remarks = addExtensionsToRemark(times, values);
    e->recalculateBoundingBox();
    return e;
}

}  // namespace airspaceunit

std::string describeSkipped(const std::string& file, const OpenAirSkipped& skipped) {
    return file + ":" + std::to_string(skipped.line) + ": airspace" +
           (skipped.name.empty() ? std::string() : " \"" + skipped.name + "\"") + " skipped: " + skipped.reason;
}

namespace geojsonrings {

using Ring = std::vector<ChartPosition>;

double twiceSignedArea(const Ring& ring) {
    double twiceArea = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const ChartPosition& p = ring[i];
        const ChartPosition& q = ring[(i + 1) % ring.size()];
        twiceArea += p.longitude * q.latitude - q.longitude * p.latitude;
    }
    return twiceArea;
}

// The part of the ring with longitudes on the given side of x (Sutherland-Hodgman: the strip a
// part is cut to is convex), crossings placed on x.
Ring clipAt(const Ring& ring, double x, bool keepBelow) {
    Ring out;
    auto inside = [&](const ChartPosition& p) { return keepBelow ? p.longitude <= x : p.longitude >= x; };
    for (size_t i = 0; i < ring.size(); ++i) {
        const ChartPosition& p = ring[i];
        const ChartPosition& q = ring[(i + 1) % ring.size()];
        if (inside(p)) out.push_back(p);
        if (inside(p) != inside(q) && p.longitude != q.longitude) {
            const double f = (x - p.longitude) / (q.longitude - p.longitude);
            const ChartPosition c{x, p.latitude + (q.latitude - p.latitude) * f};
            if (out.empty() || out.back().longitude != c.longitude || out.back().latitude != c.latitude)
                out.push_back(c);
        }
    }
    return out;
}

// The outline as GeoJSON rings (RFC 7946): longitudes within -180..180, so a ring across the
// 180th meridian is split there into one ring on either side; a ring around a pole is closed
// over the pole; each ring anticlockwise (the right-hand rule for exterior rings), not yet closed.
std::vector<Ring> ringsOf(const Ring& outline) {
    Ring ring = outline;
    // Longitudes continuous along the ring.
    for (size_t i = 1; i < ring.size(); ++i) {
        while (ring[i].longitude - ring[i - 1].longitude > 180.0) ring[i].longitude -= 360.0;
        while (ring[i].longitude - ring[i - 1].longitude < -180.0) ring[i].longitude += 360.0;
    }
    if (ring.size() < 3) return {};
    // A ring that goes once round the earth encloses a pole: the one on its side. It is started
    // where it crosses the 180th meridian and closed over the pole there, so it is one ring from
    // -180 to 180 (rings of one polygon must not share an edge).
    const double closing = outline.front().longitude - ring.back().longitude;
    const double around = ring.back().longitude - ring.front().longitude + std::remainder(closing, 360.0);
    if (std::fabs(around) > 180.0) {
        double latitudes = 0;
        for (const ChartPosition& p : ring) latitudes += p.latitude;
        const double pole = latitudes > 0 ? 90.0 : -90.0;
        const size_t n = ring.size();
        auto at = [&](size_t i) {
            ChartPosition p = ring[i % n];
            if (i >= n) p.longitude += around;
            return p;
        };
        auto strip = [](double longitude) { return std::floor((longitude + 180.0) / 360.0); };
        Ring started;
        for (size_t i = 0; i < n; ++i) {
            const ChartPosition p = at(i), q = at(i + 1);
            if (strip(p.longitude) == strip(q.longitude)) continue;
            const double meridian = std::max(strip(p.longitude), strip(q.longitude)) * 360.0 - 180.0;
            const double f = (meridian - p.longitude) / (q.longitude - p.longitude);
            const ChartPosition crossing{meridian, p.latitude + (q.latitude - p.latitude) * f};
            started.push_back(crossing);
            for (size_t k = i + 1; k <= i + n; ++k) started.push_back(at(k));
            started.push_back(ChartPosition{meridian + around, crossing.latitude});
            started.push_back(ChartPosition{meridian + around, pole});
            started.push_back(ChartPosition{meridian, pole});
            break;
        }
        ring = std::move(started);
    }
    double west = ring[0].longitude, east = west;
    for (const ChartPosition& p : ring) {
        west = std::min(west, p.longitude);
        east = std::max(east, p.longitude);
    }
    std::vector<Ring> rings;
    // Each 360-degree strip the ring reaches, moved back into -180..180.
    for (double from = std::floor((west + 180.0) / 360.0) * 360.0 - 180.0; from < east; from += 360.0) {
        Ring part = clipAt(clipAt(ring, from, false), from + 360.0, true);
        if (part.size() < 3) continue;
        for (ChartPosition& p : part) p.longitude -= from + 180.0;
        const double area = twiceSignedArea(part);
        if (area == 0.0) continue;
        if (area < 0) std::reverse(part.begin(), part.end());
        rings.push_back(std::move(part));
    }
    return rings;
}

ArrayValue* coordinatesOf(Ring ring) {
    ring.push_back(ring.front());
    auto* points = new ArrayValue();
    points->elements.reserve(ring.size());
    for (const ChartPosition& p : ring) {
        auto* pair = new ArrayValue();
        pair->elements = {new DoubleValue(p.longitude), new DoubleValue(p.latitude)};
        points->elements.push_back(pair);
    }
    auto* rings = new ArrayValue();
    rings->elements.push_back(points);
    return rings;
}

}  // namespace geojsonrings

std::string airspacesAsGeoJson(const std::vector<OpenAirAirspace>& airspaces) {
    using namespace geojsonrings;
    auto* features = new ArrayValue();
    features->elements.reserve(airspaces.size());
    for (const OpenAirAirspace& a : airspaces) {
        const std::vector<Ring> rings = ringsOf(a.outline);
        if (rings.empty()) continue;
        auto* geometry = new ObjectValue();
        if (rings.size() == 1) {
            geometry->fields["type"] = new StringValue("Polygon");
            geometry->fields["coordinates"] = coordinatesOf(rings[0]);
        } else {
            geometry->fields["type"] = new StringValue("MultiPolygon");
            auto* polygons = new ArrayValue();
            for (const Ring& ring : rings) polygons->elements.push_back(coordinatesOf(ring));
            geometry->fields["coordinates"] = polygons;
        }
        auto* properties = new ObjectValue();
        properties->fields["name"] = new StringValue(a.name);
        properties->fields["class"] = new StringValue(a.chartClass);
        properties->fields["floor"] = new StringValue(describeLimit(a.bottom, a.bottomReference));
        properties->fields["ceiling"] = new StringValue(describeLimit(a.top, a.topReference));
        if (!a.identifier.empty()) properties->fields["identifier"] = new StringValue(a.identifier);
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
    if (contents.stoppedLine != 0) {
        result.error = openAirPath + ":" + std::to_string(contents.stoppedLine) + ": " + contents.stopReason +
                       "; nothing imported";
        return result;
    }
    result.skipped = contents.skipped;
    if (contents.airspaces.empty()) {
        result.error =
            openAirPath + (contents.skipped.empty() ? ": no airspace in the file"
                                                    : ": no airspace could be imported (" +
                                                          std::to_string(contents.skipped.size()) + " skipped)");
        return result;
    }
    if (geoJsonPath.find('\n') != std::string::npos) {
        result.error = "the GeoJSON file name holds a line break";
        return result;
    }

    const std::string folder = folderOf(chartDataFolder);
    if (!fs::is_directory(folder, ec)) {
        if (!fs::create_directory(folder, ec) || ec) {
            result.error = folder + ": the chart data folder cannot be made (" + ec.message() + ")";
            return result;
        }
    }
    try {
        std::string error;
        if (!completeOpenImport(folder, error)) {
            result.error = folder + ": an earlier import cannot be completed (" + error + ")";
            return result;
        }
        removeLeftovers(folder);
        const std::string target = folder + "/" + kImportedAirspacesName;
        if (exists(target) && !fs::is_directory(target, ec)) {
            result.error = target + " is in the way (it is not a folder)";
            return result;
        }
        const std::string scratch = makeScratchFolder(folder, "new");
        if (scratch.empty()) {
            result.error = folder + ": cannot write there (" + std::strerror(errno) + ")";
            return result;
        }
        Journal journal;
        journal.scratch = fs::path(scratch).filename().string();
        setGeoJsonPaths(journal, geoJsonPath);
        result.vendors = vendorsOf(folder, moreVendors);
        for (size_t k = 0; k < result.vendors.size(); ++k) journal.announcements.push_back(announcementName(k));
        // Undone if cut off while staging: the journal names what the staging may leave.
        auto giveUp = [&](const std::string& why) {
            finishImport(folder, journal);
            result.error = why;
            result.vendors.clear();
            return result;
        };
        if (!writeJournal(folder, journal)) {
            removeQuietly(scratch);
            std::error_code ignored;
            fs::remove(journalPath(folder), ignored);
            result.error = folder + ": cannot write there (" + std::strerror(errno) + ")";
            result.vendors.clear();
            return result;
        }

        // Everything staged first: the unit's files, its announcements and the GeoJSON.
        std::vector<std::unique_ptr<AirspaceElement>> elements;
        elements.reserve(contents.airspaces.size());
        SubChartWriter writer;
        for (const OpenAirAirspace& a : contents.airspaces) {
            elements.push_back(elementOf(a));
            writer.add(elements.back().get());
            // Found by search under their names, which the chart's airspaces themselves never give.
            if (!a.name.empty()) writer.addName(convertStringToUpper(a.name), writer.count() - 1);
        }
        const std::string unit = scratch + "/unit";
        if (!fs::create_directory(unit, ec) || !step("write the airspaces"))
            return giveUp(folder + ": cannot write there");
        if (!writer.write(unit, true, error)) return giveUp(folder + ": " + error);
        if (!syncToDisk(unit)) return giveUp(folder + ": the new files cannot be written to the disk");
        elements.clear();
        fs::create_directory(scratch + "/sci", ec);
        for (size_t k = 0; k < result.vendors.size(); ++k) {
            IniFile sci;
            sci.set("", "AreaName", "Imported airspaces (" + fs::path(openAirPath).filename().string() + ")");
            sci.set("", "ChartVersion", "1");
            sci.set("", "Location", kImportedAirspacesName);
            sci.set("", "Vendor", result.vendors[k]);
            const std::string path = scratch + "/sci/" + journal.announcements[k];
            if (!step("write " + journal.announcements[k]) || !sci.save(path))
                return giveUp(folder + "/" + journal.announcements[k] + ": cannot be written");
        }
        if (!syncToDisk(scratch + "/sci") || !syncPath(scratch))
            return giveUp(folder + ": the new files cannot be written to the disk");
        if (!journal.geoJson.empty()) {
            const int fd = !step("write the GeoJSON")
                               ? -1
                               : ::open(journal.geoJsonNew.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            bool written = fd >= 0 && files::writeAllTo(fd, airspacesAsGeoJson(contents.airspaces)) && ::fsync(fd) == 0;
            if (fd >= 0) written = ::close(fd) == 0 && written;
            if (!written) return giveUp(geoJsonPath + ": cannot be written");
        }

        // Committed: from here on the import is completed, also by the next one or the program's
        // start when this one is cut off.
        journal.forward = journal.staged = true;
        if (!writeJournal(folder, journal)) {
            journal.forward = journal.staged = false;
            return giveUp(folder + ": cannot write there (" + std::strerror(errno) + ")");
        }
        if (!applyForward(folder, journal, error)) {
            // Undone in the journal's order; a failure there is completed at the next start.
            journal.forward = false;
            std::string undoError;
            if (!writeJournal(folder, journal) || !applyBack(folder, journal, undoError)) {
                result.error = folder + ": " + error + "; the import is undone at the next start";
                result.vendors.clear();
                return result;
            }
            return giveUp(folder + ": " + error);
        }
        // Cut off here, the next start only takes away what is left.
        step("take away what was staged");
        finishImport(folder, journal);
    } catch (const CutOff&) {
        result.error = "cut off";
        result.vendors.clear();
        return result;
    }
    result.imported = static_cast<int>(contents.airspaces.size());
    result.ok = true;
    return result;
}

bool completeAirspaceImport(const std::string& chartDataFolder, std::string& error) {
    using namespace airspaceunit;
    const std::string folder = folderOf(chartDataFolder);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return true;
    if (!completeOpenImport(folder, error)) return false;
    removeLeftovers(folder);
    return true;
}

void setAirspaceImportStepHook(AirspaceImportStepHook hook) {
    airspaceunit::stepHook() = std::move(hook);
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
    if (fs::is_directory(folder, ec) && !completeOpenImport(folder, error)) return false;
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
