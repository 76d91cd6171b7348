#include <gtest/gtest.h>
#include <vector3d.h>

#include <cmath>

#include "fusion/EfficientLowPassFilter.h"
#include "fusion/FIFOBuffer.h"

namespace {

TEST(FIFOBufferTest, KeepsTheLastValuesNewestFirst) {
    FIFOBuffer<double> ring(3, 0.0);
    EXPECT_EQ(ring.get(0), 0.0);  // the fill value until pushed over
    ring.push(1);
    ring.push(2);
    ring.push(3);
    EXPECT_EQ(ring.get(0), 3.0);
    EXPECT_EQ(ring.get(1), 2.0);
    EXPECT_EQ(ring.get(2), 1.0);
    ring.push(4);
    EXPECT_EQ(ring.get(0), 4.0);
    EXPECT_EQ(ring.get(1), 3.0);
    EXPECT_EQ(ring.get(2), 2.0);
    EXPECT_EQ(ring.get(3), 4.0);   // k wraps round the ring
    EXPECT_EQ(ring.get(-1), 2.0);  // also backwards
}

TEST(FIFOBufferTest, FillShowsWhereNoHistoryIsYet) {
    FIFOBuffer<int> ring(15, -1);
    ring.push(7);
    EXPECT_EQ(ring.get(0), 7);
    for (int k = 1; k < 15; ++k) EXPECT_EQ(ring.get(k), -1) << k;
    ring.get(1) = 9;  // slots can be rewritten in place
    EXPECT_EQ(ring.get(1), 9);
}

TEST(FIFOBufferTest, ARingWithoutSlotsKeepsNothing) {
    for (int size : {0, -4}) {
        FIFOBuffer<double> ring(size, 5.0);
        ring.push(1.0);
        EXPECT_EQ(ring.getSize(), 0);
        EXPECT_EQ(ring.get(0), 5.0);
        EXPECT_EQ(ring.get(3), 5.0);
    }
}

TEST(FIFOBufferTest, CopiesAreIndependent) {
    FIFOBuffer<double> a(2, 0.0);
    a.push(1.0);
    FIFOBuffer<double> b = a;
    b.push(2.0);
    EXPECT_EQ(a.get(0), 1.0);
    EXPECT_EQ(b.get(0), 2.0);
    EXPECT_EQ(b.get(1), 1.0);
}

TEST(EfficientLowPassFilterTest, FirstUpdateTakesTheInputThenDecaysByElapsedTime) {
    EfficientLowPassFilter<double, double> filter(std::log(10.0), 0.001, 1013.25);
    EXPECT_EQ(filter.value, 1013.25);  // held until the first update
    filter.update(0.0, 0.0);
    EXPECT_EQ(filter.value, 0.0);
    EXPECT_TRUE(filter.started);
    filter.update(1.0, 1.0);
    EXPECT_NEAR(filter.value, 0.9, 1e-15);  // a tenth of the old value's weight after 1 s
    filter.update(5.0, 1.0005);             // within the minimum step
    EXPECT_NEAR(filter.value, 0.9, 1e-15);
    EXPECT_EQ(filter.time, 1.0);
    filter.update(5.0, 0.5);  // back in time
    EXPECT_EQ(filter.time, 1.0);
}

TEST(EfficientLowPassFilterTest, StepsOfAnyLengthAddUp) {
    // For a constant input the distance to it shrinks by exp(-rate x elapsed), however the
    // elapsed time was cut up.
    EfficientLowPassFilter<double, double> once(std::log(5.0), 0.001);
    EfficientLowPassFilter<double, double> inSteps(std::log(5.0), 0.001);
    once.update(10.0, 0.0);
    inSteps.update(10.0, 0.0);
    once.update(0.0, 2.0);
    for (double t : {0.25, 0.5, 1.25, 2.0}) inSteps.update(0.0, t);
    EXPECT_NEAR(once.value, 10.0 / 25.0, 1e-12);
    EXPECT_NEAR(inSteps.value, once.value, 1e-12);
}

TEST(EfficientLowPassFilterTest, IgnoresNonFiniteInput) {
    EfficientLowPassFilter<irr::core::vector3d<double>, double> filter(std::log(10.0), 0.001);
    filter.update(irr::core::vector3d<double>(std::nan(""), 0, 0), 0.0);
    EXPECT_FALSE(filter.started);
    filter.update(irr::core::vector3d<double>(0, 10, -10), 0.0);
    filter.update(irr::core::vector3d<double>(1, 0, 0), std::nan(""));
    filter.update(irr::core::vector3d<double>(0, HUGE_VAL, 0), 1.0);
    filter.update(irr::core::vector3d<double>(1, 0, 0), 1.0);
    EXPECT_NEAR(filter.value.X, 0.9, 1e-15);
    EXPECT_NEAR(filter.value.Y, 1.0, 1e-14);
    EXPECT_NEAR(filter.value.Z, -1.0, 1e-14);
}

}  // namespace
