// The details view as the map opens it, drawn in a real OpenGL window: the panel manager's
// full-screen instance showing the all-kinds chart's airport (two runways, two frequencies) over
// the whole screen, drawn as its modal loop draws it (the page, then the GUI). The runway sketch
// fills the upper right quarter, the frequency rows the upper left, the description the lower
// left, the Ok button the bottom, on the skin's background.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdlib>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "CockpitFolder.h"
#include "ConsoleToFile.h"
#include "GLTestWindow.h"
#include "PanelManagerProbe.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "app/AppContext.h"
#include "chart/ExtendedChart.h"
#include "gui/Skin.h"
#include "panels/DetailsPanel.h"
#include "panels/PanelManager.h"

namespace details_view_render_test {

namespace fs = std::filesystem;

TEST(DetailsViewRender, AnAirportOverTheWholeScreen) {
    const int W = 1280, H = 720;
    GLTestWindow win(irr::core::dimension2d<irr::u32>(W, H));
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(irr::ELL_ERROR);
    TempDir app;
    seedCockpitFolder(app, "", testpaths::sourceDir());
    pointUserDataIntoFolder(app);
    const std::string data = testpaths::testDataDir() + "/chart/";
    // The chart data folder of the user-data location.
    const std::string charts = app / ".Vantora/ChartData/";
    fs::create_directories(charts + "all-kinds");
    for (const auto& entry : fs::directory_iterator(data + "all-kinds"))
        fs::copy_file(entry.path(), charts + "all-kinds/" + entry.path().filename().string());
    fs::copy_file(data + "all-kinds.sci", charts + "all-kinds.sci");
    std::unique_ptr<AppContext> context;
    {
        const ConsoleToFile quiet(app / "output.txt");
        context = std::make_unique<AppContext>(win.device(), (app / "cockpit").c_str(), true);
    }
    PanelManager* panels = context->panelManager;
    ASSERT_NE(panels, nullptr);
    ExtendedChart* chart = panels->getChart();
    ASSERT_NE(chart, nullptr);
    const std::list<int> found = chart->getMatchingChartElements("EDDM", 5);
    ASSERT_FALSE(found.empty()) << TempDir::read(app / "output.txt");
    const int id = found.front();
    DetailsPanel* details = PanelManagerProbe::detailsPanel(*panels);
    ASSERT_NE(details, nullptr);

    irr::video::IVideoDriver* driver = win.driver();
    std::vector<irr::u32> pixels;
    {
        const ConsoleToFile quiet(app / "output.txt");
        // As showDetails: every panel's GUI and the menu hidden, the page over the screen.
        panels->hideAllPanelGUI();
        panels->setMenuVisible(false);
        details->setChartElement(false, chart->getChartElement(id), id);
        // The first frame builds the views; the second shows them laid out.
        for (int frame = 0; frame < 3; ++frame) {
            driver->beginScene(true, true, irr::video::SColor(0xff808080));
            details->render(irr::core::rect<int>(0, 0, W, H));
            win.device()->getGUIEnvironment()->drawAll();
            pixels = win.backBuffer();
            driver->endScene();
        }
    }
    ASSERT_EQ(pixels.size(), static_cast<size_t>(W * H));
    if (const char* keep = std::getenv("VANTORA_KEEP_SCREENSHOTS")) {
        irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(W, H));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) image->setPixel(x, y, irr::video::SColor(pixels[static_cast<size_t>(y * W + x)]));
        driver->writeImageToFile(image, (std::string(keep) + "/details_view.png").c_str());
        image->drop();
    }
    const irr::video::SColor ground = context->skin->getBackgroundColor();
    // The page's margin is the skin's background, not the grey the frame was cleared to.
    GLTestWindow::expectColour(irr::video::SColor(pixels[static_cast<size_t>(H / 2 * W + 3)]), ground, "left margin");
    // Pixels of a region far from the background: runways, texts.
    const auto marks = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const irr::video::SColor c(pixels[static_cast<size_t>(y * W + x)]);
                const int d = std::abs(int(c.getRed()) - int(ground.getRed())) +
                              std::abs(int(c.getGreen()) - int(ground.getGreen())) +
                              std::abs(int(c.getBlue()) - int(ground.getBlue()));
                if (d > 120) ++n;
            }
        return n;
    };
    const int bh = context->getRecommendedButtonHeight();
    const int top = bh + 40, middle = H / 2 - 20;
    EXPECT_GT(marks(W / 2 + 20, top, W - 20, middle), 400) << "no runway sketch in the upper right quarter";
    EXPECT_GT(marks(20, top, W / 2 - 20, middle), 200) << "no frequency rows in the upper left quarter";
    EXPECT_GT(marks(20, H / 2 + 20, W / 2 - 20, H - bh - 20), 200) << "no description in the lower left quarter";
    // The bottom Ok in the confirmation style, with the menu hidden as the modal page hides it.
    EXPECT_GT(marks(W / 2 - 100, H - bh + 5, W / 2 + 100, H - 10), 2000) << "no Ok button along the bottom";
    EXPECT_TRUE(details->getOkButton()->isVisible());
    EXPECT_TRUE(details->getMapsButton()->isVisible());

    details->OnHideGUI();
    context.reset();
}

}  // namespace details_view_render_test
