// Draws the images of the flight-instrument gauges, the battery panel and the warning lamp.
//
// Usage: gaugegen MEDIA_DIR FONT
//   MEDIA_DIR  the program's media folder; files are written straight into it
//   FONT       an outline font FreeType can read, for the numbers and words on the dials
//
// Every gauge draws its dial, needles and cards centred in its square at 512/610 of the square's
// side, and the bezel images over the whole square. So the dial images are 512 pixels for 512
// units, one pixel per unit of a 610-unit square, and the square images are 512 pixels for the
// whole 610 units: both are designed in the same units around the centre.
//
// Graduations and numbers are placed with the same arithmetic the gauges turn their needles with
// (the angle functions below), so a needle points at the number of the value it shows. Angles
// are in degrees clockwise from the top of the dial.
//
// Images drawn tinted (bezel back, bugs, the black slip pointer, battery fill and outline, lamps,
// the line texture) are white or grey with alpha, so the tint shows as it is.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gen/common/SdfCanvas.h"

namespace {

using namespace sdf;

std::string g_media;
const TextLayout* g_text = nullptr;

std::string mediaPath(const std::string& name) {
    return g_media + "/" + name;
}

// ---------------------------------------------------------------------------------------------
// The gauges' arithmetic

// Altimeter: each pointer turns 36 degrees per `unit` (100, 1000 or 10 000).
double altimeterAngle(double altitude, double unit) {
    return 36.0 * altitude / unit;
}

// Vertical speed in feet per minute: 0 at nine o'clock, +-1500 at twelve and six, approaching
// three o'clock for large speeds (the needle's rotation 90 - deflection, counter-clockwise).
double vsiAngle(double feetPerMinute) {
    const double deflection = (1 - std::exp(-0.00046209812033333334 * std::abs(feetPerMinute))) * 180;
    return (feetPerMinute < 0 ? -deflection : deflection) - 90;
}

constexpr double kFeetPerMinutePerMetrePerSecond = 60 / 0.3048;

// Load factor: 27 degrees per g from nine o'clock up to 5 g, compressed beyond.
double gMeterAngle(double n) {
    const double s = n < 0 ? -1 : 1;
    const double rotation = std::abs(n) < 5 ? 90 - 27 * n : 90 - s * (180 - 903.8492 * std::exp(-0.6 * std::abs(n)));
    return -rotation;
}

// Turn coordinator: the symbol's bank (counter-clockwise) for a turn rate in degrees per second.
double turnBank(double rate) {
    const double bank = 90 - 90 * std::exp(-0.08377147609363535 * std::abs(rate));
    return rate > 0 ? -bank : bank;
}

// Turn coordinator: largest ball offset, as a share of the square's side (lateral acceleration 1 g).
double turnBallReach() {
    return 0.3359 * (1 - std::exp(-1.732875));
}

// Slip indicator: offset of the turn-rate pointer in 1/747 of the band's width.
double slipRateOffset(double rate) {
    const double a = std::abs(rate);
    const double o = a <= 6 ? 28 * a : 373 - 465.22547207943126 * std::exp(-0.13658536585365855 * a);
    return rate < 0 ? -o : o;
}

// The slip tube is drawn as a square of the band's width; its picture fills this share of the
// square's height at the top (0.47887325 of the band height, the band being 747/142 as wide).
constexpr double kSlipTubeShare = 0.47887325 / 5.2605634;

// Airspeed indicator with the default scale (no aircraft: 50 to 210 knots after rounding up,
// exponent 1): 20 degrees at the lowest speed, 340 at the highest.
double speedAngle(double knots) {
    const double lowest = 50, highest = 210;
    if (knots < lowest) return 20 * knots / lowest;
    return (knots - lowest) / (highest - lowest) * 320 + 20;
}

// ---------------------------------------------------------------------------------------------
// Helpers

constexpr double kDial = 256;    // centre and radius of a dial image, in its pixels
constexpr double kSquare = 305;  // centre of a square image, in units
constexpr double kSquareUnit = 512.0 / 610.0;

// Point at radius r and angle a (clockwise from the top) around (cx, cy).
P polar(double cx, double cy, double r, double a) {
    return {cx + r * std::sin(a * kPi / 180), cy - r * std::cos(a * kPi / 180)};
}

Sdf tick(double cx, double cy, double r0, double r1, double a, double hw) {
    return capsule(polar(cx, cy, r0, a), polar(cx, cy, r1, a), hw);
}

Sdf ring(double cx, double cy, double r0, double r1) {
    return subtract(circle(cx, cy, r1), circle(cx, cy, r0));
}

// The shape evaluated at (x kx, y ky): draws a design of (w kx) x (h ky) units into a w x h
// picture that the program stretches to the design's aspect. Factors up to 1 keep the distance
// 1-Lipschitz.
Sdf squeezed(Sdf a, double kx, double ky) {
    return [=](double x, double y) { return a(x * kx, y * ky); };
}

// The pixel size at which the digits of the font are `height` pixels high.
int digitSize(double height) {
    return g_text->fitSize("0", 1e9, height);
}

// Text of the given digit height, upright, ink centred on (x, y) in pixels of the canvas.
void label(Canvas& c, const std::string& text, int size, double x, double y, Rgba colour) {
    c.mask(g_text->mask(text, size, c.width(), c.height(), x, y), colour);
}

// Text turned clockwise by deg about its ink centre at (x, y).
void turnedLabel(Canvas& c, const std::string& text, int size, double x, double y, double deg, Rgba colour) {
    c.mask(g_text->maskTurned(text, size, c.width(), c.height(), x, y, -deg), colour);
}

// A dial face: a black disc over the whole dial image, a shade lighter towards the middle.
void dialFace(Canvas& c) {
    c.fill(circle(kDial, kDial, kDial), [](double x, double y) {
        const double d = std::hypot(x - kDial, y - kDial) / kDial;
        return grey(34 - 16 * d * d);
    });
}

// Stroke drawn white with a dark rim, so that it reads on the dark dial and on light art.
void rimmed(Canvas& c, const Sdf& shape, double rim = 2.5, double white = 248) {
    c.fill(offset(shape, rim), grey(18, 0.9));
    c.fill(shape, grey(white));
}

const Rgba kWhiteInk = grey(245);

// Colour kept in the transparent pixels around art whose outer edge is dark (dial faces, rims),
// so that bilinear filtering does not put a light seam around it.
const Rgba kRim = grey(18);

// ---------------------------------------------------------------------------------------------
// Bezel, shared by the round gauges

// The back of the bezel, drawn over the dial images tinted with the panel's background colour:
// opaque white with a round window a little smaller than the dial, which hides the corners of
// the turning images.
void bezelBack() {
    Canvas c(512, 512, kSquareUnit, grey(255));
    c.fill(subtract(roundRect(0, 0, 610, 610, 24), circle(kSquare, kSquare, 250)), grey(255));
    c.writePng(mediaPath("gauge_back_back.png"));
}

// The frame: a dark metal ring lit from above that covers the dial's edge, a soft shadow on the
// dial inside it, four screws in the corners; transparent elsewhere.
void bezelFrame() {
    Canvas c(512, 512, kSquareUnit, grey(40));
    c.field([](double x, double y) {
        const double d = std::hypot(x - kSquare, y - kSquare);
        if (d > 249 || d < 226) return grey(0, 0);
        const double t = (d - 226) / 23;
        return grey(0, 0.45 * t * t);
    });
    // The ring's shadow on the panel, a little below it (the ring hides the rest).
    c.field([](double x, double y) {
        if (std::hypot(x - kSquare, y - kSquare) < 260) return grey(0, 0);
        return grey(0, 0.4 * softEdge(circle(kSquare, kSquare + 5, 292)(x, y), 5));
    });
    c.fill(ring(kSquare, kSquare, 247, 293), [](double x, double y) {
        const double up = (kSquare - y) / 293;  // 1 at the top, -1 at the bottom
        const double d = std::hypot(x - kSquare, y - kSquare);
        const double bevel = d < 262 ? 1 - (d - 247) / 15 : 0;  // the inner slope catches the light below
        return grey(58 + 34 * up - 30 * bevel * up);
    });
    c.fill(outline(circle(kSquare, kSquare, 247.5), 1), grey(12, 0.9));
    c.fill(outline(circle(kSquare, kSquare, 292.5), 1), grey(10, 0.9));
    for (const P& s : {P{44, 44}, P{566, 44}, P{44, 566}, P{566, 566}}) {
        c.fill(circle(s.x, s.y, 15), grey(10, 0.8));
        c.fill(circle(s.x, s.y, 13), [&](double, double y) { return grey(150 - 70 * (y - s.y + 13) / 26); });
        c.fill(rotated(capsule({s.x - 9, s.y}, {s.x + 9, s.y}, 2), 35, s.x, s.y), grey(30));
    }
    c.writePng(mediaPath("gauge_back_alpha.png"));
}

// The needle that altimeter, vertical speed indicator, G-meter and airspeed indicator share,
// pointing up from the middle of a dial image (or any other centre and scale).
Sdf needleShape(double cx, double cy, double k) {
    const auto p = [&](double x, double y) { return P{cx + x * k, cy + y * k}; };
    return unite(
        {polygon({p(0, -228), p(5.5, -198), p(7, 0), p(-7, 0), p(-5.5, -198)}), capsule(p(0, 0), p(0, 52), 8 * k)});
}

void needleHub(Canvas& c, double cx, double cy, double k) {
    c.fill(circle(cx, cy, 15 * k), grey(18, 0.9));
    c.fill(circle(cx, cy, 13 * k), [&](double, double y) { return grey(90 - 50 * (y - cy + 13 * k) / (26 * k)); });
}

// ---------------------------------------------------------------------------------------------
// Attitude indicator

const Rgba kSky = rgb(0x2F7FD0), kGround = rgb(0x8A5A2C);
const Rgba kSkyRing = rgb(0x2468B0), kGroundRing = rgb(0x6E4622);

// The rolling background: sky over ground, split through the middle. It shows only where the
// pitch layer has moved away (beyond 45 degrees of pitch, where the split is right again).
void attitudeBackground() {
    Canvas c(512, 512, 1, kSky);
    c.fill(circle(kDial, kDial, kDial), [](double, double y) { return y < kDial ? kSky : kGround; });
    c.writePng(mediaPath("ai_bg.png"));
}

// The pitch layer covers +-45 degrees over its height: the line of theta degrees lies
// theta / 90 of the height above the middle. Sky above the horizon, ground below, a white line
// every 5 degrees and numbers every 10.
void attitudePitch() {
    const double size = 512, mid = size / 2, perDegree = size / 90;
    Canvas c(512, 512, 1, kSky);
    c.fill(roundRect(0, 0, size, size, 0), [&](double, double y) { return y < mid ? kSky : kGround; });
    c.fill(capsule({-10, mid}, {size + 10, mid}, 2.2), grey(255));
    const int numbers = digitSize(20);
    for (int deg = -40; deg <= 40; deg += 5) {
        if (deg == 0) continue;
        const double y = mid - deg * perDegree;
        const double half = deg % 10 == 0 ? 62 : 28;
        c.fill(capsule({mid - half, y}, {mid + half, y}, 2), grey(255));
        if (deg % 10 == 0) {
            const std::string n = std::to_string(std::abs(deg));
            label(c, n, numbers, mid - half - 26, y, grey(255));
            label(c, n, numbers, mid + half + 26, y, grey(255));
        }
    }
    c.writePng(mediaPath("ai_pitch.png"));
}

// The rolling overlay: the bank scale on a ring that hides the corners of the pitch layer, with
// marks at 10, 20, 30, 45, 60 and 90 degrees either side and a triangle at zero.
void attitudeRoll() {
    Canvas c(512, 512, 1, kSkyRing);
    c.fill(ring(kDial, kDial, 188, kDial), [](double, double y) { return y < kDial ? kSkyRing : kGroundRing; });
    c.fill(outline(circle(kDial, kDial, 188), 1.5), grey(15, 0.8));
    c.fill(intersect(capsule({0, kDial}, {512, kDial}, 1.6), ring(kDial, kDial, 190, kDial)), grey(255));
    for (double a : {10.0, 20.0, 30.0, 45.0, 60.0, 90.0}) {
        for (double side : {-1.0, 1.0}) {
            const bool major = a == 30 || a == 60 || a == 90;
            c.fill(tick(kDial, kDial, major ? 208 : 222, 246, side * a, major ? 3.5 : 2.2), grey(255));
        }
    }
    const P tip = polar(kDial, kDial, 214, 0);
    c.fill(polygon({tip, {kDial - 13, kDial - 246}, {kDial + 13, kDial - 246}}), grey(255));
    c.writePng(mediaPath("ai_roll.png"));
}

// The fixed top layer, drawn over the whole square: the orange aircraft symbol and the bank
// index under the scale's zero.
void attitudeTop() {
    Canvas c(512, 512, kSquareUnit, kRim);
    const double m = kSquare;
    const Sdf wings = unite({polyline({{m - 150, m}, {m - 52, m}, {m - 30, m + 22}}, 6),
                             polyline({{m + 150, m}, {m + 52, m}, {m + 30, m + 22}}, 6), circle(m, m, 7)});
    const Sdf index = polygon({{m, m - 212}, {m - 12, m - 190}, {m + 12, m - 190}});
    const Sdf symbol = unite({wings, index});
    c.fill(offset(symbol, 3), grey(20, 0.85));
    c.fill(symbol, rgb(0xFF9F1A));
    c.writePng(mediaPath("ai_top.png"));
}

// ---------------------------------------------------------------------------------------------
// Altimeter

// Dial: 0 to 9 where each pointer stands at that many units, a mark every fifth of a digit.
void altimeterDial() {
    Canvas c(512, 512, 1, kRim);
    dialFace(c);
    for (int i = 0; i < 50; ++i) {
        const double a = altimeterAngle(i * 20, 100);
        c.fill(i % 5 == 0 ? tick(kDial, kDial, 212, 246, a, 3.5) : tick(kDial, kDial, 230, 246, a, 1.6), kWhiteInk);
    }
    const int size = digitSize(44);
    for (int n = 0; n <= 9; ++n) {
        const P p = polar(kDial, kDial, 180, altimeterAngle(n * 100, 100));
        label(c, std::to_string(n), size, p.x, p.y, kWhiteInk);
    }
    label(c, "ALT", digitSize(18), kDial, 168, grey(200));
    c.writePng(mediaPath("alt_bg.png"));
}

void altimeterPointers() {
    {
        Canvas c(512, 512, 1, kRim);
        rimmed(c, needleShape(kDial, kDial, 1));
        needleHub(c, kDial, kDial, 1);
        c.writePng(mediaPath("alt_100.png"));
    }
    {
        Canvas c(512, 512, 1, kRim);
        const Sdf pointer = unite(
            {polygon({{kDial, 92}, {kDial + 13, 124}, {kDial + 10, kDial}, {kDial - 10, kDial}, {kDial - 13, 124}}),
             capsule({kDial, kDial}, {kDial, kDial + 40}, 9)});
        rimmed(c, pointer);
        needleHub(c, kDial, kDial, 1);
        c.writePng(mediaPath("alt_1000.png"));
    }
    {
        // Thin, reaching the edge, with a triangle on the marks.
        Canvas c(512, 512, 1, kRim);
        const Sdf pointer = unite({capsule({kDial, kDial + 30}, {kDial, 44}, 2.5),
                                   polygon({{kDial, 10}, {kDial - 12, 44}, {kDial + 12, 44}})});
        rimmed(c, pointer, 2);
        c.writePng(mediaPath("alt_10000.png"));
    }
}

// ---------------------------------------------------------------------------------------------
// Compass

// Card: a mark every 5 degrees, N, E, S, W and the tens of degrees every 30, each turned with
// its bearing, which lies clockwise from the top.
void compassCard() {
    Canvas c(512, 512, 1, kRim);
    dialFace(c);
    for (int b = 0; b < 360; b += 5) {
        c.fill(b % 10 == 0 ? tick(kDial, kDial, 214, 248, b, 2.6) : tick(kDial, kDial, 232, 248, b, 1.6), kWhiteInk);
    }
    const int letters = digitSize(36), numbers = digitSize(30);
    for (int b = 0; b < 360; b += 30) {
        const P p = polar(kDial, kDial, 178, b);
        std::string text = std::to_string(b / 10);
        if (b % 90 == 0) text = std::string(1, "NESW"[b / 90]);
        turnedLabel(c, text, b % 90 == 0 ? letters : numbers, p.x, p.y, b, b == 0 ? rgb(0xFF7A3D) : kWhiteInk);
    }
    c.writePng(mediaPath("comp_bg.png"));
}

// Heading and bearing bug: a notched block at the top of the card's edge, tinted when drawn.
void compassBug() {
    Canvas c(512, 512, 1, kRim);
    const Sdf bug =
        subtract(roundRect(kDial - 20, 4, kDial + 20, 32, 3), polygon({{kDial, 24}, {kDial - 10, 0}, {kDial + 10, 0}}));
    c.fill(offset(bug, 2), grey(20, 0.8));
    c.fill(bug, grey(255));
    c.writePng(mediaPath("comp_bug.png"));
}

// The fixed airplane seen from above, nose up, and the lubber mark the track is read at.
void compassPlane() {
    Canvas c(512, 512, 1, kRim);
    const Sdf plane = unite({capsule({kDial, 196}, {kDial, 334}, 9), roundRect(kDial - 108, 250, kDial + 108, 266, 7),
                             roundRect(kDial - 42, 318, kDial + 42, 330, 6),
                             polygon({{kDial, kDial - 213}, {kDial - 9, kDial - 198}, {kDial + 9, kDial - 198}})});
    rimmed(c, plane);
    c.writePng(mediaPath("comp_plane.png"));
}

// ---------------------------------------------------------------------------------------------
// Turn coordinator

constexpr double kBallY = 390, kBallRadius = 22;

// Dial: marks where the wing tips stand level and in a standard-rate turn (3 degrees per
// second) either way, the inclinometer tube the ball runs in, and its centre marks.
void turnDial() {
    Canvas c(512, 512, 1, kRim);
    dialFace(c);
    const double standard = -turnBank(3);  // clockwise bank of a right turn at standard rate
    for (double a : {90.0, 270.0, 90 + standard, 270 - standard}) c.fill(tick(kDial, kDial, 198, 238, a, 5), kWhiteInk);
    const int letters = digitSize(26);
    const P l = polar(kDial, kDial, 172, 270 - standard - 14), r = polar(kDial, kDial, 172, 90 + standard + 14);
    label(c, "L", letters, l.x, l.y, kWhiteInk);
    label(c, "R", letters, r.x, r.y, kWhiteInk);
    label(c, "2 MIN", digitSize(17), kDial, 446, grey(200));

    const double half = turnBallReach() * 610 + kBallRadius + 5;
    const Sdf tube = roundRect(kDial - half, kBallY - 26, kDial + half, kBallY + 26, 26);
    c.fill(offset(tube, 2.5), grey(8));
    c.fill(tube, [](double, double y) {
        const double t = (y - (kBallY - 26)) / 52;
        return grey(226 - 70 * (t - 0.35) * (t - 0.35));
    });
    for (double side : {-1.0, 1.0}) {
        const double x = kDial + side * (kBallRadius + 4);
        c.fill(capsule({x, kBallY - 27}, {x, kBallY + 27}, 2), grey(20));
    }
    c.writePng(mediaPath("turn_bg.png"));
}

// The airplane from behind, wings level, turned with the bank.
void turnPlane() {
    Canvas c(512, 512, 1, kRim);
    const Sdf plane = unite({capsule({kDial - 190, kDial}, {kDial + 190, kDial}, 6), circle(kDial, kDial, 17),
                             capsule({kDial, kDial}, {kDial, kDial - 44}, 5)});
    rimmed(c, plane);
    c.writePng(mediaPath("turn_plane.png"));
}

// The ball, drawn at dial size and moved sideways: black with a highlight, in the tube.
void turnBall() {
    Canvas c(512, 512, 1, grey(20));
    c.fill(circle(kDial, kBallY, kBallRadius), [](double x, double y) {
        const double d = std::hypot(x - (kDial - 7), y - (kBallY - 8)) / (kBallRadius * 1.4);
        return grey(20 + 110 * std::max(0.0, 1 - d) * std::max(0.0, 1 - d));
    });
    c.writePng(mediaPath("turn_ball.png"));
}

// ---------------------------------------------------------------------------------------------
// Slip indicator

// The tube, in the top rows of a square image drawn at the band's width: glass with the centre
// marks of the slip pointer above and the turn-rate marks (3 and 6 degrees per second) below.
void slipTube() {
    const double size = 1024, h = kSlipTubeShare * size, mid = size / 2;
    Canvas c(1024, 1024, 1, kRim);
    const Sdf tube = roundRect(3, 2, size - 3, h - 2, (h - 4) / 2);
    c.fill(offset(tube, 2), grey(15, 0.9));
    c.fill(tube, [&](double, double y) {
        const double t = y / h;
        return grey(235 - 80 * (t - 0.3) * (t - 0.3), 0.75);
    });
    // The upper pointer is 0.45 of the band's height wide, the band 142/747 of its width.
    const double pointerHalf = 0.45 * size * 142 / 747 / 2;
    for (double side : {-1.0, 1.0}) {
        c.fill(capsule({mid + side * (pointerHalf + 4), 4}, {mid + side * (pointerHalf + 4), h * 0.45}, 2.5), grey(20));
        for (double rate : {3.0, 6.0}) {
            const double x = mid + side * slipRateOffset(rate) * size / 747;
            c.fill(capsule({x, h * (rate == 3 ? 0.55 : 0.65)}, {x, h - 4}, 2.5), grey(20));
        }
    }
    c.fill(capsule({mid, h * 0.6}, {mid, h - 4}, 2.5), grey(20));
    c.writePng(mediaPath("slip_bg.png"));
}

// The pointers, drawn at (almost) square size: the upper one points down into the tube, the
// lower one (tinted black) up.
void slipPointers() {
    {
        Canvas c(128, 128, 1, kRim);
        const Sdf down = polygon({{64, 122}, {6, 6}, {122, 6}});
        c.fill(offset(down, 3), grey(15, 0.9));
        c.fill(down, grey(250));
        c.writePng(mediaPath("slip_top.png"));
    }
    {
        Canvas c(128, 128, 1, grey(255));
        c.fill(polygon({{64, 4}, {4, 124}, {124, 124}}), grey(255));
        c.writePng(mediaPath("slip_bot.png"));
    }
}

// The still preview of the factory, shown 215 : 59: the band in its default colour, the tube
// and both pointers in the middle. Designed on 466.4 x 128 units and squeezed into 512 x 128.
void slipPreview() {
    const double kx = 128 * 215.0 / 59 / 512, w = 512 * kx, h = 128, mid = w / 2;
    Canvas c(512, 128, 1, grey(128));
    const auto fill = [&](const Sdf& s, Rgba colour) { c.fill(squeezed(s, kx, 1), colour); };
    fill(roundRect(0, 0, w, h, 6), grey(128, 0.5));
    const Sdf tube = roundRect(10, 40, w - 10, 88, 24);
    fill(offset(tube, 2), grey(15, 0.9));
    fill(tube, grey(225, 0.8));
    for (double side : {-1.0, 1.0}) fill(capsule({mid + side * 26, 42}, {mid + side * 26, 62}, 2), grey(20));
    const Sdf top = polygon({{mid, 60}, {mid - 22, 6}, {mid + 22, 6}});
    fill(offset(top, 2), grey(15, 0.9));
    fill(top, grey(250));
    fill(polygon({{mid, 68}, {mid - 22, 122}, {mid + 22, 122}}), grey(0));
    c.writePng(mediaPath("slip_preview.png"));
}

// ---------------------------------------------------------------------------------------------
// Vertical speed indicator

// Dial in feet per minute: a mark every 100 up to 2000 and at 2500, 3000 and 4000 either way,
// numbers in hundreds.
void vsiDialFeet() {
    Canvas c(512, 512, 1, kRim);
    dialFace(c);
    std::vector<int> marks;
    for (int v = 0; v <= 2000; v += 100) marks.push_back(v);
    for (int v : {2500, 3000, 4000}) marks.push_back(v);
    for (int v : marks) {
        for (double sign : {-1.0, 1.0}) {
            const double a = vsiAngle(sign * v);
            c.fill(v % 500 == 0 ? tick(kDial, kDial, 212, 246, a, 3.5) : tick(kDial, kDial, 230, 246, a, 1.6),
                   kWhiteInk);
        }
    }
    const int size = digitSize(28);
    for (int v : {0, 500, 1000, 1500, 2000, 3000, 4000}) {
        for (double sign : {-1.0, 1.0}) {
            const P p = polar(kDial, kDial, 180, vsiAngle(sign * v));
            label(c, std::to_string(v / 100), size, p.x, p.y, kWhiteInk);
        }
    }
    const int words = digitSize(16);
    const P up = polar(kDial, kDial, 140, -70), down = polar(kDial, kDial, 140, -110);
    label(c, "UP", words, up.x, up.y, grey(200));
    label(c, "DOWN", words, down.x, down.y, grey(200));
    label(c, "100 FT/MIN", words, kDial, 186, grey(200));
    c.writePng(mediaPath("vsi_bg.png"));
}

// Dial in metres per second (the needle still turns by feet per minute): a mark every half
// metre per second up to 5, every one to 10, and at 15 and 20.
void vsiDialMetres() {
    Canvas c(512, 512, 1, kRim);
    dialFace(c);
    std::vector<double> marks;
    for (int i = 0; i <= 10; ++i) marks.push_back(i * 0.5);
    for (int v = 6; v <= 10; ++v) marks.push_back(v);
    for (int v : {15, 20}) marks.push_back(v);
    for (double v : marks) {
        const bool major = v == std::floor(v) && (v <= 5 || v == 10 || v == 15 || v == 20);
        for (double sign : {-1.0, 1.0}) {
            const double a = vsiAngle(sign * v * kFeetPerMinutePerMetrePerSecond);
            c.fill(major ? tick(kDial, kDial, 212, 246, a, 3.5) : tick(kDial, kDial, 230, 246, a, 1.6), kWhiteInk);
        }
    }
    const int size = digitSize(28);
    for (int v : {0, 1, 2, 3, 4, 5, 10, 15, 20}) {
        for (double sign : {-1.0, 1.0}) {
            const P p = polar(kDial, kDial, 182, vsiAngle(sign * v * kFeetPerMinutePerMetrePerSecond));
            label(c, std::to_string(v), size, p.x, p.y, kWhiteInk);
        }
    }
    const int words = digitSize(16);
    const P up = polar(kDial, kDial, 140, -70), down = polar(kDial, kDial, 140, -110);
    label(c, "UP", words, up.x, up.y, grey(200));
    label(c, "DOWN", words, down.x, down.y, grey(200));
    label(c, "M/S", words, kDial, 186, grey(200));
    c.writePng(mediaPath("vsi_bg_m.png"));
}

// ---------------------------------------------------------------------------------------------
// G-meter

// Dial: a mark every half g from -5 to 5 and at 6, 7 and 8 either way; numbers from -6 to 6.
void gMeterDial() {
    Canvas c(512, 512, 1, kRim);
    dialFace(c);
    for (int i = -10; i <= 10; ++i) {
        const double a = gMeterAngle(i * 0.5);
        c.fill(i % 2 == 0 ? tick(kDial, kDial, 212, 246, a, 3.5) : tick(kDial, kDial, 230, 246, a, 1.6), kWhiteInk);
    }
    for (int n : {6, 7, 8}) {
        for (int sign : {-1, 1}) {
            const double a = gMeterAngle(sign * n);
            c.fill(n == 6 ? tick(kDial, kDial, 212, 246, a, 3.5) : tick(kDial, kDial, 230, 246, a, 1.6), kWhiteInk);
        }
    }
    const int size = digitSize(32);
    for (int n = -6; n <= 6; ++n) {
        const P p = polar(kDial, kDial, 178, gMeterAngle(n));
        label(c, std::to_string(n), size, p.x, p.y, kWhiteInk);
    }
    label(c, "G", digitSize(30), kDial, 176, grey(200));
    c.writePng(mediaPath("acc.png"));
}

// ---------------------------------------------------------------------------------------------
// Airspeed indicator

// The line texture of scale ticks: the length runs along u, the width along v; an opaque core
// across the middle quarter that fades out before the edges, the same along the whole length.
void roundLine() {
    Canvas c(64, 64, 1, grey(255));
    c.field([](double, double y) {
        const double v = std::abs(y / 64 - 0.5);
        const double t = std::clamp((0.26 - v) / 0.14, 0.0, 1.0);
        return grey(255, t * t * (3 - 2 * t));
    });
    c.writePng(mediaPath("roundline.png"));
}

// The factory's still preview, over the whole square: the face of the default scale (50 to 210
// knots) with its arcs, ticks, numbers, red line and the needle at 100 knots.
void speedPreview() {
    Canvas c(512, 512, kSquareUnit, grey(20));
    const double m = kSquare, r = 256;  // the face is drawn at dial size
    c.fill(circle(m, m, r), [&](double x, double y) {
        const double d = std::hypot(x - m, y - m) / r;
        return grey(34 - 16 * d * d);
    });
    const auto band = [&](double from, double to, double inner, Rgba colour) {
        c.fill(arc(m, m, (inner + r) / 2, 90 - speedAngle(from), 90 - speedAngle(to), (r - inner) / 2), colour);
    };
    band(55, 105, r - 60, grey(250));
    band(58, 140, r - 30, rgb(0x007D32));
    band(140, 200, r - 30, rgb(0xFFE11F));
    for (int v = 50; v <= 210; v += 5) {
        if (v == 200) continue;
        c.fill(tick(m, m, v % 10 == 0 ? 0.75 * r : 0.85 * r, 0.95 * r, speedAngle(v), 3), grey(250));
    }
    c.fill(tick(m, m, 0.75 * r, 0.95 * r, speedAngle(200), 4), rgb(0xC80028));
    const int size = digitSize(32 * kSquareUnit);
    for (int v = 50; v <= 210; v += 20) {
        const P p = polar(m * kSquareUnit, m * kSquareUnit, 160 * kSquareUnit, speedAngle(v));
        label(c, std::to_string(v), size, p.x, p.y, grey(250));
    }
    const double k = 0.95;
    const Sdf needle = rotated(needleShape(m, m, k), -speedAngle(100), m, m);
    c.fill(offset(needle, 2.5), grey(18, 0.9));
    c.fill(needle, grey(248));
    c.fill(circle(m, m, 15 * k), grey(18, 0.9));
    c.fill(circle(m, m, 13 * k), grey(70));
    c.writePng(mediaPath("speed_preview.png"));
}

// ---------------------------------------------------------------------------------------------
// Battery panel

// Body, fill and gloss are drawn stretched over a 512 : 238 rectangle: designed on 512 x 238
// units, squeezed into 512 x 256 pixels.
constexpr double kBatteryKy = 238.0 / 256.0;

Sdf batteryShell() {
    return unite({roundRect(10, 22, 468, 216, 28), roundRect(460, 82, 500, 156, 9)});
}

Sdf batteryInside() {
    return roundRect(26, 38, 452, 200, 16);
}

// A lightning bolt with its middle at (cx, cy), `height` high.
Sdf lightning(double cx, double cy, double height) {
    const double k = height / 120;
    const auto p = [&](double x, double y) { return P{cx + x * k, cy + y * k}; };
    return polygon({p(12, -60), p(-30, 8), p(-2, 8), p(-14, 60), p(30, -10), p(2, -10), p(16, -60)});
}

void batteryImages() {
    const auto draw = [](const std::string& name, Rgba edge, const std::function<void(Canvas&)>& art) {
        Canvas c(512, 256, 1, edge);
        art(c);
        c.writePng(mediaPath(name));
    };
    const auto sq = [](const Sdf& s) { return squeezed(s, 1, kBatteryKy); };
    // The body, drawn first: a dark shell with its terminal and a soft shadow.
    draw("battery2Shadow.png", grey(40), [&](Canvas& c) {
        const Sdf shell = batteryShell();
        c.field([&](double x, double y) { return grey(0, 0.35 * softEdge(shell(x - 3, y * kBatteryKy - 5), 5)); });
        c.fill(sq(shell), [](double, double y) { return grey(78 - 40 * y / 256); });
        c.fill(sq(offset(batteryInside(), 4)), grey(22));
    });
    // The charge: the inside of the shell, white with a little shading, tinted by the charge.
    draw("battery2Color.png", grey(255), [&](Canvas& c) {
        c.fill(sq(batteryInside()), [](double, double y) {
            const double t = y * kBatteryKy / 238;
            return grey(255 - 45 * std::abs(t - 0.35));
        });
    });
    // The gloss over the upper half of the inside.
    draw("battery2Light.png", grey(255), [&](Canvas& c) {
        c.fill(sq(intersect(batteryInside(), roundRect(0, 0, 512, 112, 0))), [](double, double y) {
            const double t = y * kBatteryKy / 112;
            return grey(255, 0.5 * (1 - t) + 0.08);
        });
    });
    draw("battery2Charging.png", kRim, [&](Canvas& c) {
        const Sdf bolt = lightning(239, 119, 150);
        c.fill(sq(offset(bolt, 5)), grey(20, 0.9));
        c.fill(sq(bolt), rgb(0xFFD21F));
    });
    draw("battery2Unknown.png", grey(25), [&](Canvas& c) {
        c.fill(sq(circle(239, 119, 78)), grey(25, 0.8));
        label(c, "?", digitSize(104), 239, 119 / kBatteryKy, grey(255));
    });
    // Modern Dark: the battery's outline around the fill rectangle (92..388 x 55..192 of 512 x
    // 256), tinted by the charge, and the charging bolt.
    draw("battery_empty.png", grey(255), [&](Canvas& c) {
        c.fill(unite({outline(roundRect(72, 36, 408, 211, 22), 9), roundRect(404, 96, 440, 152, 8)}), grey(255));
    });
    draw("battery_lightning.png", kRim, [&](Canvas& c) {
        const Sdf bolt = lightning(240, 124, 128);
        c.fill(offset(bolt, 5), grey(20, 0.9));
        c.fill(bolt, grey(255));
    });
}

// ---------------------------------------------------------------------------------------------
// Warning lamp

// A round lens, white in the middle and a little darker at the rim, tinted with the warning
// colour.
void lens(Canvas& c, double radius) {
    c.fill(circle(128, 128, radius), [=](double x, double y) {
        const double d = std::hypot(x - 128, y - 122) / radius;
        return grey(255 - 70 * d * d);
    });
}

void lampImages() {
    {
        Canvas c(256, 256, 1, grey(255));
        lens(c, 106);
        c.writePng(mediaPath("lamp_bg.png"));
    }
    {
        // Drawn untinted over the lens: the bezel and a highlight.
        Canvas c(256, 256, 1, grey(60));
        c.fill(ring(128, 128, 102, 124), [](double, double y) { return grey(120 - 80 * y / 256); });
        c.fill(outline(circle(128, 128, 102), 1.2), grey(15, 0.9));
        c.fill(outline(circle(128, 128, 124), 1.2), grey(15, 0.9));
        c.field([](double x, double y) {
            const double d = std::hypot((x - 100) / 1.4, y - 78) / 42;
            return grey(255, 0.45 * std::max(0.0, 1 - d * d));
        });
        c.writePng(mediaPath("lamp.png"));
    }
    const struct {
        const char* file;
        const char* text;
    } kinds[] = {{"lamp_alt.png", "ALT"}, {"lamp_course.png", "CRS"}, {"lamp_speed.png", "GS"}};
    for (const auto& kind : kinds) {
        // Without an overlay: the lens, a dark bezel and the kind's letters.
        Canvas c(256, 256, 1, grey(50));
        lens(c, 106);
        c.fill(ring(128, 128, 104, 124), grey(50));
        label(c, kind.text, g_text->fitSize(kind.text, 150, 64), 128, 128, grey(25));
        c.writePng(mediaPath(kind.file));
    }
    {
        Canvas c(256, 256, 1, grey(255));
        c.fill(circle(128, 128, 120), grey(255));
        c.writePng(mediaPath("circle.png"));
    }
    {
        // An airplane seen from above.
        Canvas c(256, 256, 1, grey(255));
        const Sdf plane = unite({capsule({128, 22}, {128, 226}, 15),
                                 polygon({{128, 82}, {238, 136}, {238, 152}, {128, 128}, {18, 152}, {18, 136}}),
                                 polygon({{128, 192}, {172, 218}, {172, 230}, {128, 220}, {84, 230}, {84, 218}})});
        c.fill(plane, grey(255));
        c.writePng(mediaPath("logo_plane.png"));
    }
}

// ---------------------------------------------------------------------------------------------
// Warning symbol

// The sensor manager's warning sign: a yellow triangle with rounded corners, a dark rim and an
// exclamation mark, drawn in its own colours.
void warningSymbol() {
    Canvas c(256, 256, 1, rgb(0xFFC000));
    const Sdf triangle = offset(polygon({{128, 34}, {230, 214}, {26, 214}}), 14);
    c.fill(offset(triangle, 4), grey(20, 0.35));
    c.fill(triangle, grey(25));
    c.fill(offset(triangle, -11), rgb(0xFFC000));
    const Sdf mark = unite({capsule({128, 92}, {128, 158}, 13), circle(128, 188, 13)});
    c.fill(mark, grey(25));
    c.writePng(mediaPath("warning.png"));
}

}  // namespace

int main(int argc, char** argv) {
    toolName = "gaugegen";
    if (argc != 3) fail("usage: gaugegen MEDIA_DIR FONT");
    g_media = argv[1];
    const TextLayout text(argv[2]);
    g_text = &text;
    bezelBack();
    bezelFrame();
    attitudeBackground();
    attitudePitch();
    attitudeRoll();
    attitudeTop();
    altimeterDial();
    altimeterPointers();
    compassCard();
    compassBug();
    compassPlane();
    turnDial();
    turnPlane();
    turnBall();
    slipTube();
    slipPointers();
    slipPreview();
    vsiDialFeet();
    vsiDialMetres();
    gMeterDial();
    roundLine();
    speedPreview();
    batteryImages();
    lampImages();
    warningSymbol();
    return 0;
}
