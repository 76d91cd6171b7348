/*
 * Builds the box from a static text and four buttons and turns button clicks into clamped steps of
 * one stored integer. The buttons are children of the box, so their clicks arrive in OnEvent,
 * which offers them to the parent, steps the value, announces a change and finally rewrites the
 * text. The number and the shown text are stored separately, and setText can make them differ
 * until showValue runs again.
 */
#include "gui/NumberEditBox.h"

#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIStaticText.h>

#include <cstdint>

#include "common/StringHelpers.h"
#include "common/utf8.h"

using namespace irr;

NumberEditBox::NumberEditBox(gui::IGUIEnvironment* env, gui::IGUIElement* parent, int id, const core::rect<int>& rect,
                             int minimum, int maximum, int largeStep, int smallStep, int value, int buttonWidth)
    : gui::IGUIElement(gui::EGUIET_ELEMENT, env, parent, id, rect),
      env(env),
      minimum(minimum),
      maximum(maximum),
      largeStep(largeStep),
      smallStep(smallStep),
      value(value) {
    // With width 200 and buttonWidth 20 the buttons start at 0, 20, 160 and 180, and the text
    // spans 40 to 160. A width of four buttons or less leaves the text no room.
    const int w = rect.getWidth();
    const int h = rect.getHeight();
    const int b = buttonWidth;
    const std::wstring valueText = convertStringToWString(convertToString<int>(value));
    text = env->addStaticText(valueText.c_str(), core::rect<int>(2 * b, 0, w - 2 * b, h), false, true, this, -1, false);
    text->setTextAlignment(gui::EGUIA_CENTER, gui::EGUIA_CENTER);
    largeDecrement = env->addButton(core::rect<int>(0, 0, b, h), this, -1, L"--", nullptr);
    decrement = env->addButton(core::rect<int>(b, 0, 2 * b, h), this, -1, L"-", nullptr);
    increment = env->addButton(core::rect<int>(w - 2 * b, 0, w - b, h), this, -1, L"+", nullptr);
    largeIncrement = env->addButton(core::rect<int>(w - b, 0, w, h), this, -1, L"++", nullptr);

    // On a resize every child keeps its size and its distance from the right and top edges.
    gui::IGUIElement* const children[] = {text, largeDecrement, decrement, increment, largeIncrement};
    for (gui::IGUIElement* child : children) {
        child->setSubElement(true);
        child->setTabStop(false);
        child->setAlignment(gui::EGUIA_LOWERRIGHT, gui::EGUIA_LOWERRIGHT, gui::EGUIA_UPPERLEFT, gui::EGUIA_UPPERLEFT);
        // The add functions return pointers the caller does not own. This extra reference keeps
        // each member pointer valid until the destructor drops it, even if the child is removed
        // from the box earlier.
        child->grab();
    }
}

NumberEditBox::~NumberEditBox() {
    text->drop();
    largeDecrement->drop();
    decrement->drop();
    increment->drop();
    largeIncrement->drop();
}

bool NumberEditBox::OnEvent(const SEvent& event) {
    if (Parent && Parent->OnEvent(event)) return true;
    if (event.EventType != EET_GUI_EVENT || event.GUIEvent.EventType != gui::EGET_BUTTON_CLICKED) return false;

    // Wide arithmetic: a step beyond the int range is clamped like any other step.
    int64_t stepped = value;
    // The buttons share the id -1, so only the caller's pointer tells them apart.
    const gui::IGUIElement* caller = event.GUIEvent.Caller;
    if (caller == largeDecrement) {
        stepped -= largeStep;
    } else if (caller == decrement) {
        stepped -= smallStep;
    } else if (caller == largeIncrement) {
        stepped += largeStep;
    } else if (caller == increment) {
        stepped += smallStep;
    } else {
        return false;
    }
    // With maximum 100 and largeStep 10, "++" at 95 gives 105 and so 100. A value set outside the
    // limits also comes back here: "-" at 150 with step 1 gives 149, then 100.
    if (stepped < minimum) {
        stepped = minimum;
    } else if (stepped > maximum) {
        stepped = maximum;
    }

    // A click at a limit ends on the same value and sends no event.
    if (stepped != value) {
        // Stored before the event goes out, so a parent that calls getValue() while handling it
        // reads the new number.
        value = static_cast<int>(stepped);
        if (Parent) {
            SEvent changed{};
            changed.EventType = EET_GUI_EVENT;
            changed.GUIEvent.EventType = EGET_VALUE_CHANGED;
            changed.GUIEvent.Caller = this;
            changed.GUIEvent.Element = Parent;
            // The parent may set another value while handling it; that one is shown.
            Parent->OnEvent(changed);
        }
    }
    // Runs even when the value stayed the same, so a click replaces any text left by setText with
    // the plain number.
    showValue();
    return false;
}

// Null counts as empty text. "12 kg" is shown whole while the value becomes 12; the limits are not
// applied.
void NumberEditBox::setText(const wchar_t* newText) {
    const std::wstring shown = newText ? newText : L"";
    text->setText(shown.c_str());
    value = convertStringTo<int>(convertWStringToUtf8String(shown));
}

const wchar_t* NumberEditBox::getText() const {
    return text->getText();
}

void NumberEditBox::setValue(int newValue) {
    value = newValue;
    showValue();
}

void NumberEditBox::showValue() {
    text->setText(convertStringToWString(convertToString<int>(value)).c_str());
}

NumberEditBox* addNumberEditBox(gui::IGUIEnvironment* env, gui::IGUIElement* parent, const core::rect<int>& rect,
                                int buttonWidth, int minimum, int maximum, int largeStep, int smallStep, int value,
                                int id) {
    if (!env) return nullptr;
    if (!parent) parent = env->getRootGUIElement();
    NumberEditBox* box =
        new NumberEditBox(env, parent, id, rect, minimum, maximum, largeStep, smallStep, value, buttonWidth);
    // The parent took its own reference when the box was constructed, so this gives up the one
    // from new. Callers must not drop the returned pointer, and need their own grab to keep it
    // beyond the parent's hold.
    box->drop();
    return box;
}
