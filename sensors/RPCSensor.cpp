/*
 * Turns the calls of a JSON-RPC service into sensor records, and sends terrain height and lamp
 * presses back. Update drives it all: it clears the per-frame flags, lets the client hand waiting
 * calls to the receiver, reconnects when the link is down, then expires old overrides and reports
 * the height. The receiver writes straight into the sensor's records and passes the outcome
 * through written, which keeps the level, the frame flag and the receipt that getWarning,
 * lastTimeUpdated and hasCurrentData answer from. The factory reads address, port and flavor from
 * the settings and builds sensors with them.
 */
#include "sensors/RPCSensor.h"

#include "common/SimpleSockets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>

#include "common/IniFile.h"
#include "common/Matrix3x3.h"
#include "common/RPCValues.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/ITerrainSource.h"
#include "core/IniEditor.h"
#include "fusion/Freshness.h"
#include "fusion/SensorData.h"
#include "net/JSONRPC2Client.h"
#include "sensors/CurrentRecords.h"
#include "sensors/SensorManager.h"

using namespace RPCSensorAPI;

namespace {

constexpr double kKnotInMetresPerSecond = 0.514444444;

// The sensor and its factory both answer from this one table, so a type added here is announced by
// both. A new type also needs a handler that fills its record and calls written for it, otherwise
// it never becomes current.
const ISensorData::Type kSupported[] = {
    ISensorData::GPS,           ISensorData::ATTITUDE,          ISensorData::HEADING,
    ISensorData::ACCELERATION,  ISensorData::POSITION,          ISensorData::ALTITUDE,
    ISensorData::GROUND_SPEED,  ISensorData::VERTICAL_SPEED,    ISensorData::TURN_RATE,
    ISensorData::AIR_SPEED,     ISensorData::INSIDE_PRESSURE,   ISensorData::OUTSIDE_PRESSURE,
    ISensorData::INSIDE_TEMPERATURE, ISensorData::OUTSIDE_TEMPERATURE, ISensorData::TRAFFIC,
    ISensorData::LOCALIZER,     ISensorData::GLIDESLOPE,        ISensorData::ANGLE_OF_ATTACK,
    ISensorData::EXTENDED_HEADING};

// A level outside the three the program knows is taken as WRONG: a display never shows a value
// as good on a number it cannot read.
ISensor::WarningLevel toLevel(int level) {
    return level >= ISensor::GOOD && level <= ISensor::WRONG ? static_cast<ISensor::WarningLevel>(level) : ISensor::WRONG;
}

}  // namespace

// ---- The incoming calls ----

IRPCValue* RPCSensorCallReceiver::callProcedure(const std::string& method, const std::vector<IRPCValue*>& params) {
    // All four known methods take exactly one parameter, so the count and the pointer are checked
    // once here, before the kind of the value is read.
    if (params.size() != 1 || !params[0]) return nullptr;
    const IRPCValue* param = params[0];
    const bool object = param->getType() == IRPCValue::TYPE_OBJECT;
    if (method == "updateSensorData" && object) {
        updateSensorData(param);
    } else if (method == "updateTrafficData" && param->getType() == IRPCValue::TYPE_ARRAY) {
        updateTrafficData(param);
    } else if (method == "setOverrideValues" && object) {
        setOverrideValues(param);
    } else if (method == "setGenericValues" && object) {
        setGenericValues(param);
    } else {
        return nullptr;
    }
    // Reached only after a call was accepted. expireOverrides measures the service's silence from
    // this moment, so any accepted method, a traffic list for instance, keeps earlier override
    // values alive.
    lastCallMs = getMilliSecs();
    return nullptr;
}

