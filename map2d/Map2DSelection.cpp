// The chart elements under the crosshair (the selection list), the list's input rules and the
// two buttons that act on the highlighted element.
#include "map2d/Map2D.h"
#include "map2d/Map2DInternal.h"

#include <IGUIButton.h>

#include <cmath>
#include <cstdlib>

#include "chart/ExtendedChart.h"
#include "chart/IChartElement.h"
#include "chart/IChartElementRenderer.h"
#include "chart/area/AreaTree.h"
#include "common/mathUtils.h"
#include "core/Context.h"
#include "panels/PanelManager.h"
#include "procedures/ProcedureManager.h"

using namespace map2d_internal;

namespace {

// The closed interval [lo, hi] meets [a, b].
bool meets(double lo, double hi, double a, double b) { return lo <= b && hi >= a; }

// Whether the leaf overlaps the query box (longitudes 0..360; a query whose west lies east of its
// east crosses the 0 meridian and is the two ranges [west, 360] and [0, east]).
bool leafMeetsQuery(IArea* leaf, const ChartPosition& nw, const ChartPosition& se) {
    // Rows and columns of the query are brought into the leaf's own form first: longitudes to
    // 0..360 here, latitudes through Latitudinize. The leaf's edges are used as stored.
    const ChartPosition leafNW = leaf->getNWEdge();
    const ChartPosition leafSE = leaf->getSEEdge();
    const double west = Angle0to360(nw.longitude), east = Angle0to360(se.longitude);
    const double north = Latitudinize(nw.latitude), south = Latitudinize(se.latitude);
    // Leaf edges are already 0..360; an east edge of 360 must stay 360.
    const double leafWest = leafNW.longitude, leafEast = leafSE.longitude;
    // The south edge comes first in each pair because meets() expects the lower bound before the
    // upper one. The intervals are closed, so a leaf that merely touches the box is still walked.
    if (!meets(leafSE.latitude, leafNW.latitude, south, north)) return false;
    // A box around longitude 0.1 with 0.25 on each side has west 359.85 and east 0.35. West is
    // then the larger number, and the leaf must be tested against [359.85, 360] and [0, 0.35]
    // separately.
    if (west <= east) return meets(leafWest, leafEast, west, east);
    return meets(leafWest, leafEast, west, 360.0) || meets(leafWest, leafEast, 0.0, east);
}

}  // namespace

// Walks the area tree from areaIndex down and appends hits to candidates as (priority, element
// index) pairs. The box is compared with leaves alone; inner nodes pass it on unchanged.
// Longitudes may come in any turn, since leafMeetsQuery normalises them. A missing chart or area
// adds nothing.
void Map2D::checkAreaSelection(IChart* chart, const irr::core::vector2d<int>& point, int areaIndex, ChartPosition nw,
                               ChartPosition se, std::list<std::pair<int, int>>& candidates) {
    if (chart == nullptr) return;
    IArea* area = chart->getArea(areaIndex);
    if (area == nullptr) return;
    if (!area->isLeaf()) {
        // Every child is walked: the crosshair search starts from "no selection", and the long-tap
        // menu should list what is under the finger whatever the crosshair list holds.
        AreaNode* node = dynamic_cast<AreaNode*>(area);
        if (node == nullptr) return;
        // The loop runs over its own copy of the child list, so nothing that getArea or the
        // recursion does to the node can invalidate the iteration.
        const std::vector<int> children = node->children;
        for (int child : children) checkAreaSelection(chart, point, child, nw, se, candidates);
        return;
    }
    AreaLeaf* leaf = dynamic_cast<AreaLeaf*>(area);
    if (leaf == nullptr || !leafMeetsQuery(leaf, nw, se)) return;
    // Loading an element may change the chart's cache, not the leaf's lists; copy them all the same.
    const std::vector<int32_t> ids = leaf->elementIds;
    const std::vector<uint8_t> staticData = leaf->staticData;
    for (size_t k = 0; k < ids.size(); ++k) {
        // staticData runs parallel to elementIds with three bytes per element: element 2 uses
        // bytes 6 to 8 and needs at least 9 bytes. An element without its full three bytes skips
        // the early rejection and is loaded and tested like the others.
        if (3 * k + 2 < staticData.size()) {
            char bytes[3] = {static_cast<char>(staticData[3 * k]), static_cast<char>(staticData[3 * k + 1]),
                             static_cast<char>(staticData[3 * k + 2])};
            IChartElementRenderer* renderer = findChartElementRenderer(renderers, staticDataType(bytes));
            // A rejection before the element is loaded, which spares getChartElement for whatever
            // the renderer rules out. Finding no renderer does not reject here; checkSelection
            // decides again from the loaded element's own type.
            if (renderer != nullptr && !renderer->isPotentiallyRenderable(ids[k], this, bytes)) continue;
        }
        IChartElement* element = chart->getChartElement(ids[k]);
        if (element != nullptr) checkSelection(element, point, ids[k], candidates);
    }
}

