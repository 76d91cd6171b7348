#include "fusion/SampleList.h"

#include <gtest/gtest.h>
#include <vector3d.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>

namespace {

using Scalars = SampleList<double, double>;
using Vectors = SampleList<irr::core::vector3d<double>, double>;
using Vec = irr::core::vector3d<double>;

// A plain list without linked lists.
Scalars* plain(double first, double firstTime, double minStep, double sigma, bool wrap = false) {
    return new Scalars(first, firstTime, nullptr, nullptr, minStep, sigma, wrap, sigma);
}

TEST(SampleListTest, CapacityIsThreeWidthsAtTheMinimumStep) {
    // The pairs and counts the owners of the lists rely on.
    struct Case {
        double sigma, step;
        int expected;
    } cases[] = {
        {3.0, 0.01, 900},
        {3.0, 1.0, 9},
        {1.0, 0.025, 120},
        {1.0, 0.001, 3000},
        {2.0 / 3.0, 0.05, 40},
        {1.0 / 3.0, 0.05, 20},
        {2.0, 0.001, 6000},
        {1.6666666666666665, 0.001, 5000},
        // Settings no owner should pass still give a defined count.
        {1.0, 0.0, INT_MAX},
        {1.0, -0.5, 0},
        {std::nan(""), 0.1, 0},
        {1.0e12, 1.0e-6, INT_MAX},
    };
    for (const Case& c : cases) {
        Scalars list(0.0, 0.0, nullptr, nullptr, c.step, c.sigma, false, c.sigma);
        EXPECT_EQ(list.getMaxCount(), c.expected) << c.sigma << " / " << c.step;
        EXPECT_EQ(Scalars::capacityFor(c.sigma, c.step), c.expected);
    }
}

TEST(SampleListTest, StartsWithItsFirstSampleOnly) {
    Vectors list(Vec(1, 2, 3), 7.5, nullptr, nullptr, 0.01, 1.0, false, 1.0);
    EXPECT_EQ(list.getCount(), 1);
    EXPECT_EQ(list.getNewestValue(), Vec(1, 2, 3));
    EXPECT_EQ(list.getNewestTime(), 7.5);
    EXPECT_TRUE(list.wasSampleAdded());
    // Blurring the lone first sample gives it back, stamped with its own time.
    EXPECT_EQ(list.calcLastValueBlured(), Vec(1, 2, 3));
    EXPECT_EQ(list.getBlurredTime(), 7.5);
}

TEST(SampleListTest, DropsSamplesWithinTheMinimumStep) {
    struct Case {
        double time;  // after a newest sample at 1.0, minimum step 0.25
        bool taken;
    } cases[] = {
        {1.0, false},       // equal time stamps: nothing to divide by, nothing taken
        {1.125, false},     // too soon
        {1.25, false},      // exactly the minimum step is still too soon
        {1.2500001, true},  // just beyond it
        {5.0, true},        //
        {0.875, false},     // a hair back in time is jitter, not a new series
    };
    for (const Case& c : cases) {
        Scalars list(0.0, 1.0, nullptr, new Scalars(0.0, 0.0, nullptr, nullptr, 0.001, 1.0, false, 1.0), 0.25, 1.0,
                     false, 1.0);
        list.clearSampleAdded();
        list.addSample(42.0, c.time);
        EXPECT_EQ(list.getCount(), c.taken ? 2 : 1) << c.time;
        EXPECT_EQ(list.wasSampleAdded(), c.taken) << c.time;
        EXPECT_EQ(list.getDerivativeList()->getCount(), c.taken ? 2 : 1) << c.time;
        EXPECT_EQ(list.getNewestValue(), c.taken ? 42.0 : 0.0) << c.time;
    }
}

TEST(SampleListTest, NonFiniteSamplesAreDropped) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    Vectors list(Vec(0, 0, 0), 0.0, new Vectors(Vec(), 0.0, nullptr, nullptr, 0.001, 1.0, false, 1.0),
                 new Vectors(Vec(), 0.0, nullptr, nullptr, 0.001, 1.0, false, 1.0), 0.01, 1.0, false, 1.0);
    list.addSample(Vec(1, nan, 0), 1.0);
    list.addSample(Vec(1, 1, 1), nan);
    list.addSample(Vec(1, 1, 1), inf);
    list.addSample(Vec(inf, 0, 0), 2.0);
    EXPECT_EQ(list.getCount(), 1);
    list.addSample(Vec(2, 2, 2), 2.0);
    EXPECT_EQ(list.getCount(), 2);
    EXPECT_EQ(list.calcLastValueBlured(), list.calcLastValueBlured());
    EXPECT_TRUE(std::isfinite(list.calcLastValueBlured().Y));
    EXPECT_EQ(list.getIntegralList()->getNewestValue(), Vec(2, 2, 2));  // 0.5 x (2 + 0) x 2 s
}

