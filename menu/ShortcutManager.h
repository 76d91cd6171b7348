#pragma once
// The keyboard shortcuts: a sub-receiver of the application's event receiver that clicks a bound
// button when exactly its set of keys is held down. For now without the covered-button test and
// without guards: whoever binds a button removes its bindings before the button goes.
#include <IEventReceiver.h>
#include <Keycodes.h>

#include <bitset>
#include <map>
#include <string>
#include <vector>

namespace irr {
class IrrlichtDevice;
namespace gui {
class IGUIButton;
class IGUIElement;
}  // namespace gui
}  // namespace irr

class ShortcutManager : public irr::IEventReceiver {
public:
    explicit ShortcutManager(irr::IrrlichtDevice* device);
    ~ShortcutManager() override = default;
    ShortcutManager(const ShortcutManager&) = delete;
    ShortcutManager& operator=(const ShortcutManager&) = delete;

    // Binds the set of keys (codes above 255 ignored) to the button.
    void addShortcut(const std::vector<irr::EKEY_CODE>& keys, irr::gui::IGUIButton* button, bool ignoreVisibility,
                     bool ignoreEnabled, bool ignoreOverlapping);
    // Removes every binding of the button.
    void removeShortcuts(irr::gui::IGUIButton* button);

    // Never consumes the event; a matching held set posts a click of each bound button.
    bool OnEvent(const irr::SEvent& event) override;

private:
    struct Binding {
        irr::gui::IGUIElement* element;
        bool ignoreVisibility;
        bool ignoreEnabled;
    };
    // std::bitset has no ordering; its text form orders the sets.
    std::map<std::string, std::vector<Binding>> table;
    std::bitset<256> held;
    irr::IrrlichtDevice* device;
};
