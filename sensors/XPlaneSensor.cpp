/*
 * Receives the flight simulator's DATA datagrams over UDP and turns their numbered groups into
 * sensor records. Update drains the socket, applyDatagram cuts a datagram into groups and
 * applyGroup copies a group's values into the records it concerns. The constructor creates the
 * records, later groups overwrite them in place, getData hands out pointers to those same objects,
 * and the destructor deletes them. Other aircraft arrive as separate latitude, longitude and
 * altitude groups, so a small stack per aircraft pairs the coordinates, and the bearings between
 * successive pairs are blurred into a ground track. Warnings and currency depend on the time of
 * the last DATA datagram.
 */
#include "sensors/XPlaneSensor.h"

#include <irrlicht.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "fusion/Acceleration_Data.h"
#include "fusion/AirSpeed_Data.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Attitude_Data.h"
#include "common/ByteReader.h"
#include "gui/CMBox.h"
#include "common/ChartPosition.h"
#include "fusion/GPS_Data.h"
#include "fusion/Freshness.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/LocGs_Data.h"
#include "common/Matrix3x3.h"
#include "fusion/Position_Data.h"
#include "fusion/Pressure_Data.h"
#include "fusion/RecordBytes.h"
#include "fusion/SampleList.h"
#include "sensors/SensorManager.h"
#include "common/SimpleSockets.h"
#include "fusion/Temperature_Data.h"
#include "fusion/Traffic_Data.h"
#include "fusion/TurnRate_Data.h"
#include "common/UnitConstants.h"
#include "fusion/VerticalSpeed_Data.h"
#include "sensors/XPlaneSensorFactory.h"
#include "common/flightMath.h"
#include "common/mathUtils.h"
#include "common/timing.h"

namespace {

// The four letters "DATA" and one more byte, which is not examined.
constexpr int kHeaderLength = 5;
// A 4-byte group index followed by eight 4-byte floats: 4 + 8 * 4 = 36.
constexpr int kGroupLength = 36;
constexpr double kInHgToHPa = 33.86383613011467;
// In seconds, because the samples are timed with getSecs.
constexpr double kBlurSigma = 2.0;
constexpr double kMinTimeStep = 0.001;
// Aircraft per traffic group; number 0 is the simulator's own aircraft.
constexpr unsigned kTrafficSlots = 8;
constexpr int kFirstOtherAircraft = 1;

// Offers an angle to its list, made with it as its first sample: a start value of 0 at time 0
// would be blurred into the values of the first seconds after program start.
void offerAngle(SampleList<double, double>*& list, double value, double time) {
    // The list is passed as a reference to the owner's pointer, so the one made here stays in the
    // sensor's member and its destructor frees it.
    if (list)
        list->addSample(value, time);
    else
        list = new SampleList<double, double>(value, time, nullptr, nullptr, kMinTimeStep, kBlurSigma, true, 2.0);
}

// A localizer or glideslope deflection (full scale -2.5 .. +2.5) as the two tone amplitudes of a
// receiver, 0.62 and 0.5 when centred.
void writeDeflection(LocGs_Data* record, float deflection) {
    if (!record) return;
    // Maps -2.5 .. +2.5 to 0 .. 1. A centred needle gives w = 0.5, hence 0.5 / 0.80645 = 0.62 for
    // one tone and 1 - 0.5 = 0.5 for the other.
    const float w = (deflection + 2.5f) / 5.0f;
    // Deflections beyond full scale are held at the end values, which join the formula below
    // without a jump: w = 0 gives 0 and 1, w = 1 gives 1.24 and 0.
    if (w < 0.0f) {
        record->amplitude90Hz = 0.0f;
        record->amplitude150Hz = 1.0f;
    } else if (w > 1.0f) {
        record->amplitude90Hz = 1.24f;
        record->amplitude150Hz = 0.0f;
    } else {
        record->amplitude90Hz = static_cast<float>(static_cast<double>(w) / 0.8064516129032259);
        record->amplitude150Hz = 1.0f - w;
    }
}

}  // namespace

