// Draws the skin's pictures: the nine-slice frames, the plain row images, the check box ticks,
// every button and file browser icon, the on-screen keyboard's key icons, the waiting spinner,
// the loading screen logo and its background photo.
//
// Usage: skingen MEDIA_DIR LOGO_FONT
//   MEDIA_DIR  the program's media folder; files are written straight into it (and photos/)
//   LOGO_FONT  an outline font FreeType can read, for the word on the loading logo
//
// Shapes are signed distance functions (negative inside) in a design space; every pixel is
// covered by 8 x 8 samples of the sign, so edges are anti-aliased whatever the distance
// functions' accuracy. All combinations used (min, max, offsets, rigid transforms) keep the
// functions 1-Lipschitz, which lets a pixel whose centre is further from the edge than its
// half diagonal skip the supersampling.
//
// The frames are tinted by vertex colours when drawn, so they are white or grey with alpha and
// carry their shading as brightness. Their rounded corners and border shading stay inside the
// share of the picture that the drawing code keeps unstretched; what lies between the corners is
// constant along the stretch direction.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include "../common/WriteJpeg.h"
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& msg) {
    std::fprintf(stderr, "skingen: %s\n", msg.c_str());
    std::exit(1);
}

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------------------------
// Shapes

using Sdf = std::function<double(double, double)>;

struct P {
    double x, y;
};

Sdf circle(double cx, double cy, double r) {
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) - r; };
}

// Rounded rectangle; rl is the radius of the two left corners, rr of the two right ones.
Sdf roundRect(double x0, double y0, double x1, double y1, double rl, double rr) {
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    return [=](double x, double y) {
        const double r = x < cx ? rl : rr;
        const double qx = std::abs(x - cx) - hx + r, qy = std::abs(y - cy) - hy + r;
        return std::min(std::max(qx, qy), 0.0) + std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) - r;
    };
}

Sdf roundRect(double x0, double y0, double x1, double y1, double r) {
    return roundRect(x0, y0, x1, y1, r, r);
}

