/*
 * Runs caller-supplied functions at an element's draw, event, post-render and destruction points
 * and then hands over to the base class. The constructors and setters pass each function through
 * orNothing before storing it, so the methods call the stored ones without a test. An event stops
 * at the callback when that returns true. Visibility gates drawing and the children's post-render
 * work, but not the element's own post-render callback.
 */
#include "gui/CallbackInsertGUIElement.h"

using namespace irr;

namespace {

// An empty function object would throw from inside a frame; a missing callback does nothing
// instead (an event then counts as not consumed).
CallbackInsertGUIElement::DrawCallback orNothing(const CallbackInsertGUIElement::DrawCallback& f) {
    // DrawCallback and DeleteCallback are the same function type, so this overload serves both.
    return f ? f : [] {};
}
CallbackInsertGUIElement::EventCallback orNothing(const CallbackInsertGUIElement::EventCallback& f) {
    return f ? f : [](const SEvent&) { return false; };
}
CallbackInsertGUIElement::PostRenderCallback orNothing(const CallbackInsertGUIElement::PostRenderCallback& f) {
    return f ? f : [](unsigned int) {};
}

// A child's rectangle is relative to its parent, so the parent's own offset is dropped: a parent
// at (10, 20)-(110, 70) gives (0, 0)-(100, 50). The size is read once, at construction. Without a
// parent the result is empty.
core::rect<s32> coverParent(gui::IGUIElement* parent) {
    if (!parent) return core::rect<s32>(0, 0, 0, 0);
    const core::rect<s32>& r = parent->getRelativePosition();
    return core::rect<s32>(0, 0, r.getWidth(), r.getHeight());
}

}  // namespace

CallbackInsertGUIElement::CallbackInsertGUIElement(gui::IGUIEnvironment* environment, float recommendedSpace,
                                                   float aspectRatio, float recommendedActiveSpace,
                                                   float activeAspectRatio, bool maintainAspectRatio, bool activable,
                                                   const DrawCallback& drawCallbackIn,
                                                   const EventCallback& onEventCallbackIn,
                                                   const PostRenderCallback& onPostRenderCallbackIn,
                                                   const DeleteCallback& deleteCallbackIn, s32 id, void* data,
                                                   gui::IGUIElement* parent, const core::rect<s32>& rectangle)
    : IAggregatableGUIElement(environment, recommendedSpace, aspectRatio, recommendedActiveSpace, activeAspectRatio,
                              maintainAspectRatio, activable, id, data, parent, rectangle),
      onEventCallback(orNothing(onEventCallbackIn)),
      onPostRenderCallback(orNothing(onPostRenderCallbackIn)),
      drawCallback(orNothing(drawCallbackIn)),
      deleteCallback(orNothing(deleteCallbackIn)) {
    setName("CallbackInsertGUIElement");
}

CallbackInsertGUIElement::CallbackInsertGUIElement(gui::IGUIEnvironment* environment, gui::IGUIElement* parent,
                                                   const DrawCallback& drawCallbackIn,
                                                   const EventCallback& onEventCallbackIn,
                                                   const PostRenderCallback& onPostRenderCallbackIn,
                                                   const DeleteCallback& deleteCallbackIn)
    : CallbackInsertGUIElement(environment, 1.f, 1.f, 1.f, 1.f, false, false, drawCallbackIn, onEventCallbackIn,
                               onPostRenderCallbackIn, deleteCallbackIn, -1, nullptr, parent, coverParent(parent)) {}

CallbackInsertGUIElement::~CallbackInsertGUIElement() {
    // Runs before the members and the base class are destroyed, so the callback can still use what
    // it captured of this element's base part.
    deleteCallback();
}

bool CallbackInsertGUIElement::OnEvent(const SEvent& event) {
    if (onEventCallback(event)) return true;
    return IAggregatableGUIElement::OnEvent(event);
}

void CallbackInsertGUIElement::draw() {
    if (!isVisible()) return;
    // Comes before the base class draws, so whatever the base draws lies over the callback's
    // painting.
    drawCallback();
    IAggregatableGUIElement::draw();
}

void CallbackInsertGUIElement::OnPostRender(u32 timeMs) {
    // Runs for a hidden element too, and before the visibility test, so a callback that shows or
    // hides the element decides about the children in this same frame.
    onPostRenderCallback(timeMs);
    if (!isVisible()) return;
    // A child's post-render work may remove children; walk a held copy of the list.
    core::list<gui::IGUIElement*> children = Children;
    // The extra reference keeps every pointer in the copy valid even when a sibling's work removes
    // that child.
    for (gui::IGUIElement* child : children) child->grab();
    for (gui::IGUIElement* child : children) {
        // A child removed or moved elsewhere during the walk is skipped; one added meanwhile is
        // not in the copy and waits for the next frame.
        if (child->getParent() == this) child->OnPostRender(timeMs);
    }
    // Balances the grab for the whole copy, skipped children included; a removed child may be
    // destroyed here.
    for (gui::IGUIElement* child : children) child->drop();
}

void CallbackInsertGUIElement::setDrawCallback(const DrawCallback& callback) {
    drawCallback = orNothing(callback);
}

void CallbackInsertGUIElement::setOnEventCallback(const EventCallback& callback) {
    onEventCallback = orNothing(callback);
}

void CallbackInsertGUIElement::setOnPostRenderCallback(const PostRenderCallback& callback) {
    onPostRenderCallback = orNothing(callback);
}

void CallbackInsertGUIElement::setDeleteCallback(const DeleteCallback& callback) {
    // The function replaced here is not run; the destructor calls the one stored last.
    deleteCallback = orNothing(callback);
}

void CallbackInsertGUIElement::collapse() {
    // The previous rectangle is not kept, so giving the element room again means setting a new
    // one.
    setRelativePosition(core::rect<s32>(0, 0, 0, 0));
    setNotClipped(true);
    updateAbsolutePosition();
}
