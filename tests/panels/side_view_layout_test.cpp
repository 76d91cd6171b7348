// The side view's texts at the window the program opens on a 1280 x 800 screen (1152 x 648) and
// at the smallest it supports (800 x 480), across the whole page and beside the map (half the
// width), drawn under Xvfb with the program's font at the scale the program gives it for that
// screen: a name at the far end of the path is as whole as in the middle and its ink ends short
// of the panel's edge (the demo flight showed "HA" against it, its last letter running into the
// edge), names at the start keep off the scale's numbers, the names' capitals are readable, and
// without a position the view says so, readably, inside the panel.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../sensors/FakeSensors.h"
#include "GLTestWindow.h"
#include "MapTestContext.h"
#include "PanelManagerProbe.h"
#include "ProgramLook.h"
#include "TempDir.h"
#include "TestFonts.h"
#include "TestPaths.h"
#include "chart/ExtendedChart.h"
#include "chart/MaterialManager.h"
#include "chart/WaypointElement.h"
#include "common/IniFile.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Position_Data.h"
#include "gui/FlexibleFont.h"
#include "panels/GaugeDrawing.h"
#include "panels/PanelManager.h"
#include "panels/SideViewPanel.h"
#include "procedures/ProcedureManager.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/SensorManager.h"

namespace side_view_layout_test {

using irr::core::rect;
using irr::video::SColor;

constexpr double kLength = 40000.0;  // metres of path
constexpr unsigned kPoints = 512;
const ChartPosition kStart{11.0, 48.0};

struct Size {
    unsigned width, height;
    int widthShare;  // percent
};

void PrintTo(const Size& s, std::ostream* os) {
    *os << s.width << "x" << s.height << " at " << s.widthShare << "%";
}

// The panel manager's scalable font ("Drawing...") is the program's look's.
struct FontContext : MapTestContext {
    using MapTestContext::MapTestContext;
    FlexibleFont* getFlexibleFont() override { return font; }
    FlexibleFont* font = nullptr;
};

// Records the texts drawn through the gauge helpers while it lives.
struct TextRecording {
    TextRecording() { gauge::textRecorder = &texts; }
    ~TextRecording() { gauge::textRecorder = nullptr; }
    std::vector<gauge::TextDraw> texts;
};

// Ink of one kind in a picture of the whole window.
struct Ink {
    const std::vector<irr::u32>& pixels;
    int W, H;
    bool (*is)(SColor);

