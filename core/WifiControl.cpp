#include "WifiControl.h"

// Placeholder until the network setup dialog lands: setup answers "cancelled" at once, so callers
// open their sockets straight away.

WifiControl::WifiControl(Context* context) : context(context) {}

WifiControl::~WifiControl() = default;

bool WifiControl::isHotspotEnabled() {
    return false;
}

bool WifiControl::isHotspotSupported() {
    return false;
}

bool WifiControl::setWPAHotspot(std::string ssid, std::string key, bool flag) {
    return false;
}

bool WifiControl::isWifiConnected() {
    return false;
}

void WifiControl::gotoWifiSettings() {}

int WifiControl::setup(Context* context) {
    return 0;
}
