#include "menu/PreferenceDialog.h"

// Stand-in until the dialog lands: nothing is asked and nothing is stored.
void startPreferenceDialog(Context* /*context*/, bool /*automatic*/, bool /*afterReload*/) {}
