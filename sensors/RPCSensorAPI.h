#pragma once
// The records a local sensor service pushes to the RPC sensor over JSON-RPC, and their
// conversions from received value trees. These conversions are the whole input format of the
// service: a missing member takes its default, a number of either JSON kind (with or without a
// decimal point) reads as the member's type, a member of any other kind counts as missing, and an
// element of a list that is not what the list holds is skipped. The conversions read the tree
// and never change or free it.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class IRPCValue;

namespace RPCSensorAPI {

// A real member within this distance of kNotAvailable means the value is not available; missing
// members with this default read the same way.
constexpr double kNotAvailable = -100000.0;
constexpr int kNotAvailableInt = -100000;
bool isAvailable(double value);

// One complete sample of the service. Defaults are those of a missing member.
struct RemoteSensorData {
    double longitude = 0;
    double latitude = 0;
    double altitude = 0;     // metres above mean sea level
    double groundspeed = 0;  // m/s
    double groundtrack = 0;  // degrees true
    int satCount = 0;
    std::vector<double> attitude{1, 0, 0, 0, 1, 0, 0, 0, 1};  // row by row
    double indicatedHeading = 0;
    double trueHeading = kNotAvailable;
    double magneticHeading = kNotAvailable;
    std::vector<double> acceleration{0, -9.81, 0};  // m/s²
    double verticalSpeed = 0;                       // m/s
    double turnrate = 0;                            // degrees per second
    double airspeed = kNotAvailable;                // m/s
    double pressInside = kNotAvailable;             // hPa
    double pressOutside = kNotAvailable;
    double tempInside = kNotAvailable;  // degrees C
    double tempOutside = kNotAvailable;
    double loc90 = kNotAvailable;
    double loc150 = kNotAvailable;
    double gs90 = kNotAvailable;
    double gs150 = kNotAvailable;
    double aoa = kNotAvailable;  // degrees
    double maxAoA = kNotAvailable;
    int warningLevel = 2;  // of the whole sensor

    // A value that is no object gives the defaults.
    static RemoteSensorData createNative(const IRPCValue* value);
};

// One traffic target.
struct RemoteTrafficElement {
    int icaoAddress = 0;
    double longitude = kNotAvailable;
    double latitude = kNotAvailable;
    int pressureAltitude = kNotAvailableInt;  // feet
    int velocity = kNotAvailableInt;          // knots
    int climbRate = kNotAvailableInt;         // feet per minute
    int squawk = kNotAvailableInt;
    double groundtrack = kNotAvailable;  // degrees true
    std::string name;

    static RemoteTrafficElement createNative(const IRPCValue* value);
};

// Values that replace the program's own battery and warning displays, and a range ring.
struct OverrideValues {
    std::vector<float> batteryLevels{0.0f};  // fill of each battery, 0 to 1
    std::vector<int> batteryWarningLevels;
    std::vector<int> warningLevels{2};
    uint8_t rangeType = 0;  // 1: a circle of rangeRadius metres around the own position
    double rangeRadius = 0;

    static OverrideValues createNative(const IRPCValue* value);
};

// One named text value with its warning level (0 good, 1 maybe wrong, 2 wrong).
struct ValueWithLevel {
    std::string value;
    int warningLevel = 2;

    static ValueWithLevel createNative(const IRPCValue* value);
};

// One bar of a multi-value entry: fill fraction 0 to 1, text and warning level.
struct ValueWithFill {
    float fill = 0.0f;
    std::string value;
    int warningLevel = 2;

    static ValueWithFill createNative(const IRPCValue* value);
};

// Keyed by the names the text and bar panels are configured with.
struct GenericValues {
    std::unordered_map<std::string, ValueWithLevel> singleValues;
    std::unordered_map<std::string, std::vector<ValueWithFill>> multiValues;

    static GenericValues createNative(const IRPCValue* value);
};

// The traffic list of "updateTrafficData": elements that are no object are skipped.
std::vector<RemoteTrafficElement> createTrafficList(const IRPCValue* value);

}  // namespace RPCSensorAPI
