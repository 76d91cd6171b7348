/*
 * Lays elements out along a row or column and scrolls them. All scrolling meets in scrollOffset,
 * which runs from 0 at the start down to minus the scroll range; dragging, coasting, the wheel,
 * the scroll bar and the program change it and set needsLayout. The next draw places the elements
 * and afterwards samples the drag speed or advances the coasting. The two element lists hold plain
 * pointers to children, so an element is adopted before it is listed and unlisted before it is
 * released. Activation events from elements arrive in OnEvent, which settles the selection and
 * tells the parent.
 */
#include "gui/AggregateGUIElement.h"

#include <IGUIEnvironment.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gui/AggregateSkinExtension.h"
#include "gui/ScrollBar.h"
#include "common/flightMath.h"
#include "common/timing.h"

using namespace irr;

namespace {

// Speed samples and coasting steps are taken at most this often.
constexpr double sampleInterval = 0.033;

// Two hundredths of the geometric mean of the screen's sides, in pixels per second: 1920 by 1080
// gives 0.02 * 1440 = 28.8. The sides are converted to double first so that the product cannot
// overflow 32 bits.
double stopSpeedFor(gui::IGUIEnvironment* environment) {
    video::IVideoDriver* driver = environment ? environment->getVideoDriver() : nullptr;
    if (!driver) return 0.0;
    const core::dimension2d<u32> size = driver->getScreenSize();
    return 0.02 * std::sqrt(static_cast<double>(size.Width) * static_cast<double>(size.Height));
}

// With a range of 300, an offset of 20 becomes 0 and -350 becomes -300.
s32 clampOffset(s32 offset, s32 range) {
    return std::min(0, std::max(-range, offset));
}

void eraseFrom(std::vector<IAggregatableGUIElement*>& list, const gui::IGUIElement* element) {
    list.erase(std::remove(list.begin(), list.end(), element), list.end());
}

}  // namespace

AggregateGUIElement::AggregateGUIElement(gui::IGUIEnvironment* environment, float recommendedSpaceIn,
                                         float aspectRatioIn, float recommendedActiveSpaceIn, float activeAspectRatioIn,
                                         bool maintainAspectRatioIn, bool rowIn, bool scrollableIn,
                                         const std::vector<IAggregatableGUIElement*>& subs,
                                         const std::vector<IAggregatableGUIElement*>& activatedSubs, bool activableIn,
                                         s32 id, void* dataIn, gui::IGUIElement* parent,
                                         const core::rect<s32>& rectangle)
    : IAggregatableGUIElement(environment, recommendedSpaceIn, aspectRatioIn, recommendedActiveSpaceIn,
                              activeAspectRatioIn, maintainAspectRatioIn, activableIn, id, dataIn, parent, rectangle),
      row(rowIn),
      scrollable(scrollableIn),
      pressPoint(0, 0),
      stopSpeed(stopSpeedFor(environment)),
      overflow(rectangle.getWidth()),
      activatedOverflow(rectangle.getWidth()) {
    setName("AggregateGUIElement");
    for (IAggregatableGUIElement* element : subs) {
        if (!accepts(element)) continue;
        // Adopted before it is listed: leaving a former parent that is this container would
        // otherwise take it out of the list again.
        addChild(element);
        subElements.push_back(element);
    }
    for (IAggregatableGUIElement* element : activatedSubs) {
        if (!accepts(element)) continue;
        addChild(element);
        activatedSubElements.push_back(element);
        element->setVisible(false);
    }
}

AggregateGUIElement::~AggregateGUIElement() {
    unlinkScrollBar();
}

bool AggregateGUIElement::accepts(const IAggregatableGUIElement* element) const {
    // An element listed twice would be laid out twice and removed once. Only a child can be
    // listed (leaving by any route takes it out of the lists), so a newcomer needs no search:
    // filling a long list stays linear.
    if (!element || element == this) return false;
    if (element->getParent() != this) return true;
    return std::find(subElements.begin(), subElements.end(), element) == subElements.end() &&
           std::find(activatedSubElements.begin(), activatedSubElements.end(), element) == activatedSubElements.end();
}

void AggregateGUIElement::addSubElement(IAggregatableGUIElement* element) {
    if (!accepts(element)) return;
    addChild(element);
    subElements.push_back(element);
    needsLayout = true;
}

void AggregateGUIElement::addActivatedSubElement(IAggregatableGUIElement* element) {
    if (!accepts(element)) return;
    addChild(element);
    activatedSubElements.push_back(element);
    needsLayout = true;
}

void AggregateGUIElement::removeChild(gui::IGUIElement* child) {
    // Unlisted before the base call, which drops the container's reference and may delete the
    // child; a later layout must not find a dangling pointer in a list.
    eraseFrom(subElements, child);
    eraseFrom(activatedSubElements, child);
    needsLayout = true;
    IAggregatableGUIElement::removeChild(child);
}

