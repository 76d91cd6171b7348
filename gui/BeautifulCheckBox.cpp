#include "gui/BeautifulCheckBox.h"

#include <IGUIEnvironment.h>
#include <IGUISkin.h>

#include <algorithm>

#include "gui/GUIUtils.h"

using namespace irr;

BeautifulCheckBox::BeautifulCheckBox(const wchar_t* text, video::SColor color, float italicGradient,
                                     core::CMatrix4<float>* matrix, bool hcenter, bool vcenter,
                                     gui::IGUIEnvironment* environment, float space, s32 id, float textScale,
                                     void* data, gui::IGUIElement* parent, const core::rect<s32>& rectangle)
    : BeautifulGUIText(text, color, italicGradient, matrix, hcenter, vcenter, environment, space, id, textScale, data,
                       parent, rectangle) {
    setName("BeautifulCheckBox");
}

BeautifulCheckBox::BeautifulCheckBox(const wchar_t* text, float italicGradient, core::CMatrix4<float>* matrix,
                                     bool hcenter, bool vcenter, gui::IGUIEnvironment* environment, float space, s32 id,
                                     float textScale, void* data, gui::IGUIElement* parent,
                                     const core::rect<s32>& rectangle)
    : BeautifulGUIText(text, italicGradient, matrix, hcenter, vcenter, environment, space, id, textScale, data, parent,
                       rectangle) {
    setName("BeautifulCheckBox");
}

bool BeautifulCheckBox::OnEvent(const SEvent& event) {
    // A disabled box shows its state greyed out; a form that disabled it relies on it not
    // changing, so it takes no presses.
    if (event.EventType == EET_MOUSE_INPUT_EVENT && isEnabled()) {
        const core::position2d<s32> point(event.MouseInput.X, event.MouseInput.Y);
        const bool onElement = AbsoluteRect.isPointInside(point);
        switch (event.MouseInput.Event) {
            case EMIE_LMOUSE_PRESSED_DOWN:
                if (!boxPressed) {
                    boxPressed = onElement;
                    boxPressRect = AbsoluteRect;
                }
                break;
            case EMIE_MOUSE_MOVED:
                // Sliding off cancels the press; sliding back does not restore it.
                if (boxPressed) boxPressed = onElement && boxPressRect.isPointInside(point);
                break;
            case EMIE_LMOUSE_LEFT_UP:
                if (boxPressed) {
                    boxPressed = false;
                    if (onElement && boxPressRect.isPointInside(point) && Parent && isTrulyVisible(this)) {
                        checkState = !checkState;
                        IAggregatableGUIElement::OnEvent(event);
                        return true;
                    }
                }
                break;
            default:
                break;
        }
    }
    return IAggregatableGUIElement::OnEvent(event);
}

void BeautifulCheckBox::draw() {
    if (!isVisible()) return;
    gui::IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    core::rect<s32> box(AbsoluteRect.UpperLeftCorner, AbsoluteRect.UpperLeftCorner);
    if (skin) {
        const s32 size = skin->getSize(gui::EGDS_CHECK_BOX_WIDTH);
        box.UpperLeftCorner.Y += (AbsoluteRect.getHeight() - size) / 2;
        box.LowerRightCorner = box.UpperLeftCorner + core::position2d<s32>(size, size);
        gui::EGUI_DEFAULT_COLOR colour = boxPressed ? gui::EGDC_FOCUSED_EDITABLE : gui::EGDC_EDITABLE;
        if (!isEnabled()) colour = gui::EGDC_GRAY_EDITABLE;
        skin->draw3DSunkenPane(this, skin->getColor(colour), false, true, box, &AbsoluteClippingRect);
        if (checkState)
            skin->drawIcon(this, gui::EGDI_CHECK_BOX_CHECKED, box.getCenter(), 0, 0, false, &AbsoluteClippingRect);
    }
    // The label starts right of the box, for this draw only: the layout owns the rectangle.
    const s32 savedLeft = AbsoluteRect.UpperLeftCorner.X;
    AbsoluteRect.UpperLeftCorner.X = std::min(box.LowerRightCorner.X + 5, AbsoluteRect.LowerRightCorner.X);
    BeautifulGUIText::draw();
    AbsoluteRect.UpperLeftCorner.X = savedLeft;
}
