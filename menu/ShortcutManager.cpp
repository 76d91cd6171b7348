#include "menu/ShortcutManager.h"

#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IrrlichtDevice.h>

#include "gui/BeautifulGUIButton.h"
#include "gui/GUIUtils.h"

using irr::gui::IGUIElement;

ShortcutManager::Shortcut::Shortcut(const std::vector<irr::EKEY_CODE>& keys) {
    bits.fill(0);
    for (irr::EKEY_CODE key : keys) setKey(key, true);
}

void ShortcutManager::Shortcut::setKey(irr::EKEY_CODE key, bool down) {
    const unsigned code = static_cast<unsigned>(key);
    if (code > 255) return;
    const uint8_t mask = static_cast<uint8_t>(1u << (code % 8));
    if (down)
        bits[code / 8] |= mask;
    else
        bits[code / 8] &= static_cast<uint8_t>(~mask);
}

ShortCutRemoveGUIElement::ShortCutRemoveGUIElement(irr::gui::IGUIEnvironment* environment,
                                                   ShortcutManager* shortcutManager, IGUIElement* bound)
    : IGUIElement(irr::gui::EGUIET_ELEMENT, environment, bound, -1, irr::core::rect<irr::s32>(0, 0, 0, 0)),
      manager(shortcutManager),
      element(bound) {}

ShortCutRemoveGUIElement::~ShortCutRemoveGUIElement() {
    if (manager) manager->removeShortcutsGeneric(element);
}

ShortcutManager::ShortcutManager(irr::IrrlichtDevice* irrDevice) : click{}, device(irrDevice) {
    click.EventType = irr::EET_GUI_EVENT;
    click.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
    click.GUIEvent.Caller = nullptr;
    click.GUIEvent.Element = nullptr;
}

ShortcutManager::~ShortcutManager() {
    for (auto& entry : table) {
        for (Binding& b : entry.second) {
            b.guard->forgetManager();
            b.guard->remove();
        }
    }
    table.clear();
}

void ShortcutManager::addShortcut(const std::vector<irr::EKEY_CODE>& keys, irr::gui::IGUIButton* button,
                                  bool ignoreVisibility, bool ignoreEnabled, bool ignoreOverlapping) {
    addShortcutGeneric(keys, button, ignoreVisibility, ignoreEnabled, ignoreOverlapping);
}

void ShortcutManager::addShortcut(const std::vector<irr::EKEY_CODE>& keys, BeautifulGUIButton* button,
                                  bool ignoreVisibility, bool ignoreEnabled, bool ignoreOverlapping) {
    addShortcutGeneric(keys, button, ignoreVisibility, ignoreEnabled, ignoreOverlapping);
}

void ShortcutManager::removeShortcuts(irr::gui::IGUIButton* button) {
    removeShortcutsGeneric(button);
}

void ShortcutManager::removeShortcuts(BeautifulGUIButton* button) {
    removeShortcutsGeneric(button);
}

void ShortcutManager::addShortcutGeneric(const std::vector<irr::EKEY_CODE>& keys, IGUIElement* element,
                                         bool ignoreVisibility, bool ignoreEnabled, bool ignoreOverlapping) {
    if (!element) return;
    std::list<Binding>& bindings = table[Shortcut(keys)];
    auto* guard = new ShortCutRemoveGUIElement(device->getGUIEnvironment(), this, element);
    guard->drop();  // the button holds it now
    bindings.push_back(Binding{element, guard, ignoreVisibility, ignoreEnabled, ignoreOverlapping});
}

void ShortcutManager::removeShortcutsGeneric(IGUIElement* element) {
    for (auto it = table.begin(); it != table.end();) {
        it->second.remove_if([element](const Binding& b) {
            if (b.element != element) return false;
            b.guard->forgetManager();
            return true;
        });
        if (it->second.empty())
            it = table.erase(it);
        else
            ++it;
    }
}

bool hlpisOverlayedByOtherGUIElementDownwards(IGUIElement* element, const irr::core::rect<irr::s32>& r) {
    if (!element->isVisible()) return false;
    const irr::core::rect<irr::s32>& a = element->getAbsolutePosition();
    if (r.UpperLeftCorner.Y < a.LowerRightCorner.Y && a.UpperLeftCorner.Y < r.LowerRightCorner.Y &&
        r.UpperLeftCorner.X < a.LowerRightCorner.X && a.UpperLeftCorner.X < r.LowerRightCorner.X)
        return true;
    for (IGUIElement* child : element->getChildren())
        if (hlpisOverlayedByOtherGUIElementDownwards(child, r)) return true;
    return false;
}

bool isCoveredByLaterGUIElement(IGUIElement* element) {
    const irr::core::rect<irr::s32> r = element->getAbsolutePosition();
    IGUIElement* c = element;
    for (IGUIElement* p = c->getParent(); p; c = p, p = p->getParent()) {
        const irr::core::list<IGUIElement*>& children = p->getChildren();
        auto it = children.begin();
        while (it != children.end() && *it != c) ++it;
        if (it == children.end()) continue;
        for (++it; it != children.end(); ++it)
            if (hlpisOverlayedByOtherGUIElementDownwards(*it, r)) return true;
    }
    return false;
}

bool ShortcutManager::OnEvent(const irr::SEvent& event) {
    if (event.EventType != irr::EET_KEY_INPUT_EVENT) return false;
    held.setKey(event.KeyInput.Key, event.KeyInput.PressedDown);
    auto entry = table.find(held);
    if (entry == table.end()) return false;
    held.clear();
    // A click may delete buttons and so change the table (through the guards): work on a copy
    // and check each binding is still there before its click.
    const Shortcut keys = entry->first;
    const std::list<Binding> bindings = entry->second;
    for (const Binding& b : bindings) {
        auto now = table.find(keys);
        if (now == table.end()) break;
        bool present = false;
        for (const Binding& still : now->second) present = present || still.guard == b.guard;
        if (!present) continue;
        IGUIElement* e = b.element;
        if (!b.ignoreVisibility && !isTrulyVisible(e)) continue;
        if (!b.ignoreEnabled && !e->isEnabled()) continue;
        if (!b.ignoreOverlapping && isCoveredByLaterGUIElement(e)) continue;
        click.GUIEvent.Caller = e;
        device->postEventFromUser(click);
    }
    return false;
}
