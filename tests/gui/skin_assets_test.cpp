// The committed pictures of the skin and of the loading screen, as the engine loads them: every
// file the skin and the loading screen name must decode, and its layout must suit the way it is
// drawn (nine-slice corner shares, tinting by vertex colours, icons on white or dark buttons).
#include <IImage.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "TestPaths.h"

namespace {

using irr::u32;
using irr::video::IImage;
using irr::video::SColor;

std::string sourcePath(const std::string& name) {
    return testpaths::sourceDir() + "/" + name;
}

bool isPowerOfTwo(u32 n) {
    return n != 0 && (n & (n - 1)) == 0;
}

class SkinAssets : public testing::Test {
protected:
    static void SetUpTestSuite() { device_ = irr::createDevice(irr::video::EDT_NULL); }
    static void TearDownTestSuite() {
        if (device_) device_->drop();
        device_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(device_, nullptr); }

    // Loads the file as a texture, as the skin does, and as an image for its pixels (the null
    // driver's textures carry no pixels). Null when either fails.
    static IImage* load(const std::string& name) {
        irr::video::IVideoDriver* driver = device_->getVideoDriver();
        const std::string path = sourcePath(name);
        if (!driver->getTexture(path.c_str())) return nullptr;
        return driver->createImageFromFile(path.c_str());
    }

