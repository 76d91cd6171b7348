/*
 * Turns 1090 MHz radio samples, or ready-made frames from a raw source, into a traffic record of
 * aircraft keyed by address. With a radio, a reader thread queues sample blocks, a worker decodes
 * them into messages, and Update takes those messages and applies them; with a raw source, Update
 * decodes the frames itself and no thread is started. One mutex guards the block queue and another
 * the message queue, while the traffic record and the per-aircraft state are changed only from
 * Update. Update must therefore be called regularly: it also moves targets between frames, drops
 * silent ones and restarts a radio that stopped delivering.
 */
#include "sensors/radio/ADSB.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "common/mathUtils.h"
#include "common/timing.h"
#include "sensors/radio/ReaderThread.h"

namespace {

constexpr double kKnotsToMetresPerSecond = 0.514444444;
constexpr double kTrackDegreesPerRadian = 57.29577950560105;
constexpr double kAltitudeFeetPerMetre = 1.0 / 0.3048;
constexpr int64_t kCprPairMs = 10000;

// The remainder is brought into 0 to b - 1, since C++ gives a negative one for a negative a: -2
// with 60 becomes 58. b must be positive.
int cprModFunction(int a, int b) {
    int res = a % b;
    if (res < 0) res += b;
    return res;
}

// Longitude zones at a latitude (NZ = 15): 59 at the equator down to 1 from 87 degrees on.
int cprNLFunction(double lat) {
    lat = std::fabs(lat);
    if (lat >= 87.0) return 1;
    // At exactly 0 the formula below reaches 60 rather than 59, so the equator is answered
    // separately. Beyond 87 degrees the argument of acos would fall below -1, hence the earlier
    // return.
    if (lat == 0.0) return 59;
    const double nz = 15.0;
    const double a = 1.0 - std::cos(M_PI / (2.0 * nz));
    const double c = std::cos(M_PI / 180.0 * lat);
    const double nl = std::floor(2.0 * M_PI / std::acos(1.0 - a / (c * c)));
    if (nl < 1.0) return 1;
    return static_cast<int>(nl);
}

// Runs on the reader thread; context is the ADSB object that initRadio passed to readBlocking, so
// the object must outlive that call.
void readerCallback(unsigned char* data, unsigned length, void* context) {
    static_cast<ADSB*>(context)->pushSamples(data, length);
}

}  // namespace

// Moves a target on by dead reckoning. Position and altitude have separate intervals because they
// arrive in different frames, and each part is skipped while a value it needs is unset. At 100
// knots and track 90, one second adds about 51.4 m, all of it on the x axis.
void extrapolateTrafficElement(TrafficElement* target, double positionSeconds, double altitudeSeconds) {
    if (target == nullptr) return;
    if (target->longitude != -360.0 && target->latitude != -360.0 && target->velocity != TrafficElement::invalidInt &&
        target->groundtrack != -360.0f) {
        const double t = target->groundtrack / kTrackDegreesPerRadian;
        const double v = target->velocity * kKnotsToMetresPerSecond;
        const ChartPosition here{target->longitude, target->latitude};
        const ChartPosition moved = Vector3df642ChartPosition(
            here, irr::core::vector3d<irr::f64>(std::sin(t) * v * positionSeconds, 0.0, std::cos(t) * v * positionSeconds));
        // The conversion works in a window that may start beyond 180 degrees; targets keep (-180, 180].
        target->longitude = wrapLongitude(moved.longitude);
        target->latitude = moved.latitude;
    }
    // The unset altitude is -100000, compared with a tolerance because it is a floating-point
    // value. Climb rate is per minute: 1200 over half a second adds 10 feet.
    if (std::fabs(target->altitude + 100000.0) > 0.1 && target->climbRate != TrafficElement::invalidInt) {
        target->altitude += target->climbRate / 60.0 * altitudeSeconds;
    }
}

ADSB::ADSB(ISoftwareDefinedRadio* radio, int deviceIndex) : ADSB(radio, deviceIndex, Limits()) {}

