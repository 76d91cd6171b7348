// Area queries over the tree: overlap, leaves of areas, best fit, vicinity and corridor, with the
// examples worked out by hand from the tree's numbering.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "chart/area/AreaQueries.h"
#include "chart/area/AreaTree.h"
#include "common/mathUtils.h"

namespace {

// A tree and elements held by id; counts the element look-ups.
class TestSource : public IAreaElementSource {
public:
    IArea* getArea(int index) override { return tree->get(index); }
    // Each call is counted, also for an unknown id, which returns false and leaves place
    // untouched.
    bool getElementPlace(int id, AreaElementPlace& place) override {
        ++lookups;
        auto it = places.find(id);
        if (it == places.end()) return false;
        place = it->second;
        return true;
    }
    // The place goes into the map and the id into the tree, starting at the root, because a query
    // finds ids through the tree and then asks getElementPlace for their places. The type is also
    // the first static byte, so it has to fit in 0 to 255.
    void add(int id, AreaElementPlace place) {
        places[id] = place;
        const unsigned char bytes[3] = {static_cast<unsigned char>(place.type), 0, 0};
        updateAreaTree(tree->get(0), {place.position}, bytes, id, tree->areas());
    }
    void clear() {
        // The map is the list of ids to take out of the tree, so it is emptied last. Cleared
        // first, it would leave the elements in the tree for the next test.
        for (const auto& p : places) deleteElementFromAreaTree(p.first, tree->areas());
        places.clear();
        lookups = 0;
    }
    // The leaf whose inside holds the position (not on a border).
    int leafAt(ChartPosition p) {
        // Goes down from the root to the child that holds the position until a leaf is reached.
        // The position must lie within some child at each level: otherwise index would not change
        // and the loop would not end.
        int index = 0;
        while (!tree->get(index)->isLeaf()) {
            for (int child : static_cast<AreaNode*>(tree->get(index))->children)
                if (tree->get(child)->isInside(p)) {
                    index = child;
                    break;
                }
        }
        return index;
    }

    // One tree serves the whole suite, since its 431576 areas need building just once. Tests
    // therefore share it and must remove what they add.
    static AreaTree* tree;
    std::map<int, AreaElementPlace> places;
    int lookups = 0;
};
AreaTree* TestSource::tree = nullptr;

class AreaQueriesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TestSource::tree = new AreaTree(); }
    static void TearDownTestSuite() {
        delete TestSource::tree;
        TestSource::tree = nullptr;
    }
    // The source is new for each test but the tree is not, so the elements are taken out here.
    void TearDown() override { source.clear(); }
    TestSource source;
};

AreaElementPlace at(double lon, double lat, int type = 4, bool heliport = false, bool privateUse = false) {
    AreaElementPlace p;
    p.position = ChartPosition{lon, lat};
    p.type = type;
    p.heliport = heliport;
    p.privateUse = privateUse;
    return p;
}

// A position `east` and `north` metres from the origin in its local plane.
ChartPosition offset(ChartPosition origin, double east, double north) {
    // In the local plane x points east and z north; y, the height, stays zero. The longitude is
    // then brought into 0 to 360, the range in which the tree's areas are numbered.
    ChartPosition p = Vector3df642ChartPosition(origin, irr::core::vector3d<irr::f64>(east, 0.0, north));
    p.longitude = Angle0to360(p.longitude);
    return p;
}