TEST(SampleListTest, KeepsAtMostMaxCountDroppingTheOldest) {
    // Width 3 s at steps of 0.01 s: 900 samples. The construction sample is the first to go, with
    // the 900th accepted sample.
    Vectors list(Vec(-1, -1, -1), 0.0, nullptr, nullptr, 0.01, 3.0, false, 3.0);
    ASSERT_EQ(list.getMaxCount(), 900);
    for (int i = 1; i <= 899; ++i) list.addSample(Vec(i, 0, 0), 0.02 * i);
    EXPECT_EQ(list.getCount(), 900);
    EXPECT_EQ(list.getValues().front(), Vec(-1, -1, -1));
    list.addSample(Vec(900, 0, 0), 0.02 * 900);
    EXPECT_EQ(list.getCount(), 900);
    EXPECT_EQ(list.getValues().front(), Vec(1, 0, 0));
    EXPECT_EQ(list.getTimes().front(), 0.02);
    EXPECT_EQ(list.getValues().size(), 900u);
    EXPECT_EQ(list.getTimes().size(), 900u);
}

TEST(SampleListTest, MaxCountOneReplacesAndNeverFeedsTheLinkedLists) {
    Scalars list(5.0, 0.0, new Scalars(0.0, 0.0, nullptr, nullptr, 0.001, 1.0, false, 1.0),
                 new Scalars(0.0, 0.0, nullptr, nullptr, 0.001, 1.0, false, 1.0), 0.1, 1.0, false, 1.0);
    list.setMaxCount(1);
    list.addSample(6.0, 1.0);
    list.addSample(8.0, 2.0);
    EXPECT_EQ(list.getCount(), 1);
    EXPECT_EQ(list.getNewestValue(), 8.0);
    EXPECT_EQ(list.getDerivativeList()->getCount(), 1);
    EXPECT_EQ(list.getIntegralList()->getCount(), 1);
    EXPECT_EQ(list.calcLastValueBlured(), 8.0);
}

TEST(SampleListTest, MaxCountZeroEmptiesTheListAndBlursToZero) {
    std::unique_ptr<Scalars> list(plain(5.0, 10.0, 0.5, 1.0));
    list->setMaxCount(0);
    list->addSample(6.0, 11.0);
    EXPECT_EQ(list->getCount(), 0);
    EXPECT_TRUE(list->isEmpty());
    EXPECT_EQ(list->getNewestTime(), 0.0);
    EXPECT_EQ(list->getNewestValue(), 0.0);
    EXPECT_EQ(list->calcLastValueBlured(), 0.0);
    EXPECT_FALSE(list->popLastSample());
    // With nothing kept the next step is measured from 0.
    list->clearSampleAdded();
    list->addSample(7.0, 0.25);
    EXPECT_FALSE(list->wasSampleAdded());
    list->addSample(7.0, 0.75);
    EXPECT_TRUE(list->wasSampleAdded());
}

TEST(SampleListTest, FeedsDerivativeAtTheMidpointAndTrapezoidalIntegral) {
    // First sample (2, 0 s), linked lists starting at (0, 0 s), minimum step 0.025 s everywhere.
    auto* integral = new Scalars(0.0, 0.0, nullptr, nullptr, 0.025, 1.0, false, 1.0);
    auto* derivative = new Scalars(0.0, 0.0, nullptr, nullptr, 0.025, 1.0, false, 1.0);
    Scalars list(2.0, 0.0, integral, derivative, 0.025, 1.0, false, 1.0);
    EXPECT_EQ(derivative->getCount(), 1);  // the construction sample feeds nothing

    list.addSample(4.0, 1.0);
    EXPECT_EQ(derivative->getCount(), 2);
    EXPECT_EQ(derivative->getNewestValue(), 2.0);
    EXPECT_EQ(derivative->getNewestTime(), 0.5);
    EXPECT_EQ(integral->getNewestValue(), 3.0);
    EXPECT_EQ(integral->getNewestTime(), 1.0);

    list.addSample(10.0, 3.0);
    EXPECT_EQ(derivative->getNewestValue(), 3.0);  // 6 over 2 s
    EXPECT_EQ(derivative->getNewestTime(), 2.0);
    EXPECT_EQ(integral->getNewestValue(), 17.0);  // 3 + 0.5 x (10 + 4) x 2
    EXPECT_EQ(integral->getNewestTime(), 3.0);
}