// One sample covers all supported types except TRAFFIC. For each type the record is filled first,
// then written stores the level and whether new data came. A record pointer is null when the
// sensor has no manager, which is why each one is tested before use.
void RPCSensorCallReceiver::updateSensorData(const IRPCValue* param) {
    const RemoteSensorData d = RemoteSensorData::createNative(param);
    lastData = d;
    // One time stamp is taken for the whole sample, so the records filled from it agree with each
    // other. The cast keeps the low 32 bits of the millisecond count, which start again from 0
    // after about 49.7 days.
    const uint32_t t = static_cast<uint32_t>(getMilliSecs());
    lastDataTime = t;
    // This level applies on top of the per-type levels: getWarning returns the worse of the two,
    // so a service that reports WRONG here pulls down even types written as GOOD below.
    sensorWideLevel = toLevel(d.warningLevel);
    RPCSensor& s = *sensor;
    auto rec = [&](ISensorData::Type type) { return s.records[type]; };

    if (auto* gps = static_cast<GPS_Data*>(rec(ISensorData::GPS))) {
        // A negative count is no satellites at all.
        const int sats = d.satCount < 0 ? 0 : d.satCount;
        gps->timeStamp = t;
        gps->latitude = d.latitude;
        gps->longitude = d.longitude;
        gps->altitude = d.altitude;
        gps->satellites = d.satCount;
        gps->fixQuality = sats > 3 ? 1 : 0;
        // The fix is derived from the satellite count alone. Two satellites give type 1 and
        // quality 0, three give type 2 and still quality 0, four or more give type 3 and quality
        // 1.
        gps->fixType = sats < 3 ? 1 : (sats == 3 ? 2 : 3);
        gps->pdop = gps->hdop = gps->vdop = 1.0;
        gps->status = 1;
        gps->groundSpeed = d.groundspeed / kKnotInMetresPerSecond;
        gps->groundTrack = d.groundtrack;
        gps->magneticVariation = 0;
        gps->positionAvail = gps->altitudeAvail = gps->speedAvail = gps->trackAvail = true;
        // Time, date, dilution of precision and magnetic variation are flagged as not available,
        // so the 1.0 and 0 stored above for the last two are fillers and not measurements.
        gps->timeAvail = gps->dopAvail = gps->dateAvail = gps->magVarAvail = false;
    }
    s.written(ISensorData::GPS, ISensor::GOOD, true);

    // The attitude is a 3x3 matrix sent as nine numbers, passed on in the order received. With any
    // other count the record keeps its previous matrix, and the type turns WRONG without being
    // marked as updated.
    if (d.attitude.size() == 9) {
        if (auto* att = static_cast<Attitude_Data*>(rec(ISensorData::ATTITUDE))) {
            const auto& a = d.attitude;
            att->orientation = Matrix3x3(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
            att->resetRequest = Attitude_Data::NO_RESET;
            att->timeStamp = t;
        }
        s.written(ISensorData::ATTITUDE, ISensor::GOOD, true);
    } else {
        s.written(ISensorData::ATTITUDE, ISensor::WRONG, false);
    }

    if (auto* r = static_cast<Heading_Data*>(rec(ISensorData::HEADING))) {
        r->heading = d.indicatedHeading;
        r->timeStamp = t;
    }
    s.written(ISensorData::HEADING, ISensor::GOOD, true);

    // Under three values there is no acceleration to show: the record stays, the type is WRONG.
    if (d.acceleration.size() >= 3) {
        if (auto* r = static_cast<Acceleration_Data*>(rec(ISensorData::ACCELERATION))) {
            r->x = d.acceleration[0];
            r->y = d.acceleration[1];
            r->z = d.acceleration[2];
            r->timeStamp = t;
        }
        s.written(ISensorData::ACCELERATION, ISensor::GOOD, true);
    } else {
        s.written(ISensorData::ACCELERATION, ISensor::WRONG, false);
    }

    if (auto* r = static_cast<Position_Data*>(rec(ISensorData::POSITION))) {
        r->longitude = d.longitude;
        r->latitude = d.latitude;
        r->timeStamp = t;
    }
    s.written(ISensorData::POSITION, ISensor::GOOD, true);
    if (auto* r = static_cast<Altitude_Data*>(rec(ISensorData::ALTITUDE))) {
        r->altitude = d.altitude;
        r->timeStamp = t;
    }
    s.written(ISensorData::ALTITUDE, ISensor::GOOD, true);
    if (auto* r = static_cast<GroundSpeed_Data*>(rec(ISensorData::GROUND_SPEED))) {
        r->groundSpeed = d.groundspeed / kKnotInMetresPerSecond;
        r->timeStamp = t;
    }
    s.written(ISensorData::GROUND_SPEED, ISensor::GOOD, true);
    if (auto* r = static_cast<VerticalSpeed_Data*>(rec(ISensorData::VERTICAL_SPEED))) {
        r->verticalSpeed = d.verticalSpeed;
        r->timeStamp = t;
    }
    s.written(ISensorData::VERTICAL_SPEED, ISensor::GOOD, true);
    if (auto* r = static_cast<TurnRate_Data*>(rec(ISensorData::TURN_RATE))) {
        r->turnRate = d.turnrate;
        r->timeStamp = t;
    }
    s.written(ISensorData::TURN_RATE, ISensor::GOOD, true);

    // Without an airspeed the record keeps its old speed but still gets the new time stamp.
    // Readers must therefore go by the level and hasCurrentData, not by the time stamp, to know
    // whether the speed is good.
    const bool airspeed = isAvailable(d.airspeed);
    if (auto* r = static_cast<AirSpeed_Data*>(rec(ISensorData::AIR_SPEED))) {
        r->timeStamp = t;
        if (airspeed) r->airSpeed = d.airspeed / kKnotInMetresPerSecond;
    }
    s.written(ISensorData::AIR_SPEED, airspeed ? ISensor::GOOD : ISensor::WRONG, airspeed);

    // Unlike the airspeed, a missing pressure overwrites the record with -300, so the last good
    // reading does not linger there. The temperature helper below works the same way.
    auto pressure = [&](ISensorData::Type type, double value, bool inside) {
        const bool ok = isAvailable(value);
        if (auto* r = static_cast<Pressure_Data*>(rec(type))) {
            r->timeStamp = t;
            r->inside = inside;
            r->pressure = ok ? value : -300.0;
        }
        s.written(type, ok ? ISensor::GOOD : ISensor::WRONG, ok);
    };
    pressure(ISensorData::INSIDE_PRESSURE, d.pressInside, true);
    pressure(ISensorData::OUTSIDE_PRESSURE, d.pressOutside, false);
    auto temperature = [&](ISensorData::Type type, double value, bool inside) {
        const bool ok = isAvailable(value);
        if (auto* r = static_cast<Temperature_Data*>(rec(type))) {
            r->timeStamp = t;
            r->inside = inside;
            r->temperature = ok ? value : -300.0;
        }
        s.written(type, ok ? ISensor::GOOD : ISensor::WRONG, ok);
    };
    temperature(ISensorData::INSIDE_TEMPERATURE, d.tempInside, true);
    temperature(ISensorData::OUTSIDE_TEMPERATURE, d.tempOutside, false);

    // The localizer and glideslope signals are each a pair of tone amplitudes whose comparison
    // gives the deviation. One tone alone is useless, so unless both are present neither is copied
    // and the type turns WRONG.
    auto tones = [&](ISensorData::Type type, double a90, double a150, bool localizer) {
        const bool ok = isAvailable(a90) && isAvailable(a150);
        if (auto* r = static_cast<LocGs_Data*>(rec(type))) {
            r->localizer = localizer;
            if (ok) {
                r->amplitude90Hz = static_cast<float>(a90);
                r->amplitude150Hz = static_cast<float>(a150);
            }
        }
        s.written(type, ok ? ISensor::GOOD : ISensor::WRONG, ok);
    };
    tones(ISensorData::LOCALIZER, d.loc90, d.loc150, true);
    tones(ISensorData::GLIDESLOPE, d.gs90, d.gs150, false);

    // The angle is accepted only together with its maximum; if either is missing, the record keeps
    // the previous pair, so the two values stored always come from the same sample.
    const bool aoa = isAvailable(d.aoa) && isAvailable(d.maxAoA);
    if (auto* r = static_cast<AngleOfAttack_Data*>(rec(ISensorData::ANGLE_OF_ATTACK))) {
        r->timeStamp = t;
        if (aoa) {
            r->angleOfAttack = static_cast<float>(d.aoa);
            r->maxAngle = static_cast<float>(d.maxAoA);
            r->unit = AngleOfAttack_Data::DEGREES;
        }
    }
    s.written(ISensorData::ANGLE_OF_ATTACK, aoa ? ISensor::GOOD : ISensor::WRONG, aoa);

    const bool trueHdg = isAvailable(d.trueHeading);
    const bool magHdg = isAvailable(d.magneticHeading);
    if (auto* r = static_cast<ExtendedHeading_Data*>(rec(ISensorData::EXTENDED_HEADING))) {
        r->timeStamp = t;
        // One of the two headings is enough. With a true heading of 90 and no magnetic one the
        // record holds 90 and NaN and the type is GOOD, so readers have to test each field for
        // NaN. With neither, the old values stay and the type is WRONG.
        if (trueHdg || magHdg) {
            const float nan = std::numeric_limits<float>::quiet_NaN();
            r->trueHeading = trueHdg ? static_cast<float>(d.trueHeading) : nan;
            r->magneticHeading = magHdg ? static_cast<float>(d.magneticHeading) : nan;
        }
    }
    s.written(ISensorData::EXTENDED_HEADING, trueHdg || magHdg ? ISensor::GOOD : ISensor::WRONG, trueHdg || magHdg);
}

void RPCSensorCallReceiver::updateTrafficData(const IRPCValue* param) {
    const std::vector<RemoteTrafficElement> list = createTrafficList(param);
    if (auto* traffic = static_cast<Traffic_Data*>(sensor->records[ISensorData::TRAFFIC])) {
        // The new list replaces the old one completely; nothing is merged by address. An aircraft
        // missing from the call is gone, and an empty list adds no entries yet still counts as
        // received.
        traffic->deleteTraffic();
        traffic->version = 0;
        uint32_t i = 0;
        for (const RemoteTrafficElement& e : list) {
            TrafficElement& el = traffic->traffic[i++];
            el.icaoAddress = static_cast<uint32_t>(e.icaoAddress);
            // Missing angles become -360, which lies outside the normal range and cannot be
            // mistaken for a real one. A valid longitude is brought into 0 to 360 first, so 90
            // degrees west, sent as -90, is stored as 270.
            el.longitude = isAvailable(e.longitude) ? Angle0to360(e.longitude) : -360.0;
            el.latitude = isAvailable(e.latitude) ? e.latitude : -360.0;
            el.altitude = static_cast<double>(e.pressureAltitude);
            el.velocity = e.velocity;
            el.climbRate = e.climbRate;
            el.squawk = e.squawk == kNotAvailableInt ? 0 : e.squawk;
            el.capabilityIndex = 100000;
            el.groundtrack = isAvailable(e.groundtrack) ? static_cast<float>(e.groundtrack) : -360.0f;
            el.name = e.name;
            std::cout << "name: " << el.name << ' ' << el.longitude << ", " << el.latitude << '\n';
        }
    }
    sensor->written(ISensorData::TRAFFIC, ISensor::GOOD, true);
}

void RPCSensorCallReceiver::setOverrideValues(const IRPCValue* param) {
    SensorManager* manager = sensor->manager;
    // Without a manager there is nowhere to put the values. overridesSet stays false, so
    // expireOverrides has nothing to undo.
    if (!manager) return;
    const OverrideValues o = OverrideValues::createNative(param);
    auto levels = [](const std::vector<int>& in) {
        std::vector<ISensor::WarningLevel> out;
        out.reserve(in.size());
        for (int level : in) out.push_back(toLevel(level));
        return out;
    };
    // Each call replaces all the overrides together, including the range below; a service that
    // wants to keep one of them has to send it again.
    manager->setOverrideBatteryLevels(o.batteryLevels);
    manager->setOverrideWarningLevels(levels(o.warningLevels));
    manager->setOverrideBatteryWarningLevels(levels(o.batteryWarningLevels));
    SensorManager::RangeSpecification range;
    range.type = o.rangeType;
    // The radius is taken over only for range type 1. For other types the specification keeps its
    // default radius.
    if (o.rangeType == 1) range.radius = o.rangeRadius;
    manager->setRangeSpecificationOverride(range);
    overridesSet = true;
}

// Called in every Update after the client has delivered its calls, so a call that arrived in this
// frame already counts as a sign of life.
void RPCSensorCallReceiver::expireOverrides() {
    SensorManager* manager = sensor->manager;
    if (!overridesSet || !manager) return;
    // Only while connected and while the service goes on calling: the lamp and the battery
    // display show what the service last said only as long as it is there to say it.
    const bool connected = sensor->client->getState() == IMinimalRPCClient::CONNECTED;
    const bool calling = Freshness(kPositionSilenceMs, Freshness::Boundary::FreshBelowLimit)
                             .isFresh(static_cast<double>(getMilliSecs() - lastCallMs));
    // Both conditions must hold. A lost link clears the overrides at once, while a link that stays
    // up with a silent service clears them after kPositionSilenceMs.
    if (connected && calling) return;
    manager->setOverrideBatteryLevels({});
    manager->setOverrideWarningLevels({});
    manager->setOverrideBatteryWarningLevels({});
    manager->setRangeSpecificationOverride(SensorManager::RangeSpecification());
    // Clearing the flag makes the reset happen once. Otherwise the empty values would be written
    // to the manager again in every frame until the next setOverrideValues call.
    overridesSet = false;
}

void RPCSensorCallReceiver::setGenericValues(const IRPCValue* param) {
    SensorManager* manager = sensor->manager;
    if (!manager || !manager->getExtraData()) return;
    // Not const, because its two containers are moved into the manager's extra data. They replace
    // the earlier values as a whole, and expireOverrides does not touch them, so they stay until
    // the next call.
    GenericValues g = GenericValues::createNative(param);
    manager->getExtraData()->singleValues = std::move(g.singleValues);
    manager->getExtraData()->multiValues = std::move(g.multiValues);
}

// ---- The sensor ----

RPCSensor::RPCSensor(Context* context, Flavor flavor, std::string address, unsigned short port,
                     IMetaProtocolHandler* negotiation, SensorManager* manager, Timing timing)
    : context(context),
      manager(manager   ? manager
              : context ? context->sensorManager
                        : nullptr),
      flavor(flavor),
      serviceAddress(address, port),
      negotiation(negotiation),
      timing(timing) {
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) {
        // this->manager is needed here: the plain name means the constructor parameter, which may
        // be null even though the member fell back to the context's sensor manager. With neither,
        // all records are null and getData returns null.
        records[t] = this->manager ? this->manager->createSensorData(static_cast<ISensorData::Type>(t)) : nullptr;
        levels[t] = MAYBE_WRONG;
    }
    receiver = new RPCSensorCallReceiver(this);
    client = new JSONRPC2Client(true);
    // These names must match the ones compared in callProcedure. The receiver has to exist before
    // this loop, since the client is given its pointer.
    for (const char* method : {"updateSensorData", "updateTrafficData", "setOverrideValues", "setGenericValues"})
        client->registerCallReceiver(method, receiver);
}