// The exact hit test for one loaded element. An element can be listed in more than one leaf, so
// the index is looked up among the candidates and a repeated hit is dropped, leaving the first
// entry in its place.
void Map2D::checkSelection(IChartElement* element, const irr::core::vector2d<int>& point, int index,
                           std::list<std::pair<int, int>>& candidates) {
    IChartElementRenderer* renderer = findChartElementRenderer(renderers, element->getType());
    if (renderer == nullptr || !renderer->isMouseOver2D(this, element, index, point)) return;
    for (const std::pair<int, int>& c : candidates)
        if (c.second == index) return;
    candidates.emplace_back(renderer->getSelectPriority(element), index);
}

// Collects hits from a box reaching a quarter of a degree to each side of the position and returns
// them highest priority first. The box only limits which leaves are walked; the hit itself is
// decided in pixels, so position and point must describe the same spot. Without a chart the list
// is empty.
std::list<std::pair<int, int>> Map2D::findElementsAt(const ChartPosition& position,
                                                     const irr::core::vector2d<int>& point) {
    std::list<std::pair<int, int>> candidates;
    IChart* chart = getChart();
    if (chart == nullptr) return candidates;
    const double lon = position.longitude, lat = position.latitude;
    const std::list<int> areas = chart->getBestFittingAreaList(ChartPosition{lon - 0.25, Latitudinize(lat + 0.25)},
                                                               ChartPosition{lon + 0.25, Latitudinize(lat - 0.25)}, 1.0);
    const ChartPosition nw{Angle0to360(lon - 0.25), Latitudinize(lat + 0.25)};
    const ChartPosition se{Angle0to360(lon + 0.25), Latitudinize(lat - 0.25)};
    for (int area : areas) checkAreaSelection(chart, point, area, nw, se, candidates);
    // Stable: equal priorities keep the order of the walk.
    candidates.sort([](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first > b.first; });
    return candidates;
}

// Refreshes the selection for the middle of the viewport and returns whether procedures are
// possible for the highlighted element. The costly search runs only after the centre has moved far
// enough; the row, the highlight and the button style are worked out again on each call that gets
// that far.
bool Map2D::updateSelection() {
    PanelManager* manager = panelsOf(*this);
    if (viewMode != INTERACTIVE && viewMode != DRAGGING) {
        if (manager != nullptr) manager->setInterestingPoint(nullptr);
        return false;
    }
    const irr::core::vector2d<int> centrePixel(viewportWidth / 2, viewportHeight / 2);
    ChartPosition centre = calcChartPositionFromScreenCoordinates(
        irr::core::vector2d<irr::f32>(static_cast<irr::f32>(centrePixel.X), static_cast<irr::f32>(centrePixel.Y)),
        false);
    if (manager != nullptr) manager->setInterestingPoint(&centre);
    // selectionCentre changes only when a search runs, so small movements add up until their total
    // distance from the last search exceeds the limit.
    if (calcDistance2(centre, selectionCentre) > 2.0) {
        // A priority of -1 means that nothing is selected. It stays so when the search finds
        // nothing, and showSelectionDetails relies on it.
        selectionPriority = -1;
        selectionCentre = centre;
        const std::list<std::pair<int, int>> candidates = findElementsAt(centre, centrePixel);
        selectionIds.clear();
        for (const std::pair<int, int>& c : candidates) selectionIds.push_back(c.second);
        if (candidates.empty()) {
            // The chosen row is reset only when the list becomes empty. After a search with hits
            // the same row number stays highlighted, though it may now stand for another element.
            selectedRow = 0;
        } else {
            selectionPriority = candidates.front().first;
        }
    }
    // The row is folded into the list: row 5 with three elements highlights index 2. The empty
    // case is handled first because a modulo by zero is undefined.
    selectionIndex = selectionIds.empty() ? 0u : selectedRow % static_cast<unsigned>(selectionIds.size());
    if (selectionPriority == -1 || selectionIds.empty() || restartPending) return false;
    IChart* chart = getChart();
    IChartElement* element = chart != nullptr ? chart->getChartElement(selectionIds[selectionIndex]) : nullptr;
    if (element == nullptr) return false;
    if (IChartElementRenderer* renderer = findChartElementRenderer(renderers, element->getType()))
        renderer->render2D(element, this, selectionIds[selectionIndex], false, true);
    const bool procedures =
        context != nullptr && context->procedureManager != nullptr && context->procedureManager->areProceduresPossible(element);
    // The button's ID doubles as its state: runDirectButton reads it back to decide which action a
    // press starts. The early returns above leave the ID as it was.
    if (directButton != nullptr) directButton->setID(procedures ? procedureButtonStyle : directButtonStyle);
    return procedures;
}