    bool at(int x, int y) const {
        if (x < 0 || y < 0 || x >= W || y >= H) return false;
        return is(SColor(pixels[static_cast<size_t>(y * W + x)]));
    }
    bool inColumn(int x, int y0, int y1) const {
        for (int y = y0; y < y1; ++y)
            if (at(x, y)) return true;
        return false;
    }
    // The first and the last column of [x0, x1) with ink in the rows [y0, y1); -1, -1 without.
    std::pair<int, int> columns(int x0, int x1, int y0, int y1) const {
        std::pair<int, int> found{-1, -1};
        for (int x = x0; x < x1; ++x)
            if (inColumn(x, y0, y1)) {
                if (found.first < 0) found.first = x;
                found.second = x;
            }
        return found;
    }
    // The height of the first letter in r: the tallest span of ink rows in one of its columns
    // (a capital is at most about as wide as tall).
    int capital(const rect<int>& r) const {
        const auto span = [&](int x) {
            int first = -1, last = -1, count = 0;
            for (int y = r.UpperLeftCorner.Y; y < r.LowerRightCorner.Y; ++y)
                if (at(x, y)) {
                    if (first < 0) first = y;
                    last = y;
                    ++count;
                }
            return count >= 3 ? last - first + 1 : 0;
        };
        int x = r.UpperLeftCorner.X;
        while (x < r.LowerRightCorner.X && span(x) == 0) ++x;
        int tallest = 0;
        for (int end = std::min(x + r.getHeight(), r.LowerRightCorner.X); x < end; ++x) tallest = std::max(tallest, span(x));
        return tallest;
    }
};

// The names are white over the blue sky of the panel (red at most 0x50 there).
bool whiteInk(SColor c) {
    return c.getRed() > 120 && c.getGreen() > 120;
}
bool redInk(SColor c) {
    return c.getRed() > 150 && c.getGreen() < 90 && c.getBlue() < 90;
}

class SideViewLayout : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        const Size size = GetParam();
        W = static_cast<int>(size.width);
        H = static_cast<int>(size.height);
        window = &sharedGLTestWindow(irr::core::dimension2d<irr::u32>(size.width, size.height));
        if (!window->ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        namespace fs = std::filesystem;
        fs::create_directory_symlink(testpaths::sourceDir() + "/media", app / "media");
        app.write("data/data.ini", "Vendor = A\n");
        fs::create_directories(app / "ChartData");
        fs::create_directories(app / "customElements");
        context = std::make_unique<FontContext>(window->device(), app.path());
        // The recommended button of the screen, and the font's default scale the panel manager
        // derives from it, as the program sets them up.
        const double d = std::sqrt(static_cast<double>(W) * H);
        context->screenSize = irr::core::dimension2du(size.width, size.height);
        context->recommendedButtonWidth = static_cast<int>(std::lround(0.12649 * d));
        context->recommendedButtonHeight = static_cast<int>(std::lround(0.049410625 * d));
        look = std::make_unique<ProgramLook>(window->device());
        font = loadCommittedFont(look->fonts, "Heebo Medium");
        ASSERT_NE(font, nullptr);
        const irr::core::dimension2d<unsigned> box(static_cast<unsigned>(context->recommendedButtonWidth),
                                                   static_cast<unsigned>((11 * context->recommendedButtonHeight) / 16));
        const float scale = font->calculateOptimalScale(L"O_O_O_O_", box, -1);
        font->setDefaultScale({scale, scale});
        look->skin->setFont(font, irr::gui::EGDF_DEFAULT);
        context->font = font;
        context->skin = look->skin;
        materials = std::make_unique<MaterialManager>(context.get());
        context->materialManager = materials.get();
        panels = std::make_unique<PanelManager>(context.get());
        context->panelManager = panels.get();
        procedures = std::make_unique<ProcedureManager>(context.get());
        context->procedureManager = procedures.get();
        auto* chart = new ExtendedChart(context.get(), false, nullptr, 100, 100);
        PanelManagerProbe::setChart(*panels, chart);
        for (const char* name : {"HA", "AVA"}) {
            auto* waypoint = new WaypointElement();
            waypoint->identifier = name;
            waypoint->position = kStart;
            ids.push_back(chart->addCustomChartElement(waypoint));
            ASSERT_NE(ids.back(), 0) << name;
        }

        // The aircraft at the start of the path, 900 m high.
        registerSensorDataFactories(&sensors);
        auto* factory = new ScriptedSensorFactory();
        sensors.addSensorFactory(factory);
        own = new FakeSensor("own");
        own->add(new Position_Data(kStart.longitude, kStart.latitude, 0));
        own->add(new Altitude_Data(900.0, 0));
        factory->pending.push_back(own);
        IniFile ini;
        ini.setFromString(("SensorCount = 2\nD" + std::to_string(ISensorData::POSITION) + " = 1\nD" +
                           std::to_string(ISensorData::ALTITUDE) + " = 1\n[S1]\nFactoryIndex = 0\n")
                              .c_str());
        sensors.loadSensorSettingsFromIni(&ini, false);
        context->sensorManager = &sensors;
        panel = std::make_unique<SideViewPanel>(context.get());
    }
    void TearDown() override {
        panel.reset();
        if (context) {
            context->skin = nullptr;
            context->sensorManager = nullptr;
            context->procedureManager = nullptr;
            context->panelManager = nullptr;
            context->materialManager = nullptr;
        }
        procedures.reset();
        panels.reset();
        materials.reset();
        context.reset();
        look.reset();
    }

