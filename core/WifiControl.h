#pragma once
// The program's one point of contact with the machine's wireless networking. This platform
// offers none of it: the queries give fixed answers.
#include <string>

class Context;

class WifiControl {
public:
    explicit WifiControl(Context* context);
    ~WifiControl();

    bool isHotspotEnabled();
    bool isHotspotSupported();
    bool setWPAHotspot(std::string ssid, std::string key, bool flag);
    bool isWifiConnected();
    void gotoWifiSettings();
    // The network setup dialog; 0 cancelled, 1 hotspot requested, 2 sent to connect to one.
    int setup(Context* context);

private:
    Context* context;
};
