/*
 * Builds two on-screen layouts as plain data before main runs. The helpers fill one KeyDefinition
 * each, fullKeyboard and numberKeypad arrange the keys in rows, and keyBoardDefs holds the
 * results. In both layouts the key widths of a row add up to keyWidthsPerRow, so a key that is
 * added or widened needs room taken from its neighbours.
 */
#include "gui/KeyboardLayouts.h"

#include "gui/InputSystem.h"

namespace {
// A key that types a character and its shifted form.
KeyDefinition key(wchar_t character, wchar_t shifted, irr::EKEY_CODE code) {
    // The values follow the member order of KeyDefinition; the empty icon path means that the
    // character itself is drawn.
    return {character, shifted, code, 1.0, ""};
}

// A key drawn with an icon.
KeyDefinition iconKey(wchar_t character, irr::EKEY_CODE code, const char* icon, double width = 1.0) {
    // The character is used for both states, so shift does not change what an icon key types.
    return {character, character, code, width, icon};
}

KeyboardDefinition fullKeyboard() {
    using namespace irr;
    KeyboardDefinition layout;
    layout.keyWidthsPerRow = 10;
    layout.sideMargin = 0.0;
    layout.preferredEditBoxIds = {STRING_EDIT, MULTILINE_STRING_EDIT, DESTINATION_EDIT};
    // Rows hold ten keys of width 1, except the last: 1 + 1 + 1 + 4 + 2 + 1 = 10.
    layout.rows = {
        {key(L'1', L'!', KEY_KEY_1), key(L'2', L'@', KEY_KEY_2), key(L'3', L'#', KEY_KEY_3), key(L'4', L'$', KEY_KEY_4),
         key(L'5', L'/', KEY_KEY_5), key(L'6', L'^', KEY_KEY_6), key(L'7', L'&', KEY_KEY_7), key(L'8', L'*', KEY_KEY_8),
         key(L'9', L'(', KEY_KEY_9), key(L'0', L')', KEY_KEY_0)},
        {key(L'q', L'Q', KEY_KEY_Q), key(L'w', L'W', KEY_KEY_W), key(L'e', L'E', KEY_KEY_E), key(L'r', L'R', KEY_KEY_R),
         key(L't', L'T', KEY_KEY_T), key(L'y', L'Y', KEY_KEY_Y), key(L'u', L'U', KEY_KEY_U), key(L'i', L'I', KEY_KEY_I),
         key(L'o', L'O', KEY_KEY_O), key(L'p', L'P', KEY_KEY_P)},
        {key(L'a', L'A', KEY_KEY_A), key(L's', L'S', KEY_KEY_S), key(L'd', L'D', KEY_KEY_D), key(L'f', L'F', KEY_KEY_F),
         key(L'g', L'G', KEY_KEY_G), key(L'h', L'H', KEY_KEY_H), key(L'j', L'J', KEY_KEY_J), key(L'k', L'K', KEY_KEY_K),
         key(L'l', L'L', KEY_KEY_L), key(L'=', L'+', KEY_ADD)},
        {key(L'z', L'Z', KEY_KEY_Z), key(L'x', L'X', KEY_KEY_X), key(L'c', L'C', KEY_KEY_C), key(L'v', L'V', KEY_KEY_V),
         key(L'b', L'B', KEY_KEY_B), key(L'n', L'N', KEY_KEY_N), key(L'm', L'M', KEY_KEY_M), key(L',', L';', KEY_COMMA),
         key(L'.', L':', KEY_PERIOD), key(L'-', L'_', KEY_MINUS)},
        {iconKey(0, KEY_SHIFT, "media/shift.png"), iconKey(0, KEY_LEFT, "media/arrow_left.png"),
         iconKey(0, KEY_RIGHT, "media/arrow_right.png"), iconKey(L' ', KEY_SPACE, "media/alpha_dot.png", 4.0),
         iconKey(1, KEY_RETURN, "media/enter.png", 2.0), iconKey(8, KEY_BACK, "media/backspace.png")},
    };
    return layout;
}

// A keypad key: no shifted character.
KeyDefinition padKey(wchar_t character, irr::EKEY_CODE code, const char* icon = "") {
    // With 0 as the shifted character the key types nothing while shift is active.
    return {character, 0, code, 1.0, icon};
}

KeyboardDefinition numberKeypad() {
    using namespace irr;
    KeyboardDefinition layout;
    layout.keyWidthsPerRow = 4;
    // Four keys between margins of two key widths make each key an eighth of the screen width.
    layout.sideMargin = 2.0;
    layout.preferredEditBoxIds = {INT_EDIT, DOUBLE_EDIT};
    layout.rows = {
        {padKey(L'7', KEY_KEY_7), padKey(L'8', KEY_KEY_8), padKey(L'9', KEY_KEY_9),
         padKey(8, KEY_BACK, "media/backspace.png")},
        {padKey(L'4', KEY_KEY_4), padKey(L'5', KEY_KEY_5), padKey(L'6', KEY_KEY_6), padKey(L'-', KEY_MINUS)},
        {padKey(L'1', KEY_KEY_1), padKey(L'2', KEY_KEY_2), padKey(L'3', KEY_KEY_3),
         padKey(1, KEY_RETURN, "media/enter.png")},
        {padKey(L'.', KEY_PERIOD), padKey(L'0', KEY_KEY_0), padKey(0, KEY_LEFT, "media/arrow_left.png"),
         padKey(0, KEY_RIGHT, "media/arrow_right.png")},
    };
    return layout;
}
}  // namespace

// Filled during static initialisation, so initialisers of globals in other source files must not
// rely on it.
std::vector<KeyboardDefinition> keyBoardDefs = {fullKeyboard(), numberKeypad()};
