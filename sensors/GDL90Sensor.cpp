#include "sensors/GDL90Sensor.h"

#include <arpa/inet.h>
#include <irrlicht.h>
#include <sys/socket.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "gui/CMBox.h"
#include "core/Context.h"
#include "sensors/GDL90CalibrationScreen.h"
#include "sensors/GDL90Helpers.h"
#include "fusion/Freshness.h"
#include "sensors/ISensorFactory.h"
#include "fusion/RecordBytes.h"
#include "core/IScreenServices.h"
#include "sensors/SensorManager.h"
#include "common/Serial.h"
#include "common/SimpleSockets.h"
#include "common/UnitConstants.h"
#include "fusion/Traffic_Data.h"
#include "fusion/UATUplink_Data.h"
#include "common/mathUtils.h"
#include "common/timing.h"

namespace {

// The share of a new Talos sample in its smoothed value.
constexpr double kSmoothingWeight = 0.3;

double smooth(double sample, double previous) {
    return kSmoothingWeight * sample + (1.0 - kSmoothingWeight) * previous;
}

// A stored value that is not a number would poison every later one: the new sample is taken.
void smoothField(float& value, float previous) {
    if (std::isfinite(previous)) value = static_cast<float>(smooth(value, previous));
}

void smoothAngle(float& value, float previous) {
    value = static_cast<float>(GDL90Sensor::filter_iir_m180_p180(value, previous));
}

void smoothRadians(float& value, float previous) {
    value = static_cast<float>(
        GDL90Sensor::filter_iir_m180_p180(value * kDegreesPerRadian, previous * kDegreesPerRadian) / kDegreesPerRadian);
}

// Blends a new Talos message with the stored one of the same type, field by field.
void smoothTalosMessage(IGDL90Message* fresh, const IGDL90Message* stored) {
    switch (fresh->getType()) {
        case IGDL90Message::TALOS_PRESSURE: {
            auto* m = static_cast<TalosPressureMessage*>(fresh);
            const auto* s = static_cast<const TalosPressureMessage*>(stored);
            smoothField(m->staticPressure, s->staticPressure);
            smoothField(m->pitotPressure, s->pitotPressure);
            smoothField(m->airspeed, s->airspeed);
            break;
        }
        case IGDL90Message::TALOS_TEMPERATURE: {
            auto* m = static_cast<TalosTemperatureMessage*>(fresh);
            smoothField(m->temperature, static_cast<const TalosTemperatureMessage*>(stored)->temperature);
            break;
        }
        case IGDL90Message::TALOS_GYRO: {
            auto* m = static_cast<TalosGyroMessage*>(fresh);
            const auto* s = static_cast<const TalosGyroMessage*>(stored);
            smoothField(m->gyroX, s->gyroX);
            smoothField(m->gyroY, s->gyroY);
            smoothField(m->gyroZ, s->gyroZ);
            break;
        }
        case IGDL90Message::TALOS_ACC: {
            auto* m = static_cast<TalosAccMessage*>(fresh);
            const auto* s = static_cast<const TalosAccMessage*>(stored);
            smoothField(m->accX, s->accX);
            smoothField(m->accY, s->accY);
            smoothField(m->accZ, s->accZ);
            break;
        }
        case IGDL90Message::TALOS_AOA: {
            auto* m = static_cast<TalosAoAMessage*>(fresh);
            const auto* s = static_cast<const TalosAoAMessage*>(stored);
            smoothAngle(m->AoA, s->AoA);
            smoothAngle(m->cleanAoA, s->cleanAoA);
            smoothAngle(m->dirtyAoA, s->dirtyAoA);
            break;
        }
        case IGDL90Message::TALOS_ATTITUDE: {
            auto* m = static_cast<TalosAttitudeMessage*>(fresh);
            const auto* s = static_cast<const TalosAttitudeMessage*>(stored);
            smoothRadians(m->roll, s->roll);
            smoothRadians(m->pitch, s->pitch);
            smoothRadians(m->yaw, s->yaw);
            break;
        }
        case IGDL90Message::TALOS_COMPASS: {
            auto* m = static_cast<TalosCompassMessage*>(fresh);
            const auto* s = static_cast<const TalosCompassMessage*>(stored);
            smoothAngle(m->heading, s->heading);
            smoothAngle(m->trueHeading, s->trueHeading);
            m->heading = static_cast<float>(Angle0to360(m->heading));
            m->trueHeading = static_cast<float>(Angle0to360(m->trueHeading));
            break;
        }
        default:  // the GPS message is taken as it is
            break;
    }
}

int roundToInt(double value) {
    return static_cast<int>(std::lround(value));
}

}  // namespace

