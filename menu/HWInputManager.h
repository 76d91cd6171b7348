#pragma once
// The built-in cockpit unit: its knob unit on a serial line (push buttons, two rings and a single
// rotary control, read as NMEA-framed sentences and turned into ordinary engine input), the
// display backlight set over the same line, and the unit's settings file
// "data/builtInConfig.ini".
#include <cstdint>
#include <string>

#include "core/IKnobSettings.h"

class Context;
class Serial;
class NMEA_Parser;
class NMEAEventParser;
class DrawFocusGUIElement;
class IniFile;
namespace irr {
class IrrlichtDevice;
}

// The setting "autoSensors" of the built-in device's settings file at path: its text read as an
// integer (leading blanks skipped, trailing text ignored, unreadable text 0), true when not 0. A
// missing file or key reads as 0.
bool readAutoSensorsSetting(const std::string& path);

// The backlight sentence for a level 0 (off) to 255, CR LF included: level 65 gives
// "$BRLED,65*72".
std::string createBRLED(unsigned char level);

class HWInputManager : public IKnobSettings {
public:
    // Reads the settings, opens the configured port (sending the brightness) and puts the focus
    // frame on the GUI root.
    explicit HWInputManager(Context* context);
    ~HWInputManager() override;
    HWInputManager(const HWInputManager&) = delete;
    HWInputManager& operator=(const HWInputManager&) = delete;

    // Every pass of the main loop: keeps the focus frame on top and feeds what the unit sent to
    // the parsers, whose input events are delivered before this returns.
    void update();
    // Reads the settings again, reopens the serial port and resends the brightness.
    void applyConfig();
    // The "Built In Settings" dialog.
    void edit();

    // Stores the brightness (clamped to 0-100 %) and sends it to the unit.
    void setDesiredBrightness(int percent);
    uint8_t getDesiredBrightness() const { return desiredBrightness; }

    // True when the previously used sensors are to be taken without offering the preset chooser
    // (the setting "autoSensors").
    bool shouldAutoSelectPreviousSensors() const override { return autoSensors; }
    // The setting "shutdownForExit": the menu offers "Shutdown" instead of "Exit".
    bool replaceExitByShutdown() const { return shutdownForExit; }
    // The setting "removeFullBattery": hide the battery indication when full or unknown.
    bool shallRemoveBatteryIndicationIfFullOrUnknown() const override { return removeFullBattery; }
    // The setting "startPage": the panel page shown after a layout load.
    int getStartPageIndex() const override { return startPage; }

    DrawFocusGUIElement* getFocusFrame() const { return focusFrame; }
    NMEAEventParser* getEventParser() const { return eventParser; }

private:
    Context* context;
    irr::IrrlichtDevice* device;
    Serial* serial = nullptr;
    NMEA_Parser* nmeaParser = nullptr;
    NMEAEventParser* eventParser = nullptr;
    // The GUI root holds it; the manager keeps a reference too, so it never points at a freed
    // frame, and takes it off the root when it goes.
    DrawFocusGUIElement* focusFrame = nullptr;
    IniFile* settings = nullptr;
    bool autoSensors = false;
    bool shutdownForExit = false;
    bool removeFullBattery = false;
    int startPage = 0;
    uint8_t desiredBrightness = 50;
    char receiveBuffer[512];
};
