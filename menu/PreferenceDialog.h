#pragma once
// The preferences dialog: usage profile, chart style and the licence agreement.
class Context;

// automatic: run at start-up (skipped when the stored choice is accepted and remembered);
// afterReload: the layout was just reloaded.
void startPreferenceDialog(Context* context, bool automatic, bool afterReload);
