// The flight plan on the map: its courses drawn as textured lines, and the drag that moves a
// procedure's location or pulls a new direct-to out of a course.
#include <ITexture.h>

#include <cmath>
#include <iostream>
#include <list>

#include "chart/ExtendedChart.h"
#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "chart/IChartElementRenderer.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "gui/Drawer2D.h"
#include "map2d/Map2D.h"
#include "map2d/Map2DInternal.h"
#include "panels/PanelManager.h"
#include "procedures/DirectProcedure.h"
#include "procedures/IProcedure.h"
#include "procedures/IProcedureFactory.h"
#include "procedures/ProcedureManager.h"

using namespace map2d_internal;

namespace {

// Draws the flight plan's courses, knobs and labels, and lets a drag change the plan. A drag runs
// through grabProcedure, moveProcedureDrag and dropProcedure; draggedProcedure is set in between,
// and the latter two do nothing without it. dragExisting tells whether that procedure itself is
// moved or a new direct-to is to be placed before it. determineDragPosAndSnap turns the pointer's
// dragPos into dragTarget and snappedElement, from which the drop builds the change. Grabbing
// considers the current procedure and those after it.
constexpr int noElement = -999999999;
// The snap candidates lie within this many NM of the drag point.
constexpr double snapSearchRadiusNM = 5.0;
// Procedures other than the current one whose course is shorter than this (NM) are removed
// after a drop: a drop onto a neighbour's own point leaves nothing to fly.
constexpr double shortestCourseNM = 0.01;

ProcedureManager* proceduresOf(Context* context) {
    return context != nullptr ? context->procedureManager : nullptr;
}

float distance(irr::core::vector2d<irr::f32> a, irr::core::vector2d<irr::f32> b) {
    return (a - b).getLength();
}

// The procedure after the one at the place, or null for the last one.
IProcedure* following(const std::list<IProcedure*>& plan, std::list<IProcedure*>::const_iterator place) {
    // The place must not be the end of the plan, since it is advanced before the test.
    const auto after = std::next(place);
    return after == plan.end() ? nullptr : *after;
}

}  // namespace

void Map2D::drawProcedureDragHandles() {
    ProcedureManager* procedures = proceduresOf(context);
    if (procedures == nullptr || drawer == nullptr || procKnobTexture == nullptr) return;
    // The query box with its east edge and every longitude raised above its west edge.
    const double west = Angle0to360(queryWest);
    // A box from 350 to 10 degrees becomes 350 to 370, and a longitude of 5 becomes 365, so plain
    // comparisons hold across the zero meridian. Equal edges give a full turn.
    double east = Angle0to360(queryEast);
    while (east <= west) east += 360.0;
    const std::list<IProcedure*>& plan = procedures->getProcedures();
    for (auto it = procedures->getProcedureIterator(); it != plan.end(); ++it) {
        IProcedure* procedure = *it;
        const int type = procedure->getLocationType();
        if (type != 1 && type != 2) continue;
        // The knob of a procedure being moved is left out at its old place. When a new direct-to
        // is pulled out of a course, dragExisting is false and the knob of that course's procedure
        // stays.
        if (procedure == draggedProcedure && dragExisting) continue;
        const ChartPosition location = procedure->getLocationPosition();
        double longitude = Angle0to360(location.longitude);
        while (longitude <= west) longitude += 360.0;
        if (longitude > east || location.latitude < querySouth || location.latitude > queryNorth) continue;
        drawer->setColor(irr::video::SColor(procedure->isDraggable() ? 0xffffffff : 0xdcbebebe));
        drawer->draw(procKnobTexture, calcScreenCoordinatesf32(location.longitude, location.latitude, false),
                     irr::core::dimension2d<irr::f32>(pickRadius, pickRadius), 0.f,
                     irr::core::vector2d<irr::f32>(0.5f, 0.5f));
    }
    // Back to opaque white, so that the grey of a knob that cannot be dragged does not tint what
    // is drawn next.
    drawer->setColor(irr::video::SColor(0xffffffff));
}

void Map2D::queueProcedureLocationLabels() {
    ProcedureManager* procedures = proceduresOf(context);
    if (procedures == nullptr) return;
    // Unlike the knobs, which start at the current procedure, the labels cover the whole plan.
    for (IProcedure* procedure : procedures->getProcedures()) {
        if (procedure == nullptr || procedure->getLocationType() != IProcedure::USER_POSITION ||
            procedure->getLocationName().empty())
            continue;
        const ChartPosition location = procedure->getLocationPosition();
        // Over the render targets' whole grid, which the labels of a pass cover, else the view.
        bool inside = false;
        if (useRTT) {
            double west = 0.0, east = 0.0;
            unwrapBounds(gridWest, gridEast, west, east);
            double longitude = Angle0to360(location.longitude);
            while (longitude < west) longitude += 360.0;
            inside = longitude <= east && location.latitude <= gridNorth && location.latitude >= gridSouth;
        } else {
            inside = isInside(location, 0.0, 0.0, false);
        }
        if (!inside) continue;
        // Beside the point's drag knob.
        addUserPointLabel(convertUtf8ToWString(procedure->getLocationName()), location, pickRadius);
    }
}