double segmentDistance(double x, double y, P a, P b) {
    const double ex = b.x - a.x, ey = b.y - a.y, wx = x - a.x, wy = y - a.y;
    const double len2 = ex * ex + ey * ey;
    const double t = len2 > 0 ? std::clamp((wx * ex + wy * ey) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(wx - ex * t, wy - ey * t);
}

// A stroke of half width hw along the open polyline through the points, with round caps.
Sdf polyline(std::vector<P> pts, double hw) {
    return [pts = std::move(pts), hw](double x, double y) {
        double d = 1e30;
        for (size_t i = 0; i + 1 < pts.size(); ++i) d = std::min(d, segmentDistance(x, y, pts[i], pts[i + 1]));
        return d - hw;
    };
}

Sdf capsule(P a, P b, double hw) {
    return polyline({a, b}, hw);
}

// Exact distance to a simple polygon (even-odd inside test).
Sdf polygon(std::vector<P> v) {
    return [v = std::move(v)](double x, double y) {
        double d = 1e30;
        bool inside = false;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            d = std::min(d, segmentDistance(x, y, v[j], v[i]));
            if ((v[i].y > y) != (v[j].y > y) && x < (v[j].x - v[i].x) * (y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
                inside = !inside;
        }
        return inside ? -d : d;
    };
}

// Point on a circle at an angle in degrees, counted counter-clockwise on screen from the right.
P onCircle(double cx, double cy, double r, double deg) {
    return {cx + r * std::cos(deg * kPi / 180), cy - r * std::sin(deg * kPi / 180)};
}

// Stroke of half width hw along the circle arc between two angles (degrees, as onCircle).
Sdf arc(double cx, double cy, double r, double a0, double a1, double hw) {
    const double lo = std::min(a0, a1), span = std::abs(a1 - a0);
    const P e0 = onCircle(cx, cy, r, a0), e1 = onCircle(cx, cy, r, a1);
    return [=](double x, double y) {
        const double dx = x - cx, dy = cy - y;
        double t = std::fmod(std::atan2(dy, dx) * 180 / kPi - lo, 360.0);
        if (t < 0) t += 360;
        if (t <= span) return std::abs(std::hypot(dx, dy) - r) - hw;
        return std::min(std::hypot(x - e0.x, y - e0.y), std::hypot(x - e1.x, y - e1.y)) - hw;
    };
}

Sdf unite(std::vector<Sdf> parts) {
    return [parts = std::move(parts)](double x, double y) {
        double d = 1e30;
        for (const Sdf& s : parts) d = std::min(d, s(x, y));
        return d;
    };
}

Sdf intersect(Sdf a, Sdf b) {
    return [=](double x, double y) { return std::max(a(x, y), b(x, y)); };
}

Sdf subtract(Sdf a, Sdf b) {
    return [=](double x, double y) { return std::max(a(x, y), -b(x, y)); };
}

// Grows (d > 0) or shrinks the shape.
Sdf offset(Sdf a, double d) {
    return [=](double x, double y) { return a(x, y) - d; };
}

// The band of half width hw around the shape's outline.
Sdf outline(Sdf a, double hw) {
    return [=](double x, double y) { return std::abs(a(x, y)) - hw; };
}

// Turns the shape by deg (counter-clockwise on screen) about (cx, cy).
Sdf rotated(Sdf a, double deg, double cx = 64, double cy = 64) {
    const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
    return [=](double x, double y) {
        const double dx = x - cx, dy = y - cy;
        // Screen y points down, so a counter-clockwise turn on screen is clockwise in (x, y).
        return a(cx + c * dx - s * dy, cy + s * dx + c * dy);
    };
}

Sdf mirrorX(Sdf a, double axis = 64) {
    return [=](double x, double y) { return a(2 * axis - x, y); };
}

Sdf mirrorY(Sdf a, double axis = 64) {
    return [=](double x, double y) { return a(x, 2 * axis - y); };
}

// Triangular arrow head: tip at `tip`, pointing along deg (as onCircle), len long, 2 * half wide.
Sdf arrowHead(P tip, double deg, double len, double half) {
    const double ux = std::cos(deg * kPi / 180), uy = -std::sin(deg * kPi / 180);
    const P base{tip.x - ux * len, tip.y - uy * len};
    return polygon({tip, {base.x - uy * half, base.y + ux * half}, {base.x + uy * half, base.y - ux * half}});
}

// A curved arrow along a circle from a0 to a1 with its head at a1.
Sdf arcArrow(double cx, double cy, double r, double a0, double a1, double hw, double headLen, double headHalf) {
    const double dir = a1 > a0 ? a1 + 90 : a1 - 90;
    const P end = onCircle(cx, cy, r, a1);
    const double ux = std::cos(dir * kPi / 180), uy = -std::sin(dir * kPi / 180);
    return unite({arc(cx, cy, r, a0, a1, hw),
                  arrowHead({end.x + ux * headLen * 0.7, end.y + uy * headLen * 0.7}, dir, headLen, headHalf)});
}

// ---------------------------------------------------------------------------------------------
// Canvas: premultiplied RGBA floats, colours 0..255, alpha 0..1.

struct Rgba {
    double r, g, b, a;
};

Rgba grey(double v, double a = 1.0) {
    return {v, v, v, a};
}

Rgba rgb(uint32_t hex, double a = 1.0) {
    return {double(hex >> 16 & 0xFF), double(hex >> 8 & 0xFF), double(hex & 0xFF), a};
}

using ColourFn = std::function<Rgba(double, double)>;

class Canvas {
public:
    // unit: pixels per design unit. edge: colour kept in fully transparent pixels, so that
    // bilinear filtering at the edges of the art does not blend in black.
    Canvas(int w, int h, double unit, Rgba edge)
        : w_(w), h_(h), unit_(unit), edge_(edge), px_(size_t(w) * h, Rgba{0, 0, 0, 0}) {}

    int width() const { return w_; }
    int height() const { return h_; }

    void fill(const Sdf& shape, const ColourFn& colour) {
        constexpr int kSub = 8;
        const double halfDiag = 0.7072 / unit_;
        for (int py = 0; py < h_; ++py) {
            for (int px = 0; px < w_; ++px) {
                const double cx = (px + 0.5) / unit_, cy = (py + 0.5) / unit_;
                const double d = shape(cx, cy);
                if (d > halfDiag) continue;
                if (d < -halfDiag) {
                    blend(px, py, premultiply(colour(cx, cy)));
                    continue;
                }
                Rgba sum{0, 0, 0, 0};
                for (int sy = 0; sy < kSub; ++sy) {
                    for (int sx = 0; sx < kSub; ++sx) {
                        const double x = (px + (sx + 0.5) / kSub) / unit_, y = (py + (sy + 0.5) / kSub) / unit_;
                        if (shape(x, y) >= 0) continue;
                        const Rgba c = premultiply(colour(x, y));
                        sum.r += c.r, sum.g += c.g, sum.b += c.b, sum.a += c.a;
                    }
                }
                const double n = kSub * kSub;
                blend(px, py, {sum.r / n, sum.g / n, sum.b / n, sum.a / n});
            }
        }
    }

    void fill(const Sdf& shape, Rgba colour) {
        fill(shape, [colour](double, double) { return colour; });
    }

    // A colour field without a hard edge (soft shadows), averaged over 4 x 4 samples.
    void field(const ColourFn& colour) {
        constexpr int kSub = 4;
        for (int py = 0; py < h_; ++py) {
            for (int px = 0; px < w_; ++px) {
                Rgba sum{0, 0, 0, 0};
                for (int sy = 0; sy < kSub; ++sy) {
                    for (int sx = 0; sx < kSub; ++sx) {
                        const Rgba c =
                            premultiply(colour((px + (sx + 0.5) / kSub) / unit_, (py + (sy + 0.5) / kSub) / unit_));
                        sum.r += c.r, sum.g += c.g, sum.b += c.b, sum.a += c.a;
                    }
                }
                const double n = kSub * kSub;
                blend(px, py, {sum.r / n, sum.g / n, sum.b / n, sum.a / n});
            }
        }
    }

    // Coverage mask in pixels (w * h values 0..1) painted in one colour, shifted by (dx, dy).
    void mask(const std::vector<double>& m, Rgba colour, int dx = 0, int dy = 0) {
        for (int py = 0; py < h_; ++py) {
            for (int px = 0; px < w_; ++px) {
                const int mx = px - dx, my = py - dy;
                if (mx < 0 || my < 0 || mx >= w_ || my >= h_) continue;
                Rgba c = colour;
                c.a *= m[size_t(my) * w_ + mx];
                blend(px, py, premultiply(c));
            }
        }
    }

    void writePng(const std::string& path) const {
        std::vector<uint8_t> rgba;
        const bool colourful = toRgba8(rgba);
        writeRgba(path, rgba, colourful);
    }

private:
    // Straight-alpha 8-bit RGBA; true when any pixel is not grey.
    bool toRgba8(std::vector<uint8_t>& rgba) const {
        bool colourful = false;
        rgba.assign(size_t(w_) * h_ * 4, 0);
        for (size_t i = 0; i < px_.size(); ++i) {
            const Rgba& p = px_[i];
            const uint8_t a = to8(p.a * 255);
            Rgba c = edge_;
            if (a > 0) c = {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
            rgba[i * 4] = to8(c.r);
            rgba[i * 4 + 1] = to8(c.g);
            rgba[i * 4 + 2] = to8(c.b);
            rgba[i * 4 + 3] = a;
            if (rgba[i * 4] != rgba[i * 4 + 1] || rgba[i * 4] != rgba[i * 4 + 2]) colourful = true;
        }
        return colourful;
    }

    void writeRgba(const std::string& path, const std::vector<uint8_t>& rgba, const bool colourful) const {
        FILE* fp = std::fopen(path.c_str(), "wb");
        if (!fp) fail("cannot write " + path);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) fail("png error on " + path);
        png_init_io(png, fp);
        png_set_compression_level(png, 9);
        // Grey art is stored as grey + alpha, which the engine expands to ARGB when loading.
        png_set_IHDR(png, info, png_uint_32(w_), png_uint_32(h_), 8,
                     colourful ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_GRAY_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const int channels = colourful ? 4 : 2;
        std::vector<uint8_t> row(size_t(w_) * channels);
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                const uint8_t* s = &rgba[(size_t(y) * w_ + x) * 4];
                uint8_t* d = &row[size_t(x) * channels];
                if (colourful) {
                    std::copy(s, s + 4, d);
                } else {
                    d[0] = s[0];
                    d[1] = s[3];
                }
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
    }

    static Rgba premultiply(Rgba c) { return {c.r * c.a, c.g * c.a, c.b * c.a, c.a}; }
    static uint8_t to8(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); }

    // Source over destination, both premultiplied.
    void blend(int x, int y, Rgba s) {
        Rgba& d = px_[size_t(y) * w_ + x];
        const double k = 1 - s.a;
        d = {s.r + d.r * k, s.g + d.g * k, s.b + d.b * k, s.a + d.a * k};
    }

    int w_, h_;
    double unit_;
    Rgba edge_;
    std::vector<Rgba> px_;
};

// Alpha of a shape's edge blurred with a Gaussian of the given sigma (design units).
double softEdge(double sdf, double sigma) {
    return 0.5 * std::erfc(sdf / (sigma * std::sqrt(2.0)));
}

std::string g_media;

std::string mediaPath(const std::string& name) {
    return g_media + "/" + name;
}

// ---------------------------------------------------------------------------------------------
// Nine-slice frames and plain images

// Frame with a border of width bw in borderGrey and a fill given by its brightness per point.
void frame(Canvas& c, const Sdf& shape, double bw, double borderGrey,
           const std::function<double(double, double)>& fillGrey, double fillAlpha = 1.0) {
    if (bw > 0) c.fill(shape, grey(borderGrey));
    c.fill(offset(shape, -bw), [&](double x, double y) { return grey(fillGrey(x, y), fillAlpha); });
}

void nineSliceTextures() {
    const auto flat = [](double v) { return [v](double, double) { return v; }; };

    // Buttons: drawn with a corner share of 0.164 (0.33 as scroll bar parts), so the corners
    // stay within 21 of the 128 pixels.
    const Sdf button = roundRect(1, 1, 127, 127, 18);
    {
        Canvas c(128, 128, 1, grey(150));
        frame(c, button, 2, 150, [](double, double y) { return 252 - 44 * (y / 128); });
        c.writePng(mediaPath("button_normal_bright.png"));
    }
    {
        Canvas c(128, 128, 1, grey(120));
        frame(c, button, 2, 120, [](double, double y) {
            const double innerShadow = 34 * std::max(0.0, 1 - (y - 3) / 10);  // dies out at 13 px
            return 176 + 42 * (y / 128) - innerShadow;
        });
        c.writePng(mediaPath("button_normal_pressed_bright.png"));
    }
    {
        Canvas c(128, 128, 1, grey(255));
        c.fill(button, grey(255));
        c.writePng(mediaPath("button_normal_flat.png"));
    }

    // Sunken panes, 64 pixels. "sunkenPaneBg" is drawn with corner shares 0.33 and 0.2, so
    // everything that is not constant along an edge stays within 12 pixels of it.
    {
        Canvas c(64, 64, 1, grey(110));
        frame(c, roundRect(1, 1, 63, 63, 9), 1.5, 110, [](double x, double y) {
            const double top = 60 * std::max(0.0, 1 - (y - 2.5) / 7), left = 35 * std::max(0.0, 1 - (x - 2.5) / 7);
            return 255 - std::max(top, left);
        });
        c.writePng(mediaPath("sunkenPaneBg.png"));
    }
    {
        Canvas c(64, 64, 1, grey(150));
        frame(c, roundRect(1, 1, 63, 63, 10), 1.5, 150, flat(255));
        c.writePng(mediaPath("sunkenPaneFlat.png"));
    }
    {
        Canvas c(64, 64, 1, grey(200));
        frame(c, roundRect(0.5, 0.5, 63.5, 63.5, 12), 1, 200, flat(255));
        c.writePng(mediaPath("sunkenPaneModern.png"));
    }
    {
        // Light veil with a thin rim, drawn around a container up to the corner size outside it.
        Canvas c(64, 64, 1, grey(255));
        const Sdf r = roundRect(3, 3, 61, 61, 8);
        c.fill(r, grey(255, 0.16));
        c.fill(outline(r, 0.9), grey(255, 0.75));
        c.writePng(mediaPath("sunkenPaneBgAlphaLight.png"));
    }
    {
        Canvas c(64, 64, 1, grey(255));
        c.fill(roundRect(0.5, 0.5, 63.5, 63.5, 22), grey(255));
        c.writePng(mediaPath("guiRectangle.png"));
    }

    // Windows: corner share 0.4 (51 of 128 pixels) for the classic ones, 0.12 (15) for the round.
    const Sdf window = roundRect(1, 1, 127, 127, 40);
    {
        Canvas c(128, 128, 1, grey(255));
        frame(c, window, 2, 255, [](double, double y) { return 228 - 22 * (y / 128); });
        c.writePng(mediaPath("windowBg.png"));
    }
    {
        Canvas c(128, 128, 1, grey(175));
        frame(c, window, 2, 175, [](double, double y) { return 252 - 14 * (y / 128); });
        c.writePng(mediaPath("windowBgBright.png"));
    }
    {
        Canvas c(128, 128, 1, grey(255));
        c.fill(roundRect(0.5, 0.5, 127.5, 127.5, 13), grey(255));
        c.writePng(mediaPath("windowBgRound.png"));
    }
    {
        // The shadow rectangle reaches 0.0635 of its corner-scaled size (8 of 128 pixels) past
        // the window's right and bottom; the blur fades out across that band.
        Canvas c(128, 128, 1, grey(0));
        const Sdf core = roundRect(8, 8, 118, 118, 30);
        c.field([&](double x, double y) { return grey(0, 0.55 * softEdge(core(x, y), 2.7)); });
        c.writePng(mediaPath("windowShadow.png"));
    }

    // Instrument and label plates: corner share 0.3 (19 of 64 pixels); "label3DBg" 0.1 (6).
    {
        Canvas c(64, 64, 1, grey(255));
        const Sdf r = roundRect(1, 1, 63, 63, 14);
        c.fill(offset(r, -2.5), grey(255, 0.45));
        c.fill(outline(offset(r, -1.25), 1.25), grey(255));
        c.writePng(mediaPath("pfdRect.png"));
    }
    {
        // Square on the right, where the pointer joins the readout box.
        Canvas c(64, 64, 1, grey(255));
        c.fill(roundRect(0.5, 0.5, 63.5, 63.5, 14, 3), grey(255));
        c.writePng(mediaPath("pfdLabel.png"));
    }
    {
        Canvas c(64, 64, 1, grey(255));
        c.fill(roundRect(0.5, 0.5, 63.5, 63.5, 14), grey(255));
        c.writePng(mediaPath("pfdLabel2.png"));
    }
    {
        Canvas c(64, 64, 1, grey(255));
        c.fill(roundRect(0.5, 0.5, 63.5, 63.5, 12), grey(255));
        c.writePng(mediaPath("labelBg.png"));
    }
    {
        Canvas c(64, 64, 1, grey(215));
        c.fill(roundRect(0.5, 0.5, 63.5, 63.5, 5), [](double x, double y) {
            if (y < 2.5) return grey(252);
            if (y > 61.5) return grey(140);
            if (x < 2.5) return grey(238);
            if (x > 61.5) return grey(170);
            return grey(215);
        });
        c.writePng(mediaPath("label3DBg.png"));
    }
    {
        // Drawn untinted with black text on it.
        Canvas c(64, 64, 1, grey(90));
        frame(c, roundRect(1, 1, 63, 63, 10), 2, 90, flat(246));
        c.writePng(mediaPath("drawing.png"));
    }

    // Row images, stretched over the whole rectangle with four corner colours.
    {
        Canvas c(64, 64, 1, grey(255));
        c.fill(roundRect(0, 0, 64, 64, 0), [](double, double y) {
            if (y < 1.5) return grey(255);
            if (y > 62.5) return grey(170);
            return grey(255 - 33 * (y / 64));
        });
        c.writePng(mediaPath("button.png"));
    }
    {
        Canvas c(64, 64, 1, grey(200));
        c.fill(roundRect(0, 0, 64, 64, 0), [](double, double y) {
            if (y < 1.5) return grey(150);
            if (y > 62.5) return grey(235);
            return grey(198 + 37 * (y / 64));
        });
        c.writePng(mediaPath("button_pressed.png"));
    }
}

// ---------------------------------------------------------------------------------------------
// Icons, designed on a 128 x 128 grid

enum class Look {
    White,     // plain white: on coloured or dark buttons, and the "Flat"/"_white" variants
    Dark,      // dark grey: on white and bright buttons
    Outlined,  // white with a dark rim: on the map and on buttons that are grey in one mode and white in another
    Key,       // dark with a light rim: on the keys of the on-screen keyboard, whose colour the user sets
};

void writeIcon(const std::string& name, const Sdf& shape, Look look, int size = 128) {
    const double unit = size / 128.0;
    switch (look) {
        case Look::White: {
            Canvas c(size, size, unit, grey(255));
            c.fill(shape, grey(255));
            c.writePng(mediaPath(name));
            break;
        }
        case Look::Dark: {
            Canvas c(size, size, unit, grey(48));
            c.fill(shape, grey(48));
            c.writePng(mediaPath(name));
            break;
        }
        case Look::Outlined: {
            Canvas c(size, size, unit, grey(32));
            c.fill(offset(shape, 5), grey(32, 0.85));
            c.fill(shape, grey(255));
            c.writePng(mediaPath(name));
            break;
        }
        case Look::Key: {
            // Keys are drawn untinted over a fill in the keyboard colour, light grey unless
            // configured otherwise, next to black labels: the art is as dark as those, and the
            // light rim keeps it legible on a dark key colour or a pressed key.
            Canvas c(size, size, unit, grey(40));
            c.fill(offset(shape, 4), grey(235, 0.7));
            c.fill(shape, grey(40));
            c.writePng(mediaPath(name));
            break;
        }
    }
}

Sdf chevron(double cy) {
    return polyline({{30, cy + 17}, {64, cy - 17}, {98, cy + 17}}, 8.5);
}

Sdf hamburger() {
    return unite({roundRect(22, 29, 106, 45, 8), roundRect(22, 56, 106, 72, 8), roundRect(22, 83, 106, 99, 8)});
}

Sdf gear() {
    std::vector<Sdf> parts{circle(64, 64, 36)};
    for (int i = 0; i < 8; ++i) parts.push_back(rotated(roundRect(55, 12, 73, 40, 4), i * 45.0));
    return subtract(unite(parts), circle(64, 64, 15));
}

Sdf questionMark(double cx, double cy, double s) {
    // s: scale, 1 = about 50 units tall.
    const P end = onCircle(cx, cy - 12 * s, 13 * s, -40);
    return unite({arc(cx, cy - 12 * s, 13 * s, 160, -40, 6 * s),
                  polyline({end, {cx, cy + 6 * s}, {cx, cy + 10 * s}}, 6 * s), circle(cx, cy + 25 * s, 6.5 * s)});
}

Sdf helpDisc() {
    return subtract(circle(64, 64, 50), questionMark(64, 60, 1.15));
}

Sdf infoDisc() {
    return subtract(circle(64, 64, 50), unite({circle(64, 38, 7.5), capsule({64, 57}, {64, 92}, 7)}));
}

Sdf plus(double cx, double cy, double arm, double hw) {
    return unite({capsule({cx - arm, cy}, {cx + arm, cy}, hw), capsule({cx, cy - arm}, {cx, cy + arm}, hw)});
}

// The letter D (from left to right) with a horizontal arrow through it, its tip at tipX: the
// usual "direct to" sign.
Sdf directTo(double left, double right, double tipX) {
    const double r = 30, top = 34, bottom = 94, xc = right - r;
    const Sdf d = unite(
        {roundRect(left, top, xc, bottom, 0), intersect(circle(xc, 64, r), [xc](double x, double) { return xc - x; })});
    const Sdf arrow = unite({capsule({14, 64}, {tipX - 16, 64}, 6), arrowHead({tipX, 64}, 0, 22, 14)});
    return unite({subtract(outline(d, 6), offset(arrow, 6)), arrow});
}

Sdf procedurePath() {
    return unite({polyline({{16, 102}, {44, 64}, {80, 82}, {100, 44}}, 6), circle(44, 64, 11), circle(80, 82, 11),
                  arrowHead({114, 16}, 62, 26, 15)});
}

// A holding pattern: the racetrack with the direction of flight on both legs.
Sdf holdingPattern() {
    return unite(
        {outline(roundRect(14, 38, 114, 90, 26), 6), arrowHead({44, 38}, 180, 22, 14), arrowHead({84, 90}, 0, 22, 14)});
}

Sdf folder() {
    return unite({roundRect(12, 38, 116, 106, 8), roundRect(12, 24, 58, 46, 7)});
}

Sdf document() {
    const Sdf fold = polygon({{76, 12}, {76, 38}, {102, 38}});
    const Sdf body = polygon({{28, 12}, {76, 12}, {102, 38}, {102, 116}, {28, 116}});
    const Sdf lines =
        unite({capsule({44, 60}, {86, 60}, 4), capsule({44, 77}, {86, 77}, 4), capsule({44, 94}, {74, 94}, 4)});
    return unite({subtract(subtract(body, offset(fold, 5)), lines), fold});
}

Sdf eye() {
    const Sdf lens = intersect(circle(64, 110, 72), circle(64, 18, 72));
    return subtract(lens, outline(circle(64, 64, 18.5), 4));
}

Sdf sortIcon(bool ascending) {
    Sdf arrow = unite({capsule({36, 36}, {36, 104}, 7), arrowHead({36, 14}, 90, 26, 17)});
    if (!ascending) arrow = mirrorY(arrow);
    std::vector<Sdf> bars;
    for (int i = 0; i < 3; ++i) {
        const double len = ascending ? 14 + 18 * i : 50 - 18 * i;
        const double y = 38 + 26 * i;
        bars.push_back(capsule({62, y}, {62 + len, y}, 7));
    }
    return unite({arrow, unite(bars)});
}

// Rear view of an aircraft banked to the left, with the turn arrow.
Sdf rollLeft() {
    const Sdf wings = rotated(capsule({18, 78}, {110, 78}, 6), 16, 64, 78);
    const Sdf body = unite({circle(64, 78, 11), rotated(capsule({64, 78}, {64, 56}, 5), 16, 64, 78)});
    return unite({wings, body, arcArrow(64, 78, 50, 58, 128, 6, 22, 13)});
}

// Top view of an aircraft with a curved arrow ahead of its nose.
Sdf yawLeft() {
    const Sdf plane = unite({capsule({64, 46}, {64, 110}, 6), polygon({{20, 82}, {108, 82}, {64, 62}}),
                             polygon({{46, 112}, {82, 112}, {64, 98}})});
    return unite({plane, arcArrow(64, 96, 78, 74, 108, 6, 22, 13)});
}

// Side view of an aircraft, nose up or down, with the pitch arrow at its nose.
Sdf pitch(bool up) {
    const double tilt = up ? 18 : -18;
    const Sdf plane = rotated(
        unite({capsule({20, 70}, {94, 70}, 8), polygon({{18, 74}, {12, 40}, {26, 40}, {46, 68}})}), tilt, 58, 70);
    const Sdf arrow = up ? arcArrow(58, 70, 54, -30, 40, 6, 22, 13) : arcArrow(58, 70, 54, 30, -40, 6, 22, 13);
    return unite({plane, arrow});
}

Sdf solidArrowUp() {
    return unite({roundRect(53, 52, 75, 112, 4), polygon({{22, 62}, {106, 62}, {64, 16}})});
}

Sdf cloud() {
    return unite({circle(44, 72, 20), circle(66, 56, 27), circle(90, 70, 19), roundRect(22, 64, 108, 94, 15)});
}

Sdf antenna() {
    return unite({circle(64, 64, 11), arc(64, 64, 29, -45, 45, 6), arc(64, 64, 29, 135, 225, 6),
                  arc(64, 64, 48, -42, 42, 6), arc(64, 64, 48, 138, 222, 6)});
}

Sdf altimeter() {
    std::vector<Sdf> parts{outline(circle(64, 64, 47), 5)};
    for (int i = 0; i < 10; ++i) {
        const P a = onCircle(64, 64, 31, 90 - 36.0 * i), b = onCircle(64, 64, 38, 90 - 36.0 * i);
        parts.push_back(capsule(a, b, 3));
    }
    parts.push_back(capsule({64, 64}, onCircle(64, 64, 30, 48), 4.5));
    parts.push_back(capsule({64, 64}, onCircle(64, 64, 20, 200), 6));
    parts.push_back(circle(64, 64, 7));
    return unite(parts);
}

Sdf downloadChart() {
    return unite({capsule({64, 16}, {64, 62}, 8), arrowHead({64, 88}, -90, 30, 24),
                  polyline({{22, 80}, {22, 106}, {106, 106}, {106, 80}}, 7)});
}

Sdf sync() {
    return unite({arcArrow(64, 64, 38, 200, 340, 7, 24, 15), arcArrow(64, 64, 38, 20, 160, 7, 24, 15)});
}

Sdf logbook() {
    const Sdf book = roundRect(28, 14, 100, 114, 8);
    const Sdf cuts = unite({roundRect(39, 14, 44, 114, 0), capsule({56, 42}, {88, 42}, 3.5),
                            capsule({56, 58}, {88, 58}, 3.5), capsule({56, 74}, {80, 74}, 3.5)});
    return subtract(book, cuts);
}

Sdf bin() {
    const Sdf lid = unite({capsule({24, 32}, {104, 32}, 6), outline(roundRect(50, 16, 78, 34, 6), 5)});
    const Sdf body = polygon({{32, 44}, {96, 44}, {89, 114}, {39, 114}});
    const Sdf slots = unite(
        {capsule({50, 58}, {52, 100}, 4.5), capsule({64, 58}, {64, 100}, 4.5), capsule({78, 58}, {76, 100}, 4.5)});
    return unite({lid, subtract(body, slots)});
}

Sdf pencil() {
    // Built lying along x, point to the left, then turned to point down-left.
    const Sdf body = roundRect(46, 52, 112, 76, 3);
    const Sdf tip = polygon({{40, 52}, {40, 76}, {14, 64}});
    const Sdf band = roundRect(92, 52, 97, 76, 0);
    return rotated(unite({subtract(body, band), tip}), 45, 64, 64);
}

Sdf crosshair() {
    return unite({outline(circle(64, 64, 30), 5.5), capsule({64, 14}, {64, 32}, 5.5), capsule({64, 96}, {64, 114}, 5.5),
                  capsule({14, 64}, {32, 64}, 5.5), capsule({96, 64}, {114, 64}, 5.5), circle(64, 64, 7)});
}

Sdf mountains() {
    const Sdf range = polygon({{10, 112}, {50, 56}, {68, 80}, {84, 62}, {118, 112}});
    const Sdf arrow = unite({capsule({100, 26}, {100, 50}, 5), arrowHead({100, 8}, 90, 20, 13)});
    return unite({range, arrow});
}

Sdf extend() {
    return unite({capsule({14, 36}, {14, 92}, 6), capsule({114, 36}, {114, 92}, 6), capsule({42, 64}, {86, 64}, 6.5),
                  arrowHead({30, 64}, 180, 22, 16), arrowHead({98, 64}, 0, 22, 16)});
}

Sdf fullscreen() {
    const Sdf corner = polyline({{16, 46}, {16, 16}, {46, 16}}, 7);
    return unite({corner, mirrorX(corner), mirrorY(corner), mirrorY(mirrorX(corner))});
}

Sdf tick() {
    return polyline({{20, 66}, {50, 96}, {108, 32}}, 11);
}

void icons() {
    struct Pair {
        const char* plain;
        const char* flat;
        Sdf shape;
    };
    const Pair menuIcons[] = {
        {"sensorsIcon.png", "sensorsIconFlat.png", antenna()},
        {"gearIcon.png", "gearIconFlat.png", gear()},
        {"altimeterIcon.png", "altimeterIconFlat.png", altimeter()},
        {"weatherIcon.png", "weatherIconFlat.png", cloud()},
        {"downloadChartIcon.png", "downloadChartIconFlat.png", downloadChart()},
        {"syncIcon.png", "syncIconFlat.png", sync()},
        {"logbook.png", "logbookFlat.png", logbook()},
        {"helpIcon.png", "helpIconFlat.png", helpDisc()},
    };
    for (const Pair& p : menuIcons) {
        writeIcon(p.plain, p.shape, Look::Outlined);
        writeIcon(p.flat, p.shape, Look::White);
    }

    // Dark on white and coloured buttons, with white twins for Modern Dark.
    const Pair darkIcons[] = {
        {"menu.png", "menu_white.png", hamburger()},
        {"direct.png", "direct_white.png", directTo(22, 84, 114)},
        {"direct2.png", "direct2_white.png",
         unite({directTo(12, 64, 86), subtract(circle(105, 64, 14), circle(105, 64, 6))})},
        {"proc.png", "proc_white.png", procedurePath()},
        {"proc2.png", "proc2_white.png", holdingPattern()},
    };
    for (const Pair& p : darkIcons) {
        writeIcon(p.plain, p.shape, Look::Dark);
        writeIcon(p.flat, p.shape, Look::White);
    }

    // Over the map: each button is transparent, so only the icon shows.
    writeIcon("mapmenu.png", hamburger(), Look::Outlined);
    writeIcon("mapsettings.png", gear(), Look::Outlined);
    // The sensor preset chooser's tile icon for presets without one of their own; tiles are large.
    writeIcon("gear.png", gear(), Look::Outlined, 256);
    writeIcon("maphelp.png", helpDisc(), Look::Outlined);
    writeIcon("mapadd.png", plus(64, 64, 38, 10), Look::Outlined);
    writeIcon("mapsub.png", capsule({26, 64}, {102, 64}, 10), Look::Outlined);
    writeIcon("mapclose.png", rotated(plus(64, 64, 40, 10), 45), Look::Outlined);
    writeIcon("mapdirect.png", directTo(22, 84, 114), Look::Outlined);
    writeIcon("mapinfo.png", infoDisc(), Look::Outlined);
    writeIcon("mapprocedure.png", procedurePath(), Look::Outlined);
    writeIcon("centerbutton.png", crosshair(), Look::Outlined);
    writeIcon("mapalt.png", mountains(), Look::Outlined);
    writeIcon("mapextend.png", extend(), Look::Outlined);
    writeIcon("mapfullscreen.png", fullscreen(), Look::Outlined);
    {
        // A light plate for a labelled map button (its text is dark grey).
        Canvas c(128, 128, 1, grey(110));
        const Sdf plate = roundRect(6, 6, 122, 122, 24);
        c.fill(offset(plate, 3), grey(110));
        c.fill(plate, [](double, double y) { return grey(248 - 26 * (y / 128)); });
        c.writePng(mediaPath("mapbutton.png"));
    }

    // Direction buttons (turned by the skin for down, left and right).
    writeIcon("u.png", chevron(64), Look::White);
    writeIcon("uu.png", unite({chevron(46), chevron(84)}), Look::White);

    // Buttons grey in Dark and white in Light.
    writeIcon("eyeIcon.png", eye(), Look::Outlined);
    const Sdf slash = capsule({24, 104}, {104, 24}, 6);
    writeIcon("eyeIconCrossed.png", unite({subtract(eye(), offset(slash, 6)), slash}), Look::Outlined);
    writeIcon("procArrowUp.png", solidArrowUp(), Look::Outlined);
    writeIcon("procArrowDown.png", mirrorY(solidArrowUp()), Look::Outlined);
    writeIcon("roll_left.png", rollLeft(), Look::Outlined);
    writeIcon("roll_right.png", mirrorX(rollLeft()), Look::Outlined);
    writeIcon("yaw_left.png", yawLeft(), Look::Outlined);
    writeIcon("yaw_right.png", mirrorX(yawLeft()), Look::Outlined);
    writeIcon("pitch_up.png", pitch(true), Look::Outlined);
    writeIcon("pitch_down.png", pitch(false), Look::Outlined);

    // On the half transparent grey of the file actions, next to white text.
    writeIcon("bin.png", bin(), Look::White);
    writeIcon("rename.png", pencil(), Look::White);

    // File browser, over the list colours of every mode.
    writeIcon("ascending.png", sortIcon(true), Look::Outlined);
    writeIcon("descending.png", sortIcon(false), Look::Outlined);
    writeIcon("folder.png", subtract(folder(), roundRect(12, 46, 116, 51, 0)), Look::Outlined);
    writeIcon("mkdir.png", subtract(folder(), plus(84, 78, 17, 6)), Look::Outlined);
    writeIcon("file.png", document(), Look::Outlined);

    // Check box ticks: the classic one is larger than the box, the modern one fills it.
    writeIcon("tick.png", tick(), Look::Outlined, 64);
    {
        Canvas c(64, 64, 0.5, grey(230));
        c.fill(roundRect(6, 6, 122, 122, 22), grey(230));
        c.fill(polyline({{32, 66}, {54, 88}, {96, 42}}, 9.5), grey(48));
        c.writePng(mediaPath("modernTick.png"));
    }
}

// ---------------------------------------------------------------------------------------------
// On-screen keyboard keys. The icon fills the key's height, as the letters fill three quarters
// of it, so the art keeps a margin of about a sixth on every side.

// The hollow upward arrow of a shift key.
Sdf shiftArrow() {
    return outline(polygon({{64, 22}, {104, 64}, {80, 64}, {80, 104}, {48, 104}, {48, 64}, {24, 64}}), 5.5);
}

// Cursor to the left: a solid arrow.
Sdf cursorLeft() {
    return unite({capsule({56, 64}, {104, 64}, 8.5), arrowHead({22, 64}, 180, 38, 26)});
}

// The key outline pointing left with a cross in it.
Sdf backspaceKey() {
    const Sdf key = outline(polygon({{20, 64}, {48, 34}, {108, 34}, {108, 94}, {48, 94}}), 5.5);
    return unite({key, rotated(plus(76, 64, 15, 5.5), 45, 76, 64)});
}

// The return arrow: down from the top right, then left.
Sdf returnArrow() {
    return unite({polyline({{102, 28}, {102, 74}, {48, 74}}, 7.5), arrowHead({22, 74}, 180, 32, 23)});
}

// The open box of a visible space.
Sdf spaceSign() {
    return polyline({{26, 66}, {26, 90}, {102, 90}, {102, 66}}, 7);
}

// A keyboard under a circular arrow: the key that steps to the next text input method.
Sdf keyboardCycle() {
    std::vector<Sdf> holes;
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 5; ++k) {
            const double x = 26 + 16 * k, y = 72 + 12 * row;
            holes.push_back(roundRect(x, y, x + 11, y + 7, 2));
        }
    holes.push_back(roundRect(42, 96, 86, 103, 2));
    const Sdf keyboard = subtract(roundRect(16, 62, 112, 112, 9), unite(holes));
    // Clockwise from the upper right round to the upper left, the head pointing into the gap.
    return unite({keyboard, arcArrow(64, 34, 17, 60, -210, 5.5, 16, 10.5)});
}

void keyboardKeys() {
    writeIcon("shift.png", shiftArrow(), Look::Key);
    writeIcon("arrow_left.png", cursorLeft(), Look::Key);
    writeIcon("arrow_right.png", mirrorX(cursorLeft()), Look::Key);
    writeIcon("backspace.png", backspaceKey(), Look::Key);
    writeIcon("enter.png", returnArrow(), Look::Key);
    writeIcon("alpha_dot.png", spaceSign(), Look::Key);
    writeIcon("change.png", keyboardCycle(), Look::Key);
}

// ---------------------------------------------------------------------------------------------
// Waiting spinner

// A ring of twelve white dots, the head at the top and a tail that shrinks and fades behind it
// from the third dot on.
// Every user turns the picture clockwise on screen (the angle falls with time), so the tail lies
// counter-clockwise of the head. White, so that the colour it is drawn in shows as it is; a dark
// rim keeps it visible on the light windows of the Light mode too.
void waiting() {
    Canvas c(128, 128, 1, grey(255));
    constexpr int kDots = 12;
    for (int i = kDots - 1; i >= 0; --i) {
        const P centre = onCircle(64, 64, 46, 90 + 360.0 * i / kDots);
        const Sdf dot = circle(centre.x, centre.y, 9 - 0.3 * i);
        const double alpha = std::min(1.0, 1.15 - 0.08 * i);
        c.fill(offset(dot, 3), grey(32, 0.85 * alpha));
        c.fill(dot, grey(255, alpha));
    }
    c.writePng(mediaPath("waiting.png"));
}

// ---------------------------------------------------------------------------------------------
// Loading screen

// Coverage of `text` set in the font at the given pixel size, ink centred on (cx, cy) of a
// w x h mask. FreeType renders at 4 times the size; the mask is the box average.
std::vector<double> textMask(const std::string& fontPath, const std::string& text, int w, int h, double cx, double cy,
                             double maxWidth, double maxHeight) {
    constexpr int kSs = 4;
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib)) fail("FreeType init failed");
    if (FT_New_Face(lib, fontPath.c_str(), 0, &face)) fail("cannot open font " + fontPath);

    // Lay the text out once at a trial size into a large mask, then scale the size to fit.
    auto render = [&](int pixelSize, std::vector<uint8_t>& big, int& bw, int& bh, int& x0, int& y0, int& x1, int& y1) {
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize))) fail("cannot size font");
        bw = pixelSize * int(text.size()) + 4 * pixelSize;
        bh = 3 * pixelSize;
        big.assign(size_t(bw) * bh, 0);
        int pen = pixelSize;
        const int baseline = 2 * pixelSize;
        const FT_Pos strength = pixelSize * 3;  // 26.6 units: a little bolder than the regular cut
        for (char ch : text) {
            if (FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(ch)), FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING))
                fail("missing glyph");
            FT_Outline_Embolden(&face->glyph->outline, strength);
            if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) fail("cannot render glyph");
            const FT_Bitmap& bm = face->glyph->bitmap;
            for (unsigned r = 0; r < bm.rows; ++r) {
                for (unsigned col = 0; col < bm.width; ++col) {
                    const int x = pen + face->glyph->bitmap_left + int(col),
                              y = baseline - face->glyph->bitmap_top + int(r);
                    if (x < 0 || y < 0 || x >= bw || y >= bh) continue;
                    uint8_t& d = big[size_t(y) * bw + x];
                    d = std::max(d, bm.buffer[r * unsigned(bm.pitch) + col]);
                }
            }
            pen += int((face->glyph->advance.x + strength) >> 6);
        }
        x0 = bw, y0 = bh, x1 = -1, y1 = -1;
        for (int y = 0; y < bh; ++y) {
            for (int x = 0; x < bw; ++x) {
                if (big[size_t(y) * bw + x] == 0) continue;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
        if (x1 < 0) fail("text has no ink");
    };

    std::vector<uint8_t> big;
    int bw, bh, x0, y0, x1, y1;
    int size = 100 * kSs;
    render(size, big, bw, bh, x0, y0, x1, y1);
    const double fit = std::min(maxWidth * kSs / (x1 - x0 + 1), maxHeight * kSs / (y1 - y0 + 1));
    size = int(size * fit);
    render(size, big, bw, bh, x0, y0, x1, y1);

    // Place the ink box centred on (cx, cy), in whole high-resolution pixels.
    const int offX = int(std::lround(cx * kSs - (x0 + x1 + 1) / 2.0));
    const int offY = int(std::lround(cy * kSs - (y0 + y1 + 1) / 2.0));
    std::vector<double> m(size_t(w) * h, 0.0);
    for (int y = 0; y < h * kSs; ++y) {
        for (int x = 0; x < w * kSs; ++x) {
            const int sx = x - offX, sy = y - offY;
            if (sx < 0 || sy < 0 || sx >= bw || sy >= bh) continue;
            m[size_t(y / kSs) * w + x / kSs] += big[size_t(sy) * bw + sx] / 255.0 / (kSs * kSs);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return m;
}

std::vector<double> boxBlur(std::vector<double> m, int w, int h, int radius, int passes) {
    std::vector<double> tmp(m.size());
    for (int p = 0; p < passes; ++p) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                double s = 0;
                for (int k = -radius; k <= radius; ++k) s += m[size_t(y) * w + std::clamp(x + k, 0, w - 1)];
                tmp[size_t(y) * w + x] = s / (2 * radius + 1);
            }
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                double s = 0;
                for (int k = -radius; k <= radius; ++k) s += tmp[size_t(std::clamp(y + k, 0, h - 1)) * w + x];
                m[size_t(y) * w + x] = s / (2 * radius + 1);
            }
        }
    }
    return m;
}

