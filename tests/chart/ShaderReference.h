#pragma once
// The shader formulas of the terrain and procedure materials on the CPU, in double precision: the
// references the rendered pixels are compared with. Written from the formulas, not from the
// shader sources; each is checked against the worked examples in the tests.
#include <algorithm>
#include <array>
#include <cmath>

namespace shaderref {

using Vec3 = std::array<double, 3>;
using Vec4 = std::array<double, 4>;

inline double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec3 normalised(const Vec3& v) {
    const double length = std::sqrt(dot(v, v));
    return {v[0] / length, v[1] / length, v[2] / length};
}
inline double clamp01(double x) { return std::min(1.0, std::max(0.0, x)); }
inline double smoothstep01(double x) {
    const double t = clamp01(x);
    return t * t * (3.0 - 2.0 * t);
}

// Terrain less than 183 m below the aircraft: the warning colour runs from red (30 m and closer)
// to yellow (183 m), k of the way; the pixel keeps the share k2 of its own colour.
struct Warning {
    bool shown;
    double k;
    double k2;
};
inline Warning warning(double metresBelowAircraft) {
    if (!(metresBelowAircraft < 183.0)) return {false, 0.0, 1.0};
    const double k = std::max(metresBelowAircraft - 30.0, 0.0) / 153.0;
    const double k2 = std::min(1.0, std::max(0.2, (metresBelowAircraft - 133.0) / 50.0));
    return {true, k, k2};
}
inline Vec3 warningColour(double k) { return {1.0, k, 0.0}; }

// The normal coded in a terrain image pixel (alpha and red bytes).
inline Vec3 imageNormal(int alphaByte, int redByte) {
    const double nx = (alphaByte / 255.0 - 0.5) * 2.0, nz = (redByte / 255.0 - 0.5) * 2.0;
    return normalised({nx, std::sqrt(std::max(1.0 - nx * nx - nz * nz, 0.0)), nz});
}

// The 2D terrain material: colour from the ramp at the pixel's height, hill shading, water at
// sea level, warning colours. Heights in metres; the ramp colour is looked up by the caller.
struct Terrain2DParameters {
    double ownAltitude;      // metres
    bool warnings;
    double normalAlpha, warnAlpha;
    double ambient, ambientWarnings;
    Vec3 light;              // normalised
    Vec3 water, minColour;   // 0..1
};
inline Vec4 terrain2D(double height, const Vec3& normal, const Vec3& ramp, const Terrain2DParameters& p) {
    if (height == 0.0) return {p.water[0], p.water[1], p.water[2], p.normalAlpha};
    const double cosLight = std::max(-dot(p.light, normal), 0.0);
    double brightness = p.ambient + (1.0 - p.ambient) * cosLight;
    Vec4 colour = {ramp[0], ramp[1], ramp[2], p.normalAlpha};
    Vec3 minColour;
    for (int i = 0; i < 3; ++i) minColour[i] = (0.8 + 0.2 * brightness) * p.minColour[i];
    const Warning w = warning(p.warnings ? std::max(p.ownAltitude - height, 0.0) : 1e9);
    if (w.shown) {
        const Vec3 wc = warningColour(w.k);
        for (int i = 0; i < 3; ++i) colour[i] = w.k2 * colour[i] + (1.0 - w.k2) * wc[i];
        colour[3] = w.k2 * colour[3] + (1.0 - w.k2) * p.warnAlpha;
        brightness = p.ambientWarnings + (1.0 - p.ambientWarnings) * cosLight;
        minColour = {0.0, 0.0, 0.0};
    }
    for (int i = 0; i < 3; ++i) {
        const double shaded = smoothstep01(colour[i] * brightness) * brightness;
        colour[i] = minColour[i] + (1.0 - minColour[i]) * shaded;
    }
    return colour;
}

// The 2D terrain material over raster charts: grey shading whose opacity is its brightness, lit
// from the side; warning colours half transparent; no water.
inline Vec4 terrain2DForRaster(double height, const Vec3& normal, double ownAltitude, const Vec3& light) {
    const Vec3 level = normalised({light[0], 0.0, light[2]});
    const double cosLight = std::max(-dot(level, normal), 0.0);
    const Warning w = warning(std::max(ownAltitude - height, 0.0));
    if (!w.shown) return {cosLight, cosLight, cosLight, cosLight};
    const double lit = std::max(-dot(light, normal), 0.0);
    const Vec3 wc = warningColour(w.k);
    return {smoothstep01(lit * wc[0]), smoothstep01(lit * wc[1]), smoothstep01(lit * wc[2]), 0.5};
}

// The 3D terrain material on a face with the given normal, seen along toCamera (normalised).
// gridU, gridV: fractional parts of the texture coordinate times 100.
inline Vec3 terrain3D(double elevation, const Vec3& normal, const Vec3& toCamera, const Vec3& ramp,
                      const Vec3& detailTexel, double gridU, double gridV, double ownAltitude, const Vec3& light) {
    Vec3 colour = ramp;
    const double dotL = std::max(-dot(light, normal), 0.0), dotV = std::max(dot(toCamera, normal), 0.0);
    const double brightness = 0.325 + (1.0 - 0.325) * 1.75 * 0.5 * (dotV + dotL);
    if (std::fabs(elevation) < 0.5) colour = {0.0, 0.19608, 0.42353};
    const Warning w = warning(ownAltitude - elevation);
    if (w.shown) {
        const Vec3 wc = warningColour(w.k);
        for (int i = 0; i < 3; ++i) colour[i] = w.k2 * colour[i] + (1.0 - w.k2) * wc[i];
    }
    const auto grid = [](double x) { return 1.0 - std::pow(std::min(2.0 * x, 2.0 - 2.0 * x), 32.0); };
    const double gridFactor = 0.775 + 0.225 * grid(gridU) * grid(gridV);
    const Vec3 lightColour = {247.0 / 255.0, 246.0 / 255.0, 166.0 / 255.0};
    const double d = dot(normal, light);
    const Vec3 reflected = normalised({light[0] - 2 * d * normal[0], light[1] - 2 * d * normal[1], light[2] - 2 * d * normal[2]});
    const double s = std::max(dot(reflected, toCamera), 0.0);
    const double specular = 0.1 * s * s;
    Vec3 out;
    for (int i = 0; i < 3; ++i) {
        const double detail = 0.775 + 0.225 * detailTexel[i];
        out[i] = smoothstep01(gridFactor * brightness * colour[i] * detail + specular * lightColour[i]);
    }
    return out;
}

// The procedure tunnel: the radius at a depth, and the light term added to the vertex colour.
inline double tubeRadius(double depth) {
    const double radius = 0.165, maximum = 33.0, atDistance = 4000.0;
    return std::min(radius + (maximum - radius) / atDistance * depth, maximum);
}
inline Vec3 tunnelColour(const Vec3& vertexColour, const Vec3& normal, const Vec3& light) {
    const double l = std::pow(std::fabs(-dot(normal, light)), 2.0);
    const Vec3 lightColour = {0.5, 0.5, 0.4};
    Vec3 out;
    for (int i = 0; i < 3; ++i) out[i] = clamp01(vertexColour[i] + l * lightColour[i]);
    return out;
}

}  // namespace shaderref
