/*
 * Connects the unit's serial line to the fusion engine. In each engine cycle receiveAndLockData
 * takes dataMutex and pumps the unit's calls through callProcedure into their handlers; the
 * getters then hand out the means and last values until unLock releases the mutex. Calibration
 * flows the other way, through setters that share calibMutex with the handlers. FLARM sentences
 * become targets in incomingFlarm, and ADS-B frames wait in a ring for their decoder. The engine
 * holds a pointer to the link, so the destructor ends it before anything it could still use.
 */
#include "sensors/USBSensorPrivate.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

#include "common/ChartPosition.h"
#include "common/StringHelpers.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "core/Context.h"
#include "fusion/InternalSensorFusion.h"
#include "fusion/estimators/IRotationEstimation.h"
#include "fusion/estimators/RotationEstimationTable.h"
#include "sensors/SensorManager.h"
#include "sensors/radio/ADSB.h"
#include "sensors/usb/USBSerial.h"

bool DataLineThrottle::print(const std::string& kind, const std::string& text) { return emit(kind, text, false); }

bool DataLineThrottle::printError(const std::string& kind, const std::string& text) { return emit(kind, text, true); }

// Lets one line of each kind through per second and returns whether this one was printed. Of 100
// lines within a second the first is printed and 99 are counted; the next one after that second
// carries "(99 more)". Held texts are not kept, only their number.
bool DataLineThrottle::emit(const std::string& kind, const std::string& text, bool toError) {
    Kind& k = kinds[kind];
    const double now = getSecs();
    if (k.printed && now - k.lastPrinted < 1.0) {
        ++k.held;
        return false;
    }
    std::ostream& out = toError ? std::cerr : std::cout;
    if (k.held > 0)
        out << text << " (" << k.held << " more)" << std::endl;
    else
        out << text << std::endl;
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
    // Equal indices mean an empty ring. For that reason push never lets it fill up, and it holds
    // at most ringSlots - 1 frames.
    if (readIndex == writeIndex) return nullptr;
    const unsigned char* frame = ring[readIndex];
    readIndex = (readIndex + 1) % ringSlots;
    return frame;
}

void USBSensorPrivate::ADSBSource::push(const unsigned char frame[frameBytes]) {
    std::lock_guard<std::mutex> guard(mutex);
    std::memcpy(ring[writeIndex], frame, frameBytes);
    writeIndex = (writeIndex + 1) % ringSlots;
    // When the writer catches up with the reader, the oldest frame is given up. With four slots,
    // frames in 0 to 2 and readIndex 0, a push into slot 3 brings writeIndex back to 0, so
    // readIndex moves to 1 and three frames remain.
    if (writeIndex == readIndex) readIndex = (readIndex + 1) % ringSlots;
}

// Reads hexadecimal digits of either case. Any other character counts as the digit 0, so "4G"
// gives 0x40, and of more than eight characters only the last eight remain in the 32 bits.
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

namespace {
// Truncation toward zero; a value no 32-bit field can hold (a garbled sentence) reads as not
// available instead of being undefined.
int32_t truncateToInt32(double v) {
    // The test is negated so that a value that is not a number, for which both comparisons are
    // false, also ends here.
    if (!(v > -2147483648.0 && v < 2147483648.0)) return TrafficElement::invalidInt;
    return static_cast<int32_t>(v);
}
}  // namespace

