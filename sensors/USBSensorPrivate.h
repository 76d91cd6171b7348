#pragma once
// The working half of the USB sensor: everything that talks to the Mirvak sensor unit on USB. It
// runs the unit's procedure-call protocol over the USB serial link, is the raw source of its own
// fusion engine (whose thread performs all USB input and output inside receiveAndLockData),
// feeds the unit's raw ADS-B frames to a decoder, turns the FLARM sentences of the unit's NMEA
// text into targets, installs a radio manager for RTL-SDR dongles, watches the connection and
// searches the baud rate of the unit's FLARM port.
//
// Locks: the data mutex first; the calibration and ADS-B mutexes are taken inside it, never the
// other way round. The ADS-B decoder takes only the ADS-B mutex.
#include <vector3d.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/Matrix3x3.h"
#include "fusion/Engine_Data.h"
#include "fusion/GPS_Data.h"
#include "fusion/IRawSource.h"
#include "fusion/ISensorData.h"
#include "fusion/NMEA_Parser.h"
#include "fusion/Traffic_Data.h"
#include "fusion/estimators/IRotationEstimationFactory.h"
#include "sensors/radio/IRawADSBSource.h"
#include "sensors/radio/RTLSDRManager.h"
#include "sensors/usb/UCRPC.h"

class ADSB;
class Context;
class InternalSensorFusion;
class IRotationEstimation;
class ISoftwareDefinedRadio;
class USBSerial;
class UsbBackend;
class USBSensorPrivate;

// Prints a data line of one kind at most once a second, with the number of lines of that kind
// held back since the last one printed; a unit sending 1000 samples a second would otherwise
// bury every other message of the log.
class DataLineThrottle {
public:
    // Writes "text" (and " (n more)" when n lines were held back) with a line end on standard
    // output when a second has passed since the last line of this kind; else counts it.
    // Returns whether the line was written.
    bool print(const std::string& kind, const std::string& text);
    // The same on standard error.
    bool printError(const std::string& kind, const std::string& text);
    // Lines of this kind held back since the last one written.
    unsigned heldBack(const std::string& kind) const;

private:
    struct Kind {
        double lastPrinted = -1.0;
        bool printed = false;
        unsigned held = 0;
    };
    bool emit(const std::string& kind, const std::string& text, bool toError);
    std::map<std::string, Kind> kinds;
};

// The radio manager of the USB sensor: RTL-SDR dongles whose records the sensor gathers each
// frame. Changing a receiver's use forgets the records gathered from the old use.
class USBSensorRTLSDRManager : public RTLSDRManager {
public:
    explicit USBSensorRTLSDRManager(USBSensorPrivate* link);
    USBSensorRTLSDRManager(USBSensorPrivate* link, std::unique_ptr<ISoftwareDefinedRadio> sdr);
    ~USBSensorRTLSDRManager() override;
    void setUsedReceiverCapability(int index, ReceiverCapability use, uint64_t frequencyHz) override;

private:
    USBSensorPrivate* link;  // not owned
};

