#pragma once
// Point-in-polygon test for hit tests on screen (airspaces, ground geometry areas) and in local
// metric frames, robust against rays that pass through vertices or run along edges: several
// rays vote, and the point is inside when most of them cross the outline an odd number of times.
//
// Each ray starts at the point and runs through a far point: for ray k the outline vertex
// O = k * n / rays and its predecessor P; the far point lies one box diagonal from P at right
// angles to the edge P->O, and the ray ends as far beyond it. Crossings come from the engine's
// segment intersection (single precision, tolerance 1e-6; an edge along the ray crosses it at
// the point, at the ray's far end or in the middle of their overlap). A crossing no more than
// 2 units from the crossing of the edge just before is the same vertex met twice and counts
// once; the closing edge is checked once more against the first edge for the same reason.
#include <irrArray.h>
#include <line2d.h>
#include <vector2d.h>

template <class T>
bool isInsidePolygon(const irr::core::array<irr::core::vector2d<T>>& points, irr::core::vector2d<T> p,
                     irr::core::vector2d<T> bbMin, irr::core::vector2d<T> bbMax, int rays) {
    using Vec = irr::core::vector2d<T>;
    using Line = irr::core::line2d<T>;
    const irr::u32 n = points.size();
    if (n <= 2 || rays <= 0) return false;
    const T diagonal = (bbMax - bbMin).getLength();
    int votes = 0;
    for (int k = 0; k < rays; ++k) {
        const irr::u32 o = static_cast<irr::u32>(static_cast<long long>(k) * n / rays);
        const irr::u32 previous = (o + n - 1) % n;
        Vec u = points[o] - points[previous];
        const T length = u.getLength();
        if (length != 0) u /= length;
        const Vec far = points[previous] + Vec(-u.Y, u.X) * diagonal;
        const Line ray(p, far * 2 - p);
        int count = 0;
        bool lastCrossed = false;
        Vec lastCrossing;
        for (irr::u32 j = 1; j <= n; ++j) {
            Vec crossing;
            if (!ray.intersectWith(Line(points[j - 1], points[j % n]), crossing, true)) {
                lastCrossed = false;
                continue;
            }
            if (!lastCrossed || crossing.getDistanceFrom(lastCrossing) > 2) ++count;
            lastCrossed = true;
            lastCrossing = crossing;
        }
        Vec first;
        if (ray.intersectWith(Line(points[0], points[1]), first, true) && lastCrossed &&
            first.getDistanceFrom(lastCrossing) < 2)
            --count;
        if (count % 2 != 0 && ++votes > rays / 2) return true;
    }
    return false;
}