const double GDL90Sensor::gdl90PacketTimeout[IGDL90Message::kNamedTypes] = {
    2.0, 20.0, 3.25, 3.25, 20.0, 1.0, 20.0, 2.0, 1.0, 20.0, 3.0, 3.0, 3.5, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.5};

namespace {
// A stored message is fresh while younger than its kind's time-out, in seconds.
Freshness messageFreshness(unsigned type) {
    return Freshness(GDL90Sensor::gdl90PacketTimeout[type], Freshness::Boundary::FreshBelowLimit);
}
}  // namespace

GDL90Sensor::GDL90Sensor(Context* ctx, Source source, ISensorFactory* factory, SensorManager* manager, Flavor flavor)
    : ASensorWithAutopilot(ctx, factory, "\r\n", -1.0),
      context(ctx),
      manager(manager ? manager
              : ctx   ? ctx->sensorManager
                      : nullptr),
      source(std::move(source)),
      flavor(flavor),
      problems(flavor == Talos ? "Talos Avionics Device" : "GDL90 compatible device", this->manager),
      receiveBuffer(kReceiveBufferSize),
      groundTrack(std::numeric_limits<float>::quiet_NaN()),
      trueHeading(std::numeric_limits<float>::quiet_NaN()),
      magneticHeading(std::numeric_limits<float>::quiet_NaN()) {
    // The base read the common settings; a Levil device gets its own fixed schedule.
    if (flavor == Levil) readAutopilotConfig();

    for (WarningLevel& warning : warnings) warning = WRONG;
    lastReceiveTime = getSecs() - kConnectionTimeout;
    if (this->manager && factory) {
        for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) {
            const auto type = static_cast<ISensorData::Type>(t);
            if (factory->isDataTypeSupported(type)) records[t].reset(this->manager->createSensorData(type));
        }
    }

    setupConnections();
    for (size_t i = 0; i < connections.size(); ++i) parsers.push_back(std::make_unique<GDL90Parser>());

    irr::IrrlichtDevice* device = context ? context->device : nullptr;
    if (device && device->getGUIEnvironment()) calibScreen = std::make_unique<GDL90CalibrationScreen>(context, this);
}

GDL90Sensor::~GDL90Sensor() {
    // The screen may still look at the sensor while it goes.
    calibScreen.reset();
    outputEndpoint = nullptr;
}

void GDL90Sensor::setupConnections() {
    if (source.useSerial) {
        auto serial = std::make_unique<Serial>();
        irr::IrrlichtDevice* device = context ? context->device : nullptr;
        if (serial->open(source.baudRate, source.deviceNode, false, false)) {
            // A box left by an earlier sensor on this device told of a fault that is gone.
            removeLinkErrorBoxes(device, openErrorBoxKey());
        } else {
            std::printf("ERROR: GDL90 sensor: cannot open the serial device \"%s\" at %d baud.\n",
                        source.deviceNode.c_str(), source.baudRate);
            openErrorShown = showLinkErrorBox(device, openErrorBoxKey(), L"Error while opening the device node.", 0.75f,
                                              0.75f) != nullptr;
        }
        // A device that goes away (an adapter unplugged) or falls silent is opened again by its
        // path once the link counts as lost, as often as that, until it delivers again; so is
        // one that was not there at the start.
        serial->setAutoReconnect(true, kConnectionTimeout, {});
        serialLine = serial.get();
        outputEndpoint = serial.get();
        connections.push_back(std::move(serial));
        return;
    }

    auto openUdp = [this](uint16_t port) -> std::unique_ptr<ICommunicationEndpoint> {
        auto socket = std::make_unique<IPv6UDPSocket>();
        socket->setIPv4ReceptionEnabled(true);
        if (socket->bind(port, true)) {
            requestReceiveBuffer(*socket);
            return socket;
        }
        // A system without IPv6 would otherwise hear nothing at all; IPv4 alone still serves
        // nearly every device.
        auto fallback = std::make_unique<IPv4UDPSocket>();
        if (fallback->bind(port, true)) {
            requestReceiveBuffer(*fallback);
            return fallback;
        }
        problems.add("UDP port " + std::to_string(port) +
                     " could not be opened (another program may hold it): no data will arrive there.");
        return socket;
    };
    connections.push_back(openUdp(source.port));

    if (flavor == Talos) {
        connections.push_back(openUdp(source.talosUdpPort));
        connections.push_back(nullptr);  // the TCP client, once one connects
        auto listener = std::make_unique<IPv4TCPSocket>();
        if (listener->bind(source.talosTcpPort, false) && listener->listen(10))
            talosListener = std::move(listener);
        else
            problems.add("TCP port " + std::to_string(source.talosTcpPort) +
                         " could not be opened (another program may hold it): the Talos device cannot connect.");
    } else if (flavor == Levil) {
        in_addr parsed{};
        if (::inet_pton(AF_INET, source.levilAddress.c_str(), &parsed) != 1) {
            // Sending to whatever a bad text parses to would aim the autopilot frames somewhere
            // unintended; without a usable address nothing is sent.
            std::printf("ERROR: GDL90 sensor: the Levil address \"%s\" is not an IPv4 address; no autopilot output.\n",
                        source.levilAddress.c_str());
        } else {
            levilTarget = std::make_unique<IPv4Address>(source.levilAddress, source.levilPort);
            levilOutput = std::make_unique<IPv4UDPSocket>();
            levilOutput->setUDPTarget(*levilTarget);
            outputEndpoint = levilOutput.get();
        }
    }
}