ADSB::ADSB(ISoftwareDefinedRadio* radio, int deviceIndex, const Limits& limits)
    : limits(limits), radio(radio), deviceIndex(deviceIndex), traffic(new Traffic_Data()) {
    std::printf("ADSB started for radio %i\n", deviceIndex);
    modesInit();
    // The time lies in the future, so a radio that delivers nothing from the start is restarted
    // only after twice restartSeconds. It is set before initRadio, which may return early when the
    // device fails to open.
    lastDataTime = getSecs() + limits.restartSeconds;
    if (!buffersReady) return;  // stays idle
    if (limits.startWorker) worker = std::thread([this] { workerLoop(); });
    initRadio();
}

ADSB::ADSB(IRawADSBSource* source) : source(source), traffic(new Traffic_Data()) {
    lastDataTime = getSecs();
}

ADSB::~ADSB() {
    // The radio stops first, so no callback can queue another block while the worker is being shut
    // down.
    stopRadio();
    {
        std::lock_guard<std::mutex> lock(blockMutex);
        // Set under the mutex, so the worker cannot test its condition, miss the change and then
        // sleep through the notification. Blocks still queued are discarded.
        stopping = true;
    }
    blockReady.notify_all();
    if (worker.joinable()) worker.join();
}

int64_t ADSB::mstime() { return static_cast<int64_t>(getMilliSecs()); }

// Both buffers get their largest size here. One magnitude stands for two sample bytes, so the
// second needs half as many elements.
void ADSB::modesInit() {
    try {
        samples.assign(kCarryOver + kBlockLength, 127);
        magnitudes.assign((kCarryOver + kBlockLength) / 2, 0);
        buffersReady = true;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Out of memory allocating data buffer.\n");
        buffersReady = false;
    }
}

void ADSB::initRadio() {
    if (radio == nullptr) return;
    const unsigned index = static_cast<unsigned>(deviceIndex);
    radioOpen = radio->open(index);
    if (!radioOpen) return;
    const std::vector<int> gains = radio->getGains(index);
    bool ok = true;
    if (gains.empty()) {
        std::printf("ADSB radio %i reports no gains: automatic gain\n", deviceIndex);
        ok = radio->setManualGainMode(index, false);
    } else {
        // Uses the last gain in the list the radio reported.
        ok = radio->setGain(index, gains.back());
    }
    // The chain stops at the first setting that fails, and the device is then closed, so radioOpen
    // stays true only for a fully configured radio.
    ok = ok && radio->setFreqCorrection(index, 0) && radio->setAGCMode(index, autoGain) &&
         radio->setCenterFrequency(index, 1090000000) && radio->setSampleRate(index, 2000000);
    if (!ok) {
        radio->close(index);
        radioOpen = false;
        return;
    }
    std::printf("init ADSB 1090 Mhz successful.\n");
    lastDataTime = getSecs() + limits.restartSeconds;
    radio->resetBuffer(index);
    // Assigning to a thread that is still joinable ends the program, so a restart has to go
    // through stopRadio first. A reader exists only while radioOpen is true, which is why
    // stopRadio can return early otherwise.
    reader = std::thread([this, index] {
        radio->readBlocking(index, this, readerCallback);
        std::printf("Thread exit\n");
    });
}

void ADSB::stopRadio() {
    if (!radioOpen) return;
    const unsigned index = static_cast<unsigned>(deviceIndex);
    // The reader must have left readBlocking before the device it reads from is closed.
    cancelAndJoinReader(*radio, index, reader);
    radio->close(index);
    radioOpen = false;
}

