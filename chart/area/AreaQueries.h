#pragma once
// Spatial queries over the world-wide area tree: the leaves overlapping a rectangle, the leaves
// below listed areas, a set of areas of a size fitting a screen rectangle, the elements near a
// position and the elements in a corridor along a route leg.
//
// The queries reach the data only through IAreaElementSource: the tree by index, and of an
// element only what they need (position, type, the airport's heliport and private flags). The
// chart's element source implements it over its own getArea and getChartElement.
#include <functional>
#include <list>
#include <map>
#include <vector>

#include "chart/area/IArea.h"
#include "common/ChartPosition.h"

// One element found by the corridor query, all in metres.
struct AreaCorridorDistances {
    double alongTrack = 0.0;  // along the axis, from the corridor's start
    double distance = 0.0;    // straight from the corridor's start
    double crossTrack = 0.0;  // from the axis
};

// What the queries need of an element.
struct AreaElementPlace {
    ChartPosition position;
    int type = 10;           // IChartElement::Type; 7 is an airport
    bool heliport = false;   // airports only
    bool privateUse = false; // airports only
};

class IAreaElementSource {
public:
    virtual ~IAreaElementSource() = default;
    // The area with that index, null outside 0..431575.
    virtual IArea* getArea(int index) = 0;
    // False when no element has that id.
    virtual bool getElementPlace(int id, AreaElementPlace& place) = 0;
};

namespace areaquery {

constexpr double kMetresPerNM = 1852.0;
constexpr int kAirportType = 7;

// Leaves overlapping the rectangle (borders count), in tree pre-order; a rectangle crossing
// longitude 0/360 gives first its part east of 0, then its part west of 360.
std::list<int> getOverlappingLeafes(IAreaElementSource& source, ChartPosition nw, ChartPosition se);

// The leaves below each listed area (an area that is a leaf: itself), in pre-order, area after
// area; unknown indexes are skipped. The second form appends to `out`.
std::list<int> getLeafesFromAreaList(IAreaElementSource& source, const std::list<int>& areas);
void getLeafesFromAreaList(IAreaElementSource& source, std::list<int>& out, const std::vector<int>& areas);

// Areas covering the rectangle, each refined while it is larger than factor x the rectangle
// (square degrees). The latitudes may come in either order.
std::list<int> getBestFittingAreaList(IAreaElementSource& source, ChartPosition nw, ChartPosition se, double factor);

// Ids of the elements within radiusNM of the centre (great circle, planar when close). With
// airportsOnly only airports, never a private heliport. An element listed in several of the leaves
// looked at comes once per leaf. sortByDistance: nearest first, equal distances in found order.
std::list<int> findChartElementsInVicinity(IAreaElementSource& source, ChartPosition centre, double radiusNM,
                                           bool airportsOnly, bool sortByDistance);

// Enters into `out` every element of the corridor from `from` to `to`, widthNM wide: a rectangle
// in the local plane of `from`, from included, to excluded, the sides excluded, square ends. An id
// already in `out` takes the new distances; the other entries stay. `filter` sees each entry's id
// and 3 static bytes before the element is looked up; an empty filter takes every entry. A
// corridor whose ends coincide finds nothing.
void findChartElementsInCartesianCorridor(IAreaElementSource& source, std::map<int, AreaCorridorDistances>& out,
                                          const ChartPosition& from, const ChartPosition& to, double widthNM,
                                          const std::function<bool(int, unsigned char*)>& filter);

// Whether the area overlaps the rectangle, as the overlap and best-fit queries test it.
bool areaOverlaps(IArea* area, const ChartPosition& nw, const ChartPosition& se);

}  // namespace areaquery
