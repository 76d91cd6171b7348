/*
 * Finds which airspaces the points of a path lie in and records them as runs of point indices. The
 * area tree first narrows the search to the leaves that hold at least one point; each airspace
 * listed there is then projected into a flat frame around its first vertex and tested against
 * every point. The work can be cut into time slices: all cursors and the half-built outline live
 * in members, so a later call goes on where the last one stopped. Positions must be filled in
 * before the fill is prepared, and the working state is dropped by finishAirspaceFill once the
 * list is done.
 */
#include "chart/PointCall.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "chart/AirspaceElement.h"
#include "chart/IChart.h"
#include "chart/area/AreaTree.h"
#include "common/InsidePolygon.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/IScreenServices.h"

namespace {
// Very large airspaces with long outlines matter only when they reach low enough.
constexpr double kLargeAirspaceArea = 134511250000.0;  // square metres
// Both limits must be exceeded before the extra altitude tests apply, so a huge airspace with a
// simple outline is still tested in full.
constexpr unsigned kLargeAirspacePoints = 2000;
constexpr int kUnlimited = -999999;

IChart* chartOf(Context* context) {
    return context != nullptr && context->screen != nullptr ? context->screen->getChartContainer() : nullptr;
}

// Without a context or a screen no class counts as irrelevant, so airspaces are kept rather than
// dropped.
bool irrelevant(Context* context, const std::string& airspaceClass) {
    return context != nullptr && context->screen != nullptr && context->screen->isIrrelevantAirspace(airspaceClass);
}

// Projects at altitude 0 and keeps the two horizontal axes. Results can be compared only when they
// share the same origin and window.
irr::core::vector2d<double> toLocal(const ChartPosition& origin, const ChartPosition& p, double window) {
    const irr::core::vector3d<double> v = ChartPosition2Vector3df64(origin, p, 0.0, window);
    return {v.X, v.Z};
}
// In the local frame longitudes are the copies nearest the origin's, so an outline that goes
// round a pole jumps once across the frame, half a world from the origin: it is started there
// and closed over the pole, the way the path's points lie in the frame. False for any other
// outline (an outline across the 180th meridian stays together in the frame).
bool closeRoundPole(irr::core::array<irr::core::vector2d<double>>& outline, const ChartPosition& origin, double window,
                    const std::vector<ChartPosition>& vertices) {
    const irr::u32 n = outline.size();
    if (n < 3) return false;
    double around = 0.0, latitudes = 0.0;
    for (irr::u32 i = 0; i < n; ++i) {
        // The signed longitude steps add up to about 360 either way for a ring round a pole and to
        // about 0 for any other, so 180 separates the two. Vertices at 0, 120 and -120 degrees
        // give three steps of 120, in all 360.
        around += Angle180(vertices[(i + 1) % n].longitude - vertices[i].longitude);
        latitudes += vertices[i].latitude;
    }
    if (std::fabs(around) < 180.0) return false;
    // The jump: the step in the frame farthest from the step in longitude.
    const double perDegree =
        toLocal(origin, ChartPosition{origin.longitude + 1.0, origin.latitude}, window).X - outline[0].X;
    // Holds the index of the vertex just after the jump. With longitudes 0, 120 and -120 seen from
    // 0, the step from 120 to -120 measures -240 degrees in the frame where +120 is expected; this
    // is the largest difference, so seam becomes 2 and the turned outline runs -120, 0, 120.
    irr::u32 seam = 0;
    double worst = -1.0;
    for (irr::u32 i = 0; i < n; ++i) {
        const double step = outline[(i + 1) % n].X - outline[i].X;
        const double expected = Angle180(vertices[(i + 1) % n].longitude - vertices[i].longitude) * perDegree;
        if (std::fabs(step - expected) > worst) {
            worst = std::fabs(step - expected);
            seam = (i + 1) % n;
        }
    }
    irr::core::array<irr::core::vector2d<double>> turned;
    turned.reallocate(n + 2);
    for (irr::u32 i = 0; i < n; ++i) turned.push_back(outline[(seam + i) % n]);
    // The sign of the summed latitudes chooses the pole, south when the sum is zero or less.
    const double poleY = toLocal(origin, ChartPosition{origin.longitude, latitudes > 0 ? 90.0 : -90.0}, window).Y;
    // Two corners at the pole's height, first above the last vertex and then above the first, turn
    // the open line into a closed shape that covers the cap. The order matters: swapped, the edges
    // would cross.
    turned.push_back(irr::core::vector2d<double>(turned[n - 1].X, poleY));
    turned.push_back(irr::core::vector2d<double>(turned[0].X, poleY));
    outline = turned;
    return true;
}

}  // namespace

