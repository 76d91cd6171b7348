#pragma once
// The recent history of one measured quantity as time-stamped samples, oldest first.
//
// A sample that comes no more than the minimum time step after the newest one is dropped, so a
// caller can offer a sample every frame and the list keeps its own pace. At most maxCount
// samples are kept (3 x sigma / minimum step at construction: about three blur widths). Two
// further lists can be linked: the derivative list receives the difference quotient of the two
// newest samples at the middle of their times, the integral list its own newest value plus the
// trapezoid of the two newest samples at the newest time. Linked lists are ordinary sample lists
// with settings of their own, so chains give second derivatives and so on.
// calcLastValueBlured() is the Gaussian-weighted mean of the kept values centred on the newest
// sample; the result is cached until the samples change.
//
// Times must run forward. A sample whose time lies more than the minimum step before the newest
// one (a GNSS time of day falling back to 0 at midnight) starts the series afresh: the kept
// samples are dropped and the linked lists are not fed across the jump, so no difference
// quotient ever spans it. Samples with a non-finite time or value are dropped.
//
// No lock: each owner uses its lists from one thread. Instances exist for
// SampleList<double, double> and SampleList<irr::core::vector3d<double>, double> (the member
// definitions live in SampleList.cpp); include <vector3d.h> to use the vector form.
#include <deque>
#include <memory>

template <class V, class T>
class SampleList {
public:
    // The list takes over the linked lists (each may be null) and deletes them with itself.
    // The first sample is stored at once; the linked lists are not fed by it.
    SampleList(V firstValue, T firstTime, SampleList* integralList, SampleList* derivativeList, T minTimeStep, T sigma,
               bool angleWrap, T extraSpan);
    ~SampleList();
    SampleList(const SampleList&) = delete;
    SampleList& operator=(const SampleList&) = delete;

    // The number of samples that sigma / minTimeStep give room for: 3 x sigma / minTimeStep
    // truncated, 0 when that is not a positive number, and at most the largest int.
    static int capacityFor(T sigma, T minTimeStep);

    // Offers one sample; see the top of the file for what is dropped and what is fed on.
    void addSample(V value, T time);
    // Gaussian-weighted mean of the kept values (weights exp(-0.5 ((tNewest - t) / sigma)^2)).
    // Zero for an empty list (possible only with a maxCount of 0).
    V calcLastValueBlured();
    // Takes back the newest sample, and what it fed into the linked lists. False (nothing
    // changes) when at most one sample is kept.
    bool popLastSample();

    // ---- Reading ----
    int getCount() const { return count; }
    bool isEmpty() const { return times.empty(); }
    // The newest value (zero when the list is empty) and time (0 when the list is empty).
    V getNewestValue() const { return values.empty() ? V() : values.back(); }
    T getNewestTime() const { return times.empty() ? T(0) : times.back(); }
    // Oldest first; entry i of both is one sample.
    const std::deque<V>& getValues() const { return values; }
    const std::deque<T>& getTimes() const { return times; }
    // Weighted mean time of the samples behind the last calcLastValueBlured() result.
    T getBlurredTime() const { return blurredTime; }
    SampleList* getIntegralList() const { return integralList; }
    SampleList* getDerivativeList() const { return derivativeList; }
    const V& getInitialValue() const { return initialValue; }
    T getInitialTime() const { return initialTime; }

    // Set whenever a sample was taken or taken back; only the owner clears it.
    bool wasSampleAdded() const { return sampleAdded; }
    void clearSampleAdded() { sampleAdded = false; }

    // ---- Settings an owner may change after construction ----
    T getMinTimeStep() const { return minTimeStep; }
    void setMinTimeStep(T step) { minTimeStep = step; }
    T getSigma() const { return sigma; }
    // A new width makes the cached blur stale.
    void setSigma(T width);
    // Kept for the owner; no operation of the list uses it.
    T getExtraSpan() const { return extraSpan; }
    void setExtraSpan(T span) { extraSpan = span; }
    // Samples beyond a lowered maxCount leave with the next accepted sample.
    int getMaxCount() const { return maxCount; }
    void setMaxCount(int most) { maxCount = most; }
    bool isAngleWrap() const { return angleWrap; }

private:
    // Which linked lists took a sample from the parent sample at the same position.
    enum : unsigned char { FED_DERIVATIVE = 1, FED_INTEGRAL = 2 };

    // addSample with the answer whether the sample was taken.
    bool offer(const V& value, T time);
    void dropOldest();

    V initialValue;
    T initialTime;
    std::deque<V> values;
    std::deque<T> times;
    std::deque<unsigned char> feeds;
    int maxCount;
    int count;
    SampleList* integralList;
    SampleList* derivativeList;
    T minTimeStep;
    T sigma;
    T extraSpan;
    V blurredValue;
    T blurredTime;
    bool blurDirty;
    bool sampleAdded;
    bool angleWrap;
};

// A rate (a turn, a climb) from received values only: the first value starts `list`, with a
// derivative list (0.025 s step, 1 s width) that takes no start value for a difference, and each
// later one is offered to it. True when the value gave the derivative a new sample; a value or
// time that is not finite never starts the list.
bool addRateSample(std::unique_ptr<SampleList<double, double>>& list, double value, double time, double minTimeStep,
                   double sigma, bool angleWrap, double extraSpan);