// 512 x 128: an attitude-indicator emblem and the program's name, white with a soft shadow
// so that it reads on the sky photo behind it.
void logo(const std::string& fontPath) {
    const int w = 512, h = 128;
    Canvas c(w, h, 1, grey(255));
    const Sdf disc = circle(64, 64, 47);
    const Sdf ring = outline(circle(64, 64, 53), 5);
    const Sdf emblem = unite({disc, ring});
    c.field([&](double x, double y) { return grey(0, 0.45 * softEdge(emblem(x - 2, y - 3), 3)); });
    c.fill(ring, grey(255));
    // Horizon banked by 12 degrees: sky above, ground below.
    const double slope = std::tan(12 * kPi / 180);
    c.fill(disc, [&](double x, double y) {
        const double horizon = 68 + (x - 64) * slope;
        return y < horizon ? rgb(0x3D8FD6) : rgb(0x9A6A3C);
    });
    const Sdf symbol = unite({polyline({{30, 66}, {50, 66}, {64, 80}, {78, 66}, {98, 66}}, 4.5), circle(64, 66, 4.5)});
    c.fill(offset(symbol, 2.5), grey(30, 0.8));
    c.fill(symbol, rgb(0xFFC233));

    const std::vector<double> text = textMask(fontPath, "Vantora", w, h, 320, 64, 350, 76);
    c.mask(boxBlur(text, w, h, 2, 3), grey(0, 0.5), 2, 3);
    c.mask(text, grey(255));
    c.writePng(mediaPath("loading2.png"));
}

