// Draws the pictures of the 2D moving map that no other generator makes: own aircraft, traffic,
// centre cross, compass, lock buttons, zoom widget, distance nose, procedure lines and drag
// pieces, the plain map-tile textures, the terrain colour ramp and the map's panel preview. See
// README.md for each file's role and geometry.
//
// Usage: mapmediagen MEDIA_DIR FONT
//   MEDIA_DIR  the program's media folder; files are written straight into it
//   FONT       an outline font FreeType can read, for the compass letter and the preview
//
// Pictures the map tints with the 2D drawer's colour are white where the tint is to show and
// dark only where an edge must stay dark. Line textures run along u (the picture's x) and repeat
// seamlessly there.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tools/gen/common/SdfCanvas.h"

namespace {

using namespace sdf;

std::string g_media;
const TextLayout* g_text = nullptr;
std::set<std::string> g_written;

void save(const Canvas& c, const std::string& name) {
    if (!g_written.insert(name).second) fail("written twice: " + name);
    c.writePng(g_media + "/" + name);
}

const Rgba kWhite = grey(255);
const Rgba kInk = grey(16, 0.9);  // dark edge of tinted and white art
const Rgba kRed = rgb(0xE0281E);
const Rgba kMagenta = rgb(0xC8189C);
const Rgba kLand = rgb(0xF2EFE9);
const Rgba kWater = rgb(0xAAD3DF);
const Rgba kIce = rgb(0xEEF5F7);

// White (or coloured) shape with a dark edge.
void inked(Canvas& c, const Sdf& shape, double edge = 3.0, Rgba body = kWhite) {
    c.fill(offset(shape, edge), kInk);
    c.fill(shape, body);
}

// Coverage of [a, b] by a pixel-sized neighbourhood of t (soft edges of about one texel).
double span(double t, double a, double b, double soft) {
    return std::clamp(std::min(t - a, b - t) / soft + 0.5, 0.0, 1.0);
}

double dash(double u, double share, double soft) {
    return span(u, 0.5 - share / 2, 0.5 + share / 2, soft);
}

Sdf rect(double x0, double y0, double x1, double y1) {
    return roundRect(x0, y0, x1, y1, 0.0);
}

void text(Canvas& c, const std::string& s, double cx, double cy, double maxW, double maxH, Rgba colour) {
    const int w = c.width(), h = c.height();
    c.mask(g_text->mask(s, g_text->fitSize(s, maxW, maxH), w, h, cx, cy), colour);
}

// ---------------------------------------------------------------------------------------------
// Own aircraft, traffic, centre cross

// A high-wing light aircraft seen from above, nose up, centred on its centre of gravity.
Sdf aircraftShape(double s) {
    const auto k = [s](double v) { return 64 + (v - 64) * s; };
    return unite({
        roundRect(k(57), k(10), k(71), k(104), 7 * s),            // fuselage
        roundRect(k(8), k(38), k(120), k(54), 5 * s),             // wing
        roundRect(k(38), k(96), k(90), k(108), 4 * s),            // tail plane
        polygon({{k(60), k(104)}, {k(68), k(104)}, {k(64), k(118)}}),  // tail cone
    });
}

void aircraft() {
    Canvas c(128, 128, 1, kWhite);
    inked(c, aircraftShape(1.0), 3.0);
    save(c, "plane.png");

    // Traffic: an arrow head pointing along the target's track (up), tinted by the map.
    Canvas t(64, 64, 1, kWhite);
    inked(t, polygon({{32, 4}, {56, 58}, {32, 46}, {8, 58}}), 2.5);
    save(t, "traffic.png");
}

void crosses() {
    const auto cross = [](Rgba colour, const std::string& name) {
        Canvas c(128, 128, 1, colour);
        const Sdf arms = unite({capsule({64, 8}, {64, 46}, 4), capsule({64, 82}, {64, 120}, 4),
                                capsule({8, 64}, {46, 64}, 4), capsule({82, 64}, {120, 64}, 4), circle(64, 64, 5)});
        inked(c, arms, 2.5, colour);
        save(c, name);
    };
    cross(kWhite, "cross.png");
    cross(rgb(0x3CE04A), "crossGreen.png");
}

// ---------------------------------------------------------------------------------------------
// Compass: the dial stays put, the needle turns about the same point. The classic dial has its
// centre at 61 / 128 (0.4765625) of the picture, a drop shadow to the lower right; the modern one
// is flat and centred.

Sdf needleNorth(double cx, double cy, double r) {
    return polygon({{cx, cy - r}, {cx + r * 0.16, cy}, {cx - r * 0.16, cy}});
}

Sdf needleSouth(double cx, double cy, double r) {
    return polygon({{cx, cy + r * 0.8}, {cx + r * 0.16, cy}, {cx - r * 0.16, cy}});
}

void compassDial(Canvas& c, double cx, double cy, double r, bool modern) {
    if (!modern) {
        c.field([=](double x, double y) {
            return grey(0, 0.45 * softEdge(std::hypot(x - cx - 4, y - cy - 4) - r, 2.5));
        });
        c.fill(circle(cx, cy, r), grey(40, 0.85));
        c.fill(outline(circle(cx, cy, r - 2), 2), grey(230));
    } else {
        c.fill(circle(cx, cy, r), grey(48, 0.92));
    }
    for (int i = 0; i < 36; ++i) {
        const bool major = i % 9 == 0;
        const double len = major ? 0.2 * r : (i % 3 == 0 ? 0.13 * r : 0.07 * r);
        const P a = onCircle(cx, cy, r - 5, 90 - 10.0 * i), b = onCircle(cx, cy, r - 5 - len, 90 - 10.0 * i);
        c.fill(capsule(a, b, major ? 2.2 : 1.2), grey(235));
    }
}

void compassNeedles(bool modern) {
    const double cx = modern ? 64 : 61, cy = cx, r = modern ? 62 : 57;
    const std::string suffix = modern ? "_modern" : "";
    {
        Canvas c(128, 128, 1, grey(40));
        compassDial(c, cx, cy, r, modern);
        save(c, "compass_bg" + suffix + ".png");
    }
    const double nr = r * 0.72;
    {
        // Track up: the needle turns with the map and points north.
        Canvas c(128, 128, 1, kWhite);
        if (!modern) c.fill(offset(unite({needleNorth(cx, cy, nr), needleSouth(cx, cy, nr)}), 2), kInk);
        c.fill(needleNorth(cx, cy, nr), kRed);
        c.fill(needleSouth(cx, cy, nr), grey(240));
        c.fill(circle(cx, cy, 4), grey(30));
        save(c, "compass_needle" + suffix + ".png");
    }
    {
        // North up: an upright north arrow with its letter.
        Canvas c(128, 128, 1, kWhite);
        const Sdf arrow = polygon({{cx, cy - nr}, {cx + nr * 0.3, cy - nr * 0.45}, {cx - nr * 0.3, cy - nr * 0.45}});
        if (!modern) c.fill(offset(arrow, 2), kInk);
        c.fill(arrow, kWhite);
        text(c, "N", cx, cy + nr * 0.12, nr * 0.6, nr * 0.6, kWhite);
        save(c, "compass_needle2" + suffix + ".png");
    }
}

// ---------------------------------------------------------------------------------------------
// Buttons: lock (accidental-change lock on or off) and the zoom widget.

Sdf padlock(double cx, double cy, double s, bool open) {
    const Sdf body = roundRect(cx - 22 * s, cy - 4 * s, cx + 22 * s, cy + 30 * s, 5 * s);
    const double lift = open ? 12 * s : 0, shift = open ? 14 * s : 0;
    const Sdf shackle = intersect(outline(circle(cx + shift, cy - 8 * s - lift, 14 * s), 4.5 * s),
                                  rect(cx - 40 * s + shift, cy - 40 * s - lift, cx + 40 * s + shift, cy - 8 * s - lift));
    const Sdf legs = unite({capsule({cx - 14 * s + shift, cy - 8 * s - lift}, {cx - 14 * s + shift, cy - 8 * s}, 4.5 * s),
                            capsule({cx + 14 * s + shift, cy - 8 * s - lift}, {cx + 14 * s + shift, cy - 4 * s}, 4.5 * s)});
    const Sdf keyhole = unite({circle(cx, cy + 10 * s, 4 * s), rect(cx - 2 * s, cy + 10 * s, cx + 2 * s, cy + 20 * s)});
    return subtract(unite({body, shackle, legs}), keyhole);
}

void lockButtons() {
    for (const bool open : {false, true}) {
        const std::string state = open ? "open" : "closed";
        {
            // Classic: a round, lit button.
            Canvas c(128, 128, 1, grey(60));
            c.field([](double x, double y) { return grey(0, 0.4 * softEdge(std::hypot(x - 66, y - 67) - 56, 3)); });
            c.fill(circle(64, 64, 56), [](double, double y) { return grey(95 - 45 * (y - 8) / 112, 0.95); });
            c.fill(outline(circle(64, 64, 54), 2), grey(210, 0.8));
            c.fill(padlock(64, 64, 1.0, open), open ? rgb(0xF0C040) : kWhite);
            save(c, "lockbutton_" + state + ".png");
        }
        {
            // Flat, for the modern skin.
            Canvas c(128, 128, 1, grey(48));
            c.fill(roundRect(6, 6, 122, 122, 18), grey(48, 0.92));
            c.fill(padlock(64, 64, 1.0, open), open ? rgb(0xF0C040) : kWhite);
            save(c, "lockbutton_" + state + "_flat.png");
        }
    }
}

void zoomWidget() {
    // A tall bar, tinted by the map and stretched to the panel's height; "+" and "-" are drawn
    // on it by the map.
    for (const bool pressed : {false, true}) {
        Canvas c(64, 512, 1, kWhite);
        c.fill(roundRect(4, 4, 60, 508, 26), grey(pressed ? 255 : 235, pressed ? 0.75 : 0.5));
        c.fill(outline(roundRect(4, 4, 60, 508, 26), 1.5), grey(pressed ? 255 : 200, 0.9));
        c.fill(capsule({32, 80}, {32, 432}, 2), grey(255, pressed ? 0.6 : 0.35));
        save(c, pressed ? "zoomwidgetpressed.png" : "zoomwidget.png");
    }
}

// ---------------------------------------------------------------------------------------------
// Distance nose: the line is the texture stretched once along the nose; the ticks are turned so
// that their height lies across the nose. The line is the middle four rows only: the map draws
// the picture its height times the map's scale thick, the side view twice its aircraft
// symbol's height, and 44 rows make both lines equally thin.

void nose() {
    {
        Canvas c(48, 44, 1, kWhite);
        c.field([](double, double y) {
            if (y < 20 || y > 24) return grey(255, 0);
            return (y < 21 || y > 23) ? grey(20, 0.85) : grey(255);
        });
        save(c, "nose.png");
    }
    {
        Canvas c(4, 12, 1, kWhite);
        c.field([](double x, double) { return (x < 1 || x > 3) ? grey(20, 0.85) : grey(255); });
        save(c, "nose_segment.png");
    }
    {
        Canvas c(6, 20, 1, kWhite);
        c.field([](double x, double) { return (x < 1 || x > 5) ? grey(20, 0.85) : grey(255); });
        save(c, "nose_segment_big.png");
    }
}

// ---------------------------------------------------------------------------------------------
// Procedures: course lines (drawn white, so in their own colours), the drag knob, the drag
// symbol and the garbage can.

void band(const std::string& name, int w, int h, const std::function<Rgba(double, double)>& colour) {
    Canvas c(w, h, 1, colour(0.5, 0.5));
    c.field([&](double x, double y) { return colour(x / w, y / h); });
    save(c, name);
}

void procedures() {
    const double su = 1.0 / 64, sv = 1.0 / 32;
    // The current procedure's course: magenta with light edges that read on dark and light maps.
    band("course.png", 64, 32, [&](double, double v) {
        const double core = span(v, 0.22, 0.78, sv), edge = span(v, 0.08, 0.92, sv);
        Rgba k = core > 0 ? kMagenta : kWhite;
        k.a = std::max(core, 0.85 * edge);
        return k;
    });
    // Its flagged segments: the same colours, dashed.
    band("entry.png", 64, 32, [&](double u, double v) {
        const double d = dash(u, 0.6, su);
        const double core = std::min(d, span(v, 0.22, 0.78, sv)), edge = std::min(d, span(v, 0.08, 0.92, sv));
        Rgba k = core > 0 ? kMagenta : kWhite;
        k.a = std::max(core, 0.85 * edge);
        return k;
    });
    // Succeeding procedures: a narrower, paler line.
    band("proceeding.png", 64, 32, [&](double, double v) {
        Rgba k = rgb(0xB070D0);
        k.a = 0.75 * span(v, 0.3, 0.7, sv);
        return k;
    });

    {
        Canvas c(64, 64, 1, rgb(0xFF9A1E));
        inked(c, circle(32, 32, 24), 3.0, rgb(0xFF9A1E));
        c.fill(outline(circle(32, 32, 15), 3), kWhite);
        save(c, "procnob.png");
    }
    {
        // Drag symbol, tinted by the style's drag colour: four arrows from the centre.
        Canvas c(128, 128, 1, kWhite);
        std::vector<Sdf> parts{capsule({64, 24}, {64, 104}, 6), capsule({24, 64}, {104, 64}, 6)};
        for (int i = 0; i < 4; ++i) parts.push_back(arrowHead(onCircle(64, 64, 60, 90.0 * i), 90.0 * i, 24, 18));
        c.fill(unite(parts), kWhite);
        save(c, "drag.png");
    }
    {
        // Garbage can, stretched into the drop area and tinted grey or red.
        Canvas c(128, 128, 1, kWhite);
        const Sdf lid = unite({roundRect(20, 22, 108, 32, 3), roundRect(50, 12, 78, 24, 4)});
        const Sdf can = polygon({{28, 38}, {100, 38}, {92, 118}, {36, 118}});
        const Sdf slots = unite({capsule({50, 50}, {52, 106}, 3), capsule({64, 50}, {64, 106}, 3),
                                 capsule({78, 50}, {76, 106}, 3)});
        inked(c, unite({lid, subtract(can, slots)}), 3.0);
        save(c, "garbage.png");
    }
    {
        // Label box: a white rounded box with a dark rim.
        Canvas c(128, 64, 1, kWhite);
        inked(c, roundRect(6, 6, 122, 58, 10), 3.0);
        save(c, "label.png");
    }
}

// ---------------------------------------------------------------------------------------------
// Plain tiles and the terrain ramp.

void tiles() {
    const auto solid = [](Rgba colour, const std::string& name) {
        Canvas c(256, 256, 1, colour);
        c.fill(rect(-1, -1, 257, 257), colour);
        save(c, name);
    };
    solid(kLand, "osmLand.png");
    solid(kWater, "osmWater.png");
    solid(kIce, "osmIce.png");
}

// The colour of the terrain between the lowest (0) and the highest (1) height of the view.
Rgba terrainColour(double t) {
    static const std::vector<std::pair<double, uint32_t>> stops = {
        {0.0, 0x3A7D3A}, {0.15, 0x6FA84A}, {0.3, 0xB5C96A}, {0.45, 0xE6D98A},
        {0.6, 0xD2A865}, {0.75, 0xA87848}, {0.88, 0x9A8C80}, {1.0, 0xFFFFFF},
    };
    t = std::clamp(t, 0.0, 1.0);
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t > stops[i].first) continue;
        const double k = (t - stops[i - 1].first) / (stops[i].first - stops[i - 1].first);
        const Rgba a = rgb(stops[i - 1].second), b = rgb(stops[i].second);
        return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, 1.0};
    }
    return rgb(stops.back().second);
}

