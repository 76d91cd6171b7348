// The 3D view's frames drawn under Xvfb in one 640 x 480 window: traffic and a label where an
// independent projection (map3d_projection.py, run with python3) puts them, the cockpit view's
// pitch lines on the rows of their angles, a procedure's gates and then its tube, and terrain
// tinted by the clearance under the aircraft with nothing drawn where a tile is missing.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../chart/ShaderReference.h"
#include "../sensors/FakeSensors.h"
#include "GLTestWindow.h"
#include "MapTestContext.h"
#include "PanelManagerProbe.h"
#include "ProgramLook.h"
#include "ReferenceTool.h"
#include "TempDir.h"
#include "TerrainFixture.h"
#include "TestPaths.h"
#include "chart/ExtendedChart.h"
#include "chart/MaterialManager.h"
#include "common/IniFile.h"
#include "common/Matrix3x3.h"
#include "common/timing.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Attitude_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "fusion/Traffic_Data.h"
#include "map3d/Map3D.h"
#include "map3d/Map3DFactory.h"
#include "map3d/TerrainManager.h"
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
struct CourseProcedure : NullProcedure {
    explicit CourseProcedure(CourseList list) : NullProcedure(nullptr) { courseList = std::move(list); }
};

class Map3DRendering : public ::testing::Test {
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
        namespace fs = std::filesystem;
        fs::create_directory_symlink(testpaths::sourceDir() + "/media", app / "media");
        fs::create_directory(app / "data");
        context = std::make_unique<MapTestContext>(window->device(), app.path());
        context->screenSize = irr::core::dimension2du(W, H);
        context->recommendedButtonWidth = 60;
        // The program's skin and font: the label boxes are its button textures.
        look = std::make_unique<ProgramLook>(window->device());
        context->skin = look->skin;
        materials = std::make_unique<MaterialManager>(context.get());
        context->materialManager = materials.get();
        panels = std::make_unique<PanelManager>(context.get());
        context->panelManager = panels.get();
        procedures = std::make_unique<ProcedureManager>(context.get());
        context->procedureManager = procedures.get();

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
        factory->pending.push_back(own);
        std::string text = "SensorCount = 2\n";
        for (ISensorData::Type t : {ISensorData::POSITION, ISensorData::ALTITUDE, ISensorData::HEADING,
                                    ISensorData::ATTITUDE, ISensorData::TRAFFIC, ISensorData::GROUND_SPEED})
            text += "D" + std::to_string(t) + " = 1\n";
        text += "[S1]\nFactoryIndex = 0\n";
        IniFile ini;
        ini.setFromString(text.c_str());
        sensors.loadSensorSettingsFromIni(&ini, false);
        context->sensorManager = &sensors;

        // The form's defaults without sky box, tapes and terrain: the scene's parts stand out
        // against a plain background.
        map3dFactory = std::make_unique<Map3DFactory>(context.get());
        IniFile form;
        const std::wstring spec = Map3DFactory::settingsFormText();
        for (size_t start = 0; start < spec.size();) {
            const size_t end = spec.find(L';', start);
            const std::wstring record = spec.substr(start, end - start);
            const size_t a = record.find(L','), c = record.rfind(L','), b = record.rfind(L',', c - 1);
            form.set("P0", std::string(record.begin(), record.begin() + a),
                     std::string(record.begin() + b + 1, record.begin() + c));
            start = end + 1;
        }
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

    static GLTestWindow* window;
    const SColor kBackground{0xFF202020};
    const rect<int> kPanel{0, 0, W, H};
    TempDir app;
    std::unique_ptr<ProgramLook> look;
    std::unique_ptr<MapTestContext> context;
    std::unique_ptr<MaterialManager> materials;
    std::unique_ptr<PanelManager> panels;
    std::unique_ptr<ProcedureManager> procedures;
    TempDir batteries;
    SensorManager sensors{nullptr, batteries / "power_supply/"};
    FakeSensor* own = nullptr;
    Traffic_Data* traffic = nullptr;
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
// 100 m under it, not at all 200 m under it (as with the warning colours off, below 15 kt); over
// the missing tiles, beyond 3.8 km, nothing is drawn.
TEST_F(Map3DRendering, TerrainTintedByClearanceAndNothingOverMissingTiles) {
    using namespace terrainfixture;
    // The terrain's light turns with time: held still at 20 s, when it falls from the west, so that
    // looking west no light is reflected towards the camera under the nose.
    ManualClock clock(20000000);
    ScopedClock frozen(clock);
    TempDir terrainFolder;
    context->terrainManagerMaker = [&](Context* c, const std::string&, bool, int, int) -> ITerrainSource* {
        return new TerrainManager(TerrainManager::Stepping::Manual, c, terrainFolder.path(), false,
                                  TerrainManager::TREE_DEFAULT, 22);
    };
    app.write("data/data.ini", "Vendor = A\n");
    std::filesystem::create_directories(app / "ChartData");
    std::filesystem::create_directories(app / "customElements");
    PanelManagerProbe::setChart(*panels, new ExtendedChart(context.get(), false, nullptr, 100, 100));
    auto* terrain = static_cast<TerrainManager*>(panels->getTerrainManager());
    ASSERT_NE(terrain, nullptr);
    // The level the near mesh reads around 8 E, 46.5 N (tiles east of 8 E only).
    writeTiles(*terrain, {27857, 27858, 27865, 27866}, constantGrid(static_cast<int>(kPlateau)));

    const Own& west = kWest;
    own->add(new Position_Data(west.lon, west.lat, 0));
    own->add(new Heading_Data(west.heading, 0));
    own->add(new Attitude_Data(createYawMatrix(west.heading * kDegree)));
    auto* groundSpeed = own->add(new GroundSpeed_Data(100.0, 0));
    const ChartPosition here{west.lon, west.lat};
    double altitude = kWestEye;
    for (int cycle = 0; cycle < 4 && (terrain->getActiveMesh() == nullptr || terrain->isWholeMeshUndefined());
         ++cycle) {
        terrain->exchange(true, &here, &altitude);
        ASSERT_TRUE(terrain->runThreadCycle());
        terrain->exchange(true, &here, &altitude);
    }
    ASSERT_FALSE(terrain->isWholeMeshUndefined()) << "no near mesh over the plateau";
    view->viewMode = 1;
    view->activeFilter.terrain = true;
    view->OnTerrainMeshExchanged();
    view->OnWideTerrainMeshExchanged();
    ASSERT_NE(view->terrainNode, nullptr);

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
}

}  // namespace map3d_rendering_test