RPCSensor::~RPCSensor() {
    // The records were created for this sensor in the constructor and belong to it. Pointers
    // handed out by getData end here.
    for (ISensorData*& record : records) {
        delete record;
        record = nullptr;
    }
    delete client;  // stops its thread: no call reaches the receiver after this
    delete receiver;
}

// The level changes on every call, but only a true flag marks the type as updated and renews its
// receipt. After a sample without airspeed the type is WRONG at once, while hasCurrentData stays
// true until the last good receipt has aged out.
void RPCSensor::written(ISensorData::Type type, WarningLevel level, bool flag) {
    levels[type] = level;
    if (!flag) return;
    updated[type] = true;
    receipts.mark(type);
}

int RPCSensor::getConnectionState() const {
    return client->getState();
}

bool RPCSensor::Update() {
    // Must come before client->update(), because the incoming calls set these flags during it.
    // They then stand until the next Update, so lastTimeUpdated answers for the latest frame.
    for (bool& flag : updated) flag = false;
    client->update();
    const int state = client->getState();
    const double now = getSecs();
    if ((state == IMinimalRPCClient::NOT_CONNECTED || state == IMinimalRPCClient::CONNECTION_FAILED) &&
        now - lastConnectAttempt > timing.retrySeconds) {
        client->connect(serviceAddress, timing.pingIntervalMs, timing.pingTimeoutMs, timing.connectTimeoutMs,
                        negotiation);
        // The time is noted when the attempt starts, so attempts are spaced by retrySeconds even
        // when they fail immediately. An attempt still in progress is neither of the two states
        // tested above and is left alone.
        lastConnectAttempt = now;
        ++connectAttempts;
    }
    receiver->expireOverrides();
    reportHeight();
    for (bool flag : updated)
        if (flag) return true;
    return false;
}

