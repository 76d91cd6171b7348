#pragma once
// The program's on-screen keyboard layouts, handed to every InputSystem: the full keyboard
// first, then the number keypad. Only the keypad's side margin changes at run time (it follows
// the screen orientation).
#include <vector>

#include "gui/KeyboardDefinition.h"

extern std::vector<KeyboardDefinition> keyBoardDefs;
