#pragma once
// Pixel probes of the flight instruments in screenshots of the running program: shared by the
// end-to-end tests that check what the attitude indicator and the altimeter show.
#include <IImage.h>
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CockpitFolder.h"
#include "common/IniFile.h"

namespace probe {

constexpr double kPi = 3.14159265358979323846;

// The seeding tool built beside the program, or empty.
inline std::string builtSeedTool() {
    namespace fs = std::filesystem;
    const std::string program = builtCockpitProgram();
    if (program.empty()) return "";
    const fs::path tool = fs::path(program).parent_path() / "seed_sensor_setup";
    return fs::exists(tool) ? tool.string() : "";
}

struct Rgb {
    int r, g, b;
};

inline Rgb rgbAt(irr::video::IImage* image, int x, int y) {
    const irr::video::SColor c = image->getPixel(static_cast<irr::u32>(x), static_cast<irr::u32>(y));
    return {static_cast<int>(c.getRed()), static_cast<int>(c.getGreen()), static_cast<int>(c.getBlue())};
}

inline bool isSky(const Rgb& c) {
    return c.b > 150 && c.b > c.r + 60;
}
// Brown, not the orange of the fixed symbol.
inline bool isGround(const Rgb& c) {
    return c.r > 90 && c.r < 200 && c.r > c.b + 40 && c.g > c.b;
}
// The light grey of the altimeter's pointers (their outline and hub are dark).
inline bool isPointer(const Rgb& c) {
    return c.r > 200 && c.g > 200 && c.b > 200;
}

// The row of the sky-to-ground change in column x between rows top and bottom (the first ground
// row under a sky row), or -1.
inline int horizonRow(irr::video::IImage* image, int x, int top, int bottom) {
    bool sky = false;
    for (int y = top; y <= bottom; ++y) {
        const Rgb c = rgbAt(image, x, y);
        if (isSky(c))
            sky = true;
        else if (sky && isGround(c))
            return y;
    }
    return -1;
}

// A panel's screen columns from its stored layout fractions (exact: fractions of the width).
struct Columns {
    int left = 0, right = 0;
};

inline Columns landscapeColumnsOf(const IniFile& config, const std::string& factoryName, int width) {
    const int count = std::atoi(config.get("", "PanelCount", "0").c_str());
    for (int n = 0; n < count; ++n) {
        const std::string s = "P" + std::to_string(n);
        if (config.get(s, "FactoryName") != factoryName || config.get(s, "Portrait", "0") != "0") continue;
        return {static_cast<int>(width * std::atof(config.get(s, "ViewPortSX").c_str())),
                static_cast<int>(width * std::atof(config.get(s, "ViewPortTX").c_str()))};
    }
    return {};
}

// The landscape panel of the kind on the page, on the screen: its stored layout fractions of the
// whole picture (the bars of the panel area shift it by a few pixels at most). Empty when the page
// has none.
inline irr::core::rect<int> landscapePanelOn(const IniFile& config, const std::string& factoryName, int page,
                                             int width, int height) {
    const int count = std::atoi(config.get("", "PanelCount", "0").c_str());
    for (int n = 0; n < count; ++n) {
        const std::string s = "P" + std::to_string(n);
        if (config.get(s, "FactoryName") != factoryName || config.get(s, "Portrait", "0") != "0" ||
            std::atoi(config.get(s, "Page", "0").c_str()) != page)
            continue;
        const auto at = [&](const char* key, int size) {
            return static_cast<int>(size * std::atof(config.get(s, key).c_str()));
        };
        return {at("ViewPortSX", width), at("ViewPortSY", height), at("ViewPortTX", width), at("ViewPortTY", height)};
    }
    return {};
}

// The pure red of the failure flags: no artwork of the instruments has it.
inline bool isFlagRed(const Rgb& c) {
    return c.r > 220 && c.g < 40 && c.b < 40;
}

// The flag-red pixels in the middle of a gauge panel: a square of half its shorter side around
// its centre, which a failure flag's cross and name box cross.
inline int flagRedInGauge(irr::video::IImage* image, const irr::core::rect<int>& panel) {
    const int half = std::min(panel.getWidth(), panel.getHeight()) / 4;
    const irr::core::vector2d<int> c = panel.getCenter();
    const int w = static_cast<int>(image->getDimension().Width);
    const int h = static_cast<int>(image->getDimension().Height);
    int red = 0;
    for (int y = std::max(0, c.Y - half); y < std::min(h, c.Y + half); ++y)
        for (int x = std::max(0, c.X - half); x < std::min(w, c.X + half); ++x) red += isFlagRed(rgbAt(image, x, y));
    return red;
}

// The attitude indicator's dial in the columns of its panel, found from the ring around it,
// sky-coloured at the top and ground-coloured at the bottom whatever the roll: the ring's top in
// the middle column, its diameter as its widest row (a message box may hide the lower part).
// diameter is 0 when no dial was found.
struct Dial {
    int centreX = 0, centreY = 0, top = -1, diameter = 0;
};

inline Dial findAttitudeDial(irr::video::IImage* image, const Columns& columns) {
    Dial d;
    const int height = static_cast<int>(image->getDimension().Height);
    d.centreX = (columns.left + columns.right) / 2;
    // A few columns about the middle: in a bank a white tick of the roll scale may stand on the
    // middle column itself, down to the fixed index.
    for (int y = 0; y < height && d.top < 0; ++y)
        for (int dx = -12; dx <= 12 && d.top < 0; dx += 4)
            if (isSky(rgbAt(image, d.centreX + dx, y))) d.top = y;
    if (d.top < 0) return d;
    for (int y = d.top; y < std::min(height, d.top + columns.right - columns.left); ++y) {
        int l = -1, r = -1;
        for (int px = columns.left; px < columns.right; ++px) {
            const Rgb c = rgbAt(image, px, y);
            if (!isSky(c) && !isGround(c)) continue;
            if (l < 0) l = px;
            r = px;
        }
        if (l >= 0) d.diameter = std::max(d.diameter, r - l + 1);
    }
    d.centreY = d.top + d.diameter / 2;
    return d;
}

// The horizon's tilt in degrees, measured beside the wings of the fixed symbol inside the ring:
// positive when its right end stands higher (a right bank). NaN when no horizon was found.
inline double horizonTilt(irr::video::IImage* image, const Dial& dial) {
    const int reach = dial.diameter * 3 / 10;
    const int top = dial.centreY - dial.diameter * 7 / 20, bottom = dial.centreY + dial.diameter * 7 / 20;
    const int left = horizonRow(image, dial.centreX - reach, top, bottom);
    const int right = horizonRow(image, dial.centreX + reach, top, bottom);
    if (left < 0 || right < 0) return std::nan("");
    // Screen rows grow downwards.
    return std::atan2(static_cast<double>(left - right), 2.0 * reach) * 180.0 / kPi;
}

// The share (0..1) of pointer-coloured pixels on a ray from (cx, cy) at angle degrees clockwise
// from straight up, between the radii from and to (pixels).
inline double pointerShareOnRay(irr::video::IImage* image, int cx, int cy, double angle, int from, int to) {
    const double a = angle * kPi / 180.0;
    int hits = 0, total = 0;
    for (int r = from; r <= to; ++r) {
        const int x = cx + static_cast<int>(std::lround(r * std::sin(a)));
        const int y = cy - static_cast<int>(std::lround(r * std::cos(a)));
        ++total;
        if (isPointer(rgbAt(image, x, y))) ++hits;
    }
    return total ? static_cast<double>(hits) / total : 0.0;
}

// The directions (every 5 degrees) in which more than half of the ray is pointer-coloured, as
// text: what a failing pointer check saw.
inline std::string pointerDirections(irr::video::IImage* image, int cx, int cy, int from, int to) {
    std::string text;
    for (int angle = 0; angle < 360; angle += 5)
        if (pointerShareOnRay(image, cx, cy, angle, from, to) > 0.5) text += std::to_string(angle) + " ";
    return text.empty() ? "none" : text;
}

// The purple action buttons of the long-tap menu, from the top: their boxes, found down the
// column of the window's right half where they stand.
inline std::vector<irr::core::rect<int>> purpleButtons(irr::video::IImage* shot) {
    const int w = static_cast<int>(shot->getDimension().Width), h = static_cast<int>(shot->getDimension().Height);
    const auto purple = [&](int x, int y) {
        const Rgb c = rgbAt(shot, x, y);
        return c.r > 130 && c.r < 200 && c.g > 40 && c.g < 100 && c.b > 170;
    };
    std::vector<irr::core::rect<int>> boxes;
    for (int x = w / 2; x < w * 7 / 8 && boxes.empty(); ++x)
        for (int y = 0; y < h; ++y) {
            if (!purple(x, y)) continue;
            int bottom = y;
            while (bottom + 1 < h && purple(x, bottom + 1)) ++bottom;
            if (bottom - y > h / 20) {
                int left = x, right = x;
                const int middle = (y + bottom) / 2;
                while (left > 0 && purple(left - 1, middle)) --left;
                while (right + 1 < w && purple(right + 1, middle)) ++right;
                boxes.emplace_back(left, y, right, bottom);
            }
            y = bottom;
        }
    return boxes;
}

}  // namespace probe
