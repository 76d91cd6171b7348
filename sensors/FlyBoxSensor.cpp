#include "sensors/FlyBoxSensor.h"

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "common/IniFile.h"
#include "common/Matrix3x3.h"
#include "common/SimpleSockets.h"
#include "common/flightMath.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/ICourseSource.h"
#include "core/IScreenServices.h"
#include "core/Logger.h"
#include "fusion/Acceleration_Data.h"
#include "fusion/AirSpeed_Data.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Attitude_Data.h"
#include "fusion/GPS_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "fusion/Pressure_Data.h"
#include "fusion/TurnRate_Data.h"
#include "fusion/VerticalSpeed_Data.h"
#include "sensors/SensorManager.h"

namespace {

constexpr double kDeg = 57.29577950560105;
constexpr const char* kName = "Flybox Autopilot + Sensors";

const std::vector<ISensorData::Type> kTypes = {
    ISensorData::ACCELERATION, ISensorData::ATTITUDE, ISensorData::AIR_SPEED,    ISensorData::ALTITUDE,
    ISensorData::GPS,          ISensorData::GROUND_SPEED, ISensorData::HEADING,  ISensorData::POSITION,
    ISensorData::TURN_RATE,    ISensorData::VERTICAL_SPEED, ISensorData::OUTSIDE_PRESSURE};

template <class T>
T* slot(FlyBoxData& d, ISensorData::Type type) {
    return static_cast<T*>(d.records[type].get());
}

// Moves every flagged slot of from into to (pointer swap); true when any moved.
bool moveUpdated(FlyBoxData& from, FlyBoxData& to) {
    bool any = false;
    for (size_t i = 0; i < from.records.size(); ++i) {
        if (!from.updated[i]) continue;
        std::swap(from.records[i], to.records[i]);
        from.updated[i] = false;
        to.updated[i] = true;
        any = true;
    }
    return any;
}

// Whether the peer of a connected stream socket has closed it (or reset it): the next read
// would find the end of the stream. Nothing is taken from the stream.
bool closedByPeer(ISocket& socket) {
    char byte = 0;
    const ssize_t n = ::recv(socket.getSocketHandle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && (errno == ECONNRESET || errno == EPIPE));
}

// The connection thread's own state.
struct LinkThread {
    FlyBoxLinkState* link;
    NMEA_Parser nmea{NMEA_Parser::NMEA_ANY_TALKER, 5000};
    FlyBoxParser box;
    std::unique_ptr<FlyBoxData> local = createFlyBoxData();
    std::unique_ptr<ISocket> socket;
    double lastAttempt = getSecs() - 1e9;  // the first attempt at once
    double lastData = 0;
    double previousHeading = 0;      // degrees, the box's last heading
    double previousHeadingTime = 0;  // when it came
    bool headingReceived = false;    // previousHeading holds one the box sent
    bool headingOnThisLink = false;  // ... on the present connection: a turn rate can be taken from it
    double headingAtFix = 0;         // degrees
    double trackAtFix = 0;           // degrees
    double smoothedTurnRate = 0;
    bool turnRateStarted = false;
    double lastSmoothing = 0;

    explicit LinkThread(FlyBoxLinkState* l) : link(l) { nmea.setAdditionalParser(&box); }