void AggregateGUIElement::removeSubElement(u32 index) {
    if (index >= subElements.size()) return;
    removeChild(subElements[index]);
}

void AggregateGUIElement::removeActivatedSubElement(u32 index) {
    if (index >= activatedSubElements.size()) return;
    removeChild(activatedSubElements[index]);
}

// Each removeChild call shortens the list the element was taken from, which is what ends the
// loops; taking the last element avoids moving the others.
void AggregateGUIElement::clear() {
    while (!subElements.empty()) removeChild(subElements.back());
    while (!activatedSubElements.empty()) removeChild(activatedSubElements.back());
    needsLayout = true;
}

IAggregatableGUIElement* AggregateGUIElement::getSubElement(u32 index) const {
    return index < subElements.size() ? subElements[index] : nullptr;
}

IAggregatableGUIElement* AggregateGUIElement::getActivatedSubElement(u32 index) const {
    return index < activatedSubElements.size() ? activatedSubElements[index] : nullptr;
}

void AggregateGUIElement::setMultiSelectable(bool multiSelectableIn) {
    multiSelectable = multiSelectableIn;
}

s32 AggregateGUIElement::getSingleSelected(s32* out) const {
    for (size_t i = 0; i < subElements.size(); ++i) {
        if (!subElements[i]->isActive()) continue;
        if (out) *out = static_cast<s32>(i);
        return static_cast<s32>(i);
    }
    return -1;
}

void AggregateGUIElement::setActive(bool activeIn) {
    setActive(activeIn, true);
    if (!activatedSubElements.empty()) {
        // Read back rather than taken from activeIn, so that the list shown matches the state the
        // base really has after the call.
        const bool nowActive = isActive();
        for (IAggregatableGUIElement* element : subElements) element->setVisible(!nowActive);
        for (IAggregatableGUIElement* element : activatedSubElements) element->setVisible(nowActive);
    }
    needsLayout = true;
}

void AggregateGUIElement::setActivationLock(bool lock) {
    for (IAggregatableGUIElement* element : subElements) element->setActivationLock(lock);
    for (IAggregatableGUIElement* element : activatedSubElements) element->setActivationLock(lock);
    IAggregatableGUIElement::setActivationLock(lock);
}

s32 AggregateGUIElement::getScrollRange() const {
    return std::max(overflow, activatedOverflow);
}

s32 AggregateGUIElement::mainLength() const {
    return row ? AbsoluteRect.getWidth() : AbsoluteRect.getHeight();
}

float AggregateGUIElement::getScrollPosition() const {
    const s32 range = getScrollRange();
    if (std::abs(static_cast<float>(range)) < 0.00001f) return 0.f;
    // An offset of -150 in a range of 600 gives 0.25.
    return static_cast<float>(scrollOffset) / static_cast<float>(-range);
}

void AggregateGUIElement::moveScrollBar() {
    if (scrollBar) scrollBar->setPos(getScrollPosition(), false);
}

void AggregateGUIElement::setScrollPosition(float position, bool updateScrollBar) {
    // Elements added since the last layout count: the range is summed again (without placing
    // anything), so a list filled and scrolled to its end is laid out once, not twice.
    if (needsLayout) {
        // layoutList measures with AbsoluteRect, so this has to be current before the sums.
        recalculateAbsolutePosition(false);
        overflow = std::max(0, static_cast<s32>(std::lround(layoutList(subElements, false))));
        activatedOverflow = std::max(0, static_cast<s32>(std::lround(layoutList(activatedSubElements, false))));
    }
    // Position 0.5 in a range of 300 gives -150. The position is not limited here; the next layout
    // clamps the offset, so 1.5 ends at -300.
    scrollOffset = static_cast<s32>(std::lround(-static_cast<float>(getScrollRange()) * position));
    // Ends a drag or coasting, which would otherwise overwrite the new offset.
    scrollSpeed = 0.0;
    dragState = 0;
    needsLayout = true;
    if (updateScrollBar && scrollBar) scrollBar->setPos(position, false);
}

void AggregateGUIElement::OnScrollBarChanged(ScrollBar*) {
    if (!scrollBar) return;
    scrollOffset = static_cast<s32>(std::lround(-static_cast<float>(getScrollRange()) * scrollBar->getPos()));
    scrollSpeed = 0.0;
    dragState = 0;
    needsLayout = true;
}