// ---- XPlanePositionStack ----------------------------------------------------------------------

XPlanePositionStack::XPlanePositionStack() : longitude{kNotSet, kNotSet}, latitude{kNotSet, kNotSet} {}

// Switches to the other slot and empties it, which discards the older position. The pair just left
// stays behind as the start point of the next bearing.
void XPlanePositionStack::hlp_push() {
    current = 1 - current;
    longitude[current] = kNotSet;
    latitude[current] = kNotSet;
}

// A slot counts only once both coordinates are there; kNotSet in either marks it as half filled.
bool XPlanePositionStack::isComplete(int slot) const {
    return longitude[slot] != kNotSet && latitude[slot] != kNotSet;
}

void XPlanePositionStack::OnNewLongitude(double value) {
    // A repeated value is dropped, so an aircraft standing still keeps its last two differing
    // positions and with them its last bearing. In a freshly emptied slot the comparison is with
    // kNotSet, so an unchanged longitude still completes a pair whose latitude has moved.
    if (value == longitude[current]) return;
    if (isComplete(current)) hlp_push();
    longitude[current] = value;
}

// Mirrors OnNewLongitude, so either coordinate may come first. Latitude 50, longitude 10, latitude
// 51, longitude 11 fills one slot with the first two values, switches slots at 51 and completes
// the second slot at 11.
void XPlanePositionStack::OnNewLatitude(double value) {
    if (value == latitude[current]) return;
    if (isComplete(current)) hlp_push();
    latitude[current] = value;
}

// Gives the bearing from the older position to the newer one. While the current slot is half
// filled it returns false and leaves heading untouched, so a new latitude is never combined with
// the previous longitude.
bool XPlanePositionStack::calculateHeading(double& heading) const {
    const int other = 1 - current;
    if (!isComplete(current) || !isComplete(other)) return false;
    heading = calcBearing2(ChartPosition{longitude[other], latitude[other]},
                           ChartPosition{longitude[current], latitude[current]});
    return true;
}

// ---- Traffic helpers ---------------------------------------------------------------------------

void reallocTraffic(Traffic_Data* traffic, const float* values) {
    if (!traffic) return;
    // Counts from entry 1 up to the first zero, which ends the list: 50.1, 50.2, 0, 50.4 after the
    // own aircraft's entry gives two others.
    unsigned others = 0;
    while (others < kTrafficSlots - 1 && values[others + 1] != 0.0f) ++others;
    // With an unchanged count the elements are kept, because latitude, longitude and altitude come
    // in different groups and each fills only its own field.
    if (traffic->traffic.size() == others) return;
    traffic->deleteTraffic();
    for (unsigned i = 1; i <= others; ++i) {
        TrafficElement element;
        // The slot number serves as both address and map key; the traffic handlers look the
        // aircraft up by it.
        element.icaoAddress = i;
        traffic->traffic[i] = element;
    }
}

// Averages directions as weighted unit vectors, with the newest sample weighing most. Equal
// weights on 359 and 1 cancel in the sine sum and leave a positive cosine sum, giving 0 and not
// 180. An empty list gives 0.
double blurBearings(const SampleList<double, double>& list, double sigma) {
    const auto& values = list.getValues();
    const auto& times = list.getTimes();
    if (times.empty()) return 0.0;
    const double newest = times.back();
    // Beyond eight widths a weight is below 1e-13 of the newest one's: the older samples of a
    // full list (up to 6000) change nothing and are not visited.
    const double reach = 8.0 * sigma;
    double sumSin = 0.0;
    double sumCos = 0.0;
    for (size_t i = times.size(); i-- > 0;) {
        // Stopping here, and not merely skipping the sample, relies on the times rising through
        // the list. With a sigma of 2 the walk ends at the first sample more than 16 seconds older
        // than the newest.
        if (newest - times[i] > reach) break;
        const double w = gauss(newest - times[i], sigma);
        const double a = values[i] / kDegreesPerRadian;
        sumSin += w * std::sin(a);
        sumCos += w * std::cos(a);
    }
    // The weights need no normalising, since atan2 depends only on the ratio and signs of the
    // sums. Its result of -180 .. 180 is brought to a compass range, so -90 becomes 270.
    return Angle0to360(std::atan2(sumSin, sumCos) * kDegreesPerRadian);
}

