// Draws the skin's pictures: the nine-slice frames, the plain row images, the check box ticks,
// every button and file browser icon, the on-screen keyboard's key icons, the waiting spinner,
// the loading screen logo and its background photo.
//
// Usage: skingen MEDIA_DIR LOGO_FONT
//   MEDIA_DIR  the program's media folder; files are written straight into it (and photos/)
//   LOGO_FONT  an outline font FreeType can read, for the word on the loading logo
//
// Shapes, the canvas and the text masks come from tools/gen/common/SdfCanvas.h.
//
// The frames are tinted by vertex colours when drawn, so they are white or grey with alpha and
// carry their shading as brightness. Their rounded corners and border shading stay inside the
// share of the picture that the drawing code keeps unstretched; what lies between the corners is
// constant along the stretch direction.

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/gen/common/SdfCanvas.h"
#include "tools/gen/common/WriteJpeg.h"

namespace {

using namespace sdf;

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
    toolName = "skingen";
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
