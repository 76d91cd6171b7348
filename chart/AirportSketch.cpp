#include "chart/AirportSketch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "chart/AirportElement.h"
#include "chart/Runway.h"
#include "common/mathUtils.h"

namespace {

bool hasStoredThreshold(const Runway& r) {
    return r.hasThreshold0 || r.hasThreshold1;
}

// A negative length reads as a huge unsigned one and so counts as long.
bool longerThan150Feet(const Runway& r) {
    return static_cast<uint32_t>(r.length) > 150u;
}

}  // namespace

AirportSketch::AirportSketch(AirportElement* airport) : eastPoint(airport->position), airport(airport) {
    std::vector<Runway>& runways = airport->runways;
    if (runways.empty()) return;
    const bool allWater = std::all_of(runways.begin(), runways.end(),
                                      [](const Runway& r) { return r.surface == Runway::WATER; });
    const bool waterByLength = allWater || runways.size() <= 2;
    for (Runway& r : runways) {
        const bool chosen = r.surface != Runway::WATER
                                ? longerThan150Feet(r) || hasStoredThreshold(r)
                                : hasStoredThreshold(r) || (waterByLength && longerThan150Feet(r));
        if (chosen) addRunwaySketch(RunwaySketch(airport, &r));
    }
}

void AirportSketch::addRunwaySketch(RunwaySketch sketch) {
    runwaySketches.push_back(sketch);
    grow(sketch);
}

void AirportSketch::grow(const RunwaySketch& s) {
    for (const irr::core::vector3d<double>* p : {&s.end0, &s.end1}) {
        const float x = static_cast<float>(p->X);
        const float z = static_cast<float>(p->Z);
        bbMinX = std::min(bbMinX, x);
        bbMaxX = std::max(bbMaxX, x);
        bbMinZ = std::min(bbMinZ, z);
        bbMaxZ = std::max(bbMaxZ, z);
    }
    const float r0 = static_cast<float>(std::sqrt(s.end0.X * s.end0.X + s.end0.Z * s.end0.Z));
    const float r1 = static_cast<float>(std::sqrt(s.end1.X * s.end1.X + s.end1.Z * s.end1.Z));
    if (r0 > bcRadius || r1 > bcRadius) {
        bcRadius = std::max(bcRadius, std::max(r0, r1));
        eastPoint = Vector3df642ChartPosition(airport->position, irr::core::vector3d<double>(bcRadius, 0.0, 0.0));
    }
}

float AirportSketch::calculatePositionFactor(irr::core::rect<int> area) {
    if (runwaySketches.empty()) return 1.0f;
    const int w = static_cast<int>(area.getWidth() * 0.7);
    const int h = static_cast<int>(area.getHeight() * 0.7);
    const int halfW = w / 2;
    const int halfH = h / 2;
    float f = 1.0f;
    if (bbMinX < -1) f = std::min(f, -halfW / bbMinX);
    if (bbMaxX > 1) f = std::min(f, halfW / bbMaxX);
    if (bbMinZ < -1) f = std::min(f, -halfH / bbMinZ);
    if (bbMaxZ > 1) f = std::min(f, halfH / bbMaxZ);
    return f;
}

ChartPosition AirportSketch::getOrigin() {
    return airport->position;
}