// Returns false on every path; its results are the entry in incomingFlarm and flarmChanged. Any
// sentence with a correct checksum, not just PFLAA, sets goodSentence, by which the baud search in
// receiveAndLockData knows that the rate is right.
bool USBSensorPrivate::USBSensorNMEA::parse(const std::vector<std::string>& fields, bool checksumOk) {
    if (checksumOk) goodSentence = true;
    if (fields.size() < 12 || fields[0] != "PFLAA") return false;
    link->dataLines.print("PFLAA parsed", "PFLAA parsed");
    if (fields[3].empty() || fields[6].empty()) return false;

    // A target is placed from its relative position and told apart by its id type: without them
    // the sentence says nothing usable. The other fields are each absent when they do not read
    // as numbers in their range, and leave what an earlier sentence gave the target.
    constexpr double kAny = 1e300;
    double north = 0.0, east = 0.0;
    long idType = 0;
    if (!readNMEANumber(fields[2], -kAny, kAny, north) || !readNMEANumber(fields[3], -kAny, kAny, east) ||
        !readNMEAInteger(fields[5], 0, 255, idType))
        return false;
    double vertical = 0.0, track = 0.0, groundSpeed = 0.0, climb = 0.0;
    const bool verticalReads = readNMEANumber(fields[4], -kAny, kAny, vertical);
    const bool trackReads = readNMEANumber(fields[7], 0.0, 360.0, track);
    const bool speedReads = readNMEANumber(fields[9], 0.0, kAny, groundSpeed);
    const bool climbReads = readNMEANumber(fields[10], -kAny, kAny, climb);
    const uint32_t id = parseFlarmId(fields[6]);

    // Id type 1 is an ICAO address and stays as it is, so the target can meet the same aircraft
    // from ADS-B under one key. Other ids get the top bit, which no 24-bit address has: 0x3F1234
    // becomes 0x803F1234.
    const uint32_t key = idType == 1 ? id : (id | 0x80000000u);
    // Finds the target of an earlier sentence or creates it, so fields that do not read below keep
    // their former values.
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
        // The projection counts from its window's west edge; targets keep (-180, 180].
        e.longitude = wrapLongitude(p.longitude);
        e.latitude = p.latitude;
    } else {
        // -360 is outside every real longitude and latitude, and it also replaces a place worked
        // out from an earlier sentence.
        e.longitude = -360.0;
        e.latitude = -360.0;
    }
    // Metres become feet, m/s knots and then feet per minute: 100 m above our own 500 m is 600 /
    // 0.3048 = 1968.5 ft, 50 m/s is 97 kt and a climb of 2.5 m/s is 492 ft/min.
    if (verticalReads) e.altitude = (vertical + own.altitude) / 0.3048;
    if (speedReads) e.velocity = truncateToInt32(groundSpeed / 0.514444444);
    if (climbReads) e.climbRate = truncateToInt32(climb / 0.3048 * 60.0);
    if (trackReads) e.groundtrack = static_cast<float>(track);
    e.capabilityIndex = 1000;

    std::ostringstream line;
    line << "Flarm traffic: icaoAddress: " << key << " longitude: " << e.longitude << " latitude: " << e.latitude
         << " altitude: " << e.altitude << " velocity: " << e.velocity << " climbRate: " << e.climbRate
         << " ele.groundtrack: " << e.groundtrack;
    link->dataLines.print("Flarm traffic", line.str());
    link->flarmChanged = true;
    return false;
}

// ---- The radio manager of the link ----

USBSensorRTLSDRManager::USBSensorRTLSDRManager(USBSensorPrivate* link) : link(link) {}

USBSensorRTLSDRManager::USBSensorRTLSDRManager(USBSensorPrivate* link, std::unique_ptr<ISoftwareDefinedRadio> sdr)
    : RTLSDRManager(std::move(sdr)), link(link) {}

USBSensorRTLSDRManager::~USBSensorRTLSDRManager() = default;

void USBSensorRTLSDRManager::setUsedReceiverCapability(int index, ReceiverCapability use, uint64_t frequencyHz) {
    // The records of the old use belong to the task that is about to stop: forget every pointer
    // to them before it goes.
    link->radioRecords.fill(nullptr);
    link->radioTraffic.clear();
    link->traffic.traffic.clear();
    RTLSDRManager::setUsedReceiverCapability(index, use, frequencyHz);
}

// ---- The link ----

namespace {
// Only calls registered here are meant to reach the switch in callProcedure, so a new case there
// needs its id here and a larger kRegisteredFunctionCount. A list shorter than the count would be
// filled up with zeros without a complaint.
constexpr uint16_t kUnitFunctionIds[USBSensorPrivate::kRegisteredFunctionCount] = {1,  3,  6,  7,  8,  9,  12, 13,
                                                                                   14, 15, 16, 17, 19, 22, 25};
}  // namespace


