#pragma once
// The check box of the layout system: a text label with a skin-drawn box in front of it. A press
// and release on the element toggles it; forms read and set the state directly.
#include "gui/BeautifulGUIText.h"

class BeautifulCheckBox : public BeautifulGUIText {
public:
    // A label in its own colour.
    BeautifulCheckBox(const wchar_t* text, irr::video::SColor color, float italicGradient,
                      irr::core::CMatrix4<float>* matrix, bool hcenter, bool vcenter,
                      irr::gui::IGUIEnvironment* environment, float space, irr::s32 id, float textScale, void* data,
                      irr::gui::IGUIElement* parent, const irr::core::rect<irr::s32>& rectangle);
    // A label in the skin's standard text colour.
    BeautifulCheckBox(const wchar_t* text, float italicGradient, irr::core::CMatrix4<float>* matrix, bool hcenter,
                      bool vcenter, irr::gui::IGUIEnvironment* environment, float space, irr::s32 id, float textScale,
                      void* data, irr::gui::IGUIElement* parent, const irr::core::rect<irr::s32>& rectangle);

    bool isChecked() const { return checkState; }
    // Only the shown state changes: no callback, no event.
    void setChecked(bool checked) { checkState = checked; }

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;

private:
    bool checkState = false;
    // A press that began on the box is held on it. Kept apart from the layout base's own press
    // tracking, which feeds its highlight and click callback.
    bool boxPressed = false;
    // The absolute rectangle at the last press: a release counts only inside it and the current
    // one, so a box the layout moved meanwhile does not toggle by accident.
    irr::core::rect<irr::s32> boxPressRect;
};
