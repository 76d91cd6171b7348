#pragma once
// The GNSS source-choice screen of the fusion engine: the device's own GNSS only, or an external
// Bluetooth device besides it. The choice is kept in "data/extSensorConfig.ini" ("mode": 0
// internal only, 1 external, 2 neither box checked; "btDevice", "btAddress").
#include <string>

class Context;
class IConfigSaveCallback;

struct SourceChoice {
    bool externalEnabled = false;
    bool deviceKnown = false;
    std::string deviceName;
    std::string deviceAddress;
};

// The screen definition (screen-definition INI text).
extern const char* const guiGPSCoose;

// Runs the screen on the one modal loop until OK closes it or the device stops; the choice is
// then stored. False when a screen change abandoned it (nothing stored, the choice untouched).
bool runSourceChoiceScreen(Context* context, IConfigSaveCallback* configSaveCallback, SourceChoice& choice);
