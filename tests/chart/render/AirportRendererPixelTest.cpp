// The airport diagram and a 3D runway drawn by OpenGL under Xvfb, probed pixel by pixel: the halo
// of a lit runway, the runway colours by surface, the label boxes coloured by how well the
// runway ends are known, and a runway of the 3D view showing its own number.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "GLTestWindow.h"
#include "MapTestContext.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "chart/AirportElement.h"
#include "chart/AirportSketch.h"
#include "chart/RunwayEnds.h"
#include "chart/render/AirportRenderer.h"
#include "common/mathUtils.h"
#include "gui/Skin.h"
#include "map3d/Map3D.h"

namespace {

// The tests below write the centre of this window as 320 and 240, so a new size needs those
// numbers changed too.
constexpr irr::u32 kWidth = 640, kHeight = 480;

// Takes the length in feet and fixes the width at 100 ft, which the 3D test uses again to work out
// the model's width. No threshold is stored, so both ends start out as derived ones.
Runway makeRunway(Runway::Surface surface, int direction, int lengthFeet, bool lights) {
    Runway r;
    r.surface = surface;
    r.direction = direction;
    r.length = lengthFeet;
    r.width = 100;
    r.lights = lights ? 1 : 0;
    return r;
}

class AirportPixels : public testing::Test {
protected:
    // The order matters: the context needs the window's device, and the renderer needs the
    // context. The temporary folder serves as the context's root, and the link to the source
    // tree's media folder lets pictures load from there without a copy.
    void SetUp() override {
        window = std::make_unique<GLTestWindow>(irr::core::dimension2d<irr::u32>(kWidth, kHeight));
        if (!window->ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        std::filesystem::create_directory_symlink(testpaths::sourceDir() + "/media", folder / "media");
        context = std::make_unique<MapTestContext>(window->device(), folder.path());
        renderer = std::make_unique<AirportRenderer>(context.get());
        airport = std::make_unique<AirportElement>();
        airport->position = ChartPosition{10.0, 50.0};
        airport->identifier = "EDXA";
        airport->elevation = 0;
    }
    // Takes things down in the reverse order of their making, as the renderer works on the context
    // and the context on the window's device. After a skipped SetUp the pointers are null and the
    // resets do nothing.
    void TearDown() override {
        renderer.reset();
        context.reset();
        window.reset();
    }
    // Writes the current frame as a PNG for looking at by eye, and only when the environment
    // variable names a folder. It has to be called before endScene, while the back buffer still
    // holds the frame.
    void dump(const char* name) {
        const char* folderName = std::getenv("VANTORA_PIXEL_DUMP");
        if (folderName == nullptr) return;
        std::vector<irr::u32> pixels = window->backBuffer();
        irr::video::IImage* image = window->driver()->createImageFromData(
            irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(kWidth, kHeight), pixels.data(), false, false);
        window->driver()->writeImageToFile(image, (std::string(folderName) + "/" + name + ".png").c_str());
        // The two false arguments made the image copy the pixels, so the vector keeps its own
        // memory and the image just needs its one reference released.
        image->drop();
    }

    TempDir folder;
    std::unique_ptr<GLTestWindow> window;
    std::unique_ptr<MapTestContext> context;
    std::unique_ptr<AirportRenderer> renderer;
    std::unique_ptr<AirportElement> airport;
};

}  // namespace

TEST_F(AirportPixels, DiagramHalosSurfacesAndLabelBoxes) {
    airport->runways = {makeRunway(Runway::GRASS, 90, 3000, true), makeRunway(Runway::WATER, 0, 2000, false)};
    airport->accuracy = 3;
    Runway& ew = airport->runways[0];
    ew.accuracy = 2;
    // Stores for end 0 the very position that is worked out for it anyway. The end counts as known
    // from here on without moving, so only its label colour can change.
    selectThreshholdPosition(airport.get(), &ew, true, ew.threshold0);
    ew.hasThreshold0 = 1;  // end 1 derived
    // The sketch is built from the airport as it stands, so the runways and the threshold have to
    // be set before it.
    airport->sketch = std::make_unique<AirportSketch>(airport.get());
    irr::video::IVideoDriver* driver = window->driver();
    driver->beginScene(true, true, irr::video::SColor(0xFF808080));
    const irr::core::rect<int> area(0, 0, kWidth, kHeight);
    const float f = renderer->renderSketch(airport.get(), area);
    dump("diagram");
    ASSERT_GT(f, 0.f);
    const RunwaySketch* s = airport->sketch->getRunwaySketch(0);
    // renderSketch returns its scale, which turns the sketch's coordinates into pixels around the
    // window's centre. Z points north while screen rows count downwards, hence the negative factor
    // for y.
    const int x0 = 320 + static_cast<int>(s->end0.X * f), x1 = 320 + static_cast<int>(s->end1.X * f);
    const int y = 240 + static_cast<int>(s->end0.Z * -f);
    // A quarter of the way along is clear of the label box at the end and of the water runway,
    // which crosses in the middle.
    const int quarter = x0 + (x1 - x0) / 4;
    window->expectPixels(
        {
            {"grass runway", quarter, y, irr::video::SColor(0xFF008000)},
            {"halo above it", quarter, y - 6, irr::video::SColor(0xFFFFFF00)},
            {"halo below it", quarter, y + 6, irr::video::SColor(0xFFFFFF00)},
            {"no halo further out", quarter, y - 12, irr::video::SColor(0xFF808080)},
            {"water runway", 320, 240 - static_cast<int>(2000 * 0.3048 * f / 4), irr::video::SColor(0xFF0000FF)},
        },
        24);
    // Label boxes at the ends: end 0 has a stored threshold of good accuracy, end 1 none.
    std::vector<irr::u32> pixels = window->backBuffer();
    irr::gui::IGUIFont* font = window->device()->getGUIEnvironment()->getSkin()->getFont();
    // Works out the box from the text's size around the runway end and probes two opposite corners
    // just inside it, where no letter reaches. It captures the pixel copy by reference, so the
    // copy must be renewed after each drawing, before the next call.
    auto expectBox = [&](const wchar_t* text, int x, irr::video::SColor colour, const char* where) {
        const irr::core::dimension2d<irr::u32> d = font->getDimension(text);
        const int left = x - static_cast<int>(d.Width) / 2, top = y - static_cast<int>(d.Height) / 2;
        const int right = x + static_cast<int>(d.Width) / 2, bottom = y + static_cast<int>(d.Height) / 2;
        GLTestWindow::expectColour(window->pixel(left + 1, top + 1), colour, where);
        GLTestWindow::expectColour(window->pixel(right - 2, bottom - 2), colour, where);
        bool dark = false;  // the black text inside
        for (int py = top; py < bottom; ++py)
            for (int px = left; px < right; ++px)
                dark = dark || (pixels[static_cast<size_t>(py) * kWidth + px] & 0xFFFFFF) < 0x303030;
        EXPECT_TRUE(dark) << where;
    };
    expectBox(L"09", x0, irr::video::SColor(0xFF58FF58), "end 0, stored and accurate");
    expectBox(L"27", x1, irr::video::SColor(0xFFFF5858), "end 1, derived");
    // Pixels are read before this call because the back buffer's content is undefined once the
    // buffers are swapped.
    driver->endScene();

    // Only the airport's accuracy drops while the runway keeps its 2, and that is enough to turn
    // the stored end from green to yellow.
    airport->accuracy = 1;
    driver->beginScene(true, true, irr::video::SColor(0xFF808080));
    renderer->renderSketch(airport.get(), area);
    pixels = window->backBuffer();
    expectBox(L"09", x0, irr::video::SColor(0xFFFFFF21), "end 0, stored but doubtful");
    driver->endScene();

    // The Modern Dark skin has colours of its own.
    irr::gui::IGUISkin* base = window->device()->getGUIEnvironment()->createSkin(irr::gui::EGST_WINDOWS_CLASSIC);
    // The resolver points to a folder that does not exist, so no skin file can supply the colours
    // expected below. They depend on the MODERN_DARK mode.
    Skin* skin = new Skin(
        base, window->device(), context->drawer,
        [](const std::string& name) { return "/nonexistent-skin-folder/" + name; }, Skin::MODERN_DARK);
    context->skin = skin;
    airport->accuracy = 3;
    driver->beginScene(true, true, irr::video::SColor(0xFF808080));
    renderer->renderSketch(airport.get(), area);
    pixels = window->backBuffer();
    window->expectPixels({{"modern dark halo", quarter, y - 6, irr::video::SColor(0xFFDCB652)}}, 24);
    expectBox(L"09", x0, irr::video::SColor(0xFF3B7B56), "modern dark, accurate");
    expectBox(L"27", x1, irr::video::SColor(0xFFCB3F57), "modern dark, derived");
    driver->endScene();
    // The context must let go of the pointer first: the drop gives up the reference from new, and
    // TearDown still has to destroy the context.
    context->skin = nullptr;
    skin->drop();
}

TEST_F(AirportPixels, RunwayOfThe3DViewShowsItsNumber) {
    // Looking straight down from 1000 m on a north-south runway at the view's position, north up,
    // 0.8 pixels per metre.
    airport->runways = {makeRunway(Runway::SOLID, 0, 1500, false)};
    airport->sketch = std::make_unique<AirportSketch>(airport.get());
    irr::scene::ISceneManager* scene = window->device()->getSceneManager();
    irr::scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, {0.f, 1000.f, 0.f}, {0.f, 0.f, 0.f});
    // The camera looks along the Y axis, so an up vector on that axis would leave its orientation
    // undefined. Using Z puts north at the top of the window.
    camera->setUpVector({0.f, 0.f, 1.f});
    irr::core::matrix4 ortho;
    // 800 by 600 m on 640 by 480 pixels gives 0.8 pixels per metre in both directions. Without
    // perspective the scale is the same at any height, which keeps the conversion below linear.
    ortho.buildProjectionMatrixOrthoLH(800.f, 600.f, 1.f, 5000.f);
    camera->setProjectionMatrix(ortho, true);
    Map3D view(context.get(), 20000.0);
    view.position = airport->position;
    irr::video::IVideoDriver* driver = window->driver();
    driver->beginScene(true, true, irr::video::SColor(0xFF808080));
    // The scene holds only the camera. Drawing it loads the camera's view and projection into the
    // driver, which render3D then draws with.
    scene->drawAll();
    renderer->render3D(airport.get(), &view, 1);
    dump("runway3d");
    ASSERT_EQ(view.sortedLabels.size(), 1u);