// ---- XPlaneSensor ------------------------------------------------------------------------------

XPlaneSensor::XPlaneSensor(XPlaneSensorFactory* factory, SensorManager* manager, ISensor::WarningLevel level, int port,
                           int bufferSize)
    : factory(factory),
      manager(manager),
      level(level),
      requestedPort(port),
      bufferSize(bufferSize > 0 ? bufferSize : XPlaneSensorFactory::kBufferSize),
      problems(XPlaneSensorFactory::name, manager) {
    // One byte more than a datagram may have, so one cut to the buffer is seen as too long.
    buffer.resize(static_cast<size_t>(this->bufferSize) + 1);

    socket = new IPv4UDPSocket();
    // The range check comes first, so a port number that UDP cannot have is never passed to bind.
    // A failure leaves the sensor usable but without data; showNotice tells the user as well.
    bound = port >= 0 && port <= 65535 && socket->bind(port, false);
    if (bound) requestReceiveBuffer(*socket);
    if (!bound)
        problems.add("UDP port " + std::to_string(port) +
                     " could not be opened (another program may hold it): no simulator data will arrive.");

    // Without a manager or a factory no records are created here; the group handlers test for a
    // null record before writing.
    if (manager && factory) {
        for (ISensorData::Type type : factory->getSupportedDataTypes()) records[type] = manager->createSensorData(type);
    }
    // The groups handled below carry no fix quality, satellite count or date, so these fields are
    // set once to describe a good 3D fix. The pdop follows from the other two: sqrt(1 * 1 + 1 * 1)
    // = sqrt(2).
    if (auto* gps = record<GPS_Data>(ISensorData::GPS)) {
        gps->fixQuality = 1;
        gps->satellites = 99;
        gps->pdop = std::sqrt(2.0);
        gps->hdop = 1.0;
        gps->vdop = 1.0;
        gps->fixType = 3;
        gps->status = 1;
        gps->day = 1;
        gps->month = 1;
        gps->year = 2099;
        gps->timeAvail = gps->positionAvail = gps->altitudeAvail = gps->dopAvail = true;
        gps->dateAvail = gps->speedAvail = gps->trackAvail = true;
        gps->magVarAvail = false;
    }
    // Starts the silence time at construction, so a simulator that has not yet sent anything is
    // not reported as silent at once.
    lastDatagramMs = static_cast<uint32_t>(getMilliSecs());
}

XPlaneSensor::~XPlaneSensor() {
    delete socket;
    for (ISensorData*& r : records) delete r;
    delete turnRates;
    for (auto* list : tracks) delete list;
}

// Yields null both for an empty slot and for a record of another class, so one test by the caller
// covers both. The type is used as an index unchecked and must be a valid one.
template <class Record>
Record* XPlaneSensor::record(ISensorData::Type type) {
    return dynamic_cast<Record*>(records[type]);
}

std::string XPlaneSensor::getName() {
    return XPlaneSensorFactory::name;
}

// Asks the socket and does not repeat the requested port: when port 0 is requested, the system
// picks the actual one. Returns 0 when nothing is bound.
int XPlaneSensor::getLocalPort() const {
    return bound ? getLocalPortOfHandle(socket->getSocketHandle()) : 0;
}

void XPlaneSensor::showNotice() {
    irr::IrrlichtDevice* device = manager ? manager->getIrrlichtDevice() : nullptr;
    if (!device) return;
    std::wstring text =
        L"XPlane Sensor Interface is in use.\nThe visualizations do NOT represent the actual situation.";
    if (!bound)
        text +=
            L"\nUDP port " + std::to_wstring(requestedPort) + L" could not be opened: no simulator data will arrive.";
    new CMBox(device, text, 0.75f, 0.75f, L"Ok", nullptr, -1, -1, true, irr::gui::EGUIA_UPPERLEFT,
              irr::gui::EGUIA_UPPERLEFT);
}

