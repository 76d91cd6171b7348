// Builds a distance-field font: a BMFont text description (.fnt) and one PNG page whose alpha
// channel holds the field (grey is white everywhere; the text shader reads alpha only).
//
// Usage: sdffgen --out DIR/NAME --face "Face Name" [--size 32] [--spread 4] [--upscale 8]
//                [--page 1024x512] [--chars 32-126,160-255,...] SOURCE_FONT...
// A character is taken from the first source font that has it; characters no source has are
// left out (the program draws those as spaces).
//
// Field encoding: value = 0.5 + d / (2 * spread), d the signed distance to the outline in page
// pixels, positive inside, clamped to 0..1. The drawing code uses a smoothing half width of
// factor / 16 distance units at scale 1, so with spread 4 a factor of 1 is a one pixel wide edge.
//
// Each glyph is rendered by FreeType at `upscale` times the size, its exact distance transform is
// taken at that resolution and sampled at the centre of every page pixel.

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Options {
    std::string out;
    std::string face;
    int size = 32;
    int spread = 4;
    int upscale = 8;
    int pageW = 1024;
    int pageH = 512;
    std::vector<std::pair<unsigned, unsigned>> ranges;
    std::vector<std::string> sources;
};

struct Glyph {
    unsigned id = 0;
    int face = -1;
    int width = 0, height = 0;  // page pixels
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int x = 0, y = 0;
    std::vector<unsigned char> field;  // width * height
};

[[noreturn]] void fail(const std::string& msg) {
    std::fprintf(stderr, "sdffgen: %s\n", msg.c_str());
    std::exit(1);
}

void parseRanges(const std::string& text, Options& o) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string::npos) comma = text.size();
        std::string item = text.substr(pos, comma - pos);
        size_t dash = item.find('-');
        unsigned a = static_cast<unsigned>(std::stoul(item.substr(0, dash), nullptr, 0));
        unsigned b =
            dash == std::string::npos ? a : static_cast<unsigned>(std::stoul(item.substr(dash + 1), nullptr, 0));
        o.ranges.emplace_back(a, b);
        pos = comma + 1;
    }
}

Options parseArgs(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) fail("missing value after " + a);
            return argv[++i];
        };
        if (a == "--out")
            o.out = next();
        else if (a == "--face")
            o.face = next();
        else if (a == "--size")
            o.size = std::stoi(next());
        else if (a == "--spread")
            o.spread = std::stoi(next());
        else if (a == "--upscale")
            o.upscale = std::stoi(next());
        else if (a == "--page") {
            std::string p = next();
            if (std::sscanf(p.c_str(), "%dx%d", &o.pageW, &o.pageH) != 2) fail("bad page size " + p);
        } else if (a == "--chars")
            parseRanges(next(), o);
        else if (!a.empty() && a[0] == '-')
            fail("unknown option " + a);
        else
            o.sources.push_back(a);
    }
    if (o.out.empty() || o.face.empty() || o.sources.empty())
        fail("usage: sdffgen --out DIR/NAME --face NAME [options] SOURCE_FONT...");
    if (o.ranges.empty()) o.ranges = {{32, 126}, {160, 255}};
    return o;
}

// Squared distance transform along one line (Felzenszwalb and Huttenlocher).
void edt1d(const std::vector<double>& f, std::vector<double>& d, int n, std::vector<int>& v, std::vector<double>& z) {
    int k = 0;
    v[0] = 0;
    z[0] = -std::numeric_limits<double>::infinity();
    z[1] = std::numeric_limits<double>::infinity();
    auto intersect = [&](int q, int p) {
        return ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * q - 2.0 * p);
    };
    for (int q = 1; q < n; ++q) {
        double s = intersect(q, v[k]);
        while (s <= z[k]) {  // z[0] is minus infinity, so this stops at k = 0
            --k;
            s = intersect(q, v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = std::numeric_limits<double>::infinity();
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) ++k;
        d[q] = (double(q) - v[k]) * (double(q) - v[k]) + f[v[k]];
    }
}