    // Only the records whose values the sentence brought are written; the others keep their
    // last value and time, so a damaged field shows as missing rather than as a jump.
    void handleBoxSentence(double now) {
        const auto t = static_cast<uint32_t>(getMilliSecs());
        FlyBoxData& d = *local;
        const auto& fresh = box.fresh;
        auto written = [&](ISensorData::Type type) { d.updated[type] = true; };
        const double H = box.heading * kDeg;
        const double shown = Angle0to360(Angle180(H - headingAtFix) + trackAtFix);
        if (fresh[FlyBoxParser::ACCELERATION_FACTOR]) {
            auto* acc = slot<Acceleration_Data>(d, ISensorData::ACCELERATION);
            acc->x = 9.81 * box.accelerationFactor;
            acc->y = -9.81;
            acc->z = 0;
            acc->timeStamp = t;
            written(ISensorData::ACCELERATION);
        }
        if (fresh[FlyBoxParser::AIRSPEED]) {
            auto* air = slot<AirSpeed_Data>(d, ISensorData::AIR_SPEED);
            air->airSpeed = box.airspeed;
            air->timeStamp = t;
            written(ISensorData::AIR_SPEED);
        }
        if (fresh[FlyBoxParser::PITCH] && fresh[FlyBoxParser::ROLL] && fresh[FlyBoxParser::HEADING]) {
            auto* attitude = slot<Attitude_Data>(d, ISensorData::ATTITUDE);
            attitude->orientation =
                createYawMatrix(shown / kDeg) * createPitchMatrix(box.pitch) * createRollMatrix(box.roll);
            attitude->timeStamp = t;
            written(ISensorData::ATTITUDE);
        }
        if (fresh[FlyBoxParser::HEADING]) {
            auto* heading = slot<Heading_Data>(d, ISensorData::HEADING);
            heading->heading = shown;
            heading->timeStamp = t;
            written(ISensorData::HEADING);
            // A turn rate is the change between two headings the box sent over the time between
            // them: none from the first heading of a connection (against no heading, over the
            // time since connecting). A heading read in the same pass as the one before gives no
            // rate: the value is kept rather than becoming infinite, and the change counts from
            // the earlier heading.
            const double dt = now - previousHeadingTime;
            if (headingOnThisLink && dt > 0) {
                const double rate = Angle180(H - previousHeading) / dt;
                if (!turnRateStarted) {
                    smoothedTurnRate = rate;
                    turnRateStarted = true;
                    lastSmoothing = now;
                } else if (now - lastSmoothing > 0.001) {
                    const double a = std::exp(-1.3862943611198906 * (now - lastSmoothing));
                    smoothedTurnRate = rate * (1 - a) + smoothedTurnRate * a;
                    lastSmoothing = now;
                }
            }
            if (turnRateStarted) {
                auto* turn = slot<TurnRate_Data>(d, ISensorData::TURN_RATE);
                turn->turnRate = smoothedTurnRate;
                turn->timeStamp = t;
                written(ISensorData::TURN_RATE);
            }
            if (!headingOnThisLink || dt > 0) {
                previousHeading = H;
                previousHeadingTime = now;
            }
            headingReceived = headingOnThisLink = true;
        }
        if (fresh[FlyBoxParser::VERTICAL_SPEED]) {
            auto* vs = slot<VerticalSpeed_Data>(d, ISensorData::VERTICAL_SPEED);
            vs->verticalSpeed = box.verticalSpeed;
            vs->timeStamp = t;
            written(ISensorData::VERTICAL_SPEED);
        }
        if (fresh[FlyBoxParser::ALTITUDE]) {
            auto* pressure = slot<Pressure_Data>(d, ISensorData::OUTSIDE_PRESSURE);
            pressure->pressure =
                box.seaLevelPressure > 100 ? calcPressureFromAltitude(box.altitude, box.seaLevelPressure) : -300.0;
            pressure->timeStamp = t;
            written(ISensorData::OUTSIDE_PRESSURE);
        }
    }

    // The fix record goes over with every sentence (its no-fix state too, for the warning and the
    // extrapolation); the position, altitude and ground speed only when the sentence itself
    // carries them, so a receiver without a fix brings none of them, and a GGA does not bring the
    // last RMC's speed and track again, nor an RMC the last GGA's altitude (see
    // FlyBoxSensor::Update for the fix's own).
    void handleGnssSentence() {
        FlyBoxData& d = *local;
        auto* gps = slot<GPS_Data>(d, ISensorData::GPS);
        *gps = nmea.getGPSData();
        d.updated[ISensorData::GPS] = true;
        const uint32_t stamp = gps->timeStamp;
        if (gps->brought.speed) {
            auto* speed = slot<GroundSpeed_Data>(d, ISensorData::GROUND_SPEED);
            speed->groundSpeed = gps->groundSpeed;
            speed->timeStamp = stamp;
            d.updated[ISensorData::GROUND_SPEED] = true;
        }
        if (gps->brought.position) {
            auto* position = slot<Position_Data>(d, ISensorData::POSITION);
            position->longitude = gps->longitude;
            position->latitude = gps->latitude;
            position->timeStamp = stamp;
            d.updated[ISensorData::POSITION] = true;
        }
        if (gps->brought.altitude) {
            auto* altitude = slot<Altitude_Data>(d, ISensorData::ALTITUDE);
            altitude->altitude = gps->altitude;
            altitude->timeStamp = stamp;
            d.updated[ISensorData::ALTITUDE] = true;
        }
        // The heading shown is the track of the last fix plus the box's turn since: a new
        // reference needs a track and a box heading to pair it with.
        if (gps->brought.track && headingReceived) {
            trackAtFix = gps->groundTrack;
            headingAtFix = previousHeading;
        }
    }