void ADSB::pushSamples(const unsigned char* data, unsigned length) {
    if (!buffersReady || data == nullptr || length == 0) return;
    // Keeps processBlock within the magnitude buffer, which is sized for the carry-over plus one
    // full block.
    if (length > kBlockLength) length = kBlockLength;
    Block block;
    block.bytes.assign(data, data + length);
    {
        std::lock_guard<std::mutex> lock(blockMutex);
        // A full queue loses its oldest block, so the reader never waits for the decoder and the
        // newest samples survive.
        if (blocks.size() >= limits.blockQueue) {
            blocks.pop_front();
            ++blocksDropped;
            // The block after the dropped one must not be joined to the one before it.
            if (blocks.empty()) {
                // With a queue limit of one, the dropped block was the only one, so the mark
                // passes to the block being added now.
                gapPending = true;
            } else {
                blocks.front().afterGap = true;
            }
        }
        block.afterGap = gapPending;
        gapPending = false;
        blocks.push_back(std::move(block));
        ++blocksReceived;
    }
    blockReady.notify_one();
}

void ADSB::workerLoop() {
    std::unique_lock<std::mutex> lock(blockMutex);
    for (;;) {
        blockReady.wait(lock, [this] { return stopping || !blocks.empty(); });
        if (stopping) return;
        Block block = std::move(blocks.front());
        blocks.pop_front();
        // Decoding runs without the lock, so the reader can go on queueing blocks meanwhile.
        lock.unlock();
        processBlock(block.bytes, block.afterGap);
        lock.lock();
    }
}

// Does the worker's job on the calling thread until the queue is empty. processBlock uses the
// sample buffers without a lock, so this must not run alongside the worker.
void ADSB::workOnce() {
    for (;;) {
        Block block;
        {
            std::lock_guard<std::mutex> lock(blockMutex);
            if (blocks.empty()) return;
            block = std::move(blocks.front());
            blocks.pop_front();
        }
        processBlock(block.bytes, block.afterGap);
    }
}

void ADSB::processBlock(const std::vector<unsigned char>& block, bool afterGap) {
    if (!buffersReady) return;
    // The end of the previous block goes in front, so a frame that spans two blocks is found;
    // after a dropped block it is blanked instead.
    const size_t previous = samples.size();
    // The worker may be several blocks behind, so the gap mark travels with the block itself and
    // is not read from the current queue state.
    if (afterGap || previous < kCarryOver) {
        std::memset(samples.data(), 127, kCarryOver);
    } else {
        std::memmove(samples.data(), samples.data() + previous - kCarryOver, kCarryOver);
    }
    samples.resize(kCarryOver + block.size());
    std::memcpy(samples.data() + kCarryOver, block.data(), block.size());
    const size_t pairs = samples.size() / 2;
    ModeSDecoder::computeMagnitudeVector(samples.data(), pairs, magnitudes.data());
    const int64_t now = getEpochSecs();
    std::vector<modesMessage> found;
    decoder.detectModeS(magnitudes.data(), pairs, now, [&](const modesMessage& mm) { found.push_back(mm); });
    if (found.empty()) return;
    // Taken only after decoding, so Update is not held up while a block is searched for frames.
    std::lock_guard<std::mutex> lock(messageMutex);
    for (const modesMessage& mm : found) {
        // Unlike the block queue, a full message queue keeps its older entries and discards the
        // new frame.
        if (messages.size() >= limits.messageQueue) {
            ++messagesDropped;
            continue;
        }
        messages.push_back(mm);
    }
}

void ADSB::logDrops(double now) {
    const uint64_t b = blocksDropped, m = messagesDropped;
    // Reports only when a count has changed, and at most once a minute, so a lasting overload
    // cannot fill the log.
    if ((b == droppedLoggedBlocks && m == droppedLoggedMessages) || now - lastDropLog < 60.0) return;
    std::fprintf(stderr, "ADSB radio %i: %llu sample blocks and %llu frames dropped so far\n", deviceIndex,
                 static_cast<unsigned long long>(b), static_cast<unsigned long long>(m));
    droppedLoggedBlocks = b;
    droppedLoggedMessages = m;
    lastDropLog = now;
}

