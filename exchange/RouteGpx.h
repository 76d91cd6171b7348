#pragma once
// Routes as GPX 1.1 text: read from the files planning tools write (a route's rtept, or with no
// route the file's wpt in order), through the XML reader for other programs' files
// (exchange/ForeignXml.h), and written as one rte.
#include <string>
#include <vector>

namespace exchange {

// The first lines of every GPX 1.1 file the program writes (tracks and routes), up to and with
// the opening gpx element.
inline constexpr const char* kGpxDocumentHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"Vantora\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";

// A point of a route: its name (cleaned by cleanRouteName; may be empty) and its place.
struct RoutePoint {
    std::string name;
    double latitude = 0.0;   // degrees, -90..90
    double longitude = 0.0;  // degrees, -180..180
    int line = 0;            // the line of the file that gives it (from 1); 0 when not read from a file
};

struct Route {
    std::string name;  // cleaned; may be empty
    std::vector<RoutePoint> points;
    // The file had no route with points: these are its waypoints, in the file's order.
    bool fromWaypoints = false;
    // Routes with points in the file; the first of them is the one read.
    int routesInFile = 0;
    // Of a route made of a plan: the points that had no name and are named by their number.
    int numberedPoints = 0;
};

// The largest GPX file read: a route of the most points a plan may hold is a few hundred
// kilobytes, a file with long tracks beside it a few megabytes.
constexpr unsigned long long kMaxGpxFileBytes = 64ull << 20;
// Names are cut to this many characters.
constexpr size_t kMaxRouteNameLength = 64;

// Reads the route of the GPX file. False with one line in error, naming the file, the line
// where there is one, and the reason: the file cannot be read or is too large, it is no
// well-formed XML (a NUL, an end tag that does not match, a second root, a declared entity), no
// GPX document (its root is not GPX's gpx) or ends before its root closes, a point's lat or lon
// is missing, no xsd:decimal or out of range, or the file has neither a route with points nor a
// waypoint. Only GPX's own elements count (by namespace and name): extensions are passed over.
bool readGpxRoute(const std::string& path, Route& route, std::string& error);
// The same on the file's text; fileLabel names it in the error.
bool parseGpxRoute(const std::string& text, const std::string& fileLabel, Route& route, std::string& error);

// The route as a GPX 1.1 document: one rte with the route's name and a rtept for each point
// with lat, lon (decimals, as many as reading them back needs) and name.
std::string gpxRouteText(const Route& route);

// Whether a character is one a list cannot show: the C0 and C1 controls and DEL.
bool isControlCharacter(wchar_t c);

// A name from outside made fit for the program's lists and files: invalid UTF-8 becomes '?',
// control characters are dropped, blanks (spaces, tabs, line breaks) at the ends go and runs of
// them inside become one space, and at most maxLength characters stay.
std::string cleanRouteName(const std::string& text, size_t maxLength = kMaxRouteNameLength);

}  // namespace exchange
