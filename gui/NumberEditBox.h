#pragma once
// An integer input between four step buttons: "--" and "-" at the left end, "+" and "++" at the
// right end, the value as centred text between them. The value changes only through the buttons
// (which keep it inside the limits) and through setValue and setText (which do not).
#include <IEventReceiver.h>
#include <IGUIElement.h>

#include "gui/IAggregatableGUIElement.h"

namespace irr {
namespace gui {
class IGUIButton;
class IGUIEnvironment;
class IGUIStaticText;
}  // namespace gui
}  // namespace irr

// The GUI event type sent to the parent when a button changed the value, with the box as caller
// and the parent as element: the library's own event number that layout elements send when their
// active state changes.
constexpr irr::gui::EGUI_EVENT_TYPE EGET_VALUE_CHANGED = EGET_AGGREGATABLE_ACTIVE_CHANGED;

class NumberEditBox : public irr::gui::IGUIElement {
public:
    // rect is relative to parent; buttonWidth is the width of each of the four buttons. The
    // value is shown as given, even outside the limits.
    NumberEditBox(irr::gui::IGUIEnvironment* env, irr::gui::IGUIElement* parent, int id,
                  const irr::core::rect<int>& rect, int minimum, int maximum, int largeStep, int smallStep, int value,
                  int buttonWidth);
    ~NumberEditBox() override;

    // The parent sees every event first and may use it; a click on a step button then moves the
    // value by its step, clamped to the limits, and tells the parent (EGET_VALUE_CHANGED) when
    // the value changed. A click is never reported as used.
    bool OnEvent(const irr::SEvent& event) override;
    // Shows the text unchanged; the value becomes its leading integer (0 when there is none).
    void setText(const wchar_t* text) override;
    const wchar_t* getText() const override;

    int getValue() const { return value; }
    // Stores and shows the value unchanged, without telling the parent.
    void setValue(int newValue);

    irr::gui::IGUIStaticText* getStaticText() const { return text; }
    irr::gui::IGUIButton* getLargeDecrementButton() const { return largeDecrement; }
    irr::gui::IGUIButton* getDecrementButton() const { return decrement; }
    irr::gui::IGUIButton* getLargeIncrementButton() const { return largeIncrement; }
    irr::gui::IGUIButton* getIncrementButton() const { return increment; }

private:
    void showValue();

    irr::gui::IGUIEnvironment* env;
    int minimum;
    int maximum;
    int largeStep;
    int smallStep;
    int value;
    irr::gui::IGUIStaticText* text;
    irr::gui::IGUIButton* largeDecrement;
    irr::gui::IGUIButton* decrement;
    irr::gui::IGUIButton* largeIncrement;
    irr::gui::IGUIButton* increment;
};

// Creates the box under parent (the environment's root when null); the parent holds it.
NumberEditBox* addNumberEditBox(irr::gui::IGUIEnvironment* env, irr::gui::IGUIElement* parent,
                                const irr::core::rect<int>& rect, int buttonWidth, int minimum, int maximum,
                                int largeStep, int smallStep, int value, int id);