void ADSB::Update() {
    const double now = getSecs();
    if (source != nullptr) {
        source->lock();
        while (const unsigned char* frame = source->getNextPackage()) {
            modesMessage mm;
            decoder.decodeModesMessage(mm, frame, getEpochSecs());
            useModesMessage(mm);
        }
        source->unlock();
    } else if (radio != nullptr && buffersReady) {
        const uint64_t received = blocksReceived;
        // Any block counts as a sign of life, even without a frame in it, so an empty sky does not
        // restart the radio.
        if (received != blocksSeen) {
            blocksSeen = received;
            lastDataTime = now;
        } else if (now - lastDataTime > limits.restartSeconds) {
            stopRadio();
            initRadio();
            // Set again even when reopening failed, so the next attempt waits for restartSeconds
            // instead of coming with every Update.
            lastDataTime = getSecs();
        }
        std::deque<modesMessage> ready;
        {
            std::lock_guard<std::mutex> lock(messageMutex);
            // Swapping empties the shared queue in one step, and the frames are applied without
            // holding the lock.
            ready.swap(messages);
        }
        for (const modesMessage& mm : ready) useModesMessage(mm);
        logDrops(now);
    }

    // Read afresh because the frames just applied carry later times than now; using now could give
    // negative intervals.
    const double t = getSecs();
    for (auto it = state.begin(); it != state.end();) {
        TrafficAddData& s = it->second;
        auto target = traffic->traffic.find(it->first);
        if (t - s.lastSeen > limits.expirySeconds) {
            // Target and state go together. A state left behind would combine old position halves
            // with new ones if the aircraft returned.
            if (target != traffic->traffic.end()) traffic->traffic.erase(target);
            it = state.erase(it);
            continue;
        }
        if (target != traffic->traffic.end()) {
            extrapolateTrafficElement(&target->second, t - s.lastPositionTime, t - s.lastAltitudeTime);
            // The times move up to t because the target already holds the extrapolated values; the
            // next Update adds only the time since this one.
            s.lastPositionTime = t;
            s.lastAltitudeTime = t;
        }
        ++it;
    }
}

void ADSB::useModesMessage(const modesMessage& mm) {
    if (!mm.crcOk) return;
    ++decodedFrames;
    if (frameObserver) frameObserver(mm);
    const uint32_t addr = mm.address();
    // The first valid frame from an address creates both its target and its state; later ones find
    // them again.
    TrafficElement& target = traffic->traffic[addr];
    target.icaoAddress = addr;
    TrafficAddData& s = state[addr];
    // Must come before storeAltitude is called, which copies this time as the time of the
    // altitude.
    s.lastSeen = getSecs();

    auto storeAltitude = [&] {
        if (!mm.altitudeKnown) return;  // the target keeps what it had
        double feet = mm.altitude;
        // Unit 1 is metres; targets hold whole feet, so 1000 m is stored as 3280.
        if (mm.unit == 1) feet = std::trunc(feet * kAltitudeFeetPerMetre);
        target.altitude = feet;
        s.lastAltitude = feet;
        s.lastAltitudeTime = s.lastSeen;
    };

    if (mm.df == 0 || mm.df == 4 || mm.df == 20) {
        storeAltitude();
    } else if (mm.df == 17) {
        if (mm.metype >= 1 && mm.metype <= 4) {
            target.name.assign(mm.flight, 8);
        } else if (mm.metype >= 9 && mm.metype <= 18) {
            storeAltitude();
            const int64_t ms = mstime();
            if (mm.fflag) {
                s.oddLat = mm.rawLatitude;
                s.oddLon = mm.rawLongitude;
                s.oddTime = ms;
                s.oddSeen = true;
            } else {
                s.evenLat = mm.rawLatitude;
                s.evenLon = mm.rawLongitude;
                s.evenTime = ms;
                s.evenSeen = true;
            }
            // One frame holds only the place within a zone, so a position needs an even and an odd
            // frame. They may be at most 10 seconds apart, or the aircraft could have changed zone
            // between them.
            if (s.oddSeen && s.evenSeen && std::llabs(s.oddTime - s.evenTime) <= kCprPairMs) {
                s.lastPositionTime = s.lastSeen;
                decodeCPR(s, target);
            }
        } else if (mm.metype == 19 && (mm.mesub == 1 || mm.mesub == 2)) {
            if (mm.velocityKnown) {
                target.velocity = static_cast<int32_t>(mm.speed);
                target.groundtrack = static_cast<float>(mm.heading);
            }
            if (mm.vertRateKnown) {
                // The raw rate starts at 1 for level flight and counts in steps of 64 feet per
                // minute: 17 gives 1024, or -1024 with the sign set.
                const int rate = (mm.vertRate - 1) * 64;
                target.climbRate = mm.vertRateSign ? -rate : rate;
            }
        }
    }
    if (mm.df == 5 || mm.df == 21) target.squawk = mm.identity;
    if (mm.df == 11) target.capabilityIndex = mm.ca;
    printFrameLine(target);
}