USBSensorPrivate::USBSensorPrivate(Context* context_, bool forceGroundtrack, std::shared_ptr<UsbBackend> backend,
                                   std::unique_ptr<ISoftwareDefinedRadio> sdr)
    : context(context_) {
    const double now = getSecs();
    adsb = std::make_unique<ADSB>(&adsbSource);
    for (size_t i = 0; i < kRegisteredFunctionCount; ++i) functions[i] = {kUnitFunctionIds[i], this};
    // The limits are in the units the handlers pass to check: m/s2, degrees per second, the
    // converted field and hPa.
    accCheck.setLimits(3, -240.0, 240.0, 24000.0);
    gyroCheck.setLimits(3, -2000.0, 2000.0, 200000.0);
    magCheck.setLimits(3, -800.0, 800.0, 800000.0);
    for (PlausibilityCheck& check : pressureCheck) check.setLimits(1, 300.0, 1250.0, 10000.0);
    accumulationStart = handedOverStart = handedOverEnd = now;

    serial = std::make_unique<USBSerial>(USBSerial::STM32_VCP, 921600, -1, -1, std::move(backend));
    serial->setAutoReconnect(true, 1.0);
    // The caller keeps plain pointers to the serial line and the function table, so both are ready
    // before it, and the destructor resets rpc before serial.
    rpc = std::make_unique<Rpc>(serial.get(), &functions);
    nmeaParser = std::make_unique<NMEA_Parser>(NMEA_Parser::NMEA_ANY_TALKER, 5000);
    nmeaParser->setAdditionalParser(&nmeaHook);
    identifyUnit();

    estimatorFactories = makeRotationEstimationFactories();
    RotationEstimationSlots slots = {};
    fillRotationEstimationSlots(estimatorFactories, slots);
    for (int i = 0; i < IRotationEstimationFactory::TYPE_COUNT; ++i) estimators[i] = slots[i];

    const std::string calibrationFile = context ? context->getPath("data/usbSensorCalib.ini") : std::string();
    FusionSettings settings;
    settings.timeout = 2000;
    settings.externalBufferSize = 512;
    settings.slerpPerSecond = 0.7;
    settings.rollContribution = 0.25;
    settings.fallbackSpeed = 61.73333328;
    settings.accSigma = 0.33;
    settings.magSigma = 0.33;
    settings.angularSigma = 1.5;
    settings.useGPSFilter = true;
    settings.maxAcc = 1.0;
    settings.gpsK = 1.0;
    settings.estimatorMode = 0;
    settings.estimatorType = static_cast<IRotationEstimationFactory::Type>(11);
    settings.autoCalibFactor = 0.4;
    settings.restAccThreshhold = 1.0;
    settings.restGyrThreshhold = 2.5;
    settings.autoCalibRecoveryTime = 36000.0;
    settings.attitudeEnabled = true;
    settings.forceGroundtrack = forceGroundtrack;
    // The engine takes over the estimators.
    fusion = std::make_unique<InternalSensorFusion>(context, this, nullptr, estimators, calibrationFile, settings,
                                                    nullptr);

    connected = true;
    lastCallTime = now;
    baudState = 0;
    baudStateTime = now;

    radioManager = sdr ? std::make_unique<USBSensorRTLSDRManager>(this, std::move(sdr))
                       : std::make_unique<USBSensorRTLSDRManager>(this);
    if (context && context->sensorManager) context->sensorManager->setActiveRadioManager(radioManager.get());
}

USBSensorPrivate::~USBSensorPrivate() {
    // The engine stops its fusion thread first: its cycles read the unit and fill the traffic
    // maps below, so nothing may be cleared while one can still run.
    fusion.reset();
    incomingFlarm.clear();
    publishedFlarm.clear();
    // Another manager may have been registered since the constructor ran; only our own
    // registration is withdrawn.
    if (context && context->sensorManager && context->sensorManager->getActiveRadioManager() == radioManager.get())
        context->sensorManager->setActiveRadioManager(nullptr);
    radioTraffic.clear();
    radioRecords.fill(nullptr);
    radioManager.reset();
    rpc.reset();
    nmeaParser.reset();
    serial.reset();
    estimatorFactories.clear();
    adsb.reset();
}

void USBSensorPrivate::identifyUnit() {
    rpc->callRemoteProcedure(27, this);
    rpc->callRemoteProcedure(10, this);
    rpc->callRemoteProcedure(11, this);
}

