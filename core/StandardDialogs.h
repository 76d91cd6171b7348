#pragma once
// Small GUI helpers shared by the dialogs.

namespace irr {
namespace gui {
class IGUIElement;
}
}  // namespace irr

// True when element is root or lies anywhere below it.
bool findGUIElement(irr::gui::IGUIElement* root, irr::gui::IGUIElement* element);
