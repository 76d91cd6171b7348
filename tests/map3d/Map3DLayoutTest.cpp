// The 3D view's instruments at the smallest window the program supports (800 x 480) and at the
// window it opens on a 1280 x 800 screen (1152 x 648), on the whole page and beside the map (half
// the width), drawn under Xvfb with the program's font
// at the scale the program gives it for that screen, the view filling the area between the menu
// bars: the capitals of every tape's and box's title are at least 9 pixels tall in the picture,
// and none is cut at its sides, and every text, box and readout stays inside the panel, none cut
// by the bar below it.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../sensors/FakeSensors.h"
#include "GLTestWindow.h"
#include "Map3DViewKit.h"
#include "ProgramLook.h"
#include "TempDir.h"
#include "TestFonts.h"
#include "TextReading.h"
#include "chart/MaterialManager.h"
#include "common/IniFile.h"
#include "common/Matrix3x3.h"
#include "fusion/AirSpeed_Data.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Attitude_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "fusion/TurnRate_Data.h"
#include "fusion/VerticalSpeed_Data.h"
#include "gui/FlexibleFont.h"
#include "map3d/Map3D.h"
#include "map3d/Map3DFactory.h"
#include "map3d/Map3DMath.h"
#include "map3d/TerrainManager.h"
#include "panels/GaugeDrawing.h"
#include "panels/PanelManager.h"
#include "procedures/ProcedureManager.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/SensorManager.h"