void terrainGradient() {
    Canvas c(256, 8, 1, kWhite);
    c.field([](double x, double) { return terrainColour((std::floor(x) + 0.5) / 256.0); });
    save(c, "terrainGradient.png");
}

// ---------------------------------------------------------------------------------------------
// Panel preview: a schematic map screen.

void preview() {
    const int w = 512, h = 384;
    Canvas c(w, h, 1, kLand);
    c.fill(rect(-1, -1, w + 1, h + 1), kLand);
    c.fill(polygon({{-2, 250}, {60, 236}, {120, 262}, {170, 300}, {150, 340}, {200, 386}, {-2, 386}}), kWater);
    c.fill(polygon({{360, -2}, {514, -2}, {514, 120}, {470, 110}, {430, 70}, {380, 40}}), kWater);
    // Airspace and an airfield ring.
    c.fill(outline(circle(330, 230, 90), 3), rgb(0x2050C0, 0.8));
    c.fill(outline(circle(330, 230, 82), 6), rgb(0x2050C0, 0.18));
    for (const P& a : {P{330, 230}, P{120, 110}, P{420, 330}}) {
        c.fill(outline(circle(a.x, a.y, 11), 3), rgb(0x0F2AA8));
        c.fill(capsule({a.x, a.y - 15}, {a.x, a.y + 15}, 3), rgb(0x0F2AA8));
    }
    // Route and distance nose.
    c.fill(polyline({{60, 330}, {256, 192}, {330, 230}, {470, 150}}, 6), kWhite);
    c.fill(polyline({{60, 330}, {256, 192}, {330, 230}, {470, 150}}, 4), kMagenta);
    c.fill(capsule({256, 192}, {256, 70}, 2.5), grey(20));
    c.fill(capsule({256, 192}, {256, 70}, 1.2), kWhite);
    // Own aircraft at the centre.
    const Sdf plane = [](double x, double y) { return aircraftShape(0.45)(x - 256 + 64, y - 192 + 64); };
    inked(c, plane, 2.0);
    // Controls: menu button, compass, lock, zoom widget.
    c.fill(roundRect(10, 10, 58, 58, 8), grey(60, 0.85));
    for (int i = 0; i < 3; ++i) c.fill(capsule({22, 24.0 + 10 * i}, {46, 24.0 + 10 * i}, 2.5), kWhite);
    c.fill(circle(40, h - 40, 30), grey(40, 0.85));
    c.fill(needleNorth(40, h - 40, 24), kRed);
    c.fill(needleSouth(40, h - 40, 24), grey(240));
    c.fill(roundRect(w - 46, 12, w - 10, h - 12, 18), grey(120, 0.45));
    text(c, "+", w - 28, 40, 22, 22, kWhite);
    text(c, "-", w - 28, h - 40, 22, 22, kWhite);
    save(c, "map_preview.png");
}

}  // namespace

int main(int argc, char** argv) {
    toolName = "mapmediagen";
    if (argc != 3) fail("usage: mapmediagen MEDIA_DIR FONT");
    g_media = argv[1];
    const TextLayout font(argv[2]);
    g_text = &font;

    aircraft();
    crosses();
    compassNeedles(false);
    compassNeedles(true);
    lockButtons();
    zoomWidget();
    nose();
    procedures();
    tiles();
    terrainGradient();
    preview();
    if (g_written.size() != 31) fail("expected 31 pictures, wrote " + std::to_string(g_written.size()));
    return 0;
}
