#pragma once
// The program's one point of contact with the machine's wireless networking. This platform
// offers none of it: the queries give fixed answers, and setup only explains what the devices
// need and lets the pilot choose.
#include <functional>
#include <string>

class Context;
class IniFile;

class WifiControl {
public:
    explicit WifiControl(Context* context);
    ~WifiControl();

    bool isHotspotEnabled();
    bool isHotspotSupported();
    bool setWPAHotspot(std::string ssid, std::string key, bool flag);
    bool isWifiConnected();
    // The IPv4 broadcast address of the local network as text; the UDP forwarder sends to it.
    std::string getIpv4WifiBroadcastAddress();
    // Tells the pilot to open the system's WiFi settings by hand.
    void gotoWifiSettings();

    // The modal network setup dialog, run before a UDP socket is opened. Results: 0 cancelled (or
    // given up on a screen change or a closing device), 1 a hotspot was requested with the stored
    // name and key, 2 the pilot was sent to connect to an existing hotspot.
    enum SetupResult { SETUP_CANCELLED = 0, SETUP_HOTSPOT_REQUESTED = 1, SETUP_CONNECT_TO_HOTSPOT = 2 };
    int setup(Context* context);

    // Test seam: when set, called at the start of every pass of the setup dialog's loop with the
    // pass number (from 0), so a test can post input while the dialog runs, as the pilot would.
    std::function<void(int pass)> onDialogPass;

private:
    Context* context;
};

// Saves the hotspot settings to path. The key is a password: the file is readable and writable
// by its owner only before any text goes into it, and the save goes through a temporary file in
// the same folder, so an interrupted save leaves the old file. False when the file could not be
// restricted or written.
bool saveHotspotSettings(const IniFile& settings, const std::string& path);