// maxSucceeding limits the procedures after the current one: 2 draws at most two, 0 sets no limit
// and a negative value draws none. The current procedure comes last, so its line lies on top where
// courses overlap.
void Map2D::drawAllProcedures(bool renderTargetView, int maxSucceeding) {
    ProcedureManager* procedures = proceduresOf(context);
    if (procedures == nullptr) return;
    const std::list<IProcedure*>& plan = procedures->getProcedures();
    const auto current = procedures->getProcedureIterator();
    if (options.succeedingProcedures && current != plan.end() && maxSucceeding >= 0) {
        int drawn = 0;
        for (auto it = std::next(current); it != plan.end(); ++it) {
            if (maxSucceeding > 0 && drawn >= maxSucceeding) break;
            drawProcedure(*it, renderTargetView, true);
            ++drawn;
        }
    }
    drawProcedure(procedures->getCurrentProcedure(), renderTargetView, false);
}

void Map2D::drawProcedure(IProcedure* procedure, bool renderTargetView, bool succeeding) {
    ProcedureManager* procedures = proceduresOf(context);
    if (procedure == nullptr || drawer == nullptr ||
        (procedures != nullptr && procedure == procedures->getNullProcedure()))
        return;
    const std::vector<CourseElement> course = procedure->getCourseList();
    if (course.empty()) return;
    const bool turned = viewMode == TRACK_UP && !renderTargetView;
    const double cx = viewportWidth / 2.0;
    const double cy = viewportHeight / 2.0;
    const auto screenPoint = [&](const CourseElement& point) {
        irr::core::vector2d<irr::f32> p =
            calcScreenCoordinatesf32(point.position.longitude, point.position.latitude, renderTargetView);
        if (turned) {
            // Both formulas need the unrotated offsets, so these are copied before p.X is
            // overwritten. With topTrackCos 0 and topTrackSin 1, a point 100 to the right of the
            // centre lands 100 above it. The extra quarter of the height then shifts everything
            // down, by 150 in a viewport 600 high, which leaves more room above the centre point.
            const double x = p.X - cx;
            const double y = p.Y - cy;
            p.X = static_cast<irr::f32>(topTrackCos * x + topTrackSin * y + cx);
            p.Y = static_cast<irr::f32>(topTrackCos * y - topTrackSin * x + cy + 0.25 * viewportHeight);
        }
        return p;
    };
    const irr::f32 width = static_cast<irr::f32>(0.016443700339272616 * screenSize);
    const auto drawRun = [&](const Drawer2DPoints& points, bool flag) {
        if (points.size() < 2) return;
        // A succeeding procedure has one texture throughout; the transition flag matters only for
        // the current one.
        irr::video::ITexture* texture = succeeding ? proceedingTexture : (flag ? entryTexture : courseTexture);
        drawer->drawPolygon(points, irr::video::SColor(0xFFFFFFFF), width, 0.1f, texture, false, 0.5f, true);
    };
    // A change of flag ends a run at the point where it changes; the next run starts there.
    Drawer2DPoints run;
    bool runFlag = course.front().isTransition;
    bool previousFlag = runFlag;
    for (const CourseElement& point : course) {
        const irr::core::vector2d<irr::f32> p = screenPoint(point);
        // For points p0 to p3 with the flags true, true, false, false, the change is seen at p2:
        // the run p0, p1, p2 is drawn as a transition, and p2 then opens the next run, so the line
        // has no gap. If the flag changes only at the last point, the final run holds that single
        // point and drawRun skips it.
        if (run.size() > 0 && point.isTransition != previousFlag) {
            run.push_back(p);
            drawRun(run, runFlag);
            run.clear();
            runFlag = point.isTransition;
        }
        run.push_back(p);
        previousFlag = point.isTransition;
    }
    drawRun(run, runFlag);
}

