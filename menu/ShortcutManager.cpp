#include "menu/ShortcutManager.h"

ShortcutManager::ShortcutManager(irr::IrrlichtDevice* irrDevice) : device(irrDevice) {}

bool ShortcutManager::OnEvent(const irr::SEvent& event) {
    return false;
}