// 1024 x 768 sky over hazy hills and fields, as a JPEG.
void photo() {
    const int w = 1024, h = 768;
    const double horizon = 0.6 * h;
    std::vector<uint8_t> pix(size_t(w) * h * 3);
    uint32_t seed = 12345;
    auto noise = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return ((seed >> 8) & 0xFFFF) / 65535.0 - 0.5;
    };
    auto mix = [](Rgba a, Rgba b, double t) {
        return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
    };
    const Rgba skyTop = rgb(0x24528A), skyLow = rgb(0xB4CFE6), hills = rgb(0x7D93A3);
    const Rgba fieldNear = rgb(0x34402A), fieldFar = rgb(0x6F7E55);
    auto ridge = [&](double x) {
        return horizon - 20 - 11 * std::sin(x / 97.0) - 7 * std::sin(x / 41.0 + 1) - 4 * std::sin(x / 17.0 + 2);
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Rgba sum{0, 0, 0, 0};
            // Four samples down the pixel smooth the ridge and horizon lines.
            for (int s = 0; s < 4; ++s) {
                const double yy = y + (s + 0.5) / 4, xx = x + 0.5;
                Rgba c;
                if (yy < ridge(xx)) {
                    c = mix(skyTop, skyLow, std::pow(yy / horizon, 1.4));
                    const double glow = std::exp(-std::pow((xx - 700) / 260, 2) - std::pow((yy - horizon) / 90, 2));
                    c.r += 40 * glow, c.g += 28 * glow, c.b += 6 * glow;
                } else if (yy < horizon) {
                    c = mix(hills, skyLow, 0.35 * (horizon - yy) / 40);
                } else {
                    const double t = std::pow((yy - horizon) / (h - horizon), 0.8);
                    c = mix(fieldFar, fieldNear, t);
                    const double stripes = std::sin((xx - 512) / (yy - horizon + 8) * 9 + 0.3 * std::sin(xx / 60));
                    c.r += 5 * stripes * t, c.g += 7 * stripes * t;
                }
                sum.r += c.r / 4, sum.g += c.g / 4, sum.b += c.b / 4;
            }
            uint8_t* d = &pix[(size_t(y) * w + x) * 3];
            const double n = noise() * 2;  // dither against banding in the long gradients
            d[0] = uint8_t(std::lround(std::clamp(sum.r + n, 0.0, 255.0)));
            d[1] = uint8_t(std::lround(std::clamp(sum.g + n, 0.0, 255.0)));
            d[2] = uint8_t(std::lround(std::clamp(sum.b + n, 0.0, 255.0)));
        }
    }

    const std::string path = mediaPath("photos/8.jpg");
    if (!writeRgbJpeg(path, pix, w, h)) fail("cannot write " + path);
}

// Behind the colour picker's swatch: a checkerboard that shows through a transparent colour, and
// plain white.
void pickerBackgrounds() {
    Canvas alpha(64, 64, 1, grey(255));
    alpha.field([](double x, double y) { return (int(x) / 16 + int(y) / 16) % 2 ? grey(153) : grey(204); });
    alpha.writePng(mediaPath("alpha_back.png"));
    Canvas white(16, 16, 1, grey(255));
    white.field([](double, double) { return grey(255); });
    white.writePng(mediaPath("white.png"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) fail("usage: skingen MEDIA_DIR LOGO_FONT");
    g_media = argv[1];
    nineSliceTextures();
    icons();
    keyboardKeys();
    waiting();
    pickerBackgrounds();
    logo(argv[2]);
    photo();
    return 0;
}
