#pragma once
// Drawing tools shared by the image generators: shapes as signed distance functions, a canvas
// that fills them anti-aliased and writes PNGs, and FreeType text as a coverage mask.
//
// Shapes are signed distance functions (negative inside) in a design space; every pixel is
// covered by 8 x 8 samples of the sign, so edges are anti-aliased whatever the distance
// functions' accuracy. All combinations used (min, max, offsets, rigid transforms) keep the
// functions 1-Lipschitz, which lets a pixel whose centre is further from the edge than its
// half diagonal skip the supersampling.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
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

namespace sdf {

// Prefix of the messages of fail(); each generator sets its own name.
inline const char* toolName = "gen";

[[noreturn]] inline void fail(const std::string& msg) {
    std::fprintf(stderr, "%s: %s\n", toolName, msg.c_str());
    std::exit(1);
}

inline constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------------------------
// Shapes

using Sdf = std::function<double(double, double)>;

struct P {
    double x, y;
};

inline Sdf circle(double cx, double cy, double r) {
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) - r; };
}

// Rounded rectangle; rl is the radius of the two left corners, rr of the two right ones.
inline Sdf roundRect(double x0, double y0, double x1, double y1, double rl, double rr) {
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    return [=](double x, double y) {
        const double r = x < cx ? rl : rr;
        const double qx = std::abs(x - cx) - hx + r, qy = std::abs(y - cy) - hy + r;
        return std::min(std::max(qx, qy), 0.0) + std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) - r;
    };
}

inline Sdf roundRect(double x0, double y0, double x1, double y1, double r) {
    return roundRect(x0, y0, x1, y1, r, r);
}