void USBSensorPrivate::OnProcedureResult(const unsigned char* data, uint16_t length, uint16_t functionId) {
    // A reply is a sign of life just like a call in callProcedure; the unit counts as silent only
    // when neither comes.
    lastCallTime = getSecs();
    if (functionId == 10 || functionId == 11)
        handleIdentificationReply(functionId, data, length);
    else if (functionId == 27)
        handleConfigurationReply(data, length);
}

void USBSensorPrivate::OnProcedureError(ProcedureError, uint16_t) {
    // The identification calls are made again at the next reconnection; nothing else needs them.
}

void USBSensorPrivate::callProcedure(UCRPC::IUCRPC* caller, uint16_t functionId, const unsigned char* data,
                                     uint16_t length) {
    lastCallTime = getSecs();
    switch (functionId) {
    case 1: handleNMEAText(caller, data, length); break;
    case 3: handleADSBText(caller, data, length); break;
    case 6: handleInertialSample(caller, data, length); break;
    case 7: handleMagSample(caller, data, length); break;
    case 8: handleAirQuality(caller, data, length); break;
    case 9: handleDebugText(caller, data, length); break;
    case 12: handlePressure(caller, data, length); break;
    case 13: handleAnalogEngine(caller, data, length); break;
    case 14: handleSignedEngine(caller, data, length); break;
    case 15: handleOAT(caller, data, length); break;
    case 16: handleCounter(caller, data, length); break;
    default: break;  // 17, 19, 22 and 25: the unit's own business
    }
}

// Returns with dataMutex locked, on the early return too, so each call needs one unLock on the
// same thread. In between, setInterpolatedMatrix and receiveUnCorrectedAcc must not be called on
// that thread: they lock the same mutex, which is not recursive.
void USBSensorPrivate::receiveAndLockData(ThreadInfo*, unsigned int) {
    dataMutex.lock();
    // The record handed over in this pass says what the sentences of this pass brought.
    gps.startPass();
    while (rpc->update()) {
    }
    const double now = getSecs();
    integratedMatrix = integratedMatrix * accumulatingMatrix;
    // getDeltaMatrix hands out this copy with its time span, while the accumulator starts over.
    // The new span begins at the very moment the old one ends, so no time falls between two
    // passes.
    handedOverMatrix = accumulatingMatrix;
    handedOverStart = accumulationStart;
    handedOverEnd = now;
    accumulatingMatrix = Matrix3x3();
    accumulationStart = now;

    const bool wasConnected = connected;
    connected = now - lastCallTime < kSilenceSeconds;
    if (!connected) {
        // The baud search counts only time with the unit present.
        baudStateTime = now;
        return;
    }
    // Calls pumped earlier in this pass have already renewed lastCallTime, so a returning unit is
    // asked to identify itself in the same pass.
    if (!wasConnected) identifyUnit();

    // Searches for the FLARM's baud rate. State 0 waits kBaudStepSeconds and clears goodSentence,
    // so sentences from before do not count; state 1 then waits as long for a good one. If it
    // comes, state 2 keeps the rate; if not, the next rate is sent, the first following the last,
    // and the search returns to state 0.
    switch (baudState) {
    case 0:
        if (now - baudStateTime > kBaudStepSeconds) {
            nmeaHook.goodSentence = false;
            baudState = 1;
            baudStateTime = now;
        }
        break;
    case 1:
        if (nmeaHook.goodSentence) {
            baudState = 2;
        } else if (now - baudStateTime > kBaudStepSeconds) {
            baudState = 0;
            baudStateTime = now;
            baudIndex = (baudIndex + 1) % kFlarmBauds.size();
            rpc->callRemoteProcedure(0, kFlarmBauds[baudIndex], this);
            std::cout << "Trying Flarm Baudrate: " << kFlarmBauds[baudIndex] << std::endl;
        }
        break;
    default: break;
    }
}

void USBSensorPrivate::unLock() { dataMutex.unlock(); }

bool USBSensorPrivate::recent(double time) { return getSecs() - time < kSilenceSeconds; }

bool USBSensorPrivate::getAcc(irr::core::vector3d<double>& acc) {
    acc = accCalibratedAverage;
    // Starts a new mean with the next sample. The weight is shared with getGyro, but the means
    // themselves stay until then, so either getter may come first within one lock.
    inertialWeight = 0.0;
    return recent(lastInertialTime);
}

