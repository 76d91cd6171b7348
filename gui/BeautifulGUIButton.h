#pragma once
// The push button: a layout container whose children form its face, drawn over the skin's button
// pane. The GUI id selects the skin's button style (Skin::getButtonStyle). A press and release on
// the button sends the parent the engine's button-clicked event with the button as caller.
#include <initializer_list>

#include "gui/AggregateGUIElement.h"

class BeautifulGUIButton : public AggregateGUIElement {
public:
    // row: children side by side (else stacked). The activated children show while the button
    // is switched active by code; a click never toggles that state.
    BeautifulGUIButton(irr::gui::IGUIEnvironment* environment, float recommendedSpace, float aspectRatio,
                       bool maintainAspectRatio, bool row, bool scrollable,
                       std::initializer_list<IAggregatableGUIElement*> subElements,
                       std::initializer_list<IAggregatableGUIElement*> activatedSubElements, irr::s32 id, void* data,
                       irr::gui::IGUIElement* parent, const irr::core::rect<irr::s32>& rectangle);
    ~BeautifulGUIButton() override;

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;

    // A press that began on the button is held on it.
    bool isButtonPressed() const { return buttonPressed; }

private:
    // Kept apart from the layout base's own press tracking (highlight and click callback).
    bool buttonPressed;
    irr::core::rect<irr::s32> buttonPressRect;
    irr::SEvent clickEvent;
};