PointCall::PointCall(ITerrainPointCallback* receiver, unsigned count, double areaPerPoint, double pathLength)
    : receiver(receiver),
      pointCount(count),
      positions(new ChartPosition[count]),
      pointFlags(new unsigned char[count]()),
      courseAltitudes(new float[count]()),
      heights(new float[count]()),
      areaPerPoint(areaPerPoint),
      pathLength(pathLength) {
    // A default-made set iterator must not be compared, so the cursor stands at the end of the
    // still empty set until a fill is prepared.
    areaCursor = areaWorkSet.end();
}

PointCall::~PointCall() = default;

// Descends only into areas that contain the position, so a parent must cover all its children or
// their leaves are missed. Leaf indices go into a set, which makes points sharing a leaf harmless.
void PointCall::hlp_findAreas(int index, IChart* chart, const ChartPosition& position, std::set<int>& out) const {
    IArea* area = chart->getArea(index);
    if (area == nullptr || !area->isInside(position)) return;
    if (area->isLeaf()) {
        out.insert(index);
        return;
    }
    // Only the area tree's inner nodes have children.
    auto* node = dynamic_cast<AreaNode*>(area);
    if (node == nullptr) return;
    for (int child : node->getChildren()) hlp_findAreas(child, chart, position, out);
}

// Each point walks the tree again from index 0, the root. An empty result means no chart or no
// leaf under any point, and the fill then ends at once.
std::set<int> PointCall::findAreas(IChart* chart) const {
    std::set<int> found;
    if (chart == nullptr) return found;
    // The area tree counts longitudes from 0 to 360 east.
    for (unsigned i = 0; i < pointCount; ++i)
        hlp_findAreas(0, chart, {Angle0to360(positions[i].longitude), positions[i].latitude}, found);
    return found;
}

// The leaves are chosen here, once, from the positions as they stand; points changed afterwards do
// not alter the choice. The value -1 in resumeElement means that no element is half done.
void PointCall::prepareAirspaceFill(Context* context) {
    fillPrepared = true;
    areaWorkSet = findAreas(chartOf(context));
    outline.reallocate(1024);
    areaCursor = areaWorkSet.begin();
    newLeaf = true;
    elementCursor = 0;
    resumeElement = -1;
    outlineCursor = 0;
    pathCursor = 0;
    inside = false;
    fillFinished = false;
}

