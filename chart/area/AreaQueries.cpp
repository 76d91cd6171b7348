/*
 * Answers spatial queries by walking the area tree downwards, from the root or from listed areas.
 * Areas and element places are fetched through the IAreaElementSource passed in, and no state is
 * kept between calls. The rectangle queries reduce their corners and share overlaps() as the test
 * that cuts off subtrees. The vicinity and corridor queries have two stages: a coarse pass picks
 * leaves, then a distance test decides on the elements those leaves list.
 */
#include "chart/area/AreaQueries.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "chart/area/AreaTree.h"
#include "common/Matrix.h"
#include "common/mathUtils.h"

namespace areaquery {
namespace {

using Vec2 = Matrix<2, 1, double>;

// Closed intervals [p, q] and [r, s].
bool intervalsOverlap(double p, double q, double r, double s) {
    // The first two terms catch an end of [p, q] inside [r, s], the third [p, q] enclosing [r, s].
    // Touching counts: [0, 45] and [45, 90] overlap.
    return (r <= p && p <= s) || (r <= q && q <= s) || (p <= r && s <= q);
}

// A query rectangle reduced once: west, north, east, south.
struct Reduced {
    double w, n, e, s;
};

Reduced reduce(const ChartPosition& nw, const ChartPosition& se) {
    return Reduced{Angle0to360(nw.longitude), Latitudinize(nw.latitude), Angle0to360(se.longitude),
                   Latitudinize(se.latitude)};
}

bool overlaps(IArea* area, const Reduced& q) {
    const ChartPosition aNW = area->getNWEdge();
    const ChartPosition aSE = area->getSEEdge();
    bool longitude;
    // West greater than east means the rectangle crosses longitude 0/360, so it is tested as two
    // ranges: 350 to 10 becomes [350, 360] and [0, 10].
    if (q.w <= q.e)
        longitude = intervalsOverlap(aNW.longitude, aSE.longitude, q.w, q.e);
    else
        longitude = intervalsOverlap(aNW.longitude, aSE.longitude, q.w, 360.0) ||
                    intervalsOverlap(aNW.longitude, aSE.longitude, 0.0, q.e);
    return longitude && intervalsOverlap(aSE.latitude, aNW.latitude, q.s, q.n);
}

void fillOverlappingLeafes(IAreaElementSource& source, std::list<int>& out, int index, const Reduced& q) {
    IArea* area = source.getArea(index);
    if (!area || !overlaps(area, q)) return;
    if (area->isLeaf()) {
        out.push_back(index);
        return;
    }
    for (int child : static_cast<AreaNode*>(area)->children) fillOverlappingLeafes(source, out, child, q);
}

// Square degrees, not true surface: the root gives 180 x 360 = 64800. The threshold of
// getBestFittingAreaList has the same unit.
double sizeOf(IArea* area) {
    const ChartPosition nw = area->getNWEdge();
    const ChartPosition se = area->getSEEdge();
    return std::fabs((nw.latitude - se.latitude) * (se.longitude - nw.longitude));
}

// Refines an area only while it is larger than the threshold. With a threshold of 100, an area of
// 400 hands over to its overlapping children, while a child of exactly 100 is kept whole. An area
// none of whose children overlap is kept as well.
void bestFitting(IAreaElementSource& source, std::list<int>& out, int index, IArea* area, double size,
                 double threshold, const Reduced& q) {
    if (area->isLeaf()) {
        out.push_back(index);
        return;
    }
    bool taken = false;
    for (int child : static_cast<AreaNode*>(area)->children) {
        IArea* c = source.getArea(child);
        if (!c || !overlaps(c, q) || !(size > threshold)) continue;
        bestFitting(source, out, child, c, sizeOf(c), threshold, q);
        taken = true;
    }
    if (!taken) out.push_back(index);
}

// The static bytes of entry k, or the "could not be built" marker when the leaf has none for it.
unsigned char* staticBytesOf(AreaLeaf* leaf, std::size_t k, unsigned char* spare) {
    // The whole triple must exist: entry 4 uses bytes 12 to 14 and needs a size of at least 15.
    if (3 * k + 2 < leaf->staticData.size()) return &leaf->staticData[3 * k];
    spare[0] = spare[1] = spare[2] = 0xFF;
    return spare;
}

void appendElementsInVicinity(IAreaElementSource& source, std::list<int>& out, IArea* area,
                              const ChartPosition& centre, double radius, bool airportsOnly) {
    if (!area->isLeaf()) {
        for (int child : static_cast<AreaNode*>(area)->children)
            if (IArea* c = source.getArea(child)) appendElementsInVicinity(source, out, c, centre, radius, airportsOnly);
        return;
    }
    AreaLeaf* leaf = static_cast<AreaLeaf*>(area);
    unsigned char spare[3];
    for (std::size_t k = 0; k < leaf->elementIds.size(); ++k) {
        const int id = leaf->elementIds[k];
        // A cheap test on the stored byte before the element is looked up. The marker for absent
        // bytes gives 0xFF & 0x3F = 63, not the airport type, so such entries are passed over.
        if (airportsOnly && (staticBytesOf(leaf, k, spare)[0] & 0x3F) != kAirportType) continue;
        AreaElementPlace place;
        if (!source.getElementPlace(id, place)) continue;
        if (airportsOnly && place.type != kAirportType) continue;
        // Applies whether or not airportsOnly is set.
        if (place.type == kAirportType && place.heliport && place.privateUse) continue;
        if (calcDistance2(centre, place.position) <= radius) out.push_back(id);
    }
}

Vec2 project(const ChartPosition& origin, const ChartPosition& p) {
    const irr::core::vector3d<irr::f64> v = ChartPosition2Vector3df64(origin, p, 0.0, 10000.0);
    Vec2 m;
    m[0] = v.X;
    m[1] = v.Z;
    return m;
}

double dot(const Vec2& a, const Vec2& b) {
    return a[0] * b[0] + a[1] * b[1];
}

// Lives in the plane around `from`, which is its zero point. u has length 1, so dot(p, u) is
// directly the distance along the axis.
struct Corridor {
    ChartPosition from;
    Vec2 u;
    double length;
    double halfWidth;
};

void leafesCloseToCorridor(IAreaElementSource& source, std::list<int>& out, int index, const Corridor& c) {
    IArea* area = source.getArea(index);
    if (!area) return;
    // The root spans the whole globe: its two corners project onto one meridian, which says
    // nothing of where it lies, and it holds every corridor anyway.
    if (index != 0) {
        const Vec2 a = project(c.from, area->getNWEdge());
        const Vec2 b = project(c.from, area->getSEEdge());
        Vec2 centre;
        centre[0] = 0.5 * a[0] + 0.5 * b[0];
        centre[1] = 0.5 * a[1] + 0.5 * b[1];
        // Replaces the area by a circle around its projected centre, through its corners. With
        // radius 5000 and length 20000, t must lie between -5000 and 25000. This only chooses
        // candidates; their elements are measured later.
        const double radius = std::sqrt(calcSquareSumNorm(centre - a));
        const double t = dot(centre, c.u);
        if (!(-radius < t && t < c.length + radius)) return;
        // Pythagoras gives the centre's distance from the axis; max() keeps a difference rounded
        // below zero from turning into NaN.
        if (std::sqrt(std::max(0.0, calcSquareSumNorm(centre) - t * t)) > radius + c.halfWidth) return;
    }
    if (area->isLeaf()) {
        out.push_back(index);
        return;
    }
    for (int child : static_cast<AreaNode*>(area)->children) leafesCloseToCorridor(source, out, child, c);
}

}  // namespace

bool areaOverlaps(IArea* area, const ChartPosition& nw, const ChartPosition& se) {
    return overlaps(area, reduce(nw, se));
}

std::list<int> getOverlappingLeafes(IAreaElementSource& source, ChartPosition nw, ChartPosition se) {
    const double W = Angle360(nw.longitude);
    const double N = Latitudinize(nw.latitude);
    const double E = Angle360(se.longitude);
    const double S = Latitudinize(se.latitude);
    std::list<int> out;
    // A rectangle from 350 to 10 is walked as 0 to 10, then 350 to 359.999. The results are joined
    // as they come, so a leaf overlapping both parts is listed twice.
    if (W > E) {
        fillOverlappingLeafes(source, out, 0, reduce(ChartPosition{0.0, N}, ChartPosition{E, S}));
        fillOverlappingLeafes(source, out, 0, reduce(ChartPosition{W, N}, ChartPosition{359.999, S}));
    } else {
        fillOverlappingLeafes(source, out, 0, reduce(ChartPosition{W, N}, ChartPosition{E, S}));
    }
    return out;
}

void getLeafesFromAreaList(IAreaElementSource& source, std::list<int>& out, const std::vector<int>& areas) {
    for (int index : areas) {
        IArea* area = source.getArea(index);
        if (!area) continue;
        if (area->isLeaf())
            out.push_back(index);
        else
            getLeafesFromAreaList(source, out, static_cast<AreaNode*>(area)->children);
    }
}

std::list<int> getLeafesFromAreaList(IAreaElementSource& source, const std::list<int>& areas) {
    std::list<int> out;
    getLeafesFromAreaList(source, out, std::vector<int>(areas.begin(), areas.end()));
    return out;
}

std::list<int> getBestFittingAreaList(IAreaElementSource& source, ChartPosition nw, ChartPosition se, double factor) {
    const double W = Angle360(nw.longitude);
    const double N = Latitudinize(nw.latitude);
    const double E = Angle360(se.longitude);
    const double S = Latitudinize(se.latitude);
    std::list<int> out;
    if (W > E) {
        // The guard also ends the recursion: with W = 359.9995 and E = 359.999 the call would get
        // the same longitudes again. The western part comes first here, unlike in
        // getOverlappingLeafes.
        if (W < 359.999) out = getBestFittingAreaList(source, ChartPosition{W, N}, ChartPosition{359.999, S}, factor);
        // E = 0 would leave a strip of zero width, whose threshold of 0 refines down to the
        // leaves.
        if (E > 0.0) out.splice(out.end(), getBestFittingAreaList(source, ChartPosition{0.0, N}, ChartPosition{E, S}, factor));
        return out;
    }
    const double top = std::max(N, S);
    const double bottom = std::min(N, S);
    const double threshold = std::fabs((E - W) * (top - bottom)) * factor;
    IArea* root = source.getArea(0);
    if (!root) return out;
    bestFitting(source, out, 0, root, sizeOf(root), threshold, reduce(ChartPosition{W, top}, ChartPosition{E, bottom}));
    return out;
}

std::list<int> findChartElementsInVicinity(IAreaElementSource& source, ChartPosition centre, double radiusNM,
                                           bool airportsOnly, bool sortByDistance) {
    const double radius = radiusNM * kMetresPerNM;
    ChartPosition nw, se;
    calcRectangleAround(nw, se, centre, 2.0 * radius);
    std::list<int> out;
    for (int index : getOverlappingLeafes(source, nw, se))
        if (IArea* area = source.getArea(index)) appendElementsInVicinity(source, out, area, centre, radius, airportsOnly);
    if (sortByDistance) {
        // Distances are computed once, before sorting. The comparator looks at them alone, because
        // comparing whole pairs would order ties by id.
        std::vector<std::pair<double, int>> keyed;
        keyed.reserve(out.size());
        for (int id : out) {
            AreaElementPlace place;
            source.getElementPlace(id, place);
            keyed.emplace_back(calcDistance2(centre, place.position), id);
        }
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a.first < b.first; });
        out.clear();
        for (const auto& k : keyed) out.push_back(k.second);
    }
    return out;
}

