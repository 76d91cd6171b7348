#pragma once
// The two row icons of the package lists: an empty box and the same box with a check mark. Plain
// arithmetic on signed distances, so the test can draw them again and compare them with the
// committed files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace listicons {

constexpr int kSize = 64;

// Distance from (px, py) to the segment (ax, ay)-(bx, by).
inline double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double vx = bx - ax, vy = by - ay;
    const double t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    return std::hypot(px - ax - t * vx, py - ay - t * vy);
}

// Signed distance to a rounded square centred in the icon (negative inside).
inline double boxDistance(double px, double py, double half, double radius) {
    const double c = kSize / 2.0;
    const double qx = std::fabs(px - c) - (half - radius);
    const double qy = std::fabs(py - c) - (half - radius);
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

inline double coverage(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

// Straight-alpha RGBA, row by row from the top.
inline std::vector<uint8_t> draw(bool checked) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kSize * kSize * 4), 0);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double box = boxDistance(px, py, 26.0, 7.0);
            // Layers from the back: dark rim, white face, green mark.
            double r = 0, g = 0, b = 0, a = 0;
            auto over = [&](double cr, double cg, double cb, double ca) {
                const double na = ca + a * (1 - ca);
                if (na <= 0) return;
                r = (cr * ca + r * a * (1 - ca)) / na;
                g = (cg * ca + g * a * (1 - ca)) / na;
                b = (cb * ca + b * a * (1 - ca)) / na;
                a = na;
            };
            over(60, 60, 60, coverage(box));
            over(250, 250, 250, coverage(box + 4.0));
            if (checked) {
                const double mark = std::min(segmentDistance(px, py, 17, 33, 28, 45), segmentDistance(px, py, 28, 45, 48, 19)) - 4.5;
                over(30, 160, 60, coverage(mark));
            }
            uint8_t* p = &rgba[static_cast<size_t>((y * kSize + x) * 4)];
            p[0] = static_cast<uint8_t>(std::lround(r));
            p[1] = static_cast<uint8_t>(std::lround(g));
            p[2] = static_cast<uint8_t>(std::lround(b));
            p[3] = static_cast<uint8_t>(std::lround(a * 255));
        }
    }
    return rgba;
}

}  // namespace listicons