namespace map3d_layout_test {

using irr::core::rect;
using irr::video::SColor;

constexpr double kDegree = 3.14159265358979323846 / 180.0;
// Over a 500 m plateau, 300 m above it: the clearance and height-above-ground boxes are shown.
constexpr double kLon = 8.5, kLat = 46.5, kAltitude = 800.0, kHeading = 30.0;

// The window, and the share of its width the view takes (the whole page, or beside the map).
struct Size {
    unsigned width, height;
    int widthShare;  // percent
};

void PrintTo(const Size& s, std::ostream* os) {
    *os << s.width << "x" << s.height << " at " << s.widthShare << "%";
}

class Map3DLayout : public ::testing::TestWithParam<Size>, protected map3dviewkit::ViewScene {
protected:
    void SetUp() override {
        const Size size = GetParam();
        W = static_cast<int>(size.width);
        H = static_cast<int>(size.height);
        window = &sharedGLTestWindow(irr::core::dimension2d<irr::u32>(size.width, size.height));
        if (!window->ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        openContext(window->device());
        // The recommended button of the screen, and the font's default scale the panel manager
        // derives from it, as the program sets them up.
        const double d = std::sqrt(static_cast<double>(W) * H);
        context->screenSize = irr::core::dimension2du(size.width, size.height);
        context->recommendedButtonWidth = static_cast<int>(std::lround(0.12649 * d));
        context->recommendedButtonHeight = static_cast<int>(std::lround(0.049410625 * d));
        font = loadCommittedFont(look->fonts, "Heebo Medium");
        ASSERT_NE(font, nullptr);
        const irr::core::dimension2d<unsigned> box(static_cast<unsigned>(context->recommendedButtonWidth),
                                                   static_cast<unsigned>((11 * context->recommendedButtonHeight) / 16));
        const float scale = font->calculateOptimalScale(L"O_O_O_O_", box, -1);
        font->setDefaultScale({scale, scale});
        look->skin->setFont(font, irr::gui::EGDF_DEFAULT);
        context->font = font;
        openManagers();

        registerSensorDataFactories(&sensors);
        auto* factory = new ScriptedSensorFactory();
        sensors.addSensorFactory(factory);
        auto* own = new FakeSensor("own");
        own->add(new Position_Data(kLon, kLat, 0));
        own->add(new Altitude_Data(kAltitude, 0));
        own->add(new Heading_Data(kHeading, 0));
        own->add(new Attitude_Data(createYawMatrix(kHeading * kDegree)));
        own->add(new GroundSpeed_Data(100.0, 0));
        own->add(new AirSpeed_Data(95.0, 5));
        own->add(new TurnRate_Data(1.5, 0));
        own->add(new VerticalSpeed_Data(2.5, 1));
        factory->pending.push_back(own);
        std::string text = "SensorCount = 2\n";
        for (ISensorData::Type t :
             {ISensorData::POSITION, ISensorData::ALTITUDE, ISensorData::HEADING, ISensorData::ATTITUDE,
              ISensorData::GROUND_SPEED, ISensorData::AIR_SPEED, ISensorData::TURN_RATE, ISensorData::VERTICAL_SPEED})
            text += "D" + std::to_string(t) + " = 1\n";
        text += "[S1]\nFactoryIndex = 0\n";
        IniFile ini;
        ini.setFromString(text.c_str());
        sensors.loadSensorSettingsFromIni(&ini, false);
        context->sensorManager = &sensors;

        // The standard options with every instrument and box on; no sky box, so the titles
        // stand against a plain light background.
        map3dFactory = std::make_unique<Map3DFactory>(context.get());
        IniFile form;
        map3dviewkit::loadFormDefaults(form, "P0");
        form.set("P0", "useSkyBox", "0");
        for (const char* key : {"renderSpeedBar", "renderAltBar", "renderVSpeedBar", "renderTrackBar", "renderBank",
                                "renderTrueAirspeed", "terrain"})
            form.set("P0", key, "1");
        map3dFactory->loadSetupFromIni(&form, "P0");
        terrain = useTerrain(terrainFolder);
        ASSERT_NE(terrain, nullptr);
        map3dviewkit::writePlateau(*terrain);
        view.reset(static_cast<Map3D*>(map3dFactory->Create()));
        view->backgroundColor = kBackground;
    }
    void TearDown() override {
        view.reset();
        map3dFactory.reset();
        closeScene();
    }

    // The view's place: from the left edge, between the bars (the panel manager's area without a
    // menu: the bar of recommended button height at the bottom).
    rect<int> panel() const {
        return rect<int>(0, 0, W * GetParam().widthShare / 100, H - context->recommendedButtonHeight);
    }

    // One frame, its texts recorded; the back buffer read before the swap.
    std::vector<irr::u32> frame(std::vector<gauge::TextDraw>& texts) {
        irr::video::IVideoDriver* driver = window->driver();
        driver->beginScene(true, true, SColor(0xFF000000));
        gauge::textRecorder = &texts;
        view->render(panel());
        gauge::textRecorder = nullptr;
        std::vector<irr::u32> pixels = window->backBuffer();
        driver->endScene();
        return pixels;
    }

    // Whether a pixel is black text's ink: darker than half the background in r (the median of its
    // pixels, most of them background), which is where a glyph's anti-aliased outline lies.
    std::function<bool(int, int)> inkOf(const std::vector<irr::u32>& pixels, const rect<int>& r) const {
        const auto luminance = [&pixels, this](int x, int y) {
            const SColor c(pixels[static_cast<size_t>(y * W + x)]);
            return 0.299 * c.getRed() + 0.587 * c.getGreen() + 0.114 * c.getBlue();
        };
        std::vector<double> all;
        for (int y = std::max(0, r.UpperLeftCorner.Y); y < std::min(H, r.LowerRightCorner.Y); ++y)
            for (int x = std::max(0, r.UpperLeftCorner.X); x < std::min(W, r.LowerRightCorner.X); ++x)
                all.push_back(luminance(x, y));
        double background = 0.0;
        if (!all.empty()) {
            std::nth_element(all.begin(), all.begin() + all.size() / 2, all.end());
            background = all[all.size() / 2];
        }
        return [luminance, background, this](int x, int y) {
            return x >= 0 && y >= 0 && x < W && y < H && luminance(x, y) < background / 2;
        };
    }

    // The height of the first letter of a text drawn in black into r, in the picture: the tallest
    // span of dark rows in one of its columns (the letter's first column is the first one with
    // three dark rows; a capital is at most about as wide as tall).
    int capitalInk(const std::vector<irr::u32>& pixels, const rect<int>& r) const {
        const auto dark = inkOf(pixels, r);
        const auto span = [&](int x) {
            int first = -1, last = -1, count = 0;
            for (int y = r.UpperLeftCorner.Y; y < r.LowerRightCorner.Y; ++y)
                if (dark(x, y)) {
                    if (first < 0) first = y;
                    last = y;
                    ++count;
                }
            return count >= 3 ? last - first + 1 : 0;
        };
        int left = r.UpperLeftCorner.X;
        while (left < r.LowerRightCorner.X && span(left) == 0) ++left;
        int tallest = 0;
        for (int x = left; x < std::min(left + r.getHeight(), r.LowerRightCorner.X); ++x)
            tallest = std::max(tallest, span(x));
        return tallest;
    }

    // Whether the dark ink in the rows of r ends short of r's left and right edges: a text cut by
    // its rectangle runs into them.
    bool inkClearOfTheSides(const std::vector<irr::u32>& pixels, const rect<int>& r) const {
        const auto dark = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= W || y >= H) return false;
            const SColor c(pixels[static_cast<size_t>(y * W + x)]);
            return c.getRed() < 50 && c.getGreen() < 50 && c.getBlue() < 50;
        };
        for (int y = r.UpperLeftCorner.Y; y < r.LowerRightCorner.Y; ++y)
            if (dark(r.UpperLeftCorner.X, y) || dark(r.LowerRightCorner.X - 1, y)) return false;
        return true;
    }