std::string GDL90Sensor::openErrorBoxKey() const {
    return "gdl90OpenError:" + source.deviceNode;
}

std::string GDL90Sensor::getName() {
    return flavor == Talos ? "Talos Avionics Device" : "GDL90 compatible device";
}

bool GDL90Sensor::Update() {
    const double now = getSecs();
    for (bool& flag : refreshed) flag = false;
    if (auto* uplinks = record<UATUplink_Data>(ISensorData::UAT_UPLINK)) uplinks->deletePackages();

    bool bytesArrived = false;
    for (size_t slot = 0; slot < connections.size(); ++slot)
        if (connections[slot]) readConnection(static_cast<int>(slot), now, bytesArrived);
    // The device that could not be opened is open now: its box goes. The reopening that failed
    // in between showed none.
    if (openErrorShown && serialLine && serialLine->isOpen()) {
        removeLinkErrorBoxes(context ? context->device : nullptr, openErrorBoxKey());
        openErrorShown = false;
    }

    if (talosListener) acceptTalosClient();

    if (bytesArrived) updateDataExceptTrafficAndUAT(now);

    // Lost is said only of a link that was up: before the first bytes nothing was lost.
    if (now - lastReceiveTime > kConnectionTimeout) {
        connected = false;
        if (everConnected) showConnectionMessage(false);
    }

    updateAutopilotPackages();
    ageTraffic(now);
    return bytesArrived;
}

void GDL90Sensor::readConnection(int slot, double now, bool& bytesArrived) {
    ICommunicationEndpoint* connection = connections[slot].get();
    GDL90Parser& parser = *parsers[slot];
    // A bounded drain: what is left waits in the socket or the line for the next frame.
    int taken = 0;
    while (taken < kMaxBytesPerUpdate) {
        const int count = connection->recv(receiveBuffer.data(), static_cast<int>(receiveBuffer.size()));
        if (count <= 0) break;
        taken += count;
        bytesArrived = true;
        lastReceiveTime = now;
        if (!connected) {
            connected = true;
            everConnected = true;
            showConnectionMessage(true);
        }
        parser.feed(receiveBuffer.data(), static_cast<size_t>(count), [&](std::unique_ptr<IGDL90Message> message) {
            processReceivedGDL90Message(message.release(), now);
        });
    }
}

void GDL90Sensor::acceptTalosClient() {
    std::unique_ptr<IPv4TCPSocket> client = talosListener->accept(0, nullptr);
    if (!client) return;
    // The newest client wins: a device that reconnects leaves its old socket behind.
    connections[2] = std::move(client);
    parsers[2] = std::make_unique<GDL90Parser>();
}

void GDL90Sensor::showConnectionMessage(bool established) {
    IScreenServices* screen = context ? context->screen : nullptr;
    if (!screen) return;
    if (established)
        screen->setMessage(&connectionMessageOwner, std::string("Connection established."), IScreenServices::GREEN,
                           10000);
    else
        screen->setMessage(&connectionMessageOwner, std::string("Connection lost."), IScreenServices::RED, -1);
}