TEST(SampleListTest, ChainedDerivativesGiveTheSecondDerivative) {
    // y = t^2 sampled each second: first derivative 1, 3, 5 at the half seconds, second 2, 2.
    auto* second = new Scalars(0.0, 0.0, nullptr, nullptr, 0.01, 1.0, false, 1.0);
    auto* first = new Scalars(0.0, 0.0, nullptr, second, 0.01, 1.0, false, 1.0);
    Scalars y(0.0, 0.0, nullptr, first, 0.01, 1.0, false, 1.0);
    for (int t = 1; t <= 3; ++t) y.addSample(double(t * t), double(t));
    // The first derivative list starts at (0, 0 s), so it differences 1 at 0.5 s against it too.
    const std::deque<double> firstValues{0.0, 1.0, 3.0, 5.0};
    const std::deque<double> firstTimes{0.0, 0.5, 1.5, 2.5};
    EXPECT_EQ(first->getValues(), firstValues);
    EXPECT_EQ(first->getTimes(), firstTimes);
    const std::deque<double> secondValues{0.0, 2.0, 2.0, 2.0};
    const std::deque<double> secondTimes{0.0, 0.25, 1.0, 2.0};
    EXPECT_EQ(second->getValues(), secondValues);
    EXPECT_EQ(second->getTimes(), secondTimes);
}

TEST(SampleListTest, LinkedListsKeepTheirOwnMinimumStep) {
    // Parent samples every 0.5 s; the derivative list wants 0.75 s between its samples.
    auto* derivative = new Scalars(0.0, 0.0, nullptr, nullptr, 0.75, 10.0, false, 10.0);
    Scalars list(0.0, 0.0, nullptr, derivative, 0.1, 10.0, false, 10.0);
    for (int i = 1; i <= 6; ++i) list.addSample(double(i), 0.5 * i);
    EXPECT_EQ(list.getCount(), 7);
    // Midpoints 0.25, 0.75, ..., 2.75 are offered; 0.75 is exactly one step after 0 and dropped.
    const std::deque<double> times{0.0, 1.25, 2.25};
    EXPECT_EQ(derivative->getTimes(), times);
}

TEST(SampleListTest, AngleWrapNormalisesTheDifference) {
    struct Case {
        double from, to;
        bool wrap;
        double rate;  // per second over 1 s
    } cases[] = {
        {179.0, -179.0, true, 2.0},   {-179.0, 179.0, true, -2.0}, {350.0, 10.0, true, 20.0},
        {350.0, 10.0, false, -340.0}, {10.0, 20.0, true, 10.0},
    };
    for (const Case& c : cases) {
        auto* derivative = new Scalars(0.0, 0.0, nullptr, nullptr, 0.001, 1.0, c.wrap, 1.0);
        Scalars list(c.from, 0.0, nullptr, derivative, 0.01, 1.0, c.wrap, 1.0);
        list.addSample(c.to, 1.0);
        EXPECT_DOUBLE_EQ(derivative->getNewestValue(), c.rate) << c.from << " -> " << c.to;
        EXPECT_EQ(derivative->getNewestTime(), 0.5);
    }
    // Vectors wrap component by component; values themselves stay as given.
    auto* derivative = new Vectors(Vec(), 0.0, nullptr, nullptr, 0.001, 1.0, true, 1.0);
    Vectors list(Vec(179, 350, 0), 0.0, nullptr, derivative, 0.01, 1.0, true, 1.0);
    list.addSample(Vec(-179, 10, 90), 2.0);
    const Vec d = derivative->getNewestValue();
    EXPECT_DOUBLE_EQ(d.X, 1.0);
    EXPECT_DOUBLE_EQ(d.Y, 10.0);
    EXPECT_DOUBLE_EQ(d.Z, 45.0);
    EXPECT_EQ(derivative->getNewestTime(), 1.0);
    EXPECT_EQ(list.getNewestValue(), Vec(-179, 10, 90));
}