    // Where the layout puts the side view: below the map across the page (page 1), or beside it
    // in the lower part of the left half (page 6), over the menu bar of recommended button height.
    rect<int> panelRect() const {
        const int bottom = H - context->recommendedButtonHeight;
        const bool half = GetParam().widthShare == 50;
        const int top = static_cast<int>((half ? 0.710618 : 0.78) * bottom);
        return rect<int>(0, top, W * GetParam().widthShare / 100, bottom);
    }

    // A profile east from the aircraft over low hills, with the names (metres along the path,
    // element id) given, handed over as from the terrain thread; drawn once its airspaces are
    // found.
    void show(const std::vector<std::pair<double, int>>& names, float courseAltitude = 0.f) {
        auto* call = new PointCall(procedures.get(), kPoints, 1.0, kLength);
        call->minHeight = 1e9f;
        call->maxHeight = -1e9f;
        for (unsigned i = 0; i < kPoints; ++i) {
            call->positions[i] = {kStart.longitude + 0.5 * i / (kPoints - 1), kStart.latitude};
            call->heights[i] = static_cast<float>(200.0 + 150.0 * std::sin(i / 40.0));
            // A planned course (route mode) at that altitude, else none.
            call->courseAltitudes[i] = courseAltitude;
            call->minHeight = std::min(call->minHeight, call->heights[i]);
            call->maxHeight = std::max(call->maxHeight, call->heights[i]);
        }
        for (const auto& name : names) call->destinations.push_back(name);
        procedures->OnPointCallResult(call);
        for (int i = 0; i < 1000 && !call->isFillingFinished(); ++i) frame();
        ASSERT_TRUE(call->isFillingFinished());
    }

    // One frame; the back buffer read before the swap.
    std::vector<irr::u32> frame() {
        irr::video::IVideoDriver* driver = window->driver();
        driver->beginScene(true, true, SColor(0xFF000000));
        panel->render(panelRect());
        std::vector<irr::u32> pixels = window->backBuffer();
        driver->endScene();
        return pixels;
    }
    void keep(const std::vector<irr::u32>& pixels, const std::string& what) {
        window->keepForALook(pixels, "side-view-" + what + "-" + std::to_string(W) + "x" + std::to_string(H) + "-" +
                                         std::to_string(GetParam().widthShare) + ".png");
    }

    GLTestWindow* window = nullptr;
    int W = 0, H = 0;
    TempDir app, batteries;
    std::unique_ptr<ProgramLook> look;
    FlexibleFont* font = nullptr;
    std::unique_ptr<FontContext> context;
    std::unique_ptr<MaterialManager> materials;
    std::unique_ptr<PanelManager> panels;
    std::unique_ptr<ProcedureManager> procedures;
    SensorManager sensors{nullptr, batteries / "power_supply/"};
    FakeSensor* own = nullptr;
    std::vector<int> ids;  // "HA", "AVA"
    std::unique_ptr<SideViewPanel> panel;
};

