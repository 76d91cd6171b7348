#pragma once
// The sensor behind every GDL 90 device: ADS-B traffic and FIS-B weather receivers and AHRS boxes
// with the ForeFlight, Stratux, Levil or Talos extensions. It reads bytes over UDP, a serial line
// or (Talos) a TCP client without blocking, keeps the traffic list and the uplinks of the frame,
// the latest message of every other kind, and merges the fresh ones into its flight-data records
// once per frame in which bytes arrived.
//
// The work is split over three files: GDL90Sensor.cpp (connections, intake, traffic, autopilot
// output), GDL90SensorFlightData.cpp (the merge into the flight-data records) and
// GDL90CalibrationScreen.cpp (the attitude calibration screen and OnCalibrate).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sensors/ASensorWithAutopilot.h"
#include "sensors/GDL90Parser.h"
#include "sensors/SensorProblems.h"

class Context;
class ICommunicationEndpoint;
class IPv4Address;
class IPv4TCPSocket;
class IPv4UDPSocket;
class ISensorFactory;
class SensorManager;
class Serial;
class GDL90CalibrationScreen;

class GDL90Sensor : public ASensorWithAutopilot {
public:
    struct Source {
        uint16_t port = 4000;  // UDP port to listen on
        std::string deviceNode;
        int baudRate = 0;
        bool useSerial = false;
        // The Talos device's second UDP port and TCP port, and where Levil autopilot frames go;
        // settings of the sensor section so they can be moved (tests use port 0 and loopback).
        uint16_t talosUdpPort = 5001;
        uint16_t talosTcpPort = 8081;
        std::string levilAddress = "192.168.1.1";
        uint16_t levilPort = 2000;
    };
    enum Flavor { Generic = 0, Talos = 1, Levil = 2, PilotAware = 3, uAvionix = 4 };

    // Seconds the latest message of each kind (IGDL90Message::Type 0..19) stays fresh.
    static const double gdl90PacketTimeout[IGDL90Message::kNamedTypes];
    // Seconds without bytes after which the device counts as lost.
    static constexpr double kConnectionTimeout = 2.0;
    // Seconds a traffic target stays without a report.
    static constexpr double kTrafficTimeout = 20.0;
    // Bytes read per connection and Update at most; the rest wait for the next frame, so a flood
    // cannot stall the display.
    static constexpr int kMaxBytesPerUpdate = 256 * 1024;
    static constexpr int kReceiveBufferSize = 65536;
    // The Talos device's second UDP port and its TCP port.
    static constexpr uint16_t kTalosUdpPort = 5001;
    static constexpr uint16_t kTalosTcpPort = 8081;

    // manager may be null when ctx is given (the context's manager is used).
    GDL90Sensor(Context* ctx, Source source, ISensorFactory* factory, SensorManager* manager, Flavor flavor);
    ~GDL90Sensor() override;
    GDL90Sensor(const GDL90Sensor&) = delete;
    GDL90Sensor& operator=(const GDL90Sensor&) = delete;

    std::string getName() override;
    bool Update() override;
    bool lastTimeUpdated(ISensorData::Type type) override;
    ISensorData* getData(ISensorData::Type type) override;
    bool isDataTypeSupported(ISensorData::Type type) override;
    std::vector<ISensorData::Type> getSupportedDataTypes() override;
    // WRONG for a type that is not current, else the level of its value.
    WarningLevel getWarning(ISensorData::Type type) override;
    // A type the latest merge took from a fresh message (traffic and uplinks: once received),
    // while the device is connected. The Ownship report brings position, ground speed, track,
    // vertical speed and geometric altitude only while the receiver has a fix.
    bool hasCurrentData(ISensorData::Type type) override;
    bool OnCalibrate() override;
    // Builds the calibration screen again for the new screen size (GDL90CalibrationScreen.cpp).
    void OnScreenChanged() override;
    std::string getSensorDetails() override;
    bool isUsableForAutomaticLogging() const override { return true; }

    void handleAutopilotPackages() override;
    void readAutopilotConfig() override;

    // Takes the message over: keeps it or deletes it.
    void processReceivedGDL90Message(IGDL90Message* message, double now);
    // The stored latest message of a kind while fresh at now, else null; the sensor keeps it.
    IGDL90Message* getMsgIfValid(unsigned type, double now);
    // Merges the fresh messages into the flight-data records (GDL90SensorFlightData.cpp).
    void updateDataExceptTrafficAndUAT(double now);

    // Angle smoothing of the Talos messages, in degrees.
    static double filter_iir_m180_p180(double sample, double previous);