bool XPlaneSensor::Update() {
    if (!noticeShown) {
        // Set before the attempt, so the notice is tried once even when there is no device to show
        // it on.
        noticeShown = true;
        showNotice();
    }
    // The flags describe one Update only; lastTimeUpdated must be asked before the next call
    // clears them.
    for (bool& u : updated) u = false;

    bool received = false;
    uint32_t nowMs = 0;
    double nowSecs = 0.0;
    const int capacity = static_cast<int>(buffer.size());
    // The limit keeps a flood of datagrams from holding up the frame; what is left waits in the
    // socket's queue for the next call.
    for (int taken = 0; taken < kMaxDatagramsPerUpdate; ++taken) {
        const int n = socket->recv(buffer.data(), capacity, false);
        if (n <= 0) break;
        // The clocks are read at the first datagram of whatever kind, so nowMs is set before
        // received can become true.
        if (taken == 0) {
            // One time for every record and sample written in this frame.
            nowMs = static_cast<uint32_t>(getMilliSecs());
            nowSecs = getSecs();
        }
        // The length test must come first: with fewer than 4 bytes the comparison would look at
        // leftovers of an earlier datagram.
        if (n < 4 || std::memcmp(buffer.data(), "DATA", 4) != 0) {
            // Someone else's datagram on our port: it proves nothing about the simulator.
            reportRecordProblem("XPlane header", "XPlane sensor: ignored a datagram that is not DATA output.");
            continue;
        }
        // Set before the length is judged, so a DATA datagram with a wrong length still shows that
        // the simulator is sending, although none of its groups is applied.
        received = true;
        if (n > bufferSize || !applyDatagram(buffer.data(), n, nowMs, nowSecs))
            reportRecordProblem("XPlane length", "XPlane sensor: ignored a DATA datagram of " + std::to_string(n) +
                                                     " bytes, which is not whole groups.");
    }
    if (received) lastDatagramMs = nowMs;
    return received;
}

bool XPlaneSensor::applyDatagram(const unsigned char* data, int length, uint32_t nowMs, double nowSecs) {
    // Accepts whole groups only, at least one: 41 and 77 bytes pass, 76 is refused. The check
    // precedes the first write, so a refused datagram changes no record.
    if (!data || length < kHeaderLength + kGroupLength || (length - kHeaderLength) % kGroupLength != 0) return false;
    if (std::memcmp(data, "DATA", 4) != 0) return false;
    ByteReader groups(data, static_cast<size_t>(length));
    for (int offset = kHeaderLength; offset + kGroupLength <= length; offset += kGroupLength) {
        const int32_t index = groups.le<int32_t>(static_cast<size_t>(offset));
        float values[8];
        // For the first group, at offset 5, the index takes bytes 5 to 8 and the values bytes 9 to
        // 40, all little-endian.
        for (int k = 0; k < 8; ++k) values[k] = groups.le<float>(static_cast<size_t>(offset + 4 + 4 * k));
        applyGroup(index, values, nowMs, nowSecs);
    }
    return true;
}