// Squared distance of every pixel to the nearest pixel where `target` is set.
std::vector<double> edt2d(const std::vector<unsigned char>& target, int w, int h) {
    const double inf = 1e20;
    std::vector<double> g(size_t(w) * h);
    int n = std::max(w, h);
    std::vector<double> f(n), d(n), z(n + 1);
    std::vector<int> v(n);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) f[y] = target[size_t(y) * w + x] ? 0.0 : inf;
        edt1d(f, d, h, v, z);
        for (int y = 0; y < h; ++y) g[size_t(y) * w + x] = d[y];
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) f[x] = g[size_t(y) * w + x];
        edt1d(f, d, w, v, z);
        for (int x = 0; x < w; ++x) g[size_t(y) * w + x] = d[x];
    }
    return g;
}

int roundDiv64(long v, int upscale) {
    return static_cast<int>(std::lround(double(v) / 64.0 / upscale));
}

void buildGlyph(FT_Face face, Glyph& g, const Options& o) {
    const int U = o.upscale;
    FT_UInt index = FT_Get_Char_Index(face, g.id);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER))
        fail("cannot render character " + std::to_string(g.id));
    FT_GlyphSlot slot = face->glyph;
    g.xadvance = roundDiv64(slot->advance.x, U);
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.width == 0 || bm.rows == 0) {  // blank glyph such as the space: nothing to draw
        g.width = g.height = 0;
        return;
    }
    // Page-pixel box around the ink, widened by the spread so the field can fade out.
    int inkLeft = slot->bitmap_left, inkTop = slot->bitmap_top;
    int left = static_cast<int>(std::floor(double(inkLeft) / U)) - o.spread;
    int right = static_cast<int>(std::ceil(double(inkLeft + int(bm.width)) / U)) + o.spread;
    int top = static_cast<int>(std::ceil(double(inkTop) / U)) + o.spread;
    int bottom = static_cast<int>(std::floor(double(inkTop - int(bm.rows)) / U)) - o.spread;
    g.width = right - left;
    g.height = top - bottom;
    g.xoffset = left;
    g.yoffset = -top;  // made relative to the line top by the caller (adds the baseline)

    int W = g.width * U, H = g.height * U;
    std::vector<unsigned char> inside(size_t(W) * H, 0), outside(size_t(W) * H, 1);
    int ox = inkLeft - left * U, oy = top * U - inkTop;
    for (unsigned r = 0; r < bm.rows; ++r) {
        const unsigned char* row = bm.buffer + long(r) * bm.pitch;
        for (unsigned c = 0; c < bm.width; ++c) {
            bool in = row[c] >= 128;
            size_t i = size_t(oy + int(r)) * W + size_t(ox + int(c));
            inside[i] = in;
            outside[i] = !in;
        }
    }
    std::vector<double> toInside = edt2d(inside, W, H);
    std::vector<double> toOutside = edt2d(outside, W, H);
    g.field.assign(size_t(g.width) * g.height, 0);
    for (int py = 0; py < g.height; ++py) {
        for (int px = 0; px < g.width; ++px) {
            // The page pixel's centre lies between four high-resolution pixels: average them.
            double sum = 0;
            for (int dy = -1; dy <= 0; ++dy) {
                for (int dx = -1; dx <= 0; ++dx) {
                    size_t i = size_t(py * U + U / 2 + dy) * W + size_t(px * U + U / 2 + dx);
                    double sd = inside[i] ? std::sqrt(toOutside[i]) - 0.5 : 0.5 - std::sqrt(toInside[i]);
                    sum += sd;
                }
            }
            double d = sum / 4.0 / U;
            double value = std::clamp(0.5 + d / (2.0 * o.spread), 0.0, 1.0);
            g.field[size_t(py) * g.width + px] = static_cast<unsigned char>(std::lround(value * 255.0));
        }
    }
}

void writePng(const std::string& path, int w, int h, const std::vector<unsigned char>& alpha) {
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) fail("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) fail("png error on " + path);
    png_init_io(png, fp);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(size_t(w) * 2);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            row[size_t(x) * 2] = 255;
            row[size_t(x) * 2 + 1] = alpha[size_t(y) * w + x];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(fp);
}

}  // namespace