inline double segmentDistance(double x, double y, P a, P b) {
    const double ex = b.x - a.x, ey = b.y - a.y, wx = x - a.x, wy = y - a.y;
    const double len2 = ex * ex + ey * ey;
    const double t = len2 > 0 ? std::clamp((wx * ex + wy * ey) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(wx - ex * t, wy - ey * t);
}

// A stroke of half width hw along the open polyline through the points, with round caps.
inline Sdf polyline(std::vector<P> pts, double hw) {
    return [pts = std::move(pts), hw](double x, double y) {
        double d = 1e30;
        for (size_t i = 0; i + 1 < pts.size(); ++i) d = std::min(d, segmentDistance(x, y, pts[i], pts[i + 1]));
        return d - hw;
    };
}

inline Sdf capsule(P a, P b, double hw) {
    return polyline({a, b}, hw);
}

// Exact distance to a simple polygon (even-odd inside test).
inline Sdf polygon(std::vector<P> v) {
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
inline P onCircle(double cx, double cy, double r, double deg) {
    return {cx + r * std::cos(deg * kPi / 180), cy - r * std::sin(deg * kPi / 180)};
}

// Stroke of half width hw along the circle arc between two angles (degrees, as onCircle).
inline Sdf arc(double cx, double cy, double r, double a0, double a1, double hw) {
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

inline Sdf unite(std::vector<Sdf> parts) {
    return [parts = std::move(parts)](double x, double y) {
        double d = 1e30;
        for (const Sdf& s : parts) d = std::min(d, s(x, y));
        return d;
    };
}

inline Sdf intersect(Sdf a, Sdf b) {
    return [=](double x, double y) { return std::max(a(x, y), b(x, y)); };
}

inline Sdf subtract(Sdf a, Sdf b) {
    return [=](double x, double y) { return std::max(a(x, y), -b(x, y)); };
}

// Grows (d > 0) or shrinks the shape.
inline Sdf offset(Sdf a, double d) {
    return [=](double x, double y) { return a(x, y) - d; };
}

// The band of half width hw around the shape's outline.
inline Sdf outline(Sdf a, double hw) {
    return [=](double x, double y) { return std::abs(a(x, y)) - hw; };
}

// Turns the shape by deg (counter-clockwise on screen) about (cx, cy).
inline Sdf rotated(Sdf a, double deg, double cx = 64, double cy = 64) {
    const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
    return [=](double x, double y) {
        const double dx = x - cx, dy = y - cy;
        // Screen y points down, so a counter-clockwise turn on screen is clockwise in (x, y).
        return a(cx + c * dx - s * dy, cy + s * dx + c * dy);
    };
}

inline Sdf mirrorX(Sdf a, double axis = 64) {
    return [=](double x, double y) { return a(2 * axis - x, y); };
}

inline Sdf mirrorY(Sdf a, double axis = 64) {
    return [=](double x, double y) { return a(x, 2 * axis - y); };
}

// Triangular arrow head: tip at `tip`, pointing along deg (as onCircle), len long, 2 * half wide.
inline Sdf arrowHead(P tip, double deg, double len, double half) {
    const double ux = std::cos(deg * kPi / 180), uy = -std::sin(deg * kPi / 180);
    const P base{tip.x - ux * len, tip.y - uy * len};
    return polygon({tip, {base.x - uy * half, base.y + ux * half}, {base.x + uy * half, base.y - ux * half}});
}

// A curved arrow along a circle from a0 to a1 with its head at a1.
inline Sdf arcArrow(double cx, double cy, double r, double a0, double a1, double hw, double headLen, double headHalf) {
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

inline Rgba grey(double v, double a = 1.0) {
    return {v, v, v, a};
}

inline Rgba rgb(uint32_t hex, double a = 1.0) {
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
inline double softEdge(double sdf, double sigma) {
    return 0.5 * std::erfc(sdf / (sigma * std::sqrt(2.0)));
}

// ---------------------------------------------------------------------------------------------
// Text

// Text laid out with FreeType at 4 times the size of the mask it ends up in; the mask is the
// box average of that rendering.
class TextLayout {
public:
    static constexpr int kSs = 4;

    explicit TextLayout(const std::string& fontPath) {
        if (FT_Init_FreeType(&lib_)) fail("FreeType init failed");
        if (FT_New_Face(lib_, fontPath.c_str(), 0, &face_)) fail("cannot open font " + fontPath);
    }
    ~TextLayout() {
        FT_Done_Face(face_);
        FT_Done_FreeType(lib_);
    }
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // The text rendered at a FreeType pixel size (high resolution), slightly emboldened, with
    // the box of its ink.
    struct Ink {
        std::vector<uint8_t> big;
        int bw = 0, bh = 0, x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    };

    Ink render(const std::string& text, int pixelSize) const {
        if (FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixelSize))) fail("cannot size font");
        Ink ink;
        ink.bw = pixelSize * int(text.size()) + 4 * pixelSize;
        ink.bh = 3 * pixelSize;
        ink.big.assign(size_t(ink.bw) * ink.bh, 0);
        int pen = pixelSize;
        const int baseline = 2 * pixelSize;
        const FT_Pos strength = pixelSize * 3;  // 26.6 units: a little bolder than the regular cut
        for (char ch : text) {
            if (FT_Load_Char(face_, FT_ULong(static_cast<unsigned char>(ch)), FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING))
                fail("missing glyph");
            FT_Outline_Embolden(&face_->glyph->outline, strength);
            if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL)) fail("cannot render glyph");
            const FT_Bitmap& bm = face_->glyph->bitmap;
            for (unsigned r = 0; r < bm.rows; ++r) {
                for (unsigned col = 0; col < bm.width; ++col) {
                    const int x = pen + face_->glyph->bitmap_left + int(col),
                              y = baseline - face_->glyph->bitmap_top + int(r);
                    if (x < 0 || y < 0 || x >= ink.bw || y >= ink.bh) continue;
                    uint8_t& d = ink.big[size_t(y) * ink.bw + x];
                    d = std::max(d, bm.buffer[r * unsigned(bm.pitch) + col]);
                }
            }
            pen += int((face_->glyph->advance.x + strength) >> 6);
        }
        ink.x0 = ink.bw, ink.y0 = ink.bh;
        for (int y = 0; y < ink.bh; ++y) {
            for (int x = 0; x < ink.bw; ++x) {
                if (ink.big[size_t(y) * ink.bw + x] == 0) continue;
                ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
                ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
            }
        }
        if (ink.x1 < 0) fail("text has no ink");
        return ink;
    }

    // The pixel size at which the text's ink fits maxWidth x maxHeight mask pixels.
    int fitSize(const std::string& text, double maxWidth, double maxHeight) const {
        const int size = 100 * kSs;
        const Ink ink = render(text, size);
        const double fit = std::min(maxWidth * kSs / (ink.x1 - ink.x0 + 1), maxHeight * kSs / (ink.y1 - ink.y0 + 1));
        return int(size * fit);
    }

    // Coverage (w * h values 0..1) of the text at a pixel size, its ink box centred on (cx, cy)
    // in whole high-resolution pixels.
    std::vector<double> mask(const std::string& text, int pixelSize, int w, int h, double cx, double cy) const {
        const Ink ink = render(text, pixelSize);
        const int offX = int(std::lround(cx * kSs - (ink.x0 + ink.x1 + 1) / 2.0));
        const int offY = int(std::lround(cy * kSs - (ink.y0 + ink.y1 + 1) / 2.0));
        std::vector<double> m(size_t(w) * h, 0.0);
        const int yb = std::max(0, offY), ye = std::min(h * kSs, offY + ink.bh);
        const int xb = std::max(0, offX), xe = std::min(w * kSs, offX + ink.bw);
        for (int y = yb; y < ye; ++y) {
            for (int x = xb; x < xe; ++x) {
                m[size_t(y / kSs) * w + x / kSs] +=
                    ink.big[size_t(y - offY) * ink.bw + (x - offX)] / 255.0 / (kSs * kSs);
            }
        }
        return m;
    }

    // As mask(), the text turned by deg (counter-clockwise on screen) about its ink centre.
    // Each pixel averages 4 x 4 samples of the high-resolution rendering.
    std::vector<double> maskTurned(const std::string& text, int pixelSize, int w, int h, double cx, double cy,
                                   double deg) const {
        const Ink ink = render(text, pixelSize);
        const double icx = (ink.x0 + ink.x1 + 1) / 2.0, icy = (ink.y0 + ink.y1 + 1) / 2.0;
        const double reach = std::hypot(ink.x1 - ink.x0 + 1, ink.y1 - ink.y0 + 1) / 2.0 / kSs + 2;
        const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
        std::vector<double> m(size_t(w) * h, 0.0);
        const int yb = std::max(0, int(cy - reach)), ye = std::min(h, int(cy + reach) + 1);
        const int xb = std::max(0, int(cx - reach)), xe = std::min(w, int(cx + reach) + 1);
        for (int py = yb; py < ye; ++py) {
            for (int px = xb; px < xe; ++px) {
                double sum = 0;
                for (int sy = 0; sy < kSs; ++sy) {
                    for (int sx = 0; sx < kSs; ++sx) {
                        const double dx = px + (sx + 0.5) / kSs - cx, dy = py + (sy + 0.5) / kSs - cy;
                        // Undo the turn; screen y points down.
                        const double ux = c * dx - s * dy, uy = s * dx + c * dy;
                        const int bx = int(std::floor(icx + ux * kSs)), by = int(std::floor(icy + uy * kSs));
                        if (bx < 0 || by < 0 || bx >= ink.bw || by >= ink.bh) continue;
                        sum += ink.big[size_t(by) * ink.bw + bx] / 255.0;
                    }
                }
                m[size_t(py) * w + px] = sum / (kSs * kSs);
            }
        }
        return m;
    }

private:
    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
};

// Coverage of `text` in a w x h mask, as large as fits maxWidth x maxHeight, ink centred on
// (cx, cy).
inline std::vector<double> textMask(const std::string& fontPath, const std::string& text, int w, int h, double cx,
                                    double cy, double maxWidth, double maxHeight) {
    const TextLayout layout(fontPath);
    return layout.mask(text, layout.fitSize(text, maxWidth, maxHeight), w, h, cx, cy);
}

inline std::vector<double> boxBlur(std::vector<double> m, int w, int h, int radius, int passes) {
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

}  // namespace sdf