// Selects the records by the group's index; an index without a case is ignored. Groups 1, 3, 17
// and 20 each fill different fields of the one GPS record and all renew its time stamp, so a fresh
// stamp does not mean that every field is fresh.
void XPlaneSensor::applyGroup(int index, const float* v, uint32_t nowMs, double nowSecs) {
    switch (index) {
        case 1: {
            auto* gps = record<GPS_Data>(ISensorData::GPS);
            const float t = v[5];
            // A time of day out of range would not fit the clock fields.
            if (!gps || !(t >= 0.0f && t < 24.0f)) return;
            // Splits decimal hours by repeatedly taking the whole part: 13.53125 gives hour 13,
            // then 31.875 minutes, then 52.5 seconds, hence 13:31:52 and 500 ms. The range test
            // above also refuses a value that is not a number.
            const int hour = static_cast<int>(t);
            const float m = (t - static_cast<float>(hour)) * 60.0f;
            const int minute = static_cast<int>(m);
            const float s = (m - static_cast<float>(minute)) * 60.0f;
            const int second = static_cast<int>(s);
            gps->hour = hour;
            gps->minute = minute;
            gps->second = second;
            gps->millisecond = static_cast<int>((s - static_cast<float>(second)) * 1000.0f);
            gps->timeStamp = nowMs;
            flag(ISensorData::GPS);
            break;
        }
        case 3:
            if (auto* air = record<AirSpeed_Data>(ISensorData::AIR_SPEED)) {
                air->airSpeed = v[0];
                air->timeStamp = nowMs;
                flag(ISensorData::AIR_SPEED);
            }
            if (auto* gps = record<GPS_Data>(ISensorData::GPS)) {
                gps->groundSpeed = v[3];
                gps->timeStamp = nowMs;
                flag(ISensorData::GPS);
            }
            if (auto* ground = record<GroundSpeed_Data>(ISensorData::GROUND_SPEED)) {
                ground->groundSpeed = v[3];
                ground->timeStamp = nowMs;
                flag(ISensorData::GROUND_SPEED);
            }
            break;
        case 6: {
            // 29.92 inches of mercury become about 1013.2 hPa. The same pressure, and below the
            // same temperature, serves both the outside and the inside record.
            const double pressure = static_cast<double>(v[0]) * kInHgToHPa;
            for (ISensorData::Type type : {ISensorData::OUTSIDE_PRESSURE, ISensorData::INSIDE_PRESSURE}) {
                if (auto* p = record<Pressure_Data>(type)) {
                    p->pressure = pressure;
                    p->timeStamp = nowMs;
                    flag(type);
                }
            }
            for (ISensorData::Type type : {ISensorData::OUTSIDE_TEMPERATURE, ISensorData::INSIDE_TEMPERATURE}) {
                if (auto* t = record<Temperature_Data>(type)) {
                    t->temperature = v[2];
                    t->timeStamp = nowMs;
                    flag(type);
                }
            }
            break;
        }
        case 16:
            if (auto* turn = record<TurnRate_Data>(ISensorData::TURN_RATE)) {
                // The list refuses a sample within its minimum step of the newest one, so several
                // groups of one frame add one sample. A rate that is no number brings none.
                const double rate = static_cast<double>(v[2]) * kDegreesPerRadian;
                // Guards the list as well as the record: a NaN taken in as a sample would spoil
                // the blurred rate for as long as it carried weight. The call to offerAngle also
                // ensures that turnRates exists before it is read.
                if (std::isfinite(rate)) {
                    offerAngle(turnRates, rate, nowSecs);
                    turn->turnRate = turnRates->calcLastValueBlured();
                    turn->timeStamp = nowMs;
                    flag(ISensorData::TURN_RATE);
                }
            }
            break;
        case 17: {
            const double pitch = v[0];
            const double bank = v[1];
            const double heading = v[2];
            if (auto* gps = record<GPS_Data>(ISensorData::GPS)) {
                // The heading doubles as the GPS ground track, so the two always agree here and
                // show no wind drift.
                gps->groundTrack = heading;
                gps->timeStamp = nowMs;
                flag(ISensorData::GPS);
            }
            if (auto* h = record<Heading_Data>(ISensorData::HEADING)) {
                h->heading = heading;
                h->timeStamp = nowMs;
                flag(ISensorData::HEADING);
            }
            if (auto* attitude = record<Attitude_Data>(ISensorData::ATTITUDE)) {
                // The order of the factors matters, as rotations do not commute: another order
                // gives a different attitude as soon as two of the angles are not zero. Pitch and
                // bank enter with reversed sign.
                attitude->orientation = createYawMatrix(heading / kDegreesPerRadian) *
                                        createPitchMatrix(-pitch / kDegreesPerRadian) *
                                        createRollMatrix(-bank / kDegreesPerRadian);
                attitude->timeStamp = nowMs;
                flag(ISensorData::ATTITUDE);
            }
            break;
        }
        case 18:
            if (auto* a = record<Acceleration_Data>(ISensorData::ACCELERATION)) {
                // Builds a vector tilted by the angle v[7] against the vertical axis, not a
                // measured acceleration: 0 degrees gives x = 0, 45 degrees gives x equal to y,
                // both -kGravity.
                a->x = std::tan(static_cast<double>(v[7]) / kDegreesPerRadian) * -kGravity;
                a->y = -kGravity;
                a->z = 0.0;
                // Stamped like every other record, so consumers can tell fresh from stale.
                a->timeStamp = nowMs;
                flag(ISensorData::ACCELERATION);
            }
            break;
        case 20: {
            const double latitude = v[0];
            const double longitude = v[1];
            // Feet to metres: 1000 becomes 304.8.
            const double altitude = static_cast<double>(v[2]) * kMetresPerFoot;
            if (auto* gps = record<GPS_Data>(ISensorData::GPS)) {
                gps->latitude = latitude;
                gps->longitude = longitude;
                gps->altitude = altitude;
                gps->timeStamp = nowMs;
                flag(ISensorData::GPS);
            }
            if (auto* position = record<Position_Data>(ISensorData::POSITION)) {
                position->longitude = longitude;
                position->latitude = latitude;
                position->timeStamp = nowMs;
                flag(ISensorData::POSITION);
            }
            if (auto* alt = record<Altitude_Data>(ISensorData::ALTITUDE)) {
                alt->altitude = altitude;
                alt->timeStamp = nowMs;
                flag(ISensorData::ALTITUDE);
            }
            break;
        }
        case 21:
            if (auto* vs = record<VerticalSpeed_Data>(ISensorData::VERTICAL_SPEED)) {
                vs->verticalSpeed = v[4];
                vs->timeStamp = nowMs;
                flag(ISensorData::VERTICAL_SPEED);
            }
            break;
        case 22:
        case 23:
            // Both groups share one handler; the flag tells it whether the eight values are
            // latitudes (22) or longitudes (23).
            applyTrafficPositions(v, index == 22, nowSecs);
            break;
        case 24:
            applyTrafficAltitudes(v);
            break;
        case 99:
            if (records[ISensorData::LOCALIZER]) {
                writeDeflection(record<LocGs_Data>(ISensorData::LOCALIZER), v[5]);
                flag(ISensorData::LOCALIZER);
            }
            if (records[ISensorData::GLIDESLOPE]) {
                writeDeflection(record<LocGs_Data>(ISensorData::GLIDESLOPE), v[6]);
                flag(ISensorData::GLIDESLOPE);
            }
            break;
        default:
            break;
    }
}

