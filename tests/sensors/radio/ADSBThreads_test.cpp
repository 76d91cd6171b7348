// The ADS-B decoder on its own threads (reader, worker, Update), fed by a recording in real time;
// also run in the ThreadSanitizer build.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sensors/radio/ADSB.h"
#include "sensors/radio/IQFileRadio.h"
#include "tools/gen/iq/IqGen.h"

TEST(AdsbThreads, DecodesALiveRecording) {
    iqgen::SceneOptions o;
    o.seed = 21;
    o.seconds = 1.0;
    o.aircraft = 3;
    o.timingJitter = 0.0;
    const iqgen::Scene scene = iqgen::makeScene(o);
    IQFileRadio radio({IQFileRadio::Recording{scene.iq, false}}, IQFileRadio::Options{true, 262144});
    ADSB adsb(&radio, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (adsb.trafficData().traffic.size() < 3 && std::chrono::steady_clock::now() < end) {
        adsb.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(adsb.trafficData().traffic.size(), 3u);
    EXPECT_EQ(adsb.droppedBlocks(), 0u);
}
