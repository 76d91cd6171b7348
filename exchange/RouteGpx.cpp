#include "exchange/RouteGpx.h"

#include <cmath>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "common/FileReplace.h"
#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "common/XMLParser.h"
#include "common/utf8.h"
#include "gui/AMLParseCallback.h"
#include "gui/AMLTextHelpers.h"

namespace exchange {

namespace {

// A coordinate as GPX writes it (xsd:decimal): an optional minus, digits with at most one point.
bool readGpxRouteCoordinate(const std::string& raw, double& value) {
    std::string text = raw;
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (!isADouble(text) || text.find_first_of("0123456789") == std::string::npos) return false;
    if (text.find('-', 1) != std::string::npos) return false;
    value = convertStringTo<double>(text);
    return std::isfinite(value);
}

// Collects the route points and waypoints as the parser reports the elements.
class GpxRouteReader : public IParsingCallback {
public:
    explicit GpxRouteReader(const std::string& fileLabel) : fileLabel(fileLabel) {}

    void OnOpenTag(XMLParser* parser) override {
        XMLTag* tag = parser->getCurrentDOM();
        if (tag == nullptr) return;
        // A document type declaration is read as an element that never closes.
        if (!tag->name.empty() && tag->name[0] == '!') {
            parser->domBack();
            return;
        }
        ++depth;
        if (failed()) return;
        const int line = parser->getCurrentLine() + 1;
        if (depth == 1) {
            sawRoot = true;
            if (tag->name != "gpx") fail(line, "this is no GPX file: it begins with <" + tag->name + ">, not <gpx>");
            return;
        }
        if (depth >= XMLParser::kMaxOpenElements) {
            fail(line, "the elements are nested deeper than " + std::to_string(XMLParser::kMaxOpenElements));
            return;
        }
        const std::string parent = tag->parent != nullptr ? tag->parent->name : std::string();
        if (depth == 2 && tag->name == "rte") {
            routes.emplace_back();
        } else if (depth == 3 && tag->name == "rtept" && parent == "rte") {
            startPoint(*tag, line, "route point " + std::to_string(routes.back().points.size() + 1));
        } else if (depth == 2 && tag->name == "wpt") {
            startPoint(*tag, line, "waypoint " + std::to_string(waypoints.size() + 1));
        }
    }

    void OnCloseTag(XMLParser* parser) override {
        XMLTag* tag = parser->getCurrentDOM();
        if (tag == nullptr) return;
        const int level = depth--;  // the closing element's
        if (failed()) return;
        const std::string parent = tag->parent != nullptr ? tag->parent->name : std::string();
        if (tag->name == "name" && inPoint && level == pointDepth) {
            pending.name = cleanRouteName(decodeAMLReferences(tag->content.str()));
        } else if (tag->name == "name" && level == 3 && parent == "rte") {
            routes.back().name = cleanRouteName(decodeAMLReferences(tag->content.str()));
        } else if (inPoint && level == pointDepth - 1) {
            inPoint = false;
            if (tag->name == "rtept")
                routes.back().points.push_back(pending);
            else
                waypoints.push_back(pending);
        } else if (level == 1 && tag->name == "gpx") {
            closed = true;
        }
    }

    // The route read, or false with the error.
    bool finish(Route& route, std::string& error) {
        if (!failed() && !sawRoot) message = fileLabel + ": this is no GPX file (no <gpx> element)";
        if (!failed() && !closed)
            message = fileLabel + ": the file ends before its GPX document does (cut short?); nothing was read";
        if (failed()) {
            error = message;
            return false;
        }
        route = Route();
        for (Route& candidate : routes) {
            if (candidate.points.empty()) continue;
            if (route.routesInFile == 0) route = candidate;
            ++route.routesInFile;
        }
        if (route.routesInFile == 0) {
            if (waypoints.empty()) {
                error = fileLabel + ": the file has no route with points and no waypoints";
                return false;
            }
            route.points = waypoints;
            route.fromWaypoints = true;
        }
        return true;
    }

private:
    bool failed() const { return !message.empty(); }
    void fail(int line, const std::string& reason) {
        if (!failed()) message = fileLabel + ":" + std::to_string(line) + ": " + reason;
    }

    // A point's place, checked as its tag opens; its name follows inside.
    void startPoint(const XMLTag& tag, int line, const std::string& what) {
        pending = RoutePoint();
        pending.line = line;
        const struct {
            const char* attribute;
            const char* word;
            double limit;
            double* value;
        } fields[] = {{"lat", "latitude", 90.0, &pending.latitude}, {"lon", "longitude", 180.0, &pending.longitude}};
        for (const auto& field : fields) {
            const auto found = tag.attributes.find(field.attribute);
            if (found == tag.attributes.end()) {
                fail(line, what + " has no " + field.attribute + " (its " + field.word + ")");
                return;
            }
            if (!readGpxRouteCoordinate(found->second, *field.value)) {
                fail(line, what + ": the " + field.word + " \"" + found->second + "\" is no number");
                return;
            }
            if (std::fabs(*field.value) > field.limit) {
                fail(line, what + ": the " + field.word + " " + found->second + " is outside -" +
                               convertToString(field.limit) + ".." + convertToString(field.limit));
                return;
            }
        }
        inPoint = true;
        pointDepth = depth + 1;
    }

    std::string fileLabel;
    std::string message;
    int depth = 0;
    bool sawRoot = false;
    bool closed = false;
    std::vector<Route> routes;
    std::vector<RoutePoint> waypoints;
    RoutePoint pending;
    bool inPoint = false;
    int pointDepth = 0;  // the depth of a point's own children
};

}  // namespace

bool parseGpxRoute(const std::string& text, const std::string& fileLabel, Route& route, std::string& error) {
    GpxRouteReader reader(fileLabel);
    XMLParser parser(&reader);
    for (char c : text) parser.parse(c);
    return reader.finish(route, error);
}

bool readGpxRoute(const std::string& path, Route& route, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxGpxFileBytes) {
        error = path + ": the file is larger than " + std::to_string(kMaxGpxFileBytes >> 20) +
                " MiB, which no route needs";
        return false;
    }
    std::string text;
    if (ec || !files::readWholeFile(path, text)) {
        error = path + ": the file cannot be read";
        return false;
    }
    return parseGpxRoute(text, path, route, error);
}

std::string gpxRouteText(const Route& route) {
    std::string out = std::string(kGpxDocumentHead) + "  <rte>\n";
    if (!route.name.empty()) out += "    <name>" + escapeXMLText(route.name) + "</name>\n";
    for (const RoutePoint& point : route.points) {
        out += "    <rtept lat=\"" + roundTripDecimalText(point.latitude) + "\" lon=\"" +
               roundTripDecimalText(point.longitude) + "\">";
        if (!point.name.empty()) out += "<name>" + escapeXMLText(point.name) + "</name>";
        out += "</rtept>\n";
    }
    out += "  </rte>\n</gpx>\n";
    return out;
}

std::string cleanRouteName(const std::string& text, size_t maxLength) {
    const std::wstring wide = convertUtf8ToWString(text);
    std::wstring out;
    bool blank = false;
    for (wchar_t c : wide) {
        if (c == L' ' || c == L'\t') {
            blank = true;
            continue;
        }
        if (c < 0x20 || (c >= 0x7f && c < 0xa0)) continue;
        if (blank && !out.empty()) out += L' ';
        blank = false;
        if (out.size() >= maxLength) break;
        out += c;
    }
    if (out.size() > maxLength) out.resize(maxLength);
    while (!out.empty() && out.back() == L' ') out.pop_back();
    return convertWStringToUtf8String(out);
}

}  // namespace exchange
