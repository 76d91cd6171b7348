#pragma once
// The widgets of the sensor setup screen, built by SensorManager::initScreenRelated from
// "media/GUI/sensorsetup.gui" (or its portrait twin) and used by the advanced sensor setup.
// An element the definition lacks, or one of another kind, is null; the dialog refuses to run
// without its elements instead of touching a missing one.
#include <functional>
#include <string>

namespace irr {
namespace gui {
class IGUIButton;
class IGUIComboBox;
class IGUIListBox;
class IGUIStaticText;
class IGUIWindow;
}  // namespace gui
}  // namespace irr
class GUI;

struct SensorSetupScreen {
    irr::gui::IGUIWindow* window = nullptr;  // grabbed: valid even if the GUI tree is cleared
    GUI* gui = nullptr;                      // owned
    std::string definitionPath;              // the file the screen was built from

    // Both views.
    irr::gui::IGUIStaticText* tsens = nullptr;
    irr::gui::IGUIListBox* lsens = nullptr;  // registered sensor kinds, in registry order
    irr::gui::IGUIButton* bcancel = nullptr;
    irr::gui::IGUIButton* bhelp = nullptr;
    irr::gui::IGUIButton* bok = nullptr;
    // Advanced view.
    irr::gui::IGUIStaticText* tacsens = nullptr;
    irr::gui::IGUIListBox* lacsens = nullptr;  // item n is sensor n; 0 is the null sensor
    irr::gui::IGUIButton* bremove = nullptr;
    irr::gui::IGUIButton* bedit = nullptr;
    irr::gui::IGUIButton* bsetall = nullptr;
    irr::gui::IGUIStaticText* tsensdata = nullptr;
    irr::gui::IGUIListBox* lsensdata = nullptr;  // item t is data type t
    irr::gui::IGUIStaticText* tdefsens = nullptr;
    irr::gui::IGUIComboBox* cdefsens = nullptr;  // item n is sensor n
    irr::gui::IGUIButton* badd = nullptr;
    // Simple view.
    irr::gui::IGUIButton* beuse = nullptr;
    irr::gui::IGUIStaticText* teactSens = nullptr;
    irr::gui::IGUIButton* beedit = nullptr;
    irr::gui::IGUIButton* beadvanced = nullptr;

    // Called by the setup dialog's loop on every pass that finds no queued event, before the
    // frame: lets a test act on the open dialog (select items, queue clicks) without blocking.
    std::function<void()> idlePassHook;

    // Whether every element the dialog works with is present.
    bool complete() const;
};