bool USBSensorPrivate::getGyro(irr::core::vector3d<double>& gyro) {
    // Without the unit the rate is zero rather than the last mean, so a caller that ignores the
    // result does not go on turning.
    gyro = connected ? gyroAverage : irr::core::vector3d<double>(0.0, 0.0, 0.0);
    inertialWeight = 0.0;
    return connected && recent(lastInertialTime);
}

bool USBSensorPrivate::getMag(irr::core::vector3d<double>& mag) {
    mag = magCalibratedAverage;
    magWeight = 0.0;
    return recent(lastMagTime);
}

bool USBSensorPrivate::getUnCalibratedMag(irr::core::vector3d<double>& mag) {
    mag = magAverage;
    magWeight = 0.0;
    return recent(lastMagTime);
}

bool USBSensorPrivate::getGPS(GPS_Data& record) {
    record = gps;
    return fixReceived;
}

bool USBSensorPrivate::getIntegratedMatrix(Matrix3x3& m) {
    m = integratedMatrix;
    return recent(lastInertialTime);
}

bool USBSensorPrivate::getTemperature(double& value) {
    value = insideTemperature;
    return recent(lastAirQualityTime);
}

bool USBSensorPrivate::getPressure(double& value) {
    value = insidePressure;
    return recent(lastAirQualityTime);
}

bool USBSensorPrivate::getStaticPressure(double& value) {
    // Until a first sample has arrived the value is the standard 1013.25 hPa, returned with false.
    // A channel that falls silent keeps its last value, and recent turns the result false.
    value = pressureChannels[0].valid ? pressureChannels[0].pressurePa / 100.0 : 1013.25;
    return pressureChannels[0].valid && recent(lastPressureTime[0]);
}

bool USBSensorPrivate::getTotalPressure(double& value) {
    value = pressureChannels[1].valid ? pressureChannels[1].pressurePa / 100.0 : 1013.25;
    return pressureChannels[1].valid && recent(lastPressureTime[1]);
}

bool USBSensorPrivate::getOAT(double& value) {
    value = oat;
    return oatValid && recent(lastOatTime);
}

bool USBSensorPrivate::getSamplePeriod(double& value) {
    value = samplePeriod;
    return firstInertialSeen;
}

bool USBSensorPrivate::getDeltaMatrix(Matrix3x3& delta, double& t0, double& t1) {
    // The span t0 to t1 is on the getSecs clock, while the rotation in the matrix was integrated
    // over the unit's own stamps. The result is true even if no sample came in the pass.
    delta = handedOverMatrix;
    t0 = handedOverStart;
    t1 = handedOverEnd;
    return true;
}

void USBSensorPrivate::setInterpolatedMatrix(ThreadInfo*, const Matrix3x3& m) {
    std::lock_guard<std::mutex> guard(dataMutex);
    integratedMatrix = m;
}

void USBSensorPrivate::setCalibrationBias(ThreadInfo*, double bx, double by, double bz, double accLength) {
    // Handlers take calibMutex while dataMutex is held. The calibration setters take calibMutex
    // alone, and must not lock dataMutex inside it, or the two threads could wait for each other.
    std::lock_guard<std::mutex> guard(calibMutex);
    gyroBias = irr::core::vector3d<double>(bx, by, bz);
    accLengthBias = accLength;
}

void USBSensorPrivate::setMagCalibration(ThreadInfo*, double ox, double oy, double oz) {
    std::lock_guard<std::mutex> guard(calibMutex);
    // The handler adds this bias, so a sensor that reads 5 too high needs -5.
    magBias = irr::core::vector3d<double>(ox, oy, oz);
}

void USBSensorPrivate::setCalibrationMatrix(ThreadInfo*, const Matrix3x3& m) {
    std::lock_guard<std::mutex> guard(calibMutex);
    installationMatrix = m;
}

bool USBSensorPrivate::receiveUnCorrectedAcc(ThreadInfo*, irr::core::vector3d<double>& acc) {
    std::lock_guard<std::mutex> guard(dataMutex);
    // This mean includes the length bias but not the installation matrix. Its weight is left
    // alone, so reading it does not restart the mean the engine is gathering.
    acc = accAverage;
    return true;
}