void XPlaneSensor::applyTrafficPositions(const float* values, bool latitudes, double nowSecs) {
    auto* traffic = record<Traffic_Data>(ISensorData::TRAFFIC);
    if (!traffic) return;
    // Must run before the loop, which looks the elements up by slot number. Loop and helper both
    // stop at the first zero, so they cover the same aircraft.
    reallocTraffic(traffic, values);
    for (int i = kFirstOtherAircraft; i < 8 && values[i] != 0.0f; ++i) {
        auto element = traffic->traffic.find(static_cast<uint32_t>(i));
        if (element == traffic->traffic.end()) break;
        const double value = values[i];
        if (latitudes) {
            element->second.latitude = value;
            positions[i].OnNewLatitude(value);
        } else {
            element->second.longitude = value;
            positions[i].OnNewLongitude(value);
        }
        // Called after either coordinate; it has an effect only when the pair is complete, so the
        // half that opens a new slot leaves the previous track standing.
        hlp_calcTrafficHeading(i, nowSecs, traffic);
    }
    flag(ISensorData::TRAFFIC);
}

void XPlaneSensor::applyTrafficAltitudes(const float* values) {
    auto* traffic = record<Traffic_Data>(ISensorData::TRAFFIC);
    if (!traffic) return;
    reallocTraffic(traffic, values);
    for (int i = kFirstOtherAircraft; i < 8 && values[i] != 0.0f; ++i) {
        auto element = traffic->traffic.find(static_cast<uint32_t>(i));
        if (element == traffic->traffic.end()) break;
        // Rounded to a whole number, halves away from zero: 1234.5 becomes 1235.
        element->second.altitude = std::round(static_cast<double>(values[i]));
    }
    flag(ISensorData::TRAFFIC);
}