// Returns true when the list is complete and false when the budget, counted from the start of this
// call, has run out; the caller then calls again. Each level of the loops has its own cursor in a
// member, which is why none of the loops sets its start value itself.
bool PointCall::continueAirspaceFill(Context* context, double budget) {
    if (fillFinished && fillPrepared) return true;
    if (!fillPrepared) prepareAirspaceFill(context);
    const double start = getSecs();
    auto spent = [&]() { return getSecs() - start > budget; };
    IChart* chart = chartOf(context);
    for (; areaCursor != areaWorkSet.end(); ++areaCursor) {
        IArea* area = chart != nullptr ? chart->getArea(*areaCursor) : nullptr;
        if (area == nullptr || !area->isLeaf()) {
            newLeaf = true;
            continue;
        }
        auto* leaf = static_cast<AreaLeaf*>(area);
        // The element cursor goes back to 0 only on entering a leaf, so a resumed call keeps its
        // place within the list.
        if (newLeaf) {
            newLeaf = false;
            elementCursor = 0;
        }
        for (; elementCursor < static_cast<int>(leaf->elementIds.size()); ++elementCursor) {
            const int id = leaf->elementIds[static_cast<size_t>(elementCursor)];
            // Each element owns three static bytes at the same position as its id, so element 4
            // starts at byte 12. Type and class are read from them to reject most candidates
            // before the element itself is fetched.
            const size_t at = static_cast<size_t>(elementCursor) * 3;
            if (at + 3 > leaf->staticData.size()) continue;
            char* statics = reinterpret_cast<char*>(leaf->staticData.data() + at);
            if ((statics[0] & 0x3F) != 0) continue;  // not an airspace
            const int classIndex = readStaticAirspaceClass(statics);
            if (classIndex == 11) continue;
            if (classIndex >= 0 && classIndex <= 14 &&
                irrelevant(context, AirspaceElement::staticAirspaceClassNames[classIndex]))
                continue;
            // An interrupted element is already in seenElements, so it must be let through here or
            // the rest of its points would never be tested. For others the set prevents double
            // entries when several leaves list the same airspace.
            const bool resuming = id == resumeElement;
            if (!resuming && seenElements.count(id) != 0) continue;
            seenElements.insert(id);
            // The element is fetched anew on every call, as no pointer to it is kept between
            // slices.
            IChartElement* element = chart->getChartElement(id);
            if (element == nullptr || element->getType() != IChartElement::AIRSPACE) continue;
            auto* airspace = static_cast<AirspaceElement*>(element);
            const unsigned outlinePoints = static_cast<unsigned>(airspace->vertices.size());
            // Of these large outlines, class G, a limited top measured above ground, and a bottom
            // above 9999 are passed over. A class C airspace with 3000 points and a bottom at 5000
            // is still tested.
            if (airspace->bbArea > kLargeAirspaceArea && outlinePoints > kLargeAirspacePoints) {
                if (airspace->airspaceClass == "G") continue;
                if (airspace->top != kUnlimited && airspace->topReference == AirspaceElement::AGL) continue;
                if (airspace->bottom > 9999) continue;
            }
            // The class is checked again by its text, since the static index may lie outside the
            // name table's 0 to 14.
            if (outlinePoints < 3 || airspace->airspaceClass == "TP" || irrelevant(context, airspace->airspaceClass))
                continue;

            const ChartPosition origin = airspace->vertices[0];
            // The lower bound of 1.0 keeps the window positive even when the box's corners
            // coincide. Origin and window are worked out again on each call and must come out the
            // same for the stored outline points to stay usable.
            const double window = std::max(1.0, calcDistance2(airspace->bbNorthWest, airspace->bbSouthEast));
            irr::core::vector2d<double> cornerA = toLocal(origin, airspace->bbNorthWest, window);
            irr::core::vector2d<double> cornerB = toLocal(origin, airspace->bbSouthEast, window);
            if (!resuming) {
                outlineRoundPole = false;
                // This sets only the length, so the loop below must write every vertex before the
                // outline is used. Vertex 0 is the origin itself, hence (0, 0) and a cursor that
                // starts at 1.
                outline.set_used(outlinePoints);
                outline[0] = irr::core::vector2d<double>(0.0, 0.0);
                boxMinX = boxMaxX = 0.0;
                boxMinY = boxMaxY = 0.0;
                inside = false;
                pathCursor = 0;
                outlineCursor = 1;
            }
            // A fill resumed after the chart changed its element: the outline is made anew.
            if (outline.size() != outlinePoints + (outlineRoundPole ? 2u : 0u)) {
                outlineRoundPole = false;
                outline.set_used(outlinePoints);
                outlineCursor = 1;
                pathCursor = 0;
                inside = false;
            }
            for (; outlineCursor < outlinePoints; ++outlineCursor) {
                const irr::core::vector2d<double> v = toLocal(origin, airspace->vertices[outlineCursor], window);
                outline[outlineCursor] = v;
                boxMinX = std::min(boxMinX, v.X);
                boxMaxX = std::max(boxMaxX, v.X);
                boxMinY = std::min(boxMinY, v.Y);
                boxMaxY = std::max(boxMaxY, v.Y);
                if (outlineCursor % 10 == 0 && spent()) {
                    // The return bypasses the loop's own increment. Without this step, calls with
                    // a budget already spent would stop at the same vertex each time.
                    ++outlineCursor;
                    resumeElement = id;
                    return false;
                }
            }
            // This needs the complete outline, so it comes after the vertex loop. The flag
            // prevents a resumed call from closing the outline a second time.
            if (!outlineRoundPole && closeRoundPole(outline, origin, window, airspace->vertices)) {
                outlineRoundPole = true;
                for (const irr::core::vector2d<double>& v :
                     {outline[outline.size() - 2], outline[outline.size() - 1]}) {
                    // Only the height can grow, because both added corners reuse X values already
                    // inside the box.
                    boxMinY = std::min(boxMinY, v.Y);
                    boxMaxY = std::max(boxMaxY, v.Y);
                }
            }
            if (outlineRoundPole) {
                // The rays' reach from the closed outline's box, as the airspace's own box is no
                // box of it.
                cornerA = irr::core::vector2d<double>(boxMinX, boxMinY);
                cornerB = irr::core::vector2d<double>(boxMaxX, boxMaxY);
            }
            // The point a resumed fill stopped at is tested again without a look at the clock, so
            // every call gets at least one point further, even with a budget already spent.
            const unsigned resumedAt = resuming ? pathCursor : pointCount;
            for (; pathCursor < pointCount; ++pathCursor) {
                // The cheap box test comes first and spares most far points the polygon test.
                const irr::core::vector2d<double> p = toLocal(origin, positions[pathCursor], window);
                const bool in = p.X >= boxMinX && p.X <= boxMaxX && p.Y >= boxMinY && p.Y <= boxMaxY &&
                                isInsidePolygon<double>(outline, p, cornerA, cornerB, 5);
                // Entering opens a run that reaches to the path's last point, and leaving shortens
                // it to the first point outside. With 10 points of which 3 to 5 are inside, the
                // run starts as 3 to 9 and ends as 3 to 6. Coming back in later opens a second run
                // for the same airspace.
                if (in && !inside)
                    airspaces.push_back({id, static_cast<int>(pathCursor), static_cast<int>(pointCount) - 1});
                else if (!in && inside && !airspaces.empty())
                    airspaces.back().lastPoint = static_cast<int>(pathCursor);
                inside = in;
                if (pathCursor % 10 == 0 && pathCursor != resumedAt && spent()) {
                    // The same point is tested again on resumption, which changes nothing.
                    resumeElement = id;
                    return false;
                }
            }
            resumeElement = -1;
            // The cursor still stands on the finished element; the next call finds it in
            // seenElements and moves on.
            if (spent()) return false;
        }
        newLeaf = true;
    }
    fillFinished = true;
    return true;
}