void ADSB::printFrameLine(const TrafficElement& target) {
    ++framesSinceLine;
    const double now = getSecs();
    // Prints at most one line a second, whatever the traffic; the count covers the frames since
    // the last line.
    if (now - lastFrameLine < 1.0) return;
    std::printf("ADSB: %llu frames used; last: ", static_cast<unsigned long long>(framesSinceLine));
    target.print();
    framesSinceLine = 0;
    lastFrameLine = now;
}

void ADSB::decodeCPR(TrafficAddData& s, TrafficElement& target) {
    const double airDlat0 = 360.0 / 60.0;
    const double airDlat1 = 360.0 / 59.0;
    const double lat0 = s.evenLat, lat1 = s.oddLat, lon0 = s.evenLon, lon1 = s.oddLon;
    // The latitude zone index, rounded to the nearest integer. For latitude -10 the even fraction
    // is 0.3333 and the odd one 0.3611, giving j = -2; that wraps to zone 58 of 60, and 6 *
    // 58.3333 = 350.
    const int j = static_cast<int>(std::floor(((59.0 * lat0) - (60.0 * lat1)) / 131072.0 + 0.5));
    double rlat0 = airDlat0 * (cprModFunction(j, 60) + lat0 / 131072.0);
    double rlat1 = airDlat1 * (cprModFunction(j, 59) + lat1 / 131072.0);
    // Southern latitudes come out between 270 and 360, so 350 becomes -10.
    if (rlat0 >= 270.0) rlat0 -= 360.0;
    if (rlat1 >= 270.0) rlat1 -= 360.0;
    // If the two latitudes have different numbers of longitude zones, the longitudes cannot be
    // combined, and the target keeps its earlier position.
    if (cprNLFunction(rlat0) != cprNLFunction(rlat1)) return;
    const int nl = cprNLFunction(rlat0);
    // The same step for longitude. At latitude -10 there are 59 zones; fractions 0.6111 even and
    // 0.8889 odd give m = -17, which wraps to even zone 42 and longitude 260, finally -100.
    const int m = static_cast<int>(std::floor((((lon0 * (nl - 1)) - (lon1 * nl)) / 131072.0) + 0.5));
    double lat, lon;
    // The newer frame supplies the position; with equal times the odd one is used.
    if (s.oddTime < s.evenTime) {
        const int ni = std::max(nl, 1);
        lat = rlat0;
        lon = (360.0 / ni) * (cprModFunction(m, ni) + lon0 / 131072.0);
    } else {
        // Odd frames have one zone fewer. Near the poles that would be 0, so at least 1 is kept to
        // avoid dividing by zero.
        const int ni = std::max(nl - 1, 1);
        lat = rlat1;
        lon = (360.0 / ni) * (cprModFunction(m, ni) + lon1 / 131072.0);
    }
    if (lon > 180.0) lon -= 360.0;
    target.latitude = lat;
    target.longitude = lon;
}
