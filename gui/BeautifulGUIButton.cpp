#include "gui/BeautifulGUIButton.h"

#include <IGUIEnvironment.h>
#include <IGUISkin.h>

#include <vector>

#include "gui/GUIUtils.h"

using namespace irr;

BeautifulGUIButton::BeautifulGUIButton(gui::IGUIEnvironment* environment, float recommendedSpace, float aspectRatio,
                                       bool maintainAspectRatio, bool row, bool scrollable,
                                       std::initializer_list<IAggregatableGUIElement*> subElements,
                                       std::initializer_list<IAggregatableGUIElement*> activatedSubElements, s32 id,
                                       void* data, gui::IGUIElement* parent, const core::rect<s32>& rectangle)
    : AggregateGUIElement(environment, recommendedSpace, aspectRatio, recommendedSpace, aspectRatio,
                          maintainAspectRatio, row, scrollable, std::vector<IAggregatableGUIElement*>(subElements),
                          std::vector<IAggregatableGUIElement*>(activatedSubElements), false, id, data, parent,
                          rectangle),
      buttonPressed(false),
      buttonPressRect(0, 0, 0, 0),
      clickEvent() {
    setName("BeautifulGUIButton");
    clickEvent.EventType = EET_GUI_EVENT;
    clickEvent.GUIEvent.Caller = this;
    clickEvent.GUIEvent.Element = nullptr;
    clickEvent.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
}

BeautifulGUIButton::~BeautifulGUIButton() = default;

void BeautifulGUIButton::draw() {
    if (!isVisible()) return;
    if (isLayoutPending()) updateAbsolutePosition();
    updateScrollSpeed();
    if (gui::IGUISkin* skin = Environment ? Environment->getSkin() : nullptr) {
        // The skin picks the button style by this element's id and greys a disabled one.
        if (buttonPressed)
            skin->draw3DButtonPanePressed(this, AbsoluteRect, &AbsoluteClippingRect);
        else
            skin->draw3DButtonPaneStandard(this, AbsoluteRect, &AbsoluteClippingRect);
    }
    // The container's own sunken pane stays away: the button pane is the background.
    IAggregatableGUIElement::draw();
}

bool BeautifulGUIButton::OnEvent(const SEvent& event) {
    if (event.EventType == EET_MOUSE_INPUT_EVENT && isEnabled()) {
        const core::position2d<s32> point(event.MouseInput.X, event.MouseInput.Y);
        const bool onButton = AbsoluteRect.isPointInside(point) && buttonPressRect.isPointInside(point);
        if (buttonPressed) {
            if (event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP) {
                buttonPressed = false;
                if (onButton && Parent && isTrulyVisible(this)) {
                    // The click callback of the container may take the button out of the tree:
                    // both must live on until the parent has been told.
                    gui::IGUIElement* parent = Parent;
                    grab();
                    parent->grab();
                    AggregateGUIElement::OnEvent(event);
                    SEvent click = clickEvent;
                    parent->OnEvent(click);
                    parent->drop();
                    drop();
                    return true;
                }
            } else if (event.MouseInput.Event == EMIE_MOUSE_MOVED) {
                // Leaving the button, or the button scrolling away under the pointer, ends the
                // press for good: coming back does not arm it again.
                buttonPressed = onButton;
            }
        } else if (event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN) {
            buttonPressed = AbsoluteRect.isPointInside(point);
            buttonPressRect = AbsoluteRect;
        }
    }
    return AggregateGUIElement::OnEvent(event);
}
