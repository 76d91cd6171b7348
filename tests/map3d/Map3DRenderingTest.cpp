// The 3D view's frames drawn under Xvfb in one 640 x 480 window: traffic and a label where an
// independent projection (map3d_projection.py, run with python3) puts them, the cockpit view's
// pitch lines on the rows of their angles, a procedure's gates and then its tube, and terrain
// tinted by the clearance under the aircraft with nothing drawn where a tile is missing; the
// track tape's arrows and pointers, the fitted altimeter setting, and the tapes, boxes and own
// model once the sensors' data stop.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../chart/ShaderReference.h"
#include "../sensors/FakeSensors.h"
#include "GLTestWindow.h"
#include "Map3DViewKit.h"
#include "ProgramLook.h"
#include "ReferenceTool.h"
#include "TempDir.h"
#include "TerrainFixture.h"
#include "TestPaths.h"
#include "chart/MaterialManager.h"
#include "common/IniFile.h"
#include "common/Matrix3x3.h"
#include "common/timing.h"
#include "fusion/AirSpeed_Data.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Attitude_Data.h"
#include "fusion/ExtendedHeading_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "fusion/Pressure_Data.h"
#include "fusion/Traffic_Data.h"
#include "fusion/TurnRate_Data.h"
#include "fusion/VerticalSpeed_Data.h"
#include "gui/FlexibleFont.h"
#include "map3d/Map3D.h"
#include "map3d/Map3DFactory.h"
#include "panels/GaugeDrawing.h"
#include "map3d/TerrainManager.h"
#include "panels/GaugeDrawing.h"
#include "panels/OneSegmentPanel.h"
#include "panels/PanelManager.h"
#include "procedures/NullProcedure.h"
#include "procedures/ProcedureManager.h"
#include "procedures/ProcedureTunnel.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/SensorManager.h"

namespace map3d_rendering_test {

using irr::core::rect;
using irr::core::vector2df;
using irr::video::SColor;

constexpr int W = 640, H = 480;
constexpr double kFieldOfView = 70.0;  // degrees, vertical
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The own aircraft: over a place in southern Germany, heading 030, level.
constexpr double kLon = 10.0, kLat = 50.0, kAltitude = 1000.0, kHeading = 30.0;

// Where the camera stands and looks.
struct Own {
    double lon = kLon, lat = kLat, heading = kHeading;
};

// A point at a bearing and distance from the own place (flat, short distances).
ChartPosition offset(double bearing, double metres, const Own& own = Own()) {
    const double north = metres * std::cos(bearing * kDegree), east = metres * std::sin(bearing * kDegree);
    return {own.lon + east / (111194.940345393 * std::cos(own.lat * kDegree)), own.lat + north / 111194.940345393};
}

// The scenes' places: a traffic target 3 km out, 10 degrees right of the nose and 300 m higher;
// a field 2 km out, 10 degrees left, whose label stands at 700 m on a stem from 400 m; a course
// along the heading 5 m under the eye; from a second place heading west, a plateau's western edge.
const ChartPosition kTarget = offset(kHeading + 10.0, 3000.0);
const ChartPosition kField = offset(kHeading - 10.0, 2000.0);
constexpr double kLabelHeight = 700.0, kStemFoot = 400.0;
constexpr double kCourseAltitude = kAltitude - 5.0;
constexpr double kGateAhead = 40.0, kGateHalf = 16.5;  // the nearest gate's distance and half side
const Own kWest{8.05, 46.5, 270.0};
constexpr double kPlateau = 500.0, kWestEye = kPlateau + 200.0;

// The reference pixels the tests check, by name.
enum Ref {
    kTrafficCentre,
    kLabelAnchor,
    kLabelFoot,
    kLevel,  // 10 km ahead at the eye's height, and 20 degrees up and down
    kUp20,
    kDown20,
    kGateCentre,  // the course point kGateAhead out, and its gate's corners
    kGateUpperLeft,
    kGateLowerRight,
    kPlateauEdge,
    kRefCount
};

// Worked out by one run of the reference script for the whole program (its start is the
// expensive part); empty when python3 failed.
const std::vector<vector2df>& reference() {
    static const std::vector<vector2df> pixels = [] {
        struct Query {
            Own own;
            double eye;
            ChartPosition where;
            double height;
        };
        const ChartPosition ahead = offset(kHeading, 10000.0);
        const double rise = 10000.0 * std::tan(20.0 * kDegree);
        const double slant = std::hypot(kGateAhead, kGateHalf), side = std::atan2(kGateHalf, kGateAhead) / kDegree;
        const Query queries[kRefCount] = {
            {Own(), kAltitude, kTarget, kAltitude + 300.0},
            {Own(), kAltitude, kField, kLabelHeight},
            {Own(), kAltitude, kField, kStemFoot},
            {Own(), kAltitude, ahead, kAltitude},
            {Own(), kAltitude, ahead, kAltitude + rise},
            {Own(), kAltitude, ahead, kAltitude - rise},
            {Own(), kAltitude, offset(kHeading, kGateAhead), kCourseAltitude},
            {Own(), kAltitude, offset(kHeading - side, slant), kCourseAltitude + kGateHalf},
            {Own(), kAltitude, offset(kHeading + side, slant), kCourseAltitude - kGateHalf},
            {kWest, kWestEye, {8.0, 46.5}, kPlateau},
        };
        std::ostringstream lines;
        lines.precision(12);
        for (const Query& q : queries)
            lines << q.own.lon << ' ' << q.own.lat << ' ' << q.eye << ' ' << q.own.heading << " 0 " << kFieldOfView
                  << ' ' << W << ' ' << H << ' ' << q.where.longitude << ' ' << q.where.latitude << ' ' << q.height
                  << '\n';
        TempDir folder;
        const std::string input = folder.write("points.txt", lines.str());
        std::string out;
        std::vector<vector2df> result;
        if (!reftool::run("python3 " + testpaths::sourceDir() + "/tests/map3d/map3d_projection.py < " + input, out))
            return result;
        std::istringstream in(out);
        float x, y;
        while (in >> x >> y) result.emplace_back(x, y);
        if (result.size() != kRefCount) result.clear();
        return result;
    }();
    return pixels;
}

// The back buffer of one frame.
struct Picture {
    std::vector<irr::u32> pixels;
    SColor at(int x, int y) const { return SColor(pixels[static_cast<size_t>(y * W + x)]); }
    // The bounding box of the pixels that pass; empty (inverted) when none does.
    template <typename Pass>
    rect<int> box(Pass pass) const {
        rect<int> r(W, H, -1, -1);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (pass(at(x, y))) {
                    r.UpperLeftCorner.X = std::min(r.UpperLeftCorner.X, x);
                    r.UpperLeftCorner.Y = std::min(r.UpperLeftCorner.Y, y);
                    r.LowerRightCorner.X = std::max(r.LowerRightCorner.X, x);
                    r.LowerRightCorner.Y = std::max(r.LowerRightCorner.Y, y);
                }
        return r;
    }
};

bool near(SColor c, SColor want, int tolerance) {
    return std::abs(static_cast<int>(c.getRed()) - static_cast<int>(want.getRed())) <= tolerance &&
           std::abs(static_cast<int>(c.getGreen()) - static_cast<int>(want.getGreen())) <= tolerance &&
           std::abs(static_cast<int>(c.getBlue()) - static_cast<int>(want.getBlue())) <= tolerance;
}

// A procedure with a given course.
// A procedure flying a given course, as a direct-to does.
struct CourseProcedure : NullProcedure {
    explicit CourseProcedure(CourseList list) : NullProcedure(nullptr) { courseList = std::move(list); }
    int getType() override { return IProcedure::DIRECT; }
};

// The program's context gives the panel manager's scalable font; here the program's look's.
bool white(SColor c) {
    return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200;
}
bool dark(SColor c) {
    return c.getRed() < 40 && c.getGreen() < 40 && c.getBlue() < 40;
}
bool magentaish(SColor c) {
    return c.getRed() > 120 && c.getBlue() > 120 && c.getGreen() + 40 < std::min(c.getRed(), c.getBlue());
}
bool clearanceGreen(SColor c) {
    return c.getGreen() > 150 && c.getRed() < 100 && c.getBlue() < 100;
}

class Map3DRendering : public ::testing::Test, protected map3dviewkit::ViewScene {
protected:
    static void SetUpTestSuite() { window = new GLTestWindow(irr::core::dimension2d<irr::u32>(W, H)); }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }

    void SetUp() override {
        if (!window->ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        if (!reftool::havePython()) SKIP_OR_FAIL_IN_CI() << "python3 not available";
        ASSERT_EQ(reference().size(), static_cast<size_t>(kRefCount)) << "the reference script did not run";
        // The program's skin and font: the label boxes are its button textures.
        openContext(window->device());
        context->screenSize = irr::core::dimension2du(W, H);
        context->recommendedButtonWidth = 60;
        context->font = look->font;
        openManagers();

        registerSensorDataFactories(&sensors);
        auto* factory = new ScriptedSensorFactory();
        sensors.addSensorFactory(factory);
        own = new FakeSensor("own");
        own->add(new Position_Data(kLon, kLat, 0));
        own->add(new Altitude_Data(kAltitude, 0));
        own->add(new Heading_Data(kHeading, 0));
        own->add(new Attitude_Data(createYawMatrix(kHeading * kDegree)));
        traffic = own->add(new Traffic_Data());
        own->add(new GroundSpeed_Data(100.0, 0));
        turnRate = own->add(new TurnRate_Data(0.0, 0));
        own->add(new VerticalSpeed_Data(0.0, 1));
        factory->pending.push_back(own);
        // The airspeed from a unit of its own, silent unless a test lets it speak: a stream
        // without air data whose airspeed record was never current.
        air = new FakeSensor("air");
        air->add(new AirSpeed_Data(0.0, 5));
        air->silent = true;
        factory->pending.push_back(air);
        std::string text = "SensorCount = 3\n";
        for (ISensorData::Type t : {ISensorData::POSITION, ISensorData::ALTITUDE, ISensorData::HEADING,
                                    ISensorData::ATTITUDE, ISensorData::TRAFFIC, ISensorData::GROUND_SPEED,
                                    ISensorData::TURN_RATE, ISensorData::VERTICAL_SPEED, ISensorData::OUTSIDE_PRESSURE,
                                    ISensorData::EXTENDED_HEADING})
            text += "D" + std::to_string(t) + " = 1\n";
        text += "D" + std::to_string(ISensorData::AIR_SPEED) + " = 2\n";
        text += "[S1]\nFactoryIndex = 0\n[S2]\nFactoryIndex = 0\n";
        IniFile ini;
        ini.setFromString(text.c_str());
        sensors.loadSensorSettingsFromIni(&ini, false);
        context->sensorManager = &sensors;

        // The form's defaults without sky box, tapes and terrain: the scene's parts stand out
        // against a plain background.
        map3dFactory = std::make_unique<Map3DFactory>(context.get());
        IniFile form;
        map3dviewkit::loadFormDefaults(form, "P0");
        for (const char* key : {"useSkyBox", "renderSpeedBar", "renderAltBar", "renderVSpeedBar", "renderTrackBar",
                                "renderBank", "terrain", "renderTrueMagHeading"})
            form.set("P0", key, "0");
        map3dFactory->loadSetupFromIni(&form, "P0");
        view.reset(static_cast<Map3D*>(map3dFactory->Create()));
        view->backgroundColor = kBackground;
    }
    void TearDown() override {
        view.reset();
        map3dFactory.reset();
        closeScene();
    }

    // One frame of the whole window; `after` draws more into it with the view's camera and
    // viewport before the picture is read.
    template <typename After>
    Picture frame(After after) {
        irr::video::IVideoDriver* driver = window->driver();
        driver->beginScene(true, true, SColor(0xFF000000));
        view->render(kPanel);
        irr::scene::ISceneManager* scene = window->device()->getSceneManager();
        irr::scene::ICameraSceneNode* previous = scene->getActiveCamera();
        scene->setActiveCamera(view->camera);
        driver->setViewPort(kPanel);
        after();
        driver->setViewPort(kPanel);
        scene->setActiveCamera(previous);
        Picture picture{window->backBuffer()};
        driver->endScene();
        keep(picture);
        return picture;
    }
    Picture frame() {
        return frame([] {});
    }
    // With VANTORA_KEEP_SCREENSHOTS set, every frame is written there as a picture.
    void keep(Picture& picture) {
        const char* folder = std::getenv("VANTORA_KEEP_SCREENSHOTS");
        if (folder == nullptr || picture.pixels.size() != static_cast<size_t>(W * H)) return;
        irr::video::IVideoDriver* driver = window->driver();
        irr::video::IImage* image = driver->createImageFromData(
            irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(W, H), picture.pixels.data(), false, false);
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string path =
            std::string(folder) + "/map3d-" + test->name() + "-" + std::to_string(++frames) + ".png";
        driver->writeImageToFile(image, path.c_str());
        image->drop();
    }
    int frames = 0;
    // The eye height of the frames (no terrain: the altitude itself).
    float eye() const { return view->frame.eyeAltitude; }

    // The tapes where the layout rules put them for the view's panel (kPanel) and options.
    int textHeight() const { return static_cast<int>(look->env->getSkin()->getFont()->getDimension(L"O").Height); }
    static rect<int> innerOf(const rect<int>& r) {
        const int s = static_cast<int>(0.08 * std::min(r.getWidth(), r.getHeight()));
        return rect<int>(r.UpperLeftCorner.X + s, r.UpperLeftCorner.Y + s, r.LowerRightCorner.X - s,
                         r.LowerRightCorner.Y - s);
    }
    double tapeWidth() const { return view->tapeWidthRatio * W; }
    double tapeHeight() const { return tapeWidth() / view->pfdVertRatio; }
    rect<int> verticalTape(double left, double right, double height, int margin) const {
        rect<int> r(static_cast<int>(left), static_cast<int>(H / 2 - height / 2), static_cast<int>(right),
                    static_cast<int>(H / 2 + height / 2));
        view->correctPFDRect(r, margin);
        return r;
    }
    rect<int> speedTape() const { return verticalTape(tapeWidth(), 2 * tapeWidth(), tapeHeight(), view->tapeMargin()); }
    rect<int> altitudeTape() const {
        return verticalTape(W - 2 * tapeWidth(), W - tapeWidth(), tapeHeight(), view->tapeMargin());
    }
    rect<int> verticalSpeedTape() const {
        const int t = textHeight();
        return verticalTape(W - tapeWidth(), W - 0.1 * tapeWidth(), 0.9 * tapeHeight(), t / 2 + view->tapeMargin());
    }
    rect<int> trackTape() const {
        const int t = textHeight();
        const int bottom = static_cast<int>(H / 2 + tapeHeight() / 2);
        rect<int> r(static_cast<int>(2.25 * tapeWidth()), bottom - static_cast<int>(2.1 * t),
                    static_cast<int>(W - 2.25 * tapeWidth()), bottom);
        const int excess = innerOf(r).LowerRightCorner.Y + 2 * innerOf(r).getHeight() / 3 + 2 * t - H;
        if (excess > 0) r -= irr::core::vector2d<int>(0, excess);
        return r;
    }
    // Only the named instruments of the overlay.
    void showOnly(std::initializer_list<bool Map3D::*> shown) {
        for (bool Map3D::*option :
             {&Map3D::renderSpeedBar, &Map3D::renderAltBar, &Map3D::renderVSpeedBar, &Map3D::renderTrackBar,
              &Map3D::renderBank, &Map3D::renderTrueMagHeading, &Map3D::renderTrueAirspeed})
            (*view).*option = false;
        for (bool Map3D::*option : shown) (*view).*option = true;
    }

    static GLTestWindow* window;
    const SColor kBackground{0xFF202020};
    const rect<int> kPanel{0, 0, W, H};
    TempDir batteries;
    SensorManager sensors{nullptr, batteries / "power_supply/"};
    FakeSensor* own = nullptr;
    FakeSensor* air = nullptr;
    Traffic_Data* traffic = nullptr;
    TurnRate_Data* turnRate = nullptr;
    std::unique_ptr<Map3DFactory> map3dFactory;
    std::unique_ptr<Map3D> view;
};

GLTestWindow* Map3DRendering::window = nullptr;

// A target 3 km out, 10 degrees right of the nose and 300 m higher, without a track (symbol
// only); a label with a stem over a field 2 km out, 10 degrees left, seen from the cockpit.
TEST_F(Map3DRendering, TrafficAndLabelWhereTheReferenceProjectsThem) {
    ASSERT_NEAR(createYawMatrix(kHeading * kDegree).getForwardVector().X, std::sin(kHeading * kDegree), 1e-9)
        << "the attitude faces the heading";
    view->viewMode = 1;
    TrafficElement element;
    element.longitude = kTarget.longitude;
    element.latitude = kTarget.latitude;
    element.altitude = (kAltitude + 300.0) / 0.3048;  // feet
    element.capabilityIndex = 1000;                   // the altitude is MSL, compared with the own
    traffic->traffic[1] = element;

    Map3D::SortedLabel label;
    label.text = "EDXY";
    label.position = kField;
    label.labelHeight = kLabelHeight;
    label.stemFootHeight = kStemFoot;
    label.drawStem = true;
    label.drawBox = true;
    label.hasBoxColour = true;
    label.boxColour = SColor(0xFF00FF00);
    label.hasTextColour = true;
    label.textColour = SColor(0xFF000000);
    label.distance = 2000.0;

    // The label is drawn as the frame draws its queue, with the frame's camera: the renderers that
    // queue labels for chart elements are not part of this program.
    const Picture picture = frame([&] { view->renderLabelNow(label); });
    EXPECT_FLOAT_EQ(eye(), kAltitude) << "the eye at the altitude, far above the ground";
    const std::vector<vector2df>& ref = reference();

    // The symbol (its picture tinted 0x87A3FF), a ring: its centre is as far above its lowest
    // row as the ring is half wide (the target's text above it may cover its top).
    const rect<int> symbol = picture.box(
        [](SColor c) { return c.getBlue() > 180 && c.getBlue() > c.getRed() + 60 && c.getGreen() > c.getRed(); });
    ASSERT_GT(symbol.getWidth(), 10) << "no traffic symbol";
    EXPECT_NEAR(symbol.getCenter().X, ref[kTrafficCentre].X, 2.0);
    EXPECT_NEAR(symbol.LowerRightCorner.Y - symbol.getWidth() / 2.0, ref[kTrafficCentre].Y, 2.0);

    // The label's box, centred over its place, and its stem down to the foot's pixel; green with
    // the soft edges of the box's picture.
    const auto green = [](SColor c) { return c.getGreen() > c.getRed() + 50 && c.getGreen() > c.getBlue() + 50; };
    const rect<int> all = picture.box(green);
    ASSERT_GT(all.getWidth(), 10) << "no label box";
    EXPECT_NEAR(all.getCenter().X, ref[kLabelAnchor].X, 2.0);
    EXPECT_NEAR(all.LowerRightCorner.Y, ref[kLabelFoot].Y, 3.0) << "the stem ends at its foot";
    // The box: the green rows wider than the stem.
    int boxBottom = -1, boxTop = -1;
    for (int y = all.UpperLeftCorner.Y; y <= all.LowerRightCorner.Y; ++y) {
        int run = 0;
        for (int x = all.UpperLeftCorner.X; x <= all.LowerRightCorner.X; ++x) run += green(picture.at(x, y)) ? 1 : 0;
        if (run > 12) {
            if (boxTop < 0) boxTop = y;
            boxBottom = y;
        }
    }
    ASSERT_GT(boxTop, 0);
    // Labels rise by their distance's share of an eighth of the screen over the view range. The
    // box: the text's size and 2 px on every side, grown by 0.175 of its smaller side, its lower
    // edge 2 px and the growth under the anchor.
    const double rise = std::min(std::lround(label.distance * H / (8.0 * 25000.0)) * 1.0, H / 8.0);
    const irr::core::dimension2du text =
        window->device()->getGUIEnvironment()->getSkin()->getFont()->getDimension(L"EDXY");
    const int h = static_cast<int>(text.Height) + 4, w = static_cast<int>(text.Width) + 4;
    const double grow = std::lround(0.175 * std::min(w, h));
    EXPECT_NEAR(boxBottom + 1, ref[kLabelAnchor].Y - rise + 2 + grow, 2.0) << "the box's lower edge (exclusive)";
    EXPECT_NEAR(boxTop, ref[kLabelAnchor].Y - rise - h + 2 - grow, 2.0);
    for (int x = all.UpperLeftCorner.X; x <= all.LowerRightCorner.X; ++x)
        if (green(picture.at(x, all.LowerRightCorner.Y)))
            EXPECT_NEAR(x, ref[kLabelFoot].X, 3.0) << "the stem is upright";
}

// A target whose altitude is barometric is compared with the own static pressure. With the
// altimeter on that pressure and the pressure silent there is no own altitude to compare it with:
// the target is left out, not drawn level with the own aircraft.
TEST_F(Map3DRendering, APressureTargetOnlyWhileTheOwnPressureIsCurrent) {
    showOnly({});
    view->viewMode = 1;
    // About 900 hPa: near the own 1000 m in the standard atmosphere, the target some 300 m higher.
    own->add(new Pressure_Data(900.0, false, 7));
    sensors.setForceAltimeterFallback(true);
    TrafficElement element;
    element.longitude = kTarget.longitude;
    element.latitude = kTarget.latitude;
    element.altitude = (kAltitude + 300.0) / 0.3048;  // feet of pressure altitude
    traffic->traffic[1] = element;
    const auto symbol = [](const Picture& p) {
        return p.box(
            [](SColor c) { return c.getBlue() > 180 && c.getBlue() > c.getRed() + 60 && c.getGreen() > c.getRed(); });
    };
    EXPECT_GT(symbol(frame()).getWidth(), 10) << "no traffic symbol with a current pressure";
    own->silentTypes = {ISensorData::OUTSIDE_PRESSURE};
    EXPECT_LT(symbol(frame()).getWidth(), 0) << "drawn without an own altitude to compare with";
}

// Level in the cockpit view, the zero-pitch line lies on the horizon and the others on their
// angles' rows.
TEST_F(Map3DRendering, PitchLinesOnTheirAnglesRows) {
    view->viewMode = 1;
    const Picture picture = frame();
    // Level directions 10 km ahead, at the eye's height and 20 degrees up and down.
    EXPECT_FLOAT_EQ(eye(), kAltitude);
    const std::vector<vector2df>& ref = reference();
    const SColor line(0xFFDCDCDC);
    // The light rows of a column within a band of rows.
    const auto lightRows = [&](int x, int from, int to) {
        std::vector<int> rows;
        for (int y = std::max(0, from); y < std::min(H, to); ++y)
            if (near(picture.at(x, y), line, 40)) rows.push_back(y);
        return rows;
    };
    // The zero line crosses the whole view; outside the aircraft symbol in the middle.
    for (int x : {20, 120, 520, 620}) {
        const std::vector<int> rows = lightRows(x, 0, H);
        ASSERT_FALSE(rows.empty()) << "no zero-pitch line at x " << x;
        EXPECT_NEAR(rows.front(), ref[kLevel].Y, 2.0) << x;
        EXPECT_NEAR(rows.back(), ref[kLevel].Y, 2.0) << x;
    }
    // The 20-degree lines are short, centred; none of them reaches the panel's edge.
    for (int k : {kUp20, kDown20}) {
        const std::vector<int> rows =
            lightRows(W / 2 - 20, static_cast<int>(ref[k].Y) - 20, static_cast<int>(ref[k].Y) + 20);
        ASSERT_FALSE(rows.empty()) << "no line at " << (k == kUp20 ? "+20" : "-20");
        EXPECT_NEAR((rows.front() + rows.back()) / 2.0, ref[k].Y, 2.0) << k;
        EXPECT_TRUE(lightRows(5, static_cast<int>(ref[k].Y) - 5, static_cast<int>(ref[k].Y) + 5).empty()) << k;
    }
}

// A fake procedure straight along the heading, 5 m under the eye: its gates are drawn one by one
// while the view has no tube node, and once the builder's mesh is exchanged, the tube instead.
// The gates' frames are thin (a few decimetres): only a gate some 40 m ahead is more than a pixel
// thick, and that one is looked for.
TEST_F(Map3DRendering, ProcedureGatesThenItsTube) {
    view->viewMode = 1;
    CourseElement from, to;
    from.position = offset(kHeading + 180.0, 1000.0 - kGateAhead);
    to.position = offset(kHeading, 12000.0);
    for (CourseElement* e : {&from, &to}) {
        e->altitude = kCourseAltitude;
        e->bearing = kHeading;
    }
    procedures->addProcedure(new CourseProcedure({from, to}));
    ASSERT_NE(procedures->getCurrentProcedure(), procedures->getNullProcedure());
    ASSERT_NE(view->gateNode, nullptr) << "the gate mesh of the procedure manager";
    // No tube node, as between the builder's nodes-delete and its exchange notifications.
    view->OnProcedureNodesDelete();
    ASSERT_EQ(view->tunnelNode, nullptr);

    const auto magenta = [](SColor c) {
        return c.getRed() > 120 && c.getBlue() > 120 && c.getGreen() + 40 < std::min(c.getRed(), c.getBlue());
    };
    // Gates every 1000 m from the course's start: the one at 1000 m stands kGateAhead ahead.
    const Picture gates = frame();
    EXPECT_FLOAT_EQ(eye(), kAltitude);
    const vector2df centre = reference()[kGateCentre];
    const rect<int> box(static_cast<int>(std::lround(reference()[kGateUpperLeft].X)),
                        static_cast<int>(std::lround(reference()[kGateUpperLeft].Y)),
                        static_cast<int>(std::lround(reference()[kGateLowerRight].X)),
                        static_cast<int>(std::lround(reference()[kGateLowerRight].Y)));
    const rect<int> drawn = gates.box(magenta);
    ASSERT_GT(drawn.getWidth(), 4) << "no gate drawn";
    EXPECT_NEAR(drawn.UpperLeftCorner.X, box.UpperLeftCorner.X, 2);
    EXPECT_NEAR(drawn.UpperLeftCorner.Y, box.UpperLeftCorner.Y, 2);
    EXPECT_NEAR(drawn.LowerRightCorner.X, box.LowerRightCorner.X, 2);
    EXPECT_NEAR(drawn.LowerRightCorner.Y, box.LowerRightCorner.Y, 2);
    EXPECT_FALSE(magenta(gates.at(static_cast<int>(centre.X), static_cast<int>(centre.Y))))
        << "the course runs through the gate's open middle";

    // The builder (the procedure manager's thread) takes the course and publishes its mesh; the
    // hand-over that takes it makes it the active mesh, and the view builds its tube from it. Its
    // gates stand every 800 m from the start: seen from 200 m further back, the one at 800 m
    // stands where the gate at 1000 m stood.
    const ChartPosition back = offset(kHeading + 180.0, 200.0);
    own->add(new Position_Data(back.longitude, back.latitude, 0));
    ProcedureTunnel* tunnel = procedures->getTunnel();
    tunnel->handOver(&procedures->getCurrentProcedure()->getCourseList(), true, back, kAltitude);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool exchanged = false;
    while (!exchanged && std::chrono::steady_clock::now() < limit) {
        exchanged = tunnel->handOver(nullptr, true, back, kAltitude, [&] { view->OnProcedureNodesDelete(); });
        if (!exchanged) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(exchanged) << "the tunnel builder published no mesh";
    view->OnProcedureMeshExchanged();
    ASSERT_NE(view->tunnelNode, nullptr);
    const Picture tube = frame();
    const rect<int> tubeDrawn = tube.box(magenta);
    ASSERT_GT(tubeDrawn.getWidth(), 4) << "no tube drawn";
    // The same place on the screen: the gate kGateAhead ahead around the course.
    EXPECT_NEAR(tubeDrawn.getCenter().X, centre.X, 2.0);
    EXPECT_NEAR(tubeDrawn.getCenter().Y, centre.Y, 2.0);
    EXPECT_GT(tubeDrawn.getWidth(), box.getWidth() / 2);
}

// A 500 m plateau from the terrain service, its tiles missing west of 8 E, seen from the cockpit
// heading west from 8.05 E: the terrain material tints it red 20 m under the aircraft, yellowish
// 100 m under it, not at all 200 m under it (as with the warning colours off, below 15 kt, or
// once the data stop); over the missing tiles, beyond 3.8 km, nothing is drawn.
TEST_F(Map3DRendering, TerrainTintedByClearanceAndNothingOverMissingTiles) {
    using namespace terrainfixture;
    // The terrain's light turns with time: held still at 20 s, when it falls from the west, so that
    // looking west no light is reflected towards the camera under the nose.
    ManualClock clock(20000000);
    ScopedClock frozen(clock);
    TempDir terrainFolder;
    TerrainManager* terrain = useTerrain(terrainFolder);
    ASSERT_NE(terrain, nullptr);
    // The level the near mesh reads around 8 E, 46.5 N (tiles east of 8 E only).
    writeTiles(*terrain, {27857, 27858, 27865, 27866}, constantGrid(static_cast<int>(kPlateau)));

    const Own& west = kWest;
    own->add(new Position_Data(west.lon, west.lat, 0));
    own->add(new Heading_Data(west.heading, 0));
    own->add(new Attitude_Data(createYawMatrix(west.heading * kDegree)));
    auto* groundSpeed = own->add(new GroundSpeed_Data(100.0, 0));
    view->viewMode = 1;
    view->activeFilter.terrain = true;
    map3dviewkit::buildMeshes(*view, *terrain, {west.lon, west.lat}, kWestEye);
    if (HasFatalFailure()) return;

    const auto at = [&](double clearance, bool warnings) {
        own->add(new Altitude_Data(kPlateau + clearance, 0));
        groundSpeed->groundSpeed = warnings ? 100.0 : 10.0;
        return frame();
    };
    // Close under the nose, left and right of the pitch lines; each clearance with the warning
    // colours and without.
    const int probeX[] = {60, 580}, probeY = 420;
    const double clearances[] = {20.0, 100.0, 200.0};
    std::vector<Picture> tinted, plain;
    for (double clearance : clearances) {
        tinted.push_back(at(clearance, true));
        plain.push_back(at(clearance, false));
    }
    // The material mixes the warning colour into the pixel's own colour before its light and
    // detail factors and the final smoothstep (the reflected light, added after them, is none
    // here): where the warning colour has no share (blue, and green at k = 0), the tinted channel
    // is the plain one's value before the smoothstep times k2.
    const auto unsmooth = [](double y) { return 0.5 - std::sin(std::asin(1.0 - 2.0 * y) / 3.0); };
    const auto mixedWithNothing = [&](unsigned plainChannel, double k2) {
        return 255.0 * shaderref::smoothstep01(k2 * unsmooth(plainChannel / 255.0));
    };
    for (int x : probeX) {
        SCOPED_TRACE("x " + std::to_string(x));
        for (size_t i = 0; i < std::size(clearances); ++i) {
            SCOPED_TRACE("clearance " + std::to_string(clearances[i]));
            const SColor t = tinted[i].at(x, probeY), p = plain[i].at(x, probeY);
            EXPECT_FALSE(near(p, kBackground, 3)) << "terrain under the nose";
            const shaderref::Warning w = shaderref::warning(clearances[i]);
            if (!w.shown) {
                EXPECT_TRUE(near(t, p, 3)) << t.color << " " << p.color;
                continue;
            }
            EXPECT_NEAR(t.getBlue(), mixedWithNothing(p.getBlue(), w.k2), 3.0);
            if (w.k == 0.0) EXPECT_NEAR(t.getGreen(), mixedWithNothing(p.getGreen(), w.k2), 3.0);
            // Red: 1 in the warning colour, green k of it.
            EXPECT_GT(t.getRed(), std::max(p.getRed(), t.getGreen()) + 40u);
        }
        // Red at 20 m, yellowish at 100 m.
        const SColor red = tinted[0].at(x, probeY), yellowish = tinted[1].at(x, probeY);
        EXPECT_LT(red.getGreen() * 3, red.getRed());
        EXPECT_GT(yellowish.getGreen() * 10, yellowish.getRed() * 3);
        EXPECT_GT(yellowish.getGreen(), red.getGreen() + 40);
    }
    const Picture& clear = tinted[2];
    // The plateau's western edge, 3.8 km out, lies some 18 px under the horizon at 200 m: from
    // the horizon to it only the background shows.
    EXPECT_FLOAT_EQ(eye(), kWestEye);
    const vector2df edge = reference()[kPlateauEdge];
    ASSERT_GT(edge.Y, H / 2 + 10);
    for (int x : probeX) {
        for (int y = H / 2 + 3; y < edge.Y - 3; ++y)
            EXPECT_TRUE(near(clear.at(x, y), kBackground, 4)) << "drawn over the missing tiles at " << x << "," << y;
        EXPECT_FALSE(near(clear.at(x, static_cast<int>(edge.Y) + 4), kBackground, 4)) << "the plateau's edge";
    }
    // 20 m over the plateau at 100 kt, then the data stop: the last altitude and position stay
    // for the scene but warn of nothing, as with the warning colours off.
    at(20.0, true);
    own->silent = true;
    const Picture stale = frame();
    for (int x : probeX)
        EXPECT_TRUE(near(stale.at(x, probeY), plain[0].at(x, probeY), 3))
            << "warning colours from a stale altitude at x " << x << ": " << stale.at(x, probeY).color;
}

// The track tape's turn arrows: above 0.35 deg/s one arrow outside the tape's end on the side
// turned to, its tip outwards; none at a slower rate. The rate shown is the mean of the last
// 0.2 s window, so each rate is drawn twice, 0.3 s apart.
TEST_F(Map3DRendering, TrackTapeTurnArrowsOutsideTheTurnedToEnd) {
    ManualClock clock(10000000);
    ScopedClock frozen(clock);
    showOnly({&Map3D::renderTrackBar});
    view->backgroundColor = SColor(0xFF406080);
    const rect<int> tape = trackTape(), in = innerOf(tape);
    const int ih = in.getHeight(), side = ih / 2;
    const int top = static_cast<int>(in.LowerRightCorner.Y - 0.75 * ih + ih / 3.0);
    // The white pixels of a column in the arrows' rows.
    const auto run = [&](const Picture& p, int x) {
        int n = 0;
        for (int y = top - 2; y < top + side + 2; ++y) n += white(p.at(x, y)) ? 1 : 0;
        return n;
    };
    // Bright pixels between the tape's end and a tape's width beyond it.
    const auto beyond = [&](const Picture& p, bool right) {
        int n = 0;
        for (int y = top - side; y < top + 2 * side; ++y)
            for (int k = 0; k < 2 * side; ++k)
                n += white(p.at(right ? tape.LowerRightCorner.X + k : tape.UpperLeftCorner.X - 1 - k, y)) ? 1 : 0;
        return n;
    };
    struct Case {
        double rate;
        int arrowSide;  // 1 right, -1 left, 0 none
    };
    for (const Case& c : {Case{1.0, 1}, Case{-1.0, -1}, Case{0.2, 0}, Case{-0.3, 0}}) {
        SCOPED_TRACE("rate " + std::to_string(c.rate));
        turnRate->turnRate = c.rate;
        frame();
        clock.advanceSecs(0.3);
        const Picture p = frame();
        clock.advanceSecs(0.3);
        ASSERT_NEAR(view->turnRateAverage, c.rate, 1e-9);
        EXPECT_EQ(beyond(p, true) > 0, c.arrowSide == 1);
        EXPECT_EQ(beyond(p, false) > 0, c.arrowSide == -1);
        if (c.arrowSide == 0) continue;
        // The base stands against the tape, the tip points away from it.
        const int base = c.arrowSide > 0 ? tape.LowerRightCorner.X + 1 : tape.UpperLeftCorner.X - 2;
        const int tip = c.arrowSide > 0 ? tape.LowerRightCorner.X + side - 2 : tape.UpperLeftCorner.X - side + 1;
        EXPECT_GE(run(p, base), side - 3) << "the base, as high as the arrow";
        EXPECT_LT(run(p, tip) * 3, run(p, base)) << "the tip";
    }
}

// The desired bearing on the track tape (track 30, range 40): off the scale its box stands at the
// tape's end behind a magenta arrow pointing outwards; on the scale a magenta pointer hangs from
// the box down into the tape at the bearing's place. The track readout has a black pointer down
// at the centre.
TEST_F(Map3DRendering, TrackTapeDesiredBearingArrowsAndPointers) {
    showOnly({&Map3D::renderTrackBar});
    view->renderTunnel = false;  // its gates are magenta too
    view->backgroundColor = SColor(0xFF406080);
    own->add(new Heading_Data(33.0, 0));
    CourseElement from, to;
    from.position = offset(kHeading + 180.0, 1000.0);
    to.position = offset(kHeading, 12000.0);
    procedures->addProcedure(new CourseProcedure({from, to}));
    IProcedure* procedure = procedures->getCurrentProcedure();
    ASSERT_NE(procedure, procedures->getNullProcedure());
    const int t = textHeight();
    const rect<int> in = innerOf(trackTape());
    const int iw = in.getWidth(), left = in.UpperLeftCorner.X, right = in.LowerRightCorner.X;
    const int boxTop = in.UpperLeftCorner.Y - t, boxBottom = in.UpperLeftCorner.Y;
    // The magenta pixels of a column in the box's rows.
    const auto run = [&](const Picture& p, int x) {
        int n = 0;
        for (int y = boxTop; y < boxBottom; ++y) n += magentaish(p.at(x, y)) ? 1 : 0;
        return n;
    };
    const auto magentaColumns = [&](const Picture& p) { return p.box([](SColor c) { return magentaish(c); }); };

    // 63 degrees left of the track: at the left end, the arrow's tip at the tape's inner edge.
    procedure->bearing = 330.0;
    Picture p = frame();
    rect<int> m = magentaColumns(p);
    ASSERT_GT(m.getWidth(), t) << "no bearing box";
    EXPECT_NEAR(m.UpperLeftCorner.X, left, 2);
    EXPECT_LT(m.LowerRightCorner.X, left + iw / 2);
    EXPECT_GE(run(p, left + t - 2), t - 4) << "the arrow's base by the box";
    EXPECT_LT(run(p, left + 1) * 3, run(p, left + t - 2)) << "its tip at the end";
    // 57 degrees right: the same at the right end.
    procedure->bearing = 90.0;
    p = frame();
    m = magentaColumns(p);
    ASSERT_GT(m.getWidth(), t) << "no bearing box";
    EXPECT_NEAR(m.LowerRightCorner.X, right - 1, 2);
    EXPECT_GT(m.UpperLeftCorner.X, left + iw / 2);
    EXPECT_GE(run(p, right - t + 1), t - 4);
    EXPECT_LT(run(p, right - 2) * 3, run(p, right - t + 1));
    // 10 degrees right: on the scale, the pointer below the box narrowing downwards to its tip.
    procedure->bearing = 43.0;
    p = frame();
    const int at = left + static_cast<int>(iw / 2.0 + 10.0 * iw / 40.0);
    const auto width = [&](int y) {
        int n = 0;
        for (int x = at - t; x <= at + t; ++x) n += magentaish(p.at(x, y)) ? 1 : 0;
        return n;
    };
    const int below = boxBottom + 2, nearTip = boxBottom + static_cast<int>(1.5 * t) - 3;
    EXPECT_GE(width(below), textHeight() - 4) << "the pointer's base under the box";
    EXPECT_TRUE(magentaish(p.at(at, nearTip)));
    EXPECT_LT(width(nearTip) * 3, width(below)) << "its tip down at the bearing";
    // The track readout's pointer: black under the readout box, in the middle.
    const int readoutBottom = in.UpperLeftCorner.Y + static_cast<int>(0.6 * in.getHeight());
    const int cx = (left + right) / 2;
    for (int y = readoutBottom + 1; y < readoutBottom + t / 2 - 2; ++y)
        EXPECT_TRUE(dark(p.at(cx, y))) << "no readout pointer at row " << y;
}

// The altimeter setting under a narrow altitude tape: fitted into its box, but never below the
// least readable size (drawn smaller, "GPS/GNSS" became a white bar with no letters); its box
// widens to the left for it, so the text is whole and stays clear of the tape's right edge.
TEST_F(Map3DRendering, AltimeterSettingReadableUnderANarrowTape) {
    ASSERT_NE(look->font, nullptr);
    showOnly({&Map3D::renderAltBar});
    view->tapeWidthRatio = 0.08;
    const rect<int> tape = altitudeTape();
    const int t = textHeight();
    ASSERT_EQ(sensors.getAltimeterSetting(), L"GPS/GNSS") << "no pressure: the GNSS altitude";
    const int unfitted = static_cast<int>(look->font->getDimension(L"GPS/GNSS").Width);
    ASSERT_GT(unfitted, 2 * tape.getWidth()) << "the text fits its box without fitting";
    const Picture p = frame();
    int top = H, bottom = -1, left = W, right = -1;
    for (int y = tape.LowerRightCorner.Y; y < tape.LowerRightCorner.Y + t; ++y)
        for (int x = 0; x < W; ++x) {
            if (!white(p.at(x, y))) continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    ASSERT_GE(bottom, top) << "no setting drawn";
    EXPECT_LT(right, tape.LowerRightCorner.X) << "the setting runs over the tape's right edge";
    EXPECT_GT(left, 0) << "the setting is cut at the panel's edge";
    // Its capitals at least the least readable height (the white core is a little lower than
    // the outline).
    EXPECT_GE(bottom - top + 1, static_cast<int>(FlexibleFont::leastReadablePixels) - 1) << "shrunk below reading";
    EXPECT_GT(right - left + 1, tape.getWidth()) << "squeezed into the tape's width";
}

// The sensors' data stop (their records stay, none is current): the speed, altitude,
// vertical-speed and track tapes lose their scales and readouts to failure flags, the turn rate
// goes, and so do the clearance and height-above-ground boxes and the desired bearing; the
// airspeed of a unit that never had current air data gives way to the ground speed from the
// start.
TEST_F(Map3DRendering, TapesAndBoxesWithoutCurrentDataShowNoNumbers) {
    // Still light, falling from the west (see the terrain test); a 500 m plateau all around.
    ManualClock clock(20000000);
    ScopedClock frozen(clock);
    TempDir terrainFolder;
    TerrainManager* terrain = useTerrain(terrainFolder);
    ASSERT_NE(terrain, nullptr);
    map3dviewkit::writePlateau(*terrain);
    if (HasFatalFailure()) return;
    const ChartPosition here{8.5, 46.5};
    own->add(new Position_Data(here.longitude, here.latitude, 0));
    own->add(new Heading_Data(270.0, 0));
    own->add(new Attitude_Data(createYawMatrix(270.0 * kDegree)));
    own->add(new Altitude_Data(1100.0, 0));
    view->activeFilter.terrain = true;
    map3dviewkit::buildMeshes(*view, *terrain, here, 1100.0);
    if (HasFatalFailure()) return;
    ASSERT_FALSE(terrain->isMeshPartlyUndefined());
    // The service keeps the heights, the view draws no terrain: the instruments stand on the
    // plain background.
    view->OnTerrainNodesDelete();
    view->OnWideTerrainNodesDelete();
    ASSERT_NEAR(terrain->getCurrentElevation(false), 500.0, 1.0);
    // No true-airspeed box: under the speed tape only what the speeds bring.
    showOnly({&Map3D::renderSpeedBar, &Map3D::renderAltBar, &Map3D::renderVSpeedBar, &Map3D::renderTrackBar});
    // A procedure whose desired bearing lies on the tape, without its tunnel.
    view->renderTunnel = false;
    CourseElement from, to;
    from.position = {8.6, 46.5};
    to.position = {8.0, 46.5};
    procedures->addProcedure(new CourseProcedure({from, to}));
    procedures->getCurrentProcedure()->bearing = 265.0;
    sensors.Update();  // the vertical-speed filter takes its first sample
    ASSERT_TRUE(sensors.hasCurrentVerticalSpeed());

    const int t = textHeight();
    const rect<int> speed = speedTape(), altitude = altitudeTape(), vs = verticalSpeedTape(), track = trackTape();
    const rect<int> trackIn = innerOf(track);
    const int vsMiddle = (vs.UpperLeftCorner.Y + vs.LowerRightCorner.Y) / 2;
    struct Area {
        const char* name;
        rect<int> r;
        bool (*pass)(SColor);
        bool whileCurrent;  // drawn while the data are current
    };
    const Area areas[] = {
        {"speed scale and readout", innerOf(speed), white, true},
        {"altitude scale and readout", innerOf(altitude), white, true},
        // The readout box at level flight, between the fixed scale's labels.
        {"vertical-speed readout",
         rect<int>(vs.UpperLeftCorner.X, vsMiddle - t / 2, vs.UpperLeftCorner.X + static_cast<int>(0.8 * vs.getWidth()),
                   vsMiddle + t / 2),
         white, true},
        {"track scale and readout", trackIn, white, true},
        {"turn rate",
         rect<int>(trackIn.UpperLeftCorner.X, trackIn.LowerRightCorner.Y + 2 * trackIn.getHeight() / 3,
                   trackIn.LowerRightCorner.X, trackIn.LowerRightCorner.Y + 2 * trackIn.getHeight() / 3 + t),
         white, true},
        {"clearance box",
         rect<int>(altitude.UpperLeftCorner.X - t, altitude.UpperLeftCorner.Y, altitude.LowerRightCorner.X,
                   altitude.LowerRightCorner.Y + t),
         clearanceGreen, true},
        {"height above ground",
         rect<int>(altitude.UpperLeftCorner.X, altitude.LowerRightCorner.Y + t + 2,
                   static_cast<int>(W - 0.1 * tapeWidth()), altitude.LowerRightCorner.Y + 3 * t),
         white, true},
        // Under the speed tape: the ground-speed box that an airspeed reading would bring.
        {"box under the speed tape",
         rect<int>(speed.UpperLeftCorner.X, speed.LowerRightCorner.Y + 2, speed.LowerRightCorner.X,
                   speed.LowerRightCorner.Y + 3 * t),
         [](SColor c) { return !near(c, SColor(0xFF202020), 8); }, false},
        {"desired bearing", rect<int>(0, 0, W, H), magentaish, true},
    };
    const auto count = [](const Picture& p, const Area& a) {
        int n = 0;
        for (int y = std::max(0, a.r.UpperLeftCorner.Y); y < std::min(H, a.r.LowerRightCorner.Y); ++y)
            for (int x = std::max(0, a.r.UpperLeftCorner.X); x < std::min(W, a.r.LowerRightCorner.X); ++x)
                n += a.pass(p.at(x, y)) ? 1 : 0;
        return n;
    };
    const auto red = [](const Picture& p, const rect<int>& r) {
        int n = 0;
        for (int y = r.UpperLeftCorner.Y; y < r.LowerRightCorner.Y; ++y)
            for (int x = r.UpperLeftCorner.X; x < r.LowerRightCorner.X; ++x)
                n += p.at(x, y).getRed() > 200 && p.at(x, y).getGreen() < 60 ? 1 : 0;
        return n;
    };
    const Picture before = frame();
    for (const Area& a : areas) {
        if (a.whileCurrent) {
            EXPECT_GT(count(before, a), 3) << a.name << " not drawn while the data are current";
        } else {
            EXPECT_EQ(count(before, a), 0) << a.name;
        }
    }
    for (const rect<int>& r : {innerOf(speed), innerOf(altitude), vs, trackIn})
        EXPECT_EQ(red(before, r), 0) << "a flag while the data are current";

    own->silent = true;
    const Picture after = frame();
    for (const Area& a : areas) EXPECT_EQ(count(after, a), 0) << a.name << " drawn without current data";
    for (const rect<int>& r : {innerOf(speed), innerOf(altitude), vs, trackIn})
        EXPECT_GT(red(after, r), 10) << "no failure flag";
}

// The desired bearing is shown exactly when the top bar shows its Bearing: with a current
// position and a procedure to fly. A current track places it on the tape; without one (a GDL 90
// device without a fresh heading) it stands over the middle of the flagged tape, pointing at no
// place on it.
TEST_F(Map3DRendering, DesiredBearingWheneverTheTopBarShowsIt) {
    showOnly({&Map3D::renderTrackBar});
    view->renderTunnel = false;
    CourseElement from, to;
    from.position = offset(kHeading + 180.0, 1000.0);
    to.position = offset(kHeading, 12000.0);
    procedures->addProcedure(new CourseProcedure({from, to}));
    IProcedure* procedure = procedures->getCurrentProcedure();
    OneSegmentPanel topBar(context.get(), SColor(255, 0, 0, 128), OneSegmentPanel::BEARING, false, false, true);
    const int t = textHeight();
    const rect<int> in = innerOf(trackTape());
    const int cx = (in.UpperLeftCorner.X + in.LowerRightCorner.X) / 2;
    struct Case {
        const char* name;
        std::set<ISensorData::Type> silent;
        double bearing;
        bool shown, placed;
    };
    const Case cases[] = {
        {"position and track current", {}, 43.0, true, true},
        {"no current track", {ISensorData::HEADING}, 43.0, true, false},
        {"no current position", {ISensorData::POSITION}, 43.0, false, false},
        {"no bearing", {}, -1.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        own->silentTypes = c.silent;
        procedure->bearing = c.bearing;
        std::wstring label, value;
        topBar.calcTexts(label, value);
        EXPECT_EQ(value != L"n/A", c.shown) << "the top bar reads " << std::string(value.begin(), value.end());
        const Picture p = frame();
        const rect<int> m = p.box([](SColor colour) { return magentaish(colour); });
        ASSERT_EQ(m.getWidth() > t / 2, c.shown) << "bearing box";
        if (!c.shown) continue;
        // On the scale 13 degrees right of the track (range 40), or over the middle.
        const int at =
            c.placed ? in.UpperLeftCorner.X + static_cast<int>(in.getWidth() / 2.0 + 13.0 * in.getWidth() / 40.0) : cx;
        EXPECT_NEAR((m.UpperLeftCorner.X + m.LowerRightCorner.X) / 2, at, 2);
        EXPECT_GE(m.UpperLeftCorner.Y, in.UpperLeftCorner.Y - t - 1);
        // The pointer down into the tape only at a place on it.
        EXPECT_EQ(m.LowerRightCorner.Y > in.UpperLeftCorner.Y + 2, c.placed)
            << "magenta down to row " << m.LowerRightCorner.Y;
    }
}

// The speed tape's title and its failure flag name the same speed: the airspeed, or the ground
// speed standing in for it; without either current the tape flags the airspeed it is for.
TEST_F(Map3DRendering, SpeedTapeTitleAndFlagNameTheSameSpeed) {
    showOnly({&Map3D::renderSpeedBar});
    struct Case {
        const char* name;
        bool airCurrent, groundCurrent;
        const wchar_t* title;
        std::vector<std::wstring> flags;
    };
    const Case cases[] = {
        {"airspeed", true, true, L"IAS kt", {}},
        {"ground speed only", false, true, L"GS kt", {}},
        {"neither", false, false, L"IAS kt", {L"IAS"}},
    };
    air->add(new AirSpeed_Data(95.0, 5));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        air->silent = !c.airCurrent;
        own->silentTypes =
            c.groundCurrent ? std::set<ISensorData::Type>{} : std::set<ISensorData::Type>{ISensorData::GROUND_SPEED};
        std::vector<gauge::TextDraw> texts;
        std::vector<gauge::FlagDraw> flags;
        gauge::textRecorder = &texts;
        gauge::flagRecorder = &flags;
        frame();
        gauge::textRecorder = nullptr;
        gauge::flagRecorder = nullptr;
        EXPECT_TRUE(
            std::any_of(texts.begin(), texts.end(), [&](const gauge::TextDraw& d) { return d.text == c.title; }))
            << "no title " << std::string(c.title, c.title + std::wcslen(c.title));
        std::vector<std::wstring> labels;
        for (const gauge::FlagDraw& f : flags) labels.push_back(f.label);
        EXPECT_EQ(labels, c.flags);
    }
}

// In the chase view the own model stands in the middle of the panel while the position is
// current, and is gone once it is not.
TEST_F(Map3DRendering, OwnModelOnlyWithACurrentPosition) {
    showOnly({});
    view->viewMode = 0;
    const auto drawn = [&](const Picture& p) { return p.box([&](SColor c) { return !near(c, kBackground, 6); }); };
    const rect<int> model = drawn(frame());
    ASSERT_GT(model.getWidth(), 20) << "no own model";
    EXPECT_TRUE(model.isPointInside(irr::core::vector2d<int>(W / 2, model.getCenter().Y)));
    own->silent = true;
    EXPECT_LT(drawn(frame()).getWidth(), 0) << "drawn without a current position";
}

// After the data have stopped (a recording at its end), a view made again (a rebuilt layout)
// stands where the aircraft was last known, at its height and heading, over the same terrain as
// the view before it; what it has no reading of carries its flag.
TEST_F(Map3DRendering, AViewMadeAgainWithoutCurrentDataStandsWhereTheAircraftWasLastKnown) {
    ManualClock clock(20000000);
    ScopedClock frozen(clock);
    TempDir terrainFolder;
    TerrainManager* terrain = useTerrain(terrainFolder);
    ASSERT_NE(terrain, nullptr);
    map3dviewkit::writePlateau(*terrain);
    if (HasFatalFailure()) return;
    const ChartPosition here{8.5, 46.5};
    own->add(new Position_Data(here.longitude, here.latitude, 0));
    own->add(new Heading_Data(270.0, 0));
    own->add(new Attitude_Data(createYawMatrix(270.0 * kDegree)));
    own->add(new Altitude_Data(1100.0, 0));
    view->activeFilter.terrain = true;
    map3dviewkit::buildMeshes(*view, *terrain, here, 1100.0);
    if (HasFatalFailure()) return;
    showOnly({&Map3D::renderAltBar});
    // The program's frames: the sensors, then the panels.
    sensors.Update();
    const Picture flying = frame();
    own->silent = true;
    sensors.Update();
    const float eyeBefore = eye();

    view.reset(static_cast<Map3D*>(map3dFactory->Create()));
    view->backgroundColor = kBackground;
    view->activeFilter.terrain = true;
    view->OnTerrainMeshExchanged();
    view->OnWideTerrainMeshExchanged();
    showOnly({&Map3D::renderAltBar});
    const Picture again = frame();
    EXPECT_FALSE(view->frame.positionCurrent);
    EXPECT_FALSE(view->frame.altitudeCurrent);
    EXPECT_FALSE(view->frame.trackCurrent);
    EXPECT_EQ(view->getPosition()->longitude, here.longitude);
    EXPECT_EQ(view->getPosition()->latitude, here.latitude);
    EXPECT_EQ(*view->getAltitude(), 1100.0);
    EXPECT_EQ(view->heading, 270.0);
    EXPECT_EQ(eye(), eyeBefore);
    // The plateau under the horizon, left and right of the model, as the view before showed it.
    for (const irr::core::vector2d<int>& probe :
         {irr::core::vector2d<int>(60, 420), irr::core::vector2d<int>(400, 440)}) {
        ASSERT_FALSE(near(flying.at(probe.X, probe.Y), kBackground, 8)) << "no terrain at " << probe.X;
        EXPECT_TRUE(near(again.at(probe.X, probe.Y), flying.at(probe.X, probe.Y), 8)) << "at " << probe.X;
    }
    // The altitude tape has no reading: its flag, no scale.
    const rect<int> tape = innerOf(altitudeTape());
    int flag = 0, scale = 0;
    for (int y = tape.UpperLeftCorner.Y; y < tape.LowerRightCorner.Y; ++y)
        for (int x = tape.UpperLeftCorner.X; x < tape.LowerRightCorner.X; ++x) {
            const SColor c = again.at(x, y);
            flag += c.getRed() > 200 && c.getGreen() < 60 ? 1 : 0;
            scale += white(c) ? 1 : 0;
        }
    EXPECT_GT(flag, 10);
    EXPECT_EQ(scale, 0);
}

// The bank scale reads the attitude: without a current one it is not drawn at all (drawn level
// it would say wings level).
TEST_F(Map3DRendering, TheBankScaleGoesWithTheAttitude) {
    ManualClock clock(20000000);
    ScopedClock frozen(clock);
    own->add(new Position_Data(8.5, 46.5, 0));
    own->add(new Attitude_Data(createYawMatrix(0.0)));
    own->add(new Altitude_Data(1100.0, 0));
    sensors.Update();
    // Each state drawn with the scale and without it: the difference is the scale.
    const auto withAndWithout = [this] {
        showOnly({});
        Picture without = frame();
        showOnly({&Map3D::renderBank});
        return std::make_pair(frame(), std::move(without));
    };
    const auto flying = withAndWithout();
    own->silent = true;
    sensors.Update();
    const auto silent = withAndWithout();
    const auto differing = [](const Picture& a, const Picture& b) {
        int n = 0;
        for (int y = 0; y < H / 2; ++y)
            for (int x = 0; x < W; ++x) n += near(a.at(x, y), b.at(x, y), 24) ? 0 : 1;
        return n;
    };
    EXPECT_GT(differing(flying.first, flying.second), 200) << "the scale is drawn while the attitude is current";
    EXPECT_EQ(differing(silent.first, silent.second), 0) << "no scale once the attitude has stopped";
}

// Traffic is shown out to 46,300 m (25 NM): a target 40 km ahead has its symbol, one 48 km ahead
// none.
TEST_F(Map3DRendering, TrafficIsShownOutTo46300Metres) {
    view->viewMode = 1;
    const auto symbolWidth = [&](double metres) {
        TrafficElement element;
        const ChartPosition at = offset(kHeading, metres);
        element.longitude = at.longitude;
        element.latitude = at.latitude;
        element.altitude = (kAltitude + 300.0) / 0.3048;
        element.capabilityIndex = 1000;
        traffic->traffic.clear();
        traffic->traffic[1] = element;
        sensors.Update();
        const Picture picture = frame();
        return picture
            .box([](SColor c) {
                return c.getBlue() > 180 && c.getBlue() > c.getRed() + 60 && c.getGreen() > c.getRed();
            })
            .getWidth();
    };
    EXPECT_GT(symbolWidth(40000.0), 10);
    EXPECT_LE(symbolWidth(48000.0), 0);
}

// The bank scale turns with the horizon under its fixed pointer: banked 30 degrees to the left
// the world turns clockwise on the screen, so the scale's right end sinks below its left end,
// mirrored in a right bank; wings level the ends stand level.
TEST_F(Map3DRendering, TheBankScaleTurnsWithTheHorizon) {
    ManualClock clock(20000000);
    ScopedClock frozen(clock);
    own->add(new Position_Data(8.5, 46.5, 0));
    own->add(new Altitude_Data(1100.0, 0));
    // The lowest row of the scale in the left and in the right third of where it is drawn: the
    // pixels that differ between frames with and without the scale.
    const auto ends = [&](double rollDegrees) {
        own->add(new Attitude_Data(createRollMatrix(rollDegrees * kDegree)));
        sensors.Update();
        showOnly({});
        const Picture without = frame();
        showOnly({&Map3D::renderBank});
        const Picture with = frame();
        int left = W, right = -1;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (!near(with.at(x, y), without.at(x, y), 24)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        int lowLeft = -1, lowRight = -1;
        const int third = (right - left) / 3;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (near(with.at(x, y), without.at(x, y), 24)) continue;
                if (x < left + third) lowLeft = y;
                if (x > right - third) lowRight = y;
            }
        return std::make_pair(lowLeft, lowRight);
    };
    const auto level = ends(0.0);
    ASSERT_GE(level.first, 0);
    EXPECT_NEAR(level.first, level.second, 2);
    const auto leftBank = ends(30.0);
    EXPECT_GT(leftBank.second, leftBank.first + 10) << "left bank: the right end lower";
    const auto rightBank = ends(-30.0);
    EXPECT_GT(rightBank.first, rightBank.second + 10) << "right bank: the left end lower";
}

// The heading box names what it shows: the true heading under "True Heading:", the magnetic
// one, when the unit has no true heading, under "Mag. Heading:".
TEST_F(Map3DRendering, TheHeadingBoxNamesTheHeadingItShows) {
    ManualClock clock(20000000);
    ScopedClock frozen(clock);
    showOnly({&Map3D::renderTrueMagHeading});
    const auto shown = [&](float trueHeading, float magneticHeading) {
        own->add(new ExtendedHeading_Data(trueHeading, magneticHeading, 0));
        sensors.Update();
        std::vector<gauge::TextDraw> texts;
        gauge::textRecorder = &texts;
        frame();
        gauge::textRecorder = nullptr;
        std::wstring all;
        for (const gauge::TextDraw& t : texts) all += t.text + L"|";
        return all;
    };
    EXPECT_EQ(shown(100.0f, 97.0f), L"True Heading:|100|");
    EXPECT_EQ(shown(std::numeric_limits<float>::quiet_NaN(), 97.0f), L"Mag. Heading:|97|");
}

// The own model follows a current attitude; once the attitude stops (a GDL 90 unit's AHRS quiet
// while its GNSS goes on) it stands wings level along the track in the colour of wrong data, not
// at the last bank; with the attitude current again it follows it again, in its normal colour.
TEST_F(Map3DRendering, OwnModelWingsLevelAlongTheTrackWhileTheAttitudeIsNotCurrent) {
    showOnly({});
    view->viewMode = 0;
    ASSERT_NE(view->aircraftNode, nullptr);
    // Banked 30 degrees to the left on the track of 030; the track and the rest stay current.
    own->add(new Attitude_Data(createYawMatrix(kHeading * kDegree) * createRollMatrix(30.0 * kDegree)));
    struct Seen {
        irr::core::vector3df wing, nose;  // the model's right wing and nose axes in the scene
        std::set<irr::u32> colours;       // its recoloured materials' diffuse colours
        rect<int> box;                    // where it is drawn
        int tipRise;                      // rows the left wingtip stands above the right one
    };
    const irr::u32 kNormal = view->solidMaterial == 0 ? 0xFF808080 : 0xFFFFFFFF;
    const irr::u32 kWrong = view->solidMaterial == 0 ? 0xFF800000 : 0xFFFE0000;
    const auto look = [&] {
        const Picture p = frame();
        Seen s;
        const irr::core::matrix4& placed = view->aircraftNode->getAbsoluteTransformation();
        s.wing = irr::core::vector3df(1, 0, 0);
        s.nose = irr::core::vector3df(0, 0, 1);
        placed.rotateVect(s.wing);
        placed.rotateVect(s.nose);
        s.wing.normalize();
        s.nose.normalize();
        for (irr::u32 i = 0; i < view->aircraftNode->getMaterialCount(); ++i) {
            const irr::u32 c = view->aircraftNode->getMaterial(i).DiffuseColor.color;
            if (c == kNormal || c == kWrong) s.colours.insert(c);
        }
        const auto drawn = [&](SColor c) { return !near(c, kBackground, 6); };
        s.box = p.box(drawn);
        // The lowest drawn row of the leftmost and of the rightmost drawn column: the wingtips.
        const auto tipRow = [&](int x) {
            for (int y = H - 1; y >= 0; --y)
                if (drawn(p.at(x, y))) return y;
            return -1;
        };
        s.tipRise = s.box.getWidth() > 0 ? tipRow(s.box.LowerRightCorner.X) - tipRow(s.box.UpperLeftCorner.X) : 0;
        return s;
    };
    const irr::core::vector3df track(static_cast<float>(std::sin(kHeading * kDegree)), 0.f,
                                     static_cast<float>(std::cos(kHeading * kDegree)));

    const Seen banked = look();
    ASSERT_GT(banked.box.getWidth(), 20) << "no own model";
    EXPECT_NEAR(banked.wing.Y, std::sin(30.0 * kDegree), 0.01) << "the right wing up";
    EXPECT_GT(std::abs(banked.tipRise), banked.box.getWidth() / 6) << "the wingtips drawn level";
    EXPECT_EQ(banked.colours, std::set<irr::u32>{kNormal});

    own->silentTypes = {ISensorData::ATTITUDE};
    for (int i = 0; i < 2; ++i) {  // and it stays so
        SCOPED_TRACE(i);
        const Seen level = look();
        EXPECT_NEAR(level.wing.Y, 0.f, 1e-4) << "wings level";
        EXPECT_NEAR(level.nose.dotProduct(track), 1.f, 1e-4) << "along the track";
        EXPECT_LE(std::abs(level.tipRise), 2) << "the wingtips on one row";
        EXPECT_EQ(level.colours, std::set<irr::u32>{kWrong}) << "in the colour of wrong data";
        EXPECT_TRUE(level.box.isPointInside(irr::core::vector2d<int>(W / 2, level.box.getCenter().Y)));
    }

    own->silentTypes = {};
    const Seen again = look();
    EXPECT_NEAR(again.wing.Y, banked.wing.Y, 1e-4) << "the attitude followed again";
    EXPECT_EQ(again.tipRise, banked.tipRise);
    EXPECT_EQ(again.colours, std::set<irr::u32>{kNormal});
}

}  // namespace map3d_rendering_test