    // The offsets and altitude reading of the calibration screen.
    double getRollOffset() const { return rollOffset; }
    double getPitchOffset() const { return pitchOffset; }
    int getAltitudeInterpretation() const { return altitudeInterpretation; }
    void setCalibration(double roll, double pitch, int interpretation) {
        rollOffset = roll;
        pitchOffset = pitch;
        altitudeInterpretation = interpretation;
    }

    Flavor getFlavor() const { return flavor; }
    bool isConnected() const { return connected; }
    // The local port of connection slot i when it is a bound UDP socket, else 0 (tests bind port 0).
    int getLocalUdpPort(int slot) const;
    // The Talos listening socket's local port, 0 without one.
    int getTalosTcpPort() const;
    // The Levil output socket, null for other flavours (tests aim it at loopback).
    IPv4UDPSocket* getLevilOutput() const { return levilOutput.get(); }
    // The owner key of the connection toasts (PanelManager::getMessage).
    void* getConnectionMessageOwner() { return &connectionMessageOwner; }
    // Refused port settings, ports that could not be opened.
    SensorProblems& getProblems() { return problems; }
    // The calibration screen, null without a GUI.
    GDL90CalibrationScreen* getCalibrationScreen() const { return calibScreen.get(); }

    // Exponential low-pass filter of the flight-data step.
    struct ExpFilter {
        explicit ExpFilter(double rate) : rate(rate) {}
        double rate;
        bool initialised = false;
        double value = 0.0;
        double lastTime = 0.0;
        static constexpr double kMinStep = 0.001;
        // Takes a sample x at time now and returns the filtered value.
        double update(double x, double now);
    };
    struct VectorExpFilter {
        explicit VectorExpFilter(double rate) : rate(rate) {}
        double rate;
        bool initialised = false;
        double value[3] = {0.0, 0.0, 0.0};
        double lastTime = 0.0;
        void update(const double x[3], double now);
    };

private:
    friend class GDL90CalibrationScreen;

    void setupConnections();
    // The name of the box saying that the serial device could not be opened: one box per device.
    std::string openErrorBoxKey() const;
    void readConnection(int slot, double now, bool& bytesArrived);
    void acceptTalosClient();
    void ageTraffic(double now);
    void showConnectionMessage(bool established);
    // Flight-data helpers (GDL90SensorFlightData.cpp).
    void setType(ISensorData::Type type, uint32_t t);
    void degradeType(ISensorData::Type type);

    // The latest fresh message of each kind the merge reads; null where none is fresh.
    struct FreshMessages {
        HeartbeatGDL90Message* heartbeat;
        StratuxHeartbeatMessage* stratuxHeartbeat;
        FFIdMessage* ffId;
        FFAHRSMessage* ffAhrs;
        StratuxAHRSMessage* stratux;
        OwnShipGDL90Message* ownship;
        OwnShipGeoAltGDL90Message* geoAlt;
        TalosPressureMessage* talosPressure;
        TalosTemperatureMessage* talosTemperature;
        TalosGPSMessage* talosGps;
        TalosGyroMessage* talosGyro;
        TalosAccMessage* talosAcc;
        TalosAoAMessage* talosAoA;
        TalosAttitudeMessage* talosAttitude;
        TalosCompassMessage* talosCompass;
        LevilAoAMessage* levilAoA;
        LevilGPSStatus* levilGps;
        // The Ownship report as a source of flight data: a Talos device's does not carry the
        // values of the other makes.
        OwnShipGDL90Message* ownshipFlightData;
        // The same report as a source of the fix (position, ground speed, track, vertical
        // speed), and the geometric altitude: null while the receiver says it has no fix or the
        // report holds no position. A receiver without a fix goes on sending the report, with
        // its last position and velocity or with none.
        OwnShipGDL90Message* ownshipFix;
        OwnShipGeoAltGDL90Message* geoAltFix;
    };
    // The heading the attitude, the heading record and the turn rate follow.
    struct ChosenHeading {
        bool available;
        double degrees;
        WarningLevel warning;  // a magnetic heading only approximates the true direction
    };
    // The steps of updateDataExceptTrafficAndUAT, in the order it takes them; one per output
    // record, plus the heading angles several records share.
    FreshMessages freshMessages(double now);
    void updateHeadingAngles(const FreshMessages& m);
    ChosenHeading chooseHeading() const;
    void updateAttitude(const FreshMessages& m, const ChosenHeading& heading, uint32_t t);
    void updateHeading(const ChosenHeading& heading, uint32_t t);
    void updateExtendedHeading(uint32_t t);
    void updateAcceleration(const FreshMessages& m, double now, uint32_t t);
    void updateTurnRate(const FreshMessages& m, const ChosenHeading& heading, double now, uint32_t t);
    void updateAirSpeed(const FreshMessages& m, uint32_t t);
    // Returns the vertical speed derived from the static pressure, when one was derived.
    std::optional<double> updateOutsidePressure(const FreshMessages& m, double now, uint32_t t);
    void updateAltitude(const FreshMessages& m, uint32_t t);
    void updateOutsideTemperature(const FreshMessages& m, uint32_t t);
    void updateAngleOfAttack(const FreshMessages& m, uint32_t t);
    // True when a position was set.
    bool updatePosition(const FreshMessages& m, uint32_t t);
    void updateGroundSpeed(const FreshMessages& m, uint32_t t);
    void updateGPS(const FreshMessages& m, bool positionSet, uint32_t t);
    void updateVerticalSpeed(const FreshMessages& m, std::optional<double> fromPressure, uint32_t t);
    void updateInsidePressure(const FreshMessages& m, uint32_t t);
    template <class Record>
    Record* record(ISensorData::Type type) {
        return static_cast<Record*>(records[type].get());
    }

