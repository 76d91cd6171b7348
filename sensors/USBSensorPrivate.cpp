#include "sensors/USBSensorPrivate.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

#include "common/ChartPosition.h"
#include "common/StringHelpers.h"
#include "common/mathUtils.h"
#include "common/timing.h"

bool DataLineThrottle::print(const std::string& kind, const std::string& text) {
    Kind& k = kinds[kind];
    const double now = getSecs();
    if (k.printed && now - k.lastPrinted < 1.0) {
        ++k.held;
        return false;
    }
    if (k.held > 0)
        std::cout << text << " (" << k.held << " more)" << std::endl;
    else
        std::cout << text << std::endl;
    k.printed = true;
    k.lastPrinted = now;
    k.held = 0;
    return true;
}

unsigned DataLineThrottle::heldBack(const std::string& kind) const {
    const auto it = kinds.find(kind);
    return it == kinds.end() ? 0 : it->second.held;
}

const unsigned char* USBSensorPrivate::ADSBSource::getNextPackage() {
    if (readIndex == writeIndex) return nullptr;
    const unsigned char* frame = ring[readIndex];
    readIndex = (readIndex + 1) % ringSlots;
    return frame;
}

void USBSensorPrivate::ADSBSource::push(const unsigned char frame[frameBytes]) {
    std::lock_guard<std::mutex> guard(mutex);
    std::memcpy(ring[writeIndex], frame, frameBytes);
    writeIndex = (writeIndex + 1) % ringSlots;
    if (writeIndex == readIndex) readIndex = (readIndex + 1) % ringSlots;
}

uint32_t parseFlarmId(const std::string& text) {
    uint32_t id = 0;
    for (char c : text) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        id = (id << 4) | digit;
    }
    return id;
}

USBSensorPrivate::USBSensorPrivate() = default;

namespace {
// Truncation toward zero; a value no 32-bit field can hold (a garbled sentence) reads as not
// available instead of being undefined.
int32_t truncateToInt32(double v) {
    if (!(v > -2147483648.0 && v < 2147483648.0)) return TrafficElement::invalidInt;
    return static_cast<int32_t>(v);
}
}  // namespace

bool USBSensorPrivate::USBSensorNMEA::parse(const std::vector<std::string>& fields, bool checksumOk) {
    if (checksumOk) goodSentence = true;
    if (fields.size() < 12 || fields[0] != "PFLAA") return false;
    link->dataLines.print("PFLAA parsed", "PFLAA parsed");
    if (fields[3].empty() || fields[6].empty()) return false;

    const double north = convertStringTo<double>(fields[2]);
    const double east = convertStringTo<double>(fields[3]);
    const double vertical = convertStringTo<double>(fields[4]);
    const int idType = convertStringTo<int>(fields[5]);
    const uint32_t id = parseFlarmId(fields[6]);
    const double track = convertStringTo<double>(fields[7]);
    const double groundSpeed = convertStringTo<double>(fields[9]);
    const double climb = convertStringTo<double>(fields[10]);

    const uint32_t key = idType == 1 ? id : (id | 0x80000000u);
    FlarmTrafficElement& target = link->incomingFlarm[key];
    const double now = getSecs();
    target.receiveTime = now;
    target.extrapolationTime = now;
    TrafficElement& e = target.element;
    e.icaoAddress = key;
    const GPS_Data& own = link->gps;
    if (own.positionAvail) {
        // A relative position means nothing without our own one: the target stays unplaced.
        ChartPosition reference;
        reference.longitude = own.longitude;
        reference.latitude = own.latitude;
        const ChartPosition p = Vector3df642ChartPosition(reference, irr::core::vector3d<irr::f64>(east, 0.0, north));
        e.longitude = p.longitude;
        e.latitude = p.latitude;
    } else {
        e.longitude = -360.0;
        e.latitude = -360.0;
    }
    e.altitude = (vertical + own.altitude) / 0.3048;
    e.velocity = truncateToInt32(groundSpeed / 0.514444444);
    e.climbRate = truncateToInt32(climb / 0.3048 * 60.0);
    e.groundtrack = (track > -1e6 && track < 1e6) ? static_cast<float>(track) : -360.0f;
    e.capabilityIndex = 1000;

    std::ostringstream line;
    line << "Flarm traffic: icaoAddress: " << key << " longitude: " << e.longitude << " latitude: " << e.latitude
         << " altitude: " << e.altitude << " velocity: " << e.velocity << " climbRate: " << e.climbRate
         << " ele.groundtrack: " << e.groundtrack;
    link->dataLines.print("Flarm traffic", line.str());
    link->flarmChanged = true;
    return false;
}
