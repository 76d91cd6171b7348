#pragma once
// Keyboard shortcuts: GUI code binds a set of keys to a button, and when exactly that set is held
// down the manager sends the button a click, as the pointer would, provided the button is
// visible, enabled and not covered. A sub-receiver of the application's event receiver, so it
// sees every key before the GUI does; it never consumes an event.
#include <IEventReceiver.h>
#include <IGUIElement.h>
#include <Keycodes.h>

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <vector>

namespace irr {
class IrrlichtDevice;
namespace gui {
class IGUIButton;
}
}  // namespace irr
class BeautifulGUIButton;
class ShortCutRemoveGUIElement;

class ShortcutManager : public irr::IEventReceiver {
public:
    // A set of key codes 0 to 255 (bit k mod 8 of byte k / 8); larger codes are ignored.
    class Shortcut {
    public:
        Shortcut() { bits.fill(0); }
        explicit Shortcut(const std::vector<irr::EKEY_CODE>& keys);
        // Byte-wise from the first byte, as unsigned numbers.
        bool operator<(const Shortcut& other) const { return bits < other.bits; }
        bool operator==(const Shortcut& other) const { return bits == other.bits; }
        void clear() { bits.fill(0); }
        void setKey(irr::EKEY_CODE key, bool down);

    private:
        std::array<uint8_t, 33> bits;  // the last byte stays 0
    };

    explicit ShortcutManager(irr::IrrlichtDevice* device);
    ~ShortcutManager() override;
    ShortcutManager(const ShortcutManager&) = delete;
    ShortcutManager& operator=(const ShortcutManager&) = delete;

    // The ignore flags let a hidden, disabled or covered button still react. Binding one button
    // to the same keys twice gives two clicks.
    void addShortcut(const std::vector<irr::EKEY_CODE>& keys, irr::gui::IGUIButton* button, bool ignoreVisibility = false,
                     bool ignoreEnabled = false, bool ignoreOverlapping = false);
    void addShortcut(const std::vector<irr::EKEY_CODE>& keys, BeautifulGUIButton* button, bool ignoreVisibility = false,
                     bool ignoreEnabled = false, bool ignoreOverlapping = false);
    void removeShortcuts(irr::gui::IGUIButton* button);
    void removeShortcuts(BeautifulGUIButton* button);

    void addShortcutGeneric(const std::vector<irr::EKEY_CODE>& keys, irr::gui::IGUIElement* element,
                            bool ignoreVisibility, bool ignoreEnabled, bool ignoreOverlapping);
    // Every binding of the element; its guards stay with it but no longer call back, so a button
    // that outlives the manager cannot reach it.
    void removeShortcutsGeneric(irr::gui::IGUIElement* element);

    // Always false: the GUI still receives the key.
    bool OnEvent(const irr::SEvent& event) override;

private:
    struct Binding {
        irr::gui::IGUIElement* element;
        ShortCutRemoveGUIElement* guard;
        bool ignoreVisibility;
        bool ignoreEnabled;
        bool ignoreOverlapping;
    };

    std::map<Shortcut, std::list<Binding>> table;
    Shortcut held;
    irr::SEvent click;
    irr::IrrlichtDevice* device;
};

// A child of a bound button that takes no space and draws nothing; when the button is destroyed
// it takes the button's bindings with it.
class ShortCutRemoveGUIElement : public irr::gui::IGUIElement {
public:
    ShortCutRemoveGUIElement(irr::gui::IGUIEnvironment* environment, ShortcutManager* manager,
                             irr::gui::IGUIElement* element);
    ~ShortCutRemoveGUIElement() override;
    void forgetManager() { manager = nullptr; }

private:
    ShortcutManager* manager;
    irr::gui::IGUIElement* element;
};

// Whether the element (if visible itself) or a visible descendant overlaps r with positive area.
bool hlpisOverlayedByOtherGUIElementDownwards(irr::gui::IGUIElement* element, const irr::core::rect<irr::s32>& r);
// Whether an element drawn after the element or after one of its ancestors covers it.
bool isCoveredByLaterGUIElement(irr::gui::IGUIElement* element);
