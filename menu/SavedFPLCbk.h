#pragma once
// The saved-flight-plans dialog's answer: stores or retrieves a named plan through the
// procedure manager, writes the saved plans when they changed, and forgets the dialog.
#include "gui/LoadSaveSettingsDialog.h"

class Menu;

class SavedFPLCbk : public ILoadSaveSettingsCallback {
public:
    explicit SavedFPLCbk(Menu* menu) : menu(menu) {}
    ~SavedFPLCbk() override = default;
    // SAVE_ENTRY stores the plan under name, LOAD_ENTRY makes the named plan the active one;
    // modified: the dialog changed the stored plans (deleted, moved or imported entries).
    void OnResult(LoadSaveSettingsDialog* dialog, IniFile* settings, Action action, const char* name,
                  bool modified) override;

private:
    Menu* menu;
};