// Clearing the set invalidates its iterators, so the cursor is set to the end again. The list and
// both progress flags stay, which keeps fillAirspaceList from starting over.
void PointCall::finishAirspaceFill() {
    areaWorkSet.clear();
    areaCursor = areaWorkSet.end();
    seenElements.clear();
    outline.clear();
    newLeaf = true;
}

// Does the whole fill in one call, and nothing if one was already prepared, even by
// continueAirspaceFill.
void PointCall::fillAirspaceList(Context* context) {
    if (fillPrepared) return;
    prepareAirspaceFill(context);
    if (!fillFinished) continueAirspaceFill(context, 300.0);
    finishAirspaceFill();
}

// Takes over the finished list of another call and discards its own. The runs are moved, not
// copied, so the other list is empty afterwards. They hold point indices, so both calls must have
// the same points in the same order. An unfinished source or the call itself is refused before
// anything is cleared.
void PointCall::spliceFilledAirspaces(PointCall* other) {
    if (other == nullptr || other == this || !other->fillFinished) return;
    fillPrepared = other->fillPrepared;
    airspaces.clear();
    airspaces.splice(airspaces.end(), other->airspaces);
    areaWorkSet.clear();
    areaWorkSet.swap(other->areaWorkSet);
    // After the swap the old cursors no longer belong to their own sets, so both calls get new
    // ones.
    for (PointCall* call : {this, other}) {
        call->areaCursor = call->areaWorkSet.end();
        call->elementCursor = 0;
        call->newLeaf = true;
        call->resumeElement = -1;
    }
    fillFinished = true;
}