// Returns the first row whose rectangle holds the point, or -1. All four edges belong to a
// rectangle, so on a shared edge the earlier row wins.
int Map2D::getSelectOffsetFromMouseInRectList(irr::core::vector2d<int> point) const {
    for (size_t i = 0; i < listRowRects.size(); ++i) {
        const irr::core::rect<int>& r = listRowRects[i];
        if (point.X >= r.UpperLeftCorner.X && point.X <= r.LowerRightCorner.X && point.Y >= r.UpperLeftCorner.Y &&
            point.Y <= r.LowerRightCorner.Y)
            return static_cast<int>(i);
    }
    return -1;
}

// A small state machine: 0 waits for a press on a row, 1 is a press that may become a pick or a
// scroll, 2 scrolls. Releasing in state 1 picks the row under the pointer; releasing in state 2
// only ends the scroll.
void Map2D::processSelectionListInput(const irr::SEvent& event) {
    if (viewMode != INTERACTIVE) {
        listScrollState = 0;
        return;
    }
    if (event.EventType != irr::EET_MOUSE_INPUT_EVENT) return;
    const irr::SEvent::SMouseInput& mouse = event.MouseInput;
    const irr::core::vector2d<int> point(mouse.X, mouse.Y);
    // The release event counts as not held whatever the button state delivered with it says.
    const bool held = mouse.isLeftPressed() && mouse.Event != irr::EMIE_LMOUSE_LEFT_UP;
    if (listScrollState == 0) {
        if (mouse.Event == irr::EMIE_LMOUSE_PRESSED_DOWN && getSelectOffsetFromMouseInRectList(point) >= 0) {
            listScrollState = 1;
            // The press is stored relative to the current scroll, so that scrolling continues
            // without a jump. A press at 300 with offset -40 stores 340; moving to 280 then gives
            // 280 - 340 = -60, twenty pixels further.
            listPressY = mouse.Y - listScrollOffset;
        }
    } else if (listScrollState == 1) {
        if (held) {
            if (mouse.Event == irr::EMIE_MOUSE_MOVED && std::abs(listPressY - mouse.Y) > 0.02 * screenHeight)
                listScrollState = 2;
        } else {
            const int row = getSelectOffsetFromMouseInRectList(point);
            if (row >= 0) {
                selectedRow = static_cast<unsigned>(row);
                // Recording the picked element here makes syncSelectionListScroll see no change
                // once the index follows, so the list keeps its scroll position after a tap.
                if (!selectionIds.empty()) listSelectedId = selectionIds[selectedRow % selectionIds.size()];
            }
            listScrollState = 0;
        }
    } else {
        if (held) {
            // The offset is zero or negative: the list cannot be pulled down past its first row.
            // No limit is applied here at the other end.
            if (mouse.Event == irr::EMIE_MOUSE_MOVED) listScrollOffset = std::min(0, mouse.Y - listPressY);
        } else {
            listScrollState = 0;
        }
    }
}

// Scrolls the list back to its start when the highlighted element differs from the one last
// recorded. An empty list leaves both the offset and the record alone.
void Map2D::syncSelectionListScroll() {
    if (selectionIds.empty()) return;
    const int highlighted = selectionIds[selectionIndex % selectionIds.size()];
    if (listSelectedId != highlighted) {
        listScrollOffset = 0;
        listSelectedId = highlighted;
    }
}

void Map2D::showSelectionDetails() {
    if (selectionPriority == -1 || selectionIds.empty()) return;
    if (viewMode == INTERACTIVE || viewMode == DRAGGING) {
        viewMode = IDLE;
        // The speed is cleared together with the mode, so no movement from the drag is left over.
        mouseSpeed = irr::core::vector2d<double>(0.0, 0.0);
    }
    tapArmed = false;
    PanelManager* manager = panelsOf(*this);
    if (manager == nullptr) return;
    // Hiding comes first; the other way round it would also hide the details just opened.
    manager->hideAllPanelGUI();
    manager->showDetails(selectionIds[selectionIndex % selectionIds.size()]);
}

// Starts a procedure for the highlighted element when the button carries the procedure style,
// otherwise asks for a direct to the middle of the viewport. The test for -1 matters because that
// is Irrlicht's default element ID, which an unset style would match.
bool Map2D::runDirectButton() {
    if (directButton != nullptr && procedureButtonStyle != -1 && directButton->getID() == procedureButtonStyle &&
        !selectionIds.empty()) {
        const int index = selectionIds[selectionIndex % selectionIds.size()];
        IChart* chart = getChart();
        IChartElement* element = chart != nullptr ? chart->getChartElement(index) : nullptr;
        if (element != nullptr && context != nullptr && context->procedureManager != nullptr) {
            context->grabResizeLock();
            context->procedureManager->newProcedure(element, index, true);
            context->dropResizeLock();
        }
        // The press counts as handled even if the element could not be loaded; it does not fall
        // through to the direct.
        return true;
    }
    askForDirect(calcChartPositionFromScreenCoordinates(
        irr::core::vector2d<irr::f32>(viewportWidth / 2.f, viewportHeight / 2.f), false));
    return true;
}
