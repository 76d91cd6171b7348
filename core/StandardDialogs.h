#pragma once
// Small GUI helpers shared by the dialogs.
#include <cstdint>
#include <string>

namespace irr {
class IrrlichtDevice;
namespace gui {
class IGUIElement;
class IGUIEnvironment;
}  // namespace gui
}  // namespace irr

// True when element is root or lies anywhere below it.
bool findGUIElement(irr::gui::IGUIElement* root, irr::gui::IGUIElement* element);

// A window asking for one line of text: a centred prompt, an edit box holding text, an "Ok" and
// (with withCancel) a "Cancel" button with the given ids. Only builds the window and returns it;
// the caller reacts to the ids and removes the window.
irr::gui::IGUIElement* addInputDialog(irr::gui::IGUIEnvironment* gui, const wchar_t* caption, const wchar_t* label,
                                      const wchar_t* text, bool modal, bool withCancel, int editId, int okId,
                                      int cancelId);

// A duration as hh:mm:ss (hours may have more digits); with showDays, a day or more is written
// as "<days>d hh:mm:ss" instead.
std::wstring getHumanReadableTime(std::uint64_t seconds, bool showDays);

// The one answer of every place whose feature comes with a later version: a message box (one
// "OK" button) saying "<feature>: this feature is not available in this version yet.", also
// written to the log. Returns the box (owned by the GUI), or null without a GUI.
irr::gui::IGUIElement* showNotAvailableYet(irr::IrrlichtDevice* device, const std::wstring& feature);
// The text of that box.
std::wstring notAvailableYetText(const std::wstring& feature);
