#include "menu/ShortcutManager.h"

#include <IGUIButton.h>
#include <IGUIElement.h>
#include <IrrlichtDevice.h>

#include "gui/GUIUtils.h"

ShortcutManager::ShortcutManager(irr::IrrlichtDevice* irrDevice) : device(irrDevice) {}

void ShortcutManager::addShortcut(const std::vector<irr::EKEY_CODE>& keys, irr::gui::IGUIButton* button,
                                  bool ignoreVisibility, bool ignoreEnabled, bool /*ignoreOverlapping*/) {
    if (button == nullptr) return;
    std::bitset<256> set;
    for (irr::EKEY_CODE key : keys)
        if (static_cast<unsigned>(key) < 256) set.set(static_cast<unsigned>(key));
    table[set.to_string()].push_back(Binding{button, ignoreVisibility, ignoreEnabled});
}

void ShortcutManager::removeShortcuts(irr::gui::IGUIButton* button) {
    for (auto it = table.begin(); it != table.end();) {
        std::vector<Binding>& list = it->second;
        for (auto b = list.begin(); b != list.end();) b = b->element == button ? list.erase(b) : b + 1;
        it = list.empty() ? table.erase(it) : std::next(it);
    }
}

bool ShortcutManager::OnEvent(const irr::SEvent& event) {
    if (event.EventType != irr::EET_KEY_INPUT_EVENT) return false;
    const unsigned code = static_cast<unsigned>(event.KeyInput.Key);
    if (code < 256) held.set(code, event.KeyInput.PressedDown);
    const auto entry = table.find(held.to_string());
    if (entry == table.end()) return false;
    held.reset();
    // A click may rebuild the menu and with it the table: work on a copy.
    const std::vector<Binding> bindings = entry->second;
    for (const Binding& binding : bindings) {
        if (!binding.ignoreVisibility && !isTrulyVisible(binding.element)) continue;
        if (!binding.ignoreEnabled && !binding.element->isEnabled()) continue;
        irr::SEvent click{};
        click.EventType = irr::EET_GUI_EVENT;
        click.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
        click.GUIEvent.Caller = binding.element;
        click.GUIEvent.Element = nullptr;
        if (device != nullptr) device->postEventFromUser(click);
    }
    return false;
}