IProcedure* Map2D::getDraggableProcedure(irr::core::vector2d<irr::f32> point, float radius, IProcedure** next) {
    ProcedureManager* procedures = proceduresOf(context);
    if (!options.succeedingProcedures || procedures == nullptr) return nullptr;
    const std::list<IProcedure*>& plan = procedures->getProcedures();
    double west, east;
    unwrapBounds(queryWest, queryEast, west, east);
    // Starting at the radius with a strict comparison means that a knob exactly at the radius is
    // not taken, and that of two equally near ones the earlier in the plan wins. next is written
    // only together with a result, so the caller has to initialise it.
    float best = radius;
    IProcedure* result = nullptr;
    for (auto it = procedures->getProcedureIterator(); it != plan.end(); ++it) {
        IProcedure* procedure = *it;
        if (!procedure->isDraggable()) continue;
        const ChartPosition location = procedure->getLocationPosition();
        double longitude = Angle0to360(location.longitude);
        while (longitude <= west) longitude += 360.0;
        if (longitude > east || location.latitude < querySouth || location.latitude > queryNorth) continue;
        const float d = distance(calcScreenCoordinatesf32(location.longitude, location.latitude, false), point);
        if (d < best) {
            best = d;
            result = procedure;
            if (next != nullptr) *next = following(plan, it);
        }
    }
    return result;
}

IProcedure* Map2D::getClosestProcedure(irr::core::vector2d<irr::f32> point, float radius, IProcedure** next) {
    ProcedureManager* procedures = proceduresOf(context);
    if (!options.succeedingProcedures || procedures == nullptr) return nullptr;
    const std::list<IProcedure*>& plan = procedures->getProcedures();
    // The nearest point of each course is sought in chart coordinates, but the distance is then
    // measured on the screen, so the radius means the same number of pixels at any zoom.
    const ChartPosition position = calcChartPositionFromScreenCoordinates(point, false);
    const double altitude = getAltitude();
    float best = radius;
    IProcedure* result = nullptr;
    for (auto it = procedures->getProcedureIterator(); it != plan.end(); ++it) {
        ChartPosition closest;
        double bearing = 0.0, courseAltitude = 0.0, gradient = 0.0;
        if (!(*it)->findClosest(position, altitude, closest, bearing, courseAltitude, gradient)) continue;
        const float d = distance(calcScreenCoordinatesf32(closest.longitude, closest.latitude, false), point);
        if (d < best) {
            best = d;
            result = *it;
            if (next != nullptr) *next = following(plan, it);
        }
    }
    return result;
}

void Map2D::determineDragPosAndSnap() {
    // Target and snap are reset before anything can return early, so without a chart or a
    // direct-to factory the drag still follows the pointer and no earlier snap survives.
    dragTarget = calcChartPositionFromScreenCoordinates(dragPos, false);
    snappedElement = noElement;
    IChart* chart = getChart();
    ProcedureManager* procedures = proceduresOf(context);
    IProcedureFactory* direct = procedures != nullptr ? procedures->findProcedureFactorybyType(DirectProcedure::directToType) : nullptr;
    if (chart == nullptr || direct == nullptr) return;
    float best = static_cast<float>(viewportWidth + viewportHeight);
    irr::core::vector2d<irr::f32> snappedPoint;
    ChartPosition snappedPosition;
    // The radius in NM only narrows the search; what decides is the pixel distance to dragPos.
    // That is why the winner is kept in locals: writing dragPos inside the loop would move the
    // point the remaining elements are measured from.
    for (int index : chart->findChartElementsInVicinity(dragTarget, snapSearchRadiusNM, false, false)) {
        IChartElement* element = chart->getChartElement(index);
        if (element == nullptr || !direct->areProceduresPossible(element)) continue;
        const ChartPosition position = element->getPosition();
        const irr::core::vector2d<irr::f32> e = calcScreenCoordinatesf32(position.longitude, position.latitude, false);
        const float d = distance(e, dragPos);
        if (d > pickRadius || !(d < best)) continue;
        IChartElementRenderer* renderer = findChartElementRenderer(renderers, element->getType());
        // The renderer is asked at the element's own screen point, not at the pointer, whose
        // distance has been checked already.
        if (renderer == nullptr ||
            !renderer->isMouseOver2D(this, element, index, irr::core::vector2d<int>(roundHalfAway(e.X), roundHalfAway(e.Y))))
            continue;
        snappedElement = index;
        best = d;
        snappedPoint = e;
        snappedPosition = position;
    }
    if (snappedElement == noElement) return;
    // Target and screen point move together, so the position shown during the drag is the one the
    // drop uses.
    dragTarget = snappedPosition;
    dragPos = snappedPoint;
}

void Map2D::layoutGarbageArea() {
    // A recommended button width of 100 gives a square of 75 pixels in the lower right corner.
    // Without a context it shrinks to the corner point.
    const int q = (3 * (context != nullptr ? context->getRecommendedButtonWidth() : 0)) / 4;
    garbageRect = irr::core::rect<int>(viewportWidth - q, viewportHeight - q, viewportWidth, viewportHeight);
}