void RPCSensor::reportHeight() {
    const double now = getSecs();
    if (now - receiver->lastHeightReport <= timing.heightReportSeconds) return;
    // Only a connected client can deliver it; otherwise the client would print every report.
    if (client->getState() != IMinimalRPCClient::CONNECTED) return;
    // Set only once the link is known to be up. While disconnected the interval keeps running out,
    // so the first report goes out soon after the connection is made.
    receiver->lastHeightReport = now;
    // Infinity stands for no terrain source. It fails the isfinite test below, just as an unknown
    // elevation is rejected there.
    float elevation = std::numeric_limits<float>::infinity();
    if (context)
        if (ITerrainSource* terrain = context->getTerrainSource()) elevation = terrain->getCurrentElevation(false);
    // The terrain answers the lowest float when it knows no elevation.
    const bool known = std::isfinite(elevation) && elevation != std::numeric_limits<float>::lowest();
    // Only from an altitude that is current: the last one of a service whose samples stopped
    // (or before its first) is no height.
    const auto* altitude = currentRecordOf<Altitude_Data>(this, ISensorData::ALTITUDE);
    // An altitude of 500 over terrain at 430 reports 70. If either is unknown, kNotAvailable is
    // still sent, so the service learns that there is no height instead of holding on to the last
    // one.
    const double height = known && altitude ? altitude->altitude - elevation : kNotAvailable;
    client->callRemoteProcedure("updateAltitudeAGL", {createRPCValue(height)}, nullptr, 0, true);
}

