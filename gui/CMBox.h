#pragma once
// The application's message box. Placeholder until the skinned box lands: it shows the engine's
// message box with the given button texts and removes itself once that is answered.
#include <IGUIElement.h>

#include <string>

namespace irr {
class IrrlichtDevice;
}

class CMBox : public irr::gui::IGUIElement {
public:
    // Attaches itself to the root element and manages its own lifetime: the caller keeps no
    // pointer. Without positiveText the box has no buttons; without negativeText only one.
    CMBox(irr::IrrlichtDevice* device, std::wstring text, float widthFraction, float heightFraction,
          const wchar_t* positiveText, const wchar_t* negativeText, int positiveId = -1, int negativeId = -1,
          bool modal = true, irr::gui::EGUI_ALIGNMENT alignmentAcross = irr::gui::EGUIA_UPPERLEFT,
          irr::gui::EGUI_ALIGNMENT alignmentDown = irr::gui::EGUIA_UPPERLEFT);

    // The box covers the screen only to centre its window; it never takes the pointer itself.
    bool isPointInside(const irr::core::position2d<irr::s32>& point) const override;
    void removeChild(irr::gui::IGUIElement* child) override;
};
