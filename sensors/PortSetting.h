#pragma once
// A UDP or TCP port stored in a sensor or forwarder section of the settings. A value that is not
// a port 1 to 65535 is refused, never cut to 16 bits (88888 would listen on, or send to, the
// unrelated port 23352): the kind's default port is used instead and the refusal is said.
#include <string>

class IniFile;

struct PortSetting {
    int port = 0;
    // Empty, or one sentence saying which stored value was refused and which port is used.
    std::string refusal;
};

// The key's port. A missing key or an empty value gives whenMissing, silently; a value that is
// not a whole decimal number from 1 to 65535 (surrounding spaces allowed) gives defaultPort and
// the refusal.
PortSetting readPortSetting(const IniFile* ini, const std::string& section, const std::string& key, int whenMissing,
                            int defaultPort);