// Adds the aircraft's latest bearing to its list and returns the blurred track, also writing it
// into the element when traffic is given. The result 999 means that there is no track yet, and the
// element is then left as it was.
double XPlaneSensor::hlp_calcTrafficHeading(int aircraft, double time, Traffic_Data* traffic) {
    // Protects positions and tracks, which are both indexed by the aircraft number.
    if (aircraft < 0 || aircraft >= 8) return 999.0;
    double bearing = 0.0;
    if (!positions[aircraft].calculateHeading(bearing)) return 999.0;
    SampleList<double, double>*& list = tracks[aircraft];
    offerAngle(list, bearing, time);
    // Bearings are directions: a plain mean of 359 and 1 would point south.
    const double track = blurBearings(*list, list->getSigma());
    if (traffic) {
        auto element = traffic->traffic.find(static_cast<uint32_t>(aircraft));
        if (element != traffic->traffic.end()) element->second.groundtrack = static_cast<float>(track);
    }
    return track;
}

bool XPlaneSensor::lastTimeUpdated(ISensorData::Type type) {
    return type >= 0 && type < ISensorData::TYPE_COUNT && updated[type];
}

// The sensor keeps ownership of the record, so callers must not delete it or use it after the
// sensor is gone. Null means an invalid type or one without a record.
ISensorData* XPlaneSensor::getData(ISensorData::Type type) {
    return type >= 0 && type < ISensorData::TYPE_COUNT ? records[type] : nullptr;
}

// Goes by the records that really exist, whereas getSupportedDataTypes repeats the factory's list.
bool XPlaneSensor::isDataTypeSupported(ISensorData::Type type) {
    return getData(type) != nullptr;
}

std::vector<ISensorData::Type> XPlaneSensor::getSupportedDataTypes() {
    return factory ? factory->getSupportedDataTypes() : std::vector<ISensorData::Type>();
}

namespace {
// Shared by getWarning and hasCurrentData, so both judge silence by the same limit.
constexpr Freshness datagramFreshness(XPlaneSensor::kSilenceMs, Freshness::Boundary::FreshUpToLimit);
}

ISensor::WarningLevel XPlaneSensor::getWarning(ISensorData::Type type) {
    // The age is that of the whole link, not of this type.
    const uint32_t age = TimeDiff(static_cast<uint32_t>(getMilliSecs()), lastDatagramMs);
    return levelWhileCurrent(type, datagramFreshness.warning(age, level));
}

bool XPlaneSensor::hasCurrentData(ISensorData::Type type) {
    // Needs both a current receipt for this type and a link that is not silent. The range check
    // stands first so that an invalid type gets no further.
    return type >= 0 && type < ISensorData::TYPE_COUNT && receipts.isCurrent(type) &&
           datagramFreshness.isFresh(TimeDiff(static_cast<uint32_t>(getMilliSecs()), lastDatagramMs));
}

std::string XPlaneSensor::getSensorDetails() {
    std::string details = "Receives sensor data from the XPlane flight simulator.";
    // The queue is described only for a bound socket, while the collected problems are appended in
    // either case, so a failed port still shows up.
    if (bound) details += "\n" + describeReceiveQueue(socket->getSocketHandle());
    return details + problems.asDetailsLine();
}