    Context* context;
    SensorManager* manager;
    Source source;
    Flavor flavor;
    SensorProblems problems;

    // One or three connection slots (a slot may be empty) and one parser per slot.
    std::vector<std::unique_ptr<ICommunicationEndpoint>> connections;
    std::vector<std::unique_ptr<GDL90Parser>> parsers;
    // Where autopilot sentences go: the serial line (connection 0, not owned here) or the Levil
    // UDP socket (owned), else none.
    ICommunicationEndpoint* outputEndpoint = nullptr;
    // The serial line (connection 0, not owned here), null for network sources.
    Serial* serialLine = nullptr;
    // This sensor showed (or raised) the box saying its device could not be opened.
    bool openErrorShown = false;
    std::unique_ptr<IPv4UDPSocket> levilOutput;
    std::unique_ptr<IPv4Address> levilTarget;
    std::unique_ptr<IPv4TCPSocket> talosListener;
    std::vector<unsigned char> receiveBuffer;

    std::unique_ptr<ISensorData> records[ISensorData::TYPE_COUNT];
    bool refreshed[ISensorData::TYPE_COUNT] = {};
    // Whether the record holds a measured value: set where a fresh message fed it, cleared by
    // each merge for the flight-data types (a guess, such as level flight at 1 g, is no value).
    bool measured[ISensorData::TYPE_COUNT] = {};
    WarningLevel warnings[ISensorData::TYPE_COUNT];
    bool connected = false;
    // Bytes arrived at least once: only then can the connection be lost.
    bool everConnected = false;
    // The last autopilot frame could not be sent; the failure was said when it began.
    bool autopilotOutputDown = false;
    double lastReceiveTime = 0.0;
    // Owner key of the connection toasts (the calibration screen uses the sensor itself).
    char connectionMessageOwner = 0;

    std::unique_ptr<IGDL90Message> latest[IGDL90Message::kNamedTypes];
    double latestTime[IGDL90Message::kNamedTypes] = {};
    std::map<uint32_t, double> trafficLastSeen;
    std::string details;

    // Flight-data state.
    double roll = 0.0, pitch = 0.0, yaw = 0.0;  // radians
    float groundTrack;                          // degrees; NaN until known
    float trueHeading;
    float magneticHeading;
    double lastHeading = 0.0;
    double lastHeadingTime = 0.0;
    bool headingSampled = false;    // the first heading only starts the turn-rate sampling
    bool headingRateKnown = false;  // a rate came from two headings of the current sampling
    bool headingFresh = false;      // the latest merge took a heading angle from a fresh message
    // Which of the three angles the latest merge took from a fresh message.
    bool trackFresh = false, trueHeadingFresh = false, magneticHeadingFresh = false;
    // A vertical speed came from two static pressures of the fresh pressure messages.
    bool pressureVerticalSpeedKnown = false;
    float lastStaticPressure = 0.0f;
    double lastStaticPressureTime = 0.0;
    ExpFilter headingTurnRateFilter{0.7675283643313485};
    ExpFilter gyroTurnRateFilter{1.1512925464970227};
    ExpFilter pressureVerticalSpeedFilter{0.7675283643313485};
    VectorExpFilter accelerationFilter{1.1512925464970227};

    // Calibration values (degrees; 0 Auto, 1 MSL, 2 WGS84 Ellipsoid).
    double rollOffset = 0.0;
    double pitchOffset = 0.0;
    int altitudeInterpretation = 0;
    std::unique_ptr<GDL90CalibrationScreen> calibScreen;
};