int main(int argc, char** argv) {
    Options o = parseArgs(argc, argv);
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) fail("FreeType init failed");
    std::vector<FT_Face> faces;
    for (const std::string& s : o.sources) {
        FT_Face f;
        if (FT_New_Face(lib, s.c_str(), 0, &f)) fail("cannot open " + s);
        if (FT_Set_Pixel_Sizes(f, 0, FT_UInt(o.size * o.upscale))) fail("cannot size " + s);
        faces.push_back(f);
    }

    // Line metrics from the first source, the main face of the family.
    const FT_Size_Metrics& m = faces[0]->size->metrics;
    int base = roundDiv64(m.ascender, o.upscale);
    int lineHeight = roundDiv64(m.height, o.upscale);

    std::map<unsigned, Glyph> glyphs;
    for (auto [a, b] : o.ranges) {
        for (unsigned c = a; c <= b; ++c) {
            for (size_t f = 0; f < faces.size(); ++f) {
                if (FT_Get_Char_Index(faces[f], c)) {
                    Glyph g;
                    g.id = c;
                    g.face = int(f);
                    buildGlyph(faces[f], g, o);
                    g.yoffset += base;
                    glyphs[c] = std::move(g);
                    break;
                }
            }
        }
    }
    if (!glyphs.count(32)) fail("no source has a space");

    // Shelf packing, tallest first, one empty pixel between neighbours against filtering bleed.
    std::vector<Glyph*> order;
    for (auto& [id, g] : glyphs)
        if (g.width > 0) order.push_back(&g);
    std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) { return a->height > b->height; });
    std::vector<unsigned char> page(size_t(o.pageW) * o.pageH, 0);
    int penX = 1, penY = 1, shelf = 0;
    for (Glyph* g : order) {
        if (penX + g->width + 1 > o.pageW) {
            penX = 1;
            penY += shelf + 1;
            shelf = 0;
        }
        if (penY + g->height + 1 > o.pageH)
            fail("page " + std::to_string(o.pageW) + "x" + std::to_string(o.pageH) + " too small");
        g->x = penX;
        g->y = penY;
        for (int y = 0; y < g->height; ++y)
            std::memcpy(&page[size_t(penY + y) * o.pageW + penX], &g->field[size_t(y) * g->width], size_t(g->width));
        penX += g->width + 1;
        shelf = std::max(shelf, g->height);
    }

    size_t slash = o.out.find_last_of('/');
    std::string name = slash == std::string::npos ? o.out : o.out.substr(slash + 1);
    writePng(o.out + ".png", o.pageW, o.pageH, page);

    // Kerning from the legacy table, for pairs that come from the same source.
    std::vector<std::tuple<unsigned, unsigned, int>> kernings;
    for (auto& [a, ga] : glyphs) {
        FT_Face f = faces[size_t(ga.face)];
        if (!FT_HAS_KERNING(f)) continue;
        FT_UInt ia = FT_Get_Char_Index(f, a);
        for (auto& [b, gb] : glyphs) {
            if (gb.face != ga.face) continue;
            FT_Vector k;
            if (FT_Get_Kerning(f, ia, FT_Get_Char_Index(f, b), FT_KERNING_UNFITTED, &k) == 0) {
                int amount = roundDiv64(k.x, o.upscale);
                if (amount != 0) kernings.emplace_back(a, b, amount);
            }
        }
    }

    FILE* fnt = std::fopen((o.out + ".fnt").c_str(), "w");
    if (!fnt) fail("cannot write " + o.out + ".fnt");
    std::fprintf(fnt,
                 "info face=\"%s\" size=%d bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
                 "padding=%d,%d,%d,%d spacing=1,1 outline=0\n",
                 o.face.c_str(), o.size, o.spread, o.spread, o.spread, o.spread);
    std::fprintf(fnt,
                 "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0 alphaChnl=0 redChnl=4 "
                 "greenChnl=4 blueChnl=4\n",
                 lineHeight, base, o.pageW, o.pageH);
    std::fprintf(fnt, "page id=0 file=\"%s.png\"\n", name.c_str());
    std::fprintf(fnt, "chars count=%zu\n", glyphs.size());
    for (auto& [id, g] : glyphs)
        std::fprintf(fnt, "char id=%u x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15\n",
                     id, g.x, g.y, g.width, g.height, g.xoffset, g.yoffset, g.xadvance);
    if (!kernings.empty()) {
        std::fprintf(fnt, "kernings count=%zu\n", kernings.size());
        for (auto& [a, b, k] : kernings) std::fprintf(fnt, "kerning first=%u second=%u amount=%d\n", a, b, k);
    }
    std::fclose(fnt);
    std::printf("%s: %zu glyphs, %zu kerning pairs, page used to row %d of %d\n", name.c_str(), glyphs.size(),
                kernings.size(), penY + shelf, o.pageH);
    for (FT_Face f : faces) FT_Done_Face(f);
    FT_Done_FreeType(lib);
    return 0;
}
