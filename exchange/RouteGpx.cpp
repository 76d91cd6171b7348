/*
 * Turns GPX text into a Route and a Route into GPX text. For reading, ForeignXml reports each
 * start, end and piece of text to GpxRouteReader, which tracks by depth whether it is in a route,
 * a point or a name. A point is checked when it opens, kept in pending while its name arrives, and
 * put into a list when it closes. Routes and waypoints are gathered side by side, because only
 * finish() can tell whether the waypoints are needed. finish() must come after the read, as it
 * also turns the reader's outcome into the error text.
 */
#include "exchange/RouteGpx.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "common/FileReplace.h"
#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "common/XMLParser.h"
#include "common/utf8.h"
#include "exchange/ForeignXml.h"

namespace exchange {

namespace {

// The namespaces of GPX 1.1 and 1.0; a file of neither names none (older writers leave it out).
const char* const kGpxNamespaces[] = {"http://www.topografix.com/GPX/1/1", "http://www.topografix.com/GPX/1/0", ""};

// The longest name text collected: names are cut far shorter, after blanks are folded.
constexpr size_t kMaxRawRouteNameBytes = 64u << 10;

bool isGpxBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A coordinate as GPX gives it, an xsd:decimal: blanks around, a sign, digits with at most one
// point and at least one digit ("+47.5", "-.5" and "8." are numbers; "1e3", "0x1" and "11,5" not).
bool readGpxRouteCoordinate(const std::string& raw, double& value) {
    size_t begin = 0, end = raw.size();
    while (begin < end && isGpxBlank(raw[begin])) ++begin;
    while (end > begin && isGpxBlank(raw[end - 1])) --end;
    // The sign is stepped over by hand because from_chars takes a minus but no plus. "-.5" is read
    // as .5 and negated at the end; a second sign, as in "--5", fails in the loop below.
    const bool negative = begin < end && raw[begin] == '-';
    if (begin < end && (raw[begin] == '+' || raw[begin] == '-')) ++begin;
    bool digit = false, point = false;
    // Stricter than from_chars, which would also accept words such as "inf" and "nan".
    for (size_t i = begin; i < end; ++i) {
        if (raw[i] >= '0' && raw[i] <= '9') {
            digit = true;
        } else if (raw[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // Refuses an empty text, a lone sign and a lone point.
    if (!digit) return false;
    const std::from_chars_result parsed =
        std::from_chars(raw.data() + begin, raw.data() + end, value, std::chars_format::fixed);
    // A number too large for a double sets ec, and parsed.ptr must reach the end so that no part
    // of the text is left unread.
    if (parsed.ec != std::errc() || parsed.ptr != raw.data() + end) return false;
    if (negative) value = -value;
    return std::isfinite(value);
}

// Collects the route points and waypoints of a GPX document as expat reports its elements.
class GpxRouteReader : public ForeignXmlHandler {
public:
    GpxRouteReader(ForeignXml& xml, const std::string& fileLabel) : xml(xml), fileLabel(fileLabel) {}

    // Depths count from 1: gpx is 1, rte or wpt 2, rtept 3, and a route point's name 4.
    void onStart(const ForeignXmlElement& element) override {
        const size_t depth = static_cast<size_t>(element.depth);
        // The vector grows to the deepest element and never shrinks, so the slot is cleared at
        // every start. Without that, an rte that has ended would leave its flag set for the next
        // element at depth 2, and an rtept inside that one would pass as a route point.
        if (open.size() < depth) open.resize(depth);
        open[depth - 1] = false;
        if (depth == 1) {
            bool known = false;
            for (const char* space : kGpxNamespaces) known = known || element.space == space;
            if (element.name != "gpx")
                xml.refuse("this is no GPX file: it begins with <" + element.name + ">, not <gpx>");
            else if (!known)
                xml.refuse("this is no GPX file: its <gpx> is of the namespace \"" + element.space + "\"");
            // Later elements are compared with this namespace, so a GPX 1.0 root takes only 1.0
            // elements and a root without a namespace only elements without one.
            gpx = element.space;
            return;
        }
        // GPX's own elements only (by namespace and local name): those of extensions are passed over.
        const bool parentIsRoute = open[depth - 2];
        // The root has returned above, so depth is at least 2 and the parent's slot, depth - 2,
        // exists. For an rtept at depth 3 that is open[1], the slot of the rte.
        if (depth == 2 && element.is(gpx, "rte")) {
            open[depth - 1] = true;
            routes.emplace_back();
        } else if (depth == 3 && parentIsRoute && element.is(gpx, "rtept")) {
            // The point is added only when it closes, so its number is the size so far plus one.
            startPoint(element, true, "route point " + std::to_string(routes.back().points.size() + 1));
        } else if (depth == 2 && element.is(gpx, "wpt")) {
            startPoint(element, false, "waypoint " + std::to_string(waypoints.size() + 1));
        } else if (element.is(gpx, "name") &&
                   ((inPoint && element.depth == pointDepth + 1) || (!inPoint && depth == 3 && parentIsRoute))) {
            // Only a name directly inside the current point or directly inside the rte gets here;
            // deeper ones fail the depth test. When there are two, the later replaces the earlier,
            // since the text starts afresh.
            nameDepth = element.depth;
            nameText.clear();
        }
    }

    // A name closes before the point around it, so it is looked at first and its text lands in
    // pending before pending is copied into a list. Ends of other elements match neither depth and
    // do nothing.
    void onEnd(int depth) override {
        if (nameDepth != 0 && depth == nameDepth) {
            nameDepth = 0;
            if (inPoint)
                pending.name = cleanRouteName(nameText);
            else
                routes.back().name = cleanRouteName(nameText);
        } else if (inPoint && depth == pointDepth) {
            inPoint = false;
            if (pointInRoute)
                routes.back().points.push_back(pending);
            else
                waypoints.push_back(pending);
        }
    }

    // Expat may hand over one text in several pieces, so they are appended. Text of elements
    // nested in the name has another depth and is left out.
    void onText(int depth, const char* data, size_t length) override {
        if (nameDepth == 0 || depth != nameDepth) return;
        // The inner min keeps the subtraction from wrapping; once 64 KiB are collected, room is 0
        // and further text is dropped.
        const size_t room = kMaxRawRouteNameBytes - std::min(kMaxRawRouteNameBytes, nameText.size());
        nameText.append(data, std::min(length, room));
    }

    // The route read, or false with the error.
    bool finish(ForeignXml::Outcome outcome, Route& route, std::string& error) {
        // For every outcome but read, the function returns with error set and the caller's route
        // untouched.
        switch (outcome) {
            case ForeignXml::Outcome::read:
                break;
            case ForeignXml::Outcome::noElement:
                error = fileLabel + ": this is no GPX file (no <gpx> element)";
                return false;
            case ForeignXml::Outcome::cutShort:
                error = fileLabel + ": the file ends before its GPX document does (cut short?); nothing was read";
                return false;
            case ForeignXml::Outcome::malformed:
            case ForeignXml::Outcome::refused:
                error = fileLabel + (xml.line() > 0 ? ":" + std::to_string(xml.line()) : std::string()) + ": " +
                        xml.reason();
                return false;
        }
        route = Route();
        for (Route& candidate : routes) {
            if (candidate.points.empty()) continue;
            // The copy brings a count of 0 with it, so the increment must follow it. Routes of 0,
            // 4 and 2 points give the second one, with routesInFile 2.
            if (route.routesInFile == 0) route = candidate;
            ++route.routesInFile;
        }
        // Waypoints stand in only when no route has a point; beside a usable route they are
        // ignored.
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
    // A point's place, checked as its element opens; its name follows inside.
    void startPoint(const ForeignXmlElement& element, bool ofRoute, const std::string& what) {
        pending = RoutePoint();
        pending.line = element.line;
        const struct {
            const char* attribute;
            const char* word;
            double limit;
            double* value;
        } fields[] = {{"lat", "latitude", 90.0, &pending.latitude}, {"lon", "longitude", 180.0, &pending.longitude}};
        // Latitude is checked first, and the first fault refuses the document. The limits belong
        // to the range: 90 passes, 90.1 does not.
        for (const auto& field : fields) {
            const std::string* found = element.attribute(field.attribute);
            if (found == nullptr) {
                xml.refuse(what + " has no " + field.attribute + " (its " + field.word + ")");
                return;
            }
            if (!readGpxRouteCoordinate(*found, *field.value)) {
                xml.refuse(what + ": the " + field.word + " \"" + *found + "\" is no number");
                return;
            }
            if (std::fabs(*field.value) > field.limit) {
                xml.refuse(what + ": the " + field.word + " " + *found + " is outside -" +
                           convertToString(field.limit) + ".." + convertToString(field.limit));
                return;
            }
        }
        // Set only after both coordinates have passed, so a refused point never counts as open and
        // is never added to a list.
        inPoint = true;
        pointInRoute = ofRoute;
        pointDepth = element.depth;
    }

    ForeignXml& xml;
    std::string fileLabel;
    std::string gpx;         // the namespace of the document's gpx element
    std::vector<bool> open;  // per depth from 1: whether the element open there is a route
    std::vector<Route> routes;
    std::vector<RoutePoint> waypoints;
    // Holds a point's data only while inPoint is true; pointInRoute and pointDepth belong to the
    // same point.
    RoutePoint pending;
    bool inPoint = false;
    bool pointInRoute = false;
    int pointDepth = 0;  // the depth of the point being read
    int nameDepth = 0;   // the depth of the name element being read; 0 outside one
    std::string nameText;
};

}  // namespace

bool parseGpxRoute(const std::string& text, const std::string& fileLabel, Route& route, std::string& error) {
    // Repeats the check of readGpxRoute for callers that bring the text themselves.
    if (text.size() > kMaxGpxFileBytes) {
        error = fileLabel + ": the file is larger than " + std::to_string(kMaxGpxFileBytes >> 20) +
                " MiB, which no route needs";
        return false;
    }
    ForeignXml xml;
    GpxRouteReader reader(xml, fileLabel);
    const ForeignXml::Outcome outcome = xml.read(text, reader);
    return reader.finish(outcome, route, error);
}

bool readGpxRoute(const std::string& path, Route& route, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // ec is tested first because file_size returns the largest possible number on failure, and a
    // missing file would then be reported as too large.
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

// Names are escaped, and an empty name leaves its element out instead of writing an empty one.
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

bool isControlCharacter(wchar_t c) {
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

// A blank is only noted, and written as one space before the next character that is kept. So "  A
// \t B " gives "A B", with nothing at the ends.
std::string cleanRouteName(const std::string& text, size_t maxLength) {
    const std::wstring wide = convertUtf8ToWString(text);
    std::wstring out;
    bool blank = false;
    for (wchar_t c : wide) {
        if (c == L' ' || c == L'\t' || c == L'\n' || c == L'\r') {
            blank = true;
            continue;
        }
        // Comes after the test for blanks, because tabs and line breaks are control characters
        // too: the other way round, "A<tab>B" would become "AB".
        if (isControlCharacter(c)) continue;
        if (blank && !out.empty()) out += L' ';
        blank = false;
        // The space just added may fill or pass the limit, hence the cut and the trim after the
        // loop. With maxLength 3, "ab cd" stops at "ab " and ends as "ab".
        if (out.size() >= maxLength) break;
        out += c;
    }
    if (out.size() > maxLength) out.resize(maxLength);
    while (!out.empty() && out.back() == L' ') out.pop_back();
    return convertWStringToUtf8String(out);
}

}  // namespace exchange