float AggregateGUIElement::getScrollStepSize() const {
    const float length = static_cast<float>(mainLength());
    const float range = static_cast<float>(getScrollRange());
    if (range <= 0.f) return 0.f;
    // A quarter of the visible length, shortened so a whole number of notches covers the range,
    // plus one pixel.
    const float notches = std::ceil(1.f / ((length * 0.25f) / range));
    // With a visible length of 400 and a range of 250, 100/250 is 0.4 and 1/0.4 is 2.5, rounded up
    // to 3 notches, so the step is 1/3 + 1/250, about 0.337. The extra pixel makes up for
    // rounding, so the last notch reaches the end.
    return 1.f / notches + 1.f / range;
}

bool AggregateGUIElement::isTrulyScrollable() const {
    return scrollable && overflow > 0;
}

// In a container that does not scroll the spaces are only proportions: 1 and 3 on a main length of
// 400 give slots 0 to 100 and 100 to 400. In a scrollable one, 0.6 and 0.8 end at 240 and 560, and
// the result is an overflow of 160. An empty list returns minus the main length.
float AggregateGUIElement::layoutList(const std::vector<IAggregatableGUIElement*>& list, bool place) {
    float factor = 1.f;
    // Spaces of a scrollable container are shares of the visible length and may add up to more.
    if (!scrollable && !list.empty()) {
        float sum = 0.f;
        for (const IAggregatableGUIElement* element : list) sum += element->getRecommendedSpace();
        factor = sum > 0.f ? 1.f / sum : 1.f;
    }
    const s32 width = AbsoluteRect.getWidth() - 1;
    const s32 height = AbsoluteRect.getHeight() - 1;
    const float main = static_cast<float>(row ? width : height);
    const s32 cross = row ? height : width;

    float p = 0.f;
    for (IAggregatableGUIElement* element : list) {
        const float e = p + element->getRecommendedSpace() * factor * main;
        if (place) {
            // Both edges are rounded from the running float position, so neighbours share an edge
            // and no rounding error builds up: three thirds of 100 give edges at 0, 33, 67 and
            // 100.
            const s32 start = scrollOffset + static_cast<s32>(std::lround(p));
            const s32 end = scrollOffset + static_cast<s32>(std::lround(e));
            core::rect<s32> slot =
                row ? core::rect<s32>(start, 0, end, cross) : core::rect<s32>(0, start, cross, end);
            const float ratio = element->getAspectRatio();
            if (element->mustMaintainAspectRatio() && ratio > 0.f) slot = makeXic(slot, ratio);
            // Setting the rectangle updates the element's absolute position, which lays out its
            // own elements: once, so that each level of a nested page is laid out once and not
            // again for every level above it.
            element->setRelativePosition(slot);
        }
        // The walk advances by the whole slot even where makeXic was applied to the rectangle, so
        // measuring and placing agree.
        p = e;
    }
    return p - main;
}

void AggregateGUIElement::updateAbsolutePosition() {
    // Cleared first, so that a request made while the layout runs is kept for the next draw.
    needsLayout = false;
    recalculateAbsolutePosition(false);
    // The overflows come first: content that shrank (elements removed, a smaller container)
    // keeps no offset past its end, which would leave the visible part empty, and the elements
    // are then placed once with the offset they keep.
    overflow = std::max(0, static_cast<s32>(std::lround(layoutList(subElements, false))));
    activatedOverflow = std::max(0, static_cast<s32>(std::lround(layoutList(activatedSubElements, false))));
    const s32 clamped = clampOffset(scrollOffset, getScrollRange());
    if (clamped != scrollOffset) {
        scrollOffset = clamped;
        moveScrollBar();
    }
    layoutList(subElements, true);
    layoutList(activatedSubElements, true);
}

void AggregateGUIElement::updateScrollSpeed() {
    const double now = getSecs();
    const double dt = now - lastSampleTime;
    if (!(dt > sampleInterval)) return;
    if (dragState == 2) {
        // The speed at the release decays with the cube of what is left of one second.
        const double left = 1.0 - (now - releaseTime);
        // scrollSpeed stays the release speed for the whole coasting: 800 pixels per second gives
        // 800 * 0.125 = 100 after half a second and 0 after a full one.
        const double v = left > 0.0 ? scrollSpeed * left * left * left : 0.0;
        const s32 range = getScrollRange();
        scrollOffset = clampOffset(static_cast<s32>(std::lround(scrollOffset + dt * v)), range);
        moveScrollBar();
        needsLayout = true;
        if (stopSpeed > std::abs(v) || scrollOffset == 0 || scrollOffset == -range) dragState = 0;
    } else {
        // The last value sampled while dragging is the speed that coasting starts from.
        scrollSpeed = (scrollOffset - lastSampledOffset) / dt;
    }
    lastSampledOffset = scrollOffset;
    lastSampleTime = now;
}