    GLTestWindow* window = nullptr;
    int W = 0, H = 0;
    const SColor kBackground{0xFFD8D8D8};
    TempDir terrainFolder;
    FlexibleFont* font = nullptr;
    TempDir batteries;
    SensorManager sensors{nullptr, batteries / "power_supply/"};
    TerrainManager* terrain = nullptr;
    std::unique_ptr<Map3DFactory> map3dFactory;
    std::unique_ptr<Map3D> view;
};

TEST_P(Map3DLayout, TitlesReadableAndEveryBoxInsideThePanel) {
    map3dviewkit::buildMeshes(*view, *terrain, {kLon, kLat}, kAltitude);
    if (HasFatalFailure()) return;
    std::vector<gauge::TextDraw> texts;
    const std::vector<irr::u32> pixels = frame(texts);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(W * H));
    window->keepForALook(pixels, "map3d-layout-" + std::to_string(W) + "x" + std::to_string(H) + "-" +
                                     std::to_string(GetParam().widthShare) + ".png");

    // The titles, in black over their tapes and boxes.
    const std::wstring titles[] = {L"IAS kt", L"GS kt", L"TAS kt", L"MSL (100ft)", L"ft/min", L"GroundTrack/Bearing"};
    for (const std::wstring& title : titles) {
        SCOPED_TRACE(std::string(title.begin(), title.end()));
        const auto drawn =
            std::find_if(texts.begin(), texts.end(), [&](const gauge::TextDraw& t) { return t.text == title; });
        ASSERT_NE(drawn, texts.end()) << "not drawn";
        EXPECT_GE(capitalInk(pixels, drawn->rect), static_cast<int>(FlexibleFont::leastReadablePixels));
        EXPECT_TRUE(inkClearOfTheSides(pixels, drawn->rect)) << "cut at its sides";
    }

    // Every text of the overlay, and so every box around one, wholly inside the panel: the
    // ground-speed, true-airspeed, altimeter-setting and height-above-ground boxes included.
    const rect<int> area = panel();
    bool heightAboveGround = false;
    for (const gauge::TextDraw& t : texts) {
        SCOPED_TRACE(std::string(t.text.begin(), t.text.end()));
        heightAboveGround = heightAboveGround || t.text.rfind(L"AGL: ", 0) == 0;
        EXPECT_TRUE(t.rect.UpperLeftCorner.X >= area.UpperLeftCorner.X &&
                    t.rect.UpperLeftCorner.Y >= area.UpperLeftCorner.Y &&
                    t.rect.LowerRightCorner.X <= area.LowerRightCorner.X &&
                    t.rect.LowerRightCorner.Y <= area.LowerRightCorner.Y)
            << "(" << t.rect.UpperLeftCorner.X << "," << t.rect.UpperLeftCorner.Y << ")-(" << t.rect.LowerRightCorner.X
            << "," << t.rect.LowerRightCorner.Y << ") in a panel of " << area.getWidth() << "x" << area.getHeight();
    }
    EXPECT_TRUE(heightAboveGround) << "the height-above-ground box was not drawn";
}

