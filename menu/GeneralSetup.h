#pragma once
// The general setup dialog of the main menu's setup list: one settings form over the general
// settings of "data/config.ini" (terrain detail, fonts, messages, traffic warnings, screen
// orientation, skin, units, ...), run while the instruments keep updating; after "Ok" the file
// is saved and every setting reloaded from it. Also the menu's "Restore Default Config".
#include <string>

class Context;
class IniFile;

// The form's spec text: the fixed entries with the sections of the font list (fonts) as the font
// choices, then unitEntries (the unit converter's entries).
std::wstring makeGeneralSetupSpec(const IniFile& fonts, const std::wstring& unitEntries);

// The screen-mode preference stored "screenMode" text stands for: Landscape 1, Portrait 2,
// Dynamic 3, anything else 0 (Auto).
int screenModePreferenceOf(const std::string& screenMode);

// Runs the dialog to its end. True when the user confirmed and the settings were saved and
// reloaded; false when cancelled (nothing written, nothing reloaded) or when the save failed (the
// pilot is told; nothing reloaded).
bool runGeneralSetup(Context* context);

