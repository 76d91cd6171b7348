/*
 * Wraps single engine elements so that containers can size them by space and aspect ratio. The
 * factory functions create a bare element with an empty rectangle and pass it to wrap, which
 * builds an adapter that adopts it as a child. From then on the size flows downwards: a container
 * sets the adapter's rectangle, and updateAbsolutePosition stretches the child over it.
 */
#include "gui/AggregatableGUIElementAdapter.h"

#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIComboBox.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIStaticText.h>

using namespace irr;

namespace {

// Walks up the parent links from element, itself included; a null element gives false.
bool isSelfOrAncestor(const gui::IGUIElement* candidate, const gui::IGUIElement* element) {
    for (const gui::IGUIElement* e = element; e; e = e->getParent())
        if (e == candidate) return true;
    return false;
}

const core::rect<s32> noRectangle(0, 0, 0, 0);

// A null element still gives an adapter, only an empty one, because the constructor then skips the
// adoption.
AggregatableGUIElementAdapter* wrap(gui::IGUIEnvironment* environment, gui::IGUIElement* element, float space) {
    return new AggregatableGUIElementAdapter(environment, space, 1.f, false, element, false, 0, nullptr, nullptr,
                                             noRectangle);
}

}  // namespace

// Space and ratio are passed twice, for the normal and for the active state, so activation does
// not change the adapter's share.
AggregatableGUIElementAdapter::AggregatableGUIElementAdapter(gui::IGUIEnvironment* environment, float recommendedSpace,
                                                             float aspectRatio, bool maintainAspectRatio,
                                                             gui::IGUIElement* element, bool activable, s32 id,
                                                             void* data, gui::IGUIElement* parent,
                                                             const core::rect<s32>& rectangle)
    : IAggregatableGUIElement(environment, recommendedSpace, aspectRatio, recommendedSpace, aspectRatio,
                              maintainAspectRatio, activable, id, data, parent, rectangle) {
    // Tested in the body because by then the base has been constructed with its parent, so the
    // walk can see the ancestors.
    if (element && !isSelfOrAncestor(element, this)) addChild(element);
}

void AggregatableGUIElementAdapter::updateAbsolutePosition() {
    recalculateAbsolutePosition(false);
    // A child's rectangle is relative to its parent, so it starts at 0,0: an adapter covering
    // (10,20) to (110,50) gives its child (0,0) to (100,30).
    const core::rect<s32> whole(0, 0, AbsoluteRect.getWidth(), AbsoluteRect.getHeight());
    // Setting the rectangle updates the child's absolute position (and its children's) once.
    for (gui::IGUIElement* child : Children) child->setRelativePosition(whole);
}

AggregatableGUIElementAdapter* addAggregatableStaticText(gui::IGUIEnvironment* environment, const wchar_t* text,
                                                         gui::EGUI_ALIGNMENT alignX, gui::EGUI_ALIGNMENT alignY,
                                                         float space) {
    if (!environment) return nullptr;
    // No border, word wrap on and no background fill.
    gui::IGUIStaticText* element = environment->addStaticText(text, noRectangle, false, true, nullptr, -1, false);
    if (element) element->setTextAlignment(alignX, alignY);
    return wrap(environment, element, space);
}

AggregatableGUIElementAdapter* addAggregatableButton(gui::IGUIEnvironment* environment, const wchar_t* text,
                                                     float space, s32 id) {
    if (!environment) return nullptr;
    return wrap(environment, environment->addButton(noRectangle, nullptr, id, text, nullptr), space);
}

AggregatableGUIElementAdapter* addAggregatableEditBox(gui::IGUIEnvironment* environment, const wchar_t* text,
                                                      float space, bool border, s32 id) {
    if (!environment) return nullptr;
    return wrap(environment, environment->addEditBox(text, noRectangle, border, nullptr, id), space);
}

AggregatableGUIElementAdapter* addAggregatableCheckBox(gui::IGUIEnvironment* environment, const wchar_t* text,
                                                       bool checked, float space, s32 id) {
    if (!environment) return nullptr;
    return wrap(environment, environment->addCheckBox(checked, noRectangle, nullptr, id, text), space);
}

AggregatableGUIElementAdapter* addAggregatableComboBox(gui::IGUIEnvironment* environment, float space, s32 id) {
    if (!environment) return nullptr;
    return wrap(environment, environment->addComboBox(noRectangle, nullptr, id), space);
}

gui::IGUIElement* getFirstGUIElementChild(gui::IGUIElement* element) {
    if (!element) return nullptr;
    const core::list<gui::IGUIElement*>& children = element->getChildren();
    return children.empty() ? nullptr : *children.begin();
}
