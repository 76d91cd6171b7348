#pragma once
// The preferences dialog: usage profile, chart colour style, the licence agreement and whether
// the choice is remembered at start. One blocking call; the choice lands in
// "data/preferences.ini" and is applied to the whole program at once.
class Context;

// automatic: called by the panel manager after a layout load (the stored choice is applied
// without asking once the agreement was accepted and the choice is remembered, or after a
// reload); false: the menu's "Preferences" entry, which always shows the dialog.
void startPreferenceDialog(Context* context, bool automatic, bool afterReload);