    void run() {
        auto spare = std::make_unique<std::array<std::string, ASensorWithAutopilot::SENTENCE_COUNT>>();
        std::vector<char> buffer(65536);
        for (;;) {
            bool stop;
            {
                std::lock_guard<std::mutex> lock(link->mutex);
                std::swap(spare, link->pending);
                stop = link->stop;
                link->connected = socket != nullptr;
                if (moveUpdated(*local, *link->shared)) link->seaLevelPressure = box.seaLevelPressure;
            }
            // spare now holds the sentences taken; the link holds the set emptied last time.
            const double now = getSecs();
            if (socket && closedByPeer(*socket)) {
                // Said once, and the link is dropped at once: every send on it would fail with a
                // report of its own until the silence limit.
                logLine("FlyBox: the box closed the connection; connecting again\n");
                socket.reset();
                lastAttempt = now;
            }
            if (socket) {
                std::string text;
                for (std::string& sentence : *spare) {
                    text += sentence;
                    sentence.clear();
                }
                // A failed send is reported by the socket; the link is tried afresh after the
                // retry delay rather than failing again at every pass.
                const bool sent = text.empty() || socket->send(text.data(), static_cast<int>(text.size()));
                const int n = sent ? socket->recv(buffer.data(), static_cast<int>(buffer.size()), false) : 0;
                if (!sent) {
                    socket.reset();
                    lastAttempt = now;
                } else if (n > 0) {
                    for (int i = 0; i < n; ++i) {
                        if (!nmea.doStep(buffer[static_cast<size_t>(i)])) continue;
                        if (box.newData) {
                            box.newData = false;
                            handleBoxSentence(now);
                        } else {
                            handleGnssSentence();
                        }
                    }
                    lastData = now;
                } else if (now - lastData > link->endpoint.silenceLimit) {
                    socket.reset();
                    lastAttempt = now;
                }
            } else if (now - lastAttempt > link->endpoint.retryDelay) {
                std::vector<std::unique_ptr<IIPAddress>> addresses;
                const uint16_t port = static_cast<uint16_t>(link->endpoint.port);
                if (!link->endpoint.address.empty())
                    addresses.push_back(std::make_unique<IPv4Address>(link->endpoint.address, port));
                addresses.push_back(std::make_unique<IPv4Address>("127.0.0.1", port));
                socket = connectSocketForAddressList(addresses, 1000);
                lastAttempt = lastData = now;
                // The box's turn is measured afresh on a new connection.
                headingOnThisLink = false;
                turnRateStarted = false;
            }
            if (stop) return;
            // Real time between passes: the pace of the link, not a measured time.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};

}  // namespace

const char* const FlyBoxSensor::kDisabledGPRMB = "$GPRMB,V,,,---,,,,,,,,,V*4b\n";

std::unique_ptr<FlyBoxData> createFlyBoxData() {
    auto d = std::make_unique<FlyBoxData>();
    d->records[ISensorData::ACCELERATION] = std::make_unique<Acceleration_Data>();
    d->records[ISensorData::ATTITUDE] = std::make_unique<Attitude_Data>();
    d->records[ISensorData::AIR_SPEED] = std::make_unique<AirSpeed_Data>();
    d->records[ISensorData::ALTITUDE] = std::make_unique<Altitude_Data>();
    d->records[ISensorData::GPS] = std::make_unique<GPS_Data>();
    d->records[ISensorData::GROUND_SPEED] = std::make_unique<GroundSpeed_Data>();
    d->records[ISensorData::HEADING] = std::make_unique<Heading_Data>();
    d->records[ISensorData::POSITION] = std::make_unique<Position_Data>();
    d->records[ISensorData::TURN_RATE] = std::make_unique<TurnRate_Data>();
    d->records[ISensorData::VERTICAL_SPEED] = std::make_unique<VerticalSpeed_Data>();
    d->records[ISensorData::OUTSIDE_PRESSURE] = std::make_unique<Pressure_Data>(-300.0, false, 0);
    return d;
}

std::string createALT(double targetFeet, double deviationFeet) {
    return "$ALT," + std::to_string(static_cast<long long>(std::round(targetFeet))) + "," +
           std::to_string(static_cast<long long>(std::round(deviationFeet))) + "\n";
}

bool FlyBoxParser::parse(const std::vector<std::string>& fields, bool checksumOk) {
    if (fields.size() < 10) return false;
    const bool swapped = fields[0] == "FBX";
    if (fields[0] != "PFBX" && !swapped) return false;
    if (!checksumOk) return false;
    constexpr double kAny = 1e300;
    auto take = [&](Field field, const std::string& text, double low, double high, double scale, double& value) {
        double read = 0.0;
        fresh[field] = readNMEANumber(text, low, high, read);
        if (fresh[field]) value = read * scale;
    };
    take(PITCH, swapped ? fields[2] : fields[1], -90.0, 90.0, 1.0 / kDeg, pitch);
    take(ROLL, swapped ? fields[1] : fields[2], -180.0, 180.0, 1.0 / kDeg, roll);
    double first = 0.0, second = 0.0;
    fresh[HEADING] = readNMEANumber(fields[3], -360.0, 360.0, first) && readNMEANumber(fields[4], -360.0, 360.0, second);
    if (fresh[HEADING]) heading = first / kDeg + second / kDeg;
    take(ALTITUDE, fields[5], -kAny, kAny, 0.3048, altitude);
    take(VERTICAL_SPEED, fields[6], -kAny, kAny, 0.00508, verticalSpeed);
    take(SEA_LEVEL_PRESSURE, fields[7], -kAny, kAny, 1.0, seaLevelPressure);
    take(AIRSPEED, fields[8], 0.0, kAny, 1.0, airspeed);
    take(ACCELERATION_FACTOR, fields[9], -kAny, kAny, 1.0, accelerationFactor);
    newData = true;
    return true;
}

void FlyBoxConnectMain(void* linkState) { LinkThread(static_cast<FlyBoxLinkState*>(linkState)).run(); }

FlyBoxSensor::FlyBoxSensor(Context* context_, ISensorFactory* factory_, const FlyBoxEndpoint& endpoint)
    : ASensorWithAutopilot(context_, factory_, "\n", 0.25),
      link(std::make_unique<FlyBoxLinkState>()),
      data(createFlyBoxData()) {
    link->endpoint = endpoint;
    // The stored choice holds from the start, not only after the settings form is confirmed again.
    readAutopilotConfig();
    link->thread = std::thread(FlyBoxConnectMain, link.get());
    if (context && context->sensorManager) context->sensorManager->setForceAltimeterFallback(true);
}

FlyBoxSensor::~FlyBoxSensor() {
    {
        std::lock_guard<std::mutex> lock(link->mutex);
        link->stop = true;
    }
    if (link->thread.joinable()) link->thread.join();
    if (context && context->sensorManager) context->sensorManager->setForceAltimeterFallback(false);
}

bool FlyBoxSensor::Update() {
    const bool wasConnected = connected;
    bool result = false;
    // What this Update renews, and nothing older: asking whether a type was renewed takes
    // nothing away, so every reader of this Update gets the same answer.
    data->updated.fill(false);
    {
        std::lock_guard<std::mutex> lock(link->mutex);
        connected = link->connected;
        const bool newFix = link->shared->updated[ISensorData::GPS];
        // The fix record comes with every GNSS sentence; it counts as received only from a
        // sentence that brought a position, as for the other receivers of fixes.
        const bool fixHasPosition = link->shared->updated[ISensorData::POSITION];
        for (size_t t = 0; t < link->shared->updated.size(); ++t)
            if (link->shared->updated[t] && (t != ISensorData::GPS || fixHasPosition))
                receipts.mark(static_cast<ISensorData::Type>(t));
        result = moveUpdated(*link->shared, *data);
        if (context && context->sensorManager) context->sensorManager->setFallbackSeaLevelPressure(link->seaLevelPressure);
        if (extrapolation.update(newFix, slot<GPS_Data>(*data, ISensorData::GPS), slot<Position_Data>(*data, ISensorData::POSITION),
                                 slot<GroundSpeed_Data>(*data, ISensorData::GROUND_SPEED),
                                 slot<Altitude_Data>(*data, ISensorData::ALTITUDE)))
            result = true;
    }
    updateAutopilotPackages();
    IScreenServices* screen = context ? context->screen : nullptr;
    if (screen && wasConnected && !connected)
        screen->setMessage(this, std::string("\nWarning: FlyBox Sensors/Autopilot disconnected\n"), IScreenServices::RED,
                           60000);
    else if (screen && !wasConnected && connected)
        screen->setMessage(this, std::string("\nFlyBox Sensors/Autopilot connected\n"), IScreenServices::GREEN, 10000);
    return result;
}

bool FlyBoxSensor::lastTimeUpdated(ISensorData::Type type) {
    const auto i = static_cast<unsigned>(type);
    return i < data->updated.size() && data->updated[i];
}

ISensorData* FlyBoxSensor::getData(ISensorData::Type type) {
    const auto i = static_cast<unsigned>(type);
    return i < data->records.size() ? data->records[i].get() : nullptr;
}

bool FlyBoxSensor::isDataTypeSupported(ISensorData::Type type) { return getData(type) != nullptr; }

std::vector<ISensorData::Type> FlyBoxSensor::getSupportedDataTypes() { return kTypes; }

ISensor::WarningLevel FlyBoxSensor::getWarning(ISensorData::Type type) {
    // What is not current is wrong, whatever the last fix was like; the fix judges the rest only
    // while it is current itself, and its flags only while what they stand for is: they keep what
    // the last sentence of each kind brought, so once the RMCs stop, their last speed and track
    // no longer make a fix good (an RMC brings both).
    const auto* gps = slot<GPS_Data>(*data, ISensorData::GPS);
    const bool motion = hasCurrentData(ISensorData::GROUND_SPEED) && (gps->trackAvail || gps->groundSpeed > 5);
    const bool good = gps->pdop < 5 && gps->fixQuality != 0 && gps->satellites > 3 && gps->status != 0 &&
                      gps->altitudeAvail && hasCurrentData(ISensorData::ALTITUDE) && gps->positionAvail &&
                      hasCurrentData(ISensorData::POSITION) && motion;
    return levelWhileCurrent(type, good && hasCurrentData(ISensorData::GPS) ? GOOD : MAYBE_WRONG);
}

bool FlyBoxSensor::hasCurrentData(ISensorData::Type type) {
    return connected && getData(type) != nullptr && receipts.isCurrent(type);
}

bool FlyBoxSensor::OnCalibrate() {
    editAutopilotSettings([] {}, [] {});
    return true;
}

void FlyBoxSensor::handleAutopilotPackages() {
    std::string& rmb = (*pendingSentences)[GPRMB];
    if (!autopilotEnabled) {
        if (!rmb.empty()) rmb = kDisabledGPRMB;
    } else if (!rmb.empty() && context && context->courseSource) {
        if (const CourseGuidance* guidance = context->courseSource->getCurrentGuidance())
            rmb += createALT(guidance->desiredAltitude, guidance->altitudeError);
    }
    std::lock_guard<std::mutex> lock(link->mutex);
    std::swap(pendingSentences, link->pending);
}

void FlyBoxSensor::readAutopilotConfig() {
    ASensorWithAutopilot::readAutopilotConfig();
    IniFile* config = context && context->sensorManager ? context->sensorManager->getAutopilotConfig() : nullptr;
    const std::string value = config ? config->get(kName, "apEnabled", "1") : std::string("1");
    autopilotEnabled = std::strtol(value.c_str(), nullptr, 10) != 0;
}

std::wstring FlyBoxSensor::getSettingsGUICode() {
    return L"apEnabled,Enable Autopilot,1,BOOLEAN;" + ASensorWithAutopilot::getSettingsGUICode();
}

FlyBoxSensorFactory::FlyBoxSensorFactory(Context* context_) : NoSetupGUISensorFactory(kName, kTypes), context(context_) {}

void FlyBoxSensorFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    endpoint = FlyBoxEndpoint{};
    if (!ini) return;
    endpoint.address = ini->get(section, "flyboxAddress", endpoint.address);
    const std::string port = ini->get(section, "flyboxPort");
    if (!port.empty()) {
        const long value = std::strtol(port.c_str(), nullptr, 10);
        if (value >= 1 && value <= 65535) endpoint.port = static_cast<int>(value);
    }
}

ISensor* FlyBoxSensorFactory::Create() {
    if (!context) return nullptr;
    return new FlyBoxSensor(context, this, endpoint);
}
