/*
 * Turns presses, drags and wheel turns into a scroll position and reports it to the linked
 * scrollable. updateAbsolutePosition derives the handle's length and its travel from the layout;
 * draw turns position and travel into handleRect, and OnEvent tests presses against that last
 * drawn rectangle. Bar and scrollable point at each other without owning, so linking or unlinking
 * either one updates both, and both destructors unlink.
 */
#include "gui/ScrollBar.h"

#include <IGUIEnvironment.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cmath>

#include "gui/IScrollable.h"
#include "gui/ScrollBarSkinExtension.h"

using namespace irr;

namespace {

double clamp01(double value) {
    return std::min(1.0, std::max(0.0, value));
}

double screenUnitOf(gui::IGUIEnvironment* environment) {
    video::IVideoDriver* driver = environment ? environment->getVideoDriver() : nullptr;
    if (!driver) return 0.0;
    const core::dimension2d<u32> size = driver->getScreenSize();
    // The geometric mean of the two sides, so 1600 by 900 gives 1200; the sides are widened to
    // double first so that the product cannot overflow u32.
    return std::sqrt(static_cast<double>(size.Width) * static_cast<double>(size.Height));
}

}  // namespace

IScrollable::~IScrollable() {
    unlinkScrollBar();
}

void IScrollable::linkToScrollBar(ScrollBar* bar) {
    if (!bar || bar == scrollBar) return;
    if (scrollBar) unlinkScrollBar();
    scrollBar = bar;
    // The bar calls back into this method, where bar == scrollBar ends the exchange; that is why
    // the field is set first.
    bar->linkToScrollable(this);
}

void IScrollable::unlinkScrollBar() {
    if (!scrollBar) return;
    ScrollBar* former = scrollBar;
    // Cleared before the call, because the bar calls unlinkScrollBar in turn and must find null,
    // or the two would call each other without end.
    scrollBar = nullptr;
    former->unlinkScrollable();
}

ScrollBar::ScrollBar(gui::IGUIEnvironment* environment, float space, bool alongXIn, s32 id, void* dataIn,
                     gui::IGUIElement* parent, const core::rect<s32>& rectangle, bool autoCollapseIn)
    : IAggregatableGUIElement(environment, space, 1.f, space, 1.f, false, false, id, dataIn, parent, rectangle),
      alongX(alongXIn),
      screenUnit(screenUnitOf(environment)),
      handleRect(0, 0, 0, 0),
      pressPoint(0, 0),
      autoCollapse(autoCollapseIn),
      savedSpace(space) {
    // Virtual calls made by a base constructor do not reach this class's override, so the handle
    // length and travel are first computed here.
    updateAbsolutePosition();
}

ScrollBar::~ScrollBar() {
    unlinkScrollable();
}

void ScrollBar::setPos(float positionIn, bool notify) {
    position = positionIn;
    if (notify) notifyScrollable();
}

void ScrollBar::notifyScrollable() {
    if (scrollable) scrollable->OnScrollBarChanged(this);
}

void ScrollBar::linkToScrollable(IScrollable* scrollableIn) {
    if (!scrollableIn || scrollableIn == scrollable) return;
    if (scrollable) unlinkScrollable();
    scrollable = scrollableIn;
    scrollableIn->linkToScrollBar(this);
}

void ScrollBar::unlinkScrollable() {
    if (!scrollable) return;
    IScrollable* former = scrollable;
    scrollable = nullptr;
    former->unlinkScrollBar();
}

void ScrollBar::applyCollapsed(bool collapsedIn) {
    collapsed = collapsedIn;
    setRecommendedSpace(collapsed ? 0.f : savedSpace);
    if (Parent) Parent->updateAbsolutePosition();
}

void ScrollBar::setCollapsed(bool collapsedIn) {
    if (collapsedIn != collapsed) applyCollapsed(collapsedIn);
}

bool ScrollBar::collapsesNow() const {
    // A bar with no scrollable linked does not collapse by itself.
    return autoCollapse && scrollable && !scrollable->isTrulyScrollable();
}

int ScrollBar::barLength() const {
    return alongX ? AbsoluteRect.getWidth() : AbsoluteRect.getHeight();
}