// The boxes' texts read whole and nothing is drawn over a title: the altitude source under the
// altitude tape has letters (it was a white bar, shrunk to the tape's width), the altitude
// readout shows all its digits inside its box (the last two were cut by a narrow tape), and the
// tapes' ticks and bands keep clear of their titles (the top tick of the vertical-speed scale
// covered the "n" of "ft/min").
TEST_P(Map3DLayout, BoxesReadWholeAndNothingCrossesATitle) {
    map3dviewkit::buildMeshes(*view, *terrain, {kLon, kLat}, kAltitude);
    if (HasFatalFailure()) return;
    std::vector<gauge::TextDraw> texts;
    const std::vector<irr::u32> pixels = frame(texts);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(W * H));
    const auto drawnText = [&](const std::wstring& text) {
        return std::find_if(texts.begin(), texts.end(), [&](const gauge::TextDraw& t) { return t.text == text; });
    };
    const textreading::Picture picture{pixels, W, H};
    const bool reader = textreading::haveTesseract();
    TempDir cuts;

    // The ticks (white and near-white), the limit lines and the bands (green, yellow, white) are
    // all bright or green; the titles are black on the grey tapes over a light grey ground.
    const auto tickOrBand = [](SColor c) {
        const bool bright = c.getRed() > 235 && c.getGreen() > 235 && c.getBlue() > 235;
        const bool green = c.getGreen() > 200 && c.getRed() < 90 && c.getBlue() < 90;
        return bright || green;
    };
    for (const std::wstring title : {L"IAS kt", L"MSL (100ft)", L"ft/min"}) {
        SCOPED_TRACE(std::string(title.begin(), title.end()));
        const auto drawn = drawnText(title);
        ASSERT_NE(drawn, texts.end()) << "not drawn";
        int crossing = 0;
        for (int y = std::max(0, drawn->rect.UpperLeftCorner.Y); y < std::min(H, drawn->rect.LowerRightCorner.Y); ++y)
            for (int x = std::max(0, drawn->rect.UpperLeftCorner.X); x < std::min(W, drawn->rect.LowerRightCorner.X);
                 ++x)
                crossing += tickOrBand(SColor(pixels[static_cast<size_t>(y * W + x)])) ? 1 : 0;
        EXPECT_EQ(crossing, 0) << "pixels of a tick or band in the title's band";
    }

    // The altitude source: white letters of the readable height on its grey box.
    const auto source = drawnText(L"GPS/GNSS");
    ASSERT_NE(source, texts.end()) << "no altitude source drawn";
    {
        int top = H, bottom = -1;
        for (int y = std::max(0, source->rect.UpperLeftCorner.Y); y < std::min(H, source->rect.LowerRightCorner.Y); ++y)
            for (int x = std::max(0, source->rect.UpperLeftCorner.X);
                 x < std::min(W, source->rect.LowerRightCorner.X); ++x)
                if (picture.luminance(x, y) > 200) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_GE(bottom - top + 1, static_cast<int>(FlexibleFont::leastReadablePixels) - 1)
            << "the altitude source is no taller than " << bottom - top + 1 << " px";
        if (reader)
            EXPECT_EQ(textreading::ocrEither(window->driver(), picture, source->rect, true, cuts.path(), "source",
                                             "GPS/GNSS"),
                      "GPS/GNSS");
    }

    // The altitude readout: its head and tail inside its box, which ends where the pointer begins.
    std::string headText, tailText;
    map3dmath::altitudeReadout(static_cast<double>(std::lround(kAltitude / 0.3048)), headText, tailText);
    ASSERT_FALSE(tailText.empty());
    // The head and right after it the tail (the scale's numbers are hundreds too).
    auto head = texts.begin();
    while (head != texts.end() && !(head->text == std::wstring(headText.begin(), headText.end()) &&
                                    head + 1 != texts.end() &&
                                    (head + 1)->text == std::wstring(tailText.begin(), tailText.end())))
        ++head;
    ASSERT_NE(head, texts.end()) << "no readout head and tail";
    const auto tail = head + 1;
    const rect<int> box = head->rect;
    EXPECT_LE(tail->rect.LowerRightCorner.X, box.LowerRightCorner.X) << "the tail stands past its box";
    const std::wstring wideTail(tailText.begin(), tailText.end());
    EXPECT_GE(tail->rect.getWidth(), static_cast<int>(font->getDimension(wideTail.c_str()).Width * 0.9f))
        << "the tail's room is narrower than the tail";
    // Read inside the box's rounded ends, on its black alone.
    const rect<int> inside(box.UpperLeftCorner.X + box.getHeight() / 5, box.UpperLeftCorner.Y + box.getHeight() / 8,
                           box.LowerRightCorner.X - 1, box.LowerRightCorner.Y - box.getHeight() / 8);
    if (reader)
        EXPECT_EQ(textreading::ocrEither(window->driver(), picture, inside, true, cuts.path(), "readout",
                                         headText + tailText, "0123456789"),
                  headText + tailText);
}

INSTANTIATE_TEST_SUITE_P(Windows, Map3DLayout,
                         ::testing::Values(Size{800, 480, 100}, Size{800, 480, 50}, Size{1152, 648, 100},
                                           Size{1152, 648, 50}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
                                    (info.param.widthShare < 100 ? "Beside" : "Whole");
                         });

}  // namespace map3d_layout_test