TEST_F(AreaQueriesTest, OverlappingLeafes) {
    // The corners are north-west, then south-east, so a west edge of 359.8 and an east edge of 0.2
    // mean a view across Greenwich. Leaves are half a degree wide, so 0.25 and 359.75 are
    // mid-leaf. Lists compare in order: the leaves east of 0 come first, north before south.
    const std::list<int> acrossGreenwich = areaquery::getOverlappingLeafes(source, {359.8, 0.2}, {0.2, -0.2});
    const std::list<int> expected = {source.leafAt({0.25, 0.25}), source.leafAt({0.25, -0.25}),
                                     source.leafAt({359.75, 0.25}), source.leafAt({359.75, -0.25})};
    EXPECT_EQ(acrossGreenwich, expected);
    // The east edge lies on the border of two leaves: both.
    EXPECT_EQ(areaquery::getOverlappingLeafes(source, {11.6, 48.4}, {12.0, 48.1}), (std::list<int>{18171, 18244}));
    // West longitudes given negative.
    EXPECT_EQ(areaquery::getOverlappingLeafes(source, {-0.4, 0.4}, {-0.1, 0.1}), std::list<int>{source.leafAt({359.75, 0.25})});
}

// The area 18169 is replaced by its two leaves, and 7, a leaf already, passes through. Indices
// outside the tree are dropped: -5, and 431576, which is one past the last. The repeated 18170 is
// listed again, so the result may hold duplicates.
TEST_F(AreaQueriesTest, LeafesFromAreaList) {
    // 18169 is the 1 x 0.5 degree area holding the leaves 18170 and 18171.
    EXPECT_EQ(areaquery::getLeafesFromAreaList(source, {18169, 7, -5, 431576, 18170}),
              (std::list<int>{18170, 18171, 7, 18170}));
    // This overload appends: the 1 already in the list stays, and the root adds each leaf of the
    // tree behind it.
    std::list<int> out = {1};
    areaquery::getLeafesFromAreaList(source, out, std::vector<int>{0});
    EXPECT_EQ(out.size(), 1u + areatree::kLeafCount);
    EXPECT_EQ(out.back(), 431575);
}

TEST_F(AreaQueriesTest, BestFittingAreaList) {
    // With areas of 1 x 0.5 degree the view touches two columns, 10 to 11 and 11 to 12, and three
    // rows between 49 and 50.5, which makes six areas.
    EXPECT_EQ(areaquery::getBestFittingAreaList(source, {10.2, 50.2}, {11.2, 49.2}, 0.5),
              (std::list<int>{18003, 18009, 18147, 18150, 18153, 18156}));
    // A view of a tenth of a degree lies within one leaf, and there is nothing smaller to choose.
    EXPECT_EQ(areaquery::getBestFittingAreaList(source, {11.6, 48.4}, {11.7, 48.3}, 0.5), std::list<int>{18171});
    EXPECT_EQ(areaquery::getBestFittingAreaList(source, {0, 90}, {360, -90}, 1.0), std::list<int>{0});
    // Latitudes in either order give the same.
    EXPECT_EQ(areaquery::getBestFittingAreaList(source, {10.2, 49.2}, {11.2, 50.2}, 0.5),
              areaquery::getBestFittingAreaList(source, {10.2, 50.2}, {11.2, 49.2}, 0.5));
    // Sizes of the chosen areas: a 10 x 5 degree view gives 4 x 2 degree areas.
    for (int index : areaquery::getBestFittingAreaList(source, {10.2, 50.2}, {20.2, 45.2}, 0.5)) {
        IArea* a = source.getArea(index);
        EXPECT_EQ(a->getSEEdge().longitude - a->getNWEdge().longitude, 4.0) << index;
        EXPECT_EQ(a->getNWEdge().latitude - a->getSEEdge().latitude, 2.0) << index;
    }
    // Across Greenwich: the part west of 360 first, then the part east of 0.
    const std::list<int> crossing = areaquery::getBestFittingAreaList(source, {359.6, 0.4}, {0.4, 0.1}, 0.5);
    // front and back below are undefined on an empty list, so the test has to stop here if nothing
    // was found.
    ASSERT_FALSE(crossing.empty());
    EXPECT_GT(source.getArea(crossing.front())->getNWEdge().longitude, 300.0);
    EXPECT_LT(source.getArea(crossing.back())->getNWEdge().longitude, 1.0);
}