void findChartElementsInCartesianCorridor(IAreaElementSource& source, std::map<int, AreaCorridorDistances>& out,
                                          const ChartPosition& from, const ChartPosition& to, double widthNM,
                                          const std::function<bool(int, unsigned char*)>& filter) {
    Corridor c;
    c.from = from;
    c.halfWidth = widthNM * 0.5 * kMetresPerNM;
    const Vec2 axis = project(from, to);
    c.length = std::sqrt(calcSquareSumNorm(axis));
    // No direction to measure along; nothing can lie in [0, 0).
    if (!(c.length > 0.0)) return;
    c.u = axis / c.length;
    std::list<int> leaves;
    leafesCloseToCorridor(source, leaves, 0, c);
    unsigned char spare[3];
    for (int index : leaves) {
        AreaLeaf* leaf = static_cast<AreaLeaf*>(source.getArea(index));
        for (std::size_t k = 0; k < leaf->elementIds.size(); ++k) {
            const int id = leaf->elementIds[k];
            // Runs before the lookup, so refused ids cost no element access. The pointer leads
            // into the leaf's own bytes or to the reused spare.
            if (filter && !filter(id, staticBytesOf(leaf, k, spare))) continue;
            AreaElementPlace place;
            if (!source.getElementPlace(id, place)) continue;
            const Vec2 p = project(from, place.position);
            const double t = dot(p, c.u);
            if (!(t >= 0.0 && t < c.length)) continue;
            const double d = std::sqrt(calcSquareSumNorm(p));
            // With u = (1, 0) and p = (3000, 4000), t = 3000, d = 5000 and e = 4000. A 5 NM
            // corridor (half width 4630 m) takes the element, a 4 NM one (3704 m) does not. e does
            // not tell the side.
            const double e = std::sqrt(std::max(0.0, d * d - t * t));
            if (e < c.halfWidth) out[id] = AreaCorridorDistances{t, d, e};
        }
    }
}

}  // namespace areaquery