bool RPCSensor::lastTimeUpdated(ISensorData::Type type) {
    // The type is used as an array index, so values outside the table are turned away first;
    // getData, getWarning and hasCurrentData do the same.
    return type >= 0 && type < ISensorData::TYPE_COUNT && updated[type];
}

ISensorData* RPCSensor::getData(ISensorData::Type type) {
    // The record is returned whatever its age and remains owned by the sensor. Whether its content
    // can be used is answered by hasCurrentData and getWarning.
    return type >= 0 && type < ISensorData::TYPE_COUNT ? records[type] : nullptr;
}

std::vector<ISensorData::Type> RPCSensor::supportedTypes() {
    return {std::begin(kSupported), std::end(kSupported)};
}

bool RPCSensor::isDataTypeSupported(ISensorData::Type type) {
    for (ISensorData::Type t : kSupported)
        if (t == type) return true;
    return false;
}

std::vector<ISensorData::Type> RPCSensor::getSupportedDataTypes() {
    return supportedTypes();
}

ISensor::WarningLevel RPCSensor::getWarning(ISensorData::Type type) {
    // The link is tested first because the stored levels survive a disconnect and would still show
    // the last sample's GOOD.
    if (client->getState() != IMinimalRPCClient::CONNECTED) return WRONG;
    if (type < 0 || type >= ISensorData::TYPE_COUNT) return WRONG;
    // The sensor-wide level starts as WRONG and is set only by updateSensorData. Traffic that
    // arrives before the first sample is therefore still reported as WRONG, although its own level
    // is GOOD.
    return levelWhileCurrent(type, std::max(levels[type], receiver->sensorWideLevel));
}

