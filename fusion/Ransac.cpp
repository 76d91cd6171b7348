/*
 * Keeps a bounded, spatially spread set of 3D samples and fits models to it by random sampling.
 * Samples enter through addSample, which holds at most one per grid cell; detectModel then draws
 * small random subsets, lets the model fit each one and counts the stored samples that agree.
 * SphereModel is such a model, solved directly from four points. EllipsoidModel starts from a
 * fitted sphere and adjusts centre and radii step by step over the readings near that sphere. The
 * store and the insertion order must hold the same cell ids, since eviction and drawing look up
 * one through the other.
 */
#include "fusion/Ransac.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "common/timing.h"

namespace {

using vec = irr::core::vector3d<double>;

// A grid index of one coordinate: truncated towards zero, less one, its low 10 bits.
uint32_t cellIndex(double c, double cellSize) {
    const double t = std::trunc(c / cellSize);
    if (!std::isfinite(t)) return 1023u;  // as for 0: such readings are never stored
    // fmod is exact, so the residue modulo 1024 survives for any magnitude.
    const auto i = static_cast<int64_t>(std::fmod(t, 1024.0)) - 1;
    // The mask wraps negative indices: at -2.5 cells t is -2, i is -3 and the result 1021; at 2.5
    // cells the result is 1. Cells 1024 apart therefore share an index.
    return static_cast<uint32_t>(i) & 1023u;
}

// Masking each index keeps a neighbour offset that runs past 0 or 1023 inside its own ten bits
// instead of spilling into the next axis.
uint32_t packId(uint32_t x, uint32_t y, uint32_t z) {
    return ((x & 1023u) << 20) | ((y & 1023u) << 10) | (z & 1023u);
}

double squared(const vec& v) {
    return v.X * v.X + v.Y * v.Y + v.Z * v.Z;
}

bool allFinite(const vec& v) {
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

// A search may fit a hundred failing candidates after every reading: the message of a failed
// fit is printed at most once a second, with the number of lines left out since.
void reportTooSmall(const vec& c1, const vec& c2, const vec& n, const vec& n2) {
    static std::mutex mutex;
    static bool printed = false;
    static uint64_t lastPrint = 0;
    static unsigned leftOut = 0;
    std::lock_guard<std::mutex> lock(mutex);
    const uint64_t now = getMilliSecs();
    // Without the printed flag, a first failure while the clock still reads below 1000 would be
    // counted as left out instead of shown.
    if (printed && now - lastPrint < 1000) {
        ++leftOut;
        return;
    }
    if (leftOut > 0) std::printf("(%u more \"Too small values\" lines left out)\n", leftOut);
    std::printf("Too small values: m0: %f %f %f, m1: %f %f %f, n0: %f %f %f, n1: %f %f %f\n", c1.X, c1.Y, c1.Z, c2.X,
                c2.Y, c2.Z, n.X, n.Y, n.Z, n2.X, n2.Y, n2.Z);
    printed = true;
    lastPrint = now;
    leftOut = 0;
}

}  // namespace

// ---- Ransac ----------------------------------------------------------------------------------

Ransac::Ransac(double radius, unsigned largestNumberOfSamples)
    : largestNumberOfSamples(largestNumberOfSamples), cellSize(radius / std::sqrt(3.0)), radius(radius) {
    // Seeds the process-wide generator that detectModel draws from, so constructing another Ransac
    // restarts the sequence for all users of rand.
    std::srand(static_cast<unsigned>(getEpochSecs()));
}

uint32_t Ransac::calcId(const vec& s) const {
    return packId(cellIndex(s.X, cellSize), cellIndex(s.Y, cellSize), cellIndex(s.Z, cellSize));
}

// Fills neighbors with the 5 * 5 * 5 - 1 = 124 cells around id. Two cells each way are enough for
// the search in addSample, because radius is only about 1.73 cell edges. Adding a negative offset
// as unsigned wraps, and packId masks the result: index 0 with offset -1 becomes 1023.
void Ransac::calcNeighborGridIds(uint32_t id) {
    const uint32_t ix = (id >> 20) & 1023u, iy = (id >> 10) & 1023u, iz = id & 1023u;
    int k = 0;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            for (int dz = -2; dz <= 2; ++dz) {
                if (dx == 0 && dy == 0 && dz == 0) continue;
                neighbors[k++] = packId(ix + static_cast<uint32_t>(dx), iy + static_cast<uint32_t>(dy),
                                        iz + static_cast<uint32_t>(dz));
            }
}

// Stores a sample in its cell, and keeps the count within largestNumberOfSamples by evicting one
// when a new cell is opened.
void Ransac::addSample(vec sample) {
    // A reading that is not allFinite has no cell and no place on a sphere.
    if (!allFinite(sample)) return;
    const uint32_t id = calcId(sample);
    const auto found = store.find(id);
    if (found != store.end()) {
        // A sample in an occupied cell replaces the old one and becomes the newest in the order;
        // the count stays as it is.
        insertionOrder.erase(found->second.first);
        insertionOrder.push_back(id);
        found->second = {std::prev(insertionOrder.end()), sample};
        return;
    }
    insertionOrder.push_back(id);
    store[id] = {std::prev(insertionOrder.end()), sample};
    if (static_cast<unsigned>(++count) <= largestNumberOfSamples) return;
    --count;
    calcNeighborGridIds(id);
    // The oldest sample goes unless a neighbour of the new one lies within radius; then the
    // nearest such neighbour goes, which thins crowded regions first.
    uint32_t candidate = insertionOrder.front();
    double best = 2.0 * radius;
    for (uint32_t n : neighbors) {
        const auto it = store.find(n);
        if (it == store.end()) continue;
        const double d = (sample - it->second.second).getLength();
        // The radius test also rejects a sample from a distant cell that merely shares the wrapped
        // id.
        if (d < best && d <= radius) {
            candidate = n;
            best = d;
        }
    }
    const auto gone = store.find(candidate);
    insertionOrder.erase(gone->second.first);
    store.erase(gone);
}

// Returns the samples of the best fit and leaves the model set to that fit. The result is empty
// for a null model, one that requires no samples, or too few stored samples. If no candidate gains
// a single supporter, it holds n zero vectors instead.
std::vector<vec> Ransac::detectModel(IRansacModel* model, double threshold, unsigned iterations) {
    if (!model) return {};
    const unsigned n = model->getRequiredSamples();
    if (store.size() < n || n == 0) return {};
    std::vector<vec> best(n, vec(0, 0, 0));
    unsigned bestCount = 0;
    const std::vector<uint32_t> ids(insertionOrder.begin(), insertionOrder.end());
    const auto stored = static_cast<unsigned>(ids.size());
    std::vector<unsigned> picks(n);
    std::vector<vec> candidate(n);
    for (unsigned iteration = 0; iteration < iterations; ++iteration) {
        for (unsigned p = 0; p < n; ++p) {
            bool repeated;
            // Draws again until the pick differs from the earlier ones; this ends only because at
            // least n samples are stored.
            do {
                picks[p] = static_cast<unsigned>(std::rand()) % stored;
                repeated = false;
                for (unsigned q = 0; q < p; ++q) repeated = repeated || picks[q] == picks[p];
            } while (repeated);
            candidate[p] = store.find(ids[picks[p]])->second.second;
        }
        if (!model->calculateParameters(&candidate)) continue;
        unsigned inside = 0;
        for (const auto& entry : store)
            if (model->isInsideConsensusSet(entry.second.second, threshold)) ++inside;
        // On a tie the earlier candidate stays.
        if (inside > bestCount) {
            bestCount = inside;
            best = candidate;
        }
    }
    // The model still holds the last candidate that was fitted, so it is fitted once more to the
    // best one.
    model->calculateParameters(&best);
    return best;
}

std::vector<vec> Ransac::getMeasurements() const {
    std::vector<vec> out;
    out.reserve(store.size());
    for (const auto& entry : store) out.push_back(entry.second.second);
    return out;
}

// ---- SphereModel -----------------------------------------------------------------------------

bool SphereModel::calculateParameters(std::vector<vec>* samples) {
    if (!samples || samples->size() < 4) return false;
    const vec &p0 = (*samples)[0], &p1 = (*samples)[1], &p2 = (*samples)[2], &p3 = (*samples)[3];
    // The normals of the planes through p0, p1, p2 and through p1, p2, p3. The sphere's centre
    // lies on the axis of each triple's circle, the line through the circle's centre along its
    // normal.
    const vec n = (p1 - p0).crossProduct(p2 - p0);
    const vec n2 = (p2 - p1).crossProduct(p3 - p1);
    const vec m01 = (p0 + p1) * 0.5, m12 = (p1 + p2) * 0.5, m23 = (p2 + p3) * 0.5;

    // Each l vector lies in the plane and is perpendicular to one chord, so it runs along that
    // chord's bisector; the two bisectors meet in the circle's centre c1.
    const vec l01 = (p1 - p0).crossProduct(n), l12 = (p2 - p1).crossProduct(n);
    vec delta = m12 - m01;
    const double s1 = (delta.dotProduct(l01) * l01.dotProduct(l12) - delta.dotProduct(l12) * squared(l01)) /
                      (squared(l01) * squared(l12) - l01.dotProduct(l12) * l01.dotProduct(l12));
    const vec c1 = m12 + l12 * s1;

    const vec k12 = (p2 - p1).crossProduct(n2), l23 = (p3 - p2).crossProduct(n2);
    delta = m23 - m12;
    const double s2 = (delta.dotProduct(k12) * k12.dotProduct(l23) - delta.dotProduct(l23) * squared(k12)) /
                      (squared(k12) * squared(l23) - k12.dotProduct(l23) * k12.dotProduct(l23));
    const vec c2 = m23 + l23 * s2;

    const double tooSmall = 1e-6;
    // Two (nearly) parallel planes have no single meeting point of the circle axes.
    const bool parallel = squared(n.crossProduct(n2)) < 1e-12 * squared(n) * squared(n2);
    // Collinear or coinciding points make a normal vanish and the divisions above yield infinity
    // or NaN. NaN passes every "less than" test, hence the separate allFinite checks.
    if (squared(c1) < tooSmall || squared(c2) < tooSmall || squared(n) < tooSmall || squared(n2) < tooSmall ||
        squared(l01) < tooSmall || squared(l12) < tooSmall || squared(k12) < tooSmall || squared(l23) < tooSmall ||
        parallel || !allFinite(c1) || !allFinite(c2)) {
        reportTooSmall(c1, c2, n, n2);
        return false;
    }
    delta = c2 - c1;
    // Finds the point on the second axis closest to the first. For (2,1,1), (1,2,1), (0,1,1),
    // (1,1,2): n is (0,0,2), n2 is (-1,1,1), t is (4/3 - 4) / 8 = -1/3, and the centre comes out
    // as (1,1,1) with radius 1.
    const double t = (n.dotProduct(n2) * n.dotProduct(delta) - n2.dotProduct(delta) * squared(n)) /
                     (squared(n) * squared(n2) - n.dotProduct(n2) * n.dotProduct(n2));
    const vec centre = c2 + n2 * t;
    const double r = (centre - p0).getLength();
    if (!allFinite(centre) || !std::isfinite(r)) {
        reportTooSmall(c1, c2, n, n2);
        return false;
    }
    // Members change only after all checks, so a failed fit keeps the previous sphere.
    centerX = centre.X;
    centerY = centre.Y;
    centerZ = centre.Z;
    radius = r;
    return true;
}

// Measures against the last successful fit, so calculateParameters must come first. With radius 50
// and threshold 2, distances strictly between 48 and 52 count.
bool SphereModel::isInsideConsensusSet(const vec& sample, const double& threshold) {
    return std::fabs((sample - vec(centerX, centerY, centerZ)).getLength() - radius) < threshold;
}

// ---- EllipsoidModel --------------------------------------------------------------------------

EllipsoidModel::EllipsoidModel(const SphereModel& sphere, const std::vector<vec>& readings, unsigned iterations,
                               double tolerance)
    : centerX(sphere.centerX),
      centerY(sphere.centerY),
      centerZ(sphere.centerZ),
      radiusX(sphere.radius),
      radiusY(sphere.radius),
      radiusZ(sphere.radius) {
    // The selection is made once, against the starting sphere: a tolerance of 0.2 keeps readings
    // at 0.8 to 1.2 radii from its centre.
    std::vector<vec> kept;
    for (const vec& r : readings) {
        const double l = transformToUnitSphere(r).getLength();
        if (l >= 1 - tolerance && l <= 1 + tolerance) kept.push_back(r);
    }
    const double h = 0.01 * sphere.radius, k = 0.01;
    double* centre[3] = {&centerX, &centerY, &centerZ};
    double* radii[3] = {&radiusX, &radiusY, &radiusZ};
    for (unsigned i = 0; i < iterations; ++i) {
        vec centreGradient, radiusGradient;
        double* cg[3] = {&centreGradient.X, &centreGradient.Y, &centreGradient.Z};
        double* rg[3] = {&radiusGradient.X, &radiusGradient.Y, &radiusGradient.Z};
        // Central differences: one parameter at a time is moved both ways and restored, so both
        // gradients belong to the same ellipsoid before anything is updated.
        for (int a = 0; a < 3; ++a) {
            const double keep = *centre[a];
            *centre[a] = keep + h;
            const double plus = evaluateCosts(kept);
            *centre[a] = keep - h;
            const double minus = evaluateCosts(kept);
            *centre[a] = keep;
            *cg[a] = (plus - minus) / (2 * h);
        }
        // The factor 50 in this loop is 1 / (2 * k) for k = 0.01; changing k means changing it
        // too.
        for (int a = 0; a < 3; ++a) {
            const double keep = *radii[a];
            *radii[a] = keep + k;
            const double plus = evaluateCosts(kept);
            *radii[a] = keep - k;
            const double minus = evaluateCosts(kept);
            *radii[a] = keep;
            *rg[a] = (plus - minus) * 50;
        }
        // Only the direction is kept, so a step moves the centre by h in total, however steep the
        // costs. The zero test avoids dividing by zero, as when no reading was kept and all costs
        // are 0.
        if (squared(centreGradient) != 0) centreGradient /= centreGradient.getLength();
        if (squared(radiusGradient) != 0) radiusGradient /= radiusGradient.getLength();
        centerX += h * centreGradient.X;
        centerY += h * centreGradient.Y;
        centerZ += h * centreGradient.Z;
        radiusX += k * radiusGradient.X;
        radiusY += k * radiusGradient.Y;
        radiusZ += k * radiusGradient.Z;
    }
}

// A point on the ellipsoid's surface maps to length 1: with centre 10 and radius 50 on X, a
// reading 60 on that axis gives 1. The radii must not be zero.
vec EllipsoidModel::transformToUnitSphere(const vec& s) const {
    return vec((s.X - centerX) / radiusX, (s.Y - centerY) / radiusY, (s.Z - centerZ) / radiusZ);
}

double EllipsoidModel::evaluateCosts(const std::vector<vec>& readings) const {
    double sum = 0;
    for (const vec& r : readings) sum += transformToUnitSphere(r).getLength() - 1.0;
    return sum;
}