TEST(SampleListTest, BlurIsTheGaussianWeightedMean) {
    // Weights for sigma 1 around the newest time 2: exp(-2), exp(-0.5), 1. Expected values worked
    // out independently (Python, math.exp).
    std::unique_ptr<Scalars> scalars(plain(0.0, 0.0, 0.1, 1.0));
    scalars->addSample(3.0, 1.0);
    scalars->addSample(6.0, 2.0);
    EXPECT_NEAR(scalars->calcLastValueBlured(), 4.489204241457372, 1e-13);
    EXPECT_NEAR(scalars->getBlurredTime(), 1.496401413819124, 1e-13);

    Vectors vectors(Vec(0, 0, 0), 0.0, nullptr, nullptr, 0.1, 1.0, false, 1.0);
    vectors.addSample(Vec(3, -1, 10), 1.0);
    vectors.addSample(Vec(6, 2, -4), 2.0);
    const Vec b = vectors.calcLastValueBlured();
    EXPECT_NEAR(b.X, 4.489204241457372, 1e-13);
    EXPECT_NEAR(b.Y, 0.7999865580516543, 1e-13);
    EXPECT_NEAR(b.Z, 1.1856863069665702, 1e-13);
    EXPECT_NEAR(vectors.getBlurredTime(), 1.496401413819124, 1e-13);
    // A second call without a new sample gives the same result.
    EXPECT_EQ(vectors.calcLastValueBlured(), b);
}

TEST(SampleListTest, BlurOfAThousandSamplesAGapAndJitterMatchesTheDirectSum) {
    // A unit's millisecond samples with jitter, one 40 ms gap and one sample 0.3 ms after its
    // predecessor's minimum step: the blur must agree with the plain Gaussian sum of what is kept.
    std::unique_ptr<Scalars> list(plain(0.0, 0.0, 0.001, 0.33));
    double t = 0.0;
    for (int i = 1; i <= 1500; ++i) {
        t += i == 700 ? 0.040 : 0.0011 + 0.0004 * std::sin(i * 0.7);
        list->addSample(std::cos(i * 0.01) * 100.0 + i, t);
    }
    const auto& times = list->getTimes();
    const auto& values = list->getValues();
    double sum = 0, sumT = 0, sumW = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double q = (times.back() - times[i]) / 0.33;
        const double w = std::exp(-0.5 * q * q);
        sum += values[i] * w;
        sumT += times[i] * w;
        sumW += w;
    }
    EXPECT_NEAR(list->calcLastValueBlured(), sum / sumW, 1e-11 * std::fabs(sum / sumW));
    EXPECT_NEAR(list->getBlurredTime(), sumT / sumW, 1e-12);
}

TEST(SampleListTest, AFarOlderSampleHasNoVisibleWeight) {
    // Ten widths back: weight about 2e-22.
    std::unique_ptr<Scalars> list(plain(1000.0, 0.0, 0.01, 1.0));
    list->addSample(5.0, 10.0);
    EXPECT_EQ(list->calcLastValueBlured(), 5.0);
    EXPECT_EQ(list->getBlurredTime(), 10.0);
}

TEST(SampleListTest, DegenerateWidthsStillBlurToAFiniteValue) {
    for (double sigma : {0.0, -1.0, std::nan("")}) {
        std::unique_ptr<Scalars> list(plain(1.0, 0.0, 0.01, 1.0));
        list->addSample(3.0, 1.0);
        const double widthOne = (1.0 * std::exp(-0.5) + 3.0) / (1.0 + std::exp(-0.5));
        EXPECT_NEAR(list->calcLastValueBlured(), widthOne, 1e-14);
        list->setSigma(sigma);  // makes the cache stale
        const double b = list->calcLastValueBlured();
        if (sigma == -1.0) {
            EXPECT_NEAR(b, widthOne, 1e-14);  // the width enters squared
        } else {
            EXPECT_EQ(b, 3.0) << sigma;  // only the newest sample has weight
        }
    }
    // Equal time stamps can only be kept with a negative minimum step: no quotient, no NaN.
    auto* derivative = new Scalars(0.0, 0.0, nullptr, nullptr, 0.001, 1.0, false, 1.0);
    Scalars list(1.0, 1.0, nullptr, derivative, -1.0, 1.0, false, 1.0);
    list.setMaxCount(10);
    list.addSample(2.0, 1.0);
    EXPECT_EQ(list.getCount(), 2);
    EXPECT_EQ(derivative->getCount(), 1);
    EXPECT_EQ(list.calcLastValueBlured(), 1.5);
}