TEST_F(AreaQueriesTest, VicinityAirportsOnlyAndSorting) {
    const ChartPosition centre{11.6, 48.1};
    source.add(1, at(11.6, 48.1, 7));                                              // airport at the centre
    // Private and a heliport: missing from each list below, although it is nearer than elements
    // that are listed. Either property alone does not exclude, as 3 (private) and 4 (heliport)
    // show.
    source.add(2, at(offset(centre, 1000, 0).longitude, 48.1, 7, true, true));     // private heliport
    source.add(3, at(offset(centre, 0, -3000).longitude, offset(centre, 0, -3000).latitude, 7, false, true));
    source.add(4, at(offset(centre, 2000, 0).longitude, 48.1, 7, true, false));    // public heliport
    source.add(5, at(offset(centre, -500, 0).longitude, 48.1, 4));                 // mark
    const ChartPosition far = offset(centre, 0, 6 * 1852.0);
    source.add(6, at(far.longitude, far.latitude, 7));                            // airport beyond 5 NM
    // Sorted by distance: 0, 2000 and 3000 m. Five nautical miles are 9260 m, so the airport at
    // 11112 m is left out until the radius grows to 6.5. Without the airports-only flag the mark
    // at 500 m comes second.
    EXPECT_EQ(areaquery::findChartElementsInVicinity(source, centre, 5, true, true), (std::list<int>{1, 4, 3}));
    EXPECT_EQ(areaquery::findChartElementsInVicinity(source, centre, 5, false, true), (std::list<int>{1, 5, 4, 3}));
    // A radius of zero still finds an element exactly at the centre.
    EXPECT_EQ(areaquery::findChartElementsInVicinity(source, centre, 0, false, false), std::list<int>{1});
    EXPECT_EQ(areaquery::findChartElementsInVicinity(source, centre, 6.5, true, true), (std::list<int>{1, 4, 3, 6}));
}

// The longitude 11.5 parts two leaves and the element is stored in both. The unsorted query
// reports what each leaf holds, so a caller that needs unique ids has to remove the repeats.
TEST_F(AreaQueriesTest, VicinityListsABorderElementOncePerLeaf) {
    source.add(7, at(11.5, 48.25));  // on the border of two leaves
    EXPECT_EQ(areaquery::findChartElementsInVicinity(source, {11.5, 48.25}, 1, false, false), (std::list<int>{7, 7}));
}

TEST_F(AreaQueriesTest, CorridorEndsSidesAndAxis) {
    const ChartPosition from{11.2, 48.1};
    const ChartPosition to = offset(from, 30000, 40000);  // 50 km north-east
    // The width passed to the query is the full one, 20 nautical miles, which leaves 10, or 18520
    // m, on each side of the axis.
    const double half = 10 * 1852.0;
    // 30 km east and 40 km north make a 3-4-5 triangle: 50 km long, with the direction (0.6, 0.8).
    const double ux = 0.6, uz = 0.8;  // the axis direction
    // Goes t metres along the axis and cross metres to its right, along the perpendicular (uz,
    // -ux). For example along(20000, 0) lies 12000 m east and 16000 m north of the start.
    auto along = [&](double t, double cross) { return offset(from, t * ux + cross * uz, t * uz - cross * ux); };
    source.add(10, at(from.longitude, from.latitude));
    source.add(11, at(to.longitude, to.latitude));
    // Each point misses or meets a limit by 5 m: 18515 m and 18525 m to the side, and just behind
    // the start.
    const ChartPosition inside = along(20000, half - 5), outside = along(20000, half + 5), behind = along(-5, 0);
    source.add(12, at(inside.longitude, inside.latitude));
    source.add(13, at(outside.longitude, outside.latitude));
    source.add(14, at(behind.longitude, behind.latitude));
    // Points on the axis, where rounding can make d^2 - t^2 slightly negative.
    for (int k = 1; k < 40; ++k) {
        const ChartPosition p = along(1234.5 * k, 0);
        source.add(100 + k, at(p.longitude, p.latitude));
    }
    std::map<int, AreaCorridorDistances> out;
    areaquery::findChartElementsInCartesianCorridor(source, out, from, to, 20, nullptr);
    // Checked before out[10] is read, because operator[] would insert an empty entry whose zero
    // could pass the next check. The start belongs to the corridor, the end does not: 11 is
    // missing.
    ASSERT_TRUE(out.count(10));
    EXPECT_EQ(out[10].alongTrack, 0.0);
    EXPECT_FALSE(out.count(11));
    EXPECT_TRUE(out.count(12));
    EXPECT_NEAR(out[12].crossTrack, half - 5, 1.0);
    EXPECT_FALSE(out.count(13));
    EXPECT_FALSE(out.count(14));
    for (int k = 1; k < 40; ++k) {
        ASSERT_TRUE(out.count(100 + k)) << k;
        EXPECT_NEAR(out[100 + k].alongTrack, 1234.5 * k, 1.0);
        // A square root of a negative number would give NaN, which is not less than 1.0, so this
        // line fails in that case too.
        EXPECT_LT(out[100 + k].crossTrack, 1.0);
    }
}

