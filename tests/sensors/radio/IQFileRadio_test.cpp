// Recorded I/Q as radios: files read whole, blocks handed over in order, and the unplug switch.
#include "sensors/radio/IQFileRadio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

namespace iqfile_test {

struct Collected {
    std::vector<unsigned char> bytes;
    int blocks = 0;
};

// The context is the Collected handed to readBlocking. The bytes are copied, so nothing here
// relies on the block after the callback returns.
void collect(unsigned char* data, unsigned length, void* context) {
    auto* c = static_cast<Collected*>(context);
    c->bytes.insert(c->bytes.end(), data, data + length);
    ++c->blocks;
}

TEST(IQFileRadio, PlaysAFileInBlocksThenFallsSilent) {
    const std::string path = ::testing::TempDir() + "/recording.uc8";
    std::vector<unsigned char> samples(10000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<unsigned char>(i * 31);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(samples.data()), 10000);
    // With blocks of 4096 bytes the 10,000 bytes arrive as 4096, 4096 and 1808, hence the three
    // blocks awaited and checked below.
    IQFileRadio radio(IQFileRadio::fromFiles({path, path + ".missing"}, false), IQFileRadio::Options{false, 4096});
    ASSERT_EQ(radio.getDeviceCount(), 2u);
    ASSERT_TRUE(radio.open(0));
    EXPECT_TRUE(radio.setSampleRate(0, 2000000));
    Collected got;
    std::thread reader([&] { radio.readBlocking(0, &got, collect); });
    while (radio.blocksDelivered(0) < 3) std::this_thread::yield();
    // The read is expected to go on blocking after its last block, so it has to be cancelled
    // before the join.
    EXPECT_TRUE(radio.cancelReadBlocking(0));
    reader.join();
    // Comparing without a lock is fine only after the join, as the reader thread writes to got
    // until then.
    EXPECT_EQ(got.bytes, samples);
    EXPECT_EQ(got.blocks, 3);
    EXPECT_TRUE(radio.close(0));

    // The missing file is an empty device: it opens and delivers nothing until unplugged.
    ASSERT_TRUE(radio.open(1));
    Collected none;
    // Starts at a value other than the expected -1, so the check below shows that the read itself
    // returned it.
    std::atomic<int> result{1};
    std::thread silent([&] { result = radio.readBlocking(1, &none, collect); });
    // This may come before or after the thread has entered the read; -1 is expected in both
    // orders.
    radio.setUnplugged(1, true);
    silent.join();
    EXPECT_EQ(result.load(), -1);
    EXPECT_EQ(none.blocks, 0);
    radio.close(1);
    EXPECT_FALSE(radio.open(1)) << "unplugged";
    std::remove(path.c_str());
}

}  // namespace iqfile_test