void AggregateGUIElement::draw() {
    if (!isVisible()) return;
    // The layout precedes the speed update, so an offset moved by coasting shows in the next
    // frame's placement.
    if (needsLayout) updateAbsolutePosition();
    updateScrollSpeed();
    if (auto* extension = dynamic_cast<AggregateSkinExtension*>(getSkinExtension()))
        extension->drawSunkenPane(this, AbsoluteRect, &AbsoluteClippingRect);
    IAggregatableGUIElement::draw();
}

bool AggregateGUIElement::OnEvent(const SEvent& event) {
    if (event.EventType == EET_GUI_EVENT && event.GUIEvent.EventType == EGET_AGGREGATABLE_ACTIVE_CHANGED) {
        gui::IGUIElement* caller = event.GUIEvent.Caller;
        const auto listed = [caller](const std::vector<IAggregatableGUIElement*>& list) {
            return std::find(list.begin(), list.end(), caller) != list.end();
        };
        // The search comes first because it proves that caller is one of this container's
        // elements, which the cast to IAggregatableGUIElement relies on. An element that became
        // inactive leaves its siblings as they are.
        if ((listed(subElements) || listed(activatedSubElements)) && !multiSelectable &&
            static_cast<IAggregatableGUIElement*>(caller)->isActive()) {
            // The second argument is false so that the siblings change without an event; otherwise
            // each would come back here as a further report.
            for (IAggregatableGUIElement* element : subElements)
                if (element != caller) element->setActive(false, false);
            for (IAggregatableGUIElement* element : activatedSubElements)
                if (element != caller) element->setActive(false, false);
        }
        if (Parent) {
            SEvent changed;
            changed.EventType = EET_GUI_EVENT;
            changed.GUIEvent.Caller = this;
            changed.GUIEvent.Element = caller;
            changed.GUIEvent.EventType = gui::EGET_LISTBOX_CHANGED;
            gui::IGUIElement* parent = Parent;
            // The handler may remove this container or its parent, so both are held until the call
            // has returned. The parent is kept in a local because Parent may have changed by then.
            grab();
            parent->grab();
            parent->OnEvent(changed);
            parent->drop();
            drop();
        }
        return true;
    }
    if (event.EventType != EET_MOUSE_INPUT_EVENT) return IAggregatableGUIElement::OnEvent(event);

    const SEvent::SMouseInput& mouse = event.MouseInput;
    switch (mouse.Event) {
        case EMIE_LMOUSE_PRESSED_DOWN:
            // The tap that stops coasting content selects nothing.
            if (dragState == 2) setActivationLock(true);
            dragState = scrollable ? 1 : 0;
            scrollSpeed = 0.0;
            pressPoint = core::position2d<s32>(mouse.X, mouse.Y);
            offsetAtPress = lastSampledOffset = scrollOffset;
            lastSampleTime = getSecs();
            break;
        case EMIE_MOUSE_MOVED:
            if (dragState == 1) {
                const s32 d = row ? mouse.X - pressPoint.X : mouse.Y - pressPoint.Y;
                // Measured from the press and not from the last move, so clamping at an end loses
                // nothing: pressed at 200 with offset -30, a move to 150 gives -80, and moving
                // back to 200 gives -30 again.
                scrollOffset = clampOffset(offsetAtPress + d, getScrollRange());
                moveScrollBar();
                // From a hundredth of the container's length on the gesture is a drag, not a tap.
                if (std::abs(static_cast<float>(d)) > static_cast<float>(mainLength()) * 0.01f) setActivationLock(true);
                needsLayout = true;
            }
            break;
        case EMIE_LMOUSE_LEFT_UP: {
            // Handling the release can run handlers that remove this container, so it is kept
            // alive until the members below are written.
            grab();
            const bool result = IAggregatableGUIElement::OnEvent(event);
            // Lifted only after the base has handled the release, or the end of a drag would still
            // count as a tap.
            if (dragState > 0) setActivationLock(false);
            dragState = 2;
            releaseTime = getSecs();
            drop();
            return result;
        }
        case EMIE_MOUSE_WHEEL:
            if (!scrollable) break;
            {
                // A positive wheel value scrolls towards the start: position 0.5 with step 0.2
                // gives 0.3 for a value of 1 and 0.7 for -1. The result stays within 0 and 1.
                const float q = std::min(1.f, std::max(0.f, getScrollPosition() - getScrollStepSize() * mouse.Wheel));
                scrollOffset = static_cast<s32>(std::lround(-static_cast<float>(getScrollRange()) * q));
                scrollSpeed = 0.0;
                dragState = 0;
                needsLayout = true;
                if (scrollBar) scrollBar->setPos(q, false);
            }
            // Consumed even at an end of the range, so the wheel does not carry on to an outer
            // container.
            return true;
        default:
            break;
    }
    return IAggregatableGUIElement::OnEvent(event);
}