TEST(SampleListTest, PopTakesBackTheNewestSample) {
    std::unique_ptr<Scalars> one(plain(1.0, 0.0, 0.01, 1.0));
    EXPECT_FALSE(one->popLastSample());
    EXPECT_EQ(one->getCount(), 1);
    EXPECT_EQ(one->getNewestValue(), 1.0);

    std::unique_ptr<Scalars> three(plain(1.0, 0.0, 0.01, 1.0));
    three->addSample(2.0, 1.0);
    const double blurOfTwo = three->calcLastValueBlured();
    three->addSample(9.0, 2.0);
    EXPECT_NE(three->calcLastValueBlured(), blurOfTwo);
    three->clearSampleAdded();
    EXPECT_TRUE(three->popLastSample());
    EXPECT_EQ(three->getCount(), 2);
    EXPECT_EQ(three->getNewestValue(), 2.0);
    EXPECT_EQ(three->getNewestTime(), 1.0);
    EXPECT_TRUE(three->wasSampleAdded());
    EXPECT_EQ(three->calcLastValueBlured(), blurOfTwo);  // the cache was made stale
}

TEST(SampleListTest, PopTakesBackOnlyWhatTheSampleFedIntoTheLinkedLists) {
    // The derivative list drops every second quotient (its own minimum step); the integral takes all.
    auto* integral = new Scalars(0.0, 0.0, nullptr, nullptr, 0.01, 10.0, false, 10.0);
    auto* derivative = new Scalars(0.0, 0.0, nullptr, nullptr, 0.6, 10.0, false, 10.0);
    Scalars list(0.0, 0.0, integral, derivative, 0.1, 10.0, false, 10.0);
    list.addSample(1.0, 0.5);  // quotient at 0.25: too close to the derivative list's 0, dropped
    list.addSample(3.0, 1.0);  // quotient at 0.75: taken
    list.addSample(4.0, 1.5);  // quotient at 1.25: dropped
    ASSERT_EQ(derivative->getCount(), 2);
    ASSERT_EQ(integral->getCount(), 4);

    EXPECT_TRUE(list.popLastSample());  // fed the integral only
    EXPECT_EQ(derivative->getCount(), 2);
    EXPECT_EQ(derivative->getNewestTime(), 0.75);
    EXPECT_EQ(integral->getCount(), 3);
    EXPECT_EQ(integral->getNewestTime(), 1.0);

    EXPECT_TRUE(list.popLastSample());  // fed both
    EXPECT_EQ(derivative->getCount(), 1);
    EXPECT_EQ(integral->getCount(), 2);
    EXPECT_EQ(integral->getNewestValue(), 0.25);  // 0.5 x (1 + 0) x 0.5
}

TEST(SampleListTest, ATimeThatJumpsBackStartsANewSeries) {
    // A GNSS time of day falling back to 0 at midnight: no quotient spans the jump, and the
    // derivative list follows the new series from its first pair on.
    auto* derivative = new Scalars(0.0, 0.0, nullptr, nullptr, 0.025, 1.0, false, 1.0);
    derivative->setMaxCount(120);
    Scalars altitude(0.0, 0.0, nullptr, derivative, 0.5, 1.0, false, 1.0);
    altitude.setMaxCount(10);
    altitude.addSample(1000.0, 86398.0);
    altitude.addSample(1002.0, 86399.0);
    ASSERT_DOUBLE_EQ(derivative->getNewestValue(), 2.0);

    altitude.addSample(1004.0, 0.5);
    EXPECT_EQ(altitude.getCount(), 1);
    EXPECT_EQ(altitude.getNewestTime(), 0.5);
    EXPECT_DOUBLE_EQ(derivative->getNewestValue(), 2.0);  // still the last sound quotient
    EXPECT_EQ(derivative->getNewestTime(), 86398.5);

    altitude.addSample(1007.0, 1.5);
    EXPECT_EQ(altitude.getCount(), 2);
    EXPECT_EQ(derivative->getCount(), 1);
    EXPECT_DOUBLE_EQ(derivative->getNewestValue(), 3.0);
    EXPECT_EQ(derivative->getNewestTime(), 1.0);
    EXPECT_DOUBLE_EQ(derivative->calcLastValueBlured(), 3.0);
}

TEST(SampleListTest, ChangingTheWidthMakesTheBlurStale) {
    std::unique_ptr<Scalars> list(plain(0.0, 0.0, 0.01, 1.0));
    list->addSample(10.0, 1.0);
    const double wide = list->calcLastValueBlured();
    list->setSigma(0.1);
    EXPECT_NE(list->calcLastValueBlured(), wide);
    EXPECT_NEAR(list->calcLastValueBlured(), 10.0, 1e-9);
    EXPECT_EQ(list->getMaxCount(), 300);  // the count stays until the owner sets it
    list->setMaxCount(Scalars::capacityFor(0.1, 0.01));
    EXPECT_EQ(list->getMaxCount(), 30);
}

}  // namespace