    // Where the model lies: from end 1 (north) southwards over the runway's length.
    ChartPosition p0, p1;
    selectThreshholdPosition(airport.get(), &airport->runways[0], true, p0);
    selectThreshholdPosition(airport.get(), &airport->runways[0], false, p1);
    const double length = calcDistance2(p1, p0);
    const double north = ChartPosition2Vector3df64(view.position, p1, 0.0, 10000.0).Z;
    // The model is 50 m wider than the runway: 30.48 + 50 = 80.48 m, or about 64 pixels for the
    // picture's 64 columns.
    const double width = 100 * 0.3048 + 50;
    // Texels of the number: where the picture of runway 36 differs from that of runway 09, in
    // the middle of an even patch so that filtering keeps their colour.
    irr::video::IImage* own = driver->createImageFromFile(context->getPath("media/runway00.png").c_str());
    irr::video::IImage* other = driver->createImageFromFile(context->getPath("media/runway09.png").c_str());
    ASSERT_TRUE(own && other);
    auto luminance = [](irr::video::SColor c) { return static_cast<int>(c.getRed() + c.getGreen() + c.getBlue()) / 3; };
    int probed = 0, bright = 0;
    // Starting at 3 and stopping 3 short of the edge keeps the patch test below inside the
    // picture. Both loops end after 40 probes.
    for (irr::u32 ty = 3; ty + 3 < 512 && probed < 40; ty += 2) {
        for (irr::u32 tx = 3; tx + 3 < 64 && probed < 40; ++tx) {
            const irr::video::SColor c = own->getPixel(tx, ty);
            if (std::abs(luminance(c) - luminance(other->getPixel(tx, ty))) < 120) continue;
            bool even = true;
            // The patch is taller than wide because the picture is squeezed lengthwise: 1500 ft
            // are 457.2 m or 366 pixels for 512 rows, so a pixel spans about 1.4 rows but only one
            // column.
            for (int dy = -3; dy <= 3 && even; ++dy)
                for (int dx = -2; dx <= 2 && even; ++dx)
                    even = std::abs(luminance(own->getPixel(tx + dx, ty + dy)) - luminance(c)) < 8;
            if (!even) continue;
            // Column 0 is the western edge and row 0 the northern end; the half aims at the middle
            // of the texel. Column 31 gives x = -0.63 m and thus pixel 319.
            const double x = -0.5 * width + (tx + 0.5) / 64.0 * width;
            const double z = north - (ty + 0.5) / 512.0 * length;
            const int sx = static_cast<int>(320 + x * 0.8), sy = static_cast<int>(240 - z * 0.8);
            GLTestWindow::expectColour(window->pixel(sx, sy), c, "number texel", 40);
            ++probed;
            // A texel can also differ because the other picture has paint there and this one has
            // asphalt. Counting the bright ones shows that paint of the runway's own number was
            // seen too.
            bright += luminance(c) > 128 ? 1 : 0;
        }
    }
    own->drop();
    other->drop();
    EXPECT_GE(probed, 10) << "texels of the number";
    EXPECT_GT(bright, 0) << "the painted number itself, not only the asphalt around it";
    driver->endScene();
}