void GDL90Sensor::processReceivedGDL90Message(IGDL90Message* raw, double now) {
    std::unique_ptr<IGDL90Message> message(raw);
    if (!message) return;
    const int type = message->getType();
    if (type < 0 || type >= IGDL90Message::kNamedTypes) {
        const auto* unknown = dynamic_cast<const UnknownGDL90Message*>(message.get());
        reportRecordProblem("GDL90 unknown", "GDL90 sensor: ignored a message with unknown id " +
                                                 std::to_string(unknown ? unknown->id : 0xFF) + ".");
        return;
    }

    if (type == IGDL90Message::TRAFFIC) {
        const auto& report = static_cast<const TrafficGDL90Message&>(*message);
        const uint32_t key = (static_cast<uint32_t>(report.addressType) << 24) | (report.address & 0xFFFFFFu);
        trafficLastSeen[key] = now;
        auto* traffic = record<Traffic_Data>(ISensorData::TRAFFIC);
        if (!traffic) return;
        TrafficElement& element = traffic->traffic[key];
        element.icaoAddress = report.address & 0xFFFFFFu;
        if (report.posAvail) {
            element.longitude = Angle0to360(report.pos.longitude);
            element.latitude = Latitudinize(report.pos.latitude);
        } else {
            element.longitude = -360.0;
            element.latitude = -360.0;
        }
        element.altitude = report.altitudeValid ? std::round(report.pressureAltitude / kMetresPerFoot) : -100000.0;
        element.velocity = report.velocityAvailable ? roundToInt(report.velocity) : TrafficElement::invalidInt;
        element.climbRate = report.verticalSpeedAvailable ? roundToInt(60.0 * report.verticalSpeed / kMetresPerFoot)
                                                          : TrafficElement::invalidInt;
        element.squawk = 0;
        const int nacp = report.navigationAccuracyCategoryPosition;
        element.capabilityIndex = nacp >= 13 && nacp <= 15 ? nacp - 5 : 100000;
        element.groundtrack = static_cast<float>(report.track);
        element.name = report.callSign;
        warnings[ISensorData::TRAFFIC] = GOOD;
        refreshed[ISensorData::TRAFFIC] = true;
        measured[ISensorData::TRAFFIC] = true;
        return;
    }

    if (type == IGDL90Message::UAT_UPLINK) {
        auto& uplink = static_cast<UATUplinkGDL90Message&>(*message);
        auto* uplinks = record<UATUplink_Data>(ISensorData::UAT_UPLINK);
        if (!uplinks || !uplink.payload) return;
        UATUplinkPackage package;
        package.length = uplink.payloadLength;
        package.data = std::move(uplink.payload);
        uplink.payloadLength = 0;
        uplinks->packages.push_back(std::move(package));
        warnings[ISensorData::UAT_UPLINK] = GOOD;
        refreshed[ISensorData::UAT_UPLINK] = true;
        measured[ISensorData::UAT_UPLINK] = true;
        return;
    }

    if (!message->isValidMsg()) return;
    std::unique_ptr<IGDL90Message>& stored = latest[type];
    if (message->isTimeStampAvail() && stored) {
        const double age = now - latestTime[type];
        if (age <= gdl90PacketTimeout[type] / 2.0 && !(message->getTimeStampIfAvail() > stored->getTimeStampIfAvail()))
            return;  // a repeat, or older than what we have
        // A stored message past its freshness says nothing about now; blending with it would
        // drag the new value toward a stale one.
        if (messageFreshness(type).isFresh(age)) smoothTalosMessage(message.get(), stored.get());
    }
    stored = std::move(message);
    latestTime[type] = now;
}

IGDL90Message* GDL90Sensor::getMsgIfValid(unsigned type, double now) {
    if (type >= static_cast<unsigned>(IGDL90Message::kNamedTypes) || !latest[type]) return nullptr;
    return messageFreshness(type).isFresh(now - latestTime[type]) ? latest[type].get() : nullptr;
}

double GDL90Sensor::filter_iir_m180_p180(double sample, double previous) {
    sample = std::fmod(sample, 360.0);
    if (!std::isfinite(sample) || !std::isfinite(previous)) return sample;
    // Folded first, so a corrupt huge value cannot keep the steps of 360 below from ending.
    previous = std::fmod(previous, 360.0);
    while (previous < sample - 180.0) previous += 360.0;
    while (previous > sample + 180.0) previous -= 360.0;
    double result = smooth(sample, previous);
    while (result < -180.0) result += 360.0;
    while (result > 180.0) result -= 360.0;
    return result;
}

