// Draws the pictures and the two meshes of the chart renderers: airport, navaid, waypoint,
// obstacle, POI and mark symbols, the weather station symbols and wind barbs, the line and band
// textures of runways, airways, airspaces and ground geometry, the 36 runway surfaces of the 3D
// view and the meshes airport.b3d and obstruction.b3d. See README.md for each file's role and
// geometry.
//
// Usage: chartmediagen MEDIA_DIR FONT
//   MEDIA_DIR  the program's media folder; files are written straight into it
//   FONT       an outline font FreeType can read, for the runway numbers
//
// Pictures the renderers tint with the 2D drawer's colour are white where the tint is to show
// and black (or dark grey) where an edge must stay dark whatever the tint. Band and line
// textures run along u (the picture's x) and repeat seamlessly there; across the band, v = 0
// (the top row) lies on the outline side.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tools/gen/common/SdfCanvas.h"
#include "tools/gen/common/WriteB3d.h"

namespace {

using namespace sdf;

std::string g_media;
const TextLayout* g_text = nullptr;
std::set<std::string> g_written;

void save(const Canvas& c, const std::string& name) {
    if (!g_written.insert(name).second) fail("written twice: " + name);
    c.writePng(g_media + "/" + name);
}

// Colours of the chart styles.
const Rgba kWhite = grey(255);
const Rgba kInk = grey(16, 0.9);       // dark edge of tinted and white art
const Rgba kIcaoBlue = rgb(0x0F2AA8);  // aerodromes and navaids of the light styles
const Rgba kHalo = grey(255, 0.75);    // light halo of ICAO art over map tiles
const Rgba kSelect = rgb(0xFF9A1E);    // selection ring and glows

// White shape with a dark edge: the usual form of art that the renderers tint.
void inked(Canvas& c, const Sdf& shape, double edge = 3.0, Rgba body = kWhite) {
    c.fill(offset(shape, edge), kInk);
    c.fill(shape, body);
}

// ICAO art: the shape in its colour over a light halo that keeps it readable on map tiles.
void haloed(Canvas& c, const Sdf& shape, Rgba colour = kIcaoBlue, double halo = 2.5) {
    c.fill(offset(shape, halo), kHalo);
    c.fill(shape, colour);
}

std::vector<P> regularPolygon(double cx, double cy, double r, int n, double startDeg) {
    std::vector<P> v;
    for (int i = 0; i < n; ++i) v.push_back(onCircle(cx, cy, r, startDeg + 360.0 * i / n));
    return v;
}

// Outline stroke of a closed polygon.
Sdf ring(std::vector<P> v, double hw) {
    v.push_back(v.front());
    return polyline(std::move(v), hw);
}

// Letters as strokes, in a box of height h whose top-left corner is (x, y).
Sdf letterH(double x, double y, double h, double hw) {
    const double w = h * 0.62;
    return unite({capsule({x, y}, {x, y + h}, hw), capsule({x + w, y}, {x + w, y + h}, hw),
                  capsule({x, y + h / 2}, {x + w, y + h / 2}, hw)});
}

Sdf letterP(double x, double y, double h, double hw) {
    const double r = h * 0.26, bx = x + h * 0.30;
    return unite({capsule({x, y}, {x, y + h}, hw), capsule({x, y}, {bx, y}, hw),
                  capsule({x, y + 2 * r}, {bx, y + 2 * r}, hw), arc(bx, y + r, r, -90, 90, hw)});
}

// A glider seen from above, nose up, centred on (cx, cy), span s.
Sdf glider(double cx, double cy, double s) {
    const double half = s / 2;
    const Sdf wings = polygon({{cx - half, cy - s * 0.02},
                               {cx, cy - s * 0.07},
                               {cx + half, cy - s * 0.02},
                               {cx + half, cy + s * 0.02},
                               {cx, cy},
                               {cx - half, cy + s * 0.02}});
    const Sdf body = capsule({cx, cy - s * 0.16}, {cx, cy + s * 0.34}, s * 0.028);
    const Sdf tail = capsule({cx - s * 0.12, cy + s * 0.33}, {cx + s * 0.12, cy + s * 0.33}, s * 0.022);
    return unite({wings, body, tail});
}

Sdf anchor(double cx, double cy, double s) {
    const double hw = s * 0.06;
    return unite({capsule({cx, cy - s * 0.32}, {cx, cy + s * 0.38}, hw),
                  capsule({cx - s * 0.2, cy - s * 0.18}, {cx + s * 0.2, cy - s * 0.18}, hw),
                  outline(circle(cx, cy - s * 0.42, s * 0.09), hw * 0.8),
                  arc(cx, cy + s * 0.04, s * 0.34, -160, -20, hw),
                  arrowHead(onCircle(cx, cy + s * 0.04, s * 0.34, -155), 95, s * 0.14, s * 0.1),
                  arrowHead(onCircle(cx, cy + s * 0.04, s * 0.34, -25), 85, s * 0.14, s * 0.1)});
}

// ---------------------------------------------------------------------------------------------
// Airport symbols of the dark style (128 x 128, drawn centred; the renderer draws the runway
// miniature over them within 70 % of the half width)

void darkAirportSymbols() {
    struct Kind {
        const char* name;
        bool hard;
        Rgba fill, rim;
    };
    const Rgba towFill = rgb(0x1D5FB8), towRim = rgb(0xBDDFFF);
    const Rgba freeFill = rgb(0x9C2E6C), freeRim = rgb(0xFFD1EA);
    for (const Kind& k :
         {Kind{"hardSurface.png", true, freeFill, freeRim}, Kind{"softSurface.png", false, freeFill, freeRim},
          Kind{"hardSurfaceTowered.png", true, towFill, towRim},
          Kind{"softSurfaceTowered.png", false, towFill, towRim}}) {
        Canvas c(128, 128, 1, k.rim);
        c.fill(circle(64, 64, 58), kInk);
        Rgba inside = k.fill;
        if (!k.hard) inside.a = 0.35;  // grass: a see-through disc
        c.fill(circle(64, 64, 50), inside);
        c.fill(outline(circle(64, 64, 51), 4.5), k.rim);
        if (!k.hard) {
            // Soft ground: a second, dashed ring inside the rim.
            for (int i = 0; i < 16; ++i) c.fill(arc(64, 64, 42, i * 22.5 + 4, i * 22.5 + 15, 1.8), k.rim);
        }
        save(c, k.name);
    }

    {  // Private: a "P", drawn at half the symbol size
        Canvas c(128, 128, 1, kWhite);
        inked(c, letterP(44, 20, 88, 9), 5);
        save(c, "privateLabel.png");
    }
    {  // Heliport: an "H", drawn at half the symbol size
        Canvas c(128, 128, 1, kWhite);
        inked(c, letterH(36, 22, 84, 9), 5);
        save(c, "heliportLabel.png");
    }
    {  // Glider activity: a glider over the whole symbol
        Canvas c(128, 128, 1, kWhite);
        inked(c, glider(64, 50, 108), 3);
        save(c, "gliderLabel.png");
    }
    {  // Water: two waves over the lower part of the symbol
        const Rgba water = rgb(0x7CC7FF);
        Canvas c(128, 128, 1, water);
        std::vector<Sdf> waves;
        for (double y : {92.0, 106.0}) {
            std::vector<P> pts;
            for (int i = 0; i <= 40; ++i) {
                const double x = 30 + 68.0 * i / 40;
                pts.push_back({x, y + 4 * std::sin((x - 30) / 68 * 4 * kPi)});
            }
            waves.push_back(polyline(pts, 3.2));
        }
        inked(c, unite(waves), 2.5, water);
        save(c, "seaLabel.png");
    }
    {  // Closed: a red cross over the whole symbol
        const Rgba red = rgb(0xE0262A);
        Canvas c(128, 128, 1, red);
        const Sdf cross = unite({capsule({26, 26}, {102, 102}, 7), capsule({102, 26}, {26, 102}, 7)});
        c.fill(offset(cross, 3), grey(255, 0.9));
        c.fill(cross, red);
        save(c, "closedLabel.png");
    }
}

// ---------------------------------------------------------------------------------------------
// ICAO aerodrome symbols of the light styles (128 x 128, centred, north up; the runway bars
// are turned by the renderer to the main runway)

void icaoAirportSymbols() {
    const Sdf rim = outline(circle(64, 64, 30), 4.5);
    const auto bar = [](double halfLength, double halfWidth) {
        return roundRect(64 - halfWidth, 64 - halfLength, 64 + halfWidth, 64 + halfLength, 2);
    };
    {  // Aerodrome without instrument approach: a ring
        Canvas c(128, 128, 1, kIcaoBlue);
        haloed(c, rim);
        save(c, "icaoVfr.png");
    }
    {  // With instrument approach: a filled disc with a light inner ring
        Canvas c(128, 128, 1, kIcaoBlue);
        haloed(c, circle(64, 64, 35));
        c.fill(outline(circle(64, 64, 27), 1.8), kWhite);
        save(c, "icaoIfr.png");
    }
    {  // Paved main runway: a filled bar, north up
        Canvas c(128, 128, 1, kIcaoBlue);
        c.fill(offset(bar(52, 7), 2.5), kWhite);
        c.fill(bar(52, 7), kIcaoBlue);
        save(c, "icaoSolid.png");
    }
    {  // Aerodrome with unpaved runways only: a ring and an open bar, north up
        Canvas c(128, 128, 1, kIcaoBlue);
        haloed(c, unite({rim, bar(50, 8.5)}));
        c.fill(bar(46, 4.5), kWhite);
        save(c, "icaoSoft.png");
    }
    {  // Runway of a glider site: an open bar reaching out of the glider ring, north up
        Canvas c(128, 128, 1, kIcaoBlue);
        haloed(c, bar(58, 8.5));
        c.fill(bar(54, 4.5), kWhite);
        save(c, "icaoSoft2.png");
    }
    {  // Glider site: a ring with a light inside and a glider
        Canvas c(128, 128, 1, kIcaoBlue);
        haloed(c, circle(64, 64, 34.5));
        c.fill(circle(64, 64, 30), kWhite);
        c.fill(glider(64, 60, 46), kIcaoBlue);
        save(c, "icaoGlider.png");
    }
    {  // Lit aerodrome: a star at the upper right
        Canvas c(128, 128, 1, kIcaoBlue);
        std::vector<Sdf> rays;
        for (int i = 0; i < 4; ++i) {
            const P a = onCircle(104, 24, 15, i * 45.0), b = onCircle(104, 24, 15, i * 45.0 + 180);
            rays.push_back(capsule(a, b, i % 2 ? 2.2 : 3.2));
        }
        haloed(c, unite(rays));
        save(c, "icaoLight.png");
    }
    {  // Military aerodrome: a toothed ring
        Canvas c(128, 128, 1, kIcaoBlue);
        std::vector<Sdf> parts{outline(circle(64, 64, 38), 3.5)};
        for (int i = 0; i < 8; ++i) {
            const double a = i * 45.0 + 22.5;
            parts.push_back(capsule(onCircle(64, 64, 38, a), onCircle(64, 64, 46, a), 6));
        }
        haloed(c, unite(parts));
        save(c, "icaoMilitary.png");
    }
    {  // Closed aerodrome: a ring crossed out
        Canvas c(128, 128, 1, kIcaoBlue);
        haloed(c, unite({rim, capsule({30, 30}, {98, 98}, 5.5), capsule({98, 30}, {30, 98}, 5.5)}));
        save(c, "icaoClosed.png");
    }
    {  // Water aerodrome: a ring with an anchor
        Canvas c(128, 128, 1, kIcaoBlue);
        haloed(c, unite({rim, anchor(64, 66, 40)}));
        save(c, "icaoWater.png");
    }
    {  // Heliport: a ring with an "H"
        Canvas c(128, 128, 1, kIcaoBlue);
        haloed(c, unite({rim, letterH(54.5, 49, 30, 3.6)}));
        save(c, "icaoHeli.png");
    }
}

// ---------------------------------------------------------------------------------------------
// Airport diagram pieces

void diagramPieces() {
    {  // Selection ring, drawn 2 to 2.5 times the symbol's size around it
        Canvas c(128, 128, 1, kSelect);
        c.field([](double x, double y) {
            const double d = std::abs(std::hypot(x - 64, y - 64) - 56);
            return Rgba{kSelect.r, kSelect.g, kSelect.b, 0.55 * softEdge(d - 3, 2.5)};
        });
        c.fill(circle(64, 64, 50), grey(255, 0.12));
        c.fill(outline(circle(64, 64, 56), 3.5), kSelect);
        save(c, "selected.png");
    }
    {  // Aerodrome reference point: a ring with four ticks
        Canvas c(128, 128, 1, grey(20));
        std::vector<Sdf> parts{outline(circle(64, 64, 22), 4)};
        for (int i = 0; i < 4; ++i)
            parts.push_back(capsule(onCircle(64, 64, 30, i * 90.0), onCircle(64, 64, 56, i * 90.0), 4));
        parts.push_back(circle(64, 64, 5));
        const Sdf mark = unite(parts);
        c.fill(offset(mark, 3.5), grey(255, 0.9));
        c.fill(mark, grey(20));
        save(c, "georef.png");
    }
    {  // Traffic pattern arrow: up from the runway end, then turning right (mirrored by the
       // renderer for left-hand patterns). The stroke's middle stands on x = 7 of the bottom
       // edge, so a mirrored picture stands on x = 57.
        Canvas c(64, 64, 1, rgb(0xFFC21A));
        const double x0 = 7, r = 16, top = 12;
        std::vector<P> pts{{x0, 70}, {x0, top + r}};
        for (int i = 1; i <= 16; ++i) pts.push_back(onCircle(x0 + r, top + r, r, 180 - 90.0 * i / 16));
        pts.push_back({44, top});
        const Sdf arrow = unite({polyline(pts, 3.2), arrowHead({60, top}, 0, 14, 8)});
        c.fill(offset(arrow, 2.2), kInk);
        c.fill(arrow, rgb(0xFFC21A));
        save(c, "patternArrow.png");
    }
}

// ---------------------------------------------------------------------------------------------
// Line and band textures: u along the line (repeating), v across it

// A band texture from an alpha function of (u, v) in [0, 1), white, tinted by the renderer.
void band(const std::string& name, int w, int h, const std::function<double(double, double)>& alpha,
          Rgba colour = kWhite) {
    Canvas c(w, h, 1, colour);
    c.field([&](double x, double y) {
        Rgba k = colour;
        k.a = std::clamp(alpha(x / w, y / h), 0.0, 1.0);
        return k;
    });
    save(c, name);
}

// Coverage of [a, b] by a pixel-sized neighbourhood of t (soft edges of about one texel).
double span(double t, double a, double b, double soft) {
    return std::clamp(std::min(t - a, b - t) / soft + 0.5, 0.0, 1.0);
}

// A dash centred in the period, from (1 - share) / 2 to (1 + share) / 2 of it.
double dash(double u, double share, double soft) {
    return span(u, 0.5 - share / 2, 0.5 + share / 2, soft);
}

void lineTextures() {
    // Solid line with anti-aliased long edges (runway lines of the diagrams).
    band("line.png", 32, 32, [](double, double v) { return span(v, 0.06, 0.94, 1.0 / 32); });
    // Airway: a solid core with a faint dark-free fringe.
    band("airway.png", 32, 32, [](double, double v) {
        return std::max(span(v, 0.18, 0.82, 1.0 / 32), 0.35 * span(v, 0.04, 0.96, 2.0 / 32));
    });
    // Glows under selected airways: a soft bell across the line.
    const auto bell = [](double, double v) { return 0.9 * std::exp(-std::pow((v - 0.5) / 0.26, 2)); };
    band("glow.png", 32, 32, bell, kSelect);
    band("airspace_glow.png", 32, 32, bell, kSelect);
    // Extended runway centre line: dashes.
    band("finalLine.png", 64, 16,
         [](double u, double v) { return std::min(dash(u, 0.55, 1.5 / 64), span(v, 0.12, 0.88, 1.0 / 16)); });
    // Railway and the borders drawn with it: a dark casing with alternating light and dark
    // fill (tinted borders show the tint and black).
    {
        Canvas c(64, 16, 1, grey(20));
        c.field([](double x, double y) {
            const double u = x / 64, v = y / 16;
            const double light = std::min(span(v, 0.25, 0.75, 1.0 / 16), dash(u, 0.5, 1.0 / 64));
            const double g = 20 + 235 * light;
            return Rgba{g, g, g, 1.0};
        });
        save(c, "rail.png");
    }

    // Airspace bands (128 x 32): the outline side at v = 0, the inside towards v = 1.
    const double su = 1.0 / 128, sv = 1.0 / 32;
    const auto shade = [](double v, double from, double a0) {
        return v < from ? 0.0 : a0 * (1 - (v - from) / (1 - from));
    };
    band("airspaceLine.png", 128, 32,
         [&](double, double v) { return std::max(span(v, 0.0, 0.5, sv), shade(v, 0.5, 0.45)); });
    band("dashed.png", 128, 32, [&](double u, double v) {
        return std::max(std::min(dash(u, 0.6, su), span(v, 0.0, 0.5, sv)), shade(v, 0.5, 0.35));
    });
    band("dashedStrong.png", 128, 32, [&](double u, double v) {
        return std::max(std::min(dash(u, 0.7, su), span(v, 0.0, 0.72, sv)), shade(v, 0.72, 0.4));
    });
    band("airspaceLineDashed.png", 128, 32, [&](double u, double v) {
        return std::max(std::min(dash(u, 0.6, su), span(v, 0.0, 0.42, sv)), shade(v, 0.42, 0.3));
    });
    band("noShadeDashed.png", 128, 32,
         [&](double u, double v) { return std::min(dash(u, 0.5, su), span(v, 0.2, 0.8, sv)); });
    band("icao_CD.png", 128, 32, [&](double, double v) {
        return std::max(span(v, 0.0, 0.3, sv), v < 0.3 ? 0.0 : 0.5 - 0.3 * (v - 0.3) / 0.7);
    });
    // Restricted areas: a line with ticks into the area, two per period.
    band("icaoRA.png", 128, 32, [&](double u, double v) {
        const double tick = std::max(dash(u, 0.2, su), std::max(span(u, -1, 0.05, su), span(u, 0.95, 2, su)));
        return std::max(span(v, 0.0, 0.3, sv), std::min(tick, span(v, 0.0, 1.0, sv)));
    });
    // Transponder mandatory zone: dash, dot, dot along the outline with a light shade.
    band("icaoTMZ.png", 128, 32, [&](double u, double v) {
        const double dashes = std::max({span(u, 0.06, 0.44, su), span(u, 0.58, 0.68, su), span(u, 0.8, 0.9, su)});
        return std::max(std::min(dashes, span(v, 0.0, 0.45, sv)), shade(v, 0.45, 0.25));
    });
}

// ---------------------------------------------------------------------------------------------
// Airway sketch arrow, mark flag, waypoints, navaids, obstacles and POIs

void pointSymbols() {
    {  // One-way airway: an arrow head pointing right, tinted with the airway colour
        Canvas c(128, 128, 1, kWhite);
        inked(c, polygon({{22, 26}, {112, 64}, {22, 102}, {44, 64}}), 4);
        save(c, "onedir.png");
    }
    {  // User mark: a red flag on a pole, 71 : 64
        const Rgba red = rgb(0xE0262A);
        Canvas c(142, 128, 1, red);
        std::vector<P> top, bottom;
        for (int i = 0; i <= 24; ++i) {
            const double x = 36 + 96.0 * i / 24;
            top.push_back({x, 14 + 6 * std::sin(i / 24.0 * 2 * kPi)});
            bottom.push_back({x, 70 + 6 * std::sin(i / 24.0 * 2 * kPi)});
        }
        std::vector<P> cloth = top;
        cloth.insert(cloth.end(), bottom.rbegin(), bottom.rend());
        const Sdf flag = polygon(cloth), pole = capsule({30, 10}, {30, 120}, 4.5);
        c.fill(offset(unite({flag, pole, roundRect(16, 114, 44, 124, 4)}), 3), grey(255, 0.9));
        c.fill(pole, grey(40));
        c.fill(roundRect(16, 114, 44, 124, 4), grey(40));
        c.fill(flag, red);
        c.fill(outline(flag, 1.2), rgb(0x8C1014));
        save(c, "flag.png");
    }

    const std::vector<P> triangle{{64, 14}, {116, 106}, {12, 106}};
    {  // Fix: an open triangle
        Canvas c(128, 128, 1, grey(28));
        c.fill(offset(polygon(triangle), 2), grey(255, 0.9));
        c.fill(polygon(triangle), grey(28));
        c.fill(offset(polygon(triangle), -13), kWhite);
        save(c, "waypoint.png");
    }
    {  // Reporting point of the dark style: a filled cyan triangle
        const Rgba cyan = rgb(0x33F8FF);
        Canvas c(128, 128, 1, cyan);
        inked(c, offset(polygon(triangle), -2), 4, cyan);
        save(c, "reppoint.png");
    }
    {  // ICAO reporting point: a filled blue triangle
        Canvas c(128, 128, 1, kIcaoBlue);
        haloed(c, offset(polygon(triangle), -2), rgb(0x0012B4), 3);
        save(c, "icaoRP.png");
    }

    // VOR family, 148 x 128 (74 : 64, the hexagon's aspect), white, tinted in the light styles.
    const double cx = 74, cy = 64;
    {  // VOR: hexagon and centre dot
        Canvas c(148, 128, 1, kWhite);
        inked(c, unite({ring(regularPolygon(cx, cy, 62, 6, 0), 5), circle(cx, cy, 8)}), 3);
        save(c, "vor.png");
    }
    {  // VOR/DME: hexagon in a rectangle
        Canvas c(148, 128, 1, kWhite);
        inked(c,
              unite({ring(regularPolygon(cx, cy, 54, 6, 0), 4.5), circle(cx, cy, 7),
                     outline(roundRect(14, 12, 134, 116, 2), 4.5)}),
              3);
        save(c, "vordme.png");
    }
    // VORTAC and TACAN: a hexagon with a block on every other side.
    const auto blocks = [&](double r, double depth) {
        std::vector<Sdf> b;
        const std::vector<P> hex = regularPolygon(cx, cy, r, 6, 0);
        for (int side : {0, 2, 4}) {
            const P a = hex[size_t(side + 1) % 6], bb = hex[size_t(side + 2) % 6];
            const double mx = (a.x + bb.x) / 2 - cx, my = (a.y + bb.y) / 2 - cy, len = std::hypot(mx, my);
            const double ox = mx / len * depth, oy = my / len * depth;
            b.push_back(polygon({a, bb, {bb.x + ox, bb.y + oy}, {a.x + ox, a.y + oy}}));
        }
        return b;
    };
    {  // VORTAC: filled blocks and centre dot
        Canvas c(148, 128, 1, kWhite);
        std::vector<Sdf> parts = blocks(42, 17);
        parts.push_back(ring(regularPolygon(cx, cy, 42, 6, 0), 4));
        parts.push_back(circle(cx, cy, 7));
        inked(c, unite(parts), 3);
        save(c, "vortac.png");
    }
    {  // TACAN: open blocks, no centre dot
        Canvas c(148, 128, 1, kWhite);
        std::vector<Sdf> parts{ring(regularPolygon(cx, cy, 42, 6, 0), 4)};
        for (const Sdf& b : blocks(42, 17)) parts.push_back(outline(b, 3.5));
        inked(c, unite(parts), 3);
        save(c, "tacan.png");
    }

    // NDB: a centre dot in rings of dots.
    const auto ndb = [](double inner, double outer) {
        std::vector<Sdf> d{outline(circle(64, 64, 9), 3.2), circle(64, 64, 3.5)};
        for (int i = 0; i < 12; ++i) {
            const P p = onCircle(64, 64, 30, i * 30.0);
            d.push_back(circle(p.x, p.y, inner));
        }
        for (int i = 0; i < 20; ++i) {
            const P p = onCircle(64, 64, 50, i * 18.0 + 9);
            d.push_back(circle(p.x, p.y, outer));
        }
        return unite(d);
    };
    {
        const Rgba magenta = rgb(0xE36BEF);
        Canvas c(128, 128, 1, magenta);
        inked(c, ndb(4.5, 5), 2.5, magenta);
        save(c, "ndb.png");
    }
    {
        const Rgba purple = rgb(0x8E2A86);
        Canvas c(128, 128, 1, purple);
        haloed(c, ndb(4.6, 5.2), purple, 2);
        save(c, "icaoNDB.png");
    }

    // Obstacles stand on the middle of their bottom edge; tinted by the clearance colour.
    {  // Ordinary obstacle: an open tower with its foot point
        Canvas c(128, 128, 1, kWhite);
        const Sdf shape = unite(
            {polyline({{34, 126}, {64, 18}, {94, 126}}, 6.5), circle(64, 114, 10), roundRect(46, 120, 82, 128.5, 2)});
        inked(c, shape, 3.5);
        save(c, "low_obstruction_white_border.png");
    }
    {  // Obstacle more than 1000 ft above ground: a filled spire with light flashes
        Canvas c(128, 128, 1, kWhite);
        const Sdf spire = polygon({{64, 22}, {96, 128.5}, {64, 108}, {32, 128.5}});
        const Sdf flashes =
            unite({capsule({46, 22}, {34, 14}, 3.5), capsule({82, 22}, {94, 14}, 3.5), capsule({64, 8}, {64, 2}, 3.5)});
        inked(c, unite({spire, flashes, roundRect(46, 118, 82, 128.5, 2)}), 3.5);
        save(c, "high_obstruction_white_border.png");
    }

    {  // Settlement of the dark style: a white disc, tinted by kind
        Canvas c(128, 128, 1, kWhite);
        inked(c, circle(64, 64, 52), 6);
        save(c, "poi.png");
    }
    {  // Settlement of the light styles: a yellow disc with a dark ring
        const Rgba yellow = rgb(0xF6D31E);
        Canvas c(128, 128, 1, yellow);
        c.fill(circle(64, 64, 58), grey(30));
        c.fill(circle(64, 64, 50), yellow);
        save(c, "icaoPOI.png");
    }
    {  // Peak and volcano: a triangle, tinted brown or red
        Canvas c(128, 128, 1, kWhite);
        inked(c, polygon({{64, 14}, {118, 112}, {10, 112}}), 5);
        save(c, "peak.png");
    }
    {  // Helipad surface, stretched over the pad's bounding box: concrete, ring and "H"
        Canvas c(128, 128, 1, grey(72));
        c.fill(roundRect(-1, -1, 129, 129, 0), grey(72));
        c.fill(outline(roundRect(6, 6, 122, 122, 4), 2.5), grey(235));
        c.fill(outline(circle(64, 64, 44), 4), rgb(0xF2C81E));
        c.fill(letterH(48, 40, 48, 6), grey(245));
        save(c, "helipad.png");
    }
}

// ---------------------------------------------------------------------------------------------
// Weather station symbol: layers drawn into the same square, in the renderer's order sun or
// moon, fog, rain, snow, lightning, cloud cover (station circle in the middle, radius 28 of
// 128). Precipitation is a pale blue-white, so that the freezing tint shows red.

void weatherSymbols() {
    const Rgba sun = rgb(0xFFC928), moon = rgb(0xE8E4C8), cloud = grey(248), precip = rgb(0xE4F0FF);
    {
        Canvas c(128, 128, 1, sun);
        std::vector<Sdf> rays;
        for (int i = 0; i < 8; ++i)
            rays.push_back(capsule(onCircle(32, 32, 21, i * 45.0), onCircle(32, 32, 29, i * 45.0), 3.2));
        const Sdf s = unite({circle(32, 32, 16), unite(rays)});
        c.fill(offset(s, 2), grey(40, 0.8));
        c.fill(s, sun);
        save(c, "sun.png");
    }
    {
        Canvas c(128, 128, 1, moon);
        const Sdf m = subtract(circle(32, 32, 22), circle(43, 24, 19));
        c.fill(offset(m, 2), grey(40, 0.8));
        c.fill(m, moon);
        save(c, "moon.png");
    }
    // Cloud cover: the station circle filled by eighths as on a station model.
    struct Cover {
        const char* name;
        double filledDeg;  // clockwise from the top
    };
    for (const Cover& k :
         {Cover{"few.png", 90}, Cover{"scattered.png", 180}, Cover{"broken.png", 270}, Cover{"overcast.png", 360}}) {
        Canvas c(128, 128, 1, grey(30));
        c.fill(circle(64, 64, 31), grey(255, 0.85));
        c.fill(circle(64, 64, 28.5), grey(30));
        c.fill(circle(64, 64, 23.5), cloud);
        // Filled clockwise from the top: the upper right quarter, the right half, all but the
        // upper left quarter, or the whole circle.
        const Sdf disc = circle(64, 64, 23.5);
        const Sdf right = [](double x, double) { return 64 - x; };
        const Sdf upperRight = [](double x, double y) { return std::max(64 - x, y - 64); };
        const Sdf notUpperLeft = [](double x, double y) { return -std::max(x - 64, y - 64); };
        const Sdf sector = k.filledDeg >= 360   ? disc
                           : k.filledDeg >= 270 ? intersect(disc, notUpperLeft)
                           : k.filledDeg >= 180 ? intersect(disc, right)
                                                : intersect(disc, upperRight);
        c.fill(sector, grey(30));
        save(c, k.name);
    }
    {
        Canvas c(128, 128, 1, grey(225));
        std::vector<Sdf> lines;
        for (int i = 0; i < 3; ++i) lines.push_back(capsule({6, 80.0 + 9 * i}, {30, 80.0 + 9 * i}, 2.6));
        const Sdf f = unite(lines);
        c.fill(offset(f, 1.8), grey(40, 0.8));
        c.fill(f, grey(225));
        save(c, "fog.png");
    }
    const auto drop = [](double x, double y) {
        return unite({circle(x, y + 5, 4.5), polygon({{x, y - 6}, {x + 4.3, y + 3.8}, {x - 4.3, y + 3.8}})});
    };
    const auto drops = [&](std::vector<P> at) {
        std::vector<Sdf> d;
        for (P p : at) d.push_back(drop(p.x, p.y));
        return unite(d);
    };
    {
        Canvas c(128, 128, 1, precip);
        const Sdf d = drops({{52, 100}, {66, 108}});
        c.fill(offset(d, 1.8), grey(30, 0.85));
        c.fill(d, precip);
        save(c, "light_rain.png");
    }
    {
        Canvas c(128, 128, 1, precip);
        const Sdf d = drops({{44, 98}, {57, 106}, {70, 98}, {83, 106}, {50, 116}, {76, 116}});
        c.fill(offset(d, 1.8), grey(30, 0.85));
        c.fill(d, precip);
        save(c, "heavy_rain.png");
    }
    {
        Canvas c(128, 128, 1, precip);
        std::vector<Sdf> flakes;
        for (P p : std::vector<P>{{88, 98}, {102, 112}, {80, 116}}) {
            for (int i = 0; i < 3; ++i)
                flakes.push_back(
                    capsule(onCircle(p.x, p.y, 6, 90 + i * 60.0), onCircle(p.x, p.y, 6, 270 + i * 60.0), 1.7));
        }
        const Sdf s = unite(flakes);
        c.fill(offset(s, 1.8), grey(30, 0.85));
        c.fill(s, precip);
        save(c, "snow.png");
    }
    {
        const Rgba bolt = rgb(0xFFD21E);
        Canvas c(128, 128, 1, bolt);
        const Sdf b = polygon({{104, 54}, {92, 78}, {102, 78}, {90, 104}, {116, 72}, {106, 72}, {116, 54}});
        c.fill(offset(b, 2), grey(30, 0.85));
        c.fill(b, bolt);
        save(c, "lightning.png");
    }
}

// Wind barbs, 64 x 128: the staff stands on the middle of the bottom edge and points up,
// towards where the wind comes from; feathers on the right, a pennant for 50 knots. The barb
// for any speed carries no feathers but an arrow head towards the station, and the renderer
// writes the speed beside it.
void windBarbs() {
    const double sx = 32, top = 5, first = 20, step = 13, len = 27;
    const auto staff = [&]() { return capsule({sx, top}, {sx, 134}, 2.6); };
    // Feathers slant up and out at 30 degrees; the first starts low enough to keep its tip in.
    const auto feather = [&](int slot, double share) {
        const double y = first + slot * step;
        return capsule({sx, y}, {sx + len * share * 0.87, y - len * share * 0.5}, 2.4);
    };
    struct Barb {
        const char* name;
        int full;
        bool half;
        bool pennant;
    };
    for (const Barb& b :
         {Barb{"wind0.png", 0, false, false}, Barb{"wind5.png", 0, true, false}, Barb{"wind10.png", 1, false, false},
          Barb{"wind15.png", 1, true, false}, Barb{"wind20.png", 2, false, false}, Barb{"wind25.png", 2, true, false},
          Barb{"wind30.png", 3, false, false}, Barb{"wind35.png", 3, true, false}, Barb{"wind40.png", 4, false, false},
          Barb{"wind50.png", 0, false, true}}) {
        std::vector<Sdf> parts{staff()};
        int slot = 0;
        if (b.pennant) {
            const double y = first - 6;
            parts.push_back(polygon({{sx, y}, {sx + len * 0.9, y - 4}, {sx, y + 17}}));
            slot = 2;
        }
        for (int i = 0; i < b.full; ++i) parts.push_back(feather(slot++, 1.0));
        // A lone half feather keeps off the staff's end, as on weather charts.
        if (b.half) parts.push_back(feather(slot == 0 ? 1 : slot, 0.5));
        Canvas c(64, 128, 1, kWhite);
        inked(c, unite(parts), 2);
        save(c, b.name);
    }
    Canvas c(64, 128, 1, kWhite);
    inked(c, unite({staff(), polyline({{sx - 9, 58}, {sx, 70}, {sx + 9, 58}}, 2.6)}), 2);
    save(c, "windAny.png");
}

// ---------------------------------------------------------------------------------------------
// Runway surfaces of the 3D view, 64 x 512: the runway seen from above with end 0 at the bottom
// (v = 1) and end 1 at the top (v = 0). Runway number n (00 to 35, 00 written 36) stands at the
// bottom threshold, upright for an aircraft landing from end 0; the reciprocal number at the
// top, turned half round.

std::string runwayNumber(int n) {
    const int k = n % 36 == 0 ? 36 : n % 36;
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02d", k);
    return buf;
}

void runwaySurfaces() {
    const int w = 64, h = 512;
    const Rgba paint = grey(236);
    const int size = g_text->fitSize("88", 40, 52);
    for (int n = 0; n < 36; ++n) {
        Canvas c(w, h, 1, grey(58));
        c.fill(roundRect(-1, -1, w + 1, h + 1, 0), grey(58));
        c.fill(roundRect(5, -1, 7.5, h + 1, 0), paint);
        c.fill(roundRect(w - 7.5, -1, w - 5, h + 1, 0), paint);
        for (int end = 0; end < 2; ++end) {
            for (int i = 0; i < 4; ++i) {
                for (int side = 0; side < 2; ++side) {
                    const double x0 = side == 0 ? 10.5 + 5 * i : w - 10.5 - 5 * i - 3;
                    const double y0 = end == 0 ? h - 40 : 6;
                    c.fill(roundRect(x0, y0, x0 + 3, y0 + 34, 0.5), paint);
                }
            }
        }
        // Centre line dashes, placed alike from both ends.
        for (int i = 0; i < 8; ++i) {
            const double y = h / 2.0 + 32 * (i - 3.5);
            c.fill(roundRect(w / 2.0 - 1.3, y - 9, w / 2.0 + 1.3, y + 9, 0.6), paint);
        }
        c.mask(g_text->mask(runwayNumber(n), size, w, h, w / 2.0, h - 80), paint);
        c.mask(g_text->maskTurned(runwayNumber(n + 18), size, w, h, w / 2.0, 80, 180), paint);
        save(c, "runway" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".png");
    }
}

// ---------------------------------------------------------------------------------------------
// Meshes

// The runway model: unit width across x, end 1 at the origin and end 0 one unit along -z, flat
// at y = 0, facing up. Texture coordinates put v = 1 at end 0 and v = 0 at end 1, u = 0 on the
// left when looking from end 0 to end 1 (the renderer turns +z to the runway's bearing).
void airportMesh() {
    b3d::Mesh m;
    const float white[3] = {1, 1, 1}, up[3] = {0, 1, 0};
    m.quad({{-0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, -1}, {-0.5f, 0, -1}}, up, white, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    b3d::write(m, {{"runway", "runway00.png", true}}, "airport", g_media + "/airport.b3d");
}

// The obstacle model: two crossed upright quads on a unit footprint, base at y = 0 and top at
// y = 1, the symbol standing on the ground (v = 1 at the base). Lit by the renderer.
void obstructionMesh() {
    b3d::Mesh m;
    const float white[3] = {1, 1, 1};
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    m.quad({{-0.5f, 0, 0}, {-0.5f, 1, 0}, {0.5f, 1, 0}, {0.5f, 0, 0}}, {0, 0, -1}, white, uv);
    m.quad({{0, 0, 0.5f}, {0, 1, 0.5f}, {0, 1, -0.5f}, {0, 0, -0.5f}}, {-1, 0, 0}, white, uv);
    b3d::write(m, {{"obstacle", "low_obstruction_white_border.png", false}}, "obstruction",
               g_media + "/obstruction.b3d");
}

}  // namespace

int main(int argc, char** argv) {
    toolName = "chartmediagen";
    if (argc != 3) fail("usage: chartmediagen MEDIA_DIR FONT");
    g_media = argv[1];
    const TextLayout text(argv[2]);
    g_text = &text;

    darkAirportSymbols();
    icaoAirportSymbols();
    diagramPieces();
    lineTextures();
    pointSymbols();
    weatherSymbols();
    windBarbs();
    runwaySurfaces();
    airportMesh();
    obstructionMesh();
    if (g_written.size() != 112) fail("expected 112 pictures, wrote " + std::to_string(g_written.size()));
    return 0;
}
