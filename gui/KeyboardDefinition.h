#pragma once
// The data of one on-screen keyboard layout.
#include <Keycodes.h>

#include <set>
#include <string>
#include <vector>

struct KeyDefinition {
    wchar_t character;         // typed by the key; 0 for keys that type none
    wchar_t shiftedCharacter;  // typed while shift is active; 0 for none
    irr::EKEY_CODE keyCode;    // key code of the key event the key sends
    double width;              // in key widths (1.0 for an ordinary key)
    std::string iconPath;      // icon drawn instead of the character, relative to the program folder
};

struct KeyboardDefinition {
    int keyWidthsPerRow;                           // key widths that fill the screen between the margins
    double sideMargin;                             // empty space left and right of the rows, in key widths
    std::set<int> preferredEditBoxIds;             // edit-box ids for which the input system prefers it
    std::vector<std::vector<KeyDefinition>> rows;  // top to bottom, keys left to right
};