bool Map2D::grabProcedure(irr::core::vector2d<int> point) {
    PanelManager* manager = panelsOf(*this);
    // Nothing has been changed up to here, so a locked attempt leaves the state as it was.
    if (manager != nullptr && manager->isAccidentalChangeLocked()) return false;
    const irr::core::vector2d<irr::f32> p(static_cast<irr::f32>(point.X), static_cast<irr::f32>(point.Y));
    draggedProcedure = nullptr;
    nextProcedure = nullptr;
    if (options.succeedingProcedures) {
        // Knobs take precedence over courses: only when none is within reach does the search below
        // look for a course to pull a new direct-to from.
        draggedProcedure = getDraggableProcedure(p, pickRadius, &nextProcedure);
        if (draggedProcedure != nullptr) {
            dragExisting = true;
            std::cout << "existing proc dragging" << std::endl;
        }
    }
    if (draggedProcedure == nullptr) {
        draggedProcedure = getClosestProcedure(p, pickRadius, &nextProcedure);
        dragExisting = false;
        if (draggedProcedure != nullptr) std::cout << "new proc dragging" << std::endl;
    }
    snappedElement = noElement;
    if (draggedProcedure == nullptr) return false;
    // The mode has to be saved before it is set to IDLE. Each successful grab needs its
    // dropProcedure, which restores it; a second grab in between would save IDLE instead.
    modeBeforeDrag = viewMode;
    viewMode = IDLE;
    savedMode = IDLE;
    dragPos = p;
    // The drop tests the garbage area even when no overlay has been drawn since the grab.
    layoutGarbageArea();
    determineDragPosAndSnap();
    return true;
}

void Map2D::moveProcedureDrag(irr::core::vector2d<int> point) {
    if (draggedProcedure == nullptr) return;
    // Starting from the raw pointer position each time is what releases a snap: the previous call
    // may have moved dragPos onto an element.
    dragPos.set(static_cast<irr::f32>(point.X), static_cast<irr::f32>(point.Y));
    determineDragPosAndSnap();
}

void Map2D::dropProcedure(irr::core::vector2d<int> point) {
    if (draggedProcedure == nullptr) return;
    dragPos.set(static_cast<irr::f32>(point.X), static_cast<irr::f32>(point.Y));
    ProcedureManager* procedures = proceduresOf(context);
    // Dropping outside the viewport cancels the drag: the plan stays as it is and only the state
    // at the end is reset. The edges count as inside, so in a viewport of 1000 by 600 a drop at
    // (1000, 600) still reaches the garbage area, while one at x = 1001 cancels.
    const bool inside = point.X >= 0 && point.X <= viewportWidth && point.Y >= 0 && point.Y <= viewportHeight;
    if (inside && procedures != nullptr) {
        bool changed = false;
        if (!garbageRect.isPointInside(point)) {
            determineDragPosAndSnap();
            IProcedureFactory* direct = procedures->findProcedureFactorybyType(DirectProcedure::directToType);
            IChart* chart = getChart();
            if (snappedElement == noElement) {
                // A snapped drop passes the chart and the element index, a free one only the
                // coordinates. In both cases an existing procedure is moved in place, while a new
                // direct-to goes before the one whose course was grabbed.
                if (dragExisting)
                    draggedProcedure->dragTo(dragTarget);
                else
                    procedures->addProcedureBeforeOther(new DirectProcedure(dragTarget, direct), draggedProcedure);
            } else if (dragExisting) {
                draggedProcedure->dragTo(chart, snappedElement);
            } else {
                procedures->addProcedureBeforeOther(new DirectProcedure(chart, snappedElement, direct),
                                                    draggedProcedure);
            }
            // Also reached for a moved procedure, whose neighbours' courses may depend on its new
            // location. A new direct-to released over the garbage area changes nothing, as it was
            // never added to the plan.
            changed = true;
        } else if (dragExisting) {
            procedures->deleteProcedure(draggedProcedure);
            changed = true;
        }
        if (changed) {
            // The order matters: the courses must be recalculated for the new plan before the
            // short ones are sought, or the lengths tested would be those from before the drop.
            procedures->calculateCourseList(true, false);
            procedures->removeProceduresWithShortCourseLists(shortestCourseNM, true);
        }
    }
    viewMode = modeBeforeDrag;
    // These pointers must not outlive the drop, since the procedures they refer to may just have
    // been deleted.
    draggedProcedure = nullptr;
    nextProcedure = nullptr;
    longTapCandidate = false;
}
