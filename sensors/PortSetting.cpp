#include "sensors/PortSetting.h"

#include <cstdlib>

#include "common/IniFile.h"

PortSetting readPortSetting(const IniFile* ini, const std::string& section, const std::string& key, int whenMissing,
                            int defaultPort) {
    PortSetting result;
    result.port = whenMissing;
    if (!ini) return result;
    const std::string& stored = ini->get(section, key);
    const size_t first = stored.find_first_not_of(" \t");
    if (first == std::string::npos) return result;
    const size_t last = stored.find_last_not_of(" \t");
    const std::string digits = stored.substr(first, last - first + 1);
    bool isPort = digits.find_first_not_of("0123456789") == std::string::npos;
    if (isPort) {
        const long value = std::strtol(digits.c_str(), nullptr, 10);
        isPort = value >= 1 && value <= 65535;
        if (isPort) result.port = static_cast<int>(value);
    }
    if (!isPort) {
        result.port = defaultPort;
        result.refusal = "The stored " + key + " \"" + stored + "\" is not a port from 1 to 65535; port " +
                         std::to_string(defaultPort) + " is used instead.";
    }
    return result;
}