    static irr::IrrlichtDevice* device_;
};

irr::IrrlichtDevice* SkinAssets::device_ = nullptr;

// A loaded image with the checks that every skin picture must pass: the texture cache takes it,
// it is a power of two on each side (stretched nine-slice and icon textures must not be
// resampled by a driver without NPOT support) and it keeps an alpha channel.
struct Picture {
    IImage* image = nullptr;
    ~Picture() {
        if (image) image->drop();
    }
    u32 w() const { return image->getDimension().Width; }
    u32 h() const { return image->getDimension().Height; }
    SColor at(u32 x, u32 y) const { return image->getPixel(x, y); }
};

void expectSkinPicture(const std::string& name, const Picture& p) {
    ASSERT_NE(p.image, nullptr) << name << " does not load";
    EXPECT_TRUE(isPowerOfTwo(p.w()) && isPowerOfTwo(p.h())) << name << " is " << p.w() << "x" << p.h();
    EXPECT_EQ(p.image->getColorFormat(), irr::video::ECF_A8R8G8B8) << name << " has no alpha channel";
}

// Tinting multiplies by the vertex colour, so visible art must be neutral grey or the tint shifts.
void expectGrey(const std::string& name, const Picture& p) {
    int coloured = 0;
    for (u32 y = 0; y < p.h(); ++y)
        for (u32 x = 0; x < p.w(); ++x) {
            const SColor c = p.at(x, y);
            if (c.getAlpha() > 0 && (c.getRed() != c.getGreen() || c.getRed() != c.getBlue())) ++coloured;
        }
    EXPECT_EQ(coloured, 0) << name;
}

// ---------------------------------------------------------------------------------------------
// Nine-slice frames

struct NineSlice {
    const char* file;
    float share;  // the smallest corner share it is drawn with
};

const NineSlice kNineSlice[] = {
    {"media/button_normal_bright.png", 0.164f},          // also 0.33 as the scroll bar handle
    {"media/button_normal_pressed_bright.png", 0.164f},  // also 0.33 as the scroll bar track
    {"media/button_normal_flat.png", 0.164f},
    {"media/sunkenPaneBg.png", 0.2f},  // 0.33 as "sunkenPane", 0.2 as a container pane
    {"media/guiRectangle.png", 0.4f},
    {"media/sunkenPaneFlat.png", 0.33f},
    {"media/sunkenPaneModern.png", 0.24f},
    {"media/windowBg.png", 0.4f},
    {"media/windowBgBright.png", 0.4f},
    {"media/windowBgRound.png", 0.12f},
    {"media/windowShadow.png", 0.4f},
    {"media/pfdRect.png", 0.3f},
    {"media/pfdLabel.png", 0.3f},
    {"media/pfdLabel2.png", 0.3f},
    {"media/labelBg.png", 0.3f},
    {"media/label3DBg.png", 0.1f},
    {"media/drawing.png", 0.22f},
    {"media/sunkenPaneBgAlphaLight.png", 0.2f},
};

// Between the corners the picture is stretched: along x in the top and bottom slices and the
// middle, along y in the left and right slices. Anything there that is not constant along the
// stretch (a corner rounding larger than the corner share, a border that bends) would be smeared.
TEST_F(SkinAssets, NineSliceRoundedCornersFitInsideTheCornerShare) {
    for (const NineSlice& slice : kNineSlice) {
        SCOPED_TRACE(slice.file);
        Picture p{load(slice.file)};
        expectSkinPicture(slice.file, p);
        if (!p.image) continue;
        expectGrey(slice.file, p);
        const float a = slice.share;

        const u32 x0 = u32(std::ceil(a * p.w())), x1 = u32(std::floor((1 - a) * p.w())) - 1;
        const u32 y0 = u32(std::ceil(a * p.h())), y1 = u32(std::floor((1 - a) * p.h())) - 1;
        int badRows = 0, badColumns = 0;
        auto near = [](u32 u, u32 v) { return std::abs(int(u) - int(v)) <= 2; };
        for (u32 y = 0; y < p.h(); ++y) {
            const SColor ref = p.at(x0, y);
            for (u32 x = x0; x <= x1; ++x) {
                const SColor c = p.at(x, y);
                if (!near(c.getAlpha(), ref.getAlpha()) || !near(c.getRed(), ref.getRed())) {
                    ++badRows;
                    break;
                }
            }
        }
        // Brightness may change down the side slices (a vertical gradient stretches cleanly), the
        // outline may not.
        for (u32 x = 0; x < p.w(); ++x) {
            const u32 ref = p.at(x, y0).getAlpha();
            for (u32 y = y0; y <= y1; ++y) {
                if (!near(p.at(x, y).getAlpha(), ref)) {
                    ++badColumns;
                    break;
                }
            }
        }
        EXPECT_EQ(badRows, 0);
        EXPECT_EQ(badColumns, 0);

        // A rounded frame: the outermost corner pixel is see-through, the middle is not empty.
        EXPECT_LT(p.at(0, 0).getAlpha(), 64u);
        EXPECT_LT(p.at(p.w() - 1, p.h() - 1).getAlpha(), 64u);
        EXPECT_GT(p.at(p.w() / 2, p.h() / 2).getAlpha(), 0u);
    }
}

// The frame that looks raised must be brighter at the top than the pressed one: a mix-up of the
// two would show every button pressed.
TEST_F(SkinAssets, PressedButtonIsDarkerAtTheTopThanTheButtonAtRest) {
    Picture rest{load("media/button_normal_bright.png")}, pressed{load("media/button_normal_pressed_bright.png")};
    ASSERT_TRUE(rest.image && pressed.image);
    const u32 x = rest.w() / 2;
    EXPECT_GT(rest.at(x, rest.h() / 8).getRed(), pressed.at(x, pressed.h() / 8).getRed() + 30);
    EXPECT_GT(rest.at(x, rest.h() / 8).getRed(), rest.at(x, rest.h() * 7 / 8).getRed());
}

// The shadow is drawn untinted behind the window: black, see-through, fading out at its outer edge.
TEST_F(SkinAssets, WindowShadowIsSoftBlack) {
    Picture p{load("media/windowShadow.png")};
    ASSERT_NE(p.image, nullptr);
    const u32 mid = p.h() / 2;
    EXPECT_EQ(p.at(p.w() / 2, mid).getRed(), 0u);
    EXPECT_GT(p.at(p.w() / 2, mid).getAlpha(), 80u);
    EXPECT_LT(p.at(p.w() / 2, mid).getAlpha(), 255u);
    EXPECT_LT(p.at(p.w() - 1, mid).getAlpha(), 8u);
    // Soft: the alpha steps down over several pixels towards the right edge.
    int steps = 0;
    for (u32 x = p.w() * 3 / 4; x < p.w(); ++x)
        if (p.at(x, mid).getAlpha() > 8 && p.at(x, mid).getAlpha() < p.at(p.w() / 2, mid).getAlpha()) ++steps;
    EXPECT_GE(steps, 4);
}

// ---------------------------------------------------------------------------------------------
// Row images and icons

enum class Shade {
    Any,           // only loads and is anti-aliased
    ShowsOnWhite,  // drawn on a button that is white in the Light mode: needs dark parts
    White,         // a white variant: white wherever it is visible
};

struct Icon {
    const char* file;
    Shade shade;
};

const Icon kIcons[] = {
    // Map buttons: transparent, drawn over the chart, light or dark.
    {"media/mapmenu.png", Shade::ShowsOnWhite},
    {"media/mapsettings.png", Shade::ShowsOnWhite},
    {"media/maphelp.png", Shade::ShowsOnWhite},
    {"media/mapadd.png", Shade::ShowsOnWhite},
    {"media/mapclose.png", Shade::ShowsOnWhite},
    {"media/mapdirect.png", Shade::ShowsOnWhite},
    {"media/mapinfo.png", Shade::ShowsOnWhite},
    {"media/mapprocedure.png", Shade::ShowsOnWhite},
    {"media/centerbutton.png", Shade::ShowsOnWhite},
    {"media/mapsub.png", Shade::ShowsOnWhite},
    {"media/mapalt.png", Shade::ShowsOnWhite},
    {"media/mapextend.png", Shade::ShowsOnWhite},
    {"media/mapfullscreen.png", Shade::ShowsOnWhite},
    {"media/mapbutton.png", Shade::Any},
    // Light-mode buttons are white, Modern Dark takes the white twin.
    {"media/menu.png", Shade::ShowsOnWhite},
    {"media/menu_white.png", Shade::White},
    {"media/sensorsIcon.png", Shade::ShowsOnWhite},
    {"media/sensorsIconFlat.png", Shade::White},
    {"media/gearIcon.png", Shade::ShowsOnWhite},
    {"media/gearIconFlat.png", Shade::White},
    {"media/altimeterIcon.png", Shade::ShowsOnWhite},
    {"media/altimeterIconFlat.png", Shade::White},
    {"media/weatherIcon.png", Shade::ShowsOnWhite},
    {"media/weatherIconFlat.png", Shade::White},
    {"media/downloadChartIcon.png", Shade::ShowsOnWhite},
    {"media/downloadChartIconFlat.png", Shade::White},
    {"media/syncIcon.png", Shade::ShowsOnWhite},
    {"media/syncIconFlat.png", Shade::White},
    {"media/logbook.png", Shade::ShowsOnWhite},
    {"media/logbookFlat.png", Shade::White},
    {"media/helpIcon.png", Shade::ShowsOnWhite},
    {"media/helpIconFlat.png", Shade::White},
    {"media/eyeIcon.png", Shade::ShowsOnWhite},
    {"media/eyeIconCrossed.png", Shade::ShowsOnWhite},
    {"media/procArrowUp.png", Shade::ShowsOnWhite},
    {"media/procArrowDown.png", Shade::ShowsOnWhite},
    {"media/roll_left.png", Shade::ShowsOnWhite},
    {"media/roll_right.png", Shade::ShowsOnWhite},
    {"media/yaw_left.png", Shade::ShowsOnWhite},
    {"media/yaw_right.png", Shade::ShowsOnWhite},
    {"media/pitch_up.png", Shade::ShowsOnWhite},
    {"media/pitch_down.png", Shade::ShowsOnWhite},
    // Magenta buttons and rows whose gradient starts white; purple twins in Modern Dark.
    {"media/direct.png", Shade::ShowsOnWhite},
    {"media/direct_white.png", Shade::White},
    {"media/proc.png", Shade::ShowsOnWhite},
    {"media/proc_white.png", Shade::White},
    {"media/direct2.png", Shade::ShowsOnWhite},
    {"media/direct2_white.png", Shade::White},
    {"media/proc2.png", Shade::ShowsOnWhite},
    {"media/proc2_white.png", Shade::White},
    // Grey direction buttons and the half transparent file actions.
    {"media/uu.png", Shade::White},
    {"media/u.png", Shade::White},
    {"media/bin.png", Shade::White},
    {"media/rename.png", Shade::White},
    // File browser, over the light list of the Light mode too.
    {"media/ascending.png", Shade::ShowsOnWhite},
    {"media/descending.png", Shade::ShowsOnWhite},
    {"media/mkdir.png", Shade::ShowsOnWhite},
    {"media/file.png", Shade::ShowsOnWhite},
    {"media/folder.png", Shade::ShowsOnWhite},
    // Check box ticks: the classic one also sits on the light boxes of the Light mode.
    {"media/tick.png", Shade::ShowsOnWhite},
    {"media/modernTick.png", Shade::Any},
    // On-screen keyboard keys, drawn untinted over the light grey keyboard colour next to black
    // letters, and the key that changes the input method.
    {"media/shift.png", Shade::ShowsOnWhite},
    {"media/arrow_left.png", Shade::ShowsOnWhite},
    {"media/arrow_right.png", Shade::ShowsOnWhite},
    {"media/alpha_dot.png", Shade::ShowsOnWhite},
    {"media/enter.png", Shade::ShowsOnWhite},
    {"media/backspace.png", Shade::ShowsOnWhite},
    {"media/change.png", Shade::ShowsOnWhite},
    // Turned while a server call or a long operation blocks the program.
    {"media/waiting.png", Shade::Any},
};

TEST_F(SkinAssets, IconsLoadAsAntiAliasedArtOnTransparency) {
    for (const Icon& icon : kIcons) {
        SCOPED_TRACE(icon.file);
        const std::string name = icon.file;
        Picture p{load(name)};
        expectSkinPicture(name, p);
        if (!p.image) continue;
        expectGrey(name, p);

        // Drawn into the largest rectangle of its aspect inside the button, so its border is empty.
        EXPECT_EQ(p.at(0, 0).getAlpha(), 0u) << name;
        EXPECT_EQ(p.at(p.w() - 1, p.h() - 1).getAlpha(), 0u) << name;

        int solid = 0, partial = 0, dark = 0, notWhite = 0;
        for (u32 y = 0; y < p.h(); ++y)
            for (u32 x = 0; x < p.w(); ++x) {
                const SColor c = p.at(x, y);
                if (c.getAlpha() == 255) ++solid;
                if (c.getAlpha() > 0 && c.getAlpha() < 255) ++partial;
                if (c.getAlpha() >= 200 && c.getRed() <= 80) ++dark;
                if (c.getAlpha() >= 128 && c.getRed() < 250) ++notWhite;
            }
        const int area = int(p.w() * p.h());
        EXPECT_GT(solid, area / 50) << name << ": too little visible";
        EXPECT_GT(partial, int(p.w())) << name << ": edges are not anti-aliased";
        if (icon.shade == Shade::ShowsOnWhite) {
            EXPECT_GT(dark, area / 100) << name << ": vanishes on white";
        }
        if (icon.shade == Shade::White) {
            EXPECT_EQ(notWhite, 0) << name << ": not white";
        }
    }
}

// Rows are drawn stretched over the whole rectangle with four corner colours: opaque grey,
// the pressed one darker at the top.
TEST_F(SkinAssets, RowImagesAreOpaqueGreyAndThePressedOneIsDarker) {
    Picture rest{load("media/button.png")}, pressed{load("media/button_pressed.png")};
    expectSkinPicture("media/button.png", rest);
    expectSkinPicture("media/button_pressed.png", pressed);
    if (!rest.image || !pressed.image) return;
    expectGrey("media/button.png", rest);
    expectGrey("media/button_pressed.png", pressed);
    for (const Picture* p : {&rest, &pressed}) {
        EXPECT_EQ(p->at(0, 0).getAlpha(), 255u);
        EXPECT_EQ(p->at(p->w() - 1, p->h() - 1).getAlpha(), 255u);
    }
    EXPECT_GT(rest.at(rest.w() / 2, rest.h() / 4).getRed(), pressed.at(pressed.w() / 2, pressed.h() / 4).getRed());
}

// The waiting image is turned about its middle, clockwise on screen (its angle falls with the
// clock): it has to be centred, and the bright head of the spinner must lead the faded tail, or
// the turn reads as going backwards.
TEST_F(SkinAssets, WaitingSpinnerIsCentredWithItsTailBehindAClockwiseTurn) {
    Picture p{load("media/waiting.png")};
    ASSERT_NE(p.image, nullptr);
    ASSERT_EQ(p.w(), p.h());
    const double mid = p.w() / 2.0;

    u32 x0 = p.w(), y0 = p.h(), x1 = 0, y1 = 0;
    for (u32 y = 0; y < p.h(); ++y)
        for (u32 x = 0; x < p.w(); ++x)
            if (p.at(x, y).getAlpha() > 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    EXPECT_NEAR((x0 + x1 + 1) / 2.0, mid, 2.0);
    EXPECT_NEAR((y0 + y1 + 1) / 2.0, mid, 2.0);

    // White shown per degree (counted counter-clockwise on screen from the right), summed along
    // each ray from a fifth to a half of the size out from the middle.
    constexpr int kDegrees = 360;
    constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;
    double shown[kDegrees];
    for (int a = 0; a < kDegrees; ++a) {
        const double c = std::cos(a * kRadiansPerDegree), s = std::sin(a * kRadiansPerDegree);
        shown[a] = 0;
        for (double r = 0.2 * p.w(); r < 0.5 * p.w(); r += 0.5) {
            const SColor px = p.at(u32(mid + r * c), u32(mid - r * s));
            shown[a] += px.getAlpha() * px.getRed() / 255.0;
        }
    }
    const int head = int(std::max_element(shown, shown + kDegrees) - shown);
    double behind = 0, ahead = 0;  // the quarter turns counter-clockwise and clockwise of the head
    for (int d = 5; d <= 90; ++d) {
        behind += shown[(head + d) % kDegrees];
        ahead += shown[(head - d + kDegrees) % kDegrees];
    }
    EXPECT_GT(behind, 1.5 * ahead) << "head at " << head << " degrees";
}

// ---------------------------------------------------------------------------------------------
// Loading screen

TEST_F(SkinAssets, LoadingLogoIsWideArtOnTransparency) {
    Picture p{load("media/loading2.png")};
    expectSkinPicture("media/loading2.png", p);
    if (!p.image) return;
    EXPECT_GT(p.w(), p.h()) << "drawn at a fixed share of the screen width";
    EXPECT_EQ(p.at(0, 0).getAlpha(), 0u);
    EXPECT_EQ(p.at(p.w() - 1, 0).getAlpha(), 0u);
    int white = 0;
    for (u32 y = 0; y < p.h(); ++y)
        for (u32 x = p.w() / 3; x < p.w(); ++x) {
            const SColor c = p.at(x, y);
            if (c.getAlpha() == 255 && c.getRed() > 245 && c.getGreen() > 245 && c.getBlue() > 245) ++white;
        }
    EXPECT_GT(white, int(p.w() * p.h() / 40)) << "the lettering";
}

// The background is drawn without its alpha, scaled to cover the screen: any size serves, this
// one is 4:3, sky above a horizon.
TEST_F(SkinAssets, LoadingBackgroundIsASkyPhoto) {
    IImage* image = load("media/photos/8.jpg");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getDimension(), irr::core::dimension2d<u32>(1024, 768));
    const SColor top = image->getPixel(512, 10), bottom = image->getPixel(512, 750);
    EXPECT_GT(top.getBlue(), top.getRed() + 40) << "blue sky at the top";
    EXPECT_GT(bottom.getGreen(), bottom.getBlue()) << "ground at the bottom";
    image->drop();
}

}  // namespace