TEST_P(SideViewLayout, NameAtTheFarEndIsWholeAndEndsShortOfTheEdge) {
    const rect<int> r = panelRect();
    const irr::core::dimension2d<irr::u32> text = font->getDimension(L"HA");
    const int w = static_cast<int>(text.Width);
    const int rowTop = r.UpperLeftCorner.Y, rowBottom = rowTop + static_cast<int>(text.Height);

    // In the middle of the path: the name as it is drawn whole.
    show({{kLength / 2, ids[0]}});
    std::vector<irr::u32> pixels = frame();
    const Ink white{pixels, W, H, whiteInk};
    const int centre = r.UpperLeftCorner.X + r.getWidth() / 2;
    const std::pair<int, int> whole = white.columns(centre - 2 * w, centre + 2 * w, rowTop, rowBottom);
    ASSERT_GE(whole.first, 0) << "no name in the middle";
    EXPECT_GE(white.capital(rect<int>(whole.first, rowTop, whole.second + 1, rowBottom)),
              static_cast<int>(FlexibleFont::leastReadablePixels));

    // At the far end: the same ink, ending before the panel's last column.
    show({{kLength, ids[0]}});
    pixels = frame();
    keep(pixels, "far-end");
    const Ink end{pixels, W, H, whiteInk};
    const int right = r.LowerRightCorner.X;
    const std::pair<int, int> atEnd = end.columns(right - 4 * w, right, rowTop, rowBottom);
    ASSERT_GE(atEnd.first, 0) << "no name at the end";
    EXPECT_LT(atEnd.second, right - 1) << "its ink runs into the panel's edge";
    EXPECT_NEAR(atEnd.second - atEnd.first, whole.second - whole.first, 1) << "cut";
}

// A name where the path starts stands where the scale's numbers are: it starts right of them
// instead of over them; both names are shown, and every text stays inside the panel.
TEST_P(SideViewLayout, NamesAtBothEndsKeepOffTheScaleAndInsideThePanel) {
    show({{0.0, ids[1]}, {kLength, ids[0]}});
    keep(frame(), "both-ends");
    const rect<int> r = panelRect();
    std::vector<rect<int>> boxes = panel->getNameBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    ASSERT_FALSE(panel->getScaleLabelBoxes().empty());
    boxes.insert(boxes.end(), panel->getScaleLabelBoxes().begin(), panel->getScaleLabelBoxes().end());
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(boxes[i].UpperLeftCorner.X >= r.UpperLeftCorner.X &&
                    boxes[i].LowerRightCorner.X <= r.LowerRightCorner.X &&
                    boxes[i].UpperLeftCorner.Y >= r.UpperLeftCorner.Y &&
                    boxes[i].LowerRightCorner.Y <= r.LowerRightCorner.Y);
        for (size_t j = 0; j < i; ++j) {
            rect<int> shared = boxes[i];
            shared.clipAgainst(boxes[j]);
            EXPECT_FALSE(shared.isValid() && shared.getArea() > 0) << "over text " << j;
        }
    }
}

// Without a current position: "No position" before any profile; over a profile straight ahead
// (of an earlier place), the profile veiled and said not to be current. The notice stands inside
// the panel with readable capitals.
TEST_P(SideViewLayout, SaysReadablyThatThereIsNoPosition) {
    const rect<int> r = panelRect();
    own->silentTypes = {ISensorData::POSITION};
    const auto notice = [&](const std::vector<irr::u32>& pixels, const std::vector<gauge::TextDraw>& texts) {
        const auto said = std::find_if(texts.begin(), texts.end(), [](const gauge::TextDraw& t) {
            return t.text.rfind(L"No position", 0) == 0;
        });
        if (said == texts.end()) {
            ADD_FAILURE() << "not said";
            return std::wstring();
        }
        const rect<int>& box = said->rect;
        EXPECT_TRUE(box.UpperLeftCorner.X >= r.UpperLeftCorner.X && box.LowerRightCorner.X <= r.LowerRightCorner.X &&
                    box.UpperLeftCorner.Y >= r.UpperLeftCorner.Y && box.LowerRightCorner.Y <= r.LowerRightCorner.Y)
            << "outside the panel";
        // Inside its red frame.
        const rect<int> inner(box.UpperLeftCorner.X + 2, box.UpperLeftCorner.Y + 2, box.LowerRightCorner.X - 2,
                              box.LowerRightCorner.Y - 2);
        const Ink red{pixels, W, H, redInk};
        EXPECT_GE(red.capital(inner), static_cast<int>(FlexibleFont::leastReadablePixels));
        return said->text;
    };
    {
        TextRecording rec;
        const std::vector<irr::u32> pixels = frame();
        keep(pixels, "no-position-no-profile");
        EXPECT_EQ(notice(pixels, rec.texts), L"No position");
    }

    // The sky's colour beside the notice, with and without a position.
    const int x = r.LowerRightCorner.X - 4, y = r.UpperLeftCorner.Y + r.getHeight() / 2;
    own->silentTypes.clear();
    show({});
    const irr::u32 current = frame()[static_cast<size_t>(y * W + x)];
    own->silentTypes = {ISensorData::POSITION};
    TextRecording rec;
    const std::vector<irr::u32> pixels = frame();
    keep(pixels, "no-position-profile");
    const std::wstring said = notice(pixels, rec.texts);
    EXPECT_TRUE(said == L"No position: profile not current" || said == L"No position") << std::string(said.begin(), said.end());
    const SColor sky(current), veiled(pixels[static_cast<size_t>(y * W + x)]);
    EXPECT_LT(veiled.getBlue() + 30u, sky.getBlue()) << "the profile not veiled";
}

