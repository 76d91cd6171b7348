// The committed pictures of the gauges, the battery panel, the warning lamp and the warning sign,
// as the engine loads them: every file the gauges name decodes with the size and alpha it is
// drawn with, tinted pictures are neutral, and the marks on the dials sit where the gauges'
// arithmetic turns the needle for their values (the angles below are worked out here from the
// gauges' formulas, not taken from the generator).
#include <IImage.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <string>
#include <vector>

#include "SourcePicture.h"
#include "TestPaths.h"

namespace {

using irr::u32;
using irr::video::IImage;
using irr::video::SColor;

constexpr double kPi = 3.14159265358979323846;

using GaugeAssets = NullDeviceSuite;

struct Picture : SourcePicture {
    using SourcePicture::SourcePicture;
    // Pixel at radius r (pixels) and angle a (degrees clockwise from the top) around the middle.
    SColor polar(double r, double a) const {
        return at(w() / 2.0 + r * std::sin(a * kPi / 180), h() / 2.0 - r * std::cos(a * kPi / 180));
    }
};

bool bright(SColor c) {
    return c.getAlpha() > 200 && c.getRed() > 180 && c.getGreen() > 180 && c.getBlue() > 180;
}

bool darkFace(SColor c) {
    return c.getAlpha() > 200 && c.getRed() < 60 && c.getGreen() < 60 && c.getBlue() < 60;
}

// ---------------------------------------------------------------------------------------------
// Every picture

enum class Tint { Drawn, Tinted };

struct Asset {
    const char* file;
    u32 w, h;
    Tint tint;
    bool opaque = false;  // drawn whole: the plain white, the line texture, the pitch layer
};

// Dials, needles and cards are drawn at a square's size, the bezel pictures over the whole
// square. The pictures of the battery (drawn at 512 : 238) and the slip preview (drawn at
// 215 : 59) are stretched into a power-of-two picture, their art squeezed to suit.
const Asset kAssets[] = {
    {"media/gauge_back_back.png", 512, 512, Tint::Tinted},
    {"media/gauge_back_alpha.png", 512, 512, Tint::Drawn},
    {"media/ai_bg.png", 512, 512, Tint::Drawn},
    {"media/ai_pitch.png", 512, 512, Tint::Drawn, true},
    {"media/ai_roll.png", 512, 512, Tint::Drawn},
    {"media/ai_top.png", 512, 512, Tint::Drawn},
    {"media/alt_bg.png", 512, 512, Tint::Drawn},
    {"media/alt_10000.png", 512, 512, Tint::Drawn},
    {"media/alt_1000.png", 512, 512, Tint::Drawn},
    {"media/alt_100.png", 512, 512, Tint::Drawn},
    {"media/comp_bg.png", 512, 512, Tint::Drawn},
    {"media/comp_bug.png", 512, 512, Tint::Tinted},
    {"media/comp_plane.png", 512, 512, Tint::Drawn},
    {"media/turn_bg.png", 512, 512, Tint::Drawn},
    {"media/turn_plane.png", 512, 512, Tint::Drawn},
    {"media/turn_ball.png", 512, 512, Tint::Drawn},
    {"media/slip_bg.png", 1024, 1024, Tint::Drawn},
    {"media/slip_top.png", 128, 128, Tint::Drawn},
    {"media/slip_bot.png", 128, 128, Tint::Tinted},
    {"media/slip_preview.png", 512, 128, Tint::Drawn},
    {"media/vsi_bg.png", 512, 512, Tint::Drawn},
    {"media/vsi_bg_m.png", 512, 512, Tint::Drawn},
    {"media/acc.png", 512, 512, Tint::Drawn},
    {"media/white.png", 16, 16, Tint::Tinted, true},
    {"media/roundline.png", 64, 64, Tint::Tinted, true},
    {"media/speed_preview.png", 512, 512, Tint::Drawn},
    {"media/battery2Charging.png", 512, 256, Tint::Drawn},
    {"media/battery2Color.png", 512, 256, Tint::Tinted},
    {"media/battery2Light.png", 512, 256, Tint::Drawn},
    {"media/battery2Shadow.png", 512, 256, Tint::Drawn},
    {"media/battery2Unknown.png", 512, 256, Tint::Drawn},
    {"media/battery_empty.png", 512, 256, Tint::Tinted},
    {"media/battery_lightning.png", 512, 256, Tint::Drawn},
    {"media/lamp.png", 256, 256, Tint::Drawn},
    {"media/lamp_bg.png", 256, 256, Tint::Tinted},
    {"media/lamp_alt.png", 256, 256, Tint::Tinted},
    {"media/lamp_course.png", 256, 256, Tint::Tinted},
    {"media/lamp_speed.png", 256, 256, Tint::Tinted},
    {"media/circle.png", 256, 256, Tint::Tinted},
    {"media/logo_plane.png", 256, 256, Tint::Tinted},
    {"media/warning.png", 256, 256, Tint::Drawn},
};

TEST_F(GaugeAssets, EveryPictureLoadsWithItsSizeAndAlpha) {
    for (const Asset& a : kAssets) {
        SCOPED_TRACE(a.file);
        Picture p(device_, a.file);
        ASSERT_NE(p.image, nullptr) << "does not load";
        EXPECT_EQ(p.w(), a.w);
        EXPECT_EQ(p.h(), a.h);
        EXPECT_EQ(p.image->getColorFormat(), irr::video::ECF_A8R8G8B8) << "no alpha channel";
        int visible = 0, transparent = 0, coloured = 0;
        for (u32 y = 0; y < p.h(); ++y)
            for (u32 x = 0; x < p.w(); ++x) {
                const SColor c = p.at(x, y);
                if (c.getAlpha() == 0) ++transparent;
                if (c.getAlpha() > 0) ++visible;
                if (c.getAlpha() > 0 && (c.getRed() != c.getGreen() || c.getRed() != c.getBlue())) ++coloured;
            }
        EXPECT_GT(visible, 0) << "empty";
        // Tinting multiplies by the vertex colour: visible art must be neutral or the tint shifts.
        if (a.tint == Tint::Tinted) {
            EXPECT_EQ(coloured, 0);
        }
        if (!a.opaque) {
            EXPECT_GT(transparent, 0);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Marks where the needles point

// Needle angles, degrees clockwise from the top, from each gauge's arithmetic (rotations are
// counter-clockwise, so the angle is minus the rotation).
double vsiAngle(double feetPerMinute) {
    double deflection = (1 - std::exp(-0.00046209812033333334 * std::abs(feetPerMinute))) * 180;
    if (feetPerMinute < 0) deflection = -deflection;
    return -(90 - deflection);
}

double gMeterAngle(double n) {
    const double s = n < 0 ? -1 : 1;
    if (std::abs(n) < 5) return -(90 - 27 * n);
    return -(90 - s * (180 - 903.8492 * std::exp(-0.6 * std::abs(n))));
}

struct Marks {
    const char* file;
    std::vector<double> marked;    // angles with a mark
    std::vector<double> unmarked;  // angles between marks
    double radius;                 // where the marks are probed, pixels from the middle
};

std::vector<Marks> dialMarks() {
    std::vector<Marks> all;
    // Altimeter: each pointer turns 36 degrees per digit; the dial shows 0 to 9 with four marks
    // between digits.
    Marks alt{"media/alt_bg.png", {}, {}, 238};
    for (int digit = 0; digit < 10; ++digit) {
        alt.marked.push_back(36.0 * digit);
        alt.unmarked.push_back(36.0 * digit + 3.6);
    }
    all.push_back(alt);
    // Vertical speed, feet per minute: 0 at nine o'clock, 1500 at twelve, -1500 at six.
    Marks vsi{"media/vsi_bg.png", {}, {}, 238};
    for (double v : {0.0, 500.0, 1000.0, 1500.0, -1500.0, 2000.0, -2000.0, 3000.0, 4000.0, -4000.0})
        vsi.marked.push_back(vsiAngle(v));
    for (double v : {50.0, 550.0, -1450.0, 2750.0}) vsi.unmarked.push_back(vsiAngle(v));
    EXPECT_NEAR(vsiAngle(1500), 0, 1e-6);
    EXPECT_NEAR(vsiAngle(-1500), -180, 1e-6);
    all.push_back(vsi);
    // The same needle in metres per second.
    Marks vsiM{"media/vsi_bg_m.png", {}, {}, 238};
    const double fpm = 60 / 0.3048;
    for (double v : {0.0, 1.0, 2.0, -2.0, 5.0, 10.0, -10.0, 20.0}) vsiM.marked.push_back(vsiAngle(v * fpm));
    for (double v : {0.25, 2.75, -4.25, 12.5}) vsiM.unmarked.push_back(vsiAngle(v * fpm));
    all.push_back(vsiM);
    // G-meter: 27 degrees per g from nine o'clock, compressed beyond 5 g.
    Marks g{"media/acc.png", {}, {}, 238};
    for (double n : {0.0, 1.0, 2.0, 5.0, 6.0, -1.0, -3.0, -5.0, -6.0}) g.marked.push_back(gMeterAngle(n));
    for (double n : {0.25, 2.75, -1.75, 5.5}) g.unmarked.push_back(gMeterAngle(n));
    all.push_back(g);
    // Compass card: a mark every 5 degrees of bearing, clockwise from the top.
    Marks card{"media/comp_bg.png", {}, {}, 242};
    for (int b = 0; b < 360; b += 5) {
        card.marked.push_back(b);
        card.unmarked.push_back(b + 2.5);
    }
    all.push_back(card);
    // Turn coordinator: the wing tips level and banked by a standard-rate turn (3 degrees per
    // second) either way.
    const double bank = 90 - 90 * std::exp(-0.08377147609363535 * 3);
    EXPECT_NEAR(bank, 20, 1e-6);
    all.push_back({"media/turn_bg.png", {90, 270, 90 + bank, 270 - bank}, {100, 260, 80, 280}, 218});
    return all;
}

TEST_F(GaugeAssets, DialMarksSitWhereTheNeedleShowsTheirValue) {
    for (const Marks& m : dialMarks()) {
        SCOPED_TRACE(m.file);
        Picture p(device_, m.file);
        ASSERT_NE(p.image, nullptr);
        for (double a : m.marked) EXPECT_TRUE(bright(p.polar(m.radius, a))) << "no mark at " << a;
        for (double a : m.unmarked) EXPECT_TRUE(darkFace(p.polar(m.radius, a))) << "a mark at " << a;
    }
}

// The needle all round gauges share points up at rotation 0 and turns about the middle.
TEST_F(GaugeAssets, NeedlesPointUpFromTheMiddle) {
    for (const char* file : {"media/alt_100.png", "media/alt_1000.png", "media/alt_10000.png"}) {
        SCOPED_TRACE(file);
        Picture p(device_, file);
        ASSERT_NE(p.image, nullptr);
        EXPECT_TRUE(bright(p.polar(80, 0))) << "nothing above the middle";
        for (double a : {90.0, 180.0, 270.0}) EXPECT_EQ(p.polar(120, a).getAlpha(), 0u) << a;
    }
}

// The pitch layer covers +-45 degrees over its height: the line of theta degrees lies theta / 90
// of the height above the middle, so the line under the aircraft symbol reads the pitch.
TEST_F(GaugeAssets, PitchLadderLinesLieThetaOverNinetyOfTheHeightFromTheMiddle) {
    Picture p(device_, "media/ai_pitch.png");
    ASSERT_NE(p.image, nullptr);
    const double mid = p.h() / 2.0, perDegree = p.h() / 90.0;
    for (int theta = -40; theta <= 40; theta += 5) {
        SCOPED_TRACE(theta);
        const double y = mid - theta * perDegree;
        EXPECT_TRUE(bright(p.at(mid, y)));
        // Halfway to the next line: sky above the horizon, ground below, opaque.
        const SColor between = p.at(mid, y - 2.5 * perDegree);
        EXPECT_FALSE(bright(between));
        EXPECT_EQ(between.getAlpha(), 255u);
        if (theta >= 0) {
            EXPECT_GT(between.getBlue(), between.getRed()) << "sky above the line";
        } else {
            EXPECT_GT(between.getRed(), between.getBlue()) << "ground below the horizon";
        }
    }
}

// The bezel back hides the corners of the turning dial pictures: its window is smaller than the
// dial (256 of 610 units), the frame ring covers its edge, and the attitude indicator's rolling
// ring hides the corners of the pitch layer, which is 0.76 of the dial wide.
TEST_F(GaugeAssets, BezelAndRollRingCoverTheEdgesOfTheTurningPictures) {
    Picture back(device_, "media/gauge_back_back.png"), frame(device_, "media/gauge_back_alpha.png");
    Picture roll(device_, "media/ai_roll.png");
    ASSERT_TRUE(back.image && frame.image && roll.image);
    const double unit = back.w() / 610.0;  // square pictures: pixels per unit of the square
    for (double a = 0; a < 360; a += 30) {
        SCOPED_TRACE(a);
        EXPECT_EQ(back.polar(0, a).getAlpha(), 0u);
        EXPECT_EQ(back.polar(240 * unit, a).getAlpha(), 0u) << "window smaller than the dial's face";
        EXPECT_EQ(back.polar(258 * unit, a).getAlpha(), 255u) << "the dial's edge shows";
        EXPECT_EQ(frame.polar(200 * unit, a).getAlpha(), 0u);
        EXPECT_EQ(frame.polar(252 * unit, a).getAlpha(), 255u) << "the window's edge shows";
        // Dial pictures: one pixel per unit, 256 to the edge.
        EXPECT_EQ(roll.polar(0.76 * 256 - 12, a).getAlpha(), 0u);
        EXPECT_EQ(roll.polar(0.76 * 256 - 2, a).getAlpha(), 255u) << "pitch layer corners would show";
    }
    EXPECT_EQ(back.at(3, 3).getAlpha(), 0u) << "rounded corners";
    EXPECT_EQ(back.at(40, back.h() / 2).getAlpha(), 255u);
}

// The slip tube is drawn as a square of the band's width placed so that the band's middle is
// 0.47887325 / 2 of the band height below the square's top: the tube must fill that top share
// and nothing below it. Its turn-rate marks lie where the lower pointer stops at 3 and 6 degrees
// per second (28 units of 1/747 of the width per degree per second).
TEST_F(GaugeAssets, SlipTubeFillsTheTopShareWithTurnRateMarks) {
    Picture p(device_, "media/slip_bg.png");
    ASSERT_NE(p.image, nullptr);
    const double share = 0.47887325 / (747.0 / 142.0), tubeH = share * p.h(), mid = p.w() / 2.0;
    EXPECT_GT(p.at(mid, tubeH / 2).getAlpha(), 100u);
    EXPECT_GT(p.at(20, tubeH / 2).getAlpha(), 100u);
    for (double y : {tubeH + 3, tubeH * 2, p.h() - 1.0}) EXPECT_EQ(p.at(mid, y).getAlpha(), 0u) << y;
    for (double rate : {3.0, 6.0})
        for (double side : {-1.0, 1.0}) {
            const double x = mid + side * 28 * rate / 747 * p.w();
            EXPECT_LT(p.at(x, tubeH * 0.85).getRed(), 60) << rate * side;
            EXPECT_GT(p.at(x + 10, tubeH * 0.85).getRed(), 120) << rate * side;
        }
}

// The turn coordinator's ball moves 0.3359 (1 - e^-1.732875) of the square either way at 1 g:
// the tube on the dial reaches past that on both sides at the ball's height.
TEST_F(GaugeAssets, BallTravelStaysInTheTube) {
    Picture dial(device_, "media/turn_bg.png"), ball(device_, "media/turn_ball.png");
    ASSERT_TRUE(dial.image && ball.image);
    // The ball's middle: the darkest row and column of the ball picture.
    double sx = 0, sy = 0, n = 0;
    for (u32 y = 0; y < ball.h(); ++y)
        for (u32 x = 0; x < ball.w(); ++x)
            if (ball.at(x, y).getAlpha() > 128) sx += x, sy += y, n += 1;
    ASSERT_GT(n, 0);
    const double bx = sx / n, by = sy / n, radius = std::sqrt(n / kPi);
    EXPECT_NEAR(bx, ball.w() / 2.0 - 0.5, 1.0) << "the ball rests in the middle";
    const double reach = 0.3359 * (1 - std::exp(-1.732875)) * 610;  // dial pixels are square units
    for (double side : {-1.0, 1.0}) {
        const SColor c = dial.at(bx + side * (reach + radius - 1), by);
        EXPECT_GT(c.getRed(), 120) << "the ball would leave the tube on side " << side;
    }
}

// The Modern Dark battery: the program fills 92..388 x 55..192 of the 512 x 256 rectangle with
// the charge colour; the outline leaves that free and closes around it.
TEST_F(GaugeAssets, BatteryOutlineLeavesTheFillRectangleFree) {
    Picture p(device_, "media/battery_empty.png");
    ASSERT_NE(p.image, nullptr);
    int covered = 0;
    for (u32 y = 55; y < 192; ++y)
        for (u32 x = 92; x < 388; ++x)
            if (p.at(x, y).getAlpha() > 0) ++covered;
    EXPECT_EQ(covered, 0);
    EXPECT_EQ(p.at(75, 123).getAlpha(), 255u);
    EXPECT_EQ(p.at(240, 38).getAlpha(), 255u);
    EXPECT_EQ(p.at(240, 208).getAlpha(), 255u);
    EXPECT_EQ(p.at(400, 123).getAlpha(), 255u);
}

}  // namespace
