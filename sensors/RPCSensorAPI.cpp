/*
 * Turns JSON-RPC value trees into plain records. Small readers in the unnamed namespace look a
 * member up by name, check its kind and fall back to a default; the createNative functions are
 * built from them, so ill-formed input yields defaults or shorter lists instead of an error. Lists
 * and maps are filtered by kind before an element is converted. The records hold copies and no
 * state is kept between calls, so the tree may be freed once a conversion has returned.
 */
#include "sensors/RPCSensorAPI.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "common/RPCValues.h"

namespace RPCSensorAPI {

// The margin lets a marker that picked up a rounding error still match: -100000.005 reads as not
// available, -99999.9 as a real value.
bool isAvailable(double value) {
    return !(std::fabs(value - kNotAvailable) < 0.01);
}

namespace {

// Null stands for a null object, a value of another kind and an absent key alike. The readers
// below accept that null, so lookups can be passed straight on without a check. The result still
// belongs to the tree.
const IRPCValue* member(const IRPCValue* object, const char* key) {
    if (!object || object->getType() != IRPCValue::TYPE_OBJECT) return nullptr;
    const auto& fields = static_cast<const ObjectValue*>(object)->fields;
    const auto it = fields.find(key);
    return it == fields.end() ? nullptr : it->second;
}

// On false, out is left untouched, so callers may read it only after true.
bool numberAsDouble(const IRPCValue* v, double& out) {
    if (!v) return false;
    if (v->getType() == IRPCValue::TYPE_DOUBLE) {
        out = static_cast<const DoubleValue*>(v)->value;
        return true;
    }
    if (v->getType() == IRPCValue::TYPE_LONG) {
        out = static_cast<double>(static_cast<const LongValue*>(v)->value);
        return true;
    }
    return false;
}

// An integer keeps its low 32 bits; a real is cut toward zero first, and one beyond the 64-bit
// range (or not finite) counts as missing rather than being converted with undefined results.
bool numberAsInt(const IRPCValue* v, int& out) {
    if (!v) return false;
    if (v->getType() == IRPCValue::TYPE_LONG) {
        // Going through uint32_t makes the cut explicit: 4294967295 has its low 32 bits all set
        // and comes out as -1.
        out = static_cast<int>(static_cast<uint32_t>(static_cast<const LongValue*>(v)->value));
        return true;
    }
    if (v->getType() == IRPCValue::TYPE_DOUBLE) {
        const double d = static_cast<const DoubleValue*>(v)->value;
        // The limit lies just below 2^63 (about 9.22e18), so the cast to int64_t that follows is
        // defined for whatever passes.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return false;
        // -3.7 becomes -3, and 4294967297.9 becomes 4294967297, whose low 32 bits are 1.
        out = static_cast<int>(static_cast<uint32_t>(static_cast<int64_t>(d)));
        return true;
    }
    return false;
}

// out has no initial value; it is read only when the conversion succeeded, otherwise absent is
// returned.
double readDouble(const IRPCValue* object, const char* key, double absent) {
    double out;
    return numberAsDouble(member(object, key), out) ? out : absent;
}

int readInt(const IRPCValue* object, const char* key, int absent) {
    int out;
    return numberAsInt(member(object, key), out) ? out : absent;
}

// Takes no default: a missing member and one of another kind both give an empty string, the same
// as a string sent empty.
std::string readString(const IRPCValue* object, const char* key) {
    const IRPCValue* v = member(object, key);
    return v && v->getType() == IRPCValue::TYPE_STRING ? static_cast<const StringValue*>(v)->value : std::string();
}

const ArrayValue* asArray(const IRPCValue* v) {
    return v && v->getType() == IRPCValue::TYPE_ARRAY ? static_cast<const ArrayValue*>(v) : nullptr;
}

// A present array replaces the default whole (even when empty); its non-numbers are skipped.
template <typename T>
void readNumbers(const IRPCValue* object, const char* key, std::vector<T>& out) {
    const ArrayValue* array = asArray(member(object, key));
    if (!array) return;
    // Cleared only once an array is known to be there, so a missing member keeps the default.
    // Skipped elements close up: [1, "x", 3] gives {1, 3}, so positions can shift and the length
    // can differ from the default's.
    out.clear();
    for (const IRPCValue* element : array->elements) {
        if constexpr (std::is_same_v<T, int>) {
            int v;
            if (numberAsInt(element, v)) out.push_back(v);
        } else {
            double v;
            if (numberAsDouble(element, v)) out.push_back(static_cast<T>(v));
        }
    }
}

}  // namespace

RemoteSensorData RemoteSensorData::createNative(const IRPCValue* v) {
    // Each read below passes the field's own current value as the fallback, so the defaults are
    // stated once, in the struct. A new field needs its initializer there and one read here.
    RemoteSensorData d;
    d.longitude = readDouble(v, "longitude", d.longitude);
    d.latitude = readDouble(v, "latitude", d.latitude);
    d.altitude = readDouble(v, "altitude", d.altitude);
    d.groundspeed = readDouble(v, "groundspeed", d.groundspeed);
    d.groundtrack = readDouble(v, "groundtrack", d.groundtrack);
    d.satCount = readInt(v, "satCount", d.satCount);
    readNumbers(v, "attitude", d.attitude);
    d.indicatedHeading = readDouble(v, "indicatedHeading", d.indicatedHeading);
    d.trueHeading = readDouble(v, "trueHeading", d.trueHeading);
    d.magneticHeading = readDouble(v, "magneticHeading", d.magneticHeading);
    readNumbers(v, "acceleration", d.acceleration);
    d.verticalSpeed = readDouble(v, "verticalSpeed", d.verticalSpeed);
    d.turnrate = readDouble(v, "turnrate", d.turnrate);
    d.airspeed = readDouble(v, "airspeed", d.airspeed);
    d.pressInside = readDouble(v, "pressInside", d.pressInside);
    d.pressOutside = readDouble(v, "pressOutside", d.pressOutside);
    d.tempInside = readDouble(v, "tempInside", d.tempInside);
    d.tempOutside = readDouble(v, "tempOutside", d.tempOutside);
    d.loc90 = readDouble(v, "loc90", d.loc90);
    d.loc150 = readDouble(v, "loc150", d.loc150);
    d.gs90 = readDouble(v, "gs90", d.gs90);
    d.gs150 = readDouble(v, "gs150", d.gs150);
    d.aoa = readDouble(v, "aoa", d.aoa);
    d.maxAoA = readDouble(v, "maxAoA", d.maxAoA);
    d.warningLevel = readInt(v, "warningLevel", d.warningLevel);
    return d;
}

// Absent numbers keep the not-available markers, except the address, which stays 0; an element
// without a position is therefore still returned and can be told apart with isAvailable.
RemoteTrafficElement RemoteTrafficElement::createNative(const IRPCValue* v) {
    RemoteTrafficElement e;
    e.icaoAddress = readInt(v, "icaoAddress", e.icaoAddress);
    e.longitude = readDouble(v, "longitude", e.longitude);
    e.latitude = readDouble(v, "latitude", e.latitude);
    e.pressureAltitude = readInt(v, "pressureAltitude", e.pressureAltitude);
    e.velocity = readInt(v, "velocity", e.velocity);
    e.climbRate = readInt(v, "climbRate", e.climbRate);
    e.squawk = readInt(v, "squawk", e.squawk);
    e.groundtrack = readDouble(v, "groundtrack", e.groundtrack);
    e.name = readString(v, "name");
    return e;
}

OverrideValues OverrideValues::createNative(const IRPCValue* v) {
    OverrideValues o;
    // A missing list keeps its default, such as one battery at 0, while an empty list sent on
    // purpose leaves no batteries.
    readNumbers(v, "batteryLevels", o.batteryLevels);
    readNumbers(v, "batteryWarningLevels", o.batteryWarningLevels);
    readNumbers(v, "warningLevels", o.warningLevels);
    const IRPCValue* range = member(v, "range");
    if (range && range->getType() == IRPCValue::TYPE_OBJECT) {
        // Only the low 8 bits of the type are kept, so 257 counts as 1.
        o.rangeType = static_cast<uint8_t>(readInt(range, "type", 0));
        // The radius is read for a circle only; with another type it stays 0 even if one was sent.
        if (o.rangeType == 1) o.rangeRadius = readDouble(range, "radius", 0.0);
    }
    return o;
}

ValueWithLevel ValueWithLevel::createNative(const IRPCValue* v) {
    ValueWithLevel out;
    out.value = readString(v, "value");
    // Without a level the entry stays at 2, so incomplete data is shown as wrong and not as good.
    out.warningLevel = readInt(v, "warningLevel", out.warningLevel);
    return out;
}

ValueWithFill ValueWithFill::createNative(const IRPCValue* v) {
    ValueWithFill out;
    out.fill = static_cast<float>(readDouble(v, "fill", 0.0));
    out.value = readString(v, "value");
    out.warningLevel = readInt(v, "warningLevel", out.warningLevel);
    return out;
}

namespace {
// Guards calls of createNative, which would turn a non-object into a record full of defaults that
// looks like a received one.
bool isObject(const IRPCValue* v) {
    return v && v->getType() == IRPCValue::TYPE_OBJECT;
}

// T needs a static createNative taking a value. The order of the array is kept, and a value that
// is no array gives an empty list.
template <typename T>
std::vector<T> objectList(const IRPCValue* v) {
    std::vector<T> out;
    if (const ArrayValue* array = asArray(v))
        for (const IRPCValue* element : array->elements)
            if (isObject(element)) out.push_back(T::createNative(element));
    return out;
}
}  // namespace

GenericValues GenericValues::createNative(const IRPCValue* v) {
    GenericValues g;
    const IRPCValue* single = member(v, "singleValues");
    // An entry that is no object leaves its name out of the map, so a lookup finds nothing instead
    // of a default value.
    if (isObject(single))
        for (const auto& [name, entry] : static_cast<const ObjectValue*>(single)->fields)
            if (isObject(entry)) g.singleValues[name] = ValueWithLevel::createNative(entry);
    const IRPCValue* multi = member(v, "multiValues");
    // Here the entry itself must be an array. An empty one still adds its name, with no bars; a
    // non-array adds nothing.
    if (isObject(multi))
        for (const auto& [name, entry] : static_cast<const ObjectValue*>(multi)->fields)
            if (asArray(entry)) g.multiValues[name] = objectList<ValueWithFill>(entry);
    return g;
}

std::vector<RemoteTrafficElement> createTrafficList(const IRPCValue* value) {
    return objectList<RemoteTrafficElement>(value);
}

}  // namespace RPCSensorAPI
