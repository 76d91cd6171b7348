// The package window's note that no data is installed: only when the maps really have nothing (no
// package, no chart data, no terrain; the demo chart and terrain come without a package), and
// gone after the time of the other notes of a start, not over the windows opened after it.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <filesystem>
#include <string>

#include "QuietAppFolder.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "gui/GUI.h"
#include "online/UpdateManager.h"
#include "panels/PanelManager.h"
#include "tools/seed/DemoChartSeed.h"

namespace nodatatoast_test {

TEST(NoDataToast, OnlyWithoutAnyDataAndNotForLong) {
    struct Case {
        const char* what;
        bool chart;
        bool terrain;
        bool told;
    };
    const Case cases[] = {
        {"nothing installed", false, false, true},
        {"the demo chart", true, false, false},
        {"terrain tiles", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManualClock clock(1000000);
        ScopedClock scoped(clock);
        TempDir dir;
        seedQuietAppFolder(dir);
        const std::string user = dir.path() + "/.Vantora/";
        if (c.chart) {
            ASSERT_TRUE(seeding::installDemoChart(testpaths::sourceDir() + "/" + seeding::kDemoChartSource,
                                                  user + "ChartData/"));
        }
        if (c.terrain) {
            std::filesystem::create_directories(user + "Terrain");
            for (const auto& tile : std::filesystem::directory_iterator(testpaths::sourceDir() + "/data/demo/terrain"))
                if (tile.path().extension() == ".terr") {
                    std::filesystem::copy_file(tile.path(), user + "Terrain/" + tile.path().filename().string());
                    break;
                }
        }
        NullDeviceApp app;
        app.device = createQuietNullDevice(1280, 720);
        ASSERT_NE(app.device, nullptr);
        Context& context = app.start(dir);
        PanelManager* panels = context.panelManager;
        panels->removeAllMessages();
        UpdateManager* um = context.updateManager;
        ASSERT_TRUE(um->getInstalledPackages().empty());
        // The pilot cancels the login at once.
        um->windowLoopHook = [&] {
            irr::SEvent cancel{};
            cancel.EventType = irr::EET_GUI_EVENT;
            cancel.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
            cancel.GUIEvent.Caller = um->getLoginGUI()->getElement("cancelBut");
            context.eventReceiver->OnEvent(cancel);
        };
        um->startGUI();
        um->windowLoopHook = nullptr;
        EXPECT_FALSE(um->getUpdateWindow()->isVisible());
        ASSERT_EQ(panels->getMessageCount(), c.told ? 1u : 0u);
        if (!c.told) continue;
        panels->RenderAfterGUI();
        EXPECT_TRUE(panels->isMessageBoxVisible());
        clock.advanceMilliSecs(29000);
        panels->RenderAfterGUI();
        EXPECT_EQ(panels->getMessageCount(), 1u);
        clock.advanceMilliSecs(2000);
        panels->RenderAfterGUI();
        EXPECT_EQ(panels->getMessageCount(), 0u) << "gone after half a minute";
    }
}

}  // namespace nodatatoast_test