class USBSensorPrivate : public UCRPC::IUCRemoteProcedureCaller,
                         public UCRPC::IUCRemoteProcedureCallReceiver,
                         public IRawSource {
public:
    using Rpc = UCRPC::UCRPC<ICommunicationEndpoint, 15, 265>;
    static constexpr size_t kRegisteredFunctionCount = 15;
    // Without a call or reply from the unit for this long the link counts as disconnected.
    static constexpr double kSilenceSeconds = 1.5;
    // The FLARM baud search: seconds to settle, and then to wait for a good sentence.
    static constexpr double kBaudStepSeconds = 5.0;
    static constexpr const char* kName = "DAR Idazoru / Mirvak 2";

    // One FLARM target kept by the link; both times in seconds on the getSecs clock.
    struct FlarmTrafficElement {
        TrafficElement element;
        double receiveTime = 0.0;
        double extrapolationTime = 0.0;
    };

    // Raw Mode S frames from the unit's function 3, for the ADS-B decoder.
    class ADSBSource : public IRawADSBSource {
    public:
        static constexpr unsigned frameBytes = 15;
        static constexpr unsigned ringSlots = 1000;

        void lock() override { mutex.lock(); }
        void unlock() override { mutex.unlock(); }
        const unsigned char* getNextPackage() override;
        // Takes the ADS-B mutex itself. A full ring loses its oldest frame, so at most 999 wait.
        void push(const unsigned char frame[frameBytes]);

        // The hexadecimal text parser of function 3 ("*hex;\r\n"); its state persists from one
        // call to the next, so a frame split over two calls is still completed. Complete frames
        // are pushed into the ring.
        void feedText(const char* text, size_t length);

        // The text parser's state.
        int textState = 0;
        unsigned textIndex = 0;
        unsigned char textFrame[frameBytes] = {};

    private:
        std::mutex mutex;
        unsigned char ring[ringSlots][frameBytes] = {};
        unsigned readIndex = 0;
        unsigned writeIndex = 0;
    };

    // The FLARM sentences inside the unit's NMEA text.
    class USBSensorNMEA : public IAdditionalParser {
    public:
        explicit USBSensorNMEA(USBSensorPrivate* link) : link(link) {}
        // Always false: the NMEA parser goes on with its own handling.
        bool parse(const std::vector<std::string>& fields, bool checksumOk) override;

        USBSensorPrivate* link;
        // Set by any sentence with a correct checksum; the FLARM baud search clears it.
        bool goodSentence = false;
    };

    // The plausibility check of one measured stream (three axes, or one value for a pressure):
    // a value outside its range or changing faster than its greatest rate is rejected; after
    // rejectionLimit rejections in a row the next value is taken unchecked, which re-seeds the
    // check after a real jump.
    struct PlausibilityCheck {
        unsigned axes = 3;
        double least[3] = {};
        double greatest[3] = {};
        double greatestRate[3] = {};  // per second
        double leastStep = 0.0001;    // seconds
        unsigned rejections = 0;
        unsigned rejectionLimit = 10;
        bool hasPrevious = false;
        double previous[3] = {};
        double previousTime = 0.0;
        // Its own time base: the stamps' steps summed since its first sample.
        bool started = false;
        uint32_t lastStamp = 0;
        double elapsed = 0.0;

        void setLimits(unsigned axisCount, double leastValue, double greatestValue, double rate) {
            axes = axisCount;
            for (unsigned i = 0; i < 3; ++i) {
                least[i] = leastValue;
                greatest[i] = greatestValue;
                greatestRate[i] = rate;
            }
        }
        // values has `axes` entries; stamp is the sample's 32-bit microsecond time. True: accept.
        bool check(const double* values, uint32_t stamp);
    };

    // One pressure channel of function 12 (0 static, 1 total).
    struct PressureChannel {
        uint8_t channel = 0;
        uint32_t pressurePa = 0;
        uint16_t value = 0;
        uint32_t stamp = 0;
        bool valid = false;
    };

    // The step between two 32-bit microsecond stamps in seconds; a smaller stamp has wrapped.
    static double stampStep(uint32_t previous, uint32_t now) {
        return static_cast<double>(static_cast<uint32_t>(now - previous)) / 1000000.0;
    }

    // The unit on USB; a null backend is libusb. sdr is the dongle library of the radio manager
    // (null: librtlsdr).
    USBSensorPrivate(Context* context, bool forceGroundtrack, std::shared_ptr<UsbBackend> backend = nullptr,
                     std::unique_ptr<ISoftwareDefinedRadio> sdr = nullptr);
    ~USBSensorPrivate() override;
    USBSensorPrivate(const USBSensorPrivate&) = delete;
    USBSensorPrivate& operator=(const USBSensorPrivate&) = delete;

    // ---- The protocol endpoint's callbacks (fusion thread, data mutex held) ----
    void OnProcedureResult(const unsigned char* data, uint16_t length, uint16_t functionId) override;
    void OnProcedureError(ProcedureError error, uint16_t functionId) override;
    void callProcedure(UCRPC::IUCRPC* rpc, uint16_t functionId, const unsigned char* data, uint16_t length) override;

    // ---- IRawSource (fusion thread) ----
    void receiveAndLockData(ThreadInfo* threadInfo, unsigned int nowMs) override;
    void unLock() override;
    bool getCompatibility() override { return true; }
    bool getAcc(irr::core::vector3d<double>& acc) override;
    bool getGyro(irr::core::vector3d<double>& gyro) override;
    bool getMag(irr::core::vector3d<double>& mag) override;
    bool getUnCalibratedMag(irr::core::vector3d<double>& mag) override;
    bool getGPS(GPS_Data& record) override;
    bool getIntegratedMatrix(Matrix3x3& m) override;
    bool getTemperature(double& value) override;
    bool getPressure(double& value) override;
    bool getStaticPressure(double& value) override;
    bool getTotalPressure(double& value) override;
    bool getOAT(double& value) override;
    bool getSamplePeriod(double& value) override;
    bool getDeltaMatrix(Matrix3x3& delta, double& t0, double& t1) override;
    std::string getRawNMEA() override { return std::string(); }
    void setInterpolatedMatrix(ThreadInfo* threadInfo, const Matrix3x3& m) override;
    void setCalibrationBias(ThreadInfo* threadInfo, double bx, double by, double bz, double accLengthBias) override;
    void setMagCalibration(ThreadInfo* threadInfo, double ox, double oy, double oz) override;
    void setCalibrationMatrix(ThreadInfo* threadInfo, const Matrix3x3& m) override;
    bool receiveUnCorrectedAcc(ThreadInfo* threadInfo, irr::core::vector3d<double>& acc) override;
    bool getConnectivity() override { return connected.load(); }
    std::string getName() override { return kName; }

    // ---- Payload handlers (USBSensorPayloads.cpp) ----------------------------------------------
    // Called by callProcedure on the fusion thread with the data mutex held, after the time of
    // the unit's last call was refreshed. `length` is the payload's own length: each handler
    // checks it against its function's least payload, answers a short one with
    // rpc->returnError(BAD_ARGUMENT_SIZE) and changes nothing. Calls are never answered with a
    // result.
    void handleNMEAText(UCRPC::IUCRPC* rpc, const unsigned char* data, uint16_t length);        // 1
    void handleADSBText(UCRPC::IUCRPC* rpc, const unsigned char* data, uint16_t length);        // 3
    void handleInertialSample(UCRPC::IUCRPC* rpc, const unsigned char* data, uint16_t length);  // 6
    void handleMagSample(UCRPC::IUCRPC* rpc, const unsigned char* data, uint16_t length);       // 7
    void handleAirQuality(UCRPC::IUCRPC* rpc, const unsigned char* data, uint16_t length);      // 8
    void handleDebugText(UCRPC::IUCRPC* rpc, const unsigned char* data, uint16_t length);       // 9
    void handlePressure(UCRPC::IUCRPC* rpc, const unsigned char* data, uint16_t length);        // 12
    void handleAnalogEngine(UCRPC::IUCRPC* rpc, const unsigned char* data, uint16_t length);    // 13
    void handleSignedEngine(UCRPC::IUCRPC* rpc, const unsigned char* data, uint16_t length);    // 14
    void handleOAT(UCRPC::IUCRPC* rpc, const unsigned char* data, uint16_t length);             // 15
    void handleCounter(UCRPC::IUCRPC* rpc, const unsigned char* data, uint16_t length);         // 16
    // Replies, from OnProcedureResult after the time refresh: 10 (Mirvak) and 11 (Olvane)
    // identification, 27 the configuration record (all five bytes 0: set the unit up with the
    // calls 4 and 28 through `rpc`). Shorter replies are ignored.
    void handleIdentificationReply(uint16_t functionId, const unsigned char* data, uint16_t length);
    void handleConfigurationReply(const unsigned char* data, uint16_t length);
    // Also there: ADSBSource::feedText and PlausibilityCheck::check.
    // ---------------------------------------------------------------------------------------------

    // The sensor's view (main thread; take dataMutex for the state the fusion thread writes).
    InternalSensorFusion* getFusion() const { return fusion.get(); }
    USBSensorRTLSDRManager* getRadioManager() const { return radioManager.get(); }
    ADSB* getADSB() const { return adsb.get(); }
    Rpc* getRpc() const { return rpc.get(); }

    // Calls the unit's identification functions 27, 10 and 11 (data mutex held).
    void identifyUnit();

    std::mutex dataMutex;
    std::mutex calibMutex;
    Context* context;

    // ---- Connection watch (data mutex) ----
    double lastCallTime = 0.0;  // getSecs of the last call or reply from the unit
    std::atomic<bool> connected{true};  // read by the sensor on the main thread

    // ---- When each kind of sample was last taken (data mutex; getSecs) ----
    // The raw-source getters answer true only for a kind of which a sample came within the
    // silence time: before the first sample (and once the samples stop) the values they write
    // are start or old values, which the fusion must not take for measurements.
    static constexpr double kNever = -1e300;
    double lastInertialTime = kNever;
    double lastMagTime = kNever;
    double lastAirQualityTime = kNever;
    double lastPressureTime[2] = {kNever, kNever};
    double lastOatTime = kNever;
    bool fixReceived = false;
    // Whether a sample taken at that time is still within the silence time.
    static bool recent(double time);

    // ---- Inertial averages (data mutex) ----
    irr::core::vector3d<double> accAverage{0.0, -9.81, 0.0};            // length-corrected
    irr::core::vector3d<double> accCalibratedAverage{0.0, -9.81, 0.0};  // the same x installation
    irr::core::vector3d<double> gyroAverage{0.0, 0.0, 0.0};             // calibrated, rad/s
    double inertialWeight = 0.0;                                        // seconds
    uint32_t lastInertialStamp = 0;
    bool firstInertialSeen = false;
    double samplePeriod = 0.002;

    // ---- Rotation (data mutex) ----
    Matrix3x3 accumulatingMatrix;
    double accumulationStart = 0.0;
    Matrix3x3 handedOverMatrix;
    double handedOverStart = 0.0;
    double handedOverEnd = 0.0;
    Matrix3x3 integratedMatrix;

    // ---- Magnetometer averages (data mutex) ----
    irr::core::vector3d<double> magAverage{0.0, 0.0, 40.0};
    irr::core::vector3d<double> magCalibratedAverage{0.0, 0.0, 40.0};
    double magWeight = 0.0;
    uint32_t lastMagStamp = 0;

    // ---- Plausibility checks (data mutex) ----
    PlausibilityCheck accCheck, gyroCheck, magCheck;
    PlausibilityCheck pressureCheck[2];

    // ---- Air data (data mutex) ----
    PressureChannel pressureChannels[2];
    double oat = 0.0;
    bool oatValid = false;
    double insidePressure = 1013.25;  // hPa
    double insideTemperature = 25.0;  // degrees C
    uint32_t iaqTimes10 = 25;
    uint8_t iaqAccuracy = 0;
    uint32_t breathVocTimes10 = 0;
    double lastAirQualityWarning = -1e300;  // main thread

    // ---- Engine (data mutex) ----
    Engine_Data stagedEngine;
    Engine_Data publishedEngine;  // main thread
    unsigned analogSamples = 0;
    unsigned signedSamples = 0;
    bool newEngineData = false;
    bool publishedNewEngineData = false;  // main thread
    bool olvanePresent = false;

    // ---- Calibration (calibMutex) ----
    irr::core::vector3d<double> gyroBias{0.0, 0.0, 0.0};  // rad/s
    double accLengthBias = 0.0;                           // m/s^2
    irr::core::vector3d<double> magBias{0.0, 0.0, 0.0};
    Matrix3x3 installationMatrix;

    // ---- FLARM baud search (data mutex) ----
    static constexpr std::array<uint32_t, 2> kFlarmBauds{{57600, 9600}};
    unsigned baudIndex = 0;
    int baudState = 0;  // 0 settle, 1 observe, 2 found
    double baudStateTime = 0.0;

    // ---- NMEA, GNSS and traffic ----
    std::unique_ptr<NMEA_Parser> nmeaParser;
    // The last GNSS fix; the FLARM targets are placed relative to it.
    GPS_Data gps;
    // Written by the NMEA hook (the caller holds the data mutex), published by the sensor.
    std::map<uint32_t, FlarmTrafficElement> incomingFlarm;
    std::map<uint32_t, FlarmTrafficElement> publishedFlarm;  // main thread
    bool flarmChanged = false;
    // The merged traffic the sensor hands out; its elements belong to the decoder, the
    // published FLARM map or the radio tasks' records.
    Traffic_Data traffic;
    // Per frame: the latest record of each type from the radios, and their traffic records.
    std::array<ISensorData*, ISensorData::TYPE_COUNT> radioRecords{};
    std::vector<Traffic_Data*> radioTraffic;

    ADSBSource adsbSource;
    USBSensorNMEA nmeaHook{this};
    DataLineThrottle dataLines;

private:
    std::array<UCRPC::RegisteredFunction, kRegisteredFunctionCount> functions{};
    std::unique_ptr<USBSerial> serial;
    std::unique_ptr<Rpc> rpc;
    std::vector<std::unique_ptr<IRotationEstimationFactory>> estimatorFactories;
    IRotationEstimation* estimators[IRotationEstimationFactory::TYPE_COUNT] = {};
    std::unique_ptr<InternalSensorFusion> fusion;
    std::unique_ptr<ADSB> adsb;
    std::unique_ptr<USBSensorRTLSDRManager> radioManager;
};

// The hexadecimal digits of a FLARM id; any other character counts as the digit 0, and only the
// low 32 bits are kept.
uint32_t parseFlarmId(const std::string& text);
