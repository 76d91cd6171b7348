#pragma once
// The records a local sensor service pushes over JSON-RPC. For now only the free display values
// the sensor manager keeps for the text and bar panels; the service link grows here.
#include <string>
#include <unordered_map>
#include <vector>

namespace RPCSensorAPI {

// One named text value with its warning level (0 good, 1 maybe wrong, 2 wrong).
struct ValueWithLevel {
    std::string value;
    int warningLevel = 2;
};

// One bar of a multi-value entry: fill fraction 0 to 1, text and warning level.
struct ValueWithFill {
    float fill = 0.0f;
    std::string value;
    int warningLevel = 2;
};

// Keyed by the names the panels are configured with.
struct GenericValues {
    std::unordered_map<std::string, ValueWithLevel> singleValues;
    std::unordered_map<std::string, std::vector<ValueWithFill>> multiValues;
};

}  // namespace RPCSensorAPI
