/*
 * Turns a height into a colour: its place on the ramp gives ground colour and brightness, the
 * clearance below the aircraft may mix in a tint, and the product is rounded to bytes. Whatever
 * depends on the range alone is worked out in the constructor.
 */
#include "chart/TerrainColor.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

std::atomic<bool> shaderSupported{true};

struct Rgb {
    double r, g, b;
};

// Red at 30 m clearance and below, turning yellow towards 183 m.
Rgb warningTint(double d) {
    if (d < 30.0) return {191.25, 0.0, 0.0};
    // Callers pass at most 183, so f stays within 0 and 1; a clearance of 106.5 m gives 0.5.
    const double f = (d - 30.0) / 153.0;
    return {191.25, 191.25 * f, 0.0};
}

// Goes by distance either way, so terrain 100 m above and 100 m below look alike, whereas
// warningTint is full red for anything above the aircraft.
Rgb plainTint(double d) {
    const double a = std::fabs(d);
    if (a < 30.0) return {124.5, 0.0, 0.0};
    const double f = (a - 30.0) / 153.0;
    return {0.75 * (166.0 + 38.0 * f), 153.0 * f, 0.0};
}

irr::u32 channel(double v) {
    const double rounded = v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
    // Clamped before the cast, since converting a negative double to an unsigned type is
    // undefined.
    return static_cast<irr::u32>(std::min(255.0, std::max(0.0, rounded)));
}

}  // namespace

void setTerrainShaderSupported(bool supported) {
    shaderSupported = supported;
}

bool isTerrainShaderSupported() {
    return shaderSupported;
}

irr::video::SColor calcTerrainColor(float ownAltitude, float heightIn, float lowestIn, float highestIn,
                                    bool warningColours, bool warningAlpha) {
    return TerrainColorRamp(ownAltitude, lowestIn, highestIn, warningColours, warningAlpha)(heightIn);
}

// Range, base and span build on one another, which works because the class declares them in this
// order.
TerrainColorRamp::TerrainColorRamp(float ownAltitudeIn, float lowestIn, float highestIn, bool warningColoursIn,
                                   bool warningAlphaIn)
    : ownAltitude(ownAltitudeIn),
      lowest(lowestIn),
      highest(highestIn),
      range(highest - lowest),
      base(lowest - range),
      span(highest - base),
      flat(std::fabs(range) < 305.0),
      warningColours(warningColoursIn),
      warningAlpha(warningAlphaIn),
      shader(shaderSupported) {
    // Blends the limits between ranges of 400 and 500 m: 450 m gives k = 0.5, v = 0.7 and w = 1.4.
    // Below 400 m the green part reaches up to r = 1.
    const double k = (range - 400.0) / 100.0;
    if (k < 0) {
        v = 1.0;
        w = 2.0;
    } else if (k > 1) {
        v = 0.4;
        w = 0.8;
    } else {
        v = 0.4 * k + (1.0 - k);
        w = 0.8 * k + 2.0 * (1.0 - k);
    }
}

irr::video::SColor TerrainColorRamp::operator()(float heightIn) const {
    const double height = heightIn;
    // For a flat range of 100 to 300 m, base is -100 and span 400, so r runs from 0.5 to 1.
    const double r = flat ? std::fabs((height - base) / span) : std::fabs(height) / highest;
    double t = highest > 150.0 ? 0.2 + 0.8 * r : 0.5 + 0.5 * r;

    const bool water = std::fabs(height) < 0.0001;
    Rgb colour;
    if (water) {
        colour = {0.0, 80.0, 145.0};
        t = 1.0;
    } else if (r <= v) {
        const double s = r / v;
        colour = {79.0 + 32.0 * s, 133.0 - 58.0 * s, 54.0 - 54.0 * s};
    } else if (r <= w) {
        // The constructor keeps w above v in each branch, so this never divides by zero.
        const double e = (r - v) / (w - v);
        colour = {111.0 + 89.0 * e, 75.0 + 125.0 * e, 200.0 * e};
    } else {
        colour = {200.0, 200.0, 200.0};
    }

    const double d = ownAltitude - height;
    bool tinted = false;
    Rgb tint{0, 0, 0};
    // With warning colours on, both branches tint the same heights, those with d up to 183. With
    // them off, the shader case tints nothing and the other uses plainTint.
    if (shader) {
        if (warningColours && d <= 183.0) {
            tint = warningTint(d);
            tinted = true;
        }
    } else if (std::fabs(d) <= 183.0) {
        tint = warningColours ? warningTint(d) : plainTint(d);
        tinted = true;
    } else if (warningColours && d < -183.0) {
        tint = warningTint(d);
        tinted = true;
    }
    if (tinted) {
        colour = {0.25 * colour.r + tint.r, 0.25 * colour.g + tint.g, 0.25 * colour.b + tint.b};
        t = 0.5 * t + 0.5;
    }

    irr::u32 alpha = 0xFF;
    // Near terrain is three quarters opaque, other water about half, and the remaining land
    // invisible.
    if (warningColours && warningAlpha) alpha = d <= 183.0 ? 0xC0 : (water ? 0x80 : 0x00);
    return irr::video::SColor(alpha, channel(colour.r * t), channel(colour.g * t), channel(colour.b * t));
}
