#include "gui/IAggregatableGUIElement.h"

#include <IGUIEnvironment.h>

#include <utility>
#include <vector>

#include "gui/IAggregatableSkinExtension.h"
#include "gui/IExtendableSkin.h"
#include "common/timing.h"

using namespace irr;

namespace {

gui::IGUIElement* ownerOf(gui::IGUIEnvironment* environment, gui::IGUIElement* parent) {
    if (parent) return parent;
    return environment ? environment->getRootGUIElement() : nullptr;
}

void doNothing(IAggregatableGUIElement*) {}

// Children being drawn, shared by every element's draw on the GUI thread: each draw appends its
// children, walks them by index and truncates back, so nested draws reuse one allocation.
std::vector<gui::IGUIElement*>& drawStack() {
    static std::vector<gui::IGUIElement*> stack;
    return stack;
}

}  // namespace

IAggregatableGUIElement::IAggregatableGUIElement(gui::IGUIEnvironment* environment, float recommendedSpaceIn,
                                                 float aspectRatioIn, float recommendedActiveSpaceIn,
                                                 float activeAspectRatioIn, bool maintainAspectRatioIn,
                                                 bool activableIn, s32 id, void* dataIn, gui::IGUIElement* parent,
                                                 const core::rect<s32>& rectangle)
    : gui::IGUIElement(gui::EGUIET_ELEMENT, environment, ownerOf(environment, parent), id, rectangle),
      recommendedSpace(recommendedSpaceIn),
      aspectRatio(aspectRatioIn),
      recommendedActiveSpace(recommendedActiveSpaceIn),
      activeAspectRatio(activeAspectRatioIn),
      maintainAspectRatio(maintainAspectRatioIn),
      activable(activableIn),
      data(dataIn),
      onClick(doNothing),
      onLongTap(doNothing) {
    setName("IAggregatableGUIElement");
    // The parent holds the only reference from here on.
    if (Parent) drop();
}

IAggregatableGUIElement::~IAggregatableGUIElement() = default;

float IAggregatableGUIElement::getAspectRatio() const {
    return isActive() ? activeAspectRatio : aspectRatio;
}

bool IAggregatableGUIElement::mustMaintainAspectRatio() const {
    return maintainAspectRatio;
}

float IAggregatableGUIElement::getRecommendedSpace() const {
    return isActive() ? recommendedActiveSpace : recommendedSpace;
}

void IAggregatableGUIElement::setRecommendedSpace(float space) {
    recommendedSpace = space;
}

void IAggregatableGUIElement::setRecommendedActiveSpace(float space) {
    recommendedActiveSpace = space;
}

float IAggregatableGUIElement::getThisSpace(float length) const {
    return getRecommendedSpace() * length;
}

float IAggregatableGUIElement::getOtherSpaceForAspectRatio(bool alongX, float length, float fallback) const {
    if (!mustMaintainAspectRatio()) return fallback;
    const float space = getThisSpace(length);
    const float ratio = getAspectRatio();
    return alongX ? space / ratio : space * ratio;
}

bool IAggregatableGUIElement::isActive() const {
    return active;
}

void IAggregatableGUIElement::setActivationLock(bool lock) {
    activationLock = lock;
}

void IAggregatableGUIElement::setActive(bool activeIn, bool notify) {
    const bool changed = activeIn != active;
    active = activeIn;
    if (!changed || !notify || !Parent) return;
    SEvent event;
    event.EventType = EET_GUI_EVENT;
    event.GUIEvent.Caller = this;
    event.GUIEvent.Element = Parent;
    event.GUIEvent.EventType = EGET_AGGREGATABLE_ACTIVE_CHANGED;
    Parent->OnEvent(event);
}

void* IAggregatableGUIElement::getData() const {
    return data;
}

void IAggregatableGUIElement::setData(void* dataIn) {
    data = dataIn;
}

