// Writes the calibration screen's previews: media/tablet.b3d, a tablet in the engine's B3D mesh
// format, and media/cockpit.jpg, a drawn view from the pilot's seat. See README.md.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/gen/common/WriteB3d.h"
// jpeglib.h needs size_t and FILE declared first (above).
#include "tools/gen/common/WriteJpeg.h"

namespace {

std::string outFolder;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "calibgen: %s\n", message.c_str());
    std::exit(1);
}

using b3d::Mesh;

// A 16:10 tablet, 4 x 2.5 x 0.2 units, centred on the origin: x to the right, y up, the display
// facing -z (towards a camera in front of it), a dark bezel around it.
Mesh tablet() {
    const float w = 2.0f, h = 1.25f, d = 0.1f, bezel = 0.17f;
    const float bezelRgb[3] = {0.11f, 0.11f, 0.12f}, sideRgb[3] = {0.18f, 0.18f, 0.19f},
                backRgb[3] = {0.24f, 0.24f, 0.26f}, screenRgb[3] = {0.88f, 0.91f, 0.88f};
    Mesh m;
    m.quad({{-w, -h, -d}, {-w, h, -d}, {w, h, -d}, {w, -h, -d}}, {0, 0, -1}, bezelRgb);  // front
    m.quad({{w, -h, d}, {w, h, d}, {-w, h, d}, {-w, -h, d}}, {0, 0, 1}, backRgb);        // back
    m.quad({{-w, h, -d}, {-w, h, d}, {w, h, d}, {w, h, -d}}, {0, 1, 0}, sideRgb);        // top
    m.quad({{-w, -h, d}, {-w, -h, -d}, {w, -h, -d}, {w, -h, d}}, {0, -1, 0}, sideRgb);   // bottom
    m.quad({{-w, -h, d}, {-w, h, d}, {-w, h, -d}, {-w, -h, -d}}, {-1, 0, 0}, sideRgb);   // left
    m.quad({{w, -h, -d}, {w, h, -d}, {w, h, d}, {w, -h, d}}, {1, 0, 0}, sideRgb);        // right
    // The display, a hair in front of the bezel so the depth test keeps it on top.
    const float sw = w - bezel, sh = h - bezel, sz = -d - 0.002f;
    m.quad({{-sw, -sh, sz}, {-sw, sh, sz}, {sw, sh, sz}, {sw, -sh, sz}}, {0, 0, -1}, screenRgb);
    return m;
}

// --- Cockpit photo ----------------------------------------------------------------------------

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The view from the left seat, 1024 x 640: sky through the windshield between two pillars, the
// dark glare shield across the middle (40 % to 54 % of the height) and the instrument panel below
// with two groups of round dials left and right; the middle of the panel stays plain, since the
// tablet model is drawn there.
Rgb cockpitAt(double x, double y, double w, double h) {
    const Rgb skyTop{70, 125, 200}, skyLow{160, 196, 232}, glare{26, 26, 29}, panel{68, 70, 76};
    const double glareTop = 0.40 * h, glareBottom = 0.54 * h;
    // Pillars lean inwards towards the top.
    const double pillar = 0.07 * w + (glareTop - y) * 0.12;
    if (y < glareTop) {
        if (x < pillar || x > w - pillar) return {38, 39, 43};
        // The glare shield's curved top edge.
        const double bulge = glareTop - 0.03 * h * std::cos((x / w - 0.5) * 3.14159265358979);
        if (y > bulge) return glare;
        return mix(skyTop, skyLow, std::pow(y / glareTop, 1.3));
    }
    if (y < glareBottom) return glare;
    // Dials: centres in two rows at each side.
    const double radius = 0.075 * h;
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 3; ++i) {
            for (int side = 0; side < 2; ++side) {
                const double cx = side == 0 ? (0.08 + 0.1 * i) * w : (0.92 - 0.1 * i) * w;
                const double cy = (0.66 + 0.2 * row) * h;
                const double dist = std::hypot(x - cx, y - cy);
                if (dist < radius * 0.85) {
                    // A pointer from the centre towards the upper right.
                    const double along = ((x - cx) * 0.6 - (y - cy) * 0.8);
                    const double across = std::fabs((x - cx) * 0.8 + (y - cy) * 0.6);
                    if (along > 0 && along < radius * 0.7 && across < 2.0) return {235, 235, 235};
                    return {14, 14, 16};
                }
                if (dist < radius) return {200, 200, 204};
            }
        }
    }
    return panel;
}

void writeCockpit(const std::string& path) {
    const int w = 1024, h = 640;
    std::vector<uint8_t> pix(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Rgb sum{0, 0, 0};
            // 4 x 4 samples smooth the edges.
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const Rgb c = cockpitAt(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4, w, h);
                    sum = {sum.r + c.r / 16, sum.g + c.g / 16, sum.b + c.b / 16};
                }
            uint8_t* d = &pix[(size_t(y) * w + x) * 3];
            d[0] = uint8_t(std::lround(std::clamp(sum.r, 0.0, 255.0)));
            d[1] = uint8_t(std::lround(std::clamp(sum.g, 0.0, 255.0)));
            d[2] = uint8_t(std::lround(std::clamp(sum.b, 0.0, 255.0)));
        }
    }
    if (!writeRgbJpeg(path, pix, w, h)) fail("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fail("usage: calibgen <media folder>");
    outFolder = argv[1];
    // One brush without textures: full-bright (no lighting needed), vertex colours, both sides.
    b3d::write(tablet(), {{"tablet", "", true}}, "tablet", outFolder + "/tablet.b3d");
    writeCockpit(outFolder + "/cockpit.jpg");
    return 0;
}
