// Draws the pictures and models of the 3D view: the own-aircraft and traffic models, the
// overlay's line, bar, pointer, bank and angle-of-attack pictures, the cockpit reference symbol,
// the traffic symbol, the sky faces, the terrain detail texture and the panel preview. See
// README.md for each file's role and geometry.
//
// Usage: map3dmediagen MEDIA_DIR
//
// Tinted pictures are white where the drawer's colour is to show.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tools/gen/common/SdfCanvas.h"
#include "tools/gen/common/WriteB3d.h"
#include "tools/gen/common/WriteJpeg.h"

namespace {

using namespace sdf;

std::string g_media;
std::set<std::string> g_written;

void note(const std::string& name) {
    if (!g_written.insert(name).second) sdf::fail("written twice: " + name);
}

void save(const Canvas& c, const std::string& name) {
    note(name);
    c.writePng(g_media + "/" + name);
}

const Rgba kWhite = grey(255);
const Rgba kInk = grey(16, 0.9);

Sdf rect(double x0, double y0, double x1, double y1) {
    return roundRect(x0, y0, x1, y1, 0.0);
}

double span(double t, double a, double b, double soft) {
    return std::clamp(std::min(t - a, b - t) / soft + 0.5, 0.0, 1.0);
}

// ---- lines, bars and pointers ----

void lines() {
    // whiteAA: a white line texture whose long sides (top and bottom) fade over two texels.
    Canvas aa(32, 32, 1.0, kWhite);
    aa.field([](double, double y) { return grey(255, span(y, 0.0, 32.0, 2.0)); });
    save(aa, "whiteAA.png");
    // The speed bands: a plain white strip with a thin darker rim at the left edge.
    Canvas bar(16, 64, 1.0, kWhite);
    bar.fill(rect(0, 0, 16, 64), kWhite);
    bar.fill(rect(0, 0, 2, 64), grey(170));
    save(bar, "pfdSpeedBar.png");
    // The readout pointer: a wedge pointing right (to the scale), its base the full left edge.
    Canvas ptr(32, 64, 1.0, kWhite);
    ptr.fill(polygon({{0, 0}, {32, 32}, {0, 64}}), kWhite);
    save(ptr, "pfd_ptr.png");
}

// ---- bank scale ----

void bank() {
    // 2:1, turned about the bottom middle: an arc of ticks from -60 to +60 degrees of bank.
    const double cx = 256, cy = 256, r = 220;
    Canvas bg(512, 256, 1.0, kWhite);
    bg.fill(arc(cx, cy, r, 30, 150, 3.0), kWhite);
    for (int a : {-60, -45, -30, -20, -10, 10, 20, 30, 45, 60}) {
        const double len = (a % 30 == 0) ? 26 : 14;
        const double t = (a - 90) * M_PI / 180.0;
        const P p0{cx + r * std::cos(t), cy + r * std::sin(t)};
        const P p1{cx + (r + len) * std::cos(t), cy + (r + len) * std::sin(t)};
        bg.fill(capsule(p0, p1, 3.0), kWhite);
    }
    // The zero mark: a triangle on the arc pointing down to the centre.
    bg.fill(polygon({{cx - 12, 6}, {cx + 12, 6}, {cx, 34}}), kWhite);
    save(bg, "pfdBankBg.png");
    // The fixed pointer (1:16 of the scale's width): a triangle below the arc pointing up.
    Canvas arrow(32, 256, 1.0, kWhite);
    arrow.fill(polygon({{16, 38}, {30, 62}, {2, 62}}), kWhite);
    save(arrow, "pfdBankArrow.png");
    // The slip ball under the pointer.
    Canvas ball(32, 256, 1.0, kWhite);
    ball.fill(rect(2, 66, 30, 74), kWhite);
    save(ball, "pfdBankArrow2.png");
}

// ---- angle of attack ----

void angleOfAttack() {
    // Seven pictures of a vertical scale of six segments; picture i fills i segments from the
    // bottom, green to yellow to red.
    const Rgba colours[6] = {rgb(0x20C020), rgb(0x20C020), rgb(0xA0D020), rgb(0xF0D020), rgb(0xF08020), rgb(0xE02020)};
    for (int i = 0; i < 7; ++i) {
        Canvas c(32, 128, 1.0, kWhite);
        for (int k = 0; k < 6; ++k) {
            const double y1 = 126 - k * 20.5, y0 = y1 - 17.5;
            c.fill(roundRect(4, y0, 28, y1, 3), grey(40, 0.7));
            if (k < i) c.fill(roundRect(6, y0 + 2, 26, y1 - 2, 2), colours[k]);
        }
        save(c, "aoa" + std::to_string(i) + ".png");
    }
    // The pointer: its tip at (0.2, 0.5) of the picture, facing left toward the scale.
    Canvas p(64, 32, 1.0, kWhite);
    p.fill(offset(polygon({{12.8, 16}, {40, 4}, {60, 4}, {60, 28}, {40, 28}}), 1.0), kInk);
    p.fill(polygon({{12.8, 16}, {40, 4}, {60, 4}, {60, 28}, {40, 28}}), kWhite);
    save(p, "aoaPointer.png");
}

// ---- symbols ----

void symbols() {
    // Traffic: a ring around an arrow head, tinted by the view.
    Canvas t(64, 64, 1.0, kWhite);
    t.fill(outline(circle(32, 32, 26), 3.0), kWhite);
    t.fill(polygon({{32, 12}, {46, 46}, {32, 38}, {18, 46}}), kWhite);
    save(t, "traffic3d.png");
    // The cockpit reference symbol: a fixed aircraft "W" with wings and a centre dot.
    Canvas s(256, 256, 1.0, kWhite);
    const Sdf w = unite({capsule({8, 128}, {88, 128}, 5), capsule({88, 128}, {108, 150}, 5),
                         capsule({108, 150}, {128, 128}, 5), capsule({128, 128}, {148, 150}, 5),
                         capsule({148, 150}, {168, 128}, 5), capsule({168, 128}, {248, 128}, 5), circle(128, 128, 6)});
    s.fill(offset(w, 2.0), kInk);
    s.fill(w, kWhite);
    save(s, "cockpitSymbol.png");
}

// ---- sky and detail ----

Rgba mix(Rgba a, Rgba b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void sky() {
    const Rgba zenith = rgb(0x2E5FA8), horizon = rgb(0xB8D2EC), ground = rgb(0x6E6A5C);
    Canvas top(128, 128, 1.0, zenith);
    top.fill(rect(0, 0, 128, 128), zenith);
    save(top, "sky_top.png");
    Canvas bottom(128, 128, 1.0, ground);
    bottom.fill(rect(0, 0, 128, 128), ground);
    save(bottom, "sky_bottom.png");
    // A side: zenith blue at the top to a pale horizon at the middle, ground below.
    Canvas front(256, 256, 1.0, horizon);
    front.field([&](double, double y) {
        if (y < 128) return mix(zenith, horizon, std::pow(y / 128.0, 1.6));
        return mix(horizon, ground, std::min(1.0, (y - 128) / 24.0));
    });
    save(front, "sky_front.png");
}

// A deterministic value noise for the terrain detail.
double hash(int x, int y) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double noise(double x, double y, int period) {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    auto v = [&](int a, int b) { return hash(((a % period) + period) % period, ((b % period) + period) % period); };
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * sx;
    const double b = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

void detail() {
    // A seamless grey detail texture around mid grey (multiplied into the terrain colour).
    const int n = 256;
    std::vector<unsigned char> pix(size_t(n) * n * 3);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            double v = 0, amp = 0.5;
            int period = 8;
            for (int o = 0; o < 4; ++o) {
                v += amp * noise(x * period / double(n), y * period / double(n), period);
                amp *= 0.5;
                period *= 2;
            }
            const int g = int(std::lround(std::clamp(150.0 + (v - 0.47) * 130.0, 0.0, 255.0)));
            for (int k = 0; k < 3; ++k) pix[(size_t(y) * n + x) * 3 + k] = uint8_t(g);
        }
    note("detailmap3.jpg");
    if (!writeRgbJpeg(g_media + "/detailmap3.jpg", pix, n, n)) sdf::fail("cannot write detailmap3.jpg");
}

void preview() {
    // The panel chooser's picture: sky, hills, the aircraft from behind and the tapes.
    Canvas c(512, 384, 1.0, kWhite);
    const Rgba zenith = rgb(0x2E5FA8), horizon = rgb(0xB8D2EC);
    c.field([&](double, double y) { return mix(zenith, horizon, std::min(1.0, y / 200.0)); });
    const Sdf hills = [](double x, double y) {
        const double h = 200 + 22 * std::sin(x / 47.0) + 14 * std::sin(x / 19.0 + 1.3);
        return h - y;
    };
    c.fill(hills, [](double, double y) { return mix(rgb(0x6F8F3A), rgb(0x3F5F2A), std::min(1.0, (y - 180) / 200.0)); });
    c.fill(unite({capsule({206, 262}, {306, 262}, 5), capsule({246, 250}, {266, 250}, 9),
                  capsule({256, 262}, {256, 236}, 4)}),
           grey(200));
    for (double x : {60.0, 396.0}) {
        c.fill(roundRect(x, 110, x + 56, 274, 6), grey(128, 0.85));
        c.fill(roundRect(x - 6, 178, x + 50, 206, 4), grey(0));
    }
    c.fill(roundRect(150, 300, 362, 330, 6), grey(128, 0.85));
    c.fill(arc(256, 170, 120, 40, 140, 2.5), kWhite);
    save(c, "map3d_preview.png");
}

// ---- models ----

using b3d::Brush;
using b3d::Mesh;

// A box from (x0, y0, z0) to (x1, y1, z1), its faces to brush b.
void box(Mesh& m, float x0, float y0, float z0, float x1, float y1, float z1, const float (&rgb)[3], int b) {
    const float f[6][4][3] = {
        {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}},  // -z
        {{x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}},  // +z
        {{x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}},  // -x
        {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}},  // +x
        {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}},  // +y
        {{x0, y0, z1}, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}},  // -y
    };
    const float n[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int i = 0; i < 6; ++i) m.quad(f[i], n[i], rgb, b);
}