void GDL90Sensor::ageTraffic(double now) {
    auto* traffic = record<Traffic_Data>(ISensorData::TRAFFIC);
    for (auto it = trafficLastSeen.begin(); it != trafficLastSeen.end();) {
        if (now - it->second > kTrafficTimeout) {
            if (traffic) traffic->traffic.erase(it->first);
            it = trafficLastSeen.erase(it);
        } else {
            ++it;
        }
    }
}

void GDL90Sensor::readAutopilotConfig() {
    if (flavor != Levil) {
        ASensorWithAutopilot::readAutopilotConfig();
        return;
    }
    // The Levil device takes the RMB sentence only, once a second.
    for (int i = 0; i < SENTENCE_COUNT; ++i) {
        schedules[i].enabled = i == GPRMB;
        schedules[i].sendPeriod = i == GPRMB ? 1.0 : defaultSendPeriods[i];
        schedules[i].lastSendTime = 0.0;
    }
}

void GDL90Sensor::handleAutopilotPackages() {
    if (flavor != Levil) return;
    const std::string sentence = (*pendingSentences)[GPRMB];
    accumulateData();  // the pending sentences are used up either way
    if (sentence.empty() || !outputEndpoint) return;
    const std::vector<unsigned char> frame = createLevilGDL90GPRMBMessage(0, sentence);
    if (levilOutput && outputEndpoint == levilOutput.get()) levilOutput->setUDPTarget(*levilTarget);
    const bool sent = outputEndpoint->send(frame.data(), static_cast<int>(frame.size()));
    // Said once when the output fails, not once a second while it stays down.
    if (!sent && !autopilotOutputDown)
        reportRecordProblem("GDL90 Levil send",
                            "GDL90 sensor: could not send the autopilot frame to the Levil device.");
    autopilotOutputDown = !sent;
}

bool GDL90Sensor::lastTimeUpdated(ISensorData::Type type) {
    return type >= 0 && type < ISensorData::TYPE_COUNT && refreshed[type];
}

ISensorData* GDL90Sensor::getData(ISensorData::Type type) {
    return type >= 0 && type < ISensorData::TYPE_COUNT ? records[type].get() : nullptr;
}

bool GDL90Sensor::isDataTypeSupported(ISensorData::Type type) {
    return factory && factory->isDataTypeSupported(type);
}

std::vector<ISensorData::Type> GDL90Sensor::getSupportedDataTypes() {
    return factory ? factory->getSupportedDataTypes() : std::vector<ISensorData::Type>{};
}

// A type that is not current reads WRONG, whatever level its last value had: the lamp is not
// green for a value kept from a stale message or a guess.
ISensor::WarningLevel GDL90Sensor::getWarning(ISensorData::Type type) {
    if (type < 0 || type >= ISensorData::TYPE_COUNT) return WRONG;
    return levelWhileCurrent(type, warnings[type]);
}

bool GDL90Sensor::hasCurrentData(ISensorData::Type type) {
    return connected && type >= 0 && type < ISensorData::TYPE_COUNT && measured[type];
}

std::string GDL90Sensor::getSensorDetails() {
    std::string text = details + (connected ? " connected" : " disconnected");
    for (int slot = 0; slot < static_cast<int>(connections.size()); ++slot) {
        if (getLocalUdpPort(slot) <= 0) continue;
        const auto* socket = static_cast<const ISocket*>(connections[slot].get());
        text += "\n" + describeReceiveQueue(socket->getSocketHandle());
    }
    return text + problems.asDetailsLine();
}

int GDL90Sensor::getLocalUdpPort(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(connections.size())) return 0;
    const ICommunicationEndpoint* connection = connections[slot].get();
    if (!dynamic_cast<const IPv6UDPSocket*>(connection) && !dynamic_cast<const IPv4UDPSocket*>(connection)) return 0;
    return getLocalPortOfHandle(static_cast<const ISocket*>(connection)->getSocketHandle());
}

int GDL90Sensor::getTalosTcpPort() const {
    return talosListener ? getLocalPortOfHandle(talosListener->getSocketHandle()) : 0;
}