TEST_F(AreaQueriesTest, CorridorKeepsEarlierEntriesAndFiltersFirst) {
    const ChartPosition from{11.2, 48.1};
    const ChartPosition to = offset(from, 0, 30000);
    const ChartPosition p = offset(from, 100, 10000);
    source.add(20, at(p.longitude, p.latitude, 4));
    source.add(21, at(p.longitude, p.latitude, 7));
    std::map<int, AreaCorridorDistances> out;
    // An entry from an earlier call, under an id the tree does not hold. The query adds to the map
    // and does not clear it, so results can be gathered over several legs.
    out[-3] = AreaCorridorDistances{1, 2, 3};
    int filtered = 0;
    // The filter sees the id and the static bytes before the place is looked up. Both elements
    // reach it, but just the one of type 7 goes on to getElementPlace.
    areaquery::findChartElementsInCartesianCorridor(source, out, from, to, 20, [&](int id, unsigned char* bytes) {
        ++filtered;
        return bytes[0] == 7;
    });
    EXPECT_EQ(filtered, 2);
    EXPECT_EQ(source.lookups, 1);  // the mark was turned away by its static byte
    EXPECT_TRUE(out.count(-3));
    EXPECT_TRUE(out.count(21));
    EXPECT_FALSE(out.count(20));
}

// A leg of no length has no direction to measure along. The query gives up before it calls the
// filter, and even an element lying exactly on the point is not reported.
TEST_F(AreaQueriesTest, CorridorWithCoincidingEndsFindsNothing) {
    const ChartPosition from{11.2, 48.1};
    source.add(30, at(from.longitude, from.latitude));
    std::map<int, AreaCorridorDistances> out;
    int filtered = 0;
    areaquery::findChartElementsInCartesianCorridor(source, out, from, from, 20, [&](int, unsigned char*) {
        ++filtered;
        return true;
    });
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(filtered, 0);
}

TEST_F(AreaQueriesTest, CorridorFarFromGreenwich) {
    // A north-south leg over North America and one over the Pacific: the whole-globe root must not
    // hide them.
    for (const ChartPosition from : {ChartPosition{260.3, 40.1}, ChartPosition{180.2, 0.1}, ChartPosition{100.1, -30.2}}) {
        const ChartPosition to = offset(from, 0, 40000);
        const ChartPosition p = offset(from, 500, 20000);
        source.add(40, at(p.longitude, p.latitude));
        std::map<int, AreaCorridorDistances> out;
        areaquery::findChartElementsInCartesianCorridor(source, out, from, to, 20, nullptr);
        EXPECT_TRUE(out.count(40)) << from.longitude;
        // The id 40 is used again in the next round. Without this the tree would still hold it at
        // the old position while the map gives the new one.
        source.clear();
    }
}

}  // namespace
