// The USB sensor unit's calls and the replies to the link's own calls: whatever their payloads,
// the link reads each one within its length, keeps its averages finite and its ADS-B text parser
// and frame ring within bounds. The first byte chooses the form of the rest: even, a list of
// calls (selector, length, payload); odd, one ADS-B text handed over in pieces of a chosen size.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "sensors/USBSensorPrivate.h"
#include "sensors/radio/IQFileRadio.h"
#include "sensors/usb/UsbBackend.h"

namespace {

// No unit attached: the link stays down and whatever it sends goes nowhere.
class NoUnit : public UsbBackend {
public:
    int init() override { return 0; }
    void exit() override {}
    Handle wrapSysDevice(int) override { return nullptr; }
    Handle openDevice(uint16_t, uint16_t) override { return nullptr; }
    void closeDevice(Handle) override {}
    int setAutoDetachKernelDriver(Handle, bool) override { return 0; }
    int kernelDriverActive(Handle, int) override { return 0; }
    int detachKernelDriver(Handle, int) override { return 0; }
    int claimInterface(Handle, int) override { return 0; }
    int releaseInterface(Handle, int) override { return 0; }
    int controlTransfer(Handle, uint8_t, uint8_t, uint16_t, uint16_t, unsigned char*, uint16_t, unsigned) override {
        return kErrorNoDevice;
    }
    int bulkTransfer(Handle, unsigned char, unsigned char*, int, int* transferred, unsigned) override {
        *transferred = 0;
        return kErrorNoDevice;
    }
    Transfer* allocBulkIn(Handle, unsigned char, unsigned char*, int, Completion, void*) override { return nullptr; }
    int submit(Transfer*) override { return kErrorNoDevice; }
    int cancel(Transfer*) override { return 0; }
    void freeTransfer(Transfer*) override {}
    int handleEventsNoWait() override { return 0; }
    const char* errorName(int) override { return "none"; }
    const char* errorText(int) override { return "no device"; }
};

// The endpoint's side of an incoming call.
struct Answer : UCRPC::IUCRPC {
    uint8_t uid = 0;
    bool expectsReturnValue() const override { return uid != 0; }
    void returnValue(const void*, uint16_t) override { std::abort(); }  // no call has a result
    void returnError(UCRPC::IUCRemoteProcedureCaller::ProcedureError) override {}
};

bool finite(const irr::core::vector3d<double>& v) {
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

const uint16_t kCalls[] = {1, 3, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17, 19, 22, 25};

// Building a link (its fusion engine, its serial link's buffers) takes far longer than an input:
// one link serves every input, and the state the payloads reach is set back to the link's start
// before each, so an input does the same whatever ran before it.
struct Pristine {
    USBSensorPrivate::PlausibilityCheck acc, gyro, mag, pressure[2];
};

USBSensorPrivate& sharedLink(Pristine& pristine) {
    static USBSensorPrivate* link = new USBSensorPrivate(
        nullptr, false, std::make_shared<NoUnit>(),
        std::make_unique<IQFileRadio>(std::vector<IQFileRadio::Recording>{}, IQFileRadio::Options{}));
    static const Pristine saved{
        link->accCheck, link->gyroCheck, link->magCheck, {link->pressureCheck[0], link->pressureCheck[1]}};
    pristine = saved;
    return *link;
}

void reset(USBSensorPrivate& l, const Pristine& p) {
    l.accAverage = l.accCalibratedAverage = {0.0, -9.81, 0.0};
    l.gyroAverage = {0.0, 0.0, 0.0};
    l.inertialWeight = 0.0;
    l.lastInertialStamp = 0;
    l.firstInertialSeen = false;
    l.samplePeriod = 0.002;
    l.accumulatingMatrix = Matrix3x3();
    l.magAverage = l.magCalibratedAverage = {0.0, 0.0, 40.0};
    l.magWeight = 0.0;
    l.lastMagStamp = 0;
    l.accCheck = p.acc;
    l.gyroCheck = p.gyro;
    l.magCheck = p.mag;
    for (int c = 0; c < 2; ++c) {
        l.pressureCheck[c] = p.pressure[c];
        l.pressureChannels[c] = USBSensorPrivate::PressureChannel();
    }
    l.oat = 0.0;
    l.oatValid = false;
    l.insidePressure = 1013.25;
    l.insideTemperature = 25.0;
    l.iaqTimes10 = 25;
    l.iaqAccuracy = 0;
    l.breathVocTimes10 = 0;
    l.stagedEngine = Engine_Data();
    l.analogSamples = l.signedSamples = 0;
    l.newEngineData = false;
    l.olvanePresent = false;
    l.nmeaParser = std::make_unique<NMEA_Parser>(NMEA_Parser::NMEA_ANY_TALKER, 5000);
    l.nmeaParser->setAdditionalParser(&l.nmeaHook);
    l.nmeaHook.goodSentence = false;
    l.gps = GPS_Data();
    l.incomingFlarm.clear();
    l.flarmChanged = false;
    l.dataLines = DataLineThrottle();
    l.adsbSource.textState = 0;
    l.adsbSource.textIndex = 0;
    l.adsbSource.lock();
    while (l.adsbSource.getNextPackage() != nullptr) {
    }
    l.adsbSource.unlock();
}
const uint16_t kReplies[] = {10, 11, 27, 20};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Pristine pristine;
    USBSensorPrivate& link = sharedLink(pristine);
    Answer answer;
    std::lock_guard<std::mutex> guard(link.dataMutex);
    reset(link, pristine);
    if (data[0] & 1) {
        // One text, as function 3 gets it over several calls.
        const size_t piece = (data[0] >> 1) + 1;
        for (size_t at = 1; at < size; at += piece) {
            const size_t n = std::min(piece, size - at);
            std::vector<unsigned char> payload{static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8)};
            payload.insert(payload.end(), data + at, data + at + n);
            link.callProcedure(&answer, 3, payload.data(), static_cast<uint16_t>(payload.size()));
        }
    } else {
        for (size_t at = 1; at + 2 <= size;) {
            const uint8_t selector = data[at];
            const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
            const unsigned char* payload = data + at + 2;
            if (selector & 0x80) {
                link.OnProcedureResult(payload, static_cast<uint16_t>(n), kReplies[selector & 3]);
            } else {
                answer.uid = selector & 0x40 ? 1 : 0;
                link.callProcedure(&answer, kCalls[(selector & 0x3F) % 15], payload, static_cast<uint16_t>(n));
            }
            at += 2 + n;
        }
    }

    if (!finite(link.accAverage) || !finite(link.accCalibratedAverage) || !finite(link.gyroAverage) ||
        !finite(link.magAverage) || !finite(link.magCalibratedAverage) || !std::isfinite(link.samplePeriod))
        std::abort();
    const Matrix3x3& m = link.accumulatingMatrix;
    for (double v : {m.m00, m.m01, m.m02, m.m10, m.m11, m.m12, m.m20, m.m21, m.m22})
        if (!std::isfinite(v) || std::fabs(v) > 1.000001) std::abort();
    for (int c = 0; c < 2; ++c)
        if (link.pressureChannels[c].valid && link.pressureChannels[c].channel != c) std::abort();
    const auto& source = link.adsbSource;
    if (source.textIndex >= USBSensorPrivate::ADSBSource::frameBytes) std::abort();
    unsigned frames = 0;
    link.adsbSource.lock();
    while (link.adsbSource.getNextPackage() != nullptr) ++frames;
    link.adsbSource.unlock();
    if (frames > USBSensorPrivate::ADSBSource::ringSlots - 1) std::abort();
    return 0;
}
