/*
 * Forwards the menu's general setup request to runGeneralSetup and returns its result.
 */
#include "menu/GeneralSetup.h"
#include "menu/Menu.h"

bool Menu::generalSetup() {
    return runGeneralSetup(context);
}