void IAggregatableGUIElement::setActivableFlag(bool activableIn) {
    activable = activableIn;
}

bool IAggregatableGUIElement::getActivableFlag() const {
    return activable;
}

void IAggregatableGUIElement::setOnClickCallback(Callback callback) {
    onClick = callback ? std::move(callback) : Callback(doNothing);
}

void IAggregatableGUIElement::setLongTapCallback(Callback callback, double seconds) {
    onLongTap = callback ? std::move(callback) : Callback(doNothing);
    longTapDelay = seconds;
}

void IAggregatableGUIElement::handleMouse(const SEvent::SMouseInput& mouse) {
    const core::position2d<s32> point(mouse.X, mouse.Y);
    switch (mouse.Event) {
        case EMIE_LMOUSE_PRESSED_DOWN:
            // The engine hands the press to the element under the pointer and its ancestors get it
            // from their children, so the point needs no test here.
            pressed = true;
            pressRect = AbsoluteRect;
            pressTime = getSecs();
            break;
        case EMIE_MOUSE_MOVED:
            if (pressed && !(AbsoluteRect.isPointInside(point) && pressRect.isPointInside(point))) pressed = false;
            break;
        case EMIE_LMOUSE_LEFT_UP:
            if (!pressed) break;
            pressed = false;
            if (activable && !activationLock) setActive(!isActive(), true);
            if (AbsoluteRect.isPointInside(point) && pressRect.isPointInside(point)) onClick(this);
            break;
        default:
            break;
    }
}

bool IAggregatableGUIElement::OnEvent(const SEvent& event) {
    // A callback may remove this element from its parent; it must outlive this call, and the
    // event still goes to the parent it came in under, so a scrolling container sees the
    // release that ends its gesture.
    grab();
    gui::IGUIElement* parent = Parent;
    if (parent) parent->grab();
    if (event.EventType == EET_MOUSE_INPUT_EVENT) handleMouse(event.MouseInput);
    const bool result = parent ? parent->OnEvent(event) : false;
    if (parent) parent->drop();
    drop();
    return result;
}

ISkinExtension* IAggregatableGUIElement::getSkinExtension() const {
    gui::IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    if (!isExtendableSkin(skin)) return nullptr;
    return static_cast<IExtendableSkin*>(skin)->getExtension(aggregatableSkinExtensionName,
                                                             static_cast<unsigned int>(ID));
}

void IAggregatableGUIElement::drawChildren() {
    std::vector<gui::IGUIElement*>& stack = drawStack();
    const size_t begin = stack.size();
    for (gui::IGUIElement* child : Children) {
        child->grab();
        stack.push_back(child);
    }
    const size_t end = stack.size();
    for (size_t i = begin; i < end; ++i) {
        gui::IGUIElement* child = stack[i];
        // A child taken away by an earlier callback of this walk is not drawn any more.
        // Nothing of a child clipped away entirely can show (long lists scrolled far); its
        // own layout follows when a scroll brings it back, which places it anew.
        if (child->getParent() != this) continue;
        const core::rect<s32>& clip = child->getAbsoluteClippingRect();
        if (clip.getWidth() > 0 && clip.getHeight() > 0) child->draw();
    }
    for (size_t i = begin; i < end; ++i) stack[i]->drop();
    stack.resize(begin);
}

void IAggregatableGUIElement::draw() {
    if (!isVisible()) return;
    if (auto* extension = dynamic_cast<IAggregatableSkinExtension*>(getSkinExtension())) {
        if (isActive())
            extension->drawHighlight(this, AbsoluteRect, &AbsoluteClippingRect);
        else if (pressed)
            extension->drawPressedHighlight(this, AbsoluteRect, &AbsoluteClippingRect);
    }
    drawChildren();
    if (pressed && getSecs() - pressTime > longTapDelay) {
        pressed = false;
        grab();
        onLongTap(this);
        drop();
    }
}
