// RtlSdr and RTLSDRManager on a fake librtlsdr; the stop of a reading thread whose read had not
// begun yet also runs in the ThreadSanitizer build.
#include "sensors/radio/RtlSdr.h"

#include <gtest/gtest.h>

#include "FakeRtlSdrApi.h"
#include "common/timing.h"
#include "sensors/radio/ADSB.h"
#include "sensors/radio/LocGsTask.h"
#include "sensors/radio/RTLSDRManager.h"

namespace rtlsdr_test {

// The fake's state outlives each test, so it is reset on both sides: a test neither inherits
// settings nor leaves any behind.
class RtlSdrFake : public ::testing::Test {
protected:
    void SetUp() override { fake_rtlsdr::reset(); }
    void TearDown() override { fake_rtlsdr::reset(); }
};

TEST_F(RtlSdrFake, ThreeDonglesGiveTwoRadios) {
    // Set before the manager is built, so that it finds three dongles from the start.
    fake_rtlsdr::state().devices = 3;
    RTLSDRManager manager(std::make_unique<RtlSdr>(fake_rtlsdr::api()));
    EXPECT_EQ(manager.getRadioCount(), 2);
    EXPECT_EQ(manager.getReceiverCapabilities(1), 15u);
    // Asking for the third dongle, beyond the two radios, gives zeros rather than a failure.
    EXPECT_EQ(manager.getReceiverCapabilities(2), 0u);
    EXPECT_EQ(manager.getUsedFrequency(0), 109500000u);
    EXPECT_EQ(manager.getUsedFrequency(2), 0u);
}

TEST_F(RtlSdrFake, GainsAreAskedForByCountAndStringsJoined) {
    fake_rtlsdr::state().gains.assign(150, 7);  // more than any fixed buffer of 102
    RtlSdr sdr(fake_rtlsdr::api());
    ASSERT_TRUE(sdr.open(0));
    EXPECT_EQ(sdr.getGains(0).size(), 150u);
    // The strings are joined by a comma and a space; the serial ends in 1 because the fake adds
    // one to index 0.
    EXPECT_EQ(sdr.getDescription(0), "Realtek, RTL2838UHIDIR, 00000001");
    // A result of -2 has to count as success, while -1 below is a real failure.
    fake_rtlsdr::state().freqCorrectionResult = -2;  // the same correction again
    EXPECT_TRUE(sdr.setFreqCorrection(0, 0));
    fake_rtlsdr::state().freqCorrectionResult = -1;
    EXPECT_FALSE(sdr.setFreqCorrection(0, 0));
    EXPECT_TRUE(sdr.close(0));
    // The second close finds nothing open and reports false.
    EXPECT_FALSE(sdr.close(0));
}

TEST_F(RtlSdrFake, ManagerKeepsOrReplacesTasks) {
    ManualClock clock(1000000000ull);
    ScopedClock scoped(clock);
    fake_rtlsdr::state().devices = 2;
    RTLSDRManager manager(std::make_unique<RtlSdr>(fake_rtlsdr::api()));
    using R = IRadioManager;

    manager.setUsedReceiverCapability(0, R::ADSB_1090, 123);
    IReceiverTask* adsb = manager.getTask(0);
    ASSERT_NE(dynamic_cast<ADSB*>(adsb), nullptr);
    EXPECT_EQ(manager.getUsedFrequency(0), 1090000000u);
    EXPECT_EQ(fake_rtlsdr::state().centre[0], 1090000000u);
    // A new frequency with the same ADS-B capability keeps the task object, and only the reported
    // frequency moves to 456.
    manager.setUsedReceiverCapability(0, R::ADSB_1090, 456);
    EXPECT_EQ(manager.getTask(0), adsb);
    EXPECT_EQ(manager.getUsedFrequency(0), 456u);
    EXPECT_EQ(manager.getReceiverData(0, 0)->getType(), ISensorData::TRAFFIC);

    manager.setUsedReceiverCapability(1, R::ILS_LOCALIZER, 110100000);
    IReceiverTask* loc = manager.getTask(1);
    ASSERT_NE(dynamic_cast<LocGsTask*>(loc), nullptr);
    manager.setUsedReceiverCapability(1, R::ILS_LOCALIZER, 110100000);
    EXPECT_EQ(manager.getTask(1), loc);
    // Comparing the new pointer with loc would prove little, because a new task may land at the
    // address of a freed one. The fake's centre frequency shows that the change reached the
    // dongle.
    manager.setUsedReceiverCapability(1, R::ILS_LOCALIZER, 109300000);
    EXPECT_NE(manager.getTask(1), nullptr);
    EXPECT_EQ(fake_rtlsdr::state().centre[1], 109300000u);
    manager.setUsedReceiverCapability(1, R::ILS_GLIDESLOPE, 109300000);
    EXPECT_EQ(manager.getUsedCapability(1), R::ILS_GLIDESLOPE);
    EXPECT_EQ(manager.getReceiverData(1, 0)->getType(), ISensorData::GLIDESLOPE);

    // A capability the manager does not take up here still ends the running glideslope task: the
    // radio goes to OFF with no task and no data types.
    manager.setUsedReceiverCapability(1, R::UAT_978, 978000000);
    EXPECT_EQ(manager.getTask(1), nullptr);
    EXPECT_EQ(manager.getUsedCapability(1), R::OFF);
    EXPECT_EQ(manager.getReceiverDataTypeCount(1), 0u);
    manager.setUsedReceiverCapability(0, R::OFF, 0);
    EXPECT_EQ(manager.getUsedCapability(0), R::OFF);
    manager.Update();
    // Both radios are off while the manager still exists, so each open must already have been
    // matched by a close, including those of replaced tasks.
    EXPECT_EQ(fake_rtlsdr::state().opens.load(), fake_rtlsdr::state().closes.load());
}

// If a stop relied on a single cancel, this test would hang rather than fail, since the fake's
// read ends only on a cancel that arrives while it is running.
TEST_F(RtlSdrFake, StopBeforeTheReadHasBegunStillEnds) {
    // Keeps the reader out of the running state for 30 ms, long enough for the destructor's first
    // cancel to come too early.
    fake_rtlsdr::state().readStartDelay = std::chrono::milliseconds(30);
    RtlSdr sdr(fake_rtlsdr::api());
    {
        ADSB adsb(&sdr, 0);  // destroyed at once: its reader is still on its way into the read
        EXPECT_TRUE(adsb.isRadioOpen());
    }
    // The number of cancels depends on timing, as early ones are lost and have to be repeated, so
    // only a lower bound is checked. The close is exact.
    EXPECT_GE(fake_rtlsdr::state().cancels.load(), 1);
    EXPECT_EQ(fake_rtlsdr::state().closes.load(), 1);
    {
        // Opens the same dongle again through the same RtlSdr, which works only if the first task
        // has closed it. The close counter carries on, hence 2 below.
        LocGsTask loc(true, &sdr, 0, 110100000);
        EXPECT_TRUE(loc.isOpen());
    }
    EXPECT_EQ(fake_rtlsdr::state().closes.load(), 2);
}

}  // namespace rtlsdr_test