void models() {
    // The own aircraft, nose toward +z, wings along x (the view scales the model's x extent,
    // the wingspan, to its model size). Brush 0 is the status-coloured body in 0x808080 (the
    // engine's solid type recolours exactly that); brush 1 the dark canopy and propeller. The
    // chase camera starts one world unit behind the model's origin, looking at it, so the
    // aircraft lies ahead of its origin: its tail 7.8 units forward (at the view's scale of 2,
    // the wings then fill about two fifths of the panel's width).
    const float grey808080[3] = {128 / 255.f, 128 / 255.f, 128 / 255.f};
    const float dark[3] = {0.12f, 0.14f, 0.18f};
    Mesh plane;
    plane.triangles.resize(2);
    box(plane, -0.45f, -0.50f, 7.80f, 0.45f, 0.50f, 14.80f, grey808080, 0);   // fuselage
    box(plane, -5.00f, 0.35f, 11.20f, 5.00f, 0.50f, 12.60f, grey808080, 0);     // high wing
    box(plane, -1.80f, -0.05f, 7.80f, 1.80f, 0.05f, 8.60f, grey808080, 0);  // tailplane
    box(plane, -0.05f, 0.00f, 7.80f, 0.05f, 1.50f, 8.60f, grey808080, 0);   // fin
    box(plane, -0.40f, 0.00f, 12.60f, 0.40f, 0.49f, 13.60f, dark, 1);            // windscreen
    box(plane, -0.90f, -0.06f, 14.80f, 0.90f, 0.06f, 14.90f, dark, 1);          // propeller
    std::vector<Brush> planeBrushes(2);
    planeBrushes[0].name = "body";
    planeBrushes[0].fullBright = false;
    planeBrushes[0].vertexColours = false;
    for (int k = 0; k < 3; ++k) planeBrushes[0].colour[k] = grey808080[k];
    planeBrushes[1].name = "canopy";
    planeBrushes[1].fullBright = false;
    planeBrushes[1].vertexColours = false;
    for (int k = 0; k < 3; ++k) planeBrushes[1].colour[k] = dark[k];
    note("plane.b3d");
    b3d::write(plane, planeBrushes, "plane", g_media + "/plane.b3d");

    // Traffic: a blue dart, 1 unit high, nose toward +z.
    const float blue[3] = {0x87 / 255.f, 0xA3 / 255.f, 1.f};
    Mesh dart;
    box(dart, -0.3f, -0.5f, -2.0f, 0.3f, 0.5f, 2.0f, blue, 0);
    box(dart, -2.5f, -0.1f, -0.5f, 2.5f, 0.1f, 0.6f, blue, 0);
    box(dart, -1.0f, -0.1f, -2.0f, 1.0f, 0.1f, -1.5f, blue, 0);
    std::vector<Brush> dartBrushes(1);
    dartBrushes[0].name = "traffic";
    for (int k = 0; k < 3; ++k) dartBrushes[0].colour[k] = blue[k];
    note("traffic.b3d");
    b3d::write(dart, dartBrushes, "traffic", g_media + "/traffic.b3d");
}

}  // namespace

int main(int argc, char** argv) {
    sdf::toolName = "map3dmediagen";
    if (argc != 2) sdf::fail("usage: map3dmediagen MEDIA_DIR");
    g_media = argv[1];
    lines();
    bank();
    angleOfAttack();
    symbols();
    sky();
    detail();
    preview();
    models();
    if (g_written.size() != 23) sdf::fail("expected 23 files, wrote " + std::to_string(g_written.size()));
    return 0;
}