void ScrollBar::updateAbsolutePosition() {
    // Comes first because barLength reads the AbsoluteRect that this call refreshes.
    gui::IGUIElement::updateAbsolutePosition();
    if (auto* extension = dynamic_cast<ScrollBarSkinExtension*>(getSkinExtension())) {
        const double byShare = static_cast<double>(extension->getMaxHandleShare()) * barLength();
        const double byLength = static_cast<double>(extension->getHandleLengthFactor()) * screenUnit;
        // The smaller limit wins: for a 200 pixel bar a share of 0.25 gives 50, and a factor of
        // 0.1 with a screen unit of 1200 gives 120, so the handle is 50 long and travel is 150.
        handleLength = static_cast<s32>(std::lround(std::min(byShare, byLength)));
    }
    travel = barLength() - handleLength;
}

void ScrollBar::draw() {
    if (!isVisible()) return;
    if (collapsesNow()) {
        if (!collapsed) applyCollapsed(true);
        return;
    }
    // A visible draw opens the bar again once collapsesNow is false, also after
    // setCollapsed(true).
    if (collapsed) applyCollapsed(false);
    if (auto* extension = dynamic_cast<ScrollBarSkinExtension*>(getSkinExtension())) {
        const s32 offset = static_cast<s32>(std::lround(static_cast<float>(travel) * position));
        const core::rect<s32>& bar = AbsoluteRect;
        if (alongX)
            handleRect = core::rect<s32>(bar.UpperLeftCorner.X + offset, bar.UpperLeftCorner.Y,
                                         bar.UpperLeftCorner.X + offset + handleLength, bar.LowerRightCorner.Y);
        else
            handleRect = core::rect<s32>(bar.UpperLeftCorner.X, bar.UpperLeftCorner.Y + offset, bar.LowerRightCorner.X,
                                         bar.UpperLeftCorner.Y + offset + handleLength);
        extension->drawScrollbar(this, handleRect, AbsoluteRect, &AbsoluteClippingRect);
    }
    IAggregatableGUIElement::draw();
}

bool ScrollBar::OnEvent(const SEvent& event) {
    if (event.EventType != EET_MOUSE_INPUT_EVENT || collapsesNow()) return IAggregatableGUIElement::OnEvent(event);
    const SEvent::SMouseInput& mouse = event.MouseInput;
    const core::position2d<s32> point(mouse.X, mouse.Y);
    switch (mouse.Event) {
        case EMIE_LMOUSE_PRESSED_DOWN:
            draggingHandle = handleRect.isPointInside(point);
            pressPoint = point;
            positionAtPress = position;
            break;
        case EMIE_MOUSE_MOVED:
            // A handle as long as the bar has nowhere to go.
            if (draggingHandle && travel > 0) {
                const s32 d = alongX ? point.X - pressPoint.X : point.Y - pressPoint.Y;
                // Measured from the press, not from the last move, so a pointer that overshoots
                // the end and comes back finds the handle in step. With travel 150, a move of 30
                // pixels from 0.2 gives 0.4.
                position = static_cast<float>(clamp01(positionAtPress + static_cast<double>(d) / travel));
                notifyScrollable();
            }
            break;
        case EMIE_LMOUSE_LEFT_UP:
            if (!draggingHandle && travel > 0 && AbsoluteRect.isPointInside(point)) {
                // The handle's middle jumps under the pointer.
                const s32 along =
                    alongX ? point.X - AbsoluteRect.UpperLeftCorner.X : point.Y - AbsoluteRect.UpperLeftCorner.Y;
                // With a handle of 50 and travel 150, a release 100 pixels along the bar gives
                // (100 - 25) / 150 = 0.5.
                position = static_cast<float>(clamp01((along - handleLength * 0.5) / travel));
                notifyScrollable();
            }
            draggingHandle = false;
            break;
        case EMIE_MOUSE_WHEEL: {
            const double step = scrollable ? scrollable->getScrollStepSize() : 0.25;
            // A positive Wheel value moves towards the start; without a scrollable, a value of 1
            // moves a quarter of the range.
            position = static_cast<float>(clamp01(position - step * mouse.Wheel));
            notifyScrollable();
            return true;
        }
        default:
            break;
    }
    return IAggregatableGUIElement::OnEvent(event);
}