// The course line is magenta.
bool courseInk(SColor c) {
    return c.getRed() > 150 && c.getBlue() > 150 && c.getGreen() < 110;
}

// Along a route planned at 4000 ft with the aircraft at about 2950 ft at its start: the scale's
// numbers stand apart from one another, no pixel of the route line lies on them, the aircraft's
// symbol keeps off them, and the symbol is whole inside the panel (it used to be cut at the left
// edge, over the "3", with the route line through the "4").
TEST_P(SideViewLayout, ScaleNumbersApartAndClearOfTheRouteAndTheAircraft) {
    show({}, static_cast<float>(4000 * 0.3048));
    const std::vector<irr::u32> pixels = frame();
    keep(pixels, "route");
    const rect<int> r = panelRect();
    const std::vector<rect<int>>& numbers = panel->getScaleLabelBoxes();
    ASSERT_GE(numbers.size(), 2u);
    const rect<int>& symbol = panel->getAircraftBox();
    ASSERT_GT(symbol.getArea(), 0) << "no aircraft drawn";
    EXPECT_TRUE(symbol.UpperLeftCorner.X >= r.UpperLeftCorner.X && symbol.LowerRightCorner.X <= r.LowerRightCorner.X)
        << "the symbol is cut at the panel's edge";
    const Ink route{pixels, W, H, courseInk};
    bool routeSeen = false;
    for (int x = r.UpperLeftCorner.X; x < r.LowerRightCorner.X && !routeSeen; ++x)
        routeSeen = route.inColumn(x, r.UpperLeftCorner.Y, r.LowerRightCorner.Y);
    ASSERT_TRUE(routeSeen) << "no route line drawn";
    for (size_t i = 0; i < numbers.size(); ++i) {
        const rect<int>& n = numbers[i];
        SCOPED_TRACE(i);
        EXPECT_FALSE(n.isRectCollided(symbol)) << "under the aircraft";
        EXPECT_EQ(route.columns(n.UpperLeftCorner.X, n.LowerRightCorner.X, n.UpperLeftCorner.Y, n.LowerRightCorner.Y),
                  (std::pair<int, int>(-1, -1)))
            << "under the route line";
        // Numbers read apart: a quarter of a line between two at least (they stood 2 to 3 px apart).
        for (size_t j = 0; j < i; ++j) {
            const int gap = std::max(n.UpperLeftCorner.Y - numbers[j].LowerRightCorner.Y,
                                     numbers[j].UpperLeftCorner.Y - n.LowerRightCorner.Y);
            EXPECT_GE(gap, n.getHeight() / 4) << "too close to number " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, SideViewLayout,
                         ::testing::Values(Size{1152, 648, 100}, Size{1152, 648, 50}, Size{800, 480, 100},
                                           Size{800, 480, 50}));

}  // namespace side_view_layout_test
