#pragma once
// The ADS-B receiver task: 1090 MHz Mode S frames from an RTL-SDR dongle (or frames the Mirvak unit
// demodulated) turned into traffic targets.
//
// Radio form, three threads, none of which waits for another: the reader thread (inside the
// radio's readBlocking) puts sample blocks into a bounded queue; a worker computes magnitudes,
// demodulates and decodes, keeping the address cache, and queues the decoded frames; Update, on
// the GUI thread, is the only one touching the traffic record, the per-address state and the
// position decoding. When a queue is full its oldest block (or newest frame) is dropped and
// counted; a frame never spans a dropped block. Raw-source form: Update decodes the unit's frames.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "fusion/Traffic_Data.h"
#include "sensors/radio/IRawADSBSource.h"
#include "sensors/radio/IReceiverTask.h"
#include "sensors/radio/ISoftwareDefinedRadio.h"
#include "sensors/radio/ModeS.h"

// Moves a target along its track and climb rate for the given seconds.
void extrapolateTrafficElement(TrafficElement* target, double positionSeconds, double altitudeSeconds);

// Per-address state kept beside a target.
struct TrafficAddData {
    int oddLat = 0, oddLon = 0, evenLat = 0, evenLon = 0;
    int64_t oddTime = 0, evenTime = 0;  // ms
    bool oddSeen = false, evenSeen = false;
    double lastSeen = 0.0, lastPositionTime = 0.0, lastAltitudeTime = 0.0;  // getSecs
    double lastAltitude = 0.0;                                             // feet
};

class ADSB : public IReceiverTask {
public:
    struct Limits {
        size_t blockQueue = 8;        // sample blocks waiting for the worker
        size_t messageQueue = 4096;   // decoded frames waiting for Update
        double restartSeconds = 5.0;  // without samples, the radio is set up again
        double expirySeconds = 120.0;
        bool startWorker = true;  // tests drive the worker through workOnce
    };

    ADSB(ISoftwareDefinedRadio* radio, int deviceIndex);
    ADSB(ISoftwareDefinedRadio* radio, int deviceIndex, const Limits& limits);
    explicit ADSB(IRawADSBSource* source);
    ~ADSB() override;
    ADSB(const ADSB&) = delete;
    ADSB& operator=(const ADSB&) = delete;

    IRadioManager::ReceiverCapability getType() override { return IRadioManager::ADSB_1090; }
    ISensorData* getData(unsigned) override { return traffic.get(); }
    void Update() override;

    Traffic_Data& trafficData() { return *traffic; }
    bool isRadioOpen() const { return radioOpen; }

    // The reader's entry: queues a copy of a block of interleaved unsigned 8-bit I/Q samples.
    void pushSamples(const unsigned char* data, unsigned length);
    // Works through every queued block on the calling thread (the worker's step).
    void workOnce();
    // Hands one decoded frame to Update's side as the worker does.
    void useModesMessage(const modesMessage& mm);

    // Sees every frame Update uses (tests, recordings).
    std::function<void(const modesMessage&)> frameObserver;

    uint64_t droppedBlocks() const { return blocksDropped; }
    uint64_t droppedMessages() const { return messagesDropped; }
    uint64_t framesDecoded() const { return decodedFrames; }

    static constexpr unsigned kBlockLength = 262144;
    static constexpr unsigned kCarryOver = (8 + 112 - 1) * 4;  // bytes kept from the previous block

    static int64_t mstime();

private:
    void modesInit();
    void initRadio();
    void stopRadio();
    void workerLoop();
    void processBlock(const std::vector<unsigned char>& block, bool afterGap);
    void decodeCPR(TrafficAddData& state, TrafficElement& target);
    void printFrameLine(const TrafficElement& target);
    void logDrops(double now);

    Limits limits;
    ISoftwareDefinedRadio* radio = nullptr;
    IRawADSBSource* source = nullptr;
    int deviceIndex = 0;
    bool autoGain = false;
    bool buffersReady = false;
    bool radioOpen = false;
    double lastDataTime = 0.0;
    std::thread reader;

    // Reader -> worker.
    struct Block {
        std::vector<unsigned char> bytes;
        bool afterGap = false;
    };
    std::mutex blockMutex;
    std::condition_variable blockReady;
    std::deque<Block> blocks;
    bool gapPending = false;  // the next queued block follows a dropped one
    bool stopping = false;
    std::atomic<uint64_t> blocksReceived{0};
    std::atomic<uint64_t> blocksDropped{0};
    std::thread worker;

    // Worker state.
    ModeSDecoder decoder;
    std::vector<unsigned char> samples;  // carry-over + block
    std::vector<uint16_t> magnitudes;

    // Worker -> Update.
    std::mutex messageMutex;
    std::deque<modesMessage> messages;
    std::atomic<uint64_t> messagesDropped{0};

    // Update's side.
    uint64_t blocksSeen = 0;
    uint64_t decodedFrames = 0;
    std::unique_ptr<Traffic_Data> traffic;
    std::map<uint32_t, TrafficAddData> state;
    double lastDropLog = -1e9;
    uint64_t droppedLoggedBlocks = 0, droppedLoggedMessages = 0;
    double lastFrameLine = -1e9;
    uint64_t framesSinceLine = 0;
};
