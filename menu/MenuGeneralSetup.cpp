#include "menu/Menu.h"

// Stand-in until the general setup dialog lands: nothing is asked and the layout stays.
bool Menu::generalSetup() {
    return false;
}