bool RPCSensor::hasCurrentData(ISensorData::Type type) {
    if (client->getState() != IMinimalRPCClient::CONNECTED || type < 0 || type >= ISensorData::TYPE_COUNT) return false;
    // A traffic list stands until the next one replaces it, however long that takes.
    return type == ISensorData::TRAFFIC ? receipts.received(type) : receipts.isCurrent(type);
}

std::string RPCSensor::getSensorDetails() {
    // Indexed by the client's state number, so the order of the texts must follow the state
    // values.
    static const char* const states[] = {"not connected", "connecting", "connected", "connection failed"};
    const int state = client->getState();
    const std::string text = state >= 0 && state <= 3 ? states[state] : "unknown";
    return "Sensor service " + serviceAddress.getAddressAsString() + ":" + std::to_string(serviceAddress.getPort()) +
           ": " + text;
}

bool RPCSensor::OnWarningLampClick() {
    client->callRemoteProcedure("updateEvent", {createRPCValue(0)}, nullptr, 0, true);
    return true;
}

// ---- The factory ----

const wchar_t* const RPCSensorFactory::formSpec =
    L"ipAddress,IPv4 Address:,127.0.0.1,STRING;port,Port:,48753,INT;flavor,Flavor:,Generic\\;Elektra Solar,ONE_OF;";

RPCSensorFactory::RPCSensorFactory(Context* context, IMetaProtocolHandler* negotiation, SensorManager* manager)
    : context(context), negotiation(negotiation), manager(manager) {}

RPCSensor::Flavor RPCSensorFactory::flavorFromName(const std::string& name) {
    if (name == "Generic") return RPCSensor::GENERIC;
    return RPCSensor::ELEKTRA_SOLAR;  // "Elektra Solar", and any name not in the table
}

void RPCSensorFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    // The defaults are set before the null check, so a factory that was loaded earlier does not
    // keep old settings when there is no file.
    address = "127.0.0.1";
    port = kDefaultPort;
    flavorName = "Generic";
    if (!ini) return;
    address = ini->get(section, "ipAddress", "127.0.0.1");
    // Read only when the key exists. Converting an empty text would give 0 and lose the default
    // port.
    if (ini->isAvailable(section, "port"))
        port = static_cast<unsigned short>(std::strtol(ini->get(section, "port").c_str(), nullptr, 10));
    flavorName = ini->get(section, "flavor", "Generic");
}

bool RPCSensorFactory::setup(IniFile* ini, std::string section) {
    // The form needs the graphics device to be drawn and the file to store its values, so without
    // either nothing is opened and the setup counts as not done.
    if (!context || !context->getIrrlichtDevice() || !ini) return false;
    IniEditor form(context, section, formSpec, nullptr);
    // A port beyond 16 bits would be cut to another one, and text that is no address connects to
    // 0.0.0.0: both are refused where they are typed.
    form.setRange("port", 1, 65535);
    // An empty text means the input is accepted; anything else is the message for the user. The
    // check looks at the typed text, before it becomes a setting.
    form.setValuesCheck([](const CommonIniEditor& typed) {
        return IPv4Address::isAddressText(typed.fieldText("ipAddress"))
                   ? std::wstring()
                   : std::wstring(L"Error: The IPv4 address must be four numbers from 0 to 255, such as 127.0.0.1.");
    });
    // The form works on the file and not on this factory's members. New values reach Create only
    // after loadSetupFromIni has read them.
    return runIniEditorForm(context, &form, ini, false);
}

ISensor* RPCSensorFactory::Create() {
    // The sensor gets copies of the address, port and timing as they are now; loading other
    // settings later affects only sensors made afterwards.
    return new RPCSensor(context, flavorFromName(flavorName), address, port, negotiation, manager, timing);
}

bool RPCSensorFactory::isDataTypeSupported(ISensorData::Type type) {
    for (ISensorData::Type t : kSupported)
        if (t == type) return true;
    return false;
}
